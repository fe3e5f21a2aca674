// CGame: the tag roster, the case rules of tag names, the start position.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chess/position.h"
#include "pgn/game.h"
#include "text/ascii.h"

namespace {

// The order matters as much as the names: a name's place here is its tag index, so Event is 0,
// Result is 6, and the first tag a test adds lands at 7.
const std::vector<std::string> kRosterNames = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
// Paired by index with kRosterNames. These are the values expected both in a new record and after
// Reset, and they seed the model in LookupsAgreeWithASearchOfTheNames.
const std::vector<std::string> kRosterValues = {"?", "?", "????.??.??", "?", "?", "?", "*"};

// Collects the names by index, so comparing the result with a list checks count, order and
// spelling in one step. The strings are copies and stay valid when the record is changed or reset
// afterwards.
std::vector<std::string> Names(const CGame& game) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < game.GetTagCount(); ++i) names.emplace_back(game.GetTagName(i));
    return names;
}

std::vector<std::string> Values(const CGame& game) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < game.GetTagCount(); ++i) values.emplace_back(game.GetTagValue(i));
    return values;
}

TEST(GameTest, NewGameHoldsTheRosterAndAnEmptyRoot) {
    CGame game;
    EXPECT_EQ(Names(game), kRosterNames);
    EXPECT_EQ(Values(game), kRosterValues);
    CGameNode* root = game.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_TRUE(root->GetMove().IsNull());
    EXPECT_EQ(root->GetNag(), 0);
    EXPECT_EQ(root->GetComment(), "");
    // Asking again must give the same node, since callers hold on to the root pointer between
    // calls.
    EXPECT_EQ(game.GetRoot(), root);
}

TEST(GameTest, SettingAStoredNameInOtherCaseReplacesTheValueAndKeepsTheName) {
    CGame game;
    game.SetTag("event", "x");
    EXPECT_EQ(game.FindTag("EVENT"), 0);
    EXPECT_EQ(Names(game), kRosterNames);
    EXPECT_EQ(game.GetTagValue(0), "x");
    EXPECT_EQ(game.GetTag("eVeNt"), "x");
}

// The third SetTag differs from the first only in case, so it replaces a value instead of adding a
// tag: seven roster tags and two new ones make 9. The spelling set first is the one that stays.
TEST(GameTest, NewNamesAreAppendedAfterTheRosterOnce) {
    CGame game;
    game.SetTag("Annotator", "first");
    game.SetTag("WhiteElo", "2700");
    game.SetTag("ANNOTATOR", "second");
    ASSERT_EQ(game.GetTagCount(), 9u);
    EXPECT_EQ(game.FindTag("annotator"), 7);
    EXPECT_EQ(game.GetTagName(7), "Annotator");
    EXPECT_EQ(game.GetTagValue(7), "second");
    EXPECT_EQ(game.FindTag("WhiteElo"), 8);
}

TEST(GameTest, MissingNameIsNotFoundAndHasAnEmptyValue) {
    CGame game;
    EXPECT_EQ(game.FindTag("Annotator"), -1);
    EXPECT_EQ(game.GetTag("Annotator"), "");
    EXPECT_EQ(game.FindTag(""), -1);
    // A prefix of a stored name and a stored name with one letter more must both miss, so a match
    // needs equal length as well as equal letters.
    EXPECT_EQ(game.FindTag("Even"), -1);
    EXPECT_EQ(game.FindTag("Events"), -1);
}

// Only A..Z and a..z are one letter in two cases. Bytes that differ by the
// case bit but are not letters, and bytes 128..255, must match exactly.
struct NamePair {
    std::string stored;
    std::string sought;
    // Whether the two spellings name one tag, which decides both what a lookup finds and whether
    // setting the second adds a tag.
    bool same;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of NamePair.
void PrintTo(const NamePair& pair, std::ostream* out) { *out << '"' << pair.stored << "\" / \"" << pair.sought << '"'; }

class TagNameCaseTest : public ::testing::TestWithParam<NamePair> {};

TEST_P(TagNameCaseTest, OnlyAsciiLettersAreFolded) {
    const NamePair& pair = GetParam();
    for (int extra : {0, 100}) {  // a few tags, and enough for the index
        CGame game;
        for (int i = 0; i < extra; ++i) game.SetTag("Extra" + std::to_string(i), "");
        game.SetTag(pair.stored, "stored");
        const int stored = game.FindTag(pair.stored);
        // The stored name must be found at its own index or not at all; -1 is the result for a
        // name that is absent.
        EXPECT_EQ(game.FindTag(pair.sought), pair.same ? stored : -1) << extra << " extra tags";
        game.SetTag(pair.sought, "sought");
        EXPECT_EQ(game.GetTag(pair.stored), pair.same ? "sought" : "stored");
        // Setting the sought name adds a tag only if the pair differs. With 100 extra tags that
        // gives 7 + 100 + 1 = 108 for one name in two cases, and 109 for two names.
        EXPECT_EQ(game.GetTagCount(), 7u + static_cast<std::size_t>(extra) + (pair.same ? 1u : 2u));
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, TagNameCaseTest,
                         ::testing::Values(NamePair{"PlyCount", "plycount", true},
                                           NamePair{"TimeControl", "TIMECONTROL", true}, NamePair{"A_Z", "a_z", true},
                                           // '@' and '`', '[' and '{', '^' and '~' differ in the case bit only.
                                           NamePair{"X@", "x`", false}, NamePair{"X[", "x{", false},
                                           NamePair{"X^", "x~", false},
                                           // Latin-1 capital and small A with diaeresis.
                                           NamePair{"\xC4r", "\xE4r", false}, NamePair{"\xC4R", "\xC4r", true},
                                           NamePair{"Tag", "Tag ", false}));

TEST(GameTest, ManyTagsKeepTheirOrderAndAreFoundIgnoringCase) {
    CGame game;
    constexpr int kTags = 100000;
    for (int i = 0; i < kTags; ++i) game.SetTag("Tag" + std::to_string(i), std::to_string(i));
    // Setting them again, in upper case, replaces the values only.
    for (int i = 0; i < kTags; i += 7) game.SetTag("TAG" + std::to_string(i), "again");

    ASSERT_EQ(game.GetTagCount(), 7u + kTags);
    for (int i = 0; i < kTags; ++i) {
        const std::size_t at = 7 + static_cast<std::size_t>(i);
        // ASSERT rather than EXPECT ends the test at the first mismatch, where one early slip in
        // the order could otherwise report a failure for each of the 100000 tags.
        ASSERT_EQ(game.GetTagName(at), "Tag" + std::to_string(i));
        ASSERT_EQ(game.FindTag("tag" + std::to_string(i)), static_cast<int>(at));
        ASSERT_EQ(game.GetTagValue(at), i % 7 == 0 ? "again" : std::to_string(i));
    }
    EXPECT_EQ(game.FindTag("RESULT"), 6);
    // One past the last name set, Tag99999.
    EXPECT_EQ(game.FindTag("Tag100000"), -1);
}

// The record against a plain list of names, searched name by name ignoring
// case: names set in any order, again in other cases, many on one length
// and first letter, across Resets and past the index's threshold.
TEST(GameTest, LookupsAgreeWithASearchOfTheNames) {
    // Wxxxxxxx shares its length and first letter with WhiteElo, and WhiteElx differs from it in
    // the last letter alone. The empty name is in the list too, so it can be set and must then be
    // found like the others.
    const std::vector<std::string> names = {
        "Event", "EVENT", "White", "WhiteElo", "whiteelo", "WhiteElx", "Wxxxxxxx", "Black", "BlackElo", "Bx", "bX",
        "Result", "", "ECO", "eco", "Eco1", "Site", "Date", "Round", "x", "X",
        // Long names alike in their first eight bytes, ignoring case.
        "WhiteEloRating", "WHITEELORATING", "WhiteEloRatinG1", "whiteeloratinh", "BlackElo2"};
    // A fixed seed makes the run repeatable: the standard defines the sequence of mt19937 exactly.
    std::mt19937 random(7);
    // Declared outside the loop so that each round starts from a Reset record that has already
    // held other tags, not from a fresh one.
    CGame game;
    for (int round = 0; round < 200; ++round) {
        game.Reset();
        std::vector<std::pair<std::string, std::string>> model(kRosterNames.size());
        for (std::size_t i = 0; i < model.size(); ++i) model[i] = {kRosterNames[i], kRosterValues[i]};
        // Returns the first match, which is also the only one: a name is appended to the model
        // only after this search has failed for it.
        auto find = [&model](const std::string& name) {
            for (std::size_t i = 0; i < model.size(); ++i)
                if (EqualsIgnoringAsciiCase(model[i].first, name)) return static_cast<int>(i);
            return -1;
        };
        const int sets = static_cast<int>(random() % 60);
        for (int i = 0; i < sets; ++i) {
            std::string name = names[random() % names.size()];
            // A suffix can also produce another listed name, as BlackElo with 2 gives BlackElo2,
            // so such a set may replace a value instead of appending.
            if (random() % 4 == 0) name += std::to_string(random() % 40);  // past the index's threshold at times
            // Values longer and shorter than the one they replace.
            const std::string value = std::string(random() % 12, 'v') + std::to_string(i);
            const int at = find(name);
            if (at >= 0)
                model[static_cast<std::size_t>(at)].second = value;
            else
                model.push_back({name, value});
            game.SetTag(name, value);
            // Probes the whole list after each set, including names not stored yet, for which both
            // sides must answer -1.
            for (const std::string& probe : names) ASSERT_EQ(game.FindTag(probe), find(probe)) << probe;
        }
        ASSERT_EQ(game.GetTagCount(), model.size());
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(game.GetTagName(i), model[i].first);
            ASSERT_EQ(game.GetTagValue(i), model[i].second);
        }
    }
}

TEST(GameTest, ResetLeavesTheRosterAloneAndDeletesTheTree) {
    CGame game;
    for (int i = 0; i < 100; ++i) game.SetTag("Tag" + std::to_string(i), "v");
    game.SetTag("Event", "changed");
    // Nodes come from the game's own pool. Squares count from a1 = 0 along the ranks, so 12 to 28
    // is e2-e4 and 52 to 36 is e7-e5. The pointer e4 must not be used once Reset has run.
    CGameNode* e4 = CGameNode::Create(*game.GetNodePool(), Move::Make(12, 28, 1), 0, std::string());
    game.GetRoot()->AddChild(e4);
    e4->AddChild(CGameNode::Create(*game.GetNodePool(), Move::Make(52, 36, 1), 0, std::string()));
    game.GetRoot()->SetComment("root comment");

    game.Reset();
    EXPECT_EQ(Names(game), kRosterNames);
    EXPECT_EQ(Values(game), kRosterValues);
    // Before Reset this tag stood at index 57. Being absent now, and then at 7 when set again,
    // shows that lookups keep nothing of the old positions.
    EXPECT_EQ(game.FindTag("Tag50"), -1);
    game.SetTag("Tag50", "new");
    EXPECT_EQ(game.FindTag("tag50"), 7);
    EXPECT_EQ(game.GetRoot()->GetChildCount(), 0);
    EXPECT_EQ(game.GetRoot()->GetComment(), "root comment");  // the root itself stays
}

TEST(GameTest, StartPositionIsTheStandardOneWithoutAUsableFenTag) {
    const std::string standard = CPosition().GetFen();
    CGame noTag;
    EXPECT_EQ(noTag.GetStartPosition().GetFen(), standard);

    CGame emptyTag;
    emptyTag.SetTag("FEN", "");
    EXPECT_EQ(emptyTag.GetStartPosition().GetFen(), standard);

    CGame setUpOnly;  // announcing a set-up position is not enough
    setUpOnly.SetTag("SetUp", "1");
    EXPECT_EQ(setUpOnly.GetStartPosition().GetFen(), standard);

    CGame rejected;  // the loader refuses such a game; the record keeps the start
    // A well-formed text whose board is empty, so the fallback is tested for a FEN that is present
    // but refused, not just for a missing one.
    rejected.SetTag("FEN", "8/8/8/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(rejected.GetStartPosition().GetFen(), standard);
}

TEST(GameTest, StartPositionComesFromTheFenTagInAnyCase) {
    // Each field differs from the standard start, apart from the side to move, so a field that was
    // not taken over would show. The rights Kq set the first and last castling flags and leave the
    // middle two clear.
    const std::string fen = "r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 12 34";
    for (const char* name : {"FEN", "fen", "Fen"}) {
        CGame game;
        game.SetTag("SetUp", "1");
        game.SetTag(name, fen);
        const CPosition start = game.GetStartPosition();
        CPosition expected;
        // If the text were refused here, the comparison below would have no meaning, so the test
        // stops instead.
        ASSERT_TRUE(expected.SetFromFen(fen));
        EXPECT_EQ(start.GetFen(), expected.GetFen()) << name;
        EXPECT_TRUE(start.whiteToMove) << name;
        EXPECT_TRUE(start.castling[0]) << name;
        EXPECT_FALSE(start.castling[1]) << name;
        EXPECT_FALSE(start.castling[2]) << name;
        EXPECT_TRUE(start.castling[3]) << name;
        // The sixth rank starts at 5 * 8 = 40, and the d file adds 3.
        EXPECT_EQ(start.epSquare, 43) << name;  // d6
        EXPECT_EQ(start.fullMoveNumber, 34) << name;
        EXPECT_EQ(start.halfMoveClock, 12) << name;
    }
}

// A record reused over games (whose tag text keeps its storage for the next
// one, long and short) holds the tags a fresh record would.
TEST(GameTest, ReusedRecordHoldsWhatAFreshOneHolds) {
    const std::string longText(2000, 'x');
    // The order is what counts: long texts, then no tags at all, then short ones, so leftovers of
    // a long game would show in the games after it. The long text serves once as a value and once
    // as a name.
    const std::vector<std::vector<std::pair<std::string, std::string>>> games = {
        {{"Site", "https://example.org/a-long-site-name"}, {"Opening", "A long opening name, variation"}},
        {{"Annotator", longText}, {longText, "v"}, {"ECO", "B90"}},
        {},
        {{"ECO", "C20"}, {"White", "a player with a long name"}, {"Opening", "x"}, {"Extra", ""}},
    };
    CGame reused;
    // The second round puts the first game after the last, a change from short texts back to long
    // ones that a single pass would not reach.
    for (int round = 0; round < 2; ++round) {
        for (const auto& tags : games) {
            reused.Reset();
            CGame fresh;
            for (const auto& [name, value] : tags) {
                reused.SetTag(name, value);
                fresh.SetTag(name, value);
            }
            ASSERT_EQ(Names(reused), Names(fresh));
            ASSERT_EQ(Values(reused), Values(fresh));
        }
    }
}

}  // namespace
