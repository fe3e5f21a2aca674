// -j against the run on one thread: the binary with no -j, -j1, -j2 and -j8
// on the same inputs, all three streams compared exactly, and both output
// streams into one file, where the messages must stand among the lines as
// they stand there.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

const char* const kThreadSwitches[] = {"-j1", "-j2", "-j8"};

std::vector<std::string> With(std::vector<std::string> args, const std::string& extra) {
    args.push_back(extra);
    return args;
}

RunResult RunIn(const std::string& dir, const std::vector<std::string>& args, bool merged) {
    RunSetup setup;
    setup.dir = dir;
    setup.stderrIntoStdout = merged;
    return RunMovetrace(args, setup);
}

void ExpectSameWithThreads(const std::string& dir, const std::vector<std::string>& args) {
    for (const bool merged : {false, true}) {
        const RunResult single = RunIn(dir, args, merged);
        for (const char* threads : kThreadSwitches) {
            const RunResult r = RunIn(dir, With(args, threads), merged);
            const std::string what = args[0] + " " + threads + (merged ? " (one stream)" : "");
            EXPECT_EQ(r.code, single.code) << what;
            EXPECT_EQ(r.err, single.err) << what;
            EXPECT_EQ(r.out, single.out) << what;
        }
    }
}

const std::vector<std::vector<std::string>> kSwitchSets = {
    {}, {"-e", "-v", "-l"}, {"-k"}, {"-e", "-v", "-l", "-k", "-b"}, {"-g", "-v", "-l", "-k"}};

TEST(E2eThreads, EveryFixture) {
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
        if (entry.path().extension() != ".pgn") continue;
        for (const auto& switches : kSwitchSets) {
            std::vector<std::string> args{entry.path().filename().string()};
            args.insert(args.end(), switches.begin(), switches.end());
            ExpectSameWithThreads(kFixtures, args);
        }
    }
}

// An input of many segments: thousands of games with variations, comments
// that hold tag pairs, warnings, one game far longer than a segment, and a
// game that fails to load part way.
std::string ManySegments() {
    std::string games;
    for (int i = 0; i < 3000; ++i) {
        games += Fixture(i % 3 == 0 ? "comment-tags.pgn" : i % 3 == 1 ? "worked.pgn" : "invalid-move.pgn") + "\n";
        if (i == 1500) {
            games += "[Event \"long\"]\n\n";
            for (int m = 1; m <= 20000; ++m)
                games += std::to_string(2 * m - 1) + ". Nf3 {a knight out\n\n[Event \"in a comment\"]\n} Nf6 " +
                         std::to_string(2 * m) + ". Ng1 Ng8\n";
            games += "*\n\n";
        }
        if (i == 2000) games += Fixture("bad-fen.pgn") + "\n";
    }
    return games;
}

TEST(E2eThreads, ManySegmentsFromAFile) {
    ScratchDir dir;
    dir.Write("many.pgn", ManySegments());
    ExpectSameWithThreads(dir.Path(), {"many.pgn"});
    ExpectSameWithThreads(dir.Path(), {"many.pgn", "-k"});
    ExpectSameWithThreads(dir.Path(), {"many.pgn", "-e", "-v", "-l", "-k", "-w"});
}

TEST(E2eThreads, ManySegmentsWithCarriageReturns) {
    std::string crlf, cr;
    for (const char c : ManySegments()) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    ScratchDir dir;
    dir.Write("crlf.pgn", crlf);
    dir.Write("cr.pgn", cr);
    ExpectSameWithThreads(dir.Path(), {"crlf.pgn", "-k"});
    ExpectSameWithThreads(dir.Path(), {"cr.pgn", "-k", "-e"});
}

TEST(E2eThreads, ManySegmentsThroughAPipe) {
    RunSetup setup;
    setup.dir = kFixtures;
    setup.stdinFromPipe = true;
    setup.stdinData = ManySegments();
    const RunResult single = RunMovetrace({"/dev/stdin", "-k", "-e"}, setup);
    EXPECT_EQ(single.code, 4);
    for (const char* threads : kThreadSwitches) {
        const RunResult r = RunMovetrace({"-", "-k", "-e", threads}, setup);
        EXPECT_EQ(r.code, single.code) << threads;
        EXPECT_EQ(r.err, single.err) << threads;
        EXPECT_EQ(r.out, single.out) << threads;
    }
}

TEST(E2eThreads, AFullDevice) {
    ScratchDir dir;
    dir.Write("many.pgn", ManySegments());
    RunSetup setup;
    setup.dir = dir.Path();
    setup.stdoutPath = "/dev/full";
    const RunResult single = RunMovetrace({"many.pgn"}, setup);
    EXPECT_EQ(single.code, 5);
    for (const char* threads : kThreadSwitches) {
        const RunResult r = RunMovetrace({"many.pgn", threads}, setup);
        EXPECT_EQ(r.code, 5) << threads;
        EXPECT_EQ(r.err, single.err) << threads;
    }
}

// A reader that goes away after the first line ends the run quietly, and
// soon: the threads do not read on to the end.
TEST(E2eThreads, AClosedPipe) {
    ScratchDir dir;
    dir.Write("many.pgn", ManySegments());
    for (const char* threads : kThreadSwitches) {
        RunSetup setup;
        setup.dir = dir.Path();
        setup.inheritIgnoredSigpipe = true;
        const RunResult r = RunUntilFirstLine({"many.pgn", "-k", threads}, setup);
        EXPECT_EQ(r.out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1") << threads;
        // The warnings of the games read before the reader went away, and no error.
        EXPECT_EQ(r.err.find("Error"), std::string::npos) << threads;
        EXPECT_EQ(r.code, 0) << threads;
    }
}

// A pipe that gives the first game and then nothing, without ending: the
// game fails to load, and the run ends with its message at once, as on one
// thread, though the thread that reads the input still waits for more.
TEST(E2eThreads, AStalledPipeAfterAFailure) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string data = Fixture("bad-fen.pgn");
    data.resize(60000, '\n');
    ASSERT_EQ(::write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
    RunSetup setup;
    setup.dir = kFixtures;
    setup.stdinPath = "/dev/fd/" + std::to_string(fds[0]);  // the child keeps the writing end open too
    const RunResult r = RunMovetrace({"-", "-j4"}, setup);
    ::close(fds[0]);
    ::close(fds[1]);
    const RunResult single = RunMovetrace({"bad-fen.pgn"}, kFixtures);
    EXPECT_EQ(r.code, single.code);
    EXPECT_EQ(r.err, single.err);
    EXPECT_EQ(r.out, single.out);
}

}  // namespace
