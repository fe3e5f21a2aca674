#include "pgn/lexer.h"

#include <cstring>

#include "pgn/symbol_scan.h"

namespace {

// Letters and digits are the ASCII ones only; bytes 128..255 are neither.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }


// Byte classes, as tables of 256 flags for CPgnStream::TakeWhile.
struct ByteClass {
    bool accept[256];
    template <typename Test>
    constexpr explicit ByteClass(Test test) : accept() {
        for (int c = 0; c < 256; ++c) accept[c] = test(c);
    }
};
constexpr ByteClass kSymbolBytes(IsSymbolCharacter);
constexpr ByteClass kDigitBytes([](int c) { return c >= '0' && c <= '9'; });
// What a string takes as it stands: no quote, backslash or control character.
constexpr ByteClass kPlainStringBytes([](int c) { return c >= ' ' && c != '"' && c != '\\'; });
constexpr ByteClass kLineCommentBytes([](int c) { return c != '\r' && c != '\n'; });
constexpr ByteClass kBraceCommentBytes([](int c) { return c != '}'; });

bool EndsLine(int c) { return c == -1 || c == '\r' || c == '\n'; }

}  // namespace

PgnTokenType CPgnLexer::NextToken(bool skipNewlines) {
    if (m_bTokenPushedBack) {
        m_bTokenPushedBack = false;
        return m_nTokenType;
    }
    CPgnStream& stream = *m_pStream;
    int c = stream.NextChar();
    for (;;) {
        if (skipNewlines) {
            while (c >= 0 && c <= ' ') c = stream.NextChar();
        } else {
            while (c == ' ' || c == '\t') c = stream.NextChar();
        }
        // An escape line is no token at all: the token, if any, begins on a
        // later line.
        if (c != '%' || !stream.IsLineStart()) break;
        SkipEscapeLine();
        c = stream.NextChar();
    }

    m_strToken.clear();
    PgnTokenType type;
    // Symbols (moves) and integers (move numbers), most tokens of a game,
    // before the table of the others.
    if (IsLetter(c)) {
        // A symbol that ends within the 16 buffered bytes after its letter
        // goes into the text in one piece, letter and all.
        const std::string_view buffered = stream.Buffered();
        if (buffered.size() >= 16) {
            const std::size_t n = SymbolRunIn16(buffered.data());
            if (n < 16) {
                char text[17];
                text[0] = static_cast<char>(c);
                std::memcpy(text + 1, buffered.data(), 16);
                m_strToken.append(text, n + 1);
                stream.TakeBuffered(n);
                m_nTokenType = tokSymbol;
                return tokSymbol;
            }
        }
        m_strToken.push_back(static_cast<char>(c));
        ReadSymbol();
        m_nTokenType = tokSymbol;
        return tokSymbol;
    }
    if (IsDigit(c)) {
        m_nTokenType = ReadNumberOrResult(c);
        return m_nTokenType;
    }
    switch (c) {
        case -1:
            type = tokEndOfInput;
            break;
        case '\n':
            type = tokEndOfLine;
            break;
        case '\r':
            if (stream.GetChar() != '\n') stream.Unget();
            type = tokEndOfLine;
            break;
        case '!':
        case '?': {
            // ! 1, ? 2, !! 3, ?? 4, !? 5, ?! 6
            const int next = stream.PeekChar();
            if (next == '!')
                m_strToken.push_back(c == '!' ? '3' : '6');
            else if (next == '?')
                m_strToken.push_back(c == '!' ? '5' : '4');
            else
                m_strToken.push_back(c == '!' ? '1' : '2');
            if (next == '!' || next == '?') stream.GetChar();
            type = tokNag;
            break;
        }
        case '"':
            ReadString();
            type = tokString;
            break;
        case '$':
            c = stream.GetChar();
            if (IsDigit(c)) {
                m_strToken.push_back(static_cast<char>(c));
                ReadDigits();
                type = tokNag;
            } else {
                stream.Unget();
                m_strToken.push_back('$');
                type = tokOther;
            }
            break;
        // A one-character token is its character.
        case '(': m_strToken.push_back('('); type = tokLeftParen; break;
        case ')': m_strToken.push_back(')'); type = tokRightParen; break;
        case '[': m_strToken.push_back('['); type = tokLeftBracket; break;
        case ']': m_strToken.push_back(']'); type = tokRightBracket; break;
        case '<': m_strToken.push_back('<'); type = tokLeftAngle; break;
        case '>': m_strToken.push_back('>'); type = tokRightAngle; break;
        case '.': m_strToken.push_back('.'); type = tokPeriod; break;
        case '*': m_strToken.push_back('*'); type = tokResult; break;
        case ';':
            ReadLineComment();
            type = tokComment;
            break;
        case '{':
            ReadBraceComment();
            type = tokComment;
            break;
        default:
            m_strToken.push_back(static_cast<char>(c));
            type = tokOther;
            break;
    }
    m_nTokenType = type;
    return type;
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
            ReadSymbol();
            return tokSymbol;
        }
    }
    m_strToken.push_back(static_cast<char>(first));
    ReadDigits();
    return tokInteger;
}

// Appends the digits that follow; the first non-digit is pushed back.
void CPgnLexer::ReadDigits() { m_pStream->TakeWhileBuffered(kDigitBytes.accept, m_strToken); }

// Appends the symbol characters that follow; the first other one is pushed back.
// A symbol that ends within 16 bytes of the buffer is found in one step.
void CPgnLexer::ReadSymbol() {
    const std::string_view buffered = m_pStream->Buffered();
    if (buffered.size() >= 16) {
        const std::size_t n = SymbolRunIn16(buffered.data());
        if (n < 16) {
            m_strToken.append(buffered.data(), n);
            m_pStream->TakeBuffered(n);
            return;
        }
    }
    m_pStream->TakeWhileBuffered(kSymbolBytes.accept, m_strToken);
}

// After the opening quote. A backslash takes the next character literally; a
// control character becomes a blank. A line end or the end of the input ends
// an unterminated string and is pushed back, so the next token sees it.
void CPgnLexer::ReadString() {
    CPgnStream& stream = *m_pStream;
    for (;;) {
        stream.TakeWhileBuffered(kPlainStringBytes.accept, m_strToken);
        int c = stream.GetChar();
        if (c == '"') return;
        if (EndsLine(c)) {
            stream.Unget();
            return;
        }
        if (c < ' ') {
            c = ' ';
        } else if (c == '\\') {
            c = stream.GetChar();
            if (EndsLine(c)) {
                stream.Unget();
                return;
            }
        }
        m_strToken.push_back(static_cast<char>(c));
    }
}

// After ";": everything up to the line end, which is consumed (of a CR LF pair
// only the CR).
void CPgnLexer::ReadLineComment() {
    m_pStream->TakeWhileBuffered(kLineCommentBytes.accept, m_strToken);
    m_pStream->GetChar();
}

bool CPgnLexer::SkipBetweenGames() {
    CPgnStream& stream = *m_pStream;
    // A byte-order mark leaves the line start as it was: a "%" right after
    // one at the start of a line still begins an escape line.
    bool markAtLineStart = false;
    for (;;) {
        const int c = stream.GetChar();
        if (c == -1) break;
        const bool lineStart = markAtLineStart || stream.IsLineStart();
        markAtLineStart = false;
        if (c <= ' ') continue;
        if (c == '%' && lineStart) {
            SkipEscapeLine();
            continue;
        }
        if (c == 0xEF) {
            const int second = stream.GetChar();
            if (second == 0xBB) {
                const int third = stream.GetChar();
                if (third == 0xBF) {
                    markAtLineStart = lineStart;
                    continue;
                }
                stream.Unget();
            }
            stream.Unget();  // the end of the input too, which the ring holds as well
        }
        stream.Unget();
        break;
    }
    return !stream.IsEof();
}

void CPgnLexer::SkipToTagLine() {
    if (m_bTokenPushedBack) {
        m_bTokenPushedBack = false;
        if (m_nTokenType == tokLeftBracket) {
            m_bTokenPushedBack = true;
            return;
        }
    }
    CPgnStream& stream = *m_pStream;
    // Only blanks, tabs and byte-order marks seen since the line began.
    bool blank = stream.IsAtLineStart();
    for (;;) {
        const int c = stream.GetChar();
        switch (c) {
            case -1:
                return;
            case '\n':
            case '\r':
                blank = true;
                break;
            case ' ':
            case '\t':
                break;
            case '[':
                if (blank) {
                    stream.Unget();
                    return;
                }
                break;
            case '%':
                if (blank && stream.IsLineStart()) {
                    SkipEscapeLine();
                    break;  // the next line begins
                }
                blank = false;
                break;
            case '{':
                ReadBraceComment();
                m_strToken.clear();
                blank = false;
                break;
            case ';':
                // To the line end, which the comment takes with it.
                ReadLineComment();
                m_strToken.clear();
                blank = true;
                break;
            case '"':
                SkipString();
                blank = false;
                break;
            case 0xEF: {
                const int second = stream.GetChar();
                if (second == 0xBB) {
                    const int third = stream.GetChar();
                    if (third == 0xBF) break;  // a byte-order mark is blank
                    stream.Unget();
                }
                stream.Unget();
                blank = false;
                break;
            }
            default:
                blank = false;
                break;
        }
    }
}

// A string token, without keeping its text: up to the closing quote, or to
// the line end or the end of the input, which are left unread.
void CPgnLexer::SkipString() {
    CPgnStream& stream = *m_pStream;
    for (;;) {
        int c = stream.GetChar();
        if (c == '"') return;
        if (c == '\\') c = stream.GetChar();
        if (EndsLine(c)) {
            stream.Unget();
            return;
        }
    }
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

// After "{": everything up to "}", which is consumed, or to the end of the
// input. Braces do not nest; line ends stay in the text.
void CPgnLexer::ReadBraceComment() {
    m_pStream->TakeWhileBuffered(kBraceCommentBytes.accept, m_strToken);
    m_pStream->GetChar();
}
