// CPgnParser over a handful of real files: variations and glyphs, CR LF line
// ends, a byte-order mark, odd tag lines, non-standard chess and broken files.
// Every game loads or fails with one of the loader's own messages, and every
// move in a loaded tree is legal where it stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "chess/move_list.h"
#include "chess/position.h"
#include "pgn/game.h"
#include "pgn/parser.h"
#include "pgn/stream.h"
#include "test_support/memory_source.h"
#include "tree/game_node.h"

namespace {

const std::string kCorpus = MOVETRACE_SOURCE_DIR "/../shared/corpus/";

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Consumes a run of digits at `at`; false when there is none.
bool SkipNumber(const std::string& text, std::size_t& at, long long& value) {
    const std::size_t begin = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - begin < 12)
        value = value * 10 + (text[at++] - '0');
    return at > begin;
}

bool SkipText(const std::string& text, std::size_t& at, const std::string& expected) {
    if (text.compare(at, expected.size(), expected) != 0) return false;
    at += expected.size();
    return true;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// True when the message is one the loader writes for this outcome, on a line
// of the input (1 up to 1 plus the number of line feeds). A loaded game may
// carry several warnings, one line each.
bool IsLoaderMessage(const std::string& message, bool loaded, long long lastLine) {
    if (loaded && message.empty()) return true;
    if (loaded && message.find('\n') != std::string::npos) {
        std::size_t begin = 0;
        for (std::size_t end; (end = message.find('\n', begin)) != std::string::npos; begin = end + 1)
            if (!IsLoaderMessage(message.substr(begin, end - begin), true, lastLine)) return false;
        return IsLoaderMessage(message.substr(begin), true, lastLine);
    }
    std::size_t at = 0;
    long long line = 0, number = 0;
    if (!SkipText(message, at, loaded ? "Warning: Line " : "Error: Line ") || !SkipNumber(message, at, line) ||
        line < 1 || line > lastLine || !SkipText(message, at, ": "))
        return false;
    if (!loaded) {
        const std::string rest = message.substr(at);
        return rest == "Unexpected End-of-file" || rest == "No PGN Headers found" || rest == "Invalid start position" ||
               rest == "Missing ')' after variation" || rest == "Variations nested too deeply" ||
               (rest.starts_with("Unsupported variant \"") && EndsWith(rest, "\""));
    }
    if (!SkipText(message, at, "Invalid move: ") || !SkipNumber(message, at, number) || number < 1 ||
        !SkipText(message, at, "."))
        return false;
    SkipText(message, at, "..");
    if (!SkipText(message, at, " \"")) return false;
    const std::string rest = message.substr(at);
    return (EndsWith(rest, "\" -- game truncated") && rest.size() > 19) ||
           (EndsWith(rest, "\" -- variation truncated") && rest.size() > 24);
}

// The moves of the tree that are not legal in the position where they stand
// (a container stands for its parent's position). Walks without recursion.
int IllegalMoves(CGame& game) {
    int illegal = 0;
    std::vector<std::pair<const CGameNode*, CPosition>> pending = {{game.GetRoot(), game.GetStartPosition()}};
    CMoveList list(256, 2);
    while (!pending.empty()) {
        auto [node, position] = std::move(pending.back());
        pending.pop_back();
        CMoveFrame legal(list, 0);
        position.GenerateLegalMoves(legal);
        for (auto pos = node->GetFirstChildPosition(); pos;) {
            const CGameNode* child = node->GetNextChild(pos);
            if (child->GetMove().IsNull()) {
                pending.emplace_back(child, position);
                continue;
            }
            bool found = false;
            for (int i = 0; i < legal.GetCount() && !found; ++i) found = legal.GetAt(i) == child->GetMove();
            if (!found) {
                ++illegal;
                continue;
            }
            CPosition next = position;
            next.MakeMove(child->GetMove());
            pending.emplace_back(child, next);
        }
    }
    return illegal;
}

struct Outcome {
    int loaded = 0;          // games loaded
    int truncated = 0;       // of them, cut short at an invalid move
    std::string failure;     // the message of the load that failed, if one did
    std::string firstEvent;  // the Event tag of the first game loaded
};

struct CorpusCase {
    const char* file;
    Outcome expected;
};

}  // namespace

TEST(PgnParserCorpus, RealFilesLoadOrFailWithTheLoadersMessages) {
    if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    const CorpusCase cases[] = {
        // Annotated games with nested variations and glyphs; CR LF.
        {"gbtami__JvR-archive/www.endgame.nl__rot1990.pgn", {12, 0, "", "Rotterdam"}},
        // CR LF, and a stray piece of an earlier line after the first game.
        {"gbtami__JvR-archive/www.endgame.nl__cs1904.pgn",
         {1, 0, "Error: Line 38: No PGN Headers found", "Atlantic Ocean"}},
        {"Disservin__chess-library/tests__pgns__variations.pgn", {1, 0, "", "CP.1995.F.00001"}},
        {"vsingh18567__pgn-split/gotham.pgn", {12, 0, "", "Gotham's 1. e4: * The Vienna *"}},
        {"niklasf__python-chess/data__pgn__utf8-bom.pgn", {2, 0, "", "A"}},
        // Tag lines with a backslash before the closing quote (the string
        // runs to the end of the line), brackets and unescaped quotes.
        {"Disservin__chess-library/tests__pgns__backslash_header.pgn", {1, 0, "", "Tournament \"]"}},
        {"Disservin__chess-library/tests__pgns__square_bracket_in_header.pgn",
         {1, 0, "", "Batch 10: s20red4c4_t3 vs master[!important]"}},
        {"Disservin__chess-library/tests__pgns__unescaped_quote_header.pgn",
         {1, 0, "", "Tournament  Championship  Finals"}},
        {"niklasf__python-chess/data__pgn__chessbase-empty-line.pgn", {1, 0, "", "AlphaZero vs. Stockfish"}},
        // No tag section at all.
        {"notnil__chess/fixtures__pgns__0008.pgn", {0, 0, "Error: Line 1: No PGN Headers found", ""}},
        // Other variants are refused by name before their movetext is read
        // (a crazyhouse game, antichess games); Chess960 starts with the
        // castling rights of rooks that are not in the corners (Shredder-FEN)
        // load.
        {"niklasf__python-chess/data__pgn__knightvuillaume-jannlee-zh-lichess.pgn",
         {0, 0, "Error: Line 17: Unsupported variant \"Crazyhouse\"", ""}},
        {"niklasf__python-chess/data__pgn__antichess-programfox.pgn",
         {0, 0, "Error: Line 3: Unsupported variant \"Antichess\"", ""}},
        {"Disservin__fastchess/app__tests__data__dfrc.pgn", {4, 0, "", "?"}},
        // Evaluations such as "+/-" written after moves inside variations cut
        // those variations only.
        {"kevinludwig__chess-pgns/White__Slav-Exchange.pgn", {10, 4, "", "Slav Exchange, 6. ...Bf5 7. e3 Qb6"}},
    };
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes;
        ASSERT_TRUE(ReadFile(kCorpus + c.file, bytes));
        long long lastLine = 1;
        for (char b : bytes) lastLine += b == '\n';

        CMemorySource source(bytes);
        CPgnStream stream(&source);
        CPgnParser parser(&stream);
        Outcome actual;
        for (std::size_t games = 0; games <= bytes.size(); ++games) {
            if (!parser.SkipBetweenGames()) break;

            CGame game;
            std::string message;
            const LoadOutcome outcome = parser.LoadGame(game, message);
            const bool loaded = outcome != LoadOutcome::kFailed;
            EXPECT_TRUE(IsLoaderMessage(message, loaded, lastLine)) << message;
            EXPECT_EQ(outcome == LoadOutcome::kCutShort, loaded && !message.empty());
            if (!loaded) {
                actual.failure = message;
                break;
            }
            if (actual.loaded++ == 0) actual.firstEvent = game.GetTag("Event");
            if (outcome == LoadOutcome::kCutShort) ++actual.truncated;
            EXPECT_EQ(IllegalMoves(game), 0) << "game " << actual.loaded;
        }
        EXPECT_EQ(actual.loaded, c.expected.loaded);
        EXPECT_EQ(actual.truncated, c.expected.truncated);
        EXPECT_EQ(actual.failure, c.expected.failure);
        EXPECT_EQ(actual.firstEvent, c.expected.firstEvent);
    }
}
