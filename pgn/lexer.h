// CPgnLexer: splits the characters of a CPgnStream into PGN tokens.
//
// Each token has a type and a text (see PgnTokenType). The tokenizer applies
// the character rules of PGN itself: string escapes, the move-suffix glyphs
// "!" "?" "!!" "??" "!?" "?!" turned into their glyph numbers, the result
// texts, and both comment forms. It knows no chess: a move is a symbol.
//
// A line whose first character is "%" (an escape line) is passed over
// wherever a token may begin, line end included. "0-0" and "0-0-0", castling
// written with zeros, are one symbol each, and "0-1" stays a result.
//
// Every sequence of characters yields tokens; nothing is an error. Characters
// that fit no rule are tokOther, an unterminated string ends at the end of its
// line, an unterminated brace comment at the end of the input, and the end of
// the input is a token returned again on every later call. Tokens of any
// length are read in linear time without recursion. A comment or string that
// the end of the input cuts off is noted (GetUnclosed), for its reader to
// report.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pgn/stream.h"

enum PgnTokenType : int {
    tokString = 0,        // "..." : the characters between the quotes, escapes resolved
    tokInteger = 1,       // decimal digits
    tokSymbol = 2,        // a letter, then letters, digits and _ + # = : -
    tokPeriod = 3,        // .
    tokLeftBracket = 4,   // [
    tokRightBracket = 5,  // ]
    tokLeftParen = 6,     // (
    tokRightParen = 7,    // )
    tokLeftAngle = 8,     // <
    tokRightAngle = 9,    // >
    tokNag = 10,          // $n or a move-suffix glyph: the glyph number, without "$"
    tokComment = 11,      // {...} or ; to the end of the line: the contents
    tokResult = 12,       // * 1-0 0-1 1/2-1/2
    tokOther = 13,        // any other single character
    tokEndOfLine = 14,    // a line end, only when line ends are not skipped; empty
    tokEndOfInput = 15,   // the end of the input; empty
};

// What the end of the input left open: a brace comment or a string without
// its closing character, or a tag pair without its "]" (see CPgnParser).
enum class OpenAtEnd { kNone, kComment, kString, kTagPair };

struct UnclosedAtEnd {
    OpenAtEnd what = OpenAtEnd::kNone;
    int line = 0;  // the line on which it was opened
};

// The blanks before a token when line ends are tokens: the space and the tab.
constexpr bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// What a string takes as it stands: any character but the quote, the
// backslash and the control characters. The loader's reading of a plain tag
// value straight from the buffer keeps to the same rule.
constexpr bool IsPlainStringCharacter(int c) { return c >= ' ' && c != '"' && c != '\\'; }

class CPgnLexer {
public:
    // The stream is not owned. Nothing is read at construction.
    explicit CPgnLexer(CPgnStream* stream) : m_pStream(stream) {}

    // Reads the next token and returns its type. With skipNewlines, every
    // character 0..32 before it is skipped and line ends are no tokens;
    // without it only blanks and tabs are skipped, and each line end (LF, CR
    // or CR LF) is a tokEndOfLine.
    PgnTokenType NextToken(bool skipNewlines);
    // NextToken(true) for a reader of movetext to which move numbers mean
    // nothing: integers and periods are passed over (a pushed-back one too),
    // every other token is returned as NextToken(true) returns it.
    PgnTokenType NextMovetextToken();
    // The next NextToken returns the current token again without reading.
    void UngetToken() { m_bTokenPushedBack = true; }
    // Whether a token is pushed back, and whether it is a "[".
    bool HasTokenPushedBack() const { return m_bTokenPushedBack; }
    bool HasBracketPushedBack() const { return m_bTokenPushedBack && m_nTokenType == tokLeftBracket; }
    const std::string& GetText() const {
        if (m_bShortText) {
            m_strToken.assign(m_aShortText, m_nShortLength);
            m_bShortText = false;
        }
        return m_strToken;
    }
    // The same text, valid until the next token is read.
    std::string_view GetTextView() const {
        return m_bShortText ? std::string_view(m_aShortText, m_nShortLength) : std::string_view(m_strToken);
    }
    // The line on which the last character read stands.
    int GetLine() const { return m_pStream->GetLine(); }

    // What the end of the input has cut off, once it has: the comment or
    // string that it ended, or what the reader of the tokens noted there
    // (NoteUnclosed). Nothing until then.
    const UnclosedAtEnd& GetUnclosed() const { return m_unclosed; }
    void ClearUnclosed() { m_unclosed = UnclosedAtEnd(); }

    // Passes over what may stand between two games, character by character:
    // the characters 0..32, UTF-8 byte-order marks (files joined by cat keep
    // theirs) and escape lines. The first other character is left unread.
    // False when the input holds nothing more. A token pushed back stays
    // pushed back: what is skipped are the characters after it.
    bool SkipBetweenGames();

    // After a game that failed to load: passes over the input up to the next
    // line whose first character other than blanks, tabs and byte-order
    // marks is "[", and leaves that "[" unread. The part passed over is read
    // token by token, line ends kept, so a "[" inside a brace comment that
    // spans lines, inside a string or on an escape line is no game start. A
    // "[" token pushed back at the failure is taken as that line; any other
    // pushed-back token is dropped. Stops at the end of the input.
    void SkipToTagLine();

protected:
    CPgnStream* m_pStream;
    bool m_bTokenPushedBack = false;
    PgnTokenType m_nTokenType = tokEndOfInput;
    // The token's text; a symbol of movetext read straight from the buffer
    // is kept in m_aShortText instead, and copied into the string only when
    // GetText asks for it.
    mutable std::string m_strToken;
    mutable bool m_bShortText = false;
    std::size_t m_nShortLength = 0;
    char m_aShortText[16];

    UnclosedAtEnd m_unclosed;
    void NoteUnclosed(OpenAtEnd what, int line) { m_unclosed = UnclosedAtEnd{what, line}; }

    // While the text of tokens is not kept (m_bKeepText false), as by
    // readers that only pass over tokens: a comment, string, symbol or
    // integer of any length is read in constant memory, its text cut short
    // or empty. Results, glyphs and the tokens of one character keep theirs.
    bool m_bKeepText = true;
    // For the life of the object, the text of tokens is not kept.
    class CTextDropped {
    public:
        explicit CTextDropped(CPgnLexer& lexer) : m_lexer(lexer) { m_lexer.m_bKeepText = false; }
        ~CTextDropped() { m_lexer.m_bKeepText = true; }
        CTextDropped(const CTextDropped&) = delete;
        CTextDropped& operator=(const CTextDropped&) = delete;

    private:
        CPgnLexer& m_lexer;
    };

    // Begins the text of a new token.
    void StartText() {
        m_bShortText = false;
        m_strToken.clear();
    }

private:
    // The steps of NextToken: the character the token begins with, and the
    // token read from there on.
    int SkipToToken(bool skipNewlines);
    PgnTokenType ReadSymbol(int first);
    PgnTokenType ReadNumberOrResult(int first);
    PgnTokenType ReadPunctuation(int first);
    bool SkipMoveNumber(int first);
    PgnTokenType ReadBufferedMoveText();

    void ReadSymbolRest();
    void TakeSymbolRun(std::string_view buffered, std::size_t n);
    void ReadDigits();
    // Appends the characters that follow while `accept` holds to the text
    // (or passes over them, see m_bKeepText); the first other one is left
    // unread.
    void TakeRun(const bool (&accept)[256]);
    void ReadSuffixGlyph(int first);
    PgnTokenType ReadNag();
    void ReadString();
    void ReadLineComment();
    void ReadBraceComment();
    bool ReadTail(const char* tail);
    bool ReadByteOrderMark(int first);
    void SkipEscapeLine();
    bool SkipBufferedBetweenGames(bool& markAtLineStart);
    enum class BufferedTagLineSkip { kFound, kPassedOver, kOneToken };
    BufferedTagLineSkip SkipBufferedToTagLine(bool& lineStart);
};
