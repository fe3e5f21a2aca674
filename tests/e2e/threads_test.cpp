// -j against the run on one thread: the binary with no -j, -j1, -j2 and -j8
// on the same inputs, all three streams compared exactly, and both output
// streams into one file, where the messages must stand among the lines as
// they stand there.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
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
    // Each position once: its first line in input order, whichever segment
    // holds it; the repeats of the fixtures fall in every segment.
    ExpectSameWithThreads(dir.Path(), {"many.pgn", "-v", "-l", "-k", "--unique"});
    ExpectSameWithThreads(dir.Path(), {"many.pgn", "-e", "-v", "-k", "--unique", "--sample=0.4", "--seed=9"});
    ExpectSameWithThreads(dir.Path(), {"many.pgn", "-v", "-k", "--format=csv", "-g", "--unique"});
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

// A child whose standard input is a pipe that the test writes as it likes,
// with standard output on `stdoutPath` and standard error into a file.
struct PipedChild {
    pid_t pid = -1;
    int stdinFd = -1;
    std::string errPath;
};

PipedChild StartWithPipe(const std::vector<std::string>& args, const std::string& stdoutPath) {
    PipedChild child;
    child.errPath = run_binary_detail::TempName(".err");
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, child.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> strings{MOVETRACE_BINARY};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : strings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&child.pid, MOVETRACE_BINARY, &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    child.stdinFd = in[1];
    return child;
}

bool WriteAll(int fd, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Appends what can be read from `fd` within `waitMs` milliseconds; false
// when nothing came (or the other side is closed).
bool ReadSome(int fd, std::string& into, int waitMs) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, waitMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Games that come through a pipe one at a time, with standard output on a
// terminal: each game's lines must be there before the next game is sent
// (as on one thread), and all of it is the plain run's on the same bytes.
TEST(E2eThreads, ALivePipeOnATerminal) {
    const std::vector<std::string> games = {
        Fixture("worked.pgn"), "\n" + Fixture("invalid-move.pgn"), "\n[Event \"3\"]\n\n1. d4 d5 2. c4 e6 *\n",
        "\n" + Fixture("comment-tags.pgn"), "\n[Event \"5\"]\n\n1. Nf3 (1. e4) 1... Nf6 1-0\n"};
    ScratchDir dir;
    std::string input;
    std::vector<std::size_t> outputAfter;  // the plain run's output after each game
    for (const std::string& game : games) {
        input += game;
        dir.Write("games.pgn", input);
        outputAfter.push_back(RunMovetrace({"games.pgn"}, dir.Path()).out.size());
    }
    const RunResult plain = RunMovetrace({"games.pgn"}, dir.Path());
    for (const char* threads : {"-j2", "-j8"}) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        const std::string terminal = ::ptsname(master);
        {
            // Bytes through as they are: no carriage return added.
            const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
            termios raw;
            ::tcgetattr(slave, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(slave, TCSANOW, &raw);
            ::close(slave);
        }
        PipedChild child = StartWithPipe({"-", threads}, terminal);
        ASSERT_GT(child.pid, 0);
        std::string shown;
        for (std::size_t k = 0; k < games.size(); ++k) {
            ASSERT_TRUE(WriteAll(child.stdinFd, games[k]));
            // Thirty seconds stand for "never": the lines come at once.
            while (shown.size() < outputAfter[k] && ReadSome(master, shown, 30000)) {
            }
            EXPECT_EQ(shown.size(), outputAfter[k]) << threads << ": the lines of game " << k + 1;
        }
        ::close(child.stdinFd);
        const int code = WaitForChild(child.pid);
        while (ReadSome(master, shown, 1000)) {  // what is left, until the terminal's other side is closed
        }
        ::close(master);
        EXPECT_EQ(code, plain.code) << threads;
        EXPECT_EQ(ReadFile(child.errPath), plain.err) << threads;
        std::remove(child.errPath.c_str());
        EXPECT_EQ(shown, plain.out) << threads;
    }
}

// The peak resident memory (KiB) of a run on `size` NUL bytes through a
// pipe, and its exit code.
std::pair<long, int> PeakOnNulBytes(const std::vector<std::string>& args, std::size_t size) {
    PipedChild child = StartWithPipe(args, "/dev/null");
    if (child.pid <= 0) return {-1, -1};
    const std::string block(1 << 20, '\0');
    for (std::size_t sent = 0; sent < size; sent += block.size())
        if (!WriteAll(child.stdinFd, block)) break;
    ::close(child.stdinFd);
    int status = 0;
    rusage usage{};
    while (::wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    std::remove(child.errPath.c_str());
    return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Input without a game start is not kept: on a few hundred megabytes of NUL
// bytes, -j needs little more memory than one thread (a generous bound, not
// a measurement: 8 MiB for each thread).
TEST(E2eThreads, MemoryOnAStretchWithoutGames) {
#if MOVETRACE_SANITIZED || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own memory would be counted";
#endif
    constexpr std::size_t kSize = 256u << 20;
    const auto plain = PeakOnNulBytes({"-"}, kSize);
    const auto threads = PeakOnNulBytes({"-", "-j8"}, kSize);
    EXPECT_EQ(plain.second, 0);
    EXPECT_EQ(threads.second, 0);
    EXPECT_GT(plain.first, 0);
    EXPECT_LE(threads.first, plain.first + 8 * 8 * 1024) << "KiB, against " << plain.first << " on one thread";
}

// The peak resident memory (KiB) of a run on a file, output to /dev/null,
// and its exit code.
std::pair<long, int> PeakOnFile(const std::string& dir, std::vector<std::string> args) {
    const std::string errPath = run_binary_detail::TempName(".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), MOVETRACE_BINARY);
    args[1] = dir + "/" + args[1];
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, MOVETRACE_BINARY, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return {-1, -1};
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    std::remove(errPath.c_str());
    return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Whatever the output per byte of input, and however long the games, -j
// holds no more than its promise (doc/threads.md): the single-thread peak, 8 MiB
// for each thread and 8 MiB more. The output: games whose every line is
// labelled with a tag of 30 kB (-g -l); the games: a few of 2 MiB each,
// among which the segments are cut.
TEST(E2eThreads, MemoryWithMuchOutputOrLongGames) {
#if MOVETRACE_SANITIZED || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own memory would be counted";
#endif
    // The king's knights out and back: a legal game as long as asked.
    const auto knights = [](std::size_t size) {
        std::string moves;
        for (int move = 1; moves.size() < size; move += 2)
            moves += std::to_string(move) + ". Nf3 Nf6 " + std::to_string(move + 1) + ". Ng1 Ng8 ";
        return moves + "*\n\n";
    };
    std::string labelled;
    for (int i = 0; i < 60; ++i)
        labelled +=
            "[Event \"" + std::string(30000, 'e') + "\"]\n[White \"w" + std::to_string(i) + "\"]\n\n" + knights(500);
    const std::string longGame = "[Event \"long\"]\n\n" + knights(2u << 20);
    std::string longGames;
    for (int i = 0; i < 10; ++i) longGames += longGame;
    ScratchDir dir;
    dir.Write("labelled.pgn", labelled);
    dir.Write("long.pgn", longGames);
    const std::vector<std::vector<std::string>> runs = {{"labelled.pgn", "-g", "-l"}, {"long.pgn"}, {"long.pgn", "-e"}};
    for (const auto& run : runs) {
        const auto plain = PeakOnFile(dir.Path(), run);
        ASSERT_EQ(plain.second, 0) << run[0];
        for (const int threads : {2, 16}) {
            std::vector<std::string> args = run;
            args.push_back("-j" + std::to_string(threads));
            const auto parallel = PeakOnFile(dir.Path(), args);
            EXPECT_EQ(parallel.second, 0) << run[0];
            EXPECT_LE(parallel.first, plain.first + (8 * threads + 8) * 1024)
                << "KiB, " << args[0] << " -j" << threads << ", against " << plain.first << " on one thread";
        }
    }
}

}  // namespace
