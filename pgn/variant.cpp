/*
 * Maps the two tag values to a rule set. The variant's name is normalised and looked up in two
 * lists; the FEN is consulted only for a name that means standard chess.
 */
#include "pgn/variant.h"

#include <string_view>

#include "chess/position.h"
#include "text/ascii.h"

namespace {

// Entries are compared with a normalised name, so each must be lower-case, without blanks, hyphens
// or underscores, to match at all.
constexpr std::string_view kChess960Names[] = {"chess960", "960", "fischerandom", "fischerrandom", "frc"};
constexpr std::string_view kStandardNames[] = {"", "?", "standard", "chess", "normal", "regular", "fromposition"};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::string_view (&names)[N]) {
    for (std::string_view candidate : names)
        if (name == candidate) return true;
    return false;
}

}  // namespace

std::string NormalisedVariantName(const std::string& value) {
    std::string name;
    name.reserve(value.size());
    for (const char c : value)
        if (c != ' ' && c != '\t' && c != '-' && c != '_') name += ToLowerAscii(c);
    return name;
}

GameRules RulesOfGame(const std::string& variant, const std::string& fen) {
    const std::string name = NormalisedVariantName(variant);
    if (IsOneOf(name, kChess960Names)) return GameRules::kChess960;
    if (!IsOneOf(name, kStandardNames)) return GameRules::kUnsupported;
    return !fen.empty() && CPosition::CastlingFieldNamesFiles(fen) ? GameRules::kChess960 : GameRules::kStandard;
}
