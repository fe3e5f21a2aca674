// End-to-end: the options of training sets (--format=plain and csv, the ply
// window, quiet positions, --legal-ep) on training.pgn, a fixture of every
// kind of scored game: an engine match as cutechess writes it, a TCEC game,
// a lichess game with a variation, a game without a result, a Chess960 game
// that castles both ways, a game that fails to load, a game from a FEN tag
// with tags that need quoting in csv, and one whose en-passant square no
// capture can use. Standard output, standard error and the exit code are
// compared exactly, on one thread and on several.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_binary.h"

namespace {

const std::string kBroken = "Error loading PGN: Error: Line 56: Invalid start position\n";

const OutputCase kTrainingCases[] = {
    // Six lines a record, for positions with a move played and a score in
    // games with a result; the run ends at the game that fails to load,
    // unless -k.
    {"Plain", {"--format=plain", "-k"}, "training.pgn", "training.plain", kBroken, 4},
    {"PlainEndsAtAFailedLoad", {"--format=plain"}, "training.pgn", "training-stop.plain", kBroken, 4},
    // A row for every position, leaves too, with the game's number and
    // tags: the game that fails to load counts.
    {"CsvLabelsLeaves", {"--format=csv", "-g", "-l", "-k"}, "training.pgn", "training-g-l.csv", kBroken, 4},
    {"CsvLabelsLeavesLongNames",
     {"--format", "csv", "--labels", "--leaves", "--keep-going"},
     "training.pgn",
     "training-g-l.csv",
     kBroken,
     4},
    // A variation's positions, scored by the comments of its moves.
    {"CsvVariations", {"--format=csv", "-v", "-k"}, "training.pgn", "training-v.csv", kBroken, 4},
    {"CsvSingleGame", {"--format=csv", "-s"}, "training.pgn", "training-s.csv", "", 0},
    // The filters before the format: EPD lines of quiet positions of plies
    // 4 to 10.
    {"QuietPlyWindow",
     {"--format=epd", "--quiet-positions", "--min-ply=4", "--max-ply=10", "-k"},
     "training.pgn",
     "training-quiet.epd",
     kBroken,
     4},
    {"QuietPlyWindowWithE",
     {"-e", "--quiet-positions", "--min-ply", "4", "--max-ply", "10", "-k"},
     "training.pgn",
     "training-quiet.epd",
     kBroken,
     4},
    {"LegalEnPassant", {"--legal-ep", "-l", "-k"}, "training.pgn", "training-legal-ep.fen", kBroken, 4},
    // A selection: the games passed over count for the game's number (the
    // one that fails to load is among them, and says nothing).
    {"CsvSelected", {"--format=csv", "-g", "--result=0-1", "-k"}, "training.pgn", "training-selected.csv", "", 0},
    // No games: the header alone.
    {"CsvOfNoGames", {"--format=csv"}, "empty.pgn", "csv-header.csv", "", 0},
    {"PlainOfNoGames", {"--format=plain"}, "empty.pgn", "", "", 0},
    // A ply bound beyond every ply keeps what no bound keeps, or nothing.
    {"HugeMaxPly", {"--max-ply=99999999999999999999"}, "worked.pgn", "worked.fen", "", 0},
    {"HugeMinPly", {"--min-ply=99999999999999999999"}, "worked.pgn", "", "", 0},
    // --format=fen is the default, --format=epd is -e.
    {"FormatFen", {"--format=fen"}, "worked.pgn", "worked.fen", "", 0},
    {"FormatEpd", {"--format=epd", "-v", "-l"}, "worked.pgn", "worked-v-l.epd", "", 0},
    {"FormatEpdWithLabels",
     {"--format=epd", "-g", "-k"},
     "labels.pgn",
     "labels-g-k.epd",
     "Error loading PGN: Error: Line 38: Invalid start position\n"
     "Warning: Line 43: Invalid move: 1... \"Zz9\" -- game truncated\n",
     4},
};

class TrainingTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(TrainingTest, MatchesExactly) { ExpectOutputCase(GetParam()); }

// Several threads write what one writes, in every format: the game's number
// of a row too, which a segment read ahead does not know.
TEST_P(TrainingTest, OnThreadsTheSame) {
    for (const char* threads : {"-j2", "-j3", "-j8"}) {
        OutputCase c = GetParam();
        c.args.push_back(threads);
        SCOPED_TRACE(threads);
        ExpectOutputCase(c);
    }
}

INSTANTIATE_TEST_SUITE_P(E2e, TrainingTest, ::testing::ValuesIn(kTrainingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The options change nothing of the lines they do not filter: without any,
// the FEN lines are today's, and the csv rows hold the same FEN texts.
TEST(E2eTraining, CsvRowsHoldTheFenLines) {
    const RunResult fen = RunMovetrace({"training.pgn", "-l", "-k"}, kFixtures);
    const RunResult csv = RunMovetrace({"training.pgn", "--format=csv", "-l", "-k"}, kFixtures);
    std::string fens;
    for (std::size_t at = csv.out.find('\n') + 1; at < csv.out.size(); at = csv.out.find('\n', at) + 1)
        fens += csv.out.substr(at, csv.out.find(',', at) - at) + "\n";
    EXPECT_EQ(fens, fen.out);
}

}  // namespace
