// GameSelection: the class of a TimeControl tag, and which games each test
// selects by their tags: present, absent, empty, "?", not a number, at the
// edges of the bounds.
#include "app/game_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pgn/game.h"

namespace {

// Each row pairs a tag text with the class that TimeClassOf must give it, or nullopt when the text
// has none. The classes form half-open ranges of estimated seconds, so the rows come in pairs
// around each edge: 29 and 30, 179 and 180, 479 and 480, 1499 and 1500.
TEST(TimeClass, ByTheRuleOfLichess) {
    // With an increment the estimate decides, not the base: "60+3" gives 60 + 40 x 3 = 180 and is
    // blitz, while "120+1" gives 160 and stays bullet. In "40/60+3:0" the part before the slash
    // and the part after the colon drop out, which leaves the same 180.
    const std::pair<const char*, std::optional<TimeClass>> cases[] = {
        // base + 40 x increment, in seconds: the edges of each class.
        {"0", TimeClass::kUltraBullet},
        {"15+0", TimeClass::kUltraBullet},
        {"29", TimeClass::kUltraBullet},
        {"30", TimeClass::kBullet},
        {"0+1", TimeClass::kBullet},
        {"60+0", TimeClass::kBullet},
        {"120+1", TimeClass::kBullet},
        {"179", TimeClass::kBullet},
        {"180", TimeClass::kBlitz},
        {"60+3", TimeClass::kBlitz},
        {"300+0", TimeClass::kBlitz},
        {"479", TimeClass::kBlitz},
        {"480", TimeClass::kRapid},
        {"180+8", TimeClass::kRapid},
        {"600+5", TimeClass::kRapid},
        {"1499", TimeClass::kRapid},
        {"1500", TimeClass::kClassical},
        {"900+15", TimeClass::kClassical},
        {"1800+0", TimeClass::kClassical},
        {"0+180", TimeClass::kClassical},
        {"-", TimeClass::kCorrespondence},
        // The other forms of the PGN standard: the first period counts.
        {"40/7200:3600", TimeClass::kClassical},
        {"40/5400+30:1800+30", TimeClass::kClassical},
        {"40/300", TimeClass::kBlitz},
        {"40/60+3:0", TimeClass::kBlitz},
        {"*180", TimeClass::kBlitz},
        {"*20", TimeClass::kUltraBullet},
        {"300:junk", TimeClass::kBlitz},
        // Numbers of digits only; a huge one saturates.
        {"99999999999999999999", TimeClass::kClassical},
        {"1+99999999999", TimeClass::kClassical},
        {"007+000", TimeClass::kUltraBullet},
        // No class.
        {"?", std::nullopt},
        {"", std::nullopt},
        {"--", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"5+", std::nullopt},
        {"60+0.5", std::nullopt},
        {"1.5", std::nullopt},
        {"300 + 2", std::nullopt},
        {" 300", std::nullopt},
        {"/300", std::nullopt},
        {"40/", std::nullopt},
        {"x/300", std::nullopt},
        {"*", std::nullopt},
        {"*+5", std::nullopt},
        {":300", std::nullopt},
        {"blitz", std::nullopt},
    };
    // The quotes in the failure message make the empty text and the one with a leading space
    // visible.
    for (const auto& [text, expected] : cases) EXPECT_EQ(TimeClassOf(text), expected) << '"' << text << '"';
}

// The tags of a game, name and value; a value of nullptr leaves the tag out.
using Tags = std::vector<std::pair<const char*, const char*>>;

// Builds a game that holds just the given tags and asks the selection about it. A nullptr value
// never reaches SetTag, so a row can tell an absent tag from one that is present but empty.
bool Selects(const GameSelection& selection, const Tags& tags) {
    CGame game;
    for (const auto& [name, value] : tags)
        if (value != nullptr) game.SetTag(name, value);
    return selection.Selects(game);
}

// White's rating comes first; the rating cases below rely on that order when they label a row by
// position.
Tags Ratings(const char* white, const char* black) { return {{"WhiteElo", white}, {"BlackElo", black}}; }

// A selection left at its defaults must not even look at the tags: ratings that no rating test
// would accept still pass.
TEST(GameSelection, NoTestSelectsEveryGame) {
    const GameSelection none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(Selects(none, {}));
    EXPECT_TRUE(Selects(none, Ratings("?", "x")));
}

// Four selections run over the same rows: a lower bound, an upper bound, a largest difference, and
// all three at once. Both players must meet a bound, so one rating outside it is enough to refuse
// the game.
TEST(GameSelection, RatingsAreBothWholeNumbersWithinTheBounds) {
    GameSelection min;
    min.minElo = 2400;
    GameSelection max;
    max.maxElo = 2400;
    GameSelection diff;
    diff.maxEloDiff = 100;
    // A difference of 0 is a real bound here, not "no test": 2000 against 2000 passes, while 2300
    // against 2400 lies within 2000 to 2800 and still fails.
    GameSelection all;
    all.minElo = 2000;
    all.maxElo = 2800;
    all.maxEloDiff = 0;
    // The flags are the expected answers of the four selections above, under the same names.
    struct Case {
        Tags tags;
        bool min, max, diff, all;
    };
    // The bounds are inclusive. For 2300 against 2400, min fails on 2300, max passes with 2400
    // exactly at its bound, and diff passes with exactly 100. The eleven-digit rating still counts
    // as a number: it passes min and fails max.
    const Case cases[] = {
        {Ratings("2400", "2400"), true, true, true, true},
        {Ratings("2401", "2500"), true, false, true, false},
        {Ratings("2399", "2500"), false, false, false, false},
        {Ratings("2500", "2399"), false, false, false, false},
        {Ratings("2300", "2400"), false, true, true, false},
        {Ratings("2000", "2000"), false, true, true, true},
        {Ratings("2800", "2800"), true, false, true, true},
        {Ratings("2801", "2801"), true, false, true, false},
        {Ratings("0", "0"), false, true, true, false},
        {Ratings("99999999999", "99999999999"), true, false, true, false},
        {Ratings("02400", "2400"), true, true, true, true},
        // Absent, empty, "?", not a whole number: no rating test passes.
        {Ratings(nullptr, "2500"), false, false, false, false},
        {Ratings("2500", nullptr), false, false, false, false},
        {{}, false, false, false, false},
        {Ratings("", "2500"), false, false, false, false},
        {Ratings("?", "2500"), false, false, false, false},
        {Ratings("2500", "-"), false, false, false, false},
        {Ratings("2500.0", "2500"), false, false, false, false},
        {Ratings("+2500", "2500"), false, false, false, false},
        {Ratings("-100", "2500"), false, false, false, false},
        {Ratings("2500", "2500 "), false, false, false, false},
        {Ratings("2,500", "2500"), false, false, false, false},
    };
    for (const Case& c : cases) {
        // The label checks for an empty list before it indexes, and for nullptr before it makes a
        // string, since either would be undefined behaviour.
        SCOPED_TRACE(std::string(c.tags.empty()     ? "none"
                                 : c.tags[0].second ? c.tags[0].second
                                                    : "absent") +
                     " " + (c.tags.size() < 2 || !c.tags[1].second ? "absent" : c.tags[1].second));
        EXPECT_EQ(Selects(min, c.tags), c.min);
        EXPECT_EQ(Selects(max, c.tags), c.max);
        EXPECT_EQ(Selects(diff, c.tags), c.diff);
        EXPECT_EQ(Selects(all, c.tags), c.all);
    }
    // The difference either way, up to its bound.
    EXPECT_TRUE(Selects(diff, Ratings("2000", "2100")));
    // Both orders are tried because a signed difference is negative in one of them and would pass
    // however large it was.
    EXPECT_TRUE(Selects(diff, Ratings("2100", "2000")));
    EXPECT_FALSE(Selects(diff, Ratings("2000", "2101")));
    EXPECT_FALSE(Selects(diff, Ratings("2101", "2000")));
}

// A game passes when its class is one of those in the mask. A tag without a class, or no tag at
// all, fails once any class is asked for.
TEST(GameSelection, TimeControlOfTheClassesGiven) {
    GameSelection fast;
    // Each class owns the bit numbered by its enum value, so several classes combine with a
    // bitwise or.
    fast.timeClasses = 1u << static_cast<int>(TimeClass::kBullet) | 1u << static_cast<int>(TimeClass::kBlitz);
    EXPECT_TRUE(Selects(fast, {{"TimeControl", "60+0"}}));
    EXPECT_TRUE(Selects(fast, {{"TimeControl", "180+2"}}));
    EXPECT_FALSE(Selects(fast, {{"TimeControl", "15+0"}}));
    EXPECT_FALSE(Selects(fast, {{"TimeControl", "600+0"}}));
    EXPECT_FALSE(Selects(fast, {{"TimeControl", "-"}}));
    EXPECT_FALSE(Selects(fast, {{"TimeControl", "?"}}));
    EXPECT_FALSE(Selects(fast, {{"TimeControl", ""}}));
    EXPECT_FALSE(Selects(fast, {}));
    GameSelection post;
    post.timeClasses = 1u << static_cast<int>(TimeClass::kCorrespondence);
    EXPECT_TRUE(Selects(post, {{"TimeControl", "-"}}));
    EXPECT_FALSE(Selects(post, {{"TimeControl", "1800"}}));
    // A tag name in another case is the same tag.
    EXPECT_TRUE(Selects(post, {{"timecontrol", "-"}}));
}

TEST(GameSelection, ResultOfTheListAbsentOrEmptyAsAStar) {
    GameSelection decisive;
    decisive.results = 0b0011;  // 1-0, 0-1
    GameSelection open;
    open.results = 0b1000;  // *
    // The flag is the answer expected of the decisive selection; the one for open games is worked
    // out in the loop.
    const std::pair<const char*, bool> results[] = {{"1-0", true},  {"0-1", true},  {"1/2-1/2", false},
                                                    {"*", false},   {"", false},    {nullptr, false},
                                                    {"1/2", false}, {"1-0 ", false}};
    for (const auto& [result, selected] : results) {
        SCOPED_TRACE(result ? result : "absent");
        EXPECT_EQ(Selects(decisive, {{"Result", result}}), selected);
        // The nullptr test must come first, because a std::string cannot be made from a null
        // pointer. "1/2" and "1-0 " are neither a listed result nor a star, so both selections
        // refuse them.
        const bool star = result == nullptr || std::string(result) == "*" || std::string(result).empty();
        EXPECT_EQ(Selects(open, {{"Result", result}}), star);
    }
}

// One listed name on either side is enough, but it must match the whole tag: a surname alone, a
// longer name or a trailing space does not.
TEST(GameSelection, PlayerAsWhiteOrBlackIgnoringCase) {
    GameSelection players;
    players.players = {"Carlsen, Magnus", "Nakamura"};
    EXPECT_TRUE(Selects(players, {{"White", "Carlsen, Magnus"}, {"Black", "X"}}));
    EXPECT_TRUE(Selects(players, {{"White", "X"}, {"Black", "CARLSEN, magnus"}}));
    EXPECT_TRUE(Selects(players, {{"White", "nakamura"}}));
    EXPECT_FALSE(Selects(players, {{"White", "Carlsen"}, {"Black", "Nakamura, Hikaru"}}));
    EXPECT_FALSE(Selects(players, {{"White", "Carlsen, Magnus "}}));
    EXPECT_FALSE(Selects(players, {}));
    // Only ASCII letters change case.
    GameSelection accented;
    // These two bytes are a capital E with an acute accent in UTF-8. The lower-case letter ends in
    // a9 instead of 89, and that byte is compared as it stands.
    accented.players = {"\xc3\x89mile"};
    EXPECT_TRUE(Selects(accented, {{"White", "\xc3\x89MILE"}}));
    EXPECT_FALSE(Selects(accented, {{"White", "\xc3\xa9mile"}}));
}

// Only the exact title BOT, on either side, excludes a game; a missing title does not.
TEST(GameSelection, NoBotsByTheTitles) {
    GameSelection noBots;
    noBots.noBots = true;
    EXPECT_TRUE(Selects(noBots, {}));
    EXPECT_TRUE(Selects(noBots, {{"WhiteTitle", "GM"}, {"BlackTitle", "IM"}}));
    EXPECT_FALSE(Selects(noBots, {{"WhiteTitle", "BOT"}}));
    EXPECT_FALSE(Selects(noBots, {{"BlackTitle", "BOT"}}));
    EXPECT_TRUE(Selects(noBots, {{"WhiteTitle", "Bot"}, {"BlackTitle", "ROBOT"}}));
}

// The good game meets all three tests, and each variant breaks just one of them, so a refusal can
// be traced to that test.
TEST(GameSelection, EveryTestMustPass) {
    GameSelection selection;
    selection.minElo = 2000;
    selection.results = 0b0001;
    selection.noBots = true;
    const Tags good = {{"WhiteElo", "2100"}, {"BlackElo", "2200"}, {"Result", "1-0"}};
    EXPECT_TRUE(Selects(selection, good));
    Tags bot = good;
    bot.push_back({"BlackTitle", "BOT"});
    EXPECT_FALSE(Selects(selection, bot));
    Tags drawn = good;
    // Index 2 is the Result tag of the list above, so the order of those tags matters here.
    drawn[2].second = "1/2-1/2";
    EXPECT_FALSE(Selects(selection, drawn));
    EXPECT_FALSE(selection.IsEmpty());
}

}  // namespace
