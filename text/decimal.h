// Decimal numbers in text: read saturated, and written without a locale.
#pragma once

#include <cstdint>

constexpr bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the run of digits that begins at p and ends before `end` or
// at the first other character (none: 0), saturated at `max` however many
// digits there are. p is left after the run.
inline int32_t ReadDecimal(const char*& p, const char* end, int32_t max) {
    int64_t value = 0;
    for (; p != end && IsDecimalDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > max) value = max;
    }
    return static_cast<int32_t>(value);
}

// Writes the digits of the value (after a '-' when it is negative) at p, at
// most 11 characters; returns the end. Values below 100, the usual ones,
// take a short path.
inline char* WriteDecimal(char* p, int32_t value) {
    if (value >= 0 && value < 10) {
        *p = static_cast<char>('0' + value);
        return p + 1;
    }
    if (value >= 10 && value < 100) {
        p[0] = static_cast<char>('0' + value / 10);
        p[1] = static_cast<char>('0' + value % 10);
        return p + 2;
    }
    char digits[16];
    int n = 0;
    uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
    return p;
}

// The same for a 64-bit value, at most 20 characters.
inline char* WriteDecimal64(char* p, int64_t value) {
    if (value >= INT32_MIN && value <= INT32_MAX) return WriteDecimal(p, static_cast<int32_t>(value));
    char digits[24];
    int n = 0;
    uint64_t v = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
    return p;
}
