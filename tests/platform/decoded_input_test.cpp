// CDecodedInput: the format by the first bytes, never by anything else; a
// format of the set decoded (on several threads, as a run with -j has it),
// any other input, and a format left out of the set, read as it stands.
#include "platform/decoded_input.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support/compressor.h"
#include "test_support/memory_source.h"

namespace {

using namespace std::string_literals;

// A Read of 0 ends the loop, whether the input has ended or failed, so a failure shows up in these
// tests only as text that comes out too short.
std::string ReadAll(CByteSource& source) {
    std::string all;
    char buffer[4096];
    for (std::size_t n; (n = source.Read(buffer, sizeof buffer)) != 0;) all.append(buffer, n);
    return all;
}

TEST(Compression, ToldByTheFirstBytes) {
    // The s suffix keeps the embedded NULs: the second entry is 8 bytes long, where a plain C
    // string would end after 5. The xz literals are split after \xfd because the escape would
    // otherwise take the 7 as another hex digit.
    const std::pair<std::string, Compression> cases[] = {
        {"\x28\xb5\x2f\xfd"s, Compression::kZstd},
        {"\x50\x2a\x4d\x18\x04\0\0\0"s, Compression::kZstd},
        {"\x5f\x2a\x4d\x18"s, Compression::kZstd},
        {"\x1f\x8b"s, Compression::kGzip},
        {"BZh9"s, Compression::kBzip2},
        {"\xfd"
         "7zXZ\0"s,
         Compression::kXz},
        // Too short, or not quite.
        {"\x28\xb5\x2f"s, Compression::kNone},
        {"\x60\x2a\x4d\x18"s, Compression::kNone},
        {"\x1f"s, Compression::kNone},
        {"BZ"s, Compression::kNone},
        {"\xfd"
         "7zXZ"s,
         Compression::kNone},
        {"PK\x03\x04"s, Compression::kNone},
        {"[Event "s, Compression::kNone},
        {""s, Compression::kNone},
        {"\xef\xbb\xbf\x1f\x8b"s, Compression::kNone},
    };
    // The bytes must match from the very start: gzip's two bytes behind a three-byte prefix give
    // kNone.
    for (const auto& [head, format] : cases) {
        SCOPED_TRACE(testing::PrintToString(head));
        EXPECT_EQ(CompressionOf(head), format);
    }
}

TEST(DecodedInput, DecodesTheFormatsOfTheSet) {
    const std::string text = "[Event \"A\"]\n\n1. e4 *\n";
    for (const Compression format : {Compression::kZstd, Compression::kGzip, Compression::kBzip2, Compression::kXz}) {
        if (!BuiltInCompressions().Has(format) || !CanCompress(format)) continue;
        SCOPED_TRACE(std::string(CompressionName(format)));
        // Two compressed units back to back, so a decoder that stops at the end of the first gives
        // only half of the text + text expected below.
        const std::string bytes = Compress(format, text) + Compress(format, text);
        for (const int threads : {1, 4}) {
            CMemorySource memory(bytes);
            CHeadSource input(&memory);
            CDecodedInput decoded(&input, threads);
            EXPECT_EQ(decoded.Decoded(), format);
            EXPECT_NE(decoded.Bytes(), &input);
            // Looking at the head uses nothing up: the ReadAll after it must still give the text
            // from its first byte.
            EXPECT_EQ(decoded.Bytes()->ReadHead(), text.substr(0, CHeadSource::kHeadSize));
            EXPECT_EQ(ReadAll(*decoded.Bytes()), text + text);
            EXPECT_FALSE(decoded.Stop());
        }
        // Left out of the set: the input as it stands.
        CMemorySource memory(bytes);
        // A new source over the same bytes, as the rounds above have read theirs to the end. The
        // result is compared with the compressed bytes, not with the text.
        CHeadSource input(&memory);
        CDecodedInput plain(&input, 1, CompressionSet{});
        EXPECT_EQ(plain.Decoded(), Compression::kNone);
        EXPECT_EQ(plain.Bytes(), &input);
        EXPECT_EQ(ReadAll(*plain.Bytes()), bytes);
    }
}

TEST(DecodedInput, OtherInputAsItStands) {
    // The last input is zstd's four-byte mark cut to three. Telling the format reads the first
    // bytes ahead, and ReadAll checks that they are still given, also when the input is empty or
    // ends within them.
    for (const std::string& bytes : {"[Event \"A\"]\n"s, ""s, "PK\x03\x04zip"s, "\x28\xb5\x2f"s}) {
        CMemorySource memory(bytes);
        CHeadSource input(&memory);
        CDecodedInput decoded(&input, 4);
        EXPECT_EQ(decoded.Decoded(), Compression::kNone);
        EXPECT_EQ(decoded.Bytes(), &input);
        EXPECT_EQ(ReadAll(*decoded.Bytes()), bytes);
    }
}

}  // namespace
