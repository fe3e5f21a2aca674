// The game loop on several threads against the loop on one: for every input,
// switch and way of cutting the input into segments, the same bytes on each
// stream, the same messages in the same places among the lines, the same
// exit code. Tiny segments and chunks put the cuts everywhere: inside tag
// pairs, comments, variations and line ends.
#include "app/parallel_run.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/export_options.h"
#include "app/game_loop.h"
#include "app/input_chunks.h"
#include "app/key_selection.h"
#include "app/run_decider.h"
#include "app/segment_record.h"
#include "app/test_sources.h"
#include "pgn/game.h"
#include "platform/console.h"
#include "test_support/captured_output.h"
#include "test_support/memory_source.h"

namespace {

struct Outcome {
    int code;
    std::string out, err, both;  // `both`: the two streams into one file
    bool operator==(const Outcome&) const = default;
};

// Runs the loop (threads 1) or the parallel run on the input made by
// `source`, twice: streams apart and into one file.
template <typename MakeSource>
Outcome RunOn(MakeSource makeSource, const ExportOptions& options, const ParallelSettings* settings,
              bool looksCompressed = false) {
    Outcome outcome{};
    for (const bool together : {false, true}) {
        CapturedStream out, err;
        int code;
        {
            auto source = makeSource();
            CConsole console(out.Fd(), together ? out.Fd() : err.Fd());
            CRunDecider decider(RunRules(options, looksCompressed), console);
            bool leftBehind = false;
            code = settings == nullptr ? RunGames(&source, &options, console, decider)
                                       : RunGamesParallel(&source, &options, console, *settings, decider, leftBehind);
            console.Flush();
            EXPECT_FALSE(leftBehind);
        }
        if (together) {
            outcome.both = out.Text();
        } else {
            outcome.code = code;
            outcome.out = out.Text();
            outcome.err = err.Text();
        }
    }
    return outcome;
}

std::string FixtureText(const std::string& name) {
    std::ifstream in(std::string(MOVETRACE_FIXTURE_DIR) + "/fixtures/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every fixture of the end-to-end tests, one after another, the file with a
// byte-order mark first: load failures, warnings and odd line ends in the
// middle of one input.
std::string AllFixtures() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MOVETRACE_FIXTURE_DIR) + "/fixtures"))
        if (entry.path().extension() == ".pgn") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string text = FixtureText("bom.pgn");
    for (const std::string& name : names)
        if (name != "bom.pgn") text += FixtureText(name) + "\n";
    return text;
}

ExportOptions Switches(const std::string& letters) {
    ExportOptions options;
    for (const char c : letters) {
        if (c == 'e') options.epdOutput = true;
        if (c == 'v') options.includeVariations = true;
        if (c == 'l') options.includeLeaves = true;
        if (c == 'k') options.keepGoing = true;
        if (c == 'w') options.showBlackToMove = false;
        if (c == 'b') options.showWhiteToMove = false;
        // The options of training sets.
        if (c == 'c') options.training = TrainingFormat::kCsv;
        if (c == 'p') options.training = TrainingFormat::kPlain;
        if (c == 'g') options.gameLabels = true;
        if (c == 'q') options.filter.quietOnly = true;
        if (c == 'n') {
            options.filter.minPly = 3;
            options.filter.maxPly = 40;
        }
        if (c == 'x') options.legalEnPassant = true;
        // Each position once, a sample of them.
        if (c == 'u') options.keys.unique = true;
        if (c == 'r') {
            options.keys.sampleBelow = SampleBound("0.4");
            options.keys.seed = 7;
        }
    }
    return options;
}

const char* const kSwitchSets[] = {"", "k", "evlk", "evl", "wk", "bvk"};

// Threads, segment size, chunk size, the record budget of each thread and
// the size of the store's blocks, and the reader's limits in a game. A
// budget smaller than a block keeps the segments waiting for room from their
// first output, to be taken over; small blocks cut runs of lines, long lines
// and messages over several; small limits in a game stop the segments inside
// games, and make the merge read on from there.
struct Cutting {
    int threads;
    std::size_t segmentSize, chunkSize, recordBudget, recordBlock = 64 << 10, gameReadLimit = 256 << 10,
                                                      longGame = 64 << 10;
    ParallelSettings Settings() const {
        return {threads, segmentSize, chunkSize, recordBudget, recordBlock, gameReadLimit, longGame};
    }
};
constexpr std::size_t kSmallBlock = CRecordStore::kMinBlockSize;
const Cutting kCuttings[] = {
    {2, 1, 5, 1},
    {2, 40, 7, 2 * kSmallBlock, kSmallBlock, 300, 100},
    {8, 3, 4096, 3 * kSmallBlock, kSmallBlock},
    {8, 200, 64, 4 << 20, kSmallBlock},
    {3, 1000, 333, 1, kSmallBlock, 1 << 20, 1 << 20},
    {8, 1 << 17, 1 << 18, 4 << 20},
    {4, 64, 100, 1 << 20, kSmallBlock, 2000, 2000},
};

// The rules are those of input that begins with a compression signature
// when `looksCompressed` is set.
template <typename SwitchSets = decltype(kSwitchSets)>
void ExpectSameAsOneThread(const std::string& input, const std::string& what, bool looksCompressed = false,
                           const SwitchSets& switchSets = kSwitchSets) {
    for (const char* letters : switchSets) {
        const ExportOptions options = Switches(letters);
        const auto source = [&] { return CMemorySource(input, 5); };
        const Outcome single = RunOn(source, options, nullptr, looksCompressed);
        for (const Cutting& cutting : kCuttings) {
            const ParallelSettings settings = cutting.Settings();
            const Outcome parallel = RunOn(source, options, &settings, looksCompressed);
            const std::string where = what + " -" + letters + " segments " + std::to_string(cutting.segmentSize);
            EXPECT_EQ(parallel.code, single.code) << where;
            EXPECT_EQ(parallel.err, single.err) << where;
            EXPECT_EQ(parallel.both, single.both) << where;
            // Compared last: the longest to show.
            EXPECT_EQ(parallel.out, single.out) << where;
        }
    }
}

TEST(ParallelRunTest, EveryFixtureAlone) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MOVETRACE_FIXTURE_DIR) + "/fixtures"))
        if (entry.path().extension() == ".pgn")
            ExpectSameAsOneThread(FixtureText(entry.path().filename().string()), entry.path().filename().string());
}

TEST(ParallelRunTest, AllFixturesInOneInput) { ExpectSameAsOneThread(AllFixtures(), "all fixtures"); }

// The formats of training sets: the game's number of a csv row with -g is
// the one a single thread counts, wherever the segments fall (it is put in
// where a segment is written out); plain records; the position filters.
TEST(ParallelRunTest, TrainingFormats) {
    const char* const trainingSets[] = {"cgk", "cgvlk", "pk", "pvlk", "cgqnxk", "cgwl"};
    ExpectSameAsOneThread(AllFixtures(), "all fixtures", false, trainingSets);
    ExpectSameAsOneThread(FixtureText("training.pgn"), "training.pgn", false, trainingSets);
}

// Each position once: the first in input order is written, whatever
// segment it falls in and whichever thread reads it first; a sample keeps the
// same positions. The fixtures repeat positions across games and segments
// (every game's first positions, one game after another).
TEST(ParallelRunTest, UniqueAndSample) {
    const char* const keySets[] = {"uk", "uevlk", "rbvlk", "urevlk", "ucgvlk", "upvlk", "uqnxk"};
    ExpectSameAsOneThread(AllFixtures(), "all fixtures", false, keySets);
    ExpectSameAsOneThread(FixtureText("training.pgn"), "training.pgn", false, keySets);
}

// Tag pairs inside comments, where the cuts fall: some segments begin with a
// game that is none, are passed over, or are read again from the true start.
TEST(ParallelRunTest, TagPairsInsideComments) {
    ExpectSameAsOneThread(FixtureText("comment-tags.pgn"), "comment-tags.pgn");
}

// The marks of the record of the segment [start, stop) of the input, read as
// the threaded run reads a segment, with room to read and record it all.
std::vector<std::pair<CSegmentRecord::Kind, std::int64_t>> SegmentMarks(const std::string& input, std::int64_t start,
                                                                        std::int64_t stop) {
    const ExportOptions options;
    CMemorySource source(input, 5);
    CInputChunks chunks(&source, 64, 1 << 20);
    CCapturedOutput written;
    CConsole console(written);
    CRunDecider decider(RunRules(options, false), console);
    CRecordStore store(CRecordStore::kMinBlockSize, 256);
    const SegmentRun run{chunks, &options, console, decider, store, nullptr, 1 << 20, 1 << 20, 1 << 20};
    CSegment segment(run);
    segment.Reset(start, stop);
    CGame game;
    segment.Read(game);
    EXPECT_TRUE(written.out.empty() && written.messages.empty());
    std::vector<std::pair<CSegmentRecord::Kind, std::int64_t>> marks;
    CSegmentRecord::Entry entry;
    for (CSegmentRecord::Place place; segment.Record().Next(place, entry);)
        if (entry.kind >= CSegmentRecord::Kind::kFreshStart) marks.emplace_back(entry.kind, entry.value);
    return marks;
}

bool HasFreshStart(const std::vector<std::pair<CSegmentRecord::Kind, std::int64_t>>& marks, std::int64_t offset) {
    return std::find(marks.begin(), marks.end(), std::make_pair(CSegmentRecord::Kind::kFreshStart, offset)) !=
           marks.end();
}

// What the fixture above makes the merge do, where the smallest segments are
// cut: the first segment runs on over the next cut, to the true start of
// the next game, so that the segments that end before it are passed over;
// and the segment that begins at that cut, inside the comment, reads a game
// that is none and never finds that start, so that it is read again.
TEST(ParallelRunTest, SegmentsInsideACommentArePassedOverOrReadAgain) {
    const std::string input = FixtureText("comment-tags.pgn");
    const auto notAGame = static_cast<std::int64_t>(input.find("[Event \"not a game\"]"));
    const auto nextGame = static_cast<std::int64_t>(input.find("[Event \"b\"]"));
    CMemorySource source(input);
    CInputChunks chunks(&source, 64, 1 << 20);
    chunks.IndexOf(static_cast<std::int64_t>(input.size()) - 1);  // all of it read, for the scan
    const CInputChunks::Cut cut = chunks.FindCut(0, 1, true);
    ASSERT_EQ(cut.kind, CInputChunks::Cut::Kind::kInside);
    ASSERT_EQ(cut.offset, notAGame);

    const auto first = SegmentMarks(input, 0, cut.offset);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), std::make_pair(CSegmentRecord::Kind::kSegmentEnd, nextGame));

    const auto inside = SegmentMarks(input, cut.offset, nextGame + 1);
    EXPECT_TRUE(HasFreshStart(inside, cut.offset));
    EXPECT_FALSE(HasFreshStart(inside, nextGame));
}

// Input that looks compressed ends at its failure on line 1, with -k too,
// wherever the cuts fall; a later failure on line 1 (every line is line 1
// with carriage returns alone) does the same, and any other is as always.
TEST(ParallelRunTest, InputThatLooksCompressed) {
    const std::string games = FixtureText("worked.pgn") + "\n" + FixtureText("keep-going.pgn");
    ExpectSameAsOneThread("\x1f\x8b\x08\n" + games, "gzip signature", true);
    std::string cr;
    for (const char c : FixtureText("keep-going.pgn") + games) cr += c == '\n' ? '\r' : c;
    ExpectSameAsOneThread(cr, "CR only", true);
    ExpectSameAsOneThread(games, "failures after line 1", true);
}

// A game longer than many segments, among short ones; the line numbers of
// the warning after it count from the start of the input.
TEST(ParallelRunTest, AGameLongerThanManySegments) {
    std::string input = "[Event \"short\"]\n\n1. e4 e5 *\n\n[Event \"long\"]\n\n";
    for (int i = 1; i <= 100; ++i)
        input += std::to_string(2 * i - 1) + ". Nf3 Nf6 " + std::to_string(2 * i) +
                 ". Ng1 Ng8 {a comment\n[Event \"x\"]\n}\n";
    input += "*\n\n[Event \"after\"]\n\n1. d4 Ke7 *\n";
    ExpectSameAsOneThread(input, "long game");
}

// Long stretches in which no game begins, far longer than the segments and
// the read-ahead of the small cuttings: NUL bytes, blank lines, and prose
// that -k passes over, at the start, between games and at the end.
TEST(ParallelRunTest, LongStretchesWithoutAGameStart) {
    const std::string game = "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n";
    std::string prose;
    while (prose.size() < 6000) prose += "The game was drawn after a long fight, and the players went home.\n";
    const std::string stretches[] = {std::string(6000, '\0'), std::string(6000, '\n'), prose};
    const char* const switchSets[] = {"", "k", "evlk"};
    for (const std::string& stretch : stretches) {
        const std::string what = stretch[0] == '\0' ? "NUL bytes" : stretch[0] == '\n' ? "blank lines" : "prose";
        ExpectSameAsOneThread(stretch + game + stretch + game + game + stretch, what, false, switchSets);
    }
}

// What a terminal shows of a run's output, lines and messages as they are
// written, for a source that waits to see them.
class CLiveOutput : public CConsoleSink {
public:
    void Lines(std::string_view lines) override { Add(lines); }
    void LongLine(std::string_view line) override { Add(std::string(line) + "\n"); }
    void Message(std::string_view text) override { Add(std::string(text) + "\n"); }

    // Waits until the output holds `size` bytes; false when it does not
    // after a long while (the run holds lines back until more input comes).
    bool WaitFor(std::size_t size) {
        std::unique_lock lock(m_mutex);
        return m_grown.wait_for(lock, std::chrono::seconds(30), [&] { return m_text.size() >= size; });
    }
    std::string Text() {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    void Add(std::string_view text) {
        std::lock_guard lock(m_mutex);
        m_text.append(text);
        m_grown.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_grown;
    std::string m_text;
};

// A live pipe: gives the games one at a time, in short reads, and the bytes
// of each only once the output holds the lines of the games before it.
class CPausingSource : public CByteSource {
public:
    CPausingSource(const std::vector<std::string>& games, const std::vector<std::size_t>& outputAfter,
                   CLiveOutput& output)
        : m_games(games), m_outputAfter(outputAfter), m_output(output) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        while (m_nGame < m_games.size() && m_nAt == m_games[m_nGame].size()) {
            ++m_nGame;
            m_nAt = 0;
            if (m_nGame < m_games.size() && !m_output.WaitFor(m_outputAfter[m_nGame - 1]))
                ADD_FAILURE() << "the lines of game " << m_nGame << " wait for the next game";
        }
        if (m_nGame == m_games.size()) return 0;
        const std::size_t n = std::min({size, m_games[m_nGame].size() - m_nAt, std::size_t{7}});
        m_games[m_nGame].copy(buffer, n, m_nAt);
        m_nAt += n;
        return n;
    }

private:
    const std::vector<std::string>& m_games;
    const std::vector<std::size_t>& m_outputAfter;
    CLiveOutput& m_output;
    std::size_t m_nGame = 0, m_nAt = 0;
};

// Input that pauses after each game, as a game server's does: the lines of
// every game that has come are written before the next one comes, on a
// terminal (each line as it is made), and the whole is the plain run's.
TEST(ParallelRunTest, APauseInTheSourceHoldsNoLinesBack) {
    const std::vector<std::string> games = {
        "[Event \"1\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n\n",
        "[Event \"2\"]\n\n1. d4 (1. c4 e5) 1... d5 2. c4 e6 1-0\n",
        "[Event \"3\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *\n\n",
        "[Event \"4\"]\n\n1. e4 e5 2. Ke3 *\n",
        "[Event \"5\"]\n\n1. Nf3 d5 2. g3 {the end} 0-1\n",
    };
    for (const char* letters : {"", "k", "evlk"}) {
        const ExportOptions options = Switches(letters);
        // What the output holds after each game, from the plain run on the
        // games up to it.
        std::vector<std::size_t> outputAfter;
        std::string input;
        for (const std::string& game : games) {
            input += game;
            CLiveOutput output;
            CConsole console(output, true);
            CMemorySource source(input);
            CRunDecider decider(RunRules(options, false), console);
            RunGames(&source, &options, console, decider);
            outputAfter.push_back(output.Text().size());
        }
        const auto run = [&](const ParallelSettings* settings) {
            CLiveOutput output;
            int code;
            {
                CConsole console(output, true);
                CPausingSource source(games, outputAfter, output);
                CRunDecider decider(RunRules(options, false), console);
                bool leftBehind = false;
                code = settings == nullptr
                           ? RunGames(&source, &options, console, decider)
                           : RunGamesParallel(&source, &options, console, *settings, decider, leftBehind);
            }
            return std::make_pair(code, output.Text());
        };
        const auto single = run(nullptr);
        EXPECT_EQ(single.second.size(), outputAfter.back());
        for (const Cutting& cutting : kCuttings) {
            const ParallelSettings settings = cutting.Settings();
            EXPECT_EQ(run(&settings), single) << "-" << letters << " segments " << cutting.segmentSize;
        }
    }
}

// Line ends of every kind, and none at the end.
TEST(ParallelRunTest, LineEnds) {
    const std::string games = "[Event \"a\"]\n\n1. e4 {x\n\n[Event \"y\"]\n} e5 *\n\n[Event \"b\"]\n\n1. d4 Kd7 *\n\n";
    std::string crlf, cr;
    for (const char c : games) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    ExpectSameAsOneThread(crlf + crlf + crlf, "CR LF");
    ExpectSameAsOneThread(cr + cr + cr, "CR");
    ExpectSameAsOneThread(games + games + "[Event \"c\"]\n\n1. c4", "no line end at the end");
}

// Reading fails part way: the games before the failure, then the message
// and exit code 3, as on one thread, wherever the cuts fall.
TEST(ParallelRunTest, AReadFailurePartWay) {
    std::string games;
    for (int i = 0; i < 12; ++i)
        games += "[Event \"" + std::to_string(i) + "\"]\n\n1. e4 e5 2. Nf3 Nc6 {\n[Event \"x\"]\n} *\n\n";
    for (const std::size_t at : {std::size_t{0}, games.size() / 3, games.size() / 2, games.size()}) {
        const auto source = [&] { return FailingSource(games.substr(0, at), 3, "Input/output error"); };
        const Outcome single = RunOn(source, ExportOptions{}, nullptr);
        EXPECT_EQ(single.code, 3) << "failure at " << at;
        for (const Cutting& cutting : kCuttings) {
            const ParallelSettings settings = cutting.Settings();
            EXPECT_EQ(RunOn(source, ExportOptions{}, &settings), single) << "failure at " << at;
        }
    }
}

// Standard output closed by its reader: the run ends quietly, with the exit
// code of the one-thread run (4 after a failure with keepGoing).
TEST(ParallelRunTest, AClosedOutputEndsTheRun) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string input = AllFixtures() + AllFixtures();
    for (const char* letters : {"", "k", "evlk"}) {
        const ExportOptions options = Switches(letters);
        const auto run = [&](const ParallelSettings* settings) {
            int fds[2];
            EXPECT_EQ(::pipe(fds), 0);
            ::close(fds[0]);
            CapturedStream err;
            CMemorySource source(input);
            CConsole console(fds[1], err.Fd());
            CRunDecider decider(RunRules(options, false), console);
            bool leftBehind = false;
            const int code = settings == nullptr
                                 ? RunGames(&source, &options, console, decider)
                                 : RunGamesParallel(&source, &options, console, *settings, decider, leftBehind);
            ::close(fds[1]);
            return std::make_pair(code, err.Text());
        };
        const auto single = run(nullptr);
        for (const Cutting& cutting : kCuttings) {
            const ParallelSettings settings = cutting.Settings();
            EXPECT_EQ(run(&settings), single) << "-" << letters << " segments " << cutting.segmentSize;
        }
    }
}

// Input whose end cuts off a comment, a tag pair, a string or a game's
// result, after games that load: the warning and the exit code (4 for what
// is left open, 0 for a missing result) come as on one thread, wherever the
// segments are cut.
TEST(ParallelRunTest, InputEndingInsideSomething) {
    std::string games;
    for (int i = 0; i < 100; ++i) games += FixtureText("worked.pgn") + "\n" + FixtureText("invalid-move.pgn") + "\n";
    const std::pair<const char*, int> ends[] = {
        {"[Event \"x\"]\n1. e4 {never closed\n\n[Event \"y\"]\n1. d4 *\n", 4},
        {"[Event \"x\"]\n[Site \"cut", 4},
        {"[Event \"x\"]\n1. e4 \"cut", 4},
        {"[Event \"x\"]\n1. e4 e5", 0},
    };
    for (const auto& [end, code] : ends) {
        const std::string input = games + end;
        ExpectSameAsOneThread(input, std::string("ending with ") + end);
        const Outcome single = RunOn([&] { return CMemorySource(input, 5); }, Switches(""), nullptr);
        EXPECT_EQ(single.code, code) << end;
        // The last message tells of it.
        const std::string last = single.err.substr(single.err.rfind('\n', single.err.size() - 2) + 1);
        EXPECT_TRUE(last.starts_with("Warning: Line ") && last.find(" input") != std::string::npos) << last;
    }
}

}  // namespace
