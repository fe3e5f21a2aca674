// The letters of the pieces, as FEN and SAN write them: upper case for white,
// lower case for black. SAN names a piece of either colour by its upper-case
// letter, and pawns by none.
#pragma once

#include <array>
#include <cstdint>

#include "chess/geometry.h"

// Indexed by piece code + 6; the blank stands for the empty square.
inline constexpr char kPieceLetters[] = "kqrbnp PNBRQK";

// The letter of a piece code, ' ' for the empty square.
constexpr char PieceCodeLetter(int code) { return kPieceLetters[code + 6]; }
// The upper-case letter of a piece type (PAWN .. KING), ' ' for EMPTY.
constexpr char PieceTypeLetter(int type) { return kPieceLetters[type + 6]; }

inline constexpr auto kLetterPieceCodes = [] {
    std::array<int8_t, 256> codes{};
    for (int code = -KING; code <= KING; ++code)
        if (code != EMPTY) codes[static_cast<unsigned char>(PieceCodeLetter(code))] = static_cast<int8_t>(code);
    return codes;
}();

// The piece code of a letter (white for upper case, black for lower), EMPTY
// for any other character.
constexpr int PieceCodeOfLetter(char letter) { return kLetterPieceCodes[static_cast<unsigned char>(letter)]; }
