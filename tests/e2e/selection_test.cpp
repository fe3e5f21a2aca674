// End-to-end: games chosen by their tags. A run with a selection must write
// exactly what a run without it writes on the same file with the games it
// rejects left out (each replaced by as many line feeds as it holds, so that
// the line numbers of the messages stay): the same standard output and
// standard error, byte for byte, and the same exit code; with every output
// switch, -k, -g, -s and -j. So nothing of a rejected game is reported (its
// invalid move, its bad FEN, its variant, its unclosed variation), and every
// game after it is read as it would be. The one thing still said of a
// rejected game is a comment of it that the end of the input cuts off: it
// swallowed every game after it (the last game of the fixture).
//
// The fixture, selection.pgn, holds games whose tags are there, absent, "?",
// not numbers, at the edges of the bounds; its games begin with their
// "[Event" line, after a blank line.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_binary.h"

namespace {

// The games of the fixture, each with the blank lines after it.
std::vector<std::string> Games() {
    const std::string all = Fixture("selection.pgn");
    std::vector<std::string> games;
    std::size_t begin = 0;
    for (std::size_t at; (at = all.find("\n\n[Event ", begin + 1)) != std::string::npos; begin = at + 2)
        games.push_back(all.substr(begin, at + 2 - begin));
    games.push_back(all.substr(begin));
    return games;
}

// The fixture with the games not in `kept` replaced by their line feeds.
std::string Without(const std::vector<std::string>& games, const std::set<int>& kept) {
    std::string text;
    for (std::size_t i = 0; i < games.size(); ++i)
        text += kept.count(static_cast<int>(i)) != 0
                    ? games[i]
                    : std::string(static_cast<std::size_t>(std::count(games[i].begin(), games[i].end(), '\n')), '\n');
    return text;
}

std::vector<std::string> Args(const std::string& file, const std::vector<std::string>& a,
                              const std::vector<std::string>& b = {}) {
    std::vector<std::string> args{file};
    args.insert(args.end(), a.begin(), a.end());
    args.insert(args.end(), b.begin(), b.end());
    return args;
}

// The last game of the fixture, whose comment the end of the input cuts off.
constexpr int kUnclosedComment = 12;
constexpr const char* kUnclosedCommentWarning =
    "Warning: Line 130: Comment opened on line 126 is not closed at the end of the input\n";

struct SelectionCase {
    const char* name;
    std::vector<std::string> selection;
    std::set<int> selected;  // the games of the fixture, from 0
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

const SelectionCase kSelectionCases[] = {
    {"MinElo", {"--min-elo=2800"}, {0}},
    {"MinEloLower", {"--min-elo=2000"}, {0, 6, 7, 9, 10, 11, 12}},
    {"MinEloZero", {"--min-elo=0"}, {0, 1, 5, 6, 7, 8, 9, 10, 11, 12}},
    {"MaxElo", {"--max-elo=1800"}, {1, 8}},
    {"MaxEloTop", {"--max-elo=99999"}, {0, 1, 5, 6, 7, 8, 9, 10, 11, 12}},
    {"MinAndMaxElo", {"--min-elo=2100", "--max-elo=2600"}, {10, 11, 12}},
    {"MaxEloDiffZero", {"--max-elo-diff=0"}, {7, 8, 9, 10, 12}},
    {"MaxEloDiff", {"--max-elo-diff=150"}, {0, 1, 6, 7, 8, 9, 10, 12}},
    {"Blitz", {"--time-control=blitz"}, {1, 9}},
    {"FastClasses", {"--time-control=bullet,ultrabullet"}, {5, 6, 11}},
    {"Correspondence", {"--time-control=correspondence"}, {4}},
    {"SlowClasses", {"--time-control=classical,rapid"}, {0, 2, 7, 12}},
    {"WhiteWins", {"--result=1-0"}, {0, 5, 8, 11}},
    {"Unfinished", {"--result=*"}, {3, 4, 7, 9}},
    {"Decisive", {"--result=1-0,0-1"}, {0, 1, 5, 6, 8, 10, 11}},
    {"Player", {"--player=Carlsen, Magnus"}, {0, 6}},
    {"Players", {"--player=carlsen, MAGNUS", "--player=Amateur"}, {0, 1, 6}},
    {"NoSuchPlayer", {"--player=Carlsen"}, {}},
    {"NoBots", {"--no-bots"}, {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12}},
    {"EveryTest", {"--min-elo=2000", "--result=1-0,0-1", "--no-bots", "--max-elo-diff=100"}, {0, 10}},
    {"Nothing", {"--min-elo=99999"}, {}},
};

const std::vector<std::vector<std::string>> kSwitchSets = {
    {},           {"-e", "-v", "-l"}, {"-k"},  {"-g", "-v", "-k"}, {"-b", "-l", "-k"}, {"-s"},
    {"-s", "-k"}, {"-j3", "-k"},      {"-j2"},
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, WritesWhatTheSelectedGamesAloneWrite) {
    const SelectionCase& c = GetParam();
    const std::vector<std::string> games = Games();
    ASSERT_EQ(games.size(), 13u);
    ScratchDir dir;
    dir.Write("all.pgn", Fixture("selection.pgn"));
    dir.Write("selected.pgn", Without(games, c.selected));
    for (const std::vector<std::string>& switches : kSwitchSets) {
        SCOPED_TRACE(testing::PrintToString(switches));
        const RunResult selected = RunMovetrace(Args("all.pgn", switches, c.selection), dir.Path());
        RunResult alone = RunMovetrace(Args("selected.pgn", switches), dir.Path());
        // The last game, rejected, is still read to the end of its comment
        // when the run gets there: -s ends it at the first game selected,
        // and a failed load without -k.
        const auto has = [&switches](const char* s) {
            return std::find(switches.begin(), switches.end(), s) != switches.end();
        };
        const bool reachesEnd = (!has("-s") || c.selected.empty()) && (has("-k") || alone.code == 0);
        if (c.selected.count(kUnclosedComment) == 0 && reachesEnd) {
            alone.err += kUnclosedCommentWarning;
            alone.code = 4;
        }
        EXPECT_EQ(selected.out, alone.out);
        EXPECT_EQ(selected.err, alone.err);
        EXPECT_EQ(selected.code, alone.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Selection, SelectionTest, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The one game above 2800: its lines only, nothing of the twelve games
// passed over (among them an invalid move, a bad FEN, a crazyhouse game and
// an unclosed variation) but the comment of the last, which runs to the end
// of the file and so takes every game after it (exit code 4).
TEST(Selection, NothingOfTheRejectedGamesIsReported) {
    const std::string lines =
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n"
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n"
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\n";
    for (const std::vector<std::string>& switches : kSwitchSets) {
        // The switch sets that write FEN lines of the whole main line.
        if (!switches.empty() && switches[0] != "-s" && switches[0] != "-k" && !switches[0].starts_with("-j")) continue;
        SCOPED_TRACE(testing::PrintToString(switches));
        const RunResult r = RunMovetrace(Args("selection.pgn", switches, {"--min-elo=2800"}), kFixtures);
        const bool single = switches.size() > 0 && switches[0] == "-s";
        EXPECT_EQ(r.out, lines);
        EXPECT_EQ(r.err, single ? "" : kUnclosedCommentWarning);
        EXPECT_EQ(r.code, single ? 0 : 4);
    }
}

// -s stops after the first game selected, which is written whole: here the
// sixth of the file, after five games passed over.
TEST(Selection, SingleGameIsTheFirstSelected) {
    const RunResult r = RunMovetrace({"selection.pgn", "-s", "--time-control=ultrabullet,bullet", "-e"}, kFixtures);
    EXPECT_EQ(r.out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - fmvn 1; hmvc 0; pm g3;\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

// The options before the file name, after it, among the switches, with "="
// and with a blank: the same run.
TEST(Selection, OptionsInEveryPlaceAndForm) {
    const std::vector<std::vector<std::string>> forms = {
        {"selection.pgn", "-e", "--min-elo=2000", "--result=1-0,0-1"},
        {"selection.pgn", "-e", "--min-elo", "2000", "--result", "1-0,0-1"},
        {"--min-elo=2000", "selection.pgn", "--result", "1-0,0-1", "-e"},
        {"--min-elo", "2000", "--result=1-0,0-1", "selection.pgn", "--epd"},
        {"--result", "0-1,1-0", "--epd", "--min-elo", "1", "--min-elo=2000", "selection.pgn"},
    };
    const RunResult first = RunMovetrace(forms[0], kFixtures);
    EXPECT_NE(first.out, "");
    EXPECT_EQ(first.code, 4);  // the unclosed variation of g10
    for (const std::vector<std::string>& form : forms) {
        SCOPED_TRACE(testing::PrintToString(form));
        const RunResult r = RunMovetrace(form, kFixtures);
        EXPECT_EQ(r.out, first.out);
        EXPECT_EQ(r.err, first.err);
        EXPECT_EQ(r.code, first.code);
    }
}

// Standard input, read through a pipe, selects as a file does.
TEST(Selection, FromStandardInput) {
    RunSetup setup;
    setup.dir = kFixtures;
    setup.stdinFromPipe = true;
    setup.stdinData = Fixture("selection.pgn");
    for (const char* threads : {"-j1", "-j4"}) {
        const RunResult piped = RunMovetrace({"-", "-k", threads, "--no-bots", "-v"}, setup);
        const RunResult file = RunMovetrace({"selection.pgn", "-k", "--no-bots", "-v"}, kFixtures);
        EXPECT_EQ(piped.out, file.out);
        EXPECT_EQ(piped.err, file.err);
        EXPECT_EQ(piped.code, file.code);
    }
}

}  // namespace
