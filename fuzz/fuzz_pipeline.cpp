// Fuzz target: arbitrary bytes as a PGN file, through the whole program in
// one process: byte source, stream, tokenizer, loader, game tree, export walk
// and console. Every input runs three times: FEN lines, EPD lines, and EPD
// lines going on past games that fail to load (-k), all with variations and
// leaves so that every node of every tree is visited. The EPD runs read their
// input in small chunks, as from a pipe. A fourth run reads it on two threads
// in tiny segments, with and without -k, and must write exactly what one
// thread writes, both streams into one file in memory, under the rules that
// the run's own first bytes give (with a compression signature, a failed
// load on line 1 ends the run even with -k). The threaded run and a plain
// one run with a selection of games by their tags too; and every game's
// movetext is passed over as a rejected game's is, which must leave the
// reader where reading the game leaves it. The lines written while each game
// loads must be those of the walk of its tree.
// The threaded run goes once more with the records of training sets: csv
// rows with the games' numbers and the position filters, or plain records
// with --legal-ep, by the input's size; and with each position once
// (--unique), a sample of them (--sample), or both.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/compression_hint.h"
#include "app/export.h"
#include "app/export_options.h"
#include "app/game_label.h"
#include "app/game_loop.h"
#include "app/key_selection.h"
#include "app/parallel_run.h"
#include "app/segment_record.h"
#include "app/training_records.h"
#include "pgn/game.h"
#include "pgn/parser.h"
#include "pgn/stream.h"
#include "platform/console.h"
#include "platform/head_source.h"
#include "test_support/memory_source.h"

namespace {

int NullFd() {
    static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    return fd;
}

// A selection that some games of most inputs pass and others fail, by the
// input's size.
GameSelection SelectionFor(std::size_t size) {
    GameSelection selection;
    switch (size % 3) {
        case 0:
            selection.results = 0b1001;  // 1-0, *
            break;
        case 1:
            selection.minElo = 1000;
            selection.timeClasses = 0b011111;  // every class but correspondence
            break;
        default:
            selection.players = {"a", "?"};
            selection.noBots = true;
            break;
    }
    return selection;
}

void Run(const uint8_t* data, std::size_t size, bool epd, std::size_t chunkLimit, bool keepGoing,
         const GameSelection& selection = GameSelection()) {
    ExportOptions options;
    options.selection = selection;
    options.epdOutput = epd;
    options.keepGoing = keepGoing;
    options.includeVariations = true;
    options.includeLeaves = true;
    CMemorySource input(reinterpret_cast<const char*>(data), size, chunkLimit);
    CConsole console(NullFd(), NullFd());
    CRunDecider decider(RunRules(options, false), console);
    const int code = RunGames(&input, &options, console, decider);
    // An in-memory source never fails to read, and /dev/null takes every write.
    if (code != 0 && code != 4) std::abort();
    if (!console.IsOk()) std::abort();
}

// The bytes written to a file in memory so far.
std::string Contents(int fd) {
    std::string text;
    char buffer[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Both streams of a run into one file in memory, as into a file of the shell
// (so that the threaded run writes its segments' records from where they
// stand, gathered), and its exit code.
template <typename Run>
std::pair<int, std::string> Written(Run run) {
    const int fd = ::memfd_create("fuzz_pipeline", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    int code;
    {
        CConsole console(fd, fd);
        code = run(console);
        console.Flush();
        if (!console.IsOk()) std::abort();
    }
    std::pair<int, std::string> written{code, Contents(fd)};
    ::close(fd);
    return written;
}

// EPD lines, or those of `format` when it is given.
void RunOnTwoThreads(const uint8_t* data, std::size_t size, bool keepGoing,
                     const GameSelection& selection = GameSelection(), const ExportOptions* format = nullptr) {
    ExportOptions options;
    if (format != nullptr)
        options = *format;
    else
        options.epdOutput = true;
    options.selection = selection;
    options.keepGoing = keepGoing;
    options.includeVariations = true;
    const char* bytes = reinterpret_cast<const char*>(data);
    const RunRules rules(options, LooksCompressed(std::string_view(bytes, std::min(size, CHeadSource::kHeadSize))));
    const auto single = Written([&](CConsole& console) {
        CMemorySource input(bytes, size);
        CRunDecider decider(rules, console);
        return RunGames(&input, &options, console, decider);
    });
    // Tiny segments; by the input's size, a store of no blocks (every
    // segment waits for room from its first output) and small limits in a
    // game, or a few blocks of the least size, over which records go on.
    ParallelSettings settings{2, 32, 61};
    if (size % 3 == 1) {
        settings.recordBudget = 0;
        settings.gameReadLimit = 512;
        settings.longGame = 128;
    } else if (size % 3 == 2) {
        settings.recordBlock = CRecordStore::kMinBlockSize;
        settings.recordBudget = 4 * CRecordStore::kMinBlockSize;
        settings.gameReadLimit = 8192;
        settings.longGame = 2048;
    }
    const auto parallel = Written([&](CConsole& console) {
        CMemorySource input(bytes, size, 3);
        CRunDecider decider(rules, console);
        bool leftBehind = false;
        const int code = RunGamesParallel(&input, &options, console, settings, decider, leftBehind);
        if (leftBehind) std::abort();
        return code;
    });
    if (single != parallel) std::abort();
}

// Where the reader is after a game.
struct ReaderState {
    std::int64_t offset;
    int line;
    bool pushedBack, bracketPushedBack, atLineStart, lineStart;
    bool operator==(const ReaderState&) const = default;
};

// Reads the games of the input, each one's movetext passed over where
// `skip` says so, and tells the state after each game to `visit`, which
// says whether to read on.
template <typename Visit>
void ReadGames(const uint8_t* data, std::size_t size, std::size_t chunkLimit, bool skip, Visit visit) {
    CMemorySource input(reinterpret_cast<const char*>(data), size, chunkLimit);
    CPgnStream stream(&input);
    CPgnParser parser(&stream);
    CGame game;
    std::string message;
    for (std::size_t i = 0; i <= size && parser.SkipBetweenGames(); ++i) {
        game.Reset();
        if (parser.LoadTags(game, message) == LoadOutcome::kFailed)
            parser.SkipToTagLine();
        else if (skip && i % 2 == 0)
            parser.SkipMovetext(game);
        else if (parser.LoadMovetext(game, message) == LoadOutcome::kFailed)
            parser.SkipToTagLine();
        if (!visit(ReaderState{stream.GetOffset(), parser.GetLine(), parser.HasTokenPushedBack(),
                               parser.HasBracketPushedBack(), stream.IsAtLineStart(), stream.IsLineStart()}))
            return;
    }
}

void SkipStopsWhereTheReadingStops(const uint8_t* data, std::size_t size, std::size_t chunkLimit) {
    std::vector<ReaderState> read;
    ReadGames(data, size, chunkLimit, false, [&read](const ReaderState& state) {
        read.push_back(state);
        return true;
    });
    std::size_t game = 0;
    ReadGames(data, size, chunkLimit, true, [&](const ReaderState& state) {
        if (game >= read.size() || !(state == read[game])) std::abort();
        ++game;
        return true;
    });
    if (game != read.size()) std::abort();
}

// Everything a console is handed, in order.
class CCollected final : public CConsoleSink {
public:
    void Lines(std::string_view lines) override { text += lines; }
    void LongLine(std::string_view line) override {
        text += line;
        text += '\n';
    }
    void Message(std::string_view message) override {
        text += message;
        text += '\n';
    }
    std::string text;
};

// The lines of every game, written while it loads or by the walk of its tree.
std::string GameLines(const uint8_t* data, std::size_t size, const ExportOptions& options, bool whileLoading) {
    CMemorySource input(reinterpret_cast<const char*>(data), size, size % 7 + 1);
    CPgnStream stream(&input);
    CPgnParser parser(&stream);
    CGame game;
    CLoadTimeLines loadTime(&options);
    CCollected sink;
    {
        CConsole console(sink);
        std::string message;
        std::string labels;
        for (std::size_t i = 0; i <= size && parser.SkipBetweenGames(); ++i) {
            game.Reset();
            if (parser.LoadTags(game, message) == LoadOutcome::kFailed) {
                parser.SkipToTagLine();
                continue;
            }
            ExportedGame exported;
            if (options.training != TrainingFormat::kNone) {
                exported.result = GameResult(game);
            } else if (options.gameLabels) {
                labels = EpdGameLabels(game);
                exported.labels = labels;
            }
            if (whileLoading) loadTime.BeginGame(game, exported);
            const LoadOutcome outcome =
                whileLoading ? parser.LoadMovetext(game, message, &loadTime) : parser.LoadMovetext(game, message);
            console.WriteError(message);
            if (outcome == LoadOutcome::kFailed) {
                parser.SkipToTagLine();
                continue;
            }
            if (whileLoading)
                loadTime.WriteOut(console);
            else
                ExportPositions(0, game.GetStartPosition(), game.GetRoot(), &options, console, exported);
        }
        console.Flush();
    }
    return sink.text;
}

// The main line's lines written while each game loads are those of the walk
// of its tree, with the switches that the input's size picks.
void WhileLoadingWritesWhatTheWalkWrites(const uint8_t* data, std::size_t size) {
    ExportOptions options;
    options.epdOutput = size % 2 == 0;
    options.includeVariations = size % 3 == 0;
    options.includeLeaves = size % 5 < 3;
    options.gameLabels = size % 7 == 0;
    if (size % 11 == 0) options.showWhiteToMove = false;
    if (size % 13 == 0) options.legalEnPassant = true;
    if (size % 17 == 0) options.filter.quietOnly = true;
    if (size % 19 == 0) options.training = TrainingFormat::kCsv;
    if (GameLines(data, size, options, true) != GameLines(data, size, options, false)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Run(data, size, false, CMemorySource::kNoChunkLimit, false);
    Run(data, size, true, 7, false);
    Run(data, size, true, 5, true);
    RunOnTwoThreads(data, size, size % 2 == 0);
    const GameSelection selection = SelectionFor(size);
    Run(data, size, true, 3, true, selection);
    RunOnTwoThreads(data, size, size % 2 == 1, selection);
    SkipStopsWhereTheReadingStops(data, size, size % 5 + 1);
    WhileLoadingWritesWhatTheWalkWrites(data, size);
    ExportOptions training;
    if (size % 2 == 0) {
        training.training = TrainingFormat::kCsv;
        training.gameLabels = true;
        training.includeLeaves = true;
        training.filter.quietOnly = size % 4 == 0;
        training.filter.minPly = 2;
    } else {
        training.training = TrainingFormat::kPlain;
        training.legalEnPassant = true;
    }
    RunOnTwoThreads(data, size, true, size % 3 == 0 ? selection : GameSelection(), &training);
    // Each position once, a sample, or both, in EPD lines or csv rows.
    ExportOptions keyed;
    keyed.epdOutput = size % 2 == 0;
    if (size % 2 == 1) {
        keyed.training = TrainingFormat::kCsv;
        keyed.gameLabels = true;
    }
    keyed.includeLeaves = true;
    keyed.keys.unique = size % 3 != 2;
    if (size % 3 != 0) keyed.keys.sampleBelow = SampleBound("0.5");
    keyed.keys.seed = static_cast<std::uint32_t>(size);
    RunOnTwoThreads(data, size, true, GameSelection(), &keyed);
    return 0;
}
