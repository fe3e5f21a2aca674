#include "pgn/lexer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pgn/blank_scan.h"
#include "pgn/symbol_scan.h"

namespace {

// Digits are the ASCII ones only; bytes 128..255 are none.
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Byte classes, as tables of 256 flags for CPgnStream::TakeWhile.
struct ByteClass {
    bool accept[256];
    template <typename Test>
    constexpr explicit ByteClass(Test test) : accept() {
        for (int c = 0; c < 256; ++c) accept[c] = test(c);
    }
};
constexpr ByteClass kSymbolBytes(IsSymbolCharacter);
constexpr ByteClass kDigitBytes(IsDigit);
constexpr ByteClass kPlainStringBytes(IsPlainStringCharacter);
constexpr ByteClass kLineCommentBytes([](int c) { return c != '\r' && c != '\n'; });
constexpr ByteClass kBraceCommentBytes([](int c) { return c != '}'; });

// The token that a character makes by itself: one of the one-character
// tokens, or tokOther for a character that fits no rule.
constexpr PgnTokenType CharacterToken(int c) {
    switch (c) {
        case '(':
            return tokLeftParen;
        case ')':
            return tokRightParen;
        case '[':
            return tokLeftBracket;
        case ']':
            return tokRightBracket;
        case '<':
            return tokLeftAngle;
        case '>':
            return tokRightAngle;
        case '.':
            return tokPeriod;
        case '*':
            return tokResult;
        default:
            return tokOther;
    }
}
// The same as a table, for the one look-up per token.
struct CharacterTokens {
    PgnTokenType type[256];
    constexpr CharacterTokens() : type() {
        for (int c = 0; c < 256; ++c) type[c] = CharacterToken(c);
    }
};
constexpr CharacterTokens kCharacterTokens;

constexpr bool EndsLine(int c) { return c == -1 || c == '\r' || c == '\n'; }

// After the digit `first`: the number of digits in `rest` that make, with
// it, an integer token (a move number) ending inside `rest`; npos when the
// digits may go on past `rest`, or when they may begin a result or castling
// with zeros ("1-0", "1/2-1/2", "0-0"), which the ordinary reading takes.
[[gnu::always_inline]] inline std::size_t MoveNumberRest(int first, std::string_view rest) {
    std::size_t n = 0;
    while (n < rest.size() && IsDigit(static_cast<unsigned char>(rest[n]))) ++n;
    if (n == rest.size()) return std::string_view::npos;
    if ((first == '0' || first == '1') && n == 0 && (rest[0] == '-' || rest[0] == '/')) return std::string_view::npos;
    return n;
}

}  // namespace

PgnTokenType CPgnLexer::NextToken(bool skipNewlines) {
    if (m_bTokenPushedBack) {
        m_bTokenPushedBack = false;
        return m_nTokenType;
    }
    const int c = SkipToToken(skipNewlines);
    StartText();
    // Symbols (moves) and integers (move numbers), most tokens of a game,
    // before the rest.
    if (IsSymbolStart(c))
        m_nTokenType = ReadSymbol(c);
    else if (IsDigit(c))
        m_nTokenType = ReadNumberOrResult(c);
    else
        m_nTokenType = ReadPunctuation(c);
    return m_nTokenType;
}

PgnTokenType CPgnLexer::NextMovetextToken() {
    if (!m_bTokenPushedBack) {
        const PgnTokenType fast = ReadBufferedMoveText();
        if (fast != tokOther) return fast;
    }
    for (;;) {
        if (m_bTokenPushedBack) {
            m_bTokenPushedBack = false;
            if (m_nTokenType != tokInteger && m_nTokenType != tokPeriod) return m_nTokenType;
        }
        const int c = SkipToToken(true);
        if (IsSymbolStart(c)) {
            StartText();
            return m_nTokenType = ReadSymbol(c);
        }
        if (c == '.' || (IsDigit(c) && SkipMoveNumber(c))) continue;
        StartText();
        m_nTokenType = IsDigit(c) ? ReadNumberOrResult(c) : ReadPunctuation(c);
        if (m_nTokenType != tokInteger && m_nTokenType != tokPeriod) return m_nTokenType;
    }
}

// The common case of NextMovetextToken, read straight from the buffer: blanks
// and line ends, periods and move numbers passed over, then a symbol that
// ends in the buffer. tokSymbol when it read one; tokOther, having passed
// over only what it could, for anything else (a result, castling with
// zeros, a "%" that may begin an escape line, the buffer's end), which the
// ordinary reading takes from there.
[[gnu::always_inline]] inline PgnTokenType CPgnLexer::ReadBufferedMoveText() {
    const std::string_view buffered = m_pStream->Buffered();
    const char* const begin = buffered.data();
    const char* const end = begin + buffered.size();
    const char* p = begin;
    for (;;) {
        while (p != end && static_cast<unsigned char>(*p) <= ' ') ++p;
        if (p == end) break;
        const int c = static_cast<unsigned char>(*p);
        if (c == '.') {
            ++p;
            continue;
        }
        if (IsDigit(c)) {
            const std::size_t n = MoveNumberRest(c, std::string_view(p + 1, static_cast<std::size_t>(end - p - 1)));
            if (n == std::string_view::npos) break;
            p += 1 + n;
            continue;
        }
        if (!IsSymbolStart(c)) break;
        const std::size_t n = SymbolRunLength(std::string_view(p + 1, static_cast<std::size_t>(end - p - 1)));
        if (p + 1 + n == end) break;
        if (n < 16 && end - p >= 16) {
            std::memcpy(m_aShortText, p, 16);
            m_nShortLength = n + 1;
            m_bShortText = true;
        } else {
            m_bShortText = false;
            m_strToken.assign(p, n + 1);
        }
        m_pStream->TakeBuffered(static_cast<std::size_t>(p + 1 + n - begin));
        return m_nTokenType = tokSymbol;
    }
    m_pStream->TakeBuffered(static_cast<std::size_t>(p - begin));
    return tokOther;
}

// After a digit: passes over the integer it begins, when its digits end in
// the buffer and it can be no result and no castling ("1-0", "0-0"). False,
// with nothing more read, for the ordinary reading to decide.
[[gnu::always_inline]] inline bool CPgnLexer::SkipMoveNumber(int first) {
    const std::size_t n = MoveNumberRest(first, m_pStream->Buffered());
    if (n == std::string_view::npos) return false;
    m_pStream->TakeBuffered(n);
    return true;
}

// Passes over the blanks before a token (every character 0..32 with
// skipNewlines) and over escape lines, and reads the token's first character.
// An escape line is no token at all: the token, if any, begins on a later
// line.
[[gnu::always_inline]] inline int CPgnLexer::SkipToToken(bool skipNewlines) {
    CPgnStream& stream = *m_pStream;
    for (;;) {
        int c = stream.NextChar();
        if (skipNewlines) {
            while (c >= 0 && c <= ' ') c = stream.NextChar();
        } else {
            while (IsBlank(c)) c = stream.NextChar();
        }
        if (c != '%' || !stream.IsLineStart()) return c;
        SkipEscapeLine();
    }
}

// After a letter: the symbol it begins.
[[gnu::always_inline]] inline PgnTokenType CPgnLexer::ReadSymbol(int first) {
    const std::string_view buffered = m_pStream->Buffered();
    const std::size_t n = SymbolRunLength(buffered);
    if (n < 16 && buffered.size() >= 16) {
        // Nearly every symbol ends among 16 buffered bytes: its letter and
        // the rest go into the text in one copy of a bounded size.
        char text[17];
        text[0] = static_cast<char>(first);
        std::memcpy(text + 1, buffered.data(), 16);
        m_strToken.append(text, n + 1);
        m_pStream->TakeBuffered(n);
    } else {
        m_strToken.push_back(static_cast<char>(first));
        TakeSymbolRun(buffered, n);
    }
    return tokSymbol;
}

// Appends the symbol characters that follow; the first other one is left
// unread.
void CPgnLexer::ReadSymbolRest() {
    const std::string_view buffered = m_pStream->Buffered();
    TakeSymbolRun(buffered, SymbolRunLength(buffered));
}

// Appends the run of n symbol characters that begins the buffered bytes, and
// reads on when the run reaches the buffer's end (or nothing is buffered).
void CPgnLexer::TakeSymbolRun(std::string_view buffered, std::size_t n) {
    m_strToken.append(buffered.data(), n);
    m_pStream->TakeBuffered(n);
    if (n == buffered.size()) TakeRun(kSymbolBytes.accept);
}

PgnTokenType CPgnLexer::ReadNumberOrResult(int first) {
    if (first == '0' || first == '1') {
        // A look at the next character first.
        const int next = m_pStream->PeekChar();
        if (first == '0' && next == '-' && ReadTail("-1")) {
            m_strToken = "0-1";
            return tokResult;
        }
        if (first == '1' && next == '-' && ReadTail("-0")) {
            m_strToken = "1-0";
            return tokResult;
        }
        if (first == '1' && next == '/' && ReadTail("/2-1/2")) {
            m_strToken = "1/2-1/2";
            return tokResult;
        }
        // Castling written with zeros ("0-0", "0-0-0", with any suffix) is
        // one move text, read on as a symbol.
        if (first == '0' && next == '-' && ReadTail("-0")) {
            m_strToken = "0-0";
            ReadSymbolRest();
            return tokSymbol;
        }
    }
    m_strToken.push_back(static_cast<char>(first));
    ReadDigits();
    return tokInteger;
}

// A token that begins with any other character: a line end, the end of the
// input, a glyph, a string, a comment, or a token of one character.
[[gnu::always_inline]] inline PgnTokenType CPgnLexer::ReadPunctuation(int first) {
    switch (first) {
        case -1:
            return tokEndOfInput;
        case '\r':
            if (m_pStream->GetChar() != '\n') m_pStream->Unget();
            return tokEndOfLine;
        case '\n':
            return tokEndOfLine;
        case '!':
        case '?':
            ReadSuffixGlyph(first);
            return tokNag;
        case '$':
            return ReadNag();
        case '"':
            ReadString();
            return tokString;
        case ';':
            ReadLineComment();
            return tokComment;
        case '{':
            ReadBraceComment();
            return tokComment;
        default:
            m_strToken.push_back(static_cast<char>(first));
            return kCharacterTokens.type[first];
    }
}

// Reads characters while they match tail. On a full match they are consumed;
// otherwise every character read (the matching ones and the one that failed)
// is pushed back. Tails are at most six characters, well within the ring.
bool CPgnLexer::ReadTail(const char* tail) {
    int read = 0;
    for (; *tail != '\0'; ++tail) {
        const int c = m_pStream->GetChar();
        ++read;
        if (c != static_cast<unsigned char>(*tail)) {
            while (read-- > 0) m_pStream->Unget();
            return false;
        }
    }
    return true;
}

// Appends the digits that follow; the first non-digit is pushed back.
void CPgnLexer::ReadDigits() { TakeRun(kDigitBytes.accept); }

void CPgnLexer::TakeRun(const bool (&accept)[256]) {
    if (m_bKeepText) [[likely]] {
        m_pStream->TakeWhileBuffered(accept, m_strToken);
        return;
    }
    CPgnStream& stream = *m_pStream;
    for (;;) {
        const std::string_view buffered = stream.Buffered();
        std::size_t n = 0;
        while (n < buffered.size() && accept[static_cast<unsigned char>(buffered[n])]) ++n;
        stream.TakeBuffered(n);
        if (n < buffered.size()) return;  // at the refused character
        // At the buffer's end, or with nothing buffered: one character.
        const int c = stream.GetChar();
        if (c < 0 || !accept[c]) {
            stream.Unget();
            return;
        }
    }
}

// After "!" or "?": the glyph number of the move-suffix glyph, with the
// second "!" or "?" of a pair. ! 1, ? 2, !! 3, ?? 4, !? 5, ?! 6.
void CPgnLexer::ReadSuffixGlyph(int first) {
    const int next = m_pStream->PeekChar();
    if (next == '!')
        m_strToken.push_back(first == '!' ? '3' : '6');
    else if (next == '?')
        m_strToken.push_back(first == '!' ? '5' : '4');
    else
        m_strToken.push_back(first == '!' ? '1' : '2');
    if (next == '!' || next == '?') m_pStream->GetChar();
}

// After "$": a glyph's digits, or "$" alone as tokOther.
PgnTokenType CPgnLexer::ReadNag() {
    const int c = m_pStream->GetChar();
    if (!IsDigit(c)) {
        m_pStream->Unget();
        m_strToken.push_back('$');
        return tokOther;
    }
    m_strToken.push_back(static_cast<char>(c));
    ReadDigits();
    return tokNag;
}

// After the opening quote. A backslash takes the next character literally; a
// control character becomes a blank. A line end or the end of the input ends
// an unterminated string and is pushed back, so the next token sees it.
void CPgnLexer::ReadString() {
    CPgnStream& stream = *m_pStream;
    for (;;) {
        TakeRun(kPlainStringBytes.accept);
        int c = stream.GetChar();
        if (c == '"') return;
        const bool escaped = c == '\\';
        if (escaped) c = stream.GetChar();
        if (EndsLine(c)) {
            // A string holds no line end: it was opened on this line.
            if (c < 0) NoteUnclosed(OpenAtEnd::kString, GetLine());
            stream.Unget();
            return;
        }
        if (c < ' ' && !escaped) c = ' ';
        if (m_bKeepText) m_strToken.push_back(static_cast<char>(c));
    }
}

// After ";": everything up to the line end, which is consumed (of a CR LF pair
// only the CR).
void CPgnLexer::ReadLineComment() {
    TakeRun(kLineCommentBytes.accept);
    m_pStream->GetChar();
}

// After "{": everything up to "}", which is consumed, or to the end of the
// input. Braces do not nest; line ends stay in the text.
void CPgnLexer::ReadBraceComment() {
    if (!m_bKeepText) {
        const int opened = GetLine();
        TakeRun(kBraceCommentBytes.accept);
        if (m_pStream->GetChar() < 0) NoteUnclosed(OpenAtEnd::kComment, opened);
        return;
    }
    m_pStream->TakeWhileBuffered(kBraceCommentBytes.accept, m_strToken);
    if (m_pStream->GetChar() >= 0) [[likely]]
        return;
    // Every line end of the comment is in its text.
    const auto lineEnds = std::count(m_strToken.begin(), m_strToken.end(), '\n');
    NoteUnclosed(OpenAtEnd::kComment, static_cast<int>(GetLine() - lineEnds));
}

// After a character: whether it begins a byte-order mark, which is then read
// to its end. Otherwise nothing more is read.
bool CPgnLexer::ReadByteOrderMark(int first) {
    return first == static_cast<unsigned char>(kByteOrderMark[0]) && ReadTail(kByteOrderMark.data() + 1);
}

// After a "%" that begins a line: the rest of the line and its line end (LF,
// CR LF or CR) are passed over. The line feed is still counted as a line.
void CPgnLexer::SkipEscapeLine() {
    CPgnStream& stream = *m_pStream;
    int c;
    do c = stream.GetChar();
    while (c != '\n' && c != '\r' && c != -1);
    if (c == '\r' && stream.GetChar() != '\n') stream.Unget();
}

bool CPgnLexer::SkipBetweenGames() {
    CPgnStream& stream = *m_pStream;
    // A byte-order mark leaves the line start as it was: a "%" right after
    // one at the start of a line still begins an escape line.
    bool markAtLineStart = false;
    for (;;) {
        if (SkipBufferedBetweenGames(markAtLineStart)) continue;
        const int c = stream.GetChar();
        if (c == -1) break;
        const bool lineStart = markAtLineStart || stream.IsLineStart();
        markAtLineStart = false;
        if (c <= ' ') continue;
        if (c == '%' && lineStart) {
            SkipEscapeLine();
            continue;
        }
        if (ReadByteOrderMark(c)) {
            markAtLineStart = lineStart;
            continue;
        }
        stream.Unget();
        break;
    }
    return !stream.IsEof();
}

// The loop of SkipBetweenGames over the stream's buffer: blanks 16 bytes at a
// time, escape lines and byte-order marks that end in the buffer. True when
// the whole buffer was passed over, for the loop to go on once it is
// refilled; false, having taken what it passed over, at the first byte that
// it leaves to the loop (any that ends the skip, or a piece that the
// buffer's end cuts).
bool CPgnLexer::SkipBufferedBetweenGames(bool& markAtLineStart) {
    CPgnStream& stream = *m_pStream;
    const std::string_view buffered = stream.Buffered();
    if (buffered.empty()) return false;
    const char* const begin = buffered.data();
    const char* const end = begin + buffered.size();
    auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    const char* p = begin;
    for (;;) {
        const char* const blanks = p;
        p += BlankRunLength(p, end);
        if (p != blanks) markAtLineStart = false;
        if (p == end) {
            stream.TakeBuffered(static_cast<std::size_t>(p - begin));
            // Refilled, unless the input ends: the loop then reads its end.
            return !stream.IsEof();
        }
        const bool lineStart = markAtLineStart || (p == begin ? stream.IsAtLineStart() : isLineEnd(p[-1]));
        if (*p == '%' && lineStart) {
            // An escape line and its line end (LF, CR LF or CR), when they
            // stand in the buffer.
            const char* q = p + 1;
            while (q != end && !isLineEnd(*q)) ++q;
            if (q == end || (*q == '\r' && q + 1 == end)) break;
            q += *q == '\r' && q[1] == '\n' ? 2 : 1;
            markAtLineStart = false;
            p = q;
            continue;
        }
        if (std::string_view(p, static_cast<std::size_t>(end - p)).starts_with(kByteOrderMark)) {
            markAtLineStart = lineStart;
            p += kByteOrderMark.size();
            continue;
        }
        break;
    }
    stream.TakeBuffered(static_cast<std::size_t>(p - begin));
    return false;
}

void CPgnLexer::SkipToTagLine() {
    const CTextDropped dropped(*this);
    if (m_bTokenPushedBack) {
        m_bTokenPushedBack = false;
        if (m_nTokenType == tokLeftBracket) {
            m_bTokenPushedBack = true;
            return;
        }
    }
    // Only blanks, tabs and byte-order marks stand before the next token on
    // its line.
    bool lineStart = m_pStream->IsAtLineStart();
    for (;;) {
        switch (SkipBufferedToTagLine(lineStart)) {
            case BufferedTagLineSkip::kFound:
                return;
            case BufferedTagLineSkip::kPassedOver:
                if (!m_pStream->IsEof()) continue;
                break;
            case BufferedTagLineSkip::kOneToken:
                break;
        }
        const PgnTokenType type = NextToken(false);
        if (type == tokEndOfInput) return;
        if (type == tokLeftBracket && lineStart) {
            m_pStream->Unget();  // the "[" is the only character of its token
            return;
        }
        // A byte-order mark reads as three tokOther; it counts as a blank.
        if (type == tokOther && lineStart && ReadByteOrderMark(static_cast<unsigned char>(m_strToken[0]))) continue;
        // A line end, or a ";" comment that took its line end with it.
        lineStart = m_pStream->IsAtLineStart();
    }
}

namespace {

// The bytes at which the token reading of SkipToTagLine can change whether
// the next token begins a line, or can hide a "[": line ends, comments,
// strings, escape lines, the "[" itself, and the first byte of a byte-order
// mark. Every other byte is a blank or in a token that ends no line.
constexpr bool IsTagLineSkipStop(unsigned char c) {
    return c == '\n' || c == '\r' || c == '{' || c == '"' || c == ';' || c == '%' || c == '[' || c == 0xEF;
}

// The number of bytes from p on, up to end, that are no such stop.
inline std::size_t TagLineSkipRun(const char* p, const char* end) {
    const char* q = p;
#if defined(__SSE2__)
    for (; end - q >= 16; q += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(is('\n'), is('\r')), _mm_or_si128(is('{'), is('"'))),
                         _mm_or_si128(_mm_or_si128(is(';'), is('%')), _mm_or_si128(is('['), is('\xEF'))));
        const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (found != 0) return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(std::countr_zero(found));
    }
#endif
    while (q != end && !IsTagLineSkipStop(static_cast<unsigned char>(*q))) ++q;
    return static_cast<std::size_t>(q - p);
}

}  // namespace

// The token reading of SkipToTagLine over the stream's buffer, for what
// ends in it. `lineStart` is whether the next token begins its line, as the
// loop keeps it. kFound with the "[" of a tag line left unread; kPassedOver
// when the whole buffer was passed over; kOneToken, having taken what it
// passed over, where the next token is for the loop to read (one that the
// buffer's end cuts, or the end of the input).
CPgnLexer::BufferedTagLineSkip CPgnLexer::SkipBufferedToTagLine(bool& lineStart) {
    CPgnStream& stream = *m_pStream;
    const std::string_view buffered = stream.Buffered();
    if (buffered.empty()) return BufferedTagLineSkip::kOneToken;
    const char* const begin = buffered.data();
    const char* const end = begin + buffered.size();
    auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    auto take = [&](const char* to) { stream.TakeBuffered(static_cast<std::size_t>(to - begin)); };
    const char* p = begin;
    for (;;) {
        if (lineStart) {
            // Blanks and tabs before the first token of the line.
            while (p != end && IsBlank(*p)) ++p;
            if (p != end && !IsTagLineSkipStop(static_cast<unsigned char>(*p))) lineStart = false;
        }
        p += TagLineSkipRun(p, end);
        if (p == end) {
            take(p);
            return BufferedTagLineSkip::kPassedOver;
        }
        switch (static_cast<unsigned char>(*p)) {
            case '\n':
                ++p;
                lineStart = true;
                continue;
            case '\r':
                // CR LF is one line end.
                if (p + 1 == end) break;
                p += p[1] == '\n' ? 2 : 1;
                lineStart = true;
                continue;
            case '[':
                if (lineStart) {
                    take(p);
                    return BufferedTagLineSkip::kFound;
                }
                ++p;
                continue;
            case '%': {
                // An escape line, where the "%" begins the line; it takes its
                // line end with it and leaves the line start as it was.
                if (!(p == begin ? stream.IsAtLineStart() : isLineEnd(p[-1]))) {
                    ++p;
                    lineStart = false;
                    continue;
                }
                const char* q = p + 1;
                while (q != end && !isLineEnd(*q)) ++q;
                if (q == end || (*q == '\r' && q + 1 == end)) break;
                p = q + (*q == '\r' && q[1] == '\n' ? 2 : 1);
                continue;
            }
            case ';': {
                // To the line end, which it takes (of CR LF, the CR).
                const char* q = p + 1;
                while (q != end && !isLineEnd(*q)) ++q;
                if (q == end) break;
                p = q + 1;
                lineStart = true;
                continue;
            }
            case '{': {
                const void* close = std::memchr(p + 1, '}', static_cast<std::size_t>(end - p - 1));
                if (close == nullptr) break;
                p = static_cast<const char*>(close) + 1;
                lineStart = false;
                continue;
            }
            case '"': {
                // To the closing quote, or up to a line end, which a string
                // does not take; a backslash takes the next byte as it is,
                // unless that is a line end.
                const char* q = p + 1;
                while (q != end && *q != '"' && !isLineEnd(*q))
                    q += *q == '\\' && q + 1 != end && !isLineEnd(q[1]) ? 2 : 1;
                if (q == end) break;
                p = *q == '"' ? q + 1 : q;
                lineStart = false;
                continue;
            }
            default:
                // The first byte of a byte-order mark, a blank where it
                // begins a line's tokens.
                if (end - p < 3) break;
                if (lineStart && std::string_view(p, 3) == kByteOrderMark) {
                    p += 3;
                    continue;
                }
                ++p;
                lineStart = false;
                continue;
        }
        take(p);
        return BufferedTagLineSkip::kOneToken;
    }
}
