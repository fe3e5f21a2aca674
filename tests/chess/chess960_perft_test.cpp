// Perft node counts of the 960 Chess960 start positions (published figures,
// castling fields in Shredder-FEN): castling with the rook of each right,
// from every arrangement of the back rank, in generation, making moves and
// the legality filter. Every position is checked shallow; a spread of those
// with the most castling moves in their trees is checked deeper.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "chess_test_util.h"

namespace {

struct Chess960Case {
    std::string fen;
    std::vector<uint64_t> nodes;  // depth 1, 2, ...
};

std::vector<Chess960Case> ReadCases() {
    std::ifstream in(MOVETRACE_SOURCE_DIR "/tests/chess/data/chess960-perft.txt");
    std::vector<Chess960Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Chess960Case c;
        std::size_t at = line.find(';');
        c.fen = line.substr(0, at);
        while (at != std::string::npos) {
            const std::size_t next = line.find(';', at + 1);
            const std::string field = line.substr(at + 1, next == std::string::npos ? next : next - at - 1);
            c.nodes.push_back(std::stoull(field.substr(field.find(' ') + 1)));
            at = next;
        }
        cases.push_back(c);
    }
    return cases;
}

CPosition Chess960FromFen(const std::string& fen) {
    CPosition position;
    if (!position.SetFromFen(fen, true)) throw std::string("bad FEN in test: ") + fen;
    return position;
}

// Castling moves in the legal-move tree down to `depth` plies.
uint64_t CastlingMoves(const CPosition& position, int depth) {
    uint64_t count = 0;
    ForEachNode(position, depth, [&](const CPosition& node) {
        CMoveList list(256, 2);
        CMoveFrame frame(list, 0);
        node.GenerateLegalMoves(frame);
        for (int i = 0; i < frame.GetCount(); ++i) count += frame.GetAt(i).IsCastling();
    });
    return count;
}

TEST(Chess960Perft, EveryStartPositionMatchesThePublishedCounts) {
    const std::vector<Chess960Case> cases = ReadCases();
    ASSERT_EQ(cases.size(), 960u);
    const int depth = MOVETRACE_SANITIZED ? 2 : 3;
    for (const Chess960Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_GE(c.nodes.size(), 5u);
        EXPECT_EQ(Perft(Chess960FromFen(c.fen), depth), c.nodes[static_cast<std::size_t>(depth - 1)]);
    }
}

TEST(Chess960Perft, CastlingRichPositionsMatchDeeper) {
    std::vector<Chess960Case> cases = ReadCases();
    ASSERT_EQ(cases.size(), 960u);
    // The positions whose first three plies hold the most castling moves.
    std::vector<std::pair<uint64_t, std::size_t>> rich;
    for (std::size_t i = 0; i < cases.size(); ++i)
        rich.emplace_back(CastlingMoves(Chess960FromFen(cases[i].fen), MOVETRACE_SANITIZED ? 2 : 3), i);
    std::sort(rich.rbegin(), rich.rend());
    const int depth = MOVETRACE_SANITIZED ? 3 : 4;
    for (std::size_t k = 0; k < 12; ++k) {
        const Chess960Case& c = cases[rich[k].second];
        SCOPED_TRACE(c.fen);
        EXPECT_GT(rich[k].first, 0u);
        EXPECT_EQ(Perft(Chess960FromFen(c.fen), depth), c.nodes[static_cast<std::size_t>(depth - 1)]);
    }
    if (MOVETRACE_SANITIZED) return;
    // The richest at depth 5.
    const Chess960Case& c = cases[rich[0].second];
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(Perft(Chess960FromFen(c.fen), 5), c.nodes[4]);
}

}  // namespace
