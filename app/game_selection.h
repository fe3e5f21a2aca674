// GameSelection: which games a run writes, told by their tags alone, so that
// a game it rejects is passed over without its moves being read.
//
// A game is selected when it passes every test given; with none given,
// every game is. The tests:
//  - ratings (minElo, maxElo, maxEloDiff): WhiteElo and BlackElo are both
//    whole numbers (digits only) and lie within the bounds, or differ by at
//    most the difference; a game with either rating absent, empty, "?" or
//    anything else fails every rating test;
//  - timeClasses: the class of the TimeControl tag (TimeClassOf) is one of
//    them; a tag of no class fails;
//  - results: the Result tag is one of them, an absent or empty tag counting
//    as "*";
//  - players: the White or the Black tag equals one of the names, ignoring
//    the case of ASCII letters;
//  - noBots: neither WhiteTitle nor BlackTitle is "BOT" (how lichess marks
//    the accounts of engines).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pgn/game.h"

// The classes of a game's time control, in the order of kTimeClassNames.
enum class TimeClass { kUltraBullet, kBullet, kBlitz, kRapid, kClassical, kCorrespondence };
inline constexpr const char* kTimeClassNames[] = {"ultrabullet", "bullet",    "blitz",
                                                  "rapid",       "classical", "correspondence"};

// The results of the Result tag, in the order of the bits of
// GameSelection::results.
inline constexpr const char* kResultNames[] = {"1-0", "0-1", "1/2-1/2", "*"};

// The class of a TimeControl tag's value, by the rule of lichess: the
// estimate of a game's length is its base time plus 40 times its increment,
// in seconds; below 30 it is ultrabullet, below 180 bullet, below 480 blitz,
// below 1500 rapid, else classical. "-" (no time control) is correspondence.
// The forms of the PGN standard: "base", "base+increment", "moves/base" and
// "moves/base+increment" (a period of so many moves), "*base" (a sandclock),
// and several periods joined by ":", of which the first counts ("40/7200:3600"
// is 7200 seconds). Every number is of digits only. "?", an empty value and
// anything else have no class.
std::optional<TimeClass> TimeClassOf(std::string_view timeControl);

struct GameSelection {
    std::optional<std::int32_t> minElo;
    std::optional<std::int32_t> maxElo;
    std::optional<std::int32_t> maxEloDiff;
    unsigned timeClasses = 0;  // bit 1 << TimeClass; 0: no test
    unsigned results = 0;      // bit i for kResultNames[i]; 0: no test
    std::vector<std::string> players;
    bool noBots = false;

    // No test is given: every game is selected.
    bool IsEmpty() const {
        return !minElo && !maxElo && !maxEloDiff && timeClasses == 0 && results == 0 && players.empty() && !noBots;
    }
    // Whether the game passes every test, by its tags.
    bool Selects(const CGame& game) const;
};
