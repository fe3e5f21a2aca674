// CPosition: one chess position as a plain value, and the rules that act on it.
//
// The record holds what FEN text carries plus the two king squares. It owns no
// memory and is copied whenever a move is tried or a branch is followed; moves
// are never taken back.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "chess/geometry.h"
#include "chess/move.h"
#include "chess/move_list.h"

// What is known about check in one position: for each of the two sides,
// that it is in check, that it is not, or nothing. A rule that needs a fact
// that is not known asks the board. The facts are found once, where the
// position is reached, and handed on with it:
//  - a start position is asked (CPosition::GetCheckFacts);
//  - a legal move leaves the side that made it out of check, and whether the
//    move checks the other side is found when it is made
//    (CPosition::GetCheckFactsAfter), or left unknown (AfterMove);
//  - the null move passes the turn on the same board, so the sides swap.
struct CheckFacts {
    enum Known : uint8_t { kUnknown, kNo, kYes };
    static constexpr Known Of(bool inCheck) { return inCheck ? kYes : kNo; }

    // After a legal move, without asking whether it checks, or the null move.
    constexpr CheckFacts AfterMove(Move move) const {
        return move.IsNull() ? CheckFacts{otherSideInCheck, sideToMoveInCheck} : CheckFacts{kUnknown, kNo};
    }

    friend constexpr bool operator==(const CheckFacts&, const CheckFacts&) = default;

    Known sideToMoveInCheck = kUnknown;
    Known otherSideInCheck = kUnknown;
};

// What is known of a move where it is played, for its SAN text: whether it
// gives check, whether it mates (gives check and leaves no legal reply), and
// that no other piece of the moving piece's code has a legal move to its
// square (the text then needs no origin). Unknown facts are asked of the
// board.
struct SanFacts {
    CheckFacts::Known givesCheck = CheckFacts::kUnknown;
    CheckFacts::Known mates = CheckFacts::kUnknown;
    bool noRival = false;
};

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
    // The same by the castling rules of Chess960 when `chess960` is set (the
    // castling field in X-FEN or Shredder-FEN); the position then keeps those
    // rules for every move made on it.
    bool SetFromFen(const std::string& fen, bool chess960);
    // Whether the castling field of the FEN text names a rook by its file
    // letter, which only Chess960 notation does. False for a text whose
    // placement or side is no FEN text at all.
    static bool CastlingFieldNamesFiles(const std::string& fen);
    // The standard start position, read by the castling rules of Chess960.
    void SetChess960() { chess960 = true; }

    // --- pseudo-legal generation and the attack test (movegen.cpp) ---
    void GenerateMoves(CMoveFrame& frame) const;
    void GeneratePawnMoves(int from, CMoveFrame& frame) const;
    void GenerateKnightMoves(int from, CMoveFrame& frame) const;
    void GenerateSlidingMoves(bool white, int from, int direction, CMoveFrame& frame) const;
    void GenerateKingMoves(int from, CMoveFrame& frame) const;
    void AddStepMove(bool white, int from, int to, CMoveFrame& frame) const;
    // Whether a piece of the side other than `defenderWhite` attacks the
    // square: the parameter is the colour of the side defending it, not of the
    // attacker. The defending side's king does not block the rays of sliders
    // (a king that steps back along the line of a check stays in it); any
    // other piece does.
    bool IsSquareAttacked(bool defenderWhite, int target) const;
    // The same with the pieces that block the sliders' rays given as a set
    // (the occupied squares of a board after a move, say).
    bool IsSquareAttackedOver(bool defenderWhite, int target, uint64_t blockers) const;

    // --- check and legal moves (legal.cpp) ---
    // The side to move is in check.
    bool IsInCheck() const { return IsSquareAttacked(whiteToMove, kingSquare[whiteToMove ? 1 : 0]); }
    // The side not to move is in check (possible only from FEN text).
    bool IsOtherSideInCheck() const { return IsSquareAttacked(!whiteToMove, kingSquare[whiteToMove ? 0 : 1]); }
    // The same from what is known, asking the board only when it is not.
    bool IsInCheck(const CheckFacts& known) const {
        return known.sideToMoveInCheck == CheckFacts::kUnknown ? IsInCheck()
                                                               : known.sideToMoveInCheck == CheckFacts::kYes;
    }
    // Both facts, asked of the board.
    CheckFacts GetCheckFacts() const { return {CheckFacts::Of(IsInCheck()), CheckFacts::Of(IsOtherSideInCheck())}; }
    // The facts after a legal move made in this position, whose own facts are
    // `known`: the mover is out of check, and whether the other side is in
    // check is found (see GivesCheck).
    CheckFacts GetCheckFactsAfter(Move move, const CheckFacts& known) const {
        return {CheckFacts::Of(GivesCheck(move, known)), CheckFacts::kNo};
    }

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
    [[gnu::noinline]] bool GivesCheckOnCopy(Move move) const;
    // Either of the two, as what is known of the other side allows.
    bool GivesCheck(Move move, const CheckFacts& known) const {
        return known.otherSideInCheck == CheckFacts::kNo ? GivesCheck(move) : GivesCheckOnCopy(move);
    }

    // --- SAN (san_read.cpp, san_write.cpp) ---
    bool SanToMove(const std::string& text, Move& move) const;
    // The same with what is known about check in this position, which spares
    // the attack test on the mover's king.
    bool SanToMove(const std::string& text, Move& move, const CheckFacts& known) const;
    // The same for a text that need not be a string of its own (a token
    // read straight from the input's buffer, say).
    bool ReadSan(std::string_view text, Move& move, const CheckFacts& known) const;
    // The same by generating the candidates of the piece and matching them
    // against the parsed text: the general form, which SanToMove takes for
    // every text but the common ones, and what those are checked against.
    bool SanToMoveByGeneration(const std::string& text, Move& move, const CheckFacts& known) const;
    bool ParseSan(const std::string& text, char& piece, int& from, int& to, char& promotion) const;
    bool SanMatchesMove(char piece, int from, int to, char promotion, Move candidate) const;
    std::string MoveToSan(Move move) const;
    void AppendSan(std::string& out, Move move) const;
    // The longest SAN text ("Qh4xe1=Q+", "(invalid)") and its writer at p,
    // which returns the end; `known` is what is known about check in this
    // position.
    static constexpr std::size_t kMaxSanLength = 16;
    char* WriteSan(Move move, char* p, const CheckFacts& known) const;
    // The same with what is known of the move already.
    char* WriteSan(Move move, char* p, const CheckFacts& known, const SanFacts& facts) const;

    // The half-move clock and the full-move number saturate at this value,
    // whatever a FEN text or a very long game asks of them.
    static constexpr int32_t kMaxCounter = std::numeric_limits<int32_t>::max();

    // Writes one square of the board, and its square sets.
    void SetSquare(int square, int code) {
        const uint64_t bit = uint64_t{1} << square;
        squareSets[board[square] + 6] ^= bit;
        squareSets[code + 6] ^= bit;
        board[square] = code;
        squareCodes[square] = static_cast<int8_t>(code);
    }
    // The squares that hold the piece code (-6..6; EMPTY gives the empty
    // squares), and those that hold any piece.
    uint64_t SquaresHolding(int code) const { return squareSets[code + 6]; }
    uint64_t Occupied() const { return ~squareSets[EMPTY + 6]; }
    // The squares of every piece of a colour.
    uint64_t SquaresOf(bool white) const {
        const uint64_t* sets = squareSets + (white ? 7 : 0);
        return sets[0] | sets[1] | sets[2] | sets[3] | sets[4] | sets[5];
    }
    // Sets the square sets and codes from the board, after the board was
    // written other than by SetSquare.
    void SyncSquareSets();

    // The plain record; every field is public. `board` is written by
    // MakeMove, SetFromFen and SetSquare, which keep `squareSets` and
    // `squareCodes` with it; code that writes `board` itself calls
    // SyncSquareSets after.
    int32_t board[64];
    bool whiteToMove;
    bool castling[4];  // K, Q, k, q
    // The game is played by the rules of Chess960: the king and the rooks of
    // the rights may stand anywhere on their first rank (castling itself is
    // the same move in both; see Move), FEN text writes the rights in X-FEN,
    // and castling is named in SAN by its castling text alone.
    bool chess960;
    // The square of the rook of each right, while the right is set: the
    // corners h1, a1, h8, a8 in standard chess.
    int8_t castlingRook[4];
    int32_t epSquare;  // -1 for none
    int32_t halfMoveClock;
    int32_t fullMoveNumber;
    int32_t kingSquare[2];  // [0] black, [1] white
    // The board again as sets of squares, one bit a square (bit n for
    // square n): for each piece code, indexed by code + 6, the squares that
    // hold it; at index 6 the empty squares.
    uint64_t squareSets[13];
    // The board again as one byte a square, the code of its piece: what
    // the FEN writer reads 16 squares at a time.
    alignas(16) int8_t squareCodes[64];

private:
    // Writes the first four FEN fields at p; returns the end.
    char* WriteFenPosition(char* p) const;
    // The pseudo-legal moves of the piece `code` standing on `square`.
    void GenerateMovesFrom(int square, int code, CMoveFrame& frame) const;
    void GeneratePawnMovesTo(bool white, int to, CMoveFrame& frame) const;
    // The castling moves of the king of colour `white` on `from`, king side
    // first.
    void GenerateCastling(bool white, int from, CMoveFrame& frame) const;
    // Reads a castling text ("O-O", "0-0-0+", ...): true, with the move,
    // when that castling is legal.
    bool ReadCastlingSan(bool kingSide, Move& move, const CheckFacts& known) const;

    // A piece of the side to move is pinned when it alone stands between its
    // king and an enemy slider that moves along their line.
    // The pinned piece along direction d from the king (its bit), or 0;
    // `occupied` is the board's Occupancy, found by the first form.
    uint64_t PinAlong(int d) const;
    uint64_t PinAlong(int d, uint64_t occupied) const;
    // Every pinned piece, one bit per square.
    uint64_t PinnedPieces() const;
    // Whether the piece on the square is a pinned piece of the side to move;
    // inline, as most squares are on no line with the king.
    bool IsPinned(int square) const {
        const uint32_t entry = g_attackTable[static_cast<std::size_t>(kingSquare[whiteToMove ? 1 : 0] << 6 | square)];
        return (entry & kAttackQueen) != 0 && (PinAlong(static_cast<int>(entry & 7)) >> square & 1) != 0;
    }
    // Whether a pseudo-legal move leaves the mover's king unattacked. `known`
    // is what is known about check here, and `pinned` every pinned piece
    // (PinnedPieces), or null to ask of the move's origin alone: each is
    // asked only for a move whose legality turns on it.
    bool IsLegal(Move move, const CheckFacts& known, const uint64_t* pinned) const;
    [[gnu::noinline]] bool IsLegalOnCopy(Move move) const;
    // The part of GivesCheck that looks along the lines from the other
    // side's king (on `king`), with the piece `placed` on the move's
    // destination and the pawn on `taken` (or -1) taken en passant.
    [[gnu::noinline]] bool GivesCheckAlongLines(Move move, int king, int placed, int taken) const;
    void FilterLegal(CMoveFrame& pseudo, CMoveFrame& out, bool inCheck) const;
    // Whether the side to move, in check or not, has any legal move at all.
    bool HasLegalMove(bool inCheck) const;
    // The body of both WriteSan.
    char* WriteSanText(Move move, char* p, const CheckFacts& known, const SanFacts& facts) const;
    // The same out of line, for the moves whose facts leave something to ask.
    [[gnu::noinline]] char* WriteWholeSan(Move move, char* p, const CheckFacts& known, const SanFacts& facts) const;
    // The origin hint that SAN needs for the move from -> to (a square
    // designator): what the rivals that can also go there ask for.
    int OriginHint(int from, int to, const CheckFacts& known) const;
    // The common SAN forms read straight to their candidate origins, each
    // with a check suffix or none: a king's step, a knight, bishop, rook or
    // queen move to a full square with at most a file, rank or square as
    // origin, and a pawn push or capture. True, with the move, when the text
    // has such a form and exactly one legal move fits it (the answer of the
    // general form then); for any other text, the general form's answer.
    bool ReadCommonSan(std::string_view text, Move& move, const CheckFacts& known) const;
    bool ReadKingStepSan(std::string_view text, Move& move, const CheckFacts& known) const;
    bool ReadPieceSan(int type, std::string_view text, Move& move, const CheckFacts& known) const;
    bool ReadPawnSan(std::string_view text, Move& move, const CheckFacts& known) const;

    // Where the pawns of a colour come from onto a square, for generation
    // and reading alike. The square of the pawn that pushes onto the empty
    // square `to` (one step, or two from its start rank over an empty
    // square), or -1.
    int PawnPushOrigin(bool white, int to) const {
        const int pawn = white ? PAWN : -PAWN;
        const int one = to + (white ? -8 : 8);
        if (one < 0 || one > 63) return -1;
        if (board[one] == pawn) return one;
        const int two = one + (white ? -8 : 8);
        return board[one] == EMPTY && RankOf(to) == (white ? 3 : 4) && board[two] == pawn ? two : -1;
    }
    // The square from which a pawn takes onto `to` from the file beside it
    // (`side` -1 toward the a-file, +1 toward the h-file), or -1 where that
    // is off the board.
    static int PawnCaptureOrigin(bool white, int to, int side) {
        if ((side != 1 && side != -1) || FileOf(to) + side < 0 || FileOf(to) + side > 7) return -1;
        const int from = to + (white ? -8 : 8) + side;
        return from >= 0 && from < 64 ? from : -1;
    }
    // Whether a pawn of the colour takes en passant onto `to`.
    bool IsEnPassantTarget(bool white, int to) const {
        return epSquare != -1 && to == epSquare && RankOf(to) == (white ? 5 : 2);
    }
};

// The start position's board, a1 first.
extern const int32_t kStartBoard[64];
