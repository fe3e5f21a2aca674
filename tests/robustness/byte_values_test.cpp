// Every byte value 0..255, NUL included, in movetext, strings, comments and
// tags. Bytes that fit no token rule are read as moves and refused; bytes
// inside strings, comments and tag values are carried without effect.
#include <algorithm>

#include "robustness/hostile.h"

namespace {

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// The tokens that end the game or change the reading when they stand between
// two moves; every other byte either vanishes (white space, glyphs, move
// numbers) or is a one-character move that no position accepts.
bool IsStructural(int b) { return std::string("()*[;{\"").find(static_cast<char>(b)) != std::string::npos; }
bool IsPassedOver(int b) { return b <= 32 || b == '!' || b == '?' || b == '.' || (b >= '0' && b <= '9'); }

// One game per byte, "1. e4 <byte> e5 *", all in one file.
TEST(ByteValues, EachByteBetweenTwoMoves) {
    std::string pgn, out, err;
    for (int b = 0; b < 256; ++b) {
        if (IsStructural(b)) continue;
        pgn += "[Event \"byte " + std::to_string(b) + "\"]\n1. e4 ";
        const int line = 1 + static_cast<int>(std::count(pgn.begin(), pgn.end(), '\n'));
        pgn += Byte(b) + " e5 *\n\n";
        out += std::string(kStartFen) + "\n";
        if (IsPassedOver(b))
            out += std::string(kAfterE4Fen) + "\n";
        else
            err += "Warning: Line " + std::to_string(line) + ": Invalid move: 1... \"" + Byte(b) +
                   "\" -- game truncated\n";
    }
    ScratchDir dir;
    const RunResult r = RunOn(dir, "bytes.pgn", pgn);
    EXPECT_TRUE(LinesAre(r.out, SplitLines(out)));
    EXPECT_TRUE(LinesAre(r.err, SplitLines(err)));
    EXPECT_EQ(r.code, 0);
}

struct StructuralCase {
    char byte;
    const char* out;
    const char* err;
    int code;
};

TEST(ByteValues, StructuralBytesBetweenTwoMoves) {
    const std::string start = std::string(kStartFen) + "\n";
    const char* const kNoResult3 = "Warning: Line 3: The input ends before the game's result\n";
    const StructuralCase cases[] = {
        // A variation from the start position in which e5 is no move of White:
        // the rest is skipped and the variation is never closed.
        {'(', "", "Error loading PGN: Error: Line 3: Missing ')' after variation\n", 4},
        // The game ends; what follows has no tag section.
        {')', start.c_str(), "Error loading PGN: Error: Line 2: No PGN Headers found\n", 4},
        {'*', start.c_str(), "Error loading PGN: Error: Line 2: No PGN Headers found\n", 4},
        // The next game's tag section: a tag e5 with the value *, no moves,
        // and no result.
        {'[', start.c_str(), kNoResult3, 0},
        // Comments to the end of the line and to the end of the input: the
        // result is in the comment.
        {';', start.c_str(), kNoResult3, 0},
        {'{', start.c_str(), "Warning: Line 3: Comment opened on line 2 is not closed at the end of the input\n", 4},
        // A string to the end of the line, read as a move; the result is in
        // it.
        {'"', start.c_str(),
         "Warning: Line 2: Invalid move: 1... \" e5 *\" -- game truncated\n"
         "Warning: Line 3: The input ends before the game's result\n",
         0},
    };
    ScratchDir dir;
    for (const StructuralCase& c : cases) {
        SCOPED_TRACE(std::string("byte ") + c.byte);
        const RunResult r = RunOn(dir, "byte.pgn", std::string("[Event \"x\"]\n1. e4 ") + c.byte + " e5 *\n");
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.code, c.code);
    }
}

// A string in the movetext is a move text: the warning shows it with its
// escapes resolved and every control character as a blank.
TEST(ByteValues, StringsAsMoves) {
    const std::string raw = EveryByteExcept(256, "\"\\\r\n");
    std::string shown = raw;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    const std::string pgn = "[Event \"x\"]\n1. e4 e5 2. \"" + raw + "\" *\n\n[Event \"y\"]\n1. \"a\\\"b\\\\c\\d\" *\n";

    ScratchDir dir;
    const RunResult r = RunOn(dir, "strings.pgn", pgn);
    // The second game has no move: its root is a leaf and not shown.
    EXPECT_EQ(r.out, std::string(kStartFen) + "\n" + kAfterE4Fen + "\n");
    EXPECT_EQ(r.err, "Warning: Line 2: Invalid move: 2. \"" + shown +
                         "\" -- game truncated\n"
                         "Warning: Line 5: Invalid move: 1. \"a\"b\\cd\" -- game truncated\n");
    EXPECT_EQ(r.code, 0);
}

// Tag lines full of odd bytes do not disturb the tag pairs around them: the
// FEN tag after them still gives the start position.
TEST(ByteValues, TagsWithEveryByte) {
    const std::string pgn = "[Event \"" + EveryByteExcept(256, "\"\\\r\n") + "\"]\n" + "[Site \"\\\"\\\\" + Byte(0) +
                            "\"]\n" + Byte(0) + "\n" + "[" + Byte(0) + " \x80\xff % & \"v\" " + Byte(0) + "]\n" +
                            "[Round " + EveryByteExcept(256, "\r\n") + "\n" + "[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1 " +
                            EveryByteExcept(256, "\"\\\r\n") + "\"]\n" + "\n1. Kb2 *\n";
    ScratchDir dir;
    const RunResult r = RunOn(dir, "tags.pgn", pgn, {"-l"});
    EXPECT_EQ(r.out, "8/8/8/8/8/8/8/K6k w - - 0 1\n8/8/8/8/8/8/1K6/7k b - - 1 1\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

// Comments of every byte change nothing but the line count, by the line feeds
// they hold.
TEST(ByteValues, CommentsWithEveryByte) {
    const std::string braced = EveryByteExcept(512, "}");
    const std::string toLineEnd = EveryByteExcept(256, "\r\n");
    const std::string pgn = "[Event \"x\"]\n1. e4 {" + braced + "} e5 ;" + toLineEnd + "\n2. Nf3 Zz9 *\n";
    const int line = 3 + static_cast<int>(std::count(braced.begin(), braced.end(), '\n'));

    ScratchDir dir;
    const RunResult r = RunOn(dir, "comments.pgn", pgn);
    EXPECT_EQ(r.out, std::string(kStartFen) + "\n" + kAfterE4Fen +
                         "\nrnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n");
    EXPECT_EQ(r.err, "Warning: Line " + std::to_string(line) + ": Invalid move: 2... \"Zz9\" -- game truncated\n");
    EXPECT_EQ(r.code, 0);
}

}  // namespace
