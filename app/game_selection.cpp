/*
 * Tests a game by its tag texts, cheapest lookup path first: Tag fetches a value, WholeNumber and
 * PeriodEstimate turn it into a number, and GameSelection::Selects compares it with the bounds. An
 * empty optional stands for an absent or malformed value all the way up, and the rating and time
 * class tests reject the game on it. The result, player and title tests work on the text itself.
 * Selects returns false at the first failed test and changes nothing.
 */
#include "app/game_selection.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "text/ascii.h"
#include "text/decimal.h"

namespace {

// The value of a text made of digits only, saturated; nothing for any other
// text, the empty one included.
std::optional<std::int32_t> WholeNumber(std::string_view text) {
    // The empty text needs its own check, because all_of is true for an empty range.
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDecimalDigit)) return std::nullopt;
    const char* p = text.data();
    return ReadDecimal(p, p + text.size(), std::numeric_limits<std::int32_t>::max());
}

// The value of a tag, or nothing where the game has none of that name.
std::optional<std::string_view> Tag(const CGame& game, const std::string& name) {
    const int index = game.FindTag(name);
    if (index < 0) return std::nullopt;
    return game.GetTagValue(static_cast<std::size_t>(index));
}

std::optional<std::int32_t> Rating(const CGame& game, const std::string& name) {
    const std::optional<std::string_view> value = Tag(game, name);
    return value ? WholeNumber(*value) : std::nullopt;
}

// The time of one period of a TimeControl value, in seconds as lichess
// estimates it.
std::optional<std::int64_t> PeriodEstimate(std::string_view period) {
    // "*180" gives 180; a sandclock has no increment, so "*180+2" has no estimate.
    if (!period.empty() && period.front() == '*') {
        const std::optional<std::int32_t> sandclock = WholeNumber(period.substr(1));
        return sandclock ? std::optional<std::int64_t>(*sandclock) : std::nullopt;
    }
    const std::size_t slash = period.find('/');
    if (slash != std::string_view::npos) {
        // The move count must be a number but doesn't enter the estimate: "40/7200+30" goes on as
        // "7200+30".
        if (!WholeNumber(period.substr(0, slash))) return std::nullopt;
        period.remove_prefix(slash + 1);
    }
    const std::size_t plus = period.find('+');
    // Without a plus, `plus` is npos and substr takes the whole period.
    const std::optional<std::int32_t> base = WholeNumber(period.substr(0, plus));
    if (!base) return std::nullopt;
    if (plus == std::string_view::npos) return *base;
    const std::optional<std::int32_t> increment = WholeNumber(period.substr(plus + 1));
    if (!increment) return std::nullopt;
    // Widened first, since 40 times a saturated increment would overflow 32 bits. "180+2" gives
    // 180 + 80 = 260, which is blitz.
    return std::int64_t{*base} + 40 * std::int64_t{*increment};
}

bool IsOneOf(std::string_view value, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(),
                       [value](const std::string& name) { return EqualsIgnoringAsciiCase(value, name); });
}

// Kept as strings because Tag takes a std::string, so no lookup has to build one.
const std::string kWhiteElo = "WhiteElo";
const std::string kBlackElo = "BlackElo";
const std::string kTimeControl = "TimeControl";
const std::string kResult = "Result";
const std::string kWhite = "White";
const std::string kBlack = "Black";
const std::string kWhiteTitle = "WhiteTitle";
const std::string kBlackTitle = "BlackTitle";

}  // namespace

std::optional<TimeClass> TimeClassOf(std::string_view timeControl) {
    // Must come before the estimate, which finds no number in "-".
    if (timeControl == "-") return TimeClass::kCorrespondence;
    const std::optional<std::int64_t> estimate = PeriodEstimate(timeControl.substr(0, timeControl.find(':')));
    if (!estimate) return std::nullopt;
    // The limits are exclusive and must stay in rising order: an estimate of exactly 30 is bullet.
    if (*estimate < 30) return TimeClass::kUltraBullet;
    if (*estimate < 180) return TimeClass::kBullet;
    if (*estimate < 480) return TimeClass::kBlitz;
    if (*estimate < 1500) return TimeClass::kRapid;
    return TimeClass::kClassical;
}

bool GameSelection::Selects(const CGame& game) const {
    if (minElo || maxElo || maxEloDiff) {
        const std::optional<std::int32_t> white = Rating(game, kWhiteElo);
        const std::optional<std::int32_t> black = Rating(game, kBlackElo);
        // Both ratings are needed even when only one bound is given.
        if (!white || !black) return false;
        if (minElo && (*white < *minElo || *black < *minElo)) return false;
        if (maxElo && (*white > *maxElo || *black > *maxElo)) return false;
        if (maxEloDiff && std::abs(std::int64_t{*white} - *black) > *maxEloDiff) return false;
    }
    if (timeClasses != 0) {
        const std::optional<std::string_view> value = Tag(game, kTimeControl);
        const std::optional<TimeClass> timeClass = value ? TimeClassOf(*value) : std::nullopt;
        // The class is the bit number: kBlitz is 2, so a mask of 4 lets only blitz pass.
        if (!timeClass || (timeClasses >> static_cast<int>(*timeClass) & 1) == 0) return false;
    }
    if (results != 0) {
        std::string_view result = Tag(game, kResult).value_or("");
        if (result.empty()) result = "*";
        bool listed = false;
        for (std::size_t i = 0; i < std::size(kResultNames); ++i)
            if ((results >> i & 1) != 0 && result == kResultNames[i]) listed = true;
        // A result text outside kResultNames fails even with all four bits set.
        if (!listed) return false;
    }
    if (!players.empty() && !IsOneOf(Tag(game, kWhite).value_or(""), players) &&
        !IsOneOf(Tag(game, kBlack).value_or(""), players))
        return false;
    // An absent title compares unequal to "BOT", so it passes; the case of the letters counts
    // here, unlike in player names.
    if (noBots && (Tag(game, kWhiteTitle) == "BOT" || Tag(game, kBlackTitle) == "BOT")) return false;
    return true;
}
