// Single tokens and tag sections far larger than any real game: a comment and
// a tag value of 50 MB, and a game with 100,000 tags.
#include <algorithm>

#include "robustness/hostile.h"

namespace {

constexpr std::size_t kHuge = 50u << 20;

// The comment holds every byte value but the closing brace, line feeds
// included, so the warning after it shows the line count kept across it.
TEST(HugeToken, FiftyMegabyteComment) {
    const std::string comment = EveryByteExcept(kHuge, "}");
    const std::string pgn = "[Event \"x\"]\n1. e4 {" + comment + "} e5 2. Zz9 *\n";
    const int line = 2 + static_cast<int>(std::count(comment.begin(), comment.end(), '\n'));

    ScratchDir dir;
    const RunResult r = RunOn(dir, "comment.pgn", pgn);
    EXPECT_EQ(r.out, std::string(kStartFen) + "\n" + kAfterE4Fen + "\n");
    EXPECT_EQ(r.err, "Warning: Line " + std::to_string(line) + ": Invalid move: 2. \"Zz9\" -- game truncated\n");
    EXPECT_EQ(r.code, 0);
}

// A FEN tag whose value is a position followed by 50 MB of other bytes
// (every value but the quote, the backslash and the line ends): what follows
// the full-move number is ignored.
TEST(HugeToken, FiftyMegabyteTagValue) {
    const std::string pgn = "[Event \"x\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 b - - 7 77 " +
                            EveryByteExcept(kHuge, "\"\\\r\n") + "\"]\n\n1... Kd7 *\n";
    ScratchDir dir;
    const RunResult r = RunOn(dir, "tag.pgn", pgn, {"-l"});
    EXPECT_EQ(r.out, "4k3/8/8/8/8/8/8/4K3 b - - 7 77\n8/3k4/8/8/8/8/8/4K3 w - - 8 78\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

// 100,000 tags: a FEN tag in the middle, replaced by the last tag, which
// spells the name in lower case; the start position is the second value.
TEST(HugeToken, HundredThousandTags) {
    constexpr int kTags = 100000;
    std::string pgn;
    for (int i = 0; i < kTags - 2; ++i) {
        if (i == kTags / 2) pgn += "[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n";
        pgn += "[Tag" + std::to_string(i) + " \"value " + std::to_string(i) + "\"]\n";
    }
    pgn += "[fen \"8/8/8/8/8/8/8/K6k w - - 0 40\"]\n\n1. Kb2 Kz9 *\n";

    ScratchDir dir;
    const RunResult r = RunOn(dir, "tags.pgn", pgn, {"-l"});
    EXPECT_EQ(r.out, "8/8/8/8/8/8/8/K6k w - - 0 40\n8/8/8/8/8/8/1K6/7k b - - 1 40\n");
    EXPECT_EQ(r.err, "Warning: Line 100002: Invalid move: 40... \"Kz9\" -- game truncated\n");
    EXPECT_EQ(r.code, 0);
}

}  // namespace
