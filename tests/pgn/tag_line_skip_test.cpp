// CPgnLexer::SkipToTagLine against a reading of the same input token by token.
//
// What is compared, for every input and the places where a load can fail:
// after a token that the loader reads (line ends skipped), with that token
// consumed and with it pushed back, SkipToTagLine is called, and
//
//  - its stop: the offset of the "[" that the next token will be (the
//    stream's offset, less one when a "[" token is pushed back), or the size
//    of the input when it reads nothing more;
//  - the line that the stream counts there;
//
// must equal what a reading of the whole input from its start, token by token
// with line ends as tokens, gives: the first "[" token after the failure that
// stands first on its line, with nothing before it on that line but blanks,
// tabs and byte-order marks (three tokOther tokens EF BB BF one after the
// other), all of that after the failure. A line begins at the start of the
// input and after a token whose last character is a line end (a line end
// token, or a ";" comment, which takes its line end with it). A "[" token
// pushed back at the failure is the stop itself.
//
// The inputs are a table of cases and every input of the fuzz targets
// (fuzz/seeds, fuzz/regressions), read whole and a byte at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pgn/lexer.h"
#include "pgn/stream.h"
#include "test_support/memory_source.h"

namespace {

struct Token {
    PgnTokenType type;
    std::string text;
    std::int64_t end;  // the offset just past the token
};

// The tokens of the whole input with line ends as tokens, the end of the
// input left out.
std::vector<Token> ReadTokens(const std::string& input) {
    CMemorySource source(input);
    CPgnStream stream(&source);
    CPgnLexer lexer(&stream);
    std::vector<Token> tokens;
    for (PgnTokenType type; (type = lexer.NextToken(false)) != tokEndOfInput;)
        tokens.push_back({type, lexer.GetText(), stream.GetOffset()});
    return tokens;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

bool IsOther(const Token& token, const char* text) { return token.type == tokOther && token.text == text; }

// Where the reading token by token finds the next tag line after a failure
// at `failure` (0, or the end of a token).
std::int64_t ExpectedStop(const std::string& input, const std::vector<Token>& tokens, std::int64_t failure) {
    auto next = std::find_if(tokens.begin(), tokens.end(), [failure](const Token& t) { return t.end > failure; });
    bool lineStart = failure == 0 || IsLineEnd(input[static_cast<std::size_t>(failure - 1)]);
    for (; next != tokens.end(); ++next) {
        if (next->type == tokLeftBracket && lineStart) return next->end - 1;
        const bool mark = tokens.end() - next >= 3 && IsOther(next[0], "\xEF") && IsOther(next[1], "\xBB") &&
                          IsOther(next[2], "\xBF") && next[1].end == next[0].end + 1 && next[2].end == next[1].end + 1;
        if (lineStart && mark) {
            next += 2;
            continue;
        }
        lineStart = IsLineEnd(input[static_cast<std::size_t>(next->end - 1)]);
    }
    return static_cast<std::int64_t>(input.size());
}

int LineAt(const std::string& input, std::int64_t offset) {
    return 1 + static_cast<int>(std::count(input.begin(), input.begin() + offset, '\n'));
}

// The number of tokens the loader may read, line ends skipped, the end of
// the input included.
std::size_t CountTokens(const std::string& input) {
    CMemorySource source(input);
    CPgnStream stream(&source);
    CPgnLexer lexer(&stream);
    std::size_t count = 1;
    while (lexer.NextToken(true) != tokEndOfInput) ++count;
    return count;
}

// Compares the skip with the reading at the failure points of the input:
// after every token, or in a long input after every so many tokens (each
// point reads the input again from its start).
void CheckFailurePoints(const std::string& input, std::size_t chunk) {
    const std::vector<Token> tokens = ReadTokens(input);
    const std::size_t count = CountTokens(input);
    const std::size_t step = count / 256 + 1;
    for (std::size_t read = 0; read <= count; read = read == count ? count + 1 : std::min(read + step, count)) {
        for (const bool pushBack : {false, true}) {
            if (pushBack && read == 0) continue;
            CMemorySource source(input, chunk);
            CPgnStream stream(&source);
            CPgnLexer lexer(&stream);
            PgnTokenType last = tokEndOfInput;
            for (std::size_t i = 0; i < read; ++i) last = lexer.NextToken(true);
            const std::int64_t failure = stream.GetOffset();
            if (pushBack) lexer.UngetToken();
            lexer.SkipToTagLine();

            const bool bracketPushedBack = lexer.HasBracketPushedBack();
            const std::int64_t stop = stream.GetOffset() - (bracketPushedBack ? 1 : 0);
            const std::int64_t expected =
                pushBack && last == tokLeftBracket ? failure - 1 : ExpectedStop(input, tokens, failure);
            SCOPED_TRACE("after " + std::to_string(read) + " tokens" + (pushBack ? ", the last pushed back" : ""));
            ASSERT_EQ(stop, expected);
            EXPECT_EQ(lexer.GetLine(), LineAt(input, stop));
            EXPECT_EQ(lexer.NextToken(true),
                      stop == static_cast<std::int64_t>(input.size()) ? tokEndOfInput : tokLeftBracket);
        }
    }
}

void CheckInput(const std::string& input) {
    SCOPED_TRACE(testing::PrintToString(input.substr(0, 200)));
    CheckFailurePoints(input, CMemorySource::kNoChunkLimit);
    CheckFailurePoints(input, 1);
    // Reads that end at other places than every byte.
    CheckFailurePoints(input, 7);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SkipToTagLine, StopsWhereATokenReadingFindsTheNextTagLine) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string cases[] = {
        "junk [x] more\n[Event \"a\"]\n*\n",
        "junk\n  \t[a\n" + bom + " " + bom + "[b\n",
        "x\r\n[a]\r\n\r[b]\r",
        "\f[a\n\x01[b\n[c",
        // Brace comments, ";" comments, strings and escape lines hide a "[".
        "{\n[no\n} [no\n[yes",
        "{a}\n[yes {\n[no}",
        "; [no\n[yes\n;x\r\n[yes",
        "\"abc\n[yes \"a\\\"b [no\"\n[yes",
        "\"a\\\n[yes\n\"\\\\\" [no",
        "x\n%[no\n[yes\n %[no\n[yes",
        "x\n%a\r%b\r\n\t[yes",
        // Byte-order marks: whole ones are blank; a "%" after one begins no
        // escape line here; a broken one is no blank.
        bom + "[a\n" + bom + bom + "\t[b\n" + bom + "%{\n[no\n}\n[yes",
        "\xEF\xBB[no\n\xEF[no\n\xEF\xBB\xBE[no\n\xBB\xBF[no\n" + bom,
        "x\n\xEF",
        // Tokens that read ahead and push back: results, glyphs, "$".
        "1/2-1/[no\n0-[no\n$[no\n![no\n1-[no\n[yes",
        "0-0-0 1/2-1/2 $12 e4!? Nf3\n[yes",
        // Ends of the input.
        "{open\n[no",
        "\"open\n",
        "[",
        "",
    };
    for (const std::string& input : cases) CheckInput(input);
}

TEST(SkipToTagLine, StopsWhereATokenReadingFindsTheNextTagLineInTheFuzzInputs) {
    const std::filesystem::path fuzz = std::filesystem::path(MOVETRACE_SOURCE_DIR) / "fuzz";
    std::vector<std::filesystem::path> inputs;
    for (const char* dir : {"seeds", "regressions"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fuzz / dir))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    for (const std::filesystem::path& input : inputs) {
        SCOPED_TRACE(input.lexically_relative(fuzz).string());
        CheckInput(ReadFile(input));
    }
}

}  // namespace
