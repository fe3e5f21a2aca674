// Small helpers for the chess tests.
#pragma once

#include <cstdint>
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

inline bool SamePosition(const CPosition& a, const CPosition& b) {
    for (int i = 0; i < 64; ++i)
        if (a.board[i] != b.board[i]) return false;
    for (int i = 0; i < 4; ++i)
        if (a.castling[i] != b.castling[i]) return false;
    return a.whiteToMove == b.whiteToMove && a.epSquare == b.epSquare && a.halfMoveClock == b.halfMoveClock &&
           a.fullMoveNumber == b.fullMoveNumber && a.kingSquare[0] == b.kingSquare[0] &&
           a.kingSquare[1] == b.kingSquare[1];
}
