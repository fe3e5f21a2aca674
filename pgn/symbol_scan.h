// Symbols, the tokens of move texts and tag names: an ASCII letter, then
// symbol characters, which are the ASCII letters and digits and _ + # = : -.
// Bytes 128..255 are none. The length of a run of them is found 16 bytes at a
// time.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr bool IsSymbolStart(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr bool IsSymbolCharacter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
           c == '#' || c == '=' || c == ':' || c == '-';
}

// The number of symbol characters from p on, when a character that is none
// stands among the 16 bytes p[0..15] (all of which must be readable); else 16
// or more is not told apart: the result is then 16, and the caller reads on.
inline std::size_t SymbolRunIn16(const char* p) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compares: bytes 128..255 are negative and fall outside every range.
    auto inRange = [](__m128i v, char low, char high) {
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i letter = inRange(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i digitOrColon = inRange(bytes, '0', ':');
    const __m128i sign =
        _mm_or_si128(_mm_or_si128(is('_'), is('+')), _mm_or_si128(is('#'), _mm_or_si128(is('='), is('-'))));
    const __m128i accepted = _mm_or_si128(letter, _mm_or_si128(digitOrColon, sign));
    const unsigned refused = ~static_cast<unsigned>(_mm_movemask_epi8(accepted)) & 0xffffu;
    return refused != 0 ? static_cast<std::size_t>(std::countr_zero(refused)) : 16;
#else
    std::size_t n = 0;
    while (n < 16 && IsSymbolCharacter(static_cast<unsigned char>(p[n]))) ++n;
    return n;
#endif
}

// The number of symbol characters at the start of bytes, from `from` on,
// which must be the start of bytes or lie within the run.
[[gnu::noinline]] inline std::size_t SymbolRunLengthFrom(std::string_view bytes, std::size_t from) {
    std::size_t n = from;
    for (; bytes.size() - n >= 16; n += 16) {
        const std::size_t run = SymbolRunIn16(bytes.data() + n);
        if (run < 16) return n + run;
    }
    while (n < bytes.size() && IsSymbolCharacter(static_cast<unsigned char>(bytes[n]))) ++n;
    return n;
}

// Whether each byte is a symbol character, as a table.
inline constexpr auto kSymbolCharacters = [] {
    struct Table {
        bool accept[256];
    } table{};
    for (int c = 0; c < 256; ++c) table.accept[c] = IsSymbolCharacter(c);
    return table;
}();

// The number of symbol characters at the start of bytes: all of them when
// every byte is one, and then the run may go on past them. Nearly every run
// is a move text of a few bytes, taken one by one; a longer run is measured
// 16 bytes at a time.
inline std::size_t SymbolRunLength(std::string_view bytes) {
    constexpr std::size_t kShort = 8;
    const std::size_t limit = bytes.size() < kShort ? bytes.size() : kShort;
    for (std::size_t n = 0; n < limit; ++n)
        if (!kSymbolCharacters.accept[static_cast<unsigned char>(bytes[n])]) return n;
    return bytes.size() <= kShort ? bytes.size() : SymbolRunLengthFrom(bytes, kShort);
}
