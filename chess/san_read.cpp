// Reading SAN: lenient about form, strict about meaning. A text must name
// exactly one legal move; ambiguity is refused, never resolved by order.
#include <array>
#include <bit>
#include <string_view>
#include <utility>

#include "chess/board_scan.h"

#include "chess/piece_letters.h"
#include "chess/position.h"
#include "chess/square.h"
#include "text/ascii.h"

namespace {

inline bool IsFileChar(char c) { return c >= 'a' && c <= 'h'; }
inline bool IsRankChar(char c) { return c >= '1' && c <= '8'; }
// The lower-case "b" rule (deliberate). A "b" that begins a move text is the
// b-file, never the bishop's letter: "b4" and "bxc5" are pawn moves. Two
// kinds of text are bishop moves all the same, since no pawn move can be
// meant: "bb5", which names the b-file twice, at once; and a text read as a
// pawn move from the b-file onto a full square ("bc4", "bxc4") when no pawn
// move fits it. As a promotion letter "b" is the bishop ("e8=b").
struct LowerCaseB {
    static constexpr bool IsFileLetter(char c) { return c == 'b'; }

    enum Reading {
        kPawnMove,           // as parsed
        kBishopMove,         // a bishop move, whatever the parse said
        kBishopIfNoPawnMove  // a bishop move when no pawn move fits it
    };
    // The reading of a text that parsed as piece `piece` from `from` to `to`.
    static Reading Of(const std::string& text, char piece, int from, int to) {
        if (piece != 'P' || text.empty() || !IsFileLetter(text[0])) return kPawnMove;
        if (text.size() >= 2 && IsFileLetter(text[1])) return kBishopMove;
        return from == FileDesignator(1) && IsFullSquare(to) ? kBishopIfNoPawnMove : kPawnMove;
    }
};

// The letters that may begin a SAN text as its piece, in either case but
// for the bishop (see LowerCaseB).
inline bool IsPieceLetter(char c) { return !LowerCaseB::IsFileLetter(c) && PieceCodeOfLetter(c) != EMPTY; }
// The letters of a promotion, in either case, lower-case "b" included.
inline bool IsPromotionLetter(char c) {
    const int code = PieceCodeOfLetter(c);
    return code != EMPTY && code != PAWN && code != -PAWN && code != KING && code != -KING;
}

// The piece type of a letter as ParseSan gives it: an upper-case letter, or
// "k" for castling.
int PieceTypeOfLetter(char letter) {
    const int code = PieceCodeOfLetter(letter);
    return code > 0 ? code : letter == 'k' ? KING : EMPTY;
}

constexpr std::string_view kLongCastle[] = {"o-o-o", "o-o-o+", "o-o-o#", "0-0-0", "0-0-0+", "0-0-0#"};
constexpr std::string_view kShortCastle[] = {"o-o", "o-o+", "o-o#", "0-0", "0-0+", "0-0#"};

template <std::size_t N>
bool MatchesAny(const std::string& text, const std::string_view (&words)[N]) {
    for (std::string_view word : words)
        if (EqualsIgnoringAsciiCase(text, word)) return true;
    return false;
}

// The king's step of a castling text, in either case, with zeros or letters
// O: +2 for the king's side, -2 for the queen's, 0 for any other text.
int CastlingStepOf(const std::string& text) {
    if (MatchesAny(text, kLongCastle)) return -2;
    if (MatchesAny(text, kShortCastle)) return 2;
    return 0;
}

// Every castling text begins with one of these.
inline int CastlingStep(const std::string& text) {
    return !text.empty() && (text[0] == 'o' || text[0] == 'O' || text[0] == '0') ? CastlingStepOf(text) : 0;
}

// The part of a SAN text not read yet. The readers below run for every move
// of the input: they are kept inline in ParseSan.
struct SanInput {
    const char* p;
    const char* end;

    char Peek() const { return p != end ? *p : '\0'; }
};

// A file letter, a rank digit or both, as a square designator; kNoSquare for
// neither.
[[gnu::always_inline]] inline int ReadDesignator(SanInput& in) {
    int file = -1;
    if (IsFileChar(in.Peek())) file = *in.p++ - 'a';
    if (!IsRankChar(in.Peek())) return file < 0 ? kNoSquare : FileDesignator(file);
    const int rank = *in.p++ - '1';
    return file < 0 ? RankDesignator(rank) : rank * 8 + file;
}

// "=Q" or "Q" (any promotion letter in either case) as the upper-case
// letter, 0 for none; a "=" without a letter is passed over.
[[gnu::always_inline]] inline char ReadPromotion(SanInput& in) {
    if (in.Peek() == '=') ++in.p;
    if (!IsPromotionLetter(in.Peek())) return 0;
    return ToUpperAscii(*in.p++);
}

// What may follow the move: nothing, "+", "#" or "++".
[[gnu::always_inline]] inline bool IsCheckSuffix(const SanInput& in) {
    const std::string_view rest(in.p, static_cast<std::size_t>(in.end - in.p));
    return rest.empty() || rest == "+" || rest == "#" || rest == "++";
}

}  // namespace

bool CPosition::ParseSan(const std::string& text, char& piece, int& from, int& to, char& promotion) const {
    piece = 0;
    from = kNoSquare;
    to = kNoSquare;
    promotion = 0;

    if (const int step = CastlingStep(text)) {
        piece = 'k';
        from = whiteToMove ? 4 : 60;
        to = from + step;
        return true;
    }

    SanInput in{text.data(), text.data() + text.size()};
    if (IsPieceLetter(in.Peek())) piece = ToUpperAscii(*in.p++);
    from = ReadDesignator(in);
    if (in.Peek() == 'x' || in.Peek() == '-') ++in.p;
    to = ReadDesignator(in);
    // A single designator is the destination.
    if (from != kNoSquare && to == kNoSquare) std::swap(from, to);
    // A text that names no piece and no place ("-", "x", "+") names no move.
    if (piece == 0 && to == kNoSquare) return false;
    // Without a letter, the piece is the one on a square named as the origin,
    // else a pawn.
    if (piece == 0) {
        const bool onOrigin = IsFullSquare(from) && IsFullSquare(to) && board[from] != EMPTY;
        piece = onOrigin ? PieceTypeLetter(PieceTypeOf(board[from])) : 'P';
    }
    promotion = ReadPromotion(in);
    return IsCheckSuffix(in);
}

bool CPosition::SanMatchesMove(char piece, int from, int to, char promotion, Move candidate) const {
    const int target = candidate.To();
    if (CarriesRank(to) && RankOf(target) != DesignatedRank(to)) return false;
    if (CarriesFile(to) && FileOf(target) != DesignatedFile(to)) return false;

    if (promotion != 0) {
        if (!candidate.IsPromotion() || candidate.Promotion() != PieceTypeOfLetter(promotion)) return false;
    } else if (candidate.IsPromotion()) {
        return false;
    }

    const int origin = candidate.From();
    if (CarriesRank(from) && RankOf(origin) != DesignatedRank(from)) return false;
    if (CarriesFile(from) && FileOf(origin) != DesignatedFile(from)) return false;

    const int code = board[origin];
    if (!IsPieceOf(code, whiteToMove)) return false;
    // In Chess960 castling is named by its castling text alone (see
    // ReadCastlingSan), never by squares: "Kg1" is the king's step there.
    if (chess960 && candidate.IsCastling()) return false;
    if (piece == 'k') return true;
    const int type = PieceTypeOfLetter(piece);
    return type != EMPTY && PieceTypeOf(code) == type;
}

bool CPosition::SanToMove(const std::string& text, Move& move) const { return SanToMove(text, move, CheckFacts()); }

bool CPosition::SanToMove(const std::string& text, Move& move, const CheckFacts& known) const {
    return ReadCommonSan(text, move, known);
}

namespace {

// The general form for a text that the common forms leave undecided, out of
// line: the string it needs is then made only there.
[[gnu::noinline]] bool ReadSanByGeneration(const CPosition& position, std::string_view text, Move& move,
                                           const CheckFacts& known) {
    return position.SanToMoveByGeneration(std::string(text), move, known);
}

}  // namespace

bool CPosition::ReadSan(std::string_view text, Move& move, const CheckFacts& known) const {
    return ReadCommonSan(text, move, known);
}

namespace {

// The squares of a file or rank designator, all squares for nothing, none
// for anything else (a full square is no origin designator here).
constexpr uint64_t OriginSquares(int designator) {
    if (designator == kNoSquare) return ~uint64_t{0};
    if (IsFileAlone(designator)) return uint64_t{0x0101010101010101} << DesignatedFile(designator);
    if (IsRankAlone(designator)) return uint64_t{0xff} << (8 * DesignatedRank(designator));
    if (IsFullSquare(designator)) return uint64_t{1} << designator;
    return 0;
}

// The piece type of the upper-case letter that begins a piece move, EMPTY
// for any other byte.
constexpr auto kLeadingPieceType = [] {
    std::array<int8_t, 256> types{};
    types['N'] = KNIGHT;
    types['B'] = BISHOP;
    types['R'] = ROOK;
    types['Q'] = QUEEN;
    types['K'] = KING;
    return types;
}();

// Out of check, a move of a piece other than the king (but en passant,
// which also empties the square of the taken pawn) is legal unless the piece
// is pinned, which needs an enemy slider of the line's kind on the ray from
// the king (on `king`) through the piece's square: true when there is none,
// the answer of IsLegal without asking it; false when IsLegal must decide.
inline bool IsPlainlyLegal(const CPosition& position, int king, int from, const CheckFacts& known) {
    if (known.sideToMoveInCheck != CheckFacts::kNo) return false;
    const uint32_t line = g_attackTable[static_cast<std::size_t>(king << 6 | from)];
    if ((line & kAttackQueen) == 0) return true;
    const int d = static_cast<int>(line & 7);
    const int sign = position.whiteToMove ? -1 : 1;  // the sign of the enemy pieces
    const uint64_t sliders =
        position.SquaresHolding(sign * QUEEN) | position.SquaresHolding(sign * ((d & 1) != 0 ? BISHOP : ROOK));
    return (sliders & kRayMask[static_cast<std::size_t>(d)][static_cast<std::size_t>(king)]) == 0;
}

// A check suffix from p on ends the text: nothing, "+", "#" or "++".
inline bool EndsWithCheckSuffix(const char* p, const char* end) {
    const std::size_t n = static_cast<std::size_t>(end - p);
    return n == 0 || (n == 1 && (*p == '+' || *p == '#')) || (n == 2 && p[0] == '+' && p[1] == '+');
}

}  // namespace

bool CPosition::ReadCommonSan(std::string_view text, Move& move, const CheckFacts& known) const {
    const auto general = [&] { return ReadSanByGeneration(*this, text, move, known); };
    if (text.size() < 2) return general();
    // Castling as games write it, straight to its reader, as the general
    // form would take it.
    if (text[0] == 'O') {
        const std::string_view side = text.back() == '+' || text.back() == '#' ? text.substr(0, text.size() - 1) : text;
        if (side == "O-O") return ReadCastlingSan(true, move, known);
        if (side == "O-O-O") return ReadCastlingSan(false, move, known);
    }
    const int type = kLeadingPieceType[static_cast<unsigned char>(text[0])];
    if (type == KING) return ReadKingStepSan(text, move, known);
    if (type != EMPTY) return ReadPieceSan(type, text, move, known);
    return ReadPawnSan(text, move, known);
}

// "Kf1" or "Kxf1", from the king square. A move of two files may be
// castling, which the general form reads.
bool CPosition::ReadKingStepSan(std::string_view text, Move& move, const CheckFacts& known) const {
    const auto general = [&] { return ReadSanByGeneration(*this, text, move, known); };
    const char* p = text.data() + 1;
    const char* const end = text.data() + text.size();
    if (p != end && *p == 'x') ++p;
    if (end - p < 2 || !IsFileChar(p[0]) || !IsRankChar(p[1]) || !EndsWithCheckSuffix(p + 2, end)) return general();
    const bool white = whiteToMove;
    const int to = (p[1] - '1') * 8 + (p[0] - 'a');
    const int from = kingSquare[white ? 1 : 0];
    if (from < 0 || from > 63 || board[from] != (white ? KING : -KING) || IsPieceOf(board[to], white)) return general();
    if ((g_attackTable[static_cast<std::size_t>(from << 6 | to)] & kAttackKing) == 0) return general();
    move = Move::Make(from, to, KING, PieceTypeOf(board[to]));
    return IsLegal(move, known, nullptr) || general();
}

// The letter, an origin designator, "x", the destination square: the pieces
// of the code that reach the square on an empty board, where the text
// allows, a slider only when nothing stands between; one of them legal.
bool CPosition::ReadPieceSan(int type, std::string_view text, Move& move, const CheckFacts& known) const {
    const auto general = [&] { return ReadSanByGeneration(*this, text, move, known); };
    int origin = kNoSquare;
    int to;
    // Most texts name the destination alone ("Nf3", "Nxf3", "Qe2+"): read
    // straight; the others by designators.
    const char* p = text.data() + 1;
    const char* const end = text.data() + text.size();
    if (p != end && *p == 'x') ++p;
    if (end - p >= 2 && IsFileChar(p[0]) && IsRankChar(p[1]) && EndsWithCheckSuffix(p + 2, end)) {
        to = (p[1] - '1') * 8 + (p[0] - 'a');
    } else {
        SanInput in{text.data() + 1, end};
        origin = ReadDesignator(in);
        if (in.Peek() == 'x') ++in.p;
        to = ReadDesignator(in);
        // A single designator is the destination.
        if (origin != kNoSquare && to == kNoSquare) std::swap(origin, to);
        if (!IsFullSquare(to) || !EndsWithCheckSuffix(in.p, in.end)) return general();
    }
    const bool white = whiteToMove;
    const int target = board[to];
    if (IsPieceOf(target, white)) return general();
    const int code = white ? type : -type;
    const int captured = PieceTypeOf(target);
    const uint64_t occupied = Occupied();
    const int king = kingSquare[white ? 1 : 0];
    uint64_t origins = SquaresHolding(code) &
                       kReachingOrigins[static_cast<std::size_t>(code + 6)][static_cast<std::size_t>(to)] &
                       OriginSquares(origin);
    int found = 0;
    for (; origins != 0; origins &= origins - 1) {
        const int square = std::countr_zero(origins);
        const uint32_t line = g_attackTable[static_cast<std::size_t>(to << 6 | square)];
        const uint64_t between =
            (line & kAttackQueen) != 0 ? SquaresBetween(to, square, static_cast<int>(line & 7)) : 0;
        const Move candidate = Move::Make(square, to, type, captured);
        if ((occupied & between) != 0) continue;
        if (IsPlainlyLegal(*this, king, square, known) || IsLegal(candidate, known, nullptr)) {
            ++found;
            move = candidate;
        }
    }
    return found == 1 || general();
}

// "e4", "exd5", either with "=Q" (or R, B, N) on the last rank.
bool CPosition::ReadPawnSan(std::string_view text, Move& move, const CheckFacts& known) const {
    const auto general = [&] { return ReadSanByGeneration(*this, text, move, known); };
    const char* p = text.data();
    const char* const end = p + text.size();
    if (!IsFileChar(p[0])) return general();
    const bool white = whiteToMove;
    const int fromFile = p[0] - 'a';
    const bool capture = p[1] == 'x';
    if (capture) {
        if (end - p < 4 || !IsFileChar(p[2]) || !IsRankChar(p[3])) return general();
        p += 2;
    } else if (!IsRankChar(p[1])) {
        return general();
    }
    const int to = (p[1] - '1') * 8 + (p[0] - 'a');
    p += 2;
    int promotion = 0;
    if (end - p >= 2 && p[0] == '=') {
        promotion = p[1] == 'Q' ? QUEEN : p[1] == 'R' ? ROOK : p[1] == 'B' ? BISHOP : p[1] == 'N' ? KNIGHT : EMPTY;
        if (promotion == EMPTY) return general();
        p += 2;
    }
    if (!EndsWithCheckSuffix(p, end)) return general();
    // A pawn move onto the last rank names its promotion, and no other does.
    if ((RankOf(to) == (white ? 7 : 0)) != (promotion != 0)) return general();
    const int target = board[to];
    if (!capture) {
        // A text without "x" fits captures onto the square too: onto a piece,
        // or en passant onto an empty square.
        if (target != EMPTY || to == epSquare) return general();
        const int from = PawnPushOrigin(white, to);
        if (from < 0) return general();
        move = Move::Make(from, to, PAWN, EMPTY, promotion != 0, promotion);
        return IsPlainlyLegal(*this, kingSquare[white ? 1 : 0], from, known) || IsLegal(move, known, nullptr) ||
               general();
    }
    const int from = PawnCaptureOrigin(white, to, fromFile - FileOf(to));
    if (from < 0 || board[from] != (white ? PAWN : -PAWN)) return general();
    const bool enemy = IsPieceOf(target, !white);
    const bool enPassant = IsEnPassantTarget(white, to);
    if (enemy == enPassant) return general();  // neither, or a record that holds both
    if (enPassant) {
        move = Move::Make(from, to, PAWN, PAWN, true);
        return IsLegal(move, known, nullptr) || general();
    }
    move = Move::Make(from, to, PAWN, PieceTypeOf(target), promotion != 0, promotion);
    return (to != epSquare && IsPlainlyLegal(*this, kingSquare[white ? 1 : 0], from, known)) ||
           IsLegal(move, known, nullptr) || general();
}

// Castling texts are read alike in both rule sets: the castling of that side
// among the king's, when it is legal. The text says nothing else. The test
// is GenerateCastling's and the legality test's, made on the squares: the
// king, not in check, crosses no attacked square, and lands on a square that
// is not attacked once the king and the rook stand on their new squares.
bool CPosition::ReadCastlingSan(bool kingSide, Move& move, const CheckFacts& known) const {
    const bool white = whiteToMove;
    const int from = kingSquare[white ? 1 : 0];
    if (from < 0 || from > 63 || board[from] != (white ? KING : -KING)) return false;
    const int rank = white ? 0 : 56;
    // The rights are set only while the king stands on its first rank.
    if ((from & 56) != rank) return false;
    const int right = (white ? 0 : 2) + (kingSide ? 0 : 1);
    if (!castling[right]) return false;
    const int rook = castlingRook[right];
    if (rook < 0 || rook > 63 || board[rook] != (white ? ROOK : -ROOK)) return false;
    const int kingTo = rank + (kingSide ? 6 : 2);
    const int rookTo = rank + (kingSide ? 5 : 3);
    const uint64_t occupied = Occupied();
    const uint64_t others = occupied & ~(uint64_t{1} << from) & ~(uint64_t{1} << rook);
    if ((others & (SquaresFromTo(from, kingTo) | SquaresFromTo(rook, rookTo))) != 0) return false;
    if (IsInCheck(known)) return false;
    // The squares the king crosses, between its origin and its landing
    // square (none when it stands there already).
    const int step = kingTo > from ? 1 : -1;
    for (int square = from; square != kingTo;) {
        square += step;
        if (square != kingTo && IsSquareAttacked(white, square)) return false;
    }
    const uint64_t after = others | uint64_t{1} << kingTo | uint64_t{1} << rookTo;
    if (IsSquareAttackedOver(white, kingTo, after)) return false;
    move = Move::Castling(from, kingTo);
    return true;
}

bool CPosition::SanToMoveByGeneration(const std::string& text, Move& move, const CheckFacts& known) const {
    if (const int step = CastlingStep(text)) return ReadCastlingSan(step > 0, move, known);
    char piece, promotion;
    int from, to;
    if (!ParseSan(text, piece, from, to, promotion)) return false;

    const LowerCaseB::Reading lowerCaseB = LowerCaseB::Of(text, piece, from, to);
    if (lowerCaseB == LowerCaseB::kBishopMove) {
        piece = 'B';
        from = kNoSquare;
    }

    // The legal candidates are the pseudo-legal moves of the piece that pass
    // the legality test; the test, the costly part, is made only on moves
    // that fit the text. With the destination named in full, only the moves
    // onto it are generated.
    CMoveList scratch(256, 2);
    CMoveFrame frame(scratch, 0);
    auto countMatches = [&] {
        const int type = PieceTypeOfLetter(piece);
        if (type == EMPTY) return 0;
        const int code = whiteToMove ? type : -type;
        if (IsFullSquare(to))
            GeneratePieceMovesTo(code, to, frame);
        else
            GeneratePieceMoves(code, frame);
        int matches = 0;
        for (int i = 0; i < frame.GetCount(); ++i) {
            const Move candidate = frame.GetAt(i);
            if (!SanMatchesMove(piece, from, to, promotion, candidate)) continue;
            if (IsLegal(candidate, known, nullptr)) {
                ++matches;
                move = candidate;
            }
        }
        return matches;
    };

    const int matches = countMatches();
    if (matches == 1) return true;
    if (matches >= 2) return false;

    // A pawn move that fits is always taken first.
    if (lowerCaseB == LowerCaseB::kBishopIfNoPawnMove) {
        std::string bishop(1, 'B');
        bishop.append(text, 1, std::string::npos);
        if (!ParseSan(bishop, piece, from, to, promotion)) return false;
        frame.Clear();
        return countMatches() == 1;
    }
    return false;
}
