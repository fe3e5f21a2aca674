// The lines of a game written while it loads (CLoadTimeLines) against the
// walk of its tree (ExportPositions): the same bytes, in every format and
// with every switch that chooses positions, for games with checks and
// mates at every place, variations at the start, in the middle and at the
// end, comments and glyphs, moves that need their origin or seem to, a start
// position from a FEN tag, a move that cuts the game short, lines too long
// for the console's buffer, and a main line longer than the lines that a
// game holds back before the rest of it goes into the tree.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/export.h"
#include "app/export_options.h"
#include "app/game_label.h"
#include "app/training_records.h"
#include "pgn/game.h"
#include "pgn/parser.h"
#include "pgn/stream.h"
#include "platform/console.h"
#include "test_support/memory_source.h"

namespace {

// Everything a console is handed, in order; messages marked.
class CCollected final : public CConsoleSink {
public:
    void Lines(std::string_view lines) override { text += lines; }
    void LongLine(std::string_view line) override {
        text += "<long>";
        text += line;
        text += '\n';
    }
    void Message(std::string_view message) override {
        text += "<message>";
        text += message;
        text += '\n';
    }
    std::string text;
};

// The games of `pgn` loaded one after another and written by the walk of
// their trees, or while they load.
std::string Written(const std::string& pgn, const ExportOptions& options, bool whileLoading) {
    CMemorySource input(pgn);
    CPgnStream stream(&input);
    CPgnParser parser(&stream);
    CGame game;
    CLoadTimeLines loadTime(&options);
    CCollected sink;
    {
        CConsole console(sink);
        std::string message;
        std::string labels;
        while (parser.SkipBetweenGames()) {
            game.Reset();
            if (parser.LoadTags(game, message) == LoadOutcome::kFailed) {
                console.WriteError(message);
                break;
            }
            // What the lines carry, from the tags alone in both ways.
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
            if (outcome == LoadOutcome::kFailed) {
                console.WriteError(message);
                break;
            }
            if (outcome == LoadOutcome::kCutShort) console.WriteError(message);
            if (whileLoading)
                loadTime.WriteOut(console);
            else
                ExportPositions(0, game.GetStartPosition(), game.GetRoot(), &options, console, exported);
        }
        console.Flush();
    }
    return sink.text;
}

std::string Game(std::string_view movetext, std::string_view tags = "") {
    return "[Event \"e\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"1-0\"]\n" + std::string(tags) + "\n" +
           std::string(movetext) + "\n\n";
}

// A main line of knights going out and back, `rounds` times, then `tail`.
std::string KnightsShuffle(int rounds, std::string_view tail) {
    std::string movetext;
    int number = 1;
    for (int i = 0; i < rounds; ++i) {
        movetext += std::to_string(number++) + ". Nf3 Nf6 ";
        movetext += std::to_string(number++) + ". Ng1 Ng8 ";
    }
    movetext += std::to_string(number) + ". ";
    return Game(movetext + std::string(tail));
}

const std::vector<std::string>& Inputs() {
    static const std::vector<std::string> inputs = {
        // A mate as the last move, checks with replies, a check as the last
        // move that does not mate.
        Game("1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0"),
        Game("1. e4 f5 2. Qh5+ g6 3. Qxg6+ hxg6 4. d4 Rxh2 5. Rxh2 Kf7 6. Bd3 Kf6 7. Rh6+ 1-0"),
        // Variations: at the start, after a check, nested, empty, as the
        // last token, and a mate inside one.
        Game("(1. d4 d5) 1. e4 e5 2. Nf3 *"),
        Game("1. e4 f5 2. Qh5+ (2. d4 (2. Nc3) e6) g6 (2... Kf7 3. Qxf5+) 3. Qxg6+ () hxg6 1-0"),
        Game("1. f3 e5 2. g4 Qh4# (2... d5) 0-1"),
        Game("1. e4 e5 2. Nf3 (2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7#) *"),
        // Comments and glyphs at every place, scores for the training records.
        Game("{before} 1. e4 {+0.30/12} $1 e5 {-0.20/11} {dropped} 2. Nf3 $2 {+M3/20} Nc6 {#-2} 3. Bb5 {0.10} 1-0"),
        // Moves that need their origin, one whose rival is pinned, captures
        // and promotions with check, castling.
        Game("1. Nf3 d5 2. Nc3 Nf6 3. Nd4 Nbd7 4. Ndb5 e5 5. Nxd5 Nxd5 6. e4 N7f6 7. exd5 Bc5 8. d4 O-O 9. dxc5 Re8+ "
             "10. Be2 Rxe2+ 11. Qxe2 *"),
        Game("1. Ke2 Kd7 2. Ke3 Kc6 *", "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1\"]\n"),
        Game("1. Nd4 Kf7 2. Nc6 Re7 *", "[SetUp \"1\"]\n[FEN \"4r1k1/8/8/8/8/1N6/4N3/4K3 w - - 0 1\"]\n"),
        Game("1. c8=Q+ Kd7 2. Qc7+ Ke6 3. d8=N+ *", "[SetUp \"1\"]\n[FEN \"4k3/2PP4/8/8/8/8/8/4K3 w - - 0 1\"]\n"),
        Game("1. O-O-O+ Kf7 2. Rd7+ Kf6 *", "[SetUp \"1\"]\n[FEN \"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1\"]\n"),
        // An en-passant square with and without a capture there.
        Game("1. e4 d5 2. e5 f5 3. exf6 e5 4. d4 *"),
        // A game of no moves, and one cut short at a refused move.
        Game("1-0"),
        Game("1. e4 e5 2. Ke3 Nc6 3. d4 1-0"),
        Game("1. e4 e5 (1... Kxe7) 2. Nf3 1-0"),
        // Labels too long for a line written in place.
        Game("1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0", "[Site \"" + std::string(5000, 's') + "\"]\n"),
        // Main lines longer than a game holds back, with a variation after
        // the hand-over, and ending in a check.
        KnightsShuffle(1600, "e4 (1. d4) e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0"),
        KnightsShuffle(2500, "e4 f5 2. Qh5+ 1-0"),
    };
    return inputs;
}

struct Switches {
    const char* name;
    std::function<void(ExportOptions&)> set;
};

TEST(LoadTimeLines, WriteWhatTheWalkOfTheTreeWrites) {
    const std::vector<Switches> switches = {
        {"fen", [](ExportOptions&) {}},
        {"-e", [](ExportOptions& o) { o.epdOutput = true; }},
        {"-v", [](ExportOptions& o) { o.includeVariations = true; }},
        {"-l", [](ExportOptions& o) { o.includeLeaves = true; }},
        {"-e -v -l",
         [](ExportOptions& o) {
             o.epdOutput = true;
             o.includeVariations = true;
             o.includeLeaves = true;
         }},
        {"-e -l -w",
         [](ExportOptions& o) {
             o.epdOutput = true;
             o.includeLeaves = true;
             o.showBlackToMove = false;
         }},
        {"-b", [](ExportOptions& o) { o.showWhiteToMove = false; }},
        {"-e -g",
         [](ExportOptions& o) {
             o.epdOutput = true;
             o.gameLabels = true;
         }},
        {"-e --legal-ep",
         [](ExportOptions& o) {
             o.epdOutput = true;
             o.legalEnPassant = true;
         }},
        {"--min-ply=3 --max-ply=9 -l",
         [](ExportOptions& o) {
             o.filter.minPly = 3;
             o.filter.maxPly = 9;
             o.includeLeaves = true;
         }},
        {"-e --quiet-positions",
         [](ExportOptions& o) {
             o.epdOutput = true;
             o.filter.quietOnly = true;
         }},
        {"--format=csv -l",
         [](ExportOptions& o) {
             o.training = TrainingFormat::kCsv;
             o.includeLeaves = true;
         }},
        {"--format=plain", [](ExportOptions& o) { o.training = TrainingFormat::kPlain; }},
    };
    std::string all;
    for (const std::string& input : Inputs()) all += input;
    for (const Switches& s : switches) {
        SCOPED_TRACE(s.name);
        ExportOptions options;
        s.set(options);
        for (const std::string& input : Inputs()) {
            SCOPED_TRACE(input.substr(0, 300));
            EXPECT_EQ(Written(input, options, true), Written(input, options, false));
        }
        // One game after another in the same record and writer.
        EXPECT_EQ(Written(all, options, true), Written(all, options, false));
    }
}

// Whether the lines can be written while the game loads is known from its
// tags: the labels of -g need a Result tag, and the training records are
// written from the tree.
TEST(LoadTimeLines, CanWriteFromTheTags) {
    auto canWrite = [](std::string_view tags, const std::function<void(ExportOptions&)>& set) {
        const std::string pgn = "[Event \"e\"]\n" + std::string(tags) + "\n1. e4 *\n";
        CMemorySource input(pgn);
        CPgnStream stream(&input);
        CPgnParser parser(&stream);
        CGame game;
        std::string message;
        EXPECT_TRUE(parser.SkipBetweenGames());
        EXPECT_NE(parser.LoadTags(game, message), LoadOutcome::kFailed);
        ExportOptions options;
        set(options);
        return CLoadTimeLines(&options).CanWrite(game);
    };
    auto labels = [](ExportOptions& o) {
        o.epdOutput = true;
        o.gameLabels = true;
    };
    EXPECT_TRUE(canWrite("", [](ExportOptions& o) { o.epdOutput = true; }));
    EXPECT_FALSE(canWrite("", labels));
    EXPECT_FALSE(canWrite("[Result \"\"]\n", labels));
    EXPECT_TRUE(canWrite("[Result \"*\"]\n", labels));
    EXPECT_FALSE(canWrite("[Result \"1-0\"]\n", [](ExportOptions& o) { o.training = TrainingFormat::kCsv; }));
}

}  // namespace
