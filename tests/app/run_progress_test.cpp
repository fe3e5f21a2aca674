// The figures of a run's progress: counted from what the run reports, the
// same on several threads as on one, however the input is cut, and equal to
// what the streams show: the lines of standard output, the messages of
// failed loads and of games cut short, the bytes of the input.
#include "app/run_progress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "app/export_options.h"
#include "app/game_loop.h"
#include "app/parallel_run.h"
#include "app/run_decider.h"
#include "app/test_sources.h"
#include "platform/console.h"
#include "platform/counting_source.h"
#include "test_support/memory_source.h"

void PrintTo(const ProgressFigures& f, std::ostream* os) {
    *os << f.bytes << " bytes, " << f.games << " games, " << f.positions << " positions, " << f.failedLoads
        << " failed, " << f.cutShort << " cut short, " << f.gamesRead << " read" << (f.selecting ? " (selecting)" : "");
}

namespace {

struct Counted {
    ProgressFigures figures;
    std::string out, err;
};

// Runs on one thread (settings null) or on several, standard output into
// `outFd` (a capture when -1).
Counted RunCounted(const std::string& input, const ExportOptions& options, const ParallelSettings* settings,
                   int outFd = -1) {
    CapturedStream out, err;
    Counted counted;
    {
        CMemorySource memory(input, 7);
        CCountingSource source(&memory);
        CConsole console(outFd < 0 ? out.Fd() : outFd, err.Fd());
        CRunProgress progress(console, source, !options.selection.IsEmpty());
        CRunDecider decider(RunRules(options, false), console);
        decider.SetObserver(&progress);
        bool leftBehind = false;
        if (settings == nullptr)
            RunGames(&source, &options, console, decider);
        else
            RunGamesParallel(&source, &options, console, *settings, decider, leftBehind);
        console.Flush();
        counted.figures = progress.GetFigures();
    }
    counted.out = out.Text();
    counted.err = err.Text();
    return counted;
}

std::string FixtureText(const std::string& name) {
    std::ifstream in(std::string(MOVETRACE_FIXTURE_DIR) + "/fixtures/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str() + "\n";
}

// Games loaded whole, cut short in the main line and in a variation only,
// and failed loads, a few times over.
std::string MixedInput() {
    std::string once;
    for (const char* name : {"three-games.pgn", "invalid-move.pgn", "keep-going.pgn", "invalid-in-variation.pgn",
                             "broken-second.pgn", "variation-cut.pgn", "nested.pgn"})
        once += FixtureText(name);
    std::string input;
    for (int i = 0; i < 4; ++i) input += once;
    return input;
}

std::int64_t Occurrences(const std::string& text, const std::string& part) {
    std::int64_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

ExportOptions Switches(const std::string& letters) {
    ExportOptions options;
    options.keepGoing = letters.find('k') != std::string::npos;
    options.epdOutput = letters.find('e') != std::string::npos;
    options.includeVariations = letters.find('v') != std::string::npos;
    options.includeLeaves = letters.find('l') != std::string::npos;
    if (letters.find('w') != std::string::npos) options.showBlackToMove = false;
    return options;
}

const ParallelSettings kSettings[] = {{2, 1, 5}, {8, 200, 64}, {3, 1000, 333}};

TEST(RunProgress, CountsWhatTheStreamsShowAlikeOnThreads) {
    const std::string input = MixedInput();
    for (const char* letters : {"k", "kevl", "kw", ""}) {
        SCOPED_TRACE(std::string("-") + letters);
        const ExportOptions options = Switches(letters);
        const Counted single = RunCounted(input, options, nullptr);
        const ProgressFigures& f = single.figures;
        EXPECT_EQ(f.positions, std::count(single.out.begin(), single.out.end(), '\n'));
        EXPECT_EQ(f.failedLoads, Occurrences(single.err, "Error loading PGN: "));
        EXPECT_EQ(f.cutShort, Occurrences(single.err, "-- game truncated\n"));
        EXPECT_GT(f.games, 0);
        if (options.keepGoing) {
            EXPECT_EQ(f.bytes, static_cast<std::int64_t>(input.size()));
            EXPECT_GT(f.failedLoads, 4);
            EXPECT_GT(f.cutShort, 4);
            // Cut short in a variation only is a whole game.
            EXPECT_LT(f.cutShort, Occurrences(single.err, "Warning: "));
        } else {
            EXPECT_EQ(f.failedLoads, 1);
        }
        for (const ParallelSettings& settings : kSettings) {
            Counted parallel = RunCounted(input, options, &settings);
            // An early end leaves the threads' reading ahead of the output.
            if (!options.keepGoing) parallel.figures.bytes = f.bytes;
            EXPECT_EQ(parallel.figures, f) << "segments " << settings.segmentSize;
        }
    }
}

// A selection: the games read are those of the run without it, every one
// told, written or not; the output and the figures alike on threads.
TEST(RunProgress, CountsTheGamesReadBesideThoseSelected) {
    std::string input = MixedInput();
    const std::string selection = FixtureText("selection.pgn");
    for (int i = 0; i < 6; ++i) input += selection;
    ExportOptions all = Switches("kevl");
    const Counted plain = RunCounted(input, all, nullptr);
    EXPECT_FALSE(plain.figures.selecting);
    EXPECT_EQ(plain.figures.gamesRead, plain.figures.games + plain.figures.failedLoads);
    for (const char* result : {"1-0", "0-1", "*"}) {
        SCOPED_TRACE(result);
        ExportOptions options = all;
        for (std::size_t i = 0; i < std::size(kResultNames); ++i)
            if (std::string(kResultNames[i]) == result) options.selection.results = 1u << i;
        const Counted single = RunCounted(input, options, nullptr);
        const ProgressFigures& f = single.figures;
        EXPECT_TRUE(f.selecting);
        EXPECT_EQ(f.gamesRead, plain.figures.gamesRead);
        EXPECT_GT(f.games, 0);
        EXPECT_LT(f.games + f.failedLoads, f.gamesRead);
        EXPECT_EQ(f.positions, std::count(single.out.begin(), single.out.end(), '\n'));
        EXPECT_EQ(f.failedLoads, Occurrences(single.err, "Error loading PGN: "));
        for (const ParallelSettings& settings : kSettings) {
            const Counted parallel = RunCounted(input, options, &settings);
            EXPECT_EQ(parallel.figures, f) << "segments " << settings.segmentSize;
            EXPECT_EQ(parallel.out, single.out);
            EXPECT_EQ(parallel.err, single.err);
        }
    }
}

// An output that fails: what was taken before it, alike on threads.
TEST(RunProgress, CountsAlikeUpToAFailingOutput) {
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    std::string input;
    for (int i = 0; i < 60; ++i) input += FixtureText("three-games.pgn") + FixtureText("invalid-move.pgn");
    const ExportOptions options = Switches("kevl");
    Counted single = RunCounted(input, options, nullptr, full);
    EXPECT_GT(single.figures.positions, 0);
    EXPECT_LT(single.figures.bytes, static_cast<std::int64_t>(input.size()));
    for (const ParallelSettings& settings : kSettings) {
        Counted parallel = RunCounted(input, options, &settings, full);
        parallel.figures.bytes = single.figures.bytes;
        EXPECT_EQ(parallel.figures, single.figures) << "segments " << settings.segmentSize;
    }
    ::close(full);
}

}  // namespace

namespace {

// The records of training sets count as one position each: a plain record
// is six lines, and the header of a csv file no position.
TEST(RunProgress, CountsRecordsAsPositions) {
    CapturedStream out, err;
    CMemorySource memory("");
    CCountingSource source(&memory);
    CConsole console(out.Fd(), err.Fd());
    CRunProgress progress(console, source);
    progress.CountPositionsAs(0, 6);
    for (int i = 0; i < 12; ++i) console.WriteLine("line");
    console.Flush();
    EXPECT_EQ(progress.GetFigures().positions, 2);
    progress.CountPositionsAs(1, 1);
    EXPECT_EQ(progress.GetFigures().positions, 11);
}

}  // namespace
