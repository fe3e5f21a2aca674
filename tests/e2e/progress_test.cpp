// The progress line on a terminal and the summary that replaces it, with
// standard error on a pseudo-terminal (terminal_run.h) and the input coming
// slowly through a pipe: the line's form, and the screen after the erasures,
// which must hold exactly the messages of the same run without a terminal,
// then the summary. Where a piece of input must meet a line on the screen,
// it waits until one stands there: nothing depends on the machine's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_support.h"
#include "platform/progress_line.h"
#include "terminal_run.h"

namespace {

const std::string kGame = ReadFile(std::string(MOVETRACE_SOURCE_DIR) + "/samples/opera.pgn") + "\n";
const std::string kCutShort = "[Event \"cut\"]\n\n1. e4 e5 2. Qz9 Nf6 1-0\n\n";
const std::string kNoHeaders = "1. d4 d5 *\n\n";

// Reads a text against the forms of the progress line's figures
// (platform/progress_line.h), part by part; Done() is whether every part
// matched and nothing is left.
class FormReader {
public:
    explicit FormReader(std::string_view text) : m_rest(text) {}

    FormReader& Text(std::string_view part) {
        m_bOk = m_bOk && m_rest.starts_with(part);
        if (m_bOk) m_rest.remove_prefix(part.size());
        return *this;
    }
    // Takes the part if it comes next.
    bool Maybe(std::string_view part) {
        if (!m_bOk || !m_rest.starts_with(part)) return false;
        m_rest.remove_prefix(part.size());
        return true;
    }
    // "512 B", "1.21 GB", "12.1 MB", "121 kB".
    FormReader& Size() { return Amount(false); }
    // "999 B/s", "9.2 MB/s", "92 MB/s".
    FormReader& Rate() { return Amount(true).Text("/s"); }
    // "1,234,567".
    FormReader& Count() {
        const std::size_t head = Digits();
        m_bOk = m_bOk && head >= 1 && head <= 3;
        while (m_bOk && m_rest.starts_with(',')) {
            m_rest.remove_prefix(1);
            m_bOk = Digits() == 3;
        }
        return *this;
    }
    FormReader& Games() {
        Count().Text(" game");
        Maybe("s");
        return *this;
    }
    // "12 of 1,234 games selected".
    FormReader& SelectedGames() {
        Count().Text(" of ").Count().Text(" game");
        Maybe("s");
        return Text(" selected");
    }
    // "987,654 positions", "1 position", "98.2 M positions".
    FormReader& Positions() {
        Count();
        if (Maybe(".")) {
            m_bOk = m_bOk && Digits() == 1;
            return Text(" M positions");
        }
        Text(" position");
        Maybe("s");
        return *this;
    }
    // "0:06", "1:02:03".
    FormReader& Time() {
        m_bOk = m_bOk && Digits() >= 1;
        Text(":");
        m_bOk = m_bOk && Digits() == 2;
        if (Maybe(":")) m_bOk = m_bOk && Digits() == 2;
        return *this;
    }
    bool Done() const { return m_bOk && m_rest.empty(); }

private:
    std::size_t Digits() {
        std::size_t n = 0;
        while (n < m_rest.size() && m_rest[n] >= '0' && m_rest[n] <= '9') ++n;
        m_rest.remove_prefix(n);
        return n;
    }
    bool Unit() {
        for (const char* unit : {" kB", " MB", " GB", " TB", " PB", " EB"})
            if (Maybe(unit)) return true;
        return false;
    }
    FormReader& Amount(bool rate) {
        if (!m_bOk) return *this;
        const std::size_t whole = Digits();
        if (Maybe(".")) {
            const std::size_t decimals = Digits();
            m_bOk = (rate ? whole == 1 && decimals == 1 : whole + decimals == 3 && decimals >= 1) && Unit();
        } else if (Maybe(" B")) {
            m_bOk = whole >= 1 && whole <= 3;
        } else {
            m_bOk = (rate ? whole >= 2 : whole == 3) && whole <= 3 && Unit();
        }
        return *this;
    }

    std::string_view m_rest;
    bool m_bOk = true;
};

// "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s"
bool IsLineOfAPipe(const std::string& line) {
    return FormReader(line)
        .Text("movetrace: ")
        .Size()
        .Text(", ")
        .Games()
        .Text(", ")
        .Positions()
        .Text(", ")
        .Rate()
        .Done();
}

// "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions,
// 412 MB/s, 0:06 left", the time left only at a rate.
bool IsLineOfAFile(const std::string& line) {
    FormReader reader(line);
    reader.Text("movetrace: ").Size().Text(" of ").Size().Text(" (").Count().Text("%), ").Games().Text(", ");
    reader.Positions().Text(", ").Rate();
    if (reader.Maybe(", ")) reader.Time().Text(" left");
    return reader.Done();
}

// "movetrace: GAMES, POSITIONS in 0:42 (3.87 GB, 92 MB/s)" and the tail,
// with the counts given where they are not empty.
bool IsSummary(const std::string& line, const std::string& games, const std::string& positions, const std::string& size,
               const std::string& tail) {
    FormReader reader(line);
    reader.Text("movetrace: ");
    games.empty() ? reader.Games() : reader.Text(games);
    reader.Text(", ");
    positions.empty() ? reader.Positions() : reader.Text(positions);
    reader.Text(" in ").Time().Text(" (");
    size.empty() ? reader.Size() : reader.Text(size);
    return reader.Text(", ").Rate().Text(")").Text(tail).Done();
}

TEST(ProgressLine, FormsOfItsTexts) {
    EXPECT_TRUE(IsLineOfAPipe("movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s"));
    EXPECT_TRUE(IsLineOfAPipe("movetrace: 512 B, 1 game, 1 position, 9.2 kB/s"));
    EXPECT_FALSE(IsLineOfAPipe("movetrace: 1.2 GB, 1,234,567 games, 98.2 M positions, 412 MB/s"));
    EXPECT_FALSE(IsLineOfAPipe("movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412.1 MB/s"));
    EXPECT_FALSE(IsLineOfAPipe("movetrace: 1.21 GB, 1234567 games, 98.2 M positions, 412 MB/s"));
    EXPECT_TRUE(
        IsLineOfAFile("movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions, 412 MB/s, "
                      "0:06 left"));
    EXPECT_TRUE(IsLineOfAFile("movetrace: 0 B of 3.87 GB (0%), 0 games, 0 positions, 0 B/s"));
    EXPECT_FALSE(IsLineOfAFile("movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s"));
    EXPECT_TRUE(IsSummary("movetrace: 7 games, 238 positions in 0:02 (7.28 kB, 3.6 kB/s); 1 game cut short", "7 games",
                          "238 positions", "", "; 1 game cut short"));
    EXPECT_FALSE(IsSummary("movetrace: 7 games, 238 positions in 0:02 (7.28 kB, 3.6 kB/s)", "6 games", "", "", ""));
}

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
}

std::int64_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// The same run without a terminal: the whole input at once through a pipe.
RunResult RunWithoutTerminal(const TerminalSetup& setup) {
    RunSetup plain;
    plain.stdinFromPipe = true;
    plain.stdinData = Joined(setup.feed);
    if (!setup.stdoutPath.empty()) plain.stdoutPath = setup.stdoutPath;
    return RunMovetrace(setup.args, plain);
}

// The rows of the screen without the empty one after the last line feed.
std::vector<std::string> Rows(const std::string& screen) {
    std::vector<std::string> rows;
    std::size_t from = 0;
    for (std::size_t end; (end = screen.find('\n', from)) != std::string::npos; from = end + 1)
        rows.push_back(screen.substr(from, end - from));
    if (from < screen.size()) rows.push_back(screen.substr(from));
    return rows;
}

TEST(ProgressLine, OnAPipeShowsWhatIsReadWrittenAndHowFast) {
    TerminalSetup setup;
    setup.args = {"-"};
    setup.feed = std::vector<std::string>(25, kGame);
    const TerminalResult run = RunOnTerminal(setup);
    const RunResult plain = RunWithoutTerminal(setup);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, plain.out);
    const std::vector<std::string> lines = DrawnLines(run.terminal);
    ASSERT_FALSE(lines.empty()) << run.terminal;
    for (const std::string& line : lines) EXPECT_TRUE(IsLineOfAPipe(line)) << line;
    std::string unexpected;
    const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
    EXPECT_EQ(unexpected, "");
    ASSERT_EQ(rows.size(), 1u) << run.terminal;
    EXPECT_TRUE(IsSummary(rows[0], "25 games", FormatPositions(Lines(plain.out)),
                          FormatSize(static_cast<std::int64_t>(Joined(setup.feed).size())), ""))
        << rows[0];
}

// A file has a known size: the line says how much of it is read, and the
// time left. Its output goes into a pipe read slowly, which holds the run up.
TEST(ProgressLine, OfAFileShowsThePartReadAndTheTimeLeft) {
    const ScratchDir scratch;
    const std::string input = Repeat(kGame, 400);
    scratch.Write("games.pgn", input);
    TerminalSetup setup;
    setup.args = {"games.pgn"};
    setup.dir = scratch.Path();
    setup.drainBytes = 16384;
    setup.pause = std::chrono::milliseconds(40);
    const TerminalResult run = RunOnTerminal(setup);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, RunMovetrace({"games.pgn"}, scratch.Path()).out);
    const std::vector<std::string> lines = DrawnLines(run.terminal);
    ASSERT_FALSE(lines.empty()) << run.terminal;
    const std::string whole = " of " + FormatSize(static_cast<std::int64_t>(input.size())) + " (";
    int lastPercent = 0;
    for (const std::string& line : lines) {
        EXPECT_TRUE(IsLineOfAFile(line)) << line;
        EXPECT_NE(line.find(whole), std::string::npos) << line;
        const int percent = std::stoi(line.substr(line.find(whole) + whole.size()));
        EXPECT_GE(percent, lastPercent) << line;
        lastPercent = percent;
    }
    std::string unexpected;
    const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
    EXPECT_EQ(unexpected, "");
    ASSERT_EQ(rows.size(), 1u) << run.terminal;
    EXPECT_EQ(rows[0].rfind("movetrace: 400 games, ", 0), 0u) << rows[0];
}

struct ScreenCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> feed;
    std::vector<std::size_t> holdBefore;
    int code;
    int games;         // written; -1: as many as the output took before it failed
    const char* tail;  // the summary's end, after the size and rate
    std::string stdoutPath = "";
    bool readsAll = true;         // the run reads all of its input
    bool closesOutput = false;    // standard output is a pipe closed once the line stands
    bool sigpipeIgnored = false;  // the run starts with SIGPIPE ignored
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Games, a game cut short and a failed load that meet a shown line, then
// games that see it drawn again.
const std::vector<std::string> kMessagesAmid = {kGame, kGame, kGame, kCutShort + kNoHeaders, kGame, kGame, kGame};
// Games, then a failed load that ends the run, with a line on the screen.
const std::vector<std::string> kEndAtFailure = {kGame, kGame, kGame, kNoHeaders + kGame};

const ScreenCase kScreenCases[] = {
    {"KeepGoing", {"-", "-k"}, kMessagesAmid, {3, 4}, 4, 7, "; 1 game failed to load, 1 cut short"},
    {"KeepGoingThreads", {"-", "-k", "-j2"}, kMessagesAmid, {3, 4}, 4, 7, "; 1 game failed to load, 1 cut short"},
    {"EveryOutputSwitch",
     {"-", "-e", "-v", "-l", "-g", "-b", "-k"},
     kMessagesAmid,
     {3, 4},
     4,
     7,
     "; 1 game failed to load, 1 cut short"},
    {"WhiteToMoveThreads",
     {"-", "-w", "-k", "-j3"},
     kMessagesAmid,
     {3, 4},
     4,
     7,
     "; 1 game failed to load, 1 cut short"},
    {"FailedLoadEndsTheRun", {"-"}, kEndAtFailure, {3}, 4, 3, "; 1 game failed to load"},
    {"FailedLoadEndsTheRunThreads", {"-", "-j2"}, kEndAtFailure, {3}, 4, 3, "; 1 game failed to load"},
    {"CutShortOnly", {"-"}, {kGame, kCutShort, kGame}, {1, 2}, 0, 3, "; 1 game cut short"},
    // The hint for a compressed input comes before the summary; the line
    // stands while the first bytes are waited for.
    {"CompressedInput",
     {"-"},
     {"\x1f\x8b\x08", std::string("\0\0\0\0\0junk\n", 10)},
     {1},
     4,
     0,
     "; 1 game failed to load",
     "",
     false},
    // "Error writing output" comes before the summary.
    {"OutputFails", {"-"}, {kGame, Repeat(kGame, 60)}, {1}, 5, -1, "", "/dev/full", false},
    {"OutputFailsThreads", {"-", "-j2"}, {kGame, Repeat(kGame, 60)}, {1}, 5, -1, "", "/dev/full", false},
    // A reader that closes the pipe ends the run by SIGPIPE, as without a
    // terminal, once the summary is written.
    {"OutputClosed", {"-"}, {kGame, Repeat(kGame, 200)}, {1}, 128 + SIGPIPE, -1, "", "", false, true},
    {"OutputClosedThreads", {"-", "-j2"}, {kGame, Repeat(kGame, 200)}, {1}, 128 + SIGPIPE, -1, "", "", false, true},
    // With SIGPIPE ignored from the start the run ends quietly with 0.
    {"OutputClosedSignalIgnored", {"-"}, {kGame, Repeat(kGame, 200)}, {1}, 0, -1, "", "", false, true, true},
};

class ProgressScreen : public ::testing::TestWithParam<ScreenCase> {};

// What stays on the screen is what the run writes without a terminal, then
// the summary: every erasure went before a message, and the summary replaced
// the line after the last message.
TEST_P(ProgressScreen, HoldsTheMessagesThenTheSummary) {
    const ScreenCase& c = GetParam();
    TerminalSetup setup;
    setup.args = c.args;
    setup.feed = c.feed;
    setup.holdBefore = c.holdBefore;
    setup.stdoutPath = c.stdoutPath;
    setup.sigpipeIgnored = c.sigpipeIgnored;
    if (c.closesOutput) {
        setup.drainBytes = 65536;
        setup.closeOutputOnLine = true;
    }
    const TerminalResult run = RunOnTerminal(setup);
    setup.drainBytes = 0;
    const RunResult plain = RunWithoutTerminal(setup);
    EXPECT_EQ(run.code, c.code);
    if (!c.closesOutput) {
        EXPECT_EQ(plain.code, c.code);
        EXPECT_EQ(run.out, plain.out);
    }
    for (const std::string& line : DrawnLines(run.terminal)) EXPECT_TRUE(IsLineOfAPipe(line)) << line;

    std::string unexpected;
    const std::string screen = Screen(run.terminal, &unexpected);
    EXPECT_EQ(unexpected, "");
    ASSERT_GE(screen.size(), plain.err.size() + 1) << screen;
    EXPECT_EQ(screen.substr(0, plain.err.size()), plain.err);
    const std::string summary = screen.substr(plain.err.size());
    ASSERT_EQ(summary.back(), '\n');
    const std::string games = c.games < 0 ? "" : FormatCount(c.games) + (c.games == 1 ? " game" : " games");
    const std::string positions = c.games < 0 ? "" : FormatPositions(Lines(plain.out));
    const std::string size = !c.readsAll ? "" : FormatSize(static_cast<std::int64_t>(Joined(c.feed).size()));
    EXPECT_TRUE(IsSummary(summary.substr(0, summary.size() - 1), games, positions, size, c.tail)) << summary;
}

INSTANTIATE_TEST_SUITE_P(Progress, ProgressScreen, ::testing::ValuesIn(kScreenCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// The runs that show no line: every byte on the terminal is a message of the
// run, as without it, and no summary follows.
struct QuietCase {
    const char* name;
    bool background = false;
    std::string term = "xterm";
    bool stdoutOnTerminal = false;
    int pieces = 25;  // of a game each, a tenth of a second apart
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

const QuietCase kQuietCases[] = {
    {"InTheBackground", true},
    {"OnADumbTerminal", false, "dumb"},
    {"WithOutputOnTheTerminalToo", false, "xterm", true},
    {"ShorterThanASecond", false, "xterm", false, 1},
};

class ProgressQuiet : public ::testing::TestWithParam<QuietCase> {};

TEST_P(ProgressQuiet, WritesOnlyTheRunsOwnBytes) {
    const QuietCase& c = GetParam();
    TerminalSetup setup;
    setup.args = {"-"};
    setup.feed = std::vector<std::string>(static_cast<std::size_t>(c.pieces), kGame);
    setup.feed.back() += kCutShort;  // a message at the end
    setup.background = c.background;
    setup.term = c.term;
    setup.stdoutOnTerminal = c.stdoutOnTerminal;
    const TerminalResult run = RunOnTerminal(setup);
    const RunResult plain = RunWithoutTerminal(setup);
    EXPECT_EQ(run.code, 0);
    std::string expected = c.stdoutOnTerminal ? plain.out : plain.err;
    // The terminal turns each line feed into a carriage return and a line feed.
    for (std::size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
        expected.insert(at, "\r");
    if (c.stdoutOnTerminal) {
        EXPECT_EQ(run.terminal.find("movetrace: "), std::string::npos);
        EXPECT_NE(run.terminal.find("Warning: "), std::string::npos);
    } else {
        EXPECT_EQ(run.terminal, expected);
        EXPECT_EQ(run.out, plain.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Progress, ProgressQuiet, ::testing::ValuesIn(kQuietCases),
                         [](const ::testing::TestParamInfo<QuietCase>& info) { return info.param.name; });

// A run that selects games shows those selected of those read, in the line
// and in the summary, on one thread and on several.
TEST(ProgressLine, ASelectionShowsTheGamesSelectedOfThoseRead) {
    const std::string rejected = "[Event \"rejected\"]\n[Result \"0-1\"]\n\n1. d4 Qz9 2. c4 0-1\n\n";
    for (const char* threads : {"-j1", "-j2"}) {
        SCOPED_TRACE(threads);
        TerminalSetup setup;
        setup.args = {"-", "--result=1-0", threads};
        setup.feed = std::vector<std::string>(25, kGame + rejected);
        const TerminalResult run = RunOnTerminal(setup);
        const RunResult plain = RunWithoutTerminal(setup);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, plain.out);
        EXPECT_EQ(plain.out, RunMovetrace({"-"},
                                          [&] {
                                              RunSetup games;
                                              games.stdinFromPipe = true;
                                              games.stdinData = Repeat(kGame, 25);
                                              return games;
                                          }())
                                 .out);
        const std::vector<std::string> lines = DrawnLines(run.terminal);
        ASSERT_FALSE(lines.empty()) << run.terminal;
        for (const std::string& line : lines) {
            FormReader reader(line);
            reader.Text("movetrace: ").Size().Text(", ").SelectedGames().Text(", ").Positions().Text(", ").Rate();
            EXPECT_TRUE(reader.Done()) << line;
        }
        std::string unexpected;
        const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
        EXPECT_EQ(unexpected, "");
        ASSERT_EQ(rows.size(), 1u) << run.terminal;
        EXPECT_TRUE(IsSummary(rows[0], "25 of 50 games selected", FormatPositions(Lines(plain.out)),
                              FormatSize(static_cast<std::int64_t>(Joined(setup.feed).size())), ""))
            << rows[0];
    }
}

// On a narrow terminal the line is cut so that it never wraps.
TEST(ProgressLine, FitsANarrowTerminal) {
    TerminalSetup setup;
    setup.args = {"-"};
    setup.feed = {kGame, kGame};
    setup.holdBefore = {1};
    setup.columns = 30;
    const TerminalResult run = RunOnTerminal(setup);
    EXPECT_EQ(run.code, 0);
    const std::vector<std::string> lines = DrawnLines(run.terminal);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 29u) << line;
}

}  // namespace
