// The labels that -g writes at the end of every EPD line of a game: which
// game the position comes from and how that game ended, as the EPD
// operations c0 and c1 with quoted strings:
//
//    c0 "<White>-<Black>, <Event>, <Site>, <Date>"; c1 "<Result>";
//
// (with the blank before c0). Each value is the game's tag of that name, "?"
// for one that is absent or empty; the result is the Result tag, else the
// result token that ended the movetext, else "*". Inside the quotes a
// backslash is written "\\", a double quote "\"", and every byte below 32 as
// a blank; every other byte as it stands.
#pragma once

#include <string>

#include "pgn/game.h"

std::string EpdGameLabels(const CGame& game);
