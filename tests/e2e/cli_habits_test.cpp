// End-to-end: the first arguments that read as the habits of other tools
// where no file of that name exists ("-" for standard input, --help, -h,
// --version), names that stay file names, and the line that follows a failed
// load of input that looks compressed. Standard output, standard error and
// the exit code are compared exactly.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_binary.h"

namespace {

using namespace std::string_literals;

const std::string kLineOneError = "Error loading PGN: Error: Line 1: No PGN Headers found\n";
const std::string kWritingFailed = "Error writing output: No space left on device\n";

void ExpectResult(const RunResult& r, const std::string& out, const std::string& err, int code) {
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.code, code);
}

RunSetup PipeSetup(const std::string& dir, const std::string& data) {
    RunSetup setup;
    setup.dir = dir;
    setup.stdinFromPipe = true;
    setup.stdinData = data;
    return setup;
}

RunSetup RedirectSetup(const std::string& dir, const std::string& path) {
    RunSetup setup;
    setup.dir = dir;
    setup.stdinPath = path;
    return setup;
}

std::vector<std::string> Args(const std::string& first, const std::vector<std::string>& rest) {
    std::vector<std::string> args{first};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

// ---------------------------------------------------------------------------
// "-" reads standard input as /dev/stdin does: a pipe or a redirected file,
// the same output, messages and exit code.

struct StdinCase {
    const char* name;
    const char* fixture;
    std::vector<std::string> switches;
    const char* expected;  // file under expected/, or "" for no output
    std::string err;
    int code;
};

void PrintTo(const StdinCase& c, std::ostream* os) { *os << c.name; }

class DashReadsStdinTest : public ::testing::TestWithParam<StdinCase> {};

TEST_P(DashReadsStdinTest, AsDevStdinDoes) {
    const StdinCase& c = GetParam();
    ScratchDir dir;  // holds no file named "-"
    const std::string bytes = Fixture(c.fixture);
    for (const char* name : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(name);
        ExpectResult(RunMovetrace(Args(name, c.switches), PipeSetup(dir.Path(), bytes)), Expected(c.expected), c.err,
                     c.code);
        ExpectResult(RunMovetrace(Args(name, c.switches), RedirectSetup(dir.Path(), kFixtures + "/" + c.fixture)),
                     Expected(c.expected), c.err, c.code);
    }
}

const StdinCase kStdinCases[] = {
    {"Worked", "worked.pgn", {}, "worked.fen", "", 0},
    {"WorkedEpdVariationsLeaves", "worked.pgn", {"-e", "-v", "-l"}, "worked-v-l.epd", "", 0},
    {"SingleGame", "three-games.pgn", {"-s"}, "three-games-s.fen", "", 0},
    {"LoadErrorAfterTwoGames",
     "three-games.pgn",
     {},
     "three-games.fen",
     "Error loading PGN: Error: Line 11: Missing ')' after variation\n",
     4},
    {"ByteOrderMarkSkipped", "bom.pgn", {}, "worked.fen", "", 0},
    {"Empty", "empty.pgn", {}, "", "", 0},
    {"InvalidMoveWarnings",
     "invalid-move.pgn",
     {},
     "invalid-move.fen",
     "Warning: Line 3: Invalid move: 2. \"Qz9\" -- game truncated\n"
     "Warning: Line 7: Invalid move: 2... \"Ke7\" -- game truncated\n",
     0},
};

INSTANTIATE_TEST_SUITE_P(CliHabits, DashReadsStdinTest, ::testing::ValuesIn(kStdinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard input that cannot be opened as a file: the message names the
// argument as it was given.
TEST(CliHabitsDash, UnopenableStdinNamesTheArgument) {
    ScratchDir dir;
    const RunSetup setup = RedirectSetup(dir.Path(), dir.Path());  // a directory on standard input
    ExpectResult(RunMovetrace({"-"}, setup), "", "Failed to open file: -\nmovetrace: -: Is a directory\n", 3);
    ExpectResult(RunMovetrace({"/dev/stdin"}, setup), "",
                 "Failed to open file: /dev/stdin\nmovetrace: /dev/stdin: Is a directory\n", 3);
}

// The switches after "-" are read as after any file name: a plain word is
// still an error found before the input is opened.
TEST(CliHabitsDash, PlainWordAfterDashGivesUsage) {
    ScratchDir dir;
    const RunResult r = RunMovetrace({"-", "-e", "games.pgn"}, PipeSetup(dir.Path(), Fixture("worked.pgn")));
    EXPECT_EQ(r.out, "");
    ExpectUsage(r.err, "movetrace: \"games.pgn\" after the file name is not a switch");
    EXPECT_EQ(r.code, 2);
}

// ---------------------------------------------------------------------------
// A name that exists in the working directory is a file name, whatever it is
// otherwise: a file is read (not standard input, not the help), a directory
// or a dangling link fails to open as any such name does.

class ExistingNameTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExistingNameTest, IsOpenedAsAFile) {
    const std::string name = GetParam();
    ScratchDir dir;
    dir.Write(name, Fixture("worked.pgn"));
    const RunSetup setup = PipeSetup(dir.Path(), Fixture("three-games.pgn"));
    ExpectResult(RunMovetrace({name}, setup), Expected("worked.fen"), "", 0);
    ExpectResult(RunMovetrace({name, "-e", "-v", "-l"}, setup), Expected("worked-v-l.epd"), "", 0);
}

TEST_P(ExistingNameTest, DirectoryFailsToOpen) {
    const std::string name = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path() + "/" + name));
    const RunResult r = RunMovetrace({name}, PipeSetup(dir.Path(), Fixture("worked.pgn")));
    ExpectResult(r, "", "Failed to open file: " + name + "\nmovetrace: " + name + ": Is a directory\n", 3);
}

TEST_P(ExistingNameTest, DanglingLinkFailsToOpen) {
    const std::string name = GetParam();
    ScratchDir dir;
    ASSERT_EQ(::symlink("nowhere.pgn", (dir.Path() + "/" + name).c_str()), 0);
    const RunResult r = RunMovetrace({name}, PipeSetup(dir.Path(), Fixture("worked.pgn")));
    ExpectResult(r, "", "Failed to open file: " + name + "\nmovetrace: " + name + ": No such file or directory\n", 3);
}

INSTANTIATE_TEST_SUITE_P(CliHabits, ExistingNameTest, ::testing::Values("-", "--help", "-h", "--version"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             if (name == "-") return "Dash"s;
                             if (name == "-h") return "H"s;
                             return name == "--help" ? "Help"s : "Version"s;
                         });

// Words near the habits are file names as before, but for those that begin
// with "--", which are long options (the options are named in lower case),
// unless something of that name exists.
TEST(CliHabitsFileNames, WordsLikeTheHabitsAreFileNames) {
    ScratchDir dir;
    for (const char* name : {"-H", "-help", "/h", "-?", "-version", "-V", "--", "-e"}) {
        SCOPED_TRACE(name);
        const RunResult r = RunMovetrace({name}, PipeSetup(dir.Path(), Fixture("worked.pgn")));
        ExpectResult(r, "", "Failed to open file: "s + name + "\nmovetrace: " + name + ": No such file or directory\n",
                     3);
    }
    for (const char* name : {"--HELP", "--Help", "--versions", "--stdin"}) {
        SCOPED_TRACE(name);
        const RunResult r = RunMovetrace({name}, PipeSetup(dir.Path(), Fixture("worked.pgn")));
        EXPECT_EQ(r.out, "");
        ExpectUsage(r.err, "movetrace: unknown option "s + name);
        EXPECT_EQ(r.code, 2);
        dir.Write(name, Fixture("worked.pgn"));
        ExpectResult(RunMovetrace({name, "-e"}, dir.Path()), Expected("worked.epd"), "", 0);
    }
}

// ---------------------------------------------------------------------------
// --help and -h: the banner, the usage and every option on standard output,
// exit 0, whatever follows them. --version: the version line alone.

TEST(CliHabitsHelp, UsageOnStandardOutput) {
    ScratchDir dir;
    const std::vector<std::vector<std::string>> trailing = {
        {}, {"-e"}, {"games.pgn", "extra"}, {"--version"}, {"--frobnicate", "--min-elo=x"}};
    for (const char* word : {"--help", "-h"}) {
        for (const auto& rest : trailing) {
            SCOPED_TRACE(std::string(word) + " followed by " + std::to_string(rest.size()) + " arguments");
            const RunResult r = RunMovetrace(Args(word, rest), dir.Path());
            ExpectHelp(r.out);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.code, 0);
        }
    }
}

TEST(CliHabitsVersion, VersionLineOnStandardOutput) {
    ScratchDir dir;
    for (const auto& rest : std::vector<std::vector<std::string>>{{}, {"-e", "extra"}, {"--help"}}) {
        SCOPED_TRACE(std::to_string(rest.size()) + " arguments after --version");
        const RunResult r = RunMovetrace(Args("--version", rest), dir.Path());
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_TRUE(IsVersionLine(r.out.substr(0, r.out.size() - 1))) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.code, 0);
    }
}

TEST(CliHabitsVersion, IsTheBannersThirdLine) {
    ScratchDir dir;
    const std::string help = RunMovetrace({"--help"}, dir.Path()).out;
    const std::string version = RunMovetrace({"--version"}, dir.Path()).out;
    std::istringstream lines(help);
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    EXPECT_EQ(line + "\n", version);
}

TEST(CliHabitsHelp, FullStandardOutputGivesCode5) {
    ScratchDir dir;
    for (const char* word : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(word);
        RunSetup setup;
        setup.dir = dir.Path();
        setup.stdoutPath = "/dev/full";
        const RunResult r = RunMovetrace({word}, setup);
        EXPECT_EQ(r.err, kWritingFailed);
        EXPECT_EQ(r.code, 5);
    }
}

// ---------------------------------------------------------------------------
// Input that begins with the signature of a compressed file and fails to
// load on line 1: one more line on standard error names the command that
// decompresses it. The files are a signature and a few bytes of the kind that
// follow it, enough for the loader.

struct SignatureCase {
    const char* name;
    const char* fileName;
    std::string bytes;
    std::string fileHint;
    std::string stdinHint;
};

void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.name; }

class SignatureTest : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureTest, FileGetsTheHint) {
    const SignatureCase& c = GetParam();
    ScratchDir dir;
    dir.Write(c.fileName, c.bytes);
    ExpectResult(RunMovetrace({c.fileName}, dir.Path()), "", kLineOneError + c.fileHint + "\n", 4);
    ExpectResult(RunMovetrace({c.fileName, "-e", "-s"}, dir.Path()), "", kLineOneError + c.fileHint + "\n", 4);
}

TEST_P(SignatureTest, StandardInputGetsTheHint) {
    const SignatureCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.Write("input", c.bytes);
    for (const char* name : {"-", "/dev/stdin", "/dev/fd/0"}) {
        SCOPED_TRACE(name);
        ExpectResult(RunMovetrace({name}, PipeSetup(dir.Path(), c.bytes)), "", kLineOneError + c.stdinHint + "\n", 4);
        ExpectResult(RunMovetrace({name}, RedirectSetup(dir.Path(), path)), "", kLineOneError + c.stdinHint + "\n", 4);
    }
}

// With -k too the run ends at that failure, since nothing after it can be
// PGN: a tag line that the compressed bytes hold by chance begins no game.
// On threads, the same bytes.
TEST_P(SignatureTest, KeepGoingEndsAtTheFirstFailure) {
    const SignatureCase& c = GetParam();
    const std::string bytes = c.bytes + "\n[Event \"by chance\"]\n\n1. e4 *\n";
    ScratchDir dir;
    dir.Write(c.fileName, bytes);
    const std::vector<std::vector<std::string>> switchSets = {{"-k"},        {"-k", "-e", "-v", "-l"}, {"-k", "-s"},
                                                              {"-k", "-j2"}, {"-e", "-k", "-j8"},      {"-j2"}};
    for (const std::vector<std::string>& switches : switchSets) {
        SCOPED_TRACE(switches.back());
        ExpectResult(RunMovetrace(Args(c.fileName, switches), dir.Path()), "", kLineOneError + c.fileHint + "\n", 4);
        ExpectResult(RunMovetrace(Args("-", switches), PipeSetup(dir.Path(), bytes)), "",
                     kLineOneError + c.stdinHint + "\n", 4);
    }
}

const SignatureCase kSignatureCases[] = {
    {"Gzip", "games.pgn.gz", "\x1f\x8b\x08\x08\x29\x2f\x2a\x6b\x00\x03games.pgn\0\x8d\x92\n\xc1"s,
     "movetrace: games.pgn.gz looks gzip-compressed; try: gzip -dc games.pgn.gz | movetrace -",
     "movetrace: standard input looks gzip-compressed; try: gzip -dc FILE | movetrace -"},
    {"Bzip2", "games.pgn.bz2", "BZh91AY&SY\xd4\xa9\x45\x2d\0\0\n"s,
     "movetrace: games.pgn.bz2 looks bzip2-compressed; try: bzip2 -dc games.pgn.bz2 | movetrace -",
     "movetrace: standard input looks bzip2-compressed; try: bzip2 -dc FILE | movetrace -"},
    {"Xz", "games.pgn.xz",
     "\xfd"
     "7zXZ\0\0\x04\xe6\xd6\xb4\x46\n"s,
     "movetrace: games.pgn.xz looks xz-compressed; try: xz -dc games.pgn.xz | movetrace -",
     "movetrace: standard input looks xz-compressed; try: xz -dc FILE | movetrace -"},
    {"Zstd", "games.pgn.zst", "\x28\xb5\x2f\xfd\x64\xc6\x00\x9d\n\x0a"s,
     "movetrace: games.pgn.zst looks zstd-compressed; try: zstd -dc games.pgn.zst | movetrace -",
     "movetrace: standard input looks zstd-compressed; try: zstd -dc FILE | movetrace -"},
    {"Zip", "games.zip", "PK\x03\x04\x14\0\0\0\x08\0games.pgn\n"s,
     "movetrace: games.zip looks like a zip archive; try: unzip -p games.zip | movetrace -",
     "movetrace: standard input looks like a zip archive; try: unzip -p FILE | movetrace -"},
};

INSTANTIATE_TEST_SUITE_P(CliHabits, SignatureTest, ::testing::ValuesIn(kSignatureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file name in the hint is one shell word that names the file, so that
// the suggested command is safe to paste.
TEST(CliHabitsHint, FileNameIsOneShellWord) {
    struct Case {
        std::string fileName;  // also the first argument
        std::string word;
    };
    const Case cases[] = {
        {"my games.pgn.gz", "'my games.pgn.gz'"},
        {"it's.gz", "'it'\\''s.gz'"},
        {"$(touch x);`id`.gz", "'$(touch x);`id`.gz'"},
        {"*.gz", "'*.gz'"},
        {"~games.gz", "'~games.gz'"},
        {"caf\xc3\xa9.gz", "'caf\xc3\xa9.gz'"},
        {"two\nlines.gz", "$'two\\012lines.gz'"},
        {"tab\t'q'.gz", "$'tab\\011\\'q\\'.gz'"},
        {"-x.gz", "./-x.gz"},
        {"-", "./-"},
        {"--help", "./--help"},
        {"sub/games+1,v2@x:y%.gz", "sub/games+1,v2@x:y%.gz"},
    };
    ScratchDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path() + "/sub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        dir.Write(c.fileName, "\x1f\x8b\x08\0"s);
        const std::string hint =
            "movetrace: " + c.word + " looks gzip-compressed; try: gzip -dc " + c.word + " | movetrace -\n";
        ExpectResult(RunMovetrace({c.fileName}, dir.Path()), "", kLineOneError + hint, 4);
    }
}

// Input that does not begin with a signature, or does not fail on line 1,
// gets no hint, and -k reads on as always.
struct NoHintCase {
    const char* name;
    std::string bytes;
    const char* expected;  // file under expected/, or "" for no output
    std::string err;
    int code;
};

void PrintTo(const NoHintCase& c, std::ostream* os) { *os << c.name; }

class NoHintTest : public ::testing::TestWithParam<NoHintCase> {};

// With -k as well: each failure here is the input's last game.
TEST_P(NoHintTest, MessagesAsBefore) {
    const NoHintCase& c = GetParam();
    ScratchDir dir;
    dir.Write("games.pgn", c.bytes);
    for (const std::vector<std::string>& switches : {std::vector<std::string>{}, std::vector<std::string>{"-k"}}) {
        SCOPED_TRACE(switches.empty() ? "" : switches[0]);
        ExpectResult(RunMovetrace(Args("games.pgn", switches), dir.Path()), Expected(c.expected), c.err, c.code);
        ExpectResult(RunMovetrace(Args("-", switches), PipeSetup(dir.Path(), c.bytes)), Expected(c.expected), c.err,
                     c.code);
    }
}

const NoHintCase kNoHintCases[] = {
    // The byte-order mark of a text file is skipped, but a compressed file
    // never begins with one.
    {"SignatureAfterByteOrderMark", "\xef\xbb\xbf\x1f\x8b\x08\0"s, "", kLineOneError, 4},
    {"PkText", "PKG notes\n"s, "", kLineOneError, 4},
    {"CutGzip",
     "\x1f"
     "x\x8b"s,
     "", kLineOneError, 4},
    {"CutBzip2", "BZ\n"s, "", kLineOneError, 4},
    {"CutXz",
     "\xfd"
     "7zXZ\n"s,
     "", kLineOneError, 4},
    {"CutZstd", "\x28\xb5\x2f\n"s, "", kLineOneError, 4},
    {"CutZip", "PK\x03\n"s, "", kLineOneError, 4},
    // Compressed bytes after a game that loads: the failure is on line 5.
    {"SignatureAfterAGame", Fixture("worked.pgn") + "\n\x1f\x8b\x08\0"s, "worked.fen",
     "Error loading PGN: Error: Line 5: No PGN Headers found\n", 4},
    // With carriage returns alone every line is line 1: the second game fails
    // there, but the input begins with a tag.
    {"LineOneFailureOfASecondGame", "[Event \"x\"]\r\r1. e4 *\r\x1f\x8b\x08\0"s, "start.fen", kLineOneError, 4},
    // Signatures inside a game that loads.
    {"SignaturesInsideAGame", "[Event \"PK\x03\x04\"]\n[Site \"\x1f\x8b\"]\n\n1. e4 {BZh (\xb5/\xfd} *\n"s, "start.fen",
     "", 0},
};

INSTANTIATE_TEST_SUITE_P(CliHabits, NoHintTest, ::testing::ValuesIn(kNoHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
