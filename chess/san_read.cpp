// Reading SAN: lenient about form, strict about meaning. A text must name
// exactly one legal move; ambiguity is refused, never resolved by order.
#include <string_view>
#include <utility>

#include "chess/piece_letters.h"
#include "chess/position.h"
#include "chess/square.h"
#include "text/ascii.h"

namespace {

inline bool IsFileChar(char c) { return c >= 'a' && c <= 'h'; }
inline bool IsRankChar(char c) { return c >= '1' && c <= '8'; }
// The letters that may begin a SAN text as its piece, in either case but
// for the bishop: a lower-case "b" is the b-file (deliberate; see SanToMove
// for when it is a bishop after all).
inline bool IsPieceLetter(char c) { return c != 'b' && PieceCodeOfLetter(c) != EMPTY; }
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
    if (piece == 'k') return true;
    const int type = PieceTypeOfLetter(piece);
    return type != EMPTY && PieceTypeOf(code) == type;
}

bool CPosition::SanToMove(const std::string& text, Move& move) const { return SanToMove(text, move, CheckFacts()); }

bool CPosition::SanToMove(const std::string& text, Move& move, const CheckFacts& known) const {
    char piece, promotion;
    int from, to;
    if (!ParseSan(text, piece, from, to, promotion)) return false;

    // "bb5" is read as Bb5: no pawn move names the b-file twice (deliberate).
    if (piece == 'P' && text.size() >= 2 && text[0] == 'b' && text[1] == 'b') {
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

    // "bc4" with no pawn move to fit is read once more as a bishop move
    // (deliberate: a pawn move that fits is always taken first).
    if (piece == 'P' && text[0] == 'b' && from == FileDesignator(1) && IsFullSquare(to)) {
        std::string bishop(1, 'B');
        bishop.append(text, 1, std::string::npos);
        if (!ParseSan(bishop, piece, from, to, promotion)) return false;
        frame.Clear();
        return countMatches() == 1;
    }
    return false;
}
