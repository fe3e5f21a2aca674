// MurmurHash3_x64_128, Austin Appleby's public-domain hash of bytes, as its
// reference implementation computes it on a little-endian machine: the
// bytes are read as little-endian 64-bit words, whatever this machine's
// order. Not for security: for the keys of positions (chess/position_key.h),
// where another tool must be able to compute the same figures.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The two 64-bit halves, in the order of the reference's output: h1 is the
// first eight bytes it writes, as a little-endian number.
struct Hash128 {
    std::uint64_t h1 = 0;
    std::uint64_t h2 = 0;

    bool operator==(const Hash128&) const = default;
};

namespace murmur3_detail {

inline std::uint64_t LoadLittleEndian64(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i) swapped |= ((word >> (8 * i)) & 0xff) << (8 * (7 - i));
        word = swapped;
    }
    return word;
}

constexpr std::uint64_t kC1 = 0x87c37b91114253d5ULL;
constexpr std::uint64_t kC2 = 0x4cf5ad432745937fULL;

constexpr std::uint64_t Mix1(std::uint64_t k1) { return std::rotl(k1 * kC1, 31) * kC2; }
constexpr std::uint64_t Mix2(std::uint64_t k2) { return std::rotl(k2 * kC2, 33) * kC1; }

constexpr std::uint64_t FinalMix(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

}  // namespace murmur3_detail

inline Hash128 MurmurHash3_x64_128(const void* data, std::size_t length, std::uint32_t seed) {
    using namespace murmur3_detail;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t h1 = seed;
    std::uint64_t h2 = seed;
    const std::size_t blocks = length / 16;
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::uint64_t k1 = LoadLittleEndian64(bytes + 16 * i);
        const std::uint64_t k2 = LoadLittleEndian64(bytes + 16 * i + 8);
        h1 ^= Mix1(k1);
        h1 = std::rotl(h1, 27) + h2;
        h1 = h1 * 5 + 0x52dce729;
        h2 ^= Mix2(k2);
        h2 = std::rotl(h2, 31) + h1;
        h2 = h2 * 5 + 0x38495ab5;
    }
    // The tail of fewer than 16 bytes: the first eight into k1, the rest
    // into k2, each byte at its little-endian place. After a block, the
    // last 16 bytes are read as one little-endian number and shifted down
    // to the tail's; else byte by byte.
    const unsigned char* tail = bytes + 16 * blocks;
    const std::size_t rest = length & 15;
    std::uint64_t k1 = 0;
    std::uint64_t k2 = 0;
    if (blocks > 0 && rest > 0) {
        const unsigned __int128 last = static_cast<unsigned __int128>(LoadLittleEndian64(tail + rest - 8)) << 64 |
                                       LoadLittleEndian64(tail + rest - 16);
        const unsigned __int128 shifted = last >> (8 * (16 - rest));
        k1 = static_cast<std::uint64_t>(shifted);
        k2 = static_cast<std::uint64_t>(shifted >> 64);
    } else {
        for (std::size_t i = 0; i < rest; ++i) {
            if (i < 8)
                k1 |= std::uint64_t{tail[i]} << (8 * i);
            else
                k2 |= std::uint64_t{tail[i]} << (8 * (i - 8));
        }
    }
    if (rest > 8) h2 ^= Mix2(k2);
    if (rest > 0) h1 ^= Mix1(k1);

    h1 ^= length;
    h2 ^= length;
    h1 += h2;
    h2 += h1;
    h1 = FinalMix(h1);
    h2 = FinalMix(h2);
    h1 += h2;
    h2 += h1;
    return {h1, h2};
}
