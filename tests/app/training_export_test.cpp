// The export walk with the options of training sets: which positions it
// keeps (the ply window, quiet positions), the plain and csv records with
// their moves, scores and results, the game's number with -g, and the
// en-passant field of --legal-ep. The header of a csv file is the front
// end's, not the loop's.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/export_options.h"
#include "app/game_loop.h"
#include "app/run_decider.h"
#include "app/test_sources.h"
#include "platform/console.h"
#include "test_support/memory_source.h"

namespace {

struct Output {
    std::string out, err;
    int code;
};

Output Export(const std::string& pgn, const ExportOptions& options) {
    CapturedStream out, err;
    int code;
    {
        CMemorySource input(pgn);
        CConsole console(out.Fd(), err.Fd());
        CRunDecider decider(RunRules(options, false), console);
        code = RunGames(&input, &options, console, decider);
        console.Flush();
    }
    return {out.Text(), err.Text(), code};
}

ExportOptions Options(TrainingFormat format, const std::function<void(ExportOptions&)>& more = {}) {
    ExportOptions options;
    options.training = format;
    if (more) more(options);
    return options;
}

// An engine match as cutechess writes it: every form of its scores, a book
// move without one, a result.
const std::string kMatch =
    "[Event \"m\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n"
    "1. e4 {+0.35/12 0.51s} e5 {-0.20/11 0.40s} 2. Nf3 {book} Nc6 {+0.10/10 1.0s}\n"
    "3. Bb5 {+M5/20 0.10s} 1-0\n";

const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char kAfterE4[] = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
const char kAfterE5[] = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
const char kAfterNf3[] = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
const char kAfterNc6[] = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
const char kAfterBb5[] = "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";

std::string PlainRecord(const std::string& fen, const std::string& move, int score, int ply, int result) {
    return "fen " + fen + "\nmove " + move + "\nscore " + std::to_string(score) + "\nply " + std::to_string(ply) +
           "\nresult " + std::to_string(result) + "\ne\n";
}

TEST(TrainingExport, PlainRecordsOfAMatch) {
    const Output r = Export(kMatch, Options(TrainingFormat::kPlain));
    // The book move has no score: its position writes no record; the last
    // position plays no move.
    EXPECT_EQ(r.out, PlainRecord(kStart, "e2e4", 35, 0, 1) + PlainRecord(kAfterE4, "e7e5", -20, 1, -1) +
                         PlainRecord(kAfterNf3, "b8c6", 10, 3, -1) + PlainRecord(kAfterNc6, "f1b5", 31995, 4, 1));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

TEST(TrainingExport, CsvRowsOfAMatch) {
    const Output r = Export(kMatch, Options(TrainingFormat::kCsv));
    EXPECT_EQ(r.out, std::string(kStart) + ",0,e4,e2e4,35,1\n" + kAfterE4 + ",1,e5,e7e5,-20,-1\n" + kAfterE5 +
                         ",2,Nf3,g1f3,,1\n" + kAfterNf3 + ",3,Nc6,b8c6,10,-1\n" + kAfterNc6 + ",4,Bb5,f1b5,31995,1\n");
    // With -l the last position too, with neither move nor score.
    const Output leaves =
        Export(kMatch, Options(TrainingFormat::kCsv, [](ExportOptions& o) { o.includeLeaves = true; }));
    EXPECT_EQ(leaves.out, r.out + kAfterBb5 + ",5,,,,-1\n");
}

// -w, -b and -l choose first; then the ply window and the quiet test.
TEST(TrainingExport, FiltersBeforeTheFormat) {
    const Output window = Export(kMatch, Options(TrainingFormat::kCsv, [](ExportOptions& o) {
                                     o.filter.minPly = 1;
                                     o.filter.maxPly = 3;
                                     o.showWhiteToMove = false;
                                 }));
    EXPECT_EQ(window.out, std::string(kAfterE4) + ",1,e5,e7e5,-20,-1\n" + kAfterNf3 + ",3,Nc6,b8c6,10,-1\n");
    const Output fen = Export(kMatch, Options(TrainingFormat::kNone, [](ExportOptions& o) { o.filter.minPly = 4; }));
    EXPECT_EQ(fen.out, std::string(kAfterNc6) + "\n");
    const Output epd = Export(kMatch, Options(TrainingFormat::kNone, [](ExportOptions& o) {
                                  o.filter.maxPly = 0;
                                  o.epdOutput = true;
                              }));
    EXPECT_EQ(epd.out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - fmvn 1; hmvc 0; pm e4;\n");
}

TEST(TrainingExport, QuietPositions) {
    // 2. exd5 captures, 2... Qxd5 captures, 3. Nc3 attacks the queen, which
    // is not check; 4. Bb5+ gives check, so the position after it is not quiet.
    const std::string game = "[Event \"q\"]\n[Result \"0-1\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. Bb5+ c6 *\n";
    const Output r = Export(game, Options(TrainingFormat::kCsv, [](ExportOptions& o) {
                                o.filter.quietOnly = true;
                                o.includeLeaves = true;
                            }));
    std::string plies;
    for (std::size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1) {
        const std::size_t comma = r.out.find(',', at);
        plies += r.out.substr(comma + 1, r.out.find(',', comma + 1) - comma - 1) + " ";
    }
    EXPECT_EQ(plies, "0 1 4 5 6 8 ");
}

// TCEC's wv (White's view) on the move played; lichess's %eval (White's
// view) on the move that led to the position.
TEST(TrainingExport, ScoresOfTcecAndLichess) {
    const std::string tcec =
        "[Event \"t\"]\n[Result \"1/2-1/2\"]\n\n"
        "1. e4 {d=30, sd=40, pv=e4, wv=0.30, R50=50,} e5 {d=31, wv=0.25, mb=+0+0+0+0+0,}\n"
        "2. Nf3 {book, mb=+0+0+0+0+0,} 1/2-1/2\n";
    EXPECT_EQ(Export(tcec, Options(TrainingFormat::kPlain)).out,
              PlainRecord(kStart, "e2e4", 30, 0, 0) + PlainRecord(kAfterE4, "e7e5", -25, 1, 0));
    const std::string lichess =
        "[Event \"l\"]\n[Result \"0-1\"]\n\n"
        "1. e4 { [%eval 0.17] [%clk 0:03:00] } 1... e5 { [%eval #-3] [%clk 0:03:00] } 2. Nf3 { [%eval 0.2,18] } 0-1\n";
    EXPECT_EQ(Export(lichess, Options(TrainingFormat::kCsv)).out, std::string(kStart) + ",0,e4,e2e4,,-1\n" + kAfterE4 +
                                                                      ",1,e5,e7e5,-17,1\n" + kAfterE5 +
                                                                      ",2,Nf3,g1f3,-31994,-1\n");
}

// Only the first comment after a move is read for its score.
TEST(TrainingExport, TheFirstCommentAfterAMove) {
    const std::string game =
        "[Event \"c\"]\n[Result \"1-0\"]\n\n1. e4 {book} {+0.35/12 0.51s} e5 {-0.20/11} {+9.99/1} 1-0\n";
    EXPECT_EQ(Export(game, Options(TrainingFormat::kPlain)).out, PlainRecord(kAfterE4, "e7e5", -20, 1, -1));
}

// The result: the tag, else the movetext's; without one, plain writes
// nothing of the game and csv leaves the column empty.
TEST(TrainingExport, GamesWithoutAResult) {
    const std::string game = "[Event \"n\"]\n\n1. e4 {+0.35/12} *\n\n[Event \"t\"]\n\n1. d4 {+0.10/9} 0-1\n";
    const Output plain = Export(game, Options(TrainingFormat::kPlain));
    EXPECT_EQ(plain.out, PlainRecord(kStart, "d2d4", 10, 0, -1));
    const Output csv = Export(game, Options(TrainingFormat::kCsv));
    EXPECT_EQ(csv.out, std::string(kStart) + ",0,e4,e2e4,35,\n" + kStart + ",0,d4,d2d4,10,-1\n");
}

// A variation's positions play the moves of their line, whose comments
// score them.
TEST(TrainingExport, Variations) {
    const std::string game =
        "[Event \"v\"]\n[Result \"1-0\"]\n\n1. e4 {+0.30/10} (1. d4 {+0.20/9} d5 {-0.10/9}) 1... e5 {-0.25/10} 1-0\n";
    const Output r = Export(game, Options(TrainingFormat::kCsv, [](ExportOptions& o) { o.includeVariations = true; }));
    EXPECT_EQ(r.out, std::string(kStart) + ",0,e4,e2e4,30,1\n" +
                         "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1,1,d5,d7d5,-10,-1\n" + kAfterE4 +
                         ",1,e5,e7e5,-25,-1\n");
}

// -g: the game's number counts every game read, one that fails to load too
// (with -k), and its tags.
TEST(TrainingExport, GameNumbersAndTags) {
    const std::string games =
        "[Event \"First, one\"]\n[White \"Carlsen, Magnus\"]\n[Black \"\"]\n\n1. e4 *\n\n"
        "[Event \"bad\"]\n[FEN \"nonsense\"]\n\n1. e4 *\n\n"
        "[Event \"third\"]\n[Site \"x\"]\n[Date \"2020.01.01\"]\n\n1. d4 *\n";
    const Output r = Export(games, Options(TrainingFormat::kCsv, [](ExportOptions& o) {
                                o.gameLabels = true;
                                o.keepGoing = true;
                            }));
    EXPECT_EQ(r.out, std::string(kStart) + ",0,e4,e2e4,,,1,\"Carlsen, Magnus\",?,\"First, one\",?,?\n" + kStart +
                         ",0,d4,d2d4,,,3,?,?,third,x,2020.01.01\n");
    EXPECT_EQ(r.err, "Error loading PGN: Error: Line 10: Invalid start position\n");
    EXPECT_EQ(r.code, 4);
}

// Chess960 castling is the king onto its rook in UCI.
TEST(TrainingExport, Chess960CastlingInUci) {
    const std::string game =
        "[Event \"960\"]\n[Variant \"Chess960\"]\n[FEN \"1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1\"]\n"
        "[Result \"1-0\"]\n\n1. O-O {+0.10/5} O-O-O {+0.05/5} 1-0\n";
    const Output r = Export(game, Options(TrainingFormat::kPlain));
    EXPECT_EQ(r.out, PlainRecord("1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w KQkq - 0 1", "g1h1", 10, 0, 1) +
                         PlainRecord("1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 b kq - 1 1", "g8b8", 5, 1, -1));
    EXPECT_EQ(r.err, "");
}

// --legal-ep: the square only where a capture there is legal, in every
// format.
TEST(TrainingExport, LegalEnPassant) {
    // A double step beside a pawn that may take, and beside one that may
    // not: its king would stand open to the rook along the rank.
    const std::string game = "[Event \"ep\"]\n\n1. e4 d5 2. e5 d4 3. c4 *\n";
    const std::string pinned = "[Event \"pin\"]\n[FEN \"8/8/8/8/k4p1R/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 *\n";
    ExportOptions legal;
    legal.legalEnPassant = true;
    legal.includeLeaves = true;
    const Output r = Export(pinned, legal);
    EXPECT_EQ(r.out, "8/8/8/8/k4p1R/8/4P3/4K3 w - - 0 1\n8/8/8/8/k3Pp1R/8/8/4K3 b - - 0 1\n");
    ExportOptions asWritten;
    asWritten.includeLeaves = true;
    EXPECT_EQ(Export(pinned, asWritten).out, "8/8/8/8/k4p1R/8/4P3/4K3 w - - 0 1\n8/8/8/8/k3Pp1R/8/8/4K3 b - e3 0 1\n");
    const Output legalCsv = Export(game, Options(TrainingFormat::kCsv, [](ExportOptions& o) {
                                       o.legalEnPassant = true;
                                       o.includeLeaves = true;
                                   }));
    EXPECT_NE(legalCsv.out.find("rnbqkbnr/ppp1pppp/8/4P3/2Pp4/8/PP1P1PPP/RNBQKBNR b KQkq c3 0 3,5,,,,\n"),
              std::string::npos)
        << legalCsv.out;
}

}  // namespace
