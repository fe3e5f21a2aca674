// The examples of README.md, of the pages of doc/ and of the manual page,
// run as written against the built binary; the switches that the README's
// usage lines and the manual page's synopsis name, against those of the
// binary's usage text; and the links between the Markdown documents.
//
// What counts as an example (a new one, or a new page doc/NAME.md, needs no
// edit here, only to keep to this):
//
// - A code block whose first line is a command: "$ " and the command line.
//   In README.md and doc/*.md a code block is indented by four blanks after a
//   blank line, or fenced with ```; in man/movetrace.1 it stands between .EX
//   and .EE and
//   is read as groff shows it (\- is -, \(dq is ", \(aq is ', \e is a
//   backslash, \& is nothing, so a line "..." is written "\&..."). A code
//   block that begins otherwise (usage lines, build commands, recipes with
//   pipes) is no example, and holds no command line.
// - Each line of an example that begins with "$ " is a command; the lines
//   after it, up to the next command or the end of the block, are what the
//   command writes, standard output and standard error together, in the
//   order a terminal shows them.
// - The commands: "movetrace ARGS" (or a path ending in "/movetrace", such
//   as ./build-run/movetrace) runs the built binary; "cat FILE" shows a
//   file; "echo $?" shows the exit code of the movetrace command before it.
//   A movetrace command that no "echo $?" follows must exit with 0. Words
//   are split at blanks, and '...' or "..." quote; there are no pipes and
//   no redirections.
// - A line "..." (optionally followed by blanks and a note in parentheses)
//   stands for one or more lines not shown. The lines shown come in their
//   order, each run of them without other lines between; the output begins
//   with the first line shown and ends with the last one, unless "..."
//   stands there. The note "(N lines in all)" also fixes the number of
//   lines written.
// - Every example runs in a fresh directory that holds a copy of samples/
//   and of the files of tests/e2e/docs/, where each file that an example
//   names is kept (a "cat" of it must show it exactly); standard input is
//   /dev/null. An example that reads a compressed file whose format the
//   build leaves out is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "platform/compression.h"
#include "run_binary.h"

namespace {

const std::string kSourceDir = MOVETRACE_SOURCE_DIR;
const std::string kReadme = "README.md";
const std::string kManPage = "man/movetrace.1";
const std::string kDocDir = "doc";
const std::string kDocFixtures = std::string(MOVETRACE_FIXTURE_DIR) + "/docs";

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// A code block of a document: its lines as the reader sees them, and the line
// number (from 1) of its first line.
struct CodeBlock {
    std::string doc;
    int line = 0;
    std::vector<std::string> lines;
};

// The code blocks of Markdown text: fenced with ```, or indented by four
// blanks after a blank line (blank lines inside it kept, trailing ones not).
std::vector<CodeBlock> MarkdownCodeBlocks(const std::string& doc, const std::vector<std::string>& lines) {
    std::vector<CodeBlock> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("```")) {
            CodeBlock block{doc, static_cast<int>(i) + 2, {}};
            for (++i; i < lines.size() && !lines[i].starts_with("```"); ++i) block.lines.push_back(lines[i]);
            blocks.push_back(block);
        } else if (lines[i].starts_with("    ") && !IsBlank(lines[i]) && (i == 0 || IsBlank(lines[i - 1]))) {
            CodeBlock block{doc, static_cast<int>(i) + 1, {}};
            for (; i < lines.size() && (lines[i].starts_with("    ") || IsBlank(lines[i])); ++i)
                block.lines.push_back(IsBlank(lines[i]) ? "" : lines[i].substr(4));
            while (!block.lines.empty() && block.lines.back().empty()) block.lines.pop_back();
            blocks.push_back(block);
            --i;
        }
    }
    return blocks;
}

// A line of groff text as it is shown: the escapes that the manual page uses
// turned into their characters, font changes dropped. Any other escape is
// reported, so that a new one gets a meaning here rather than a guess.
std::string Unescape(const std::string& text, const std::string& where) {
    static const std::pair<const char*, const char*> kEscapes[] = {
        {"\\-", "-"},   {"\\e", "\\"},  {"\\&", ""},     {"\\(aq", "'"},  {"\\(dq", "\""}, {"\\(rs", "\\"},
        {"\\(ti", "~"}, {"\\(ha", "^"}, {"\\fB", ""},    {"\\fI", ""},    {"\\fR", ""},    {"\\fP", ""},
        {"\\c", ""},    {"\\ ", " "},   {"\\(lq", "\""}, {"\\(rq", "\""}, {"\\~", " "},
    };
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != '\\') {
            shown += text[at++];
            continue;
        }
        bool known = false;
        for (const auto& [escape, meaning] : kEscapes) {
            if (text.compare(at, std::char_traits<char>::length(escape), escape) == 0) {
                shown += meaning;
                at += std::char_traits<char>::length(escape);
                known = true;
                break;
            }
        }
        if (!known) {
            ADD_FAILURE() << where << ": an escape this test does not know: " << text.substr(at, 4);
            shown += text[at++];
        }
    }
    return shown;
}

// The blocks between .EX and .EE of a manual page, as groff shows them.
std::vector<CodeBlock> ManPageCodeBlocks(const std::string& doc, const std::vector<std::string>& lines) {
    std::vector<CodeBlock> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != ".EX") continue;
        CodeBlock block{doc, static_cast<int>(i) + 2, {}};
        for (++i; i < lines.size() && lines[i] != ".EE"; ++i)
            block.lines.push_back(Unescape(lines[i], doc + ":" + std::to_string(i + 1)));
        blocks.push_back(block);
    }
    return blocks;
}

std::vector<std::string> DocLines(const std::string& doc) { return SplitLines(ReadFile(kSourceDir + "/" + doc)); }

// The pages of doc/ (each "doc/NAME.md"), in the order of their names.
std::vector<std::string> DocPages() {
    std::vector<std::string> pages;
    const std::filesystem::path dir = kSourceDir + "/" + kDocDir;
    if (!std::filesystem::is_directory(dir)) return pages;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".md")
            pages.push_back(kDocDir + "/" + entry.path().filename().string());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// README.md and the pages of doc/.
std::vector<std::string> MarkdownDocs() {
    std::vector<std::string> docs = {kReadme};
    for (const std::string& page : DocPages()) docs.push_back(page);
    return docs;
}

std::vector<CodeBlock> AllCodeBlocks() {
    std::vector<CodeBlock> blocks;
    for (const std::string& doc : MarkdownDocs())
        for (CodeBlock& block : MarkdownCodeBlocks(doc, DocLines(doc))) blocks.push_back(block);
    for (CodeBlock& block : ManPageCodeBlocks(kManPage, DocLines(kManPage))) blocks.push_back(block);
    return blocks;
}

bool IsCommand(const std::string& line) { return line.starts_with("$ "); }

std::vector<CodeBlock> Examples() {
    std::vector<CodeBlock> examples;
    for (const CodeBlock& block : AllCodeBlocks())
        if (!block.lines.empty() && IsCommand(block.lines.front())) examples.push_back(block);
    return examples;
}

// ---------------------------------------------------------------------------
// Running an example.

// The words of a command line: split at blanks, '...' and "..." quoting.
std::vector<std::string> Words(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : command) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// A line "...", maybe with a note: one or more lines not shown. A note
// "(N lines in all)" sets total.
bool IsElision(const std::string& line, std::optional<std::size_t>& total) {
    if (!line.starts_with("...")) return false;
    const std::size_t open = line.find_first_not_of(' ', 3);
    if (open == std::string::npos) return true;
    const std::size_t close = line.find_last_not_of(' ');
    if (open == 3 || line[open] != '(' || line[close] != ')') return false;
    const std::string note = line.substr(open + 1, close - open - 1);
    const std::string kInAll = " lines in all";
    const std::size_t digits = note.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string::npos && note.substr(digits) == kInAll)
        total = std::stoul(note.substr(0, digits));
    return true;
}

bool RunAt(const std::vector<std::string>& out, std::size_t at, const std::vector<std::string>& run) {
    if (at > out.size() || out.size() - at < run.size()) return false;
    for (std::size_t k = 0; k < run.size(); ++k)
        if (out[at + k] != run[k]) return false;
    return true;
}

// Why the lines written do not fit the lines shown, or "" when they do.
std::string Mismatch(const std::vector<std::string>& out, const std::vector<std::string>& shown) {
    std::vector<std::vector<std::string>> runs(1);  // the runs of shown lines around the "..." lines
    std::optional<std::size_t> total;
    for (const std::string& line : shown) {
        if (IsElision(line, total))
            runs.emplace_back();
        else
            runs.back().push_back(line);
    }
    if (!RunAt(out, 0, runs.front()) || (runs.size() == 1 && out.size() != runs.front().size()))
        return "the first lines shown are not the first lines written, or not all of them";
    std::size_t at = runs.front().size();
    for (std::size_t k = 1; k < runs.size(); ++k) {
        const std::vector<std::string>& run = runs[k];
        const std::size_t from = at + 1;  // "..." stands for at least one line
        if (k + 1 == runs.size()) {
            if (out.size() < from + run.size()) return "no line is left for the last \"...\" to stand for";
            if (!RunAt(out, out.size() - run.size(), run)) return "the last lines shown are not the last lines written";
            at = out.size();
        } else {
            if (run.empty()) return "two \"...\" lines stand together";
            std::size_t found = from;
            while (found < out.size() && !RunAt(out, found, run)) ++found;
            if (found >= out.size()) return "the lines after \"...\" (" + run.front() + ") are not written, in order";
            at = found + run.size();
        }
    }
    if (total && out.size() != *total)
        return "the note says " + std::to_string(*total) + " lines in all; " + std::to_string(out.size()) +
               " are written";
    return "";
}

bool IsMovetrace(const std::string& word) { return word == "movetrace" || word.ends_with("/movetrace"); }

void PrintTo(const CodeBlock& block, std::ostream* os) { *os << block.doc << ":" << block.line; }

class DocExampleTest : public ::testing::TestWithParam<CodeBlock> {};

TEST_P(DocExampleTest, RunsAsWritten) {
    const CodeBlock& example = GetParam();
    ScratchDir dir;
    std::filesystem::copy(kSourceDir + "/samples", dir.Path() + "/samples", std::filesystem::copy_options::recursive);
    std::filesystem::copy(kDocFixtures, dir.Path(), std::filesystem::copy_options::recursive);

    std::optional<int> lastCode;  // of the last movetrace command, until an "echo $?" shows it
    for (std::size_t i = 0; i < example.lines.size();) {
        const int line = example.line + static_cast<int>(i);
        const std::vector<std::string> words = Words(example.lines[i].substr(2));
        std::vector<std::string> shown;
        for (++i; i < example.lines.size() && !IsCommand(example.lines[i]); ++i) shown.push_back(example.lines[i]);
        SCOPED_TRACE(example.doc + ":" + std::to_string(line) + ": $ " + example.lines[line - example.line].substr(2));
        ASSERT_FALSE(words.empty());

        std::string written;
        if (IsMovetrace(words.front())) {
            // An example on a compressed file holds where the build reads
            // its format (the default build reads them all).
            for (std::size_t k = 1; k < words.size(); ++k) {
                const std::string path = dir.Path() + "/" + words[k];
                if (!std::filesystem::is_regular_file(path)) continue;
                const Compression format = CompressionOf(ReadFile(path).substr(0, 8));
                if (format != Compression::kNone && !BuiltInCompressions().Has(format))
                    GTEST_SKIP() << "this build does not read " << CompressionName(format) << " input";
            }
            if (lastCode) {
                EXPECT_EQ(*lastCode, 0) << "the movetrace command before exits with " << *lastCode;
            }
            RunSetup setup;
            setup.dir = dir.Path();
            setup.stderrIntoStdout = true;
            const RunResult r = RunMovetrace(std::vector<std::string>(words.begin() + 1, words.end()), setup);
            written = r.out;
            lastCode = r.code;
        } else if (words.size() == 2 && words[0] == "cat") {
            const std::string path = dir.Path() + "/" + words[1];
            ASSERT_TRUE(std::filesystem::is_regular_file(path))
                << words[1] << " is in neither samples/ nor tests/e2e/docs/";
            written = ReadFile(path);
        } else if (words.size() == 2 && words[0] == "echo" && words[1] == "$?") {
            ASSERT_TRUE(lastCode.has_value()) << "no movetrace command before \"echo $?\"";
            written = std::to_string(*lastCode) + "\n";
            lastCode.reset();
        } else {
            FAIL() << "a command this test does not run (movetrace, cat FILE or echo $?)";
        }
        ASSERT_TRUE(written.empty() || written.back() == '\n') << "the output does not end with a line end";
        const std::string why = Mismatch(SplitLines(written), shown);
        EXPECT_EQ(why, "") << "written:\n" << written;
    }
    if (lastCode) {
        EXPECT_EQ(*lastCode, 0) << "the last movetrace command exits with " << *lastCode;
    }
}

// A test's name: the document's and the arguments of the example's first
// movetrace command, so that it stays when lines are added above it; the
// example's index is added where two would have the same name.
std::string ExampleName(const ::testing::TestParamInfo<CodeBlock>& info) {
    auto nameOf = [](const CodeBlock& example) {
        std::string name = example.doc;
        for (const std::string& line : example.lines) {
            if (!IsCommand(line)) continue;
            const std::vector<std::string> words = Words(line.substr(2));
            if (words.empty() || !IsMovetrace(words.front())) continue;
            for (std::size_t k = 1; k < words.size(); ++k) name += "_" + words[k];
            break;
        }
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    };
    const std::vector<CodeBlock> examples = Examples();
    const std::string name = nameOf(info.param);
    for (std::size_t k = 0; k < examples.size(); ++k)
        if (k != info.index && nameOf(examples[k]) == name) return name + "_" + std::to_string(info.index);
    return name;
}

INSTANTIATE_TEST_SUITE_P(DocExamples, DocExampleTest, ::testing::ValuesIn(Examples()), ExampleName);

// A command line in a code block that is no example would go unchecked.
TEST(DocExamples, CommandLinesStandOnlyInExamples) {
    for (const CodeBlock& block : AllCodeBlocks()) {
        if (block.lines.empty() || IsCommand(block.lines.front())) continue;
        for (std::size_t i = 0; i < block.lines.size(); ++i)
            EXPECT_FALSE(IsCommand(block.lines[i]))
                << block.doc << ":" << block.line + static_cast<int>(i) << ": a command line in a code block"
                << " that does not begin with one: " << block.lines[i];
    }
}

// The Markdown reading of this test, on a small text.
TEST(DocExamples, MarkdownCodeBlocksAreIndentedOrFenced) {
    const std::vector<std::string> text = {
        "Text",
        "    not code: it goes on the paragraph",
        "",
        "    $ movetrace a.pgn",
        "    line 1",
        "",
        "    line 2",
        "",
        "After",
        "```",
        "$ cat a.pgn",
        "```",
    };
    const std::vector<CodeBlock> blocks = MarkdownCodeBlocks("doc", text);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].line, 4);
    EXPECT_EQ(blocks[0].lines, (std::vector<std::string>{"$ movetrace a.pgn", "line 1", "", "line 2"}));
    EXPECT_EQ(blocks[1].line, 11);
    EXPECT_EQ(blocks[1].lines, (std::vector<std::string>{"$ cat a.pgn"}));
}

TEST(DocExamples, ElidedLinesMatchInOrder) {
    const std::vector<std::string> out = {"a", "b", "c", "d", "e"};
    struct Case {
        std::vector<std::string> shown;
        bool fits;
    };
    const Case cases[] = {
        {{"a", "b", "c", "d", "e"}, true},
        {{"a", "b", "c", "d"}, false},  // without "..." every line is shown
        {{"a", "...", "e"}, true},
        {{"a", "...   (5 lines in all)"}, true},
        {{"a", "...   (4 lines in all)"}, false},
        {{"...", "c", "..."}, true},
        {{"...", "b", "c", "..."}, true},
        {{"...", "c", "b", "..."}, false},  // out of order
        {{"a", "...", "b", "..."}, false},  // "..." stands for at least one line
        {{"a", "b", "c", "d", "e", "..."}, false},
        {{"...", "a", "..."}, false},
        {{"a", "...", "c", "...", "e"}, true},
        {{"a", "...", "d"}, false},  // the output goes on after d
        {{"...", "e"}, true},
        {{"...", "f"}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& line : c.shown) shown += line + "|";
        EXPECT_EQ(Mismatch(out, c.shown).empty(), c.fits) << shown;
    }
}

TEST(DocExamples, WordsAreSplitAtBlanksAndQuoted) {
    EXPECT_EQ(Words("movetrace  a.pgn -e"), (std::vector<std::string>{"movetrace", "a.pgn", "-e"}));
    EXPECT_EQ(Words("cat 'my games.pgn' \"x y\"z ''"), (std::vector<std::string>{"cat", "my games.pgn", "x yz", ""}));
}

// ---------------------------------------------------------------------------
// The links of the Markdown documents: each one to a file of the source tree
// names a file that exists, and where it names a heading ("page.md#heading",
// "#heading"), a heading of that page, by the anchors GitHub makes of them.
// The README links every page of doc/.

// Which lines of Markdown text belong to code blocks, as MarkdownCodeBlocks
// reads them.
std::vector<bool> CodeLines(const std::vector<std::string>& lines) {
    std::vector<bool> code(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("```")) {
            code[i] = true;
            for (++i; i < lines.size() && !lines[i].starts_with("```"); ++i) code[i] = true;
            if (i < lines.size()) code[i] = true;
        } else if (lines[i].starts_with("    ") && !IsBlank(lines[i]) && (i == 0 || IsBlank(lines[i - 1]))) {
            for (; i < lines.size() && (lines[i].starts_with("    ") || IsBlank(lines[i])); ++i) code[i] = true;
            --i;
        }
    }
    return code;
}

bool IsHeading(const std::string& line) {
    const std::size_t hashes = line.find_first_not_of('#');
    return hashes > 0 && hashes <= 6 && line[hashes] == ' ';
}

// The paragraphs of Markdown text outside code blocks, each with the line
// number (from 1) of its first line, its code spans (`...`, ``...``) taken
// out: what may hold a link.
std::vector<std::pair<int, std::string>> ProseParagraphs(const std::vector<std::string>& lines) {
    const std::vector<bool> code = CodeLines(lines);
    std::vector<std::pair<int, std::string>> paragraphs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (code[i] || IsBlank(lines[i])) continue;
        const int first = static_cast<int>(i) + 1;
        std::string text;
        // A heading is a paragraph of its own.
        for (; i < lines.size() && !code[i] && !IsBlank(lines[i]); ++i) {
            if (IsHeading(lines[i]) && !text.empty()) break;
            text += lines[i] + "\n";
            if (IsHeading(lines[i])) {
                ++i;
                break;
            }
        }
        --i;
        std::string prose;
        for (std::size_t at = 0; at < text.size();) {
            if (text[at] != '`') {
                prose += text[at++];
                continue;
            }
            const std::size_t run = text.find_first_not_of('`', at) - at;
            const std::string fence(run, '`');
            std::size_t close = text.find(fence, at + run);
            while (close != std::string::npos && close + run < text.size() && text[close + run] == '`')
                close = text.find(fence, text.find_first_not_of('`', close));
            if (close == std::string::npos) {  // no closing run: the backticks stand as they are
                prose += fence;
                at += run;
            } else {
                prose += ' ';
                at = close + run;
            }
        }
        paragraphs.emplace_back(first, prose);
    }
    return paragraphs;
}

struct Link {
    int line = 0;        // of the paragraph that holds it
    std::string target;  // as written: "doc/input.md#pipes", "#usage", "https://..."
};

// The inline links [text](target) of Markdown text, outside code.
std::vector<Link> MarkdownLinks(const std::vector<std::string>& lines) {
    std::vector<Link> links;
    for (const auto& [line, text] : ProseParagraphs(lines)) {
        for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
            const std::size_t end = text.find_first_of(") \n", at + 2);
            if (end == std::string::npos) continue;
            links.push_back({line, text.substr(at + 2, end - at - 2)});
        }
    }
    return links;
}

// The anchors GitHub makes of a page's headings: the text lower-cased, every
// character but letters, digits, blanks, "-" and "_" left out, blanks made
// "-"; a repeated anchor gets "-1", "-2", ...
std::set<std::string> HeadingAnchors(const std::vector<std::string>& lines) {
    const std::vector<bool> code = CodeLines(lines);
    std::set<std::string> anchors;
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (code[i] || !IsHeading(lines[i])) continue;
        std::string anchor;
        for (const char c : lines[i].substr(lines[i].find(' ') + 1)) {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80)
                anchor += static_cast<char>(std::tolower(u));
            else if (c == ' ')
                anchor += '-';
        }
        while (anchor.ends_with("-")) anchor.pop_back();  // a blank before closing hashes
        const int repeat = seen[anchor]++;
        anchors.insert(repeat == 0 ? anchor : anchor + "-" + std::to_string(repeat));
    }
    return anchors;
}

bool IsExternal(const std::string& target) {
    return target.starts_with("http://") || target.starts_with("https://") || target.starts_with("mailto:");
}

TEST(DocLinks, LinksNameFilesAndHeadingsThatExist) {
    for (const std::string& doc : MarkdownDocs()) {
        for (const Link& link : MarkdownLinks(DocLines(doc))) {
            if (IsExternal(link.target)) continue;
            SCOPED_TRACE(doc + ":" + std::to_string(link.line) + ": (" + link.target + ")");
            const std::size_t hash = link.target.find('#');
            const std::string file = link.target.substr(0, hash);
            std::string page = doc;
            if (!file.empty()) {
                const std::filesystem::path path = (std::filesystem::path(doc).parent_path() / file).lexically_normal();
                if (!std::filesystem::exists(kSourceDir + "/" + path.string())) {
                    ADD_FAILURE() << path.string() << " does not exist";
                    continue;
                }
                page = path.string();
            }
            if (hash == std::string::npos || !page.ends_with(".md")) continue;
            const std::string anchor = link.target.substr(hash + 1);
            EXPECT_TRUE(HeadingAnchors(DocLines(page)).contains(anchor)) << page << " has no heading #" << anchor;
        }
    }
}

TEST(DocLinks, ReadmeLinksEveryDocPage) {
    std::set<std::string> linked;
    for (const Link& link : MarkdownLinks(DocLines(kReadme)))
        if (!IsExternal(link.target))
            linked.insert(
                std::filesystem::path(link.target.substr(0, link.target.find('#'))).lexically_normal().string());
    for (const std::string& page : DocPages()) EXPECT_TRUE(linked.contains(page)) << "README.md does not link " << page;
}

// The link reading of this test, on a small text.
TEST(DocLinks, LinksAreReadOutsideCode) {
    const std::vector<std::string> text = {
        "# The `-j` run, and a heading",
        "See [the input](doc/input.md#pipes) and",
        "[a page](https://example.org/x); `[not](a-link.md)`, ``a `[span](no.md)` ``",
        "",
        "    $ cat [code](no.md)",
        "",
        "```",
        "[fenced](no.md)",
        "```",
        "## The `-j` run, and a heading",
        "[here](#the--j-run-and-a-heading-1) and [a",
        "link](over-lines.md).",
    };
    std::vector<std::string> targets;
    for (const Link& link : MarkdownLinks(text)) targets.push_back(std::to_string(link.line) + " " + link.target);
    EXPECT_EQ(targets, (std::vector<std::string>{"2 doc/input.md#pipes", "2 https://example.org/x",
                                                 "11 #the--j-run-and-a-heading-1", "11 over-lines.md"}));
    EXPECT_EQ(HeadingAnchors(text), (std::set<std::string>{"the--j-run-and-a-heading", "the--j-run-and-a-heading-1"}));
}

// ---------------------------------------------------------------------------
// The switches: every switch of the binary's usage text ("-e" at the start
// of an Options line) stands in the README's usage lines and in the manual
// page's synopsis, as "[-e]", in an alternative ("[-w|-b]") or with its
// argument ("[-j[N]]").

std::vector<std::string> BinarySwitches() {
    ScratchDir dir;
    const RunResult r = RunMovetrace({}, dir.Path());  // the usage text, on standard error
    std::vector<std::string> switches;
    bool options = false;
    for (std::string line : SplitLines(r.err)) {
        if (line.starts_with("Options:")) {
            options = true;
            line = line.substr(8);
        }
        const std::size_t at = line.find_first_not_of(' ');
        if (options && at != std::string::npos && line[at] == '-') switches.push_back(line.substr(at, 2));
    }
    return switches;
}

void ExpectEverySwitch(const std::string& synopsis, const std::string& where) {
    const std::vector<std::string> switches = BinarySwitches();
    ASSERT_FALSE(switches.empty()) << "the binary's usage text has no Options lines";
    auto listed = [&](const std::string& s) {
        for (std::size_t at = synopsis.find(s); at != std::string::npos; at = synopsis.find(s, at + 1)) {
            const std::size_t end = at + s.size();
            if (at > 0 && (synopsis[at - 1] == '[' || synopsis[at - 1] == '|') && end < synopsis.size() &&
                (synopsis[end] == ']' || synopsis[end] == '|' || synopsis[end] == '['))
                return true;
        }
        return false;
    };
    for (const std::string& s : switches)
        EXPECT_TRUE(listed(s)) << where << " does not list " << s << ":\n" << synopsis;
}

TEST(DocSwitches, ReadmeUsageListsEverySwitch) {
    // The first code block after the heading "## Usage".
    const std::vector<std::string> lines = DocLines(kReadme);
    std::size_t heading = 0;
    while (heading < lines.size() && lines[heading] != "## Usage") ++heading;
    ASSERT_LT(heading, lines.size()) << "README.md has no section \"## Usage\"";
    const std::vector<CodeBlock> blocks =
        MarkdownCodeBlocks(kReadme, std::vector<std::string>(lines.begin() + heading, lines.end()));
    ASSERT_FALSE(blocks.empty());
    std::string usage;
    for (const std::string& line : blocks.front().lines) usage += line + "\n";
    ExpectEverySwitch(usage, "README.md's usage lines");
}

// The synopsis as groff sets it: the arguments of the font macros (.B, .RB,
// ...), joined without blanks where the macro alternates fonts, after \c
// joined to the next line; .br a line end.
TEST(DocSwitches, ManPageSynopsisListsEverySwitch) {
    const std::vector<std::string> lines = DocLines(kManPage);
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != ".SH SYNOPSIS") ++at;
    ASSERT_LT(at, lines.size()) << kManPage << " has no SYNOPSIS";
    std::string synopsis;
    for (++at; at < lines.size() && !lines[at].starts_with(".SH"); ++at) {
        const std::string& line = lines[at];
        if (line == ".br") {
            synopsis += "\n";
            continue;
        }
        const std::size_t blank = line.find(' ');
        const std::string macro = line.starts_with(".") ? line.substr(0, blank) : "";
        std::vector<std::string> args = Words(macro.empty() ? line : line.substr(blank + 1));
        const bool alternating = macro.size() == 3;  // .RB, .BR, .IR, .RI, .BI, .IB
        std::string text;
        for (const std::string& arg : args) text += (text.empty() || alternating ? "" : " ") + arg;
        text = Unescape(text, kManPage + ":" + std::to_string(at + 1));
        synopsis += text;
        if (!line.ends_with("\\c")) synopsis += " ";
    }
    ExpectEverySwitch(synopsis, kManPage + "'s synopsis");
}

}  // namespace
