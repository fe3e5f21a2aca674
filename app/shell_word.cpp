#include "app/shell_word.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsPlain(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("_./-+,:@%").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string SingleQuoted(std::string_view text) {
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + "'";
}

// $'...': a control character as \ooo in octal (always three digits, so that
// a digit after it is never taken into the escape), a backslash and a single
// quote escaped with a backslash, every other byte as it is.
std::string DollarQuoted(std::string_view text) {
    std::string word = "$'";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (IsControl(u)) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", u);
            word += escape;
        } else {
            if (c == '\\' || c == '\'') word += '\\';
            word += c;
        }
    }
    return word + "'";
}

template <class Test>
bool Any(std::string_view text, Test test) {
    return std::any_of(text.begin(), text.end(), [&](char c) { return test(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string ShellWord(std::string_view text) {
    if (Any(text, IsControl)) return DollarQuoted(text);
    if (text.empty() || Any(text, [](unsigned char c) { return !IsPlain(c); })) return SingleQuoted(text);
    return std::string(text);
}
