/*
 * Wraps the pointer-based WriteSquareText for callers that hold strings.
 */
#include "chess/square.h"

void AppendSquareText(std::string& out, int designator) {
    char text[2];
    // No terminator is written; the returned end bounds the range.
    out.append(text, WriteSquareText(text, designator));
}

std::string SquareText(int designator) {
    std::string text;
    AppendSquareText(text, designator);
    return text;
}
