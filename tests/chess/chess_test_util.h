// Small helpers for the chess tests.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "chess/position.h"
#include "chess/square.h"

inline CPosition PositionFromFen(const std::string& fen) {
    CPosition position;
    if (!position.SetFromFen(fen)) throw std::string("bad FEN in test: ") + fen;
    return position;
}

// Coordinate text of a move: e2e4, b7a8q.
inline std::string Coord(Move move) {
    std::string text = SquareText(move.From()) + SquareText(move.To());
    if (move.IsPromotion()) text += "  nbrq"[move.Promotion()];
    return text;
}

// Square index of a name such as "e4".
inline int Sq(const std::string& name) { return (name[0] - 'a') + (name[1] - '1') * 8; }

// The pseudo-legal move of the side to move written in coordinates (e2e4,
// e7e8q); the null move when there is none.
inline Move FindMove(const CPosition& position, const std::string& coord) {
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    position.GenerateMoves(frame);
    for (int i = 0; i < frame.GetCount(); ++i)
        if (Coord(frame.GetAt(i)) == coord) return frame.GetAt(i);
    return Move();
}

inline std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

template <typename Generate>
std::vector<std::string> CoordList(Generate generate) {
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    generate(frame);
    std::vector<std::string> out;
    for (int i = 0; i < frame.GetCount(); ++i) out.push_back(Coord(frame.GetAt(i)));
    return out;
}

// Leaf nodes of the legal-move tree.
inline uint64_t Perft(const CPosition& position, int depth) {
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    position.GenerateLegalMoves(frame);
    if (depth <= 1) return depth == 1 ? static_cast<uint64_t>(frame.GetCount()) : 1;
    uint64_t nodes = 0;
    for (int i = 0; i < frame.GetCount(); ++i) {
        CPosition next(position);
        next.MakeMove(frame.GetAt(i));
        nodes += Perft(next, depth - 1);
    }
    return nodes;
}

// Calls visit(position) for every node of the legal-move tree above the
// leaves: the root and every position up to depth - 1 plies from it.
template <typename Visit>
void ForEachNode(const CPosition& position, int depth, Visit&& visit) {
    if (depth <= 0) return;
    visit(position);
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    position.GenerateLegalMoves(frame);
    for (int i = 0; i < frame.GetCount(); ++i) {
        CPosition next(position);
        next.MakeMove(frame.GetAt(i));
        ForEachNode(next, depth - 1, visit);
    }
}

// The standard perft positions: every kind of move, pins and checks.
inline constexpr const char* kStandardFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

inline bool SamePosition(const CPosition& a, const CPosition& b) {
    for (int i = 0; i < 64; ++i)
        if (a.board[i] != b.board[i]) return false;
    for (int i = 0; i < 4; ++i)
        if (a.castling[i] != b.castling[i]) return false;
    return a.whiteToMove == b.whiteToMove && a.epSquare == b.epSquare && a.halfMoveClock == b.halfMoveClock &&
           a.fullMoveNumber == b.fullMoveNumber && a.kingSquare[0] == b.kingSquare[0] &&
           a.kingSquare[1] == b.kingSquare[1];
}
