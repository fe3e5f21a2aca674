// Which rules a game is read by, from its "Variant" and "FEN" tags.
//
// Standard chess and Chess960 are read; a game of any other variant
// (Crazyhouse, Atomic, Antichess, ...) is refused by name, since reading its
// moves by the rules of chess would give positions that never stood.
#pragma once

#include <string>

enum class GameRules {
    kStandard,
    kChess960,
    kUnsupported,  // a variant this program does not play
};

// The value of a "Variant" tag lower-cased, without blanks, "-" and "_":
// "Fischer Random" and "fischer-random" are both "fischerrandom".
std::string NormalisedVariantName(const std::string& value);

// The rules of a game with these tag values ("" for an absent tag). A game is
// Chess960 when its variant is named so ("Chess960", "960", "Fischerandom",
// "Fischer Random", "FRC") or when the castling field of its FEN tag names a
// rook by its file (Shredder-FEN); standard when the variant is empty, "?",
// "Standard", "Chess", "Normal", "Regular" or "From Position"; any other
// variant is unsupported.
GameRules RulesOfGame(const std::string& variant, const std::string& fen);
