// Runs of blanks as the reader passes over them between games: the bytes
// 0..32 (the ASCII controls, line ends and the space). The length of a run
// is found 16 bytes at a time.
#pragma once

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr bool IsBlankByte(unsigned char c) { return c <= ' '; }

// The number of bytes 0..32 from p on, up to end.
inline std::size_t BlankRunLength(const char* p, const char* end) {
    const char* q = p;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    for (; end - q >= 16; q += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        // A byte is at most 32 exactly when the larger of it and 32 is 32.
        const unsigned blank =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, space), space)));
        if (blank != 0xffffu) return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(std::countr_one(blank));
    }
#endif
    while (q != end && IsBlankByte(static_cast<unsigned char>(*q))) ++q;
    return static_cast<std::size_t>(q - p);
}
