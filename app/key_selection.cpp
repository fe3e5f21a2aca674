#include "app/key_selection.h"

#include <string>

std::optional<std::uint64_t> SampleBound(std::string_view decimal) {
    const std::size_t point = decimal.find('.');
    const std::string_view whole = decimal.substr(0, point);
    if (whole.find_first_not_of('0') != std::string_view::npos) return std::nullopt;  // P >= 1
    // The fraction's digits, doubled 64 times: each time, the digit carried
    // out of the first place is the next bit of P x 2^64.
    std::string digits(point == std::string_view::npos ? std::string_view() : decimal.substr(point + 1));
    std::uint64_t bound = 0;
    for (int bit = 0; bit < 64; ++bit) {
        int carry = 0;
        for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
            const int doubled = 2 * (*it - '0') + carry;
            *it = static_cast<char>('0' + doubled % 10);
            carry = doubled / 10;
        }
        bound = bound << 1 | static_cast<std::uint64_t>(carry);
    }
    // What is left is below one: rounded up.
    if (digits.find_first_not_of('0') != std::string::npos) {
        if (bound == UINT64_MAX) return std::nullopt;
        ++bound;
    }
    return bound;
}
