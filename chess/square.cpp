#include "chess/square.h"

void AppendSquareText(std::string& out, int designator) {
    if (IsFullSquare(designator)) {
        out += static_cast<char>('a' + (designator & 7));
        out += static_cast<char>('1' + (designator >> 3));
    } else if (IsFileAlone(designator)) {
        out += static_cast<char>('a' + designator + 20);
    } else if (IsRankAlone(designator)) {
        out += static_cast<char>('1' + designator + 10);
    }
}

std::string SquareText(int designator) {
    std::string text;
    AppendSquareText(text, designator);
    return text;
}
