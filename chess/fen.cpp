// FEN text: writing a position and reading one.
#include <algorithm>
#include <array>
#include <cstring>

#include "chess/fen_text.h"
#include "chess/piece_letters.h"
#include "chess/position.h"
#include "chess/square.h"
#include "text/ascii.h"
#include "text/decimal.h"

namespace {

// The letter of each piece code (offset by 6); none for an empty square.
constexpr auto kRankLetters = [] {
    std::array<uint8_t, 13> letters{};
    for (int code = -6; code <= 6; ++code)
        letters[code + 6] = code == EMPTY ? 0 : static_cast<uint8_t>(PieceCodeLetter(code));
    return letters;
}();

}  // namespace

uint64_t FenRankText(const int32_t* squares, unsigned occupied, int& length) {
    // No branch on the squares, and nothing stored to be read back: each
    // letter is shifted to its place in the word, over the digits of the
    // pattern (an empty square adds nothing).
    const FenRankLayout& pattern = kFenRankLayouts[occupied & 0xff];
    uint64_t word = pattern.digits;
    for (int file = 0; file < 8; ++file) word |= uint64_t{kRankLetters[squares[file] + 6]} << pattern.shift[file];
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

namespace {

// Whether the rook of the right is the outermost rook of its colour on its
// side of the king: no rook of that colour stands further out on the rank.
bool IsOutermostRook(const CPosition& position, int right) {
    const int rook = position.castlingRook[right];
    const int code = right < 2 ? ROOK : -ROOK;
    const int rank = rook & 56;
    const bool kingSide = (right & 1) == 0;
    for (int file = kingSide ? FileOf(rook) + 1 : 0; file < (kingSide ? 8 : FileOf(rook)); ++file)
        if (position.board[rank + file] == code) return false;
    return true;
}

// The en-passant field, after its blank.
inline char* WriteEnPassantField(const CPosition& position, char* p) {
    *p++ = ' ';
    if (position.epSquare >= 0 && position.epSquare <= 63) return WriteSquareText(p, position.epSquare);
    *p++ = '-';
    return p;
}

}  // namespace

// The castling field in X-FEN: the letters of standard FEN for a right of
// the outermost rook, the rook's file letter, upper case for white, for an
// inner one.
char* WriteChess960State(const CPosition& position, char* p) {
    static constexpr char kCastleLetters[] = "KQkq";
    *p++ = ' ';
    *p++ = position.whiteToMove ? 'w' : 'b';
    *p++ = ' ';
    char* const rights = p;
    for (int i = 0; i < 4; ++i) {
        if (!position.castling[i]) continue;
        if (IsOutermostRook(position, i))
            *p++ = kCastleLetters[i];
        else
            *p++ = static_cast<char>((i < 2 ? 'A' : 'a') + FileOf(position.castlingRook[i]));
    }
    if (p == rights) *p++ = '-';
    return WriteEnPassantField(position, p);
}

char* CPosition::WriteFenPosition(char* p) const {
    for (int rank = 7; rank >= 0; --rank) {
        p = WriteFenRank(board + rank * 8, p);
        if (rank > 0) *p++ = '/';
    }
    return WriteFenState(*this, p);
}

// The text is built in a buffer on the stack and appended in one piece.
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

// Reading FEN text.
namespace {

constexpr bool IsFenSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The text not read yet. Each field is read after the white space before it.
struct FenInput {
    const char* p;
    const char* end;

    bool AtEnd() const { return p == end; }
    void SkipSpace() {
        while (p != end && IsFenSpace(*p)) ++p;
    }
};

// The placement, from the eighth rank down, up to a blank. False for a
// character that names no piece or square, a piece past the h-file, or
// pieces that make no position: one king a side, at most eight pawns and
// sixteen pieces a side.
bool ReadPlacement(FenInput& in, int32_t (&board)[64], int32_t (&kings)[2]) {
    int counts[13] = {};
    in.SkipSpace();
    int rank = 7, file = 0;
    while (rank >= 0 && !in.AtEnd()) {
        const char c = *in.p;
        if (c == '/') {
            ++in.p;
            --rank;
            file = 0;
            continue;
        }
        if (c == ' ') break;
        if (file > 7) return false;
        ++in.p;
        if (c >= '1' && c <= '8') {
            file += c - '0';
            continue;
        }
        const int code = PieceCodeOfLetter(c);
        if (code == EMPTY) return false;
        const int square = rank * 8 + file;
        board[square] = code;
        ++counts[code + 6];
        if (code == KING) kings[1] = square;
        if (code == -KING) kings[0] = square;
        ++file;
    }

    int white = 0, black = 0;
    for (int type = PAWN; type <= KING; ++type) {
        white += counts[type + 6];
        black += counts[-type + 6];
    }
    if (counts[KING + 6] != 1 || counts[-KING + 6] != 1) return false;
    if (counts[PAWN + 6] > 8 || counts[-PAWN + 6] > 8) return false;
    return white <= 16 && black <= 16 && white + black <= 32;
}

// "w" or "b", in either case.
bool ReadSide(FenInput& in, bool& white) {
    in.SkipSpace();
    if (in.AtEnd()) return false;
    const char side = *in.p++;
    white = side == 'w' || side == 'W';
    return white || side == 'b' || side == 'B';
}

// The square of the rook that a Chess960 castling letter names, and the
// index of its right; -1 for a letter that names no rook. K and Q (k and q)
// name the outermost rook on that side of the king, a file letter the rook
// on that file (upper case for white): either on the colour's first rank,
// with the king there too.
int Chess960RookOf(char letter, const int32_t (&board)[64], const int32_t (&kings)[2], int& right) {
    const bool white = letter >= 'A' && letter <= 'Z';
    const int rank = white ? 0 : 56;
    const int king = kings[white ? 1 : 0];
    const int rook = white ? ROOK : -ROOK;
    if ((king & 56) != rank) return -1;
    const int kingFile = FileOf(king);
    const char upper = ToUpperAscii(letter);
    int square = -1;
    if (upper == 'K') {
        for (int file = 7; file > kingFile && square < 0; --file)
            if (board[rank + file] == rook) square = rank + file;
    } else if (upper == 'Q') {
        for (int file = 0; file < kingFile && square < 0; ++file)
            if (board[rank + file] == rook) square = rank + file;
    } else if (upper >= 'A' && upper <= 'H' && upper - 'A' != kingFile && board[rank + (upper - 'A')] == rook) {
        square = rank + (upper - 'A');
    }
    if (square < 0) return -1;
    right = (white ? 0 : 2) + (FileOf(square) > kingFile ? 0 : 1);
    return square;
}

// The castling field of Chess960, in X-FEN or Shredder-FEN: "-", or at most
// one right for each side of each king.
bool ReadChess960Rights(FenInput& in, const int32_t (&board)[64], const int32_t (&kings)[2], bool (&rights)[4],
                        int8_t (&rooks)[4]) {
    in.SkipSpace();
    if (!in.AtEnd() && *in.p == '-') {
        ++in.p;
        return true;
    }
    for (; !in.AtEnd() && !IsFenSpace(*in.p); ++in.p) {
        int right = 0;
        const int square = Chess960RookOf(*in.p, board, kings, right);
        if (square < 0 || rights[right]) return false;
        rights[right] = true;
        rooks[right] = static_cast<int8_t>(square);
    }
    return true;
}

// "-", or letters of "KQkq", each once and only with its king and rook in
// place.
bool ReadCastling(FenInput& in, const int32_t (&board)[64], bool (&rights)[4]) {
    static constexpr char kLetters[4] = {'K', 'Q', 'k', 'q'};
    static constexpr int kKingSquare[4] = {4, 4, 60, 60};
    static constexpr int kRookSquare[4] = {7, 0, 63, 56};
    in.SkipSpace();
    if (!in.AtEnd() && *in.p == '-') {
        ++in.p;
        return true;
    }
    for (; !in.AtEnd() && !IsFenSpace(*in.p); ++in.p) {
        const int index = static_cast<int>(std::find(kLetters, kLetters + 4, *in.p) - kLetters);
        if (index == 4 || rights[index]) return false;
        const int sign = index < 2 ? 1 : -1;
        if (board[kKingSquare[index]] != sign * KING || board[kRookSquare[index]] != sign * ROOK) return false;
        rights[index] = true;
    }
    return true;
}

// "-" or a square. Any square of the board is taken, even one that no pawn
// can just have passed: the record keeps it, and it is written out as given
// (deliberate).
bool ReadEnPassant(FenInput& in, int32_t& square) {
    square = -1;
    in.SkipSpace();
    if (in.AtEnd()) return true;
    if (*in.p == '-') {
        ++in.p;
        return true;
    }
    if (in.end - in.p < 2 || IsFenSpace(in.p[1])) return false;
    const char file = in.p[0], rank = in.p[1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
    square = (file - 'a') + (rank - '1') * 8;
    in.p += 2;
    return true;
}

// A run of digits, saturated however many digits it has; `absent` when the
// field is missing.
int32_t ReadCounter(FenInput& in, int32_t absent) {
    in.SkipSpace();
    if (in.AtEnd() || !IsDecimalDigit(*in.p)) return absent;
    return ReadDecimal(in.p, in.end, CPosition::kMaxCounter);
}

}  // namespace

bool CPosition::SetFromFen(const std::string& fen) { return SetFromFen(fen, false); }

bool CPosition::CastlingFieldNamesFiles(const std::string& fen) {
    FenInput in{fen.data(), fen.data() + fen.size()};
    int32_t scratchBoard[64] = {};
    int32_t kings[2] = {-1, -1};
    bool white = true;
    if (!ReadPlacement(in, scratchBoard, kings) || !ReadSide(in, white)) return false;
    in.SkipSpace();
    // A field that begins with "-" is that one character, as the readers
    // take it.
    if (!in.AtEnd() && *in.p == '-') return false;
    for (; !in.AtEnd() && !IsFenSpace(*in.p); ++in.p) {
        const char letter = ToLowerAscii(*in.p);
        if (letter >= 'a' && letter <= 'h') return true;
    }
    return false;
}

bool CPosition::SetFromFen(const std::string& fen, bool chess960Rules) {
    FenInput in{fen.data(), fen.data() + fen.size()};
    int32_t newBoard[64] = {};
    int32_t kings[2] = {-1, -1};
    bool white = true;
    bool rights[4] = {false, false, false, false};
    int8_t rooks[4] = {7, 0, 63, 56};
    int32_t ep = -1;
    if (!ReadPlacement(in, newBoard, kings) || !ReadSide(in, white)) return false;
    if (!(chess960Rules ? ReadChess960Rights(in, newBoard, kings, rights, rooks) : ReadCastling(in, newBoard, rights)))
        return false;
    if (!ReadEnPassant(in, ep)) return false;
    // A missing half-move clock is 0, a missing or zero full-move number 1.
    const int32_t clock = ReadCounter(in, 0);
    const int32_t fullMove = std::max(ReadCounter(in, 1), int32_t{1});

    std::memcpy(board, newBoard, sizeof board);
    SyncSquareSets();
    whiteToMove = white;
    std::copy(std::begin(rights), std::end(rights), castling);
    chess960 = chess960Rules;
    std::copy(std::begin(rooks), std::end(rooks), castlingRook);
    epSquare = ep;
    halfMoveClock = clock;
    fullMoveNumber = fullMove;
    kingSquare[0] = kings[0];
    kingSquare[1] = kings[1];
    return true;
}
