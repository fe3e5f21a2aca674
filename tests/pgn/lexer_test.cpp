#include "pgn/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support/memory_source.h"

namespace {

using Token = std::pair<PgnTokenType, std::string>;

const char* TypeName(PgnTokenType type) {
    static const char* const kNames[] = {
        "String",    "Integer",    "Symbol", "Period",  "LeftBracket", "RightBracket", "LeftParen", "RightParen",
        "LeftAngle", "RightAngle", "Nag",    "Comment", "Result",      "Other",        "EndOfLine", "EndOfInput"};
    return type >= 0 && type <= 15 ? kNames[type] : "?";
}

// One line per token, so that a failure shows where the lists part.
std::string Describe(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& t : tokens)
        text += std::string(TypeName(t.first)) + " " + testing::PrintToString(t.second) + "\n";
    return text;
}

// A lexer over bytes held in memory.
struct MemoryLexer {
    explicit MemoryLexer(std::string bytes) : source(std::move(bytes)), stream(&source), lexer(&stream) {}
    CMemorySource source;
    CPgnStream stream;
    CPgnLexer lexer;
};

// The tokens up to the end of the input, which is left out.
std::vector<Token> Tokenize(const std::string& input, bool skipNewlines) {
    MemoryLexer m(input);
    std::vector<Token> tokens;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        const PgnTokenType type = m.lexer.NextToken(skipNewlines);
        if (type == tokEndOfInput) {
            EXPECT_EQ(m.lexer.GetText(), "");
            // ...and it stays there.
            EXPECT_EQ(m.lexer.NextToken(skipNewlines), tokEndOfInput);
            EXPECT_EQ(m.lexer.NextToken(!skipNewlines), tokEndOfInput);
            EXPECT_EQ(m.lexer.GetText(), "");
            return tokens;
        }
        tokens.emplace_back(type, m.lexer.GetText());
    }
    ADD_FAILURE() << "more tokens than characters";
    return tokens;
}

struct LexCase {
    std::string input;
    bool skipNewlines;
    std::vector<Token> expected;
};

const Token kEol{tokEndOfLine, ""};
const Token kPeriod{tokPeriod, "."};

Token Sym(const std::string& text) { return {tokSymbol, text}; }
Token Int(const std::string& text) { return {tokInteger, text}; }
Token Nag(const std::string& text) { return {tokNag, text}; }
Token Str(const std::string& text) { return {tokString, text}; }
Token Com(const std::string& text) { return {tokComment, text}; }
Token Res(const std::string& text) { return {tokResult, text}; }
Token Oth(const std::string& text) { return {tokOther, text}; }

}  // namespace

TEST(PgnLexer, TokenTable) {
    const LexCase cases[] = {
        // Results, and the integers left when an attempt at one fails.
        {"1-0", true, {Res("1-0")}},
        {"0-1", true, {Res("0-1")}},
        {"1/2-1/2", true, {Res("1/2-1/2")}},
        {"*", true, {Res("*")}},
        // Castling with zeros is one symbol, its suffix included; "0-1"
        // beside it stays a result.
        {"0-0", true, {Sym("0-0")}},
        {"0-0-0+ 0-1", true, {Sym("0-0-0+"), Res("0-1")}},
        {"0-0# 0-0!", true, {Sym("0-0#"), Sym("0-0"), Nag("1")}},
        {"0-0-0?) 0-", true, {Sym("0-0-0"), Nag("2"), {tokRightParen, ")"}, Int("0"), Oth("-")}},
        {"00-0 10-0 0-01", true, {Int("00"), Oth("-"), Int("0"), Int("10"), Oth("-"), Int("0"), Sym("0-01")}},
        {"1/2", true, {Int("1"), Oth("/"), Int("2")}},
        {"1/2-1/3", true, {Int("1"), Oth("/"), Int("2"), Oth("-"), Int("1"), Oth("/"), Int("3")}},
        {"1-", true, {Int("1"), Oth("-")}},
        {"10-1", true, {Int("10"), Oth("-"), Int("1")}},
        {"1-0 0-1", true, {Res("1-0"), Res("0-1")}},
        {"12.", true, {Int("12"), kPeriod}},
        {"3...", true, {Int("3"), kPeriod, kPeriod, kPeriod}},
        {"00123456789012345678901234567890", true, {Int("00123456789012345678901234567890")}},
        // Glyphs.
        {"$14", true, {Nag("14")}},
        {"$007 $1", true, {Nag("007"), Nag("1")}},
        {"$x", true, {Oth("$"), Sym("x")}},
        {"$", true, {Oth("$")}},
        {"e4!", true, {Sym("e4"), Nag("1")}},
        {"?", true, {Nag("2")}},
        {"!!", true, {Nag("3")}},
        {"??", true, {Nag("4")}},
        {"!?", true, {Nag("5")}},
        {"?!", true, {Nag("6")}},
        {"!!!", true, {Nag("3"), Nag("1")}},
        {"e4?!+", true, {Sym("e4"), Nag("6"), Oth("+")}},
        // Symbols.
        {"Nf3+", true, {Sym("Nf3+")}},
        {"e8=Q#", true, {Sym("e8=Q#")}},
        {"O-O-O", true, {Sym("O-O-O")}},
        {"Nb1:c3", true, {Sym("Nb1:c3")}},
        {"a_b", true, {Sym("a_b")}},
        {"Nf3,", true, {Sym("Nf3"), Oth(",")}},
        {"e4(e5)", true, {Sym("e4"), {tokLeftParen, "("}, Sym("e5"), {tokRightParen, ")"}}},
        {"[]<>.",
         true,
         {{tokLeftBracket, "["}, {tokRightBracket, "]"}, {tokLeftAngle, "<"}, {tokRightAngle, ">"}, kPeriod}},
        {"\xE9t\xFF", true, {Oth("\xE9"), Sym("t"), Oth("\xFF")}},
        // Strings.
        {R"("a\"b")", true, {Str("a\"b")}},
        {R"("a\\b")", true, {Str("a\\b")}},
        {R"("a\xb")", true, {Str("axb")}},
        {"\"a\tb\"", true, {Str("a b")}},
        {"\"a\\\tb\"", true, {Str("a\tb")}},
        {"\"\"x", true, {Str(""), Sym("x")}},
        {"\"a\xFF\"", true, {Str("a\xFF")}},
        {"\"abc\ndef", false, {Str("abc"), kEol, Sym("def")}},
        {"\"abc\r\ndef", false, {Str("abc"), kEol, Sym("def")}},
        {"\"abc\\\n", false, {Str("abc"), kEol}},
        {"\"abc\\", true, {Str("abc")}},
        {"\"abc", true, {Str("abc")}},
        // Comments.
        {"{a\nb}c", true, {Com("a\nb"), Sym("c")}},
        {"{abc", true, {Com("abc")}},
        {"{}", true, {Com("")}},
        {"{a{b}c}", true, {Com("a{b"), Sym("c"), Oth("}")}},
        {"{a\\}b", true, {Com("a\\"), Sym("b")}},
        {";xyz\r\n", false, {Com("xyz"), kEol}},
        {";xyz\r\nx", true, {Com("xyz"), Sym("x")}},
        {";xyz\nx", false, {Com("xyz"), Sym("x")}},
        {";{x}", true, {Com("{x}")}},
        // Line ends and white space.
        {"Event \"x\"]\n", false, {Sym("Event"), Str("x"), {tokRightBracket, "]"}, kEol}},
        {"a\fb", false, {Sym("a"), Oth("\f"), Sym("b")}},
        {"a\fb\x01", true, {Sym("a"), Sym("b")}},
        {"a\r\rb", false, {Sym("a"), kEol, kEol, Sym("b")}},
        {"a\r\nb\n", false, {Sym("a"), kEol, Sym("b"), kEol}},
        {"a \t\n\n", false, {Sym("a"), kEol, kEol}},
        {" \t\r\n\n a \x7F", true, {Sym("a"), Oth("\x7F")}},
        // An escape line, "%" first on its line, is passed over with its
        // line end; elsewhere "%" is an ordinary character.
        {"%x", true, {}},
        {"%x y\nz", true, {Sym("z")}},
        {"%x y\nz", false, {Sym("z")}},
        {"a\n%x\nb", true, {Sym("a"), Sym("b")}},
        {"a\n%x\r\nb\n", false, {Sym("a"), kEol, Sym("b"), kEol}},
        {"a\r%x\rb", true, {Sym("a"), Sym("b")}},
        {"a\n%x\n%y\n\n b", true, {Sym("a"), Sym("b")}},
        {"a %x", true, {Sym("a"), Oth("%"), Sym("x")}},
        {"a\n %x", true, {Sym("a"), Oth("%"), Sym("x")}},
        {"{a\n%x}", true, {Com("a\n%x")}},
        {std::string("a\0b", 3), true, {Sym("a"), Sym("b")}},
        {std::string("a\0b", 3), false, {Sym("a"), Oth(std::string(1, '\0')), Sym("b")}},
        {"", true, {}},
        {"", false, {}},
    };
    for (const LexCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input) + (c.skipNewlines ? " skipping line ends" : ""));
        EXPECT_EQ(Describe(Tokenize(c.input, c.skipNewlines)), Describe(c.expected));
    }
}

TEST(PgnLexer, UngetTokenReturnsTheSameTokenWithoutReading) {
    MemoryLexer m("Nf3 {x}");
    EXPECT_EQ(m.lexer.NextToken(true), tokSymbol);
    EXPECT_EQ(m.lexer.NextToken(true), tokComment);
    EXPECT_TRUE(m.stream.IsEof());
    m.lexer.UngetToken();
    m.lexer.UngetToken();  // a second one changes nothing
    EXPECT_EQ(m.lexer.NextToken(false), tokComment);
    EXPECT_EQ(m.lexer.GetText(), "x");
    EXPECT_EQ(m.lexer.NextToken(true), tokEndOfInput);
}

TEST(PgnLexer, UngetTokenBeforeAnyTokenGivesTheEndOfInputAndReadsNothing) {
    MemoryLexer m("e4");
    m.lexer.UngetToken();
    EXPECT_EQ(m.lexer.NextToken(true), tokEndOfInput);
    EXPECT_EQ(m.lexer.GetText(), "");
    EXPECT_EQ(m.lexer.NextToken(true), tokSymbol);
    EXPECT_EQ(m.lexer.GetText(), "e4");
}

// The line is that of the last character consumed; characters read ahead and
// pushed back (a line feed after a symbol, a failed result) do not count.
// SkipToTagLine after a failed game: where reading resumes, shown as the
// next two tokens (with line ends skipped) and the line of the first. `before`
// tokens are read first, the last of them pushed back when `pushBack` is
// set, as the loader leaves them.
TEST(PgnLexer, SkipToTagLineStopsAtTheNextLineThatBeginsWithABracket) {
    struct Case {
        std::string input;
        int before;
        bool pushBack;
        std::string next;  // the texts of the next two tokens; "" at the end of the input
        int line;          // the line of the first of them
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"junk [x] more\n[Event", 0, false, "[ Event", 2},
        {"junk\n  \t[a\n", 0, false, "[ a", 2},
        {"junk\n" + bom + " " + bom + "[a", 0, false, "[ a", 2},
        {"junk\nx[a\n\r[b", 0, false, "[ b", 3},
        {"junk\n\f[a\n[b", 0, false, "[ b", 3},
        // Comments, strings and escape lines are read as the tokenizer reads them.
        {"{\n[no\n} [no\n[yes", 0, false, "[ yes", 4},
        {"; [no\n[yes", 0, false, "[ yes", 2},
        {"\"abc\n[yes", 0, false, "[ yes", 2},
        {"\"a\\\"b\" [no\n[yes", 0, false, "[ yes", 2},
        {"\"a\\\n[yes", 0, false, "[ yes", 2},
        {"x\n%[no\n[yes", 0, false, "[ yes", 3},
        {"x\n %[no\n[yes", 0, false, "[ yes", 3},
        {"\xEF\xBB[no\n[yes", 0, false, "[ yes", 2},
        {"{open\n[no", 0, false, "", 2},
        {"", 0, false, "", 1},
        // A pushed-back "[" is the line; another pushed-back token is dropped.
        {"e4 [Site", 2, true, "[ Site", 1},
        {"e4 [Site", 1, true, "", 1},
        {"e4\n[Site", 1, true, "[ Site", 2},
        {";c\n[Site", 1, true, "[ Site", 2},
        {"\"s\n[Site", 1, true, "[ Site", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input) + " after " + std::to_string(c.before) + " tokens");
        MemoryLexer m(c.input);
        for (int i = 0; i < c.before; ++i) m.lexer.NextToken(true);
        if (c.pushBack) m.lexer.UngetToken();
        m.lexer.SkipToTagLine();
        std::string next;
        if (m.lexer.NextToken(true) != tokEndOfInput) {
            EXPECT_EQ(m.lexer.GetLine(), c.line);
            next = m.lexer.GetText();
            if (m.lexer.NextToken(true) != tokEndOfInput) next += " " + m.lexer.GetText();
        } else {
            EXPECT_EQ(m.lexer.GetLine(), c.line);
        }
        EXPECT_EQ(next, c.next);
    }
}

TEST(PgnLexer, LineOfEachToken) {
    struct Case {
        std::string input;
        bool skipNewlines;
        std::vector<int> lines;  // GetLine after each token, the end of input included
    };
    const Case cases[] = {
        {"[a]\r\n{x\ny}\n;c\r\nb", true, {1, 1, 1, 3, 4, 5, 5}},
        {"e4\ne5\n", false, {1, 2, 2, 3, 3}},
        {"1\n", true, {1, 2}},
        {"1-\n2", true, {1, 1, 2, 2}},
        {"1/2-1\n", true, {1, 1, 1, 1, 1, 2}},
        {"\"ab\ncd\"", false, {1, 2, 2, 2, 2}},  // the last quote opens an empty string
        {"a\rb\r", false, {1, 1, 1, 1, 1}},
        {"%x\n%y\r\na\n%z\n", true, {3, 5}},  // escape lines count as lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        MemoryLexer m(c.input);
        std::vector<int> lines;
        PgnTokenType type;
        do {
            type = m.lexer.NextToken(c.skipNewlines);
            lines.push_back(m.lexer.GetLine());
        } while (type != tokEndOfInput && lines.size() <= c.input.size());
        EXPECT_EQ(lines, c.lines);
    }
}

// Hostile sizes: each of these is one token, read in one pass.
TEST(PgnLexer, HugeTokens) {
    const std::size_t size = 50u << 20;
    struct Case {
        const char* open;
        char fill;
        const char* close;
        PgnTokenType type;
    };
    const Case cases[] = {
        {"{", 'x', "}", tokComment}, {";", 'x', "\n", tokComment}, {"\"", 'x', "\"", tokString},
        {"", 'a', "", tokSymbol},    {"", '7', "", tokInteger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TypeName(c.type));
        MemoryLexer m(c.open + std::string(size, c.fill) + c.close);
        EXPECT_EQ(m.lexer.NextToken(true), c.type);
        EXPECT_EQ(m.lexer.GetText().size(), size);
        EXPECT_EQ(m.lexer.NextToken(true), tokEndOfInput);
    }
}

// A symbol read in one piece from the buffer (16 bytes or more follow its
// letter) against the same symbol read near the end of the input, for every
// length around 16 and every character that may end it.
TEST(PgnLexer, SymbolsWithAndWithoutBytesAfterThem) {
    const std::string body = "Nbxd7+=Q#_:-0123456789abcdef";
    for (std::size_t length = 1; length <= body.size(); ++length) {
        for (const char* end : {" ", "\n", "{c}", "!", ")", ""}) {
            const std::string symbol = body.substr(0, length);
            const std::string input = symbol + end;
            const std::vector<Token> plain = Tokenize(input, true);
            ASSERT_FALSE(plain.empty());
            EXPECT_EQ(plain[0], Sym(symbol)) << input;
            const std::vector<Token> padded = Tokenize(input + std::string(20, ' '), true);
            EXPECT_EQ(Describe(padded), Describe(plain)) << input;
        }
    }
}
