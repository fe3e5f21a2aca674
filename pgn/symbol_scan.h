// The length of a run of symbol characters, found 16 bytes at a time.
//
// Symbol characters are the ASCII letters and digits and _ + # = : - (the
// tokenizer's symbols, move texts among them). Bytes 128..255 are none.
#pragma once

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr bool IsSymbolCharacter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '+' || c == '#' || c == '=' || c == ':' || c == '-';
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
    const __m128i sign = _mm_or_si128(_mm_or_si128(is('_'), is('+')), _mm_or_si128(is('#'), _mm_or_si128(is('='), is('-'))));
    const __m128i accepted = _mm_or_si128(letter, _mm_or_si128(digitOrColon, sign));
    const unsigned refused = ~static_cast<unsigned>(_mm_movemask_epi8(accepted)) & 0xffffu;
    return refused != 0 ? static_cast<std::size_t>(std::countr_zero(refused)) : 16;
#else
    std::size_t n = 0;
    while (n < 16 && IsSymbolCharacter(static_cast<unsigned char>(p[n]))) ++n;
    return n;
#endif
}
