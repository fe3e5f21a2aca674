// The rules that fuzz_fen checks on one input, shared with the test that
// replays the saved regression inputs.
//
// Input: the first line is a FEN text, read by the rules of standard chess
// and again by those of Chess960; every further line (32 at most) is a SAN
// text to try on the position. When the FEN text is accepted, its written
// form must read back as the same text; every legal move's SAN must read back
// as that move (see IsPlausibleEnPassantSquare for the exception); every move
// must be playable and its result written as FEN.
// A refused FEN text must leave the position as it was, and the SAN texts are
// then tried on the standard start position. A SAN text that is accepted must
// name a legal move whose own SAN reads back as it.
#pragma once

#include <algorithm>

#include <string>
#include <vector>

#include "chess/move_list.h"
#include "chess/position.h"
#include "chess/square.h"

namespace fen_checks {

// The description of the first broken rule, or "" when all hold.
inline std::string Failure(const char* what, const std::string& fen, const std::string& detail) {
    return std::string(what) + "\n  position: " + fen + "\n  " + detail;
}

inline bool Contains(const CMoveFrame& moves, Move move) {
    for (int i = 0; i < moves.GetCount(); ++i)
        if (moves.GetAt(i) == move) return true;
    return false;
}

// Two legal moves with the same origin, destination and promotion: SAN has
// no way to tell them apart, and a text naming them must be refused. A
// king's step and castling onto one square (possible in Chess960) are told
// apart: castling is written as such.
inline bool HasTwin(const CMoveFrame& legal, Move move) {
    for (int i = 0; i < legal.GetCount(); ++i) {
        const Move other = legal.GetAt(i);
        if (!(other == move) && other.From() == move.From() && other.To() == move.To() &&
            other.Promotion() == move.Promotion() && other.IsCastling() == move.IsCastling())
            return true;
    }
    return false;
}

// An en-passant square that a double step can have left: empty, on the sixth
// rank with a black pawn in front of it (White to move) or on the third with a
// white pawn (Black to move), and the pawn's start square empty. A FEN text
// may name any square; moves onto any other square marked so are outside what
// SAN can write: the pawn beside it has both the en-passant capture and an
// ordinary capture when an enemy piece stands there (twins), and a pawn of the
// mover right in front of it pushes onto it beside the capture, and its file
// hint b reads as a bishop ("bb3").
inline bool IsPlausibleEnPassantSquare(const CPosition& position) {
    const int ep = position.epSquare;
    if (ep < 0 || ep > 63) return true;
    if (position.board[ep] != 0) return false;
    if (position.whiteToMove) return ep / 8 == 5 && position.board[ep - 8] == -1 && position.board[ep + 8] == 0;
    return ep / 8 == 2 && position.board[ep + 8] == 1 && position.board[ep - 8] == 0;
}

inline int CountKings(const CPosition& position) {
    int kings = 0;
    for (int square = 0; square < 64; ++square) kings += position.board[square] == 6 || position.board[square] == -6;
    return kings;
}

inline std::string CheckPosition(const CPosition& position, const std::vector<std::string>& sanTexts) {
    const std::string fen = position.GetFen();

    CPosition again;
    if (!again.SetFromFen(fen, position.chess960)) return Failure("written FEN is refused", fen, "");
    if (again.GetFen() != fen) return Failure("written FEN reads back differently", fen, again.GetFen());
    const std::string head = position.GetFenPosition();
    if (fen.compare(0, head.size(), head) != 0) return Failure("GetFenPosition is not the head of GetFen", fen, head);
    if (position.MoveToSan(Move(0)) != "(null)") return Failure("the null move is not written (null)", fen, "");

    CMoveList list(256, 2);
    CMoveFrame legal(list, 0);
    position.GenerateLegalMoves(legal);

    // SAN of every legal move reads back as that move, but for the moves onto
    // an en-passant square that no game can have: those must only be read
    // without fault, and a move with a twin must be refused as ambiguous.
    const bool plausibleEp = IsPlausibleEnPassantSquare(position);
    for (int i = 0; i < legal.GetCount(); ++i) {
        const Move move = legal.GetAt(i);
        const std::string san = position.MoveToSan(move);
        Move back;
        const bool read = position.SanToMove(san, back);
        if (HasTwin(legal, move) && read) return Failure("SAN of a move with a twin is not refused", fen, san);
        if (!plausibleEp && move.To() == position.epSquare) continue;
        if (!read) return Failure("SAN of a legal move is refused", fen, san);
        if (!(back == move)) return Failure("SAN of a legal move reads as another move", fen, san);
    }

    // The shortcuts of the reader and the writer give the plain answers:
    // moves onto a square found by looking back from it, check found from
    // what a move changes, and the reader told whether the side is in check.
    for (int code = -6; code <= 6; ++code) {
        if (code == 0) continue;
        CMoveList allList(256, 2);
        CMoveFrame all(allList, 0);
        position.GeneratePieceMoves(code, all);
        for (int to = 0; to < 64; ++to) {
            CMoveList toList(256, 2);
            CMoveFrame onto(toList, 0);
            position.GeneratePieceMovesTo(code, to, onto);
            std::vector<uint32_t> a, b;
            for (int i = 0; i < all.GetCount(); ++i)
                if (all.GetAt(i).To() == to) a.push_back(all.GetAt(i).Code());
            for (int i = 0; i < onto.GetCount(); ++i) b.push_back(onto.GetAt(i).Code());
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b) return Failure("the moves onto a square are not those of the generators", fen, SquareText(to));
        }
    }
    if (!position.IsOtherSideInCheck()) {
        CMoveList pseudoList(256, 2);
        CMoveFrame pseudo(pseudoList, 0);
        position.GenerateMoves(pseudo);
        for (int i = 0; i < pseudo.GetCount(); ++i)
            if (position.GivesCheck(pseudo.GetAt(i)) != position.GivesCheckOnCopy(pseudo.GetAt(i)))
                return Failure("check found without a copy differs from the copy", fen,
                               position.MoveToSan(pseudo.GetAt(i)));
    }
    const CheckFacts known = position.GetCheckFacts();
    for (const std::string& text : sanTexts) {
        Move plain, told;
        const bool read = position.SanToMove(text, plain);
        if (position.SanToMove(text, told, known) != read || (read && !(told == plain)))
            return Failure("the reader told of check reads otherwise", fen, text);
        Move general;
        if (position.SanToMoveByGeneration(text, general, known) != read || (read && !(general == plain)))
            return Failure("the common SAN forms read otherwise than the general reader", fen, text);
    }

    // Every move can be played. A position in which the side not to move
    // stands in check lets a king be taken; any other position after a move
    // is valid FEN again.
    for (int i = 0; i < legal.GetCount(); ++i) {
        CPosition next(position);
        next.MakeMove(legal.GetAt(i));
        const std::string after = next.GetFen();
        CPosition reread;
        if (CountKings(next) == 2 && !reread.SetFromFen(after, position.chess960))
            return Failure("the position after a legal move is refused as FEN", fen, after);
        CMoveList replies(256, 2);
        CMoveFrame frame(replies, 0);
        next.GenerateLegalMoves(frame);
    }

    for (const std::string& text : sanTexts) {
        Move move;
        if (!position.SanToMove(text, move)) continue;
        if (!Contains(legal, move)) return Failure("SAN text read as a move that is not legal", fen, text);
        if (HasTwin(legal, move)) return Failure("SAN text read as one of two twin moves", fen, text);
        const std::string san = position.MoveToSan(move);
        Move back;
        const bool exempt = !plausibleEp && move.To() == position.epSquare;
        if (!exempt && (!position.SanToMove(san, back) || !(back == move)))
            return Failure("SAN of a move read from text does not read back", fen, text + " -> " + san);
        CPosition next(position);
        next.MakeMove(move);
        (void)next.GetFen();
    }
    return "";
}

inline std::string CheckInput(const std::string& input) {
    std::size_t end = input.find('\n');
    const std::string fenText = input.substr(0, end);
    std::vector<std::string> sanTexts;
    while (end != std::string::npos && sanTexts.size() < 32) {
        const std::size_t begin = end + 1;
        end = input.find('\n', begin);
        sanTexts.push_back(input.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    }

    // The text is read by the rules of standard chess and by those of
    // Chess960 (X-FEN or Shredder-FEN), and each position it gives is checked.
    for (const bool chess960 : {false, true}) {
        CPosition position;
        const std::string before = position.GetFen();
        if (!position.SetFromFen(fenText, chess960)) {
            if (position.GetFen() != before)
                return Failure("a refused FEN text changed the position", fenText, position.GetFen());
            if (chess960) continue;  // the standard start was checked already
        }
        const std::string failure = CheckPosition(position, sanTexts);
        if (!failure.empty()) return failure;
    }
    return "";
}

}  // namespace fen_checks
