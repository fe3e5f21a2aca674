// Counting the line feeds of a text, as line numbers and line counts need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The line feeds of the text, counted in blocks small enough for a one-byte
// count each, which the compiler turns into a few vector instructions per 16
// bytes (several times the speed of std::count, which counts in 64 bits).
inline std::int64_t CountNewlines(std::string_view text) {
    constexpr std::size_t kBlock = 240;
    std::int64_t count = 0;
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= kBlock; p += kBlock, n -= kBlock) {
        unsigned char block = 0;
        for (std::size_t i = 0; i < kBlock; ++i) block = static_cast<unsigned char>(block + (p[i] == '\n'));
        count += block;
    }
    unsigned char rest = 0;
    for (std::size_t i = 0; i < n; ++i) rest = static_cast<unsigned char>(rest + (p[i] == '\n'));
    return count + rest;
}
