// MurmurHash3_x64_128 against published figures: the verification value of
// its author's test suite (SMHasher), and the halves of the hash of a few
// texts under three seeds, as other implementations publish them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/murmur3.h"

namespace {

// The hash's sixteen bytes as the reference writes them: h1, then h2, each
// little-endian.
void AppendBytes(const Hash128& hash, std::vector<unsigned char>& out) {
    for (const std::uint64_t half : {hash.h1, hash.h2})
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(half >> (8 * i)));
}

TEST(Murmur3Test, PassesTheVerificationOfItsTestSuite) {
    // Keys {}, {0}, {0, 1}, ..., {0, ..., 254}, key i hashed with seed
    // 256 - i; the hash of all those hashes with seed 0; its first four bytes
    // as a little-endian number.
    std::vector<unsigned char> key(256);
    std::vector<unsigned char> hashes;
    for (int i = 0; i < 256; ++i) {
        key[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
        AppendBytes(MurmurHash3_x64_128(key.data(), static_cast<std::size_t>(i), static_cast<std::uint32_t>(256 - i)),
                    hashes);
    }
    const Hash128 final = MurmurHash3_x64_128(hashes.data(), hashes.size(), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(final.h1), 0x6384BA69u);
}

TEST(Murmur3Test, GivesThePublishedHalvesOfTexts) {
    struct Case {
        std::uint32_t seed;
        std::uint64_t h1, h2;
        const char* text;
    };
    const Case cases[] = {
        {0x00, 0x0000000000000000, 0x0000000000000000, ""},
        {0x00, 0xcbd8a7b341bd9b02, 0x5b1e906a48ae1d19, "hello"},
        {0x00, 0x342fac623a5ebc8e, 0x4cdcbc079642414d, "hello, world"},
        {0x00, 0xb89e5988b737affc, 0x664fc2950231b2cb, "19 Jan 2038 at 3:14:07 AM"},
        {0x00, 0xcd99481f9ee902c9, 0x695da1a38987b6e7, "The quick brown fox jumps over the lazy dog."},
        {0x01, 0x4610abe56eff5cb5, 0x51622daa78f83583, ""},
        {0x01, 0xa78ddff5adae8d10, 0x128900ef20900135, "hello"},
        {0x01, 0x8b95f808840725c6, 0x1597ed5422bd493b, "hello, world"},
        {0x01, 0x2a929de9c8f97b2f, 0x56a41d99af43a2db, "19 Jan 2038 at 3:14:07 AM"},
        {0x01, 0xfb3325171f9744da, 0xaaf8b92a5f722952, "The quick brown fox jumps over the lazy dog."},
        {0x2a, 0xf02aa77dfa1b8523, 0xd1016610da11cbb9, ""},
        {0x2a, 0xc4b8b3c960af6f08, 0x2334b875b0efbc7a, "hello"},
        {0x2a, 0xb91864d797caa956, 0xd5d139a55afe6150, "hello, world"},
        {0x2a, 0xfd8f19ebdc8c6b6a, 0xd30fdc310fa08ff9, "19 Jan 2038 at 3:14:07 AM"},
        {0x2a, 0x74f33c659cda5af7, 0x4ec7a891caf316f0, "The quick brown fox jumps over the lazy dog."},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const Hash128 hash = MurmurHash3_x64_128(text.data(), text.size(), c.seed);
        EXPECT_EQ(hash.h1, c.h1) << '"' << text << "\" seed " << c.seed;
        EXPECT_EQ(hash.h2, c.h2) << '"' << text << "\" seed " << c.seed;
    }
}

}  // namespace
