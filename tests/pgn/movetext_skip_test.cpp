// CPgnParser::SkipMovetext against the reading of the same games with their
// moves.
//
// Every input is read twice, game by game: once with each game's movetext
// read by LoadMovetext (and SkipToTagLine after a failure, as -k reads on),
// once with some or all of the games' movetexts passed over by SkipMovetext.
// After every game the reader must be in the same state in both readings:
// the same offset and line, the same token pushed back (or none), the same
// line start. Since the next game is read from that state, every game after
// a skipped one is then read as it is without the skip.
//
// The inputs: a table of the places where the end of a game depends on its
// moves (a cut main line, a cut variation, a ")" on the main line, a result
// in a variation, a "[" inside the movetext, unclosed variations and
// comments, the nesting limit, starts that the loader refuses), inputs made
// at random from such pieces, every input of the fuzz targets, and every
// file of the shared corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pgn/game.h"
#include "pgn/lexer.h"
#include "pgn/parser.h"
#include "pgn/stream.h"
#include "test_support/memory_source.h"

namespace {

// The parser, with the type of its current token shown.
class CProbeParser : public CPgnParser {
public:
    using CPgnParser::CPgnParser;
    PgnTokenType TokenType() const { return m_nTokenType; }
};

struct ReaderState {
    std::int64_t offset;
    int line;
    bool pushedBack;
    PgnTokenType pushedType;  // tokEndOfInput when nothing is pushed back
    bool atLineStart;
    bool lineStart;

    bool operator==(const ReaderState&) const = default;
};

void PrintTo(const ReaderState& s, std::ostream* os) {
    *os << "{offset " << s.offset << ", line " << s.line << ", pushed back " << s.pushedBack << " (" << s.pushedType
        << "), at line start " << s.atLineStart << ", line start " << s.lineStart << "}";
}

using SkipRule = std::function<bool(std::size_t game)>;

// The state after each game of the input, the games whose movetext `skip`
// names passed over.
std::vector<ReaderState> ReadGames(const std::string& input, std::size_t chunk, const SkipRule& skip) {
    CMemorySource source(input, chunk);
    CPgnStream stream(&source);
    CProbeParser parser(&stream);
    CGame game;
    std::string message;
    std::vector<ReaderState> states;
    for (std::size_t i = 0; i <= input.size() && parser.SkipBetweenGames(); ++i) {
        game.Reset();
        if (parser.LoadTags(game, message) == LoadOutcome::kFailed)
            parser.SkipToTagLine();
        else if (skip(i))
            parser.SkipMovetext(game);
        else if (parser.LoadMovetext(game, message) == LoadOutcome::kFailed)
            parser.SkipToTagLine();
        const bool pushedBack = parser.HasTokenPushedBack();
        states.push_back({stream.GetOffset(), parser.GetLine(), pushedBack,
                          pushedBack ? parser.TokenType() : tokEndOfInput, stream.IsAtLineStart(),
                          stream.IsLineStart()});
    }
    return states;
}

void ExpectSameStates(const std::string& input, std::size_t chunk) {
    const std::vector<ReaderState> read = ReadGames(input, chunk, [](std::size_t) { return false; });
    const SkipRule rules[] = {
        [](std::size_t) { return true; },
        [](std::size_t game) { return game % 2 == 0; },
        [](std::size_t game) { return game % 2 == 1; },
    };
    for (const SkipRule& rule : rules) {
        const std::vector<ReaderState> skipped = ReadGames(input, chunk, rule);
        ASSERT_EQ(skipped.size(), read.size());
        for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(skipped[i], read[i]) << "after game " << i;
    }
}

// Read whole, the games lie in the stream's buffer; read in pieces, they
// cross the ends of what it holds.
void CheckInput(const std::string& input) {
    SCOPED_TRACE(testing::PrintToString(input.substr(0, 300)));
    for (const std::size_t chunk : {CMemorySource::kNoChunkLimit, std::size_t{1}, std::size_t{7}, std::size_t{61}}) {
        SCOPED_TRACE("pieces of " + std::to_string(chunk));
        ExpectSameStates(input, chunk);
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kNext = "\n[Event \"next\"]\n\n1. d4 d5 *\n";

TEST(SkipMovetext, StopsWhereTheReadingStops) {
    const std::string cases[] = {
        // Plain ends: a result, the end of the input, the next game's "[".
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 1-0" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3",
        "[Event \"a\"]\n\n1. e4 e5\n[Event \"b\"]\n1. d4 *",
        "[Event \"a\"]\n\n1. e4 e5 [Event \"b\"] 2. Nf3 *" + kNext,
        "[Event \"a\"]\n1-0\n[Event \"b\"]\n*",
        "[Event \"a\"]",
        // Junk after a result is the next "game" of both readings.
        "[Event \"a\"]\n\n1. e4 * junk here\n[Event \"b\"]\n1. d4 *",
        // A ")" on the main line ends a game whose moves are legal...
        "[Event \"a\"]\n\n1. e4 e5 ) 2. Nf3 *" + kNext,
        // ...but not one cut short before it.
        "[Event \"a\"]\n\n1. e4 Qz9 ) 2. Nf3 *" + kNext,
        "[Event \"a\"]\n\n1. e4 - e5 ) 2. Nf3 1-0" + kNext,
        // A result inside a variation: the variation ends, or the game when
        // its main line was cut, or nothing inside a cut variation.
        "[Event \"a\"]\n\n1. e4 (1. d4 *) e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 (1. d4 *) e5 ) Nf3 1-0" + kNext,
        "[Event \"a\"]\n\n1. e4 Zz9 (1. d4 *) e5 1-0" + kNext,
        "[Event \"a\"]\n\n1. e4 (1. d4 * d5) e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 (1. Zz9 (1. c4 *) d5) e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 (1. d4 (1. c4 * ) d5) e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 (1. Zz9 d5 *) e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 (1. Zz9 d5 * 2. c4) e5 *" + kNext,
        // Cut variations, and what their skip counts.
        "[Event \"a\"]\n\n1. e4 (1. Zz9 (1. c4) (1. Nf3 (1. g3)) d5) e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 (1. d4 Zz9 ) ) e5 *" + kNext,
        // Variations not closed before the result, the "[", the end.
        "[Event \"a\"]\n\n1. e4 (1. d4 d5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 (1. d4 d5\n[Event \"b\"]\n1. c4 *",
        "[Event \"a\"]\n\n1. e4 ((1. d4 d5) 1-0 2. Nf3\n[Event \"b\"]\n1. c4 *",
        "[Event \"a\"]\n\n1. e4 (1. d4 d5",
        "[Event \"a\"]\n\n1. e4 Qz9 (1. d4 d5",
        // A "[" on a line of its own inside the skipped part of a cut game,
        // inside a comment, inside a string.
        "[Event \"a\"]\n\n1. e4 Qz9 {\n[Event \"in a comment\"]\n} e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 {\n[Event \"in a comment\"]\n} e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 \"\n[Event \"in a string\"]\n\" e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 { unclosed\n[Event \"b\"]\n1. d4 *\n",
        "[Event \"a\"]\n\n1. e4 (1. d4 { unclosed\n[Event \"b\"]\n1. d4 *\n",
        // Escape lines and ";" comments hide a ")" or a result.
        "[Event \"a\"]\n\n1. e4\n%) 1-0\ne5 ; ) *\n2. Nf3 *" + kNext,
        // A tag section that a comment ends, a semicolon after a tag.
        "[Event \"a\"] ; note\n[Site \"s\"]\n1. e4 *" + kNext,
        // Starts that the loader refuses: nothing of the movetext is read,
        // and -k goes on at the next tag line, past the result.
        "[Event \"a\"]\n[FEN \"not a position\"]\n\n1. e4 * junk\n[Event \"b\"]\n1. d4 *",
        "[Event \"a\"]\n[Variant \"Crazyhouse\"]\n\n1. e4 e5 2. Nf3 [Event \"b\"] 1-0\n[Event \"c\"]\n1. d4 *",
        "[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n1. e4 *\n[Event \"b\"]\n1. d4 *",
        // Starts that the loader takes: moves that are legal only there.
        "[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n1. Kd2 e5 ) *" + kNext,
        "[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n1. e4 ) Kd7 *" + kNext,
        "[Variant \"Chess960\"]\n[FEN \"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1\"]\n1. O-O-O ) *" + kNext,
        // Tokens that are never moves, and castling with zeros.
        "[Event \"a\"]\n\n1. e4 < e5 > ) *" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 ) *" + kNext,
        "[Event \"a\"]\n\n1. 0-0 ) *" + kNext,
        // Line ends: CR alone, CR LF.
        "[Event \"a\"]\r\r1. e4 e5 )\r[Event \"b\"]\r1. d4 *\r",
        "[Event \"a\"]\r\n\r\n1. e4 Qz9 )\r\n[Event \"b\"]\r\n1. d4 *\r\n",
        // Long stretches of letters, digits, ".", "+", "#" and "=" with and
        // without blanks, that end in a result glued to them or apart, in
        // castling, in what opens a comment, a variation or an escape line.
        "[Event \"a\"]\n\n1.e4e5Nf3Nc6Bb5a6Ba4Nf6O-O+1-0 ) 1-0" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. h8=Q+# 1-0 ) *" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf61-0 ) *" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 1/2-1/2 ) *" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 0-0 ) 0-0-0 0-1 ) *" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6\n%) *\n) *" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6{) *} ) *" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6(4... d6 *) ) *" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 *" + kNext,
        "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6",
        // Nothing after the tags, or only a result.
        "[Event \"a\"]\n*\n" + kNext,
        "[Event \"a\"]\n)\n" + kNext,
        "[Event \"a\"]\n(\n" + kNext,
    };
    for (const std::string& input : cases) CheckInput(input);
}

// The nesting limit: a "(" past it fails the reading of a game whose moves
// are legal, and nothing in a game cut short before it.
TEST(SkipMovetext, StopsWhereTheReadingStopsAtTheNestingLimit) {
    const int depth = CPgnParser::kMaxVariationDepth;
    for (const int opened : {depth - 1, depth, depth + 1}) {
        for (const char* before : {"1. e4 ", "1. e4 Qz9 ", "1. e4 (1. Zz9 "}) {
            SCOPED_TRACE(std::string(before) + std::to_string(opened));
            std::string input = "[Event \"deep\"]\n\n" + std::string(before);
            for (int i = 0; i < opened; ++i) input += "(1. d4 ";
            for (int i = 0; i < opened; ++i) input += ") ";
            input += "e5 ) 1-0" + kNext;
            ExpectSameStates(input, CMemorySource::kNoChunkLimit);
        }
    }
}

// A game longer than what the skip records: it is read with its moves from
// the record's bound on, and still ends where the reading ends.
TEST(SkipMovetext, StopsWhereTheReadingStopsInAHugeGame) {
    std::string legal, glyphs;
    for (int i = 0; i < 5000; ++i) legal += "Nf3 Nf6 Ng1 Ng8 ";
    for (int i = 0; i < 20000; ++i) glyphs += "$1 {c} ";
    const std::string cases[] = {
        "[Event \"a\"]\n\n" + legal + ") 1-0" + kNext,
        "[Event \"a\"]\n\n1. e4 Qz9 " + legal + ") 1-0" + kNext,
        "[Event \"a\"]\n\n1. e4 " + glyphs + "(1. d4 *) e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 Zz9 " + glyphs + "(1. d4 *) e5 *" + kNext,
        "[Event \"a\"]\n\n1. e4 \"" + std::string(300000, 'x') + "\" ) *" + kNext,
        "[Event \"a\"]\n\n1. e4 " + std::string(300000, 'N') + " ) *" + kNext,
    };
    for (const std::string& input : cases) {
        SCOPED_TRACE(input.substr(0, 60));
        ExpectSameStates(input, CMemorySource::kNoChunkLimit);
    }
}

// Inputs made at random from the pieces that decide where games end.
TEST(SkipMovetext, StopsWhereTheReadingStopsInRandomInputs) {
    const char* const tags[] = {
        "[Event \"g\"]\n",
        "[Event \"g\"]\n[Site \"s\"]\n\n",
        "[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n",
        "[FEN \"not a position\"]\n",
        "[Variant \"Crazyhouse\"]\n",
        "[Event \"g\"] ; (\n",
        "",
    };
    const char* const pieces[] = {
        "1.",
        "2...",
        "e4",
        "e5",
        "Nf3",
        "Nc6",
        "d4",
        "d5",
        "Kd2",
        "Qz9",
        "-",
        "+",
        "(",
        "(",
        ")",
        ")",
        "*",
        "1-0",
        "0-1",
        "1/2-1/2",
        "{c}",
        "{(\n[Event \"in\"]\n)}",
        "$3",
        "!?",
        "[",
        "[Event \"m\"]\n",
        "\n",
        "\r\n",
        "\n%esc ) *\n",
        ";c ) *\n",
        "\"s)\"",
        "<",
        "0-0",
        "\xEF\xBB\xBF",
        "{open",
    };
    std::mt19937 random(29);
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const int inputs = MOVETRACE_SANITIZED ? 1500 : 6000;
    for (int n = 0; n < inputs; ++n) {
        std::string input;
        const std::size_t games = 1 + pick(4);
        for (std::size_t g = 0; g < games; ++g) {
            input += tags[pick(std::size(tags))];
            const std::size_t tokens = pick(14);
            for (std::size_t t = 0; t < tokens; ++t) {
                input += pieces[pick(std::size(pieces))];
                input += pick(4) == 0 ? "\n" : " ";
            }
        }
        CheckInput(input);
        if (HasFatalFailure()) return;
    }
}

TEST(SkipMovetext, StopsWhereTheReadingStopsInTheFuzzInputs) {
    const std::filesystem::path fuzz = std::filesystem::path(MOVETRACE_SOURCE_DIR) / "fuzz";
    std::vector<std::filesystem::path> inputs;
    for (const char* dir : {"seeds", "regressions"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fuzz / dir))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    for (const std::filesystem::path& input : inputs) {
        SCOPED_TRACE(input.lexically_relative(fuzz).string());
        CheckInput(ReadFile(input));
    }
}

// Every file of the corpus, when it is there (under the sanitizers, every
// fourth), every other one in pieces of 4 kB, so that games cross the ends
// of the buffer.
TEST(SkipMovetext, StopsWhereTheReadingStopsInTheCorpus) {
    const std::filesystem::path corpus = std::filesystem::path(MOVETRACE_SOURCE_DIR) / "../shared/corpus";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".pgn") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (std::size_t i = 0; i < files.size(); i += MOVETRACE_SANITIZED ? 4 : 1) {
        SCOPED_TRACE(files[i].lexically_relative(corpus).string());
        ExpectSameStates(ReadFile(files[i]), i % 2 == 0 ? CMemorySource::kNoChunkLimit : 4096);
    }
}

}  // namespace
