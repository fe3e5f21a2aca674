#include "pgn/comment_score.h"

#include <cstdint>

#include "text/decimal.h"

namespace {

constexpr bool IsCommentSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// A cursor over the comment's text.
struct Reader {
    const char* p;
    const char* end;

    bool AtEnd() const { return p == end; }
    char Peek() const { return p == end ? '\0' : *p; }
    bool Take(char c) {
        if (p == end || *p != c) return false;
        ++p;
        return true;
    }
    void SkipSpace() {
        while (p != end && IsCommentSpace(*p)) ++p;
    }
    // A run of at least one digit, of at most `limit` digits (none taken
    // otherwise); its value.
    std::optional<int64_t> Digits(int limit) {
        const char* q = p;
        int64_t value = 0;
        for (; q != end && IsDecimalDigit(*q); ++q) {
            if (q - p == limit) return std::nullopt;
            value = value * 10 + (*q - '0');
        }
        if (q == p) return std::nullopt;
        p = q;
        return value;
    }
};

Reader ReaderOf(std::string_view text) { return Reader{text.data(), text.data() + text.size()}; }

// Pawns as written, "-1.20" or "35", unsigned here: centipawns, rounded half
// away from zero by the third decimal.
std::optional<int> Centipawns(Reader& in) {
    const std::optional<int64_t> pawns = in.Digits(7);
    if (!pawns) return std::nullopt;
    int64_t centipawns = *pawns * 100;
    if (in.Take('.')) {
        const char* const fraction = in.p;
        if (!IsDecimalDigit(in.Peek())) return std::nullopt;
        while (IsDecimalDigit(in.Peek())) ++in.p;
        const auto digits = in.p - fraction;
        if (digits >= 1) centipawns += 10 * (fraction[0] - '0');
        if (digits >= 2) centipawns += fraction[1] - '0';
        if (digits >= 3 && fraction[2] >= '5') ++centipawns;
    }
    return static_cast<int>(centipawns);
}

// The score of a mate `plies` plies away: for the side to move when it mates,
// against it when it is mated.
std::optional<int> MateScore(int64_t plies, bool sideToMoveMates) {
    if (plies <= 0 || plies >= kMateScore) return std::nullopt;
    const int score = kMateScore - static_cast<int>(plies);
    return sideToMoveMates ? score : -score;
}

// A mate in `moves` moves for White (or Black), seen by the side to move.
std::optional<int> MateInMoves(int64_t moves, bool forWhite, bool whiteToMove) {
    if (moves <= 0 || moves >= kMateScore) return std::nullopt;
    return forWhite == whiteToMove ? MateScore(2 * moves - 1, true) : MateScore(2 * moves, false);
}

// A score from White's view, seen by the side to move.
int FromWhitesView(int score, bool whiteToMove) { return whiteToMove ? score : -score; }

}  // namespace

std::optional<int> EngineMatchScore(std::string_view comment) {
    Reader in = ReaderOf(comment);
    in.SkipSpace();
    const bool negative = in.Take('-');
    if (!negative) in.Take('+');
    std::optional<int> score;
    if (in.Take('M')) {
        const std::optional<int64_t> plies = in.Digits(6);
        if (!plies) return std::nullopt;
        score = MateScore(*plies, !negative);
        if (!score) return std::nullopt;
    } else {
        score = Centipawns(in);
        if (!score) return std::nullopt;
        if (negative) score = -*score;
    }
    // The depth, then the end of the score: the time and the rest follow
    // after a blank or a comma.
    if (!in.Take('/') || !in.Digits(9)) return std::nullopt;
    if (!in.AtEnd() && !IsCommentSpace(in.Peek()) && in.Peek() != ',') return std::nullopt;
    return score;
}

std::optional<int> TcecScore(std::string_view comment, bool whiteMoved) {
    // The first field named "wv": at the start of the comment or after a
    // comma, blanks before it allowed. Found by the name (TCEC writes it
    // near the end of a long comment), then checked to begin a field.
    std::size_t at = 0;
    for (;;) {
        const std::size_t name = comment.find("wv=", at);
        if (name == std::string_view::npos) return std::nullopt;
        std::size_t before = name;
        while (before > 0 && IsCommentSpace(comment[before - 1])) --before;
        if (before == 0 || comment[before - 1] == ',') {
            at = name + 3;
            break;
        }
        at = name + 1;
    }
    Reader in = ReaderOf(comment.substr(at));
    const bool negative = in.Take('-');
    if (!negative) in.Take('+');
    std::optional<int> score;
    if (in.Take('M')) {
        const std::optional<int64_t> moves = in.Digits(6);
        if (!moves) return std::nullopt;
        score = MateInMoves(*moves, !negative, whiteMoved);
    } else {
        score = Centipawns(in);
        if (score) score = FromWhitesView(negative ? -*score : *score, whiteMoved);
    }
    in.SkipSpace();
    if (!in.AtEnd() && in.Peek() != ',') return std::nullopt;
    return score;
}

std::optional<int> LichessEvalScore(std::string_view comment, bool whiteToMove) {
    const std::size_t command = comment.find("[%eval");
    if (command == std::string_view::npos) return std::nullopt;
    Reader in = ReaderOf(comment.substr(command + 6));
    if (!IsCommentSpace(in.Peek())) return std::nullopt;
    in.SkipSpace();
    std::optional<int> score;
    if (in.Take('#')) {
        const bool negative = in.Take('-');
        if (!negative) in.Take('+');
        const std::optional<int64_t> moves = in.Digits(6);
        if (!moves) return std::nullopt;
        score = MateInMoves(*moves, !negative, whiteToMove);
    } else {
        const bool negative = in.Take('-');
        if (!negative) in.Take('+');
        score = Centipawns(in);
        if (score) score = FromWhitesView(negative ? -*score : *score, whiteToMove);
    }
    // A depth may follow after a comma.
    if (in.Take(',') && !in.Digits(9)) return std::nullopt;
    if (!in.Take(']')) return std::nullopt;
    return score;
}

std::optional<int> PositionScore(std::string_view played, std::string_view reached, bool whiteToMove) {
    if (!played.empty()) {
        if (const std::optional<int> score = EngineMatchScore(played)) return score;
        if (const std::optional<int> score = TcecScore(played, whiteToMove)) return score;
    }
    if (!reached.empty()) return LichessEvalScore(reached, whiteToMove);
    return std::nullopt;
}
