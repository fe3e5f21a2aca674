// Reading SAN: lenient about form, strict about meaning. A text must name
// exactly one legal move; ambiguity is refused, never resolved by order.
#include <string_view>

#include "chess/position.h"
#include "chess/square.h"

namespace {

// Upper-case piece letter of each piece code, indexed by code + 6.
constexpr char kPieceLetters[] = "KQRBNP PNBRQK";

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline bool IsFileChar(char c) { return c >= 'a' && c <= 'h'; }
// The letters that may begin a SAN text as its piece (lower-case b is a file).
inline bool IsPieceLetter(char c) {
    switch (c) {
        case 'K': case 'Q': case 'R': case 'B': case 'N': case 'P':
        case 'k': case 'q': case 'r': case 'n': case 'p':
            return true;
        default:
            return false;
    }
}
inline bool IsPromotionLetter(char c) {
    switch (c) {
        case 'N': case 'B': case 'R': case 'Q': case 'n': case 'b': case 'r': case 'q':
            return true;
        default:
            return false;
    }
}
inline bool IsRankChar(char c) { return c >= '1' && c <= '8'; }

int PieceTypeOfLetter(char letter) {
    switch (letter) {
        case 'P': return PAWN;
        case 'N': return KNIGHT;
        case 'B': return BISHOP;
        case 'R': return ROOK;
        case 'Q': return QUEEN;
        case 'K':
        case 'k': return KING;
        default: return EMPTY;
    }
}

bool EqualsIgnoringCase(const std::string& text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

template <std::size_t N>
bool MatchesAny(const std::string& text, const std::string_view (&words)[N]) {
    for (std::string_view word : words)
        if (EqualsIgnoringCase(text, word)) return true;
    return false;
}

constexpr std::string_view kLongCastle[] = {"o-o-o", "o-o-o+", "o-o-o#", "0-0-0", "0-0-0+", "0-0-0#"};
constexpr std::string_view kShortCastle[] = {"o-o", "o-o+", "o-o#", "0-0", "0-0+", "0-0#"};

// Every castling text begins with one of these.
inline bool MayBeCastling(const std::string& text) {
    return !text.empty() && (text[0] == 'o' || text[0] == 'O' || text[0] == '0');
}

}  // namespace

bool CPosition::ParseSan(const std::string& text, char& piece, int& from, int& to, char& promotion) const {
    piece = 0;
    from = kNoSquare;
    to = kNoSquare;
    promotion = 0;

    const bool maybeCastling = MayBeCastling(text);
    if (maybeCastling && MatchesAny(text, kLongCastle)) {
        piece = 'k';
        from = whiteToMove ? 4 : 60;
        to = whiteToMove ? 2 : 58;
        return true;
    }
    if (maybeCastling && MatchesAny(text, kShortCastle)) {
        piece = 'k';
        from = whiteToMove ? 4 : 60;
        to = whiteToMove ? 6 : 62;
        return true;
    }

    const std::size_t n = text.size();
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return k < n ? text[k] : '\0'; };

    if (IsPieceLetter(at(0))) {
        piece = Upper(at(0));
        ++i;
    }
    bool fileRead = false;
    if (IsFileChar(at(i))) {
        from = FileDesignator(at(i) - 'a');
        fileRead = true;
        ++i;
    }
    if (IsRankChar(at(i))) {
        from = fileRead ? (from + 20) + (at(i) - '1') * 8 : RankDesignator(at(i) - '1');
        ++i;
    }
    if (at(i) == 'x' || at(i) == '-') ++i;
    fileRead = false;
    if (IsFileChar(at(i))) {
        to = FileDesignator(at(i) - 'a');
        fileRead = true;
        ++i;
    }
    if (IsRankChar(at(i))) {
        to = fileRead ? (to + 20) + (at(i) - '1') * 8 : RankDesignator(at(i) - '1');
        ++i;
    }
    if (from != kNoSquare && to == kNoSquare) {
        to = from;
        from = kNoSquare;
    }
    // A text that names no piece and no place ("-", "x", "+") names no move.
    if (piece == 0 && to == kNoSquare) return false;
    if (piece == 0) {
        if (IsFullSquare(from) && IsFullSquare(to) && board[from] != EMPTY)
            piece = kPieceLetters[board[from] + 6];
        else
            piece = 'P';
    }

    if (at(i) == '=') {
        ++i;
        const char c = Upper(at(i));
        if (i < n && (c == 'N' || c == 'B' || c == 'R' || c == 'Q')) {
            promotion = c;
            ++i;
        }
    } else if (i < n && IsPromotionLetter(at(i))) {
        promotion = Upper(at(i));
        ++i;
    }

    const std::size_t rest = n - i;
    if (rest == 0) return true;
    if (rest == 1) return text[i] == '+' || text[i] == '#';
    return rest == 2 && text[i] == '+' && text[i + 1] == '+';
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
    if (code == EMPTY || (code > 0) != whiteToMove) return false;
    if (piece == 'k') return true;
    const int type = PieceTypeOfLetter(piece);
    return type != EMPTY && PieceTypeOf(code) == type;
}

bool CPosition::SanToMove(const std::string& text, Move& move) const { return SanToMove(text, move, CheckFacts()); }

bool CPosition::SanToMove(const std::string& text, Move& move, const CheckFacts& known) const {
    char piece, promotion;
    int from, to;
    if (!ParseSan(text, piece, from, to, promotion)) return false;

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
    const bool inCheck = IsInCheck(known);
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
            if (IsLegal(candidate, inCheck, IsPinned(candidate.From()))) {
                ++matches;
                move = candidate;
            }
        }
        return matches;
    };

    const int matches = countMatches();
    if (matches == 1) return true;
    if (matches >= 2) return false;

    // "bc4" with no pawn move to fit is read once more as a bishop move.
    if (piece == 'P' && text[0] == 'b' && from == FileDesignator(1) && IsFullSquare(to)) {
        std::string bishop(1, 'B');
        bishop.append(text, 1, std::string::npos);
        if (!ParseSan(bishop, piece, from, to, promotion)) return false;
        frame.Clear();
        return countMatches() == 1;
    }
    return false;
}
