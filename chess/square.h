// Square designators: how SAN reading and writing name a square, a file alone
// or a rank alone.
//
//   0 .. 63    a full square ("a1" .. "h8")
//   -20 .. -13 a file alone ("a" .. "h")
//   -10 .. -3  a rank alone ("1" .. "8")
//   -1         nothing (any other value is treated as nothing too)
#pragma once

#include <string>

constexpr int kNoSquare = -1;
constexpr int FileDesignator(int file) { return file - 20; }
constexpr int RankDesignator(int rank) { return rank - 10; }
constexpr bool IsFullSquare(int d) { return d >= 0 && d <= 63; }
constexpr bool IsFileAlone(int d) { return d >= -20 && d <= -13; }
constexpr bool IsRankAlone(int d) { return d >= -10 && d <= -3; }
constexpr bool CarriesFile(int d) { return IsFullSquare(d) || IsFileAlone(d); }
constexpr bool CarriesRank(int d) { return IsFullSquare(d) || IsRankAlone(d); }
constexpr int DesignatedFile(int d) { return IsFullSquare(d) ? (d & 7) : d + 20; }
constexpr int DesignatedRank(int d) { return IsFullSquare(d) ? (d >> 3) : d + 10; }

// The designator's text; empty for nothing.
std::string SquareText(int designator);

// Appends the designator's text to out (no allocation for short strings).
void AppendSquareText(std::string& out, int designator);

// Writes the designator's text at p (at most two characters); returns the end.
inline char* WriteSquareText(char* p, int designator) {
    if (IsFullSquare(designator)) {
        *p++ = static_cast<char>('a' + (designator & 7));
        *p++ = static_cast<char>('1' + (designator >> 3));
    } else if (IsFileAlone(designator)) {
        *p++ = static_cast<char>('a' + designator + 20);
    } else if (IsRankAlone(designator)) {
        *p++ = static_cast<char>('1' + designator + 10);
    }
    return p;
}
