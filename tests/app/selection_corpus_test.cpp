// A selection over the real files of the corpus: for every file and a few
// selections (two on each), the run with the selection writes exactly what
// the run without it writes on the same file with the games that the
// selection rejects taken out: the same lines, the same messages, the same
// exit code, with -k and without.
//
// Where each game begins and ends is taken from a reading of the file by the
// loader: a game begins where the reader stands after what lies between
// games (at its "[" when the game before ended there), and ends where the
// reader stands after it, before a token pushed back. A game taken out
// leaves its line ends, so that the line numbers of the messages stay, and a
// stub in its place, a game of one tag and no moves (which writes no line;
// the runs here have neither -l nor -s): without it, a run that goes on
// after a failed load (-k) would look for the next tag line past the place
// of the game taken out, and pass over the junk after it, which the run
// with the selection reads, as the run without it does, as a game that
// fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/export_options.h"
#include "app/game_loop.h"
#include "app/game_selection.h"
#include "app/run_decider.h"
#include "app/test_sources.h"
#include "pgn/game.h"
#include "pgn/parser.h"
#include "pgn/stream.h"
#include "platform/console.h"
#include "test_support/memory_source.h"

namespace {

struct RunResult {
    int code;
    std::string out, err;
};

RunResult RunOn(const std::string& input, const ExportOptions& options) {
    CapturedStream out, err;
    int code;
    {
        CMemorySource source(input);
        CConsole console(out.Fd(), err.Fd());
        CRunDecider decider(RunRules(options, false), console);
        code = RunGames(&source, &options, console, decider);
        console.Flush();
    }
    return {code, out.Text(), err.Text()};
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// A game of no moves in place of `game`, with its line ends.
std::string Stub(std::string_view game) {
    const std::size_t first = std::find_if(game.begin(), game.end(), IsLineEnd) - game.begin();
    if (first == game.size()) return " ";
    const std::size_t after = first + (game.substr(first, 2) == "\r\n" ? 2 : 1);
    std::string stub = "[Event \"taken out\"]" + std::string(game.substr(first, after - first)) + "* ";
    std::copy_if(game.begin() + static_cast<std::ptrdiff_t>(after), game.end(), std::back_inserter(stub), IsLineEnd);
    return stub;
}

// The input with the games that the selection rejects taken out.
std::string WithoutRejected(const std::string& input, const GameSelection& selection, int& rejectedGames) {
    std::string kept;
    std::int64_t copied = 0;
    CMemorySource source(input);
    CPgnStream stream(&source);
    CPgnParser parser(&stream);
    CGame game;
    std::string message;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        const std::int64_t before = stream.GetOffset();
        const bool bracket = parser.HasBracketPushedBack();
        if (!parser.SkipBetweenGames()) break;
        const std::int64_t begin = bracket ? before - 1 : stream.GetOffset();
        game.Reset();
        bool rejected = false;
        if (parser.LoadTags(game, message) == LoadOutcome::kFailed) {
            parser.SkipToTagLine();
        } else {
            rejected = !selection.Selects(game);
            if (parser.LoadMovetext(game, message) == LoadOutcome::kFailed) parser.SkipToTagLine();
        }
        // A game ends before the "[" or ")" that it pushed back.
        const std::int64_t end = stream.GetOffset() - (parser.HasTokenPushedBack() ? 1 : 0);
        if (rejected) {
            ++rejectedGames;
            kept.append(input, static_cast<std::size_t>(copied), static_cast<std::size_t>(begin - copied));
            kept += Stub(
                std::string_view(input).substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
            copied = end;
        }
    }
    return kept + input.substr(static_cast<std::size_t>(copied));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SelectionCorpus, WritesWhatTheSelectedGamesAloneWrite) {
    const std::filesystem::path corpus = std::filesystem::path(MOVETRACE_SOURCE_DIR) / "../shared/corpus";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".pgn") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    std::vector<GameSelection> selections(4);
    selections[0].minElo = 2400;
    selections[1].timeClasses = 1u << static_cast<int>(TimeClass::kBullet) | 1u << static_cast<int>(TimeClass::kBlitz);
    selections[2].results = 0b0001;  // 1-0
    selections[3].noBots = true;
    selections[3].maxEloDiff = 100;
    int rejected[4] = {};
    const std::size_t step = MOVETRACE_SANITIZED ? 8 : 1;
    for (std::size_t f = 0; f < files.size(); f += step) {
        SCOPED_TRACE(files[f].lexically_relative(corpus).string());
        const std::string input = ReadFile(files[f]);
        // Two of the selections on each file, in turn.
        const std::size_t visited = f / step;
        for (const std::size_t s : {visited % selections.size(), (visited + 1) % selections.size()}) {
            SCOPED_TRACE("selection " + std::to_string(s));
            ExportOptions options;
            options.keepGoing = visited % 4 != 3;
            options.epdOutput = visited % 2 == 1;
            options.includeVariations = visited % 3 == 0;
            const std::string alone = WithoutRejected(input, selections[s], rejected[s]);
            const RunResult plain = RunOn(alone, options);
            options.selection = selections[s];
            const RunResult selected = RunOn(input, options);
            ASSERT_EQ(selected.code, plain.code);
            ASSERT_EQ(selected.err, plain.err);
            ASSERT_TRUE(selected.out == plain.out) << "the lines differ";
        }
    }
    // Every selection rejected games of the corpus.
    for (const int count : rejected) EXPECT_GT(count, 10);
}

}  // namespace
