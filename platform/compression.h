// The compressed formats that the input may be in, told by its first bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

enum class Compression : std::uint8_t {
    kNone,   // anything else: read as it stands
    kZstd,   // a zstd frame (28 b5 2f fd) or skippable frame (50..5f 2a 4d 18)
    kGzip,   // a gzip member (1f 8b)
    kBzip2,  // a bzip2 stream ("BZh")
    kXz,     // an xz stream (fd 37 7a 58 5a 00)
};

// The format whose signature the bytes begin with; kNone when they begin
// with none (or with too few bytes to tell).
Compression CompressionOf(std::string_view head);

// The format's own name, as messages use it: "zstd", "gzip", "bzip2", "xz".
std::string_view CompressionName(Compression format);

// A set of formats: those this build reads itself, for one.
class CompressionSet {
public:
    constexpr CompressionSet() = default;
    constexpr CompressionSet(std::initializer_list<Compression> formats) {
        for (const Compression format : formats) m_nBits |= Bit(format);
    }
    constexpr bool Has(Compression format) const { return (m_nBits & Bit(format)) != 0; }
    constexpr CompressionSet With(Compression format) const {
        CompressionSet set = *this;
        set.m_nBits |= Bit(format);
        return set;
    }

private:
    static constexpr std::uint8_t Bit(Compression format) { return std::uint8_t(1u << static_cast<unsigned>(format)); }
    std::uint8_t m_nBits = 0;
};

// The formats whose library this build was made with (the others are not
// read: their input is left as it stands).
CompressionSet BuiltInCompressions();
