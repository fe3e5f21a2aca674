// FEN text: writing a position and reading one.
#include <array>
#include <cstring>

#include "chess/fen_text.h"
#include "chess/position.h"
#include "chess/square.h"

namespace {

// Indexed by piece code + 6; the blank stands for the empty square.
constexpr char kFenLetters[] = "kqrbnp PNBRQK";

constexpr bool IsFenSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr int32_t kMaxCounter = 2147483647;

// Writes the decimal digits of a counter at p; returns the end. Counters are
// nearly always below 100.
char* WriteNumber(char* p, int32_t value) {
    if (value >= 0 && value < 10) {
        *p = static_cast<char>('0' + value);
        return p + 1;
    }
    if (value >= 10 && value < 100) {
        p[0] = static_cast<char>('0' + value / 10);
        p[1] = static_cast<char>('0' + value % 10);
        return p + 2;
    }
    char digits[16];
    int n = 0;
    uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
    return p;
}

int PieceCodeOfLetter(char c) {
    switch (c) {
        case 'P': return PAWN;
        case 'N': return KNIGHT;
        case 'B': return BISHOP;
        case 'R': return ROOK;
        case 'Q': return QUEEN;
        case 'K': return KING;
        case 'p': return -PAWN;
        case 'n': return -KNIGHT;
        case 'b': return -BISHOP;
        case 'r': return -ROOK;
        case 'q': return -QUEEN;
        case 'k': return -KING;
        default: return EMPTY;
    }
}

}  // namespace

namespace {

// For each pattern of occupied squares on a rank (bit f for file f), where
// each character of the rank's text comes from: 0-7 the letter of the piece
// on that file, 8-15 the digits 1-8 for runs of empty squares.
struct RankPattern {
    uint8_t from[8];
    uint8_t length;
};

constexpr auto kRankPatterns = [] {
    std::array<RankPattern, 256> patterns{};
    for (int mask = 0; mask < 256; ++mask) {
        RankPattern& pattern = patterns[mask];
        int run = 0, n = 0;
        for (int file = 0; file < 8; ++file) {
            if ((mask >> file & 1) == 0) {
                ++run;
                continue;
            }
            if (run > 0) pattern.from[n++] = static_cast<uint8_t>(7 + run);
            run = 0;
            pattern.from[n++] = static_cast<uint8_t>(file);
        }
        if (run > 0) pattern.from[n++] = static_cast<uint8_t>(7 + run);
        pattern.length = static_cast<uint8_t>(n);
    }
    return patterns;
}();

}  // namespace

uint64_t FenRankText(const int32_t* squares, unsigned occupied, int& length) {
    // No branch on the squares: the letters and the digits are laid out, and
    // the pattern of the rank picks the characters of its text from them.
    char source[16] = {0, 0, 0, 0, 0, 0, 0, 0, '1', '2', '3', '4', '5', '6', '7', '8'};
    for (int file = 0; file < 8; ++file) source[file] = kFenLetters[squares[file] + 6];
    const RankPattern& pattern = kRankPatterns[occupied & 0xff];
    char text[8];
    for (int i = 0; i < 8; ++i) text[i] = source[pattern.from[i]];
    uint64_t word;
    std::memcpy(&word, text, 8);
    length = pattern.length;
    return word;
}

char* WriteFenRank(const int32_t* squares, char* p) {
    unsigned occupied = 0;
    for (int file = 0; file < 8; ++file) occupied |= static_cast<unsigned>(squares[file] != EMPTY) << file;
    int length;
    const uint64_t text = FenRankText(squares, occupied, length);
    std::memcpy(p, &text, 8);
    return p + length;
}

char* WriteFenState(const CPosition& position, char* p) {
    *p++ = ' ';
    *p++ = position.whiteToMove ? 'w' : 'b';
    *p++ = ' ';
    static constexpr char kCastleLetters[] = "KQkq";
    char* rights = p;
    for (int i = 0; i < 4; ++i)
        if (position.castling[i]) *p++ = kCastleLetters[i];
    if (p == rights) *p++ = '-';
    *p++ = ' ';
    if (position.epSquare >= 0 && position.epSquare <= 63)
        p = WriteSquareText(p, position.epSquare);
    else
        *p++ = '-';
    return p;
}

char* WriteFenCounters(const CPosition& position, char* p) {
    *p++ = ' ';
    p = WriteNumber(p, position.halfMoveClock);
    *p++ = ' ';
    return WriteNumber(p, position.fullMoveNumber);
}

// The text is built in a buffer on the stack and appended in one piece.
char* CPosition::WriteFenPosition(char* p) const {
    for (int rank = 7; rank >= 0; --rank) {
        p = WriteFenRank(board + rank * 8, p);
        if (rank > 0) *p++ = '/';
    }
    return WriteFenState(*this, p);
}

void CPosition::AppendFenPosition(std::string& out) const {
    char text[kMaxFenLength];
    out.append(text, WriteFenPosition(text));
}

void CPosition::AppendFen(std::string& out) const {
    char text[kMaxFenLength];
    out.append(text, WriteFenCounters(*this, WriteFenPosition(text)));
}

std::string CPosition::GetFenPosition() const {
    std::string text;
    AppendFenPosition(text);
    return text;
}

std::string CPosition::GetFen() const {
    std::string text;
    AppendFen(text);
    return text;
}

bool CPosition::SetFromFen(const std::string& fen) {
    const char* s = fen.data();
    const std::size_t n = fen.size();
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < n && IsFenSpace(s[i])) ++i;
    };

    int32_t newBoard[64] = {};
    int counts[13] = {};
    int kings[2] = {-1, -1};

    // Placement, from the eighth rank down.
    skipSpace();
    int rank = 7, file = 0;
    while (rank >= 0 && i < n) {
        char c = s[i];
        if (c == '/') {
            ++i;
            --rank;
            file = 0;
            continue;
        }
        if (c == ' ') break;
        if (file > 7) return false;
        if (c >= '1' && c <= '8') {
            file += c - '0';
            ++i;
            continue;
        }
        int code = PieceCodeOfLetter(c);
        if (code == EMPTY) return false;
        int square = rank * 8 + file;
        newBoard[square] = code;
        ++counts[code + 6];
        if (code == KING) kings[1] = square;
        if (code == -KING) kings[0] = square;
        ++file;
        ++i;
    }

    int white = 0, black = 0;
    for (int code = 1; code <= 6; ++code) {
        white += counts[code + 6];
        black += counts[-code + 6];
    }
    if (counts[KING + 6] != 1 || counts[-KING + 6] != 1) return false;
    if (counts[PAWN + 6] > 8 || counts[-PAWN + 6] > 8) return false;
    if (white > 16 || black > 16 || white + black > 32) return false;

    // Side to move.
    skipSpace();
    if (i >= n) return false;
    char side = s[i++];
    if (side == 'W') side = 'w';
    if (side == 'B') side = 'b';
    if (side != 'w' && side != 'b') return false;

    // Castling rights, each only with its king and rook in place.
    bool rights[4] = {false, false, false, false};
    skipSpace();
    if (i < n && s[i] == '-') {
        ++i;
    } else {
        while (i < n && !IsFenSpace(s[i])) {
            const char* letters = "KQkq";
            const char* hit = std::strchr(letters, s[i]);
            if (s[i] == '\0' || hit == nullptr) return false;
            int index = static_cast<int>(hit - letters);
            if (rights[index]) return false;
            static constexpr int kKingSquare[4] = {4, 4, 60, 60};
            static constexpr int kRookSquare[4] = {7, 0, 63, 56};
            const int sign = index < 2 ? 1 : -1;
            if (newBoard[kKingSquare[index]] != sign * KING || newBoard[kRookSquare[index]] != sign * ROOK)
                return false;
            rights[index] = true;
            ++i;
        }
    }

    // En-passant square: any square of the board is taken.
    int ep = -1;
    skipSpace();
    if (i < n && s[i] == '-') {
        ++i;
    } else if (i < n) {
        if (n - i < 2 || IsFenSpace(s[i + 1])) return false;
        char f = s[i], r = s[i + 1];
        if (f < 'a' || f > 'h' || r < '1' || r > '8') return false;
        ep = (f - 'a') + (r - '1') * 8;
        i += 2;
    }

    // The counters: runs of digits, saturated however many digits they have.
    // A missing half-move clock is 0, a missing or zero full-move number 1.
    auto readCounter = [&](int32_t absent) {
        skipSpace();
        if (i >= n || s[i] < '0' || s[i] > '9') return absent;
        int64_t value = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            value = value * 10 + (s[i] - '0');
            if (value > kMaxCounter) value = kMaxCounter;
            ++i;
        }
        return static_cast<int32_t>(value);
    };
    const int32_t clock = readCounter(0);
    int32_t fullMove = readCounter(1);
    if (fullMove < 1) fullMove = 1;

    std::memcpy(board, newBoard, sizeof board);
    whiteToMove = side == 'w';
    for (int k = 0; k < 4; ++k) castling[k] = rights[k];
    epSquare = ep;
    halfMoveClock = clock;
    fullMoveNumber = fullMove;
    kingSquare[0] = kings[0];
    kingSquare[1] = kings[1];
    return true;
}
