// CPosition: one chess position as a plain value, and the rules that act on it.
//
// The record holds what FEN text carries plus the two king squares. It owns no
// memory and is copied whenever a move is tried or a branch is followed; moves
// are never taken back.
#pragma once

#include <cstdint>
#include <string>

#include "chess/geometry.h"
#include "chess/move.h"
#include "chess/move_list.h"

class CPosition {
public:
    // The standard start position.
    CPosition();
    CPosition(const CPosition&) = default;
    CPosition& operator=(const CPosition&) = default;

    // --- making moves (position.cpp) ---
    // Applies a move without checking it; the null move 0 passes the turn.
    void MakeMove(Move move);
    bool IsWhiteToMove() const { return whiteToMove; }
    int GetHalfMoveClock() const { return halfMoveClock; }
    int GetFullMoveNumber() const { return fullMoveNumber; }

    // --- FEN text (fen.cpp) ---
    // The first four FEN fields (the position part of an EPD line).
    std::string GetFenPosition() const;
    // All six FEN fields.
    std::string GetFen() const;
    // Appending forms of the two above, for callers that reuse a buffer.
    void AppendFenPosition(std::string& out) const;
    void AppendFen(std::string& out) const;
    // Reads FEN text; on rejection returns false and leaves the position as it was.
    bool SetFromFen(const std::string& fen);

    // --- pseudo-legal generation and the attack test (movegen.cpp) ---
    void GenerateMoves(CMoveFrame& frame) const;
    void GeneratePawnMoves(int from, CMoveFrame& frame) const;
    void GenerateKnightMoves(int from, CMoveFrame& frame) const;
    void GenerateSlidingMoves(bool white, int from, int direction, CMoveFrame& frame) const;
    void GenerateKingMoves(int from, CMoveFrame& frame) const;
    void AddStepMove(bool white, int from, int to, CMoveFrame& frame) const;
    // True when a piece of the colour other than `white` attacks the square.
    bool IsSquareAttacked(bool white, int target) const;

    // --- legal moves (legal.cpp) ---
    void GenerateLegalMoves(CMoveFrame& frame) const;
    void GenerateLegalPieceMoves(int pieceCode, CMoveFrame& frame) const;
    void GeneratePieceMoves(int pieceCode, CMoveFrame& frame) const;
    // The moves of GeneratePieceMoves that end on `to` (possibly in another
    // order), found by looking back from the square.
    void GeneratePieceMovesTo(int pieceCode, int to, CMoveFrame& frame) const;
    // Whether the move, made on a copy, leaves the other side in check. Only
    // for a position in which the other side is not in check already (every
    // position reached by a legal move); where that does not hold, ask the
    // copy.
    bool GivesCheck(Move move) const;
    // The same by making the move on a copy; for any position.
    bool GivesCheckOnCopy(Move move) const;
    // The side to move is in check.
    bool IsInCheck() const { return IsSquareAttacked(whiteToMove, kingSquare[whiteToMove ? 1 : 0]); }
    // The side not to move is in check (possible only from FEN text).
    bool IsOtherSideInCheck() const { return IsSquareAttacked(!whiteToMove, kingSquare[whiteToMove ? 0 : 1]); }

    // --- SAN (san_read.cpp, san_write.cpp) ---
    bool SanToMove(const std::string& text, Move& move) const;
    // The same, for a caller that knows whether the side to move is in check
    // (inCheck 1 or 0), which spares the attack test; -1 when not known.
    bool SanToMove(const std::string& text, Move& move, int inCheck) const;
    bool ParseSan(const std::string& text, char& piece, int& from, int& to, char& promotion) const;
    bool SanMatchesMove(char piece, int from, int to, char promotion, Move candidate) const;
    std::string MoveToSan(Move move) const;
    void AppendSan(std::string& out, Move move) const;
    // The longest SAN text ("Qh4xe1=Q+", "(invalid)") and its writer at p,
    // which returns the end.
    // otherSideSafe: the side not to move is known not to be in check, so
    // that check is found without a copy (GivesCheck).
    static constexpr std::size_t kMaxSanLength = 16;
    char* WriteSan(Move move, char* p, bool otherSideSafe) const;

    // The plain record; every field is public.
    int32_t board[64];
    bool whiteToMove;
    bool castling[4];  // K, Q, k, q
    int32_t epSquare;  // -1 for none
    int32_t halfMoveClock;
    int32_t fullMoveNumber;
    int32_t kingSquare[2];  // [0] black, [1] white

private:
    // Writes the first four FEN fields at p; returns the end.
    char* WriteFenPosition(char* p) const;
    void GenerateFor(int square, int code, CMoveFrame& frame) const;
    void GeneratePawnMovesTo(bool white, int to, CMoveFrame& frame) const;
    void FilterLegal(CMoveFrame& pseudo, CMoveFrame& out) const;
    // What the legality test of every move of one position shares: whether
    // the side to move is in check, and which of its pieces stand between
    // its king and an enemy slider with nothing else in between.
    struct KingSafety {
        bool inCheck;
        uint64_t pinned;  // one bit per square
    };
    KingSafety GetKingSafety() const;
    // Whether the mover's piece on the square is the only piece between its
    // king and an enemy slider on their line.
    bool ShieldsKing(int square) const;
    // Whether a pseudo-legal move leaves the mover's king unattacked; without
    // the shared record, what the move needs of it is worked out for it alone.
    // inCheck (1, 0, or -1 for not known) stands in for the attack test on
    // the mover's king when there is no shared record.
    bool IsLegal(Move move, const KingSafety* safety, int inCheck = -1) const;
    // Whether the side to move has any legal move at all.
    bool HasLegalMove() const;
    // The origin hint that SAN needs for the move from -> to (a square
    // designator): what the rivals that can also go there ask for.
    int OriginHint(int from, int to) const;
};

// The start position's board, a1 first.
extern const int32_t kStartBoard[64];
