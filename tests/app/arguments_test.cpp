// ReadArguments: the grammar of the command line, read in-process. The
// messages of wrong command lines as the binary writes them are in
// tests/e2e/command_line_test.cpp.
#include "app/arguments.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/option_table.h"

namespace {

// Builds an argv as main gets it: the program's name first and a null pointer after the last word,
// which argc does not count. The words are taken by value, so that the pointers lead to writable
// strings that live until ReadArguments returns.
Arguments Read(std::vector<std::string> words) {
    // This must come before the pointers are taken, since an insertion moves the strings and would
    // leave the pointers dangling.
    words.insert(words.begin(), "movetrace");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return ReadArguments(static_cast<int>(words.size()), argv.data());
}

// The thread count expected of -j or --threads without a number: the processors online, but no
// more than kMaxThreads.
int Cores() { return std::min<int>(static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)), kMaxThreads); }

// Long options stand before the file name, after it, or among the
// switches, with their values after "=" or as the next argument.
TEST(Arguments, LongOptionsStandAnywhere) {
    // Each line must come out the same: file games.pgn, EPD output and a lowest rating of 2400.
    const std::vector<std::vector<std::string>> lines = {
        {"--min-elo=2400", "games.pgn", "-e"},
        {"--min-elo", "2400", "games.pgn", "-e"},
        {"games.pgn", "-e", "--min-elo=2400"},
        {"games.pgn", "-e", "--min-elo", "2400"},
        {"games.pgn", "--min-elo", "2400", "-e"},
        {"--epd", "--min-elo", "2400", "games.pgn"},
        {"--min-elo=1", "games.pgn", "-e", "--min-elo=2400"},  // the last one counts
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line));
        const Arguments a = Read(line);
        // An ASSERT, as the fields below mean little if the line was not accepted; the reason is
        // printed with the failure.
        ASSERT_EQ(a.action, Arguments::Action::kConvert) << a.reason;
        EXPECT_EQ(a.fileName, "games.pgn");
        EXPECT_TRUE(a.options.epdOutput);
        EXPECT_EQ(a.options.selection.minElo, 2400);
        EXPECT_EQ(a.reason, "");
    }
}

// Each short switch and its long name set the same.
TEST(Arguments, LongNamesOfTheSwitches) {
    // The rows come from the program's own option table, so a switch added there is tried here
    // too. A new field of ExportOptions still needs its own comparison below, or a difference in
    // it goes unseen.
    for (const OptionRow& row : OptionRows()) {
        // A row without a letter has no short form to compare with.
        if (row.letter == 0) continue;
        SCOPED_TRACE(row.name);
        const Arguments byLetter = Read({"g.pgn", std::string("-") + row.letter});
        const Arguments byName = Read({"g.pgn", std::string("--") + row.name});
        ASSERT_EQ(byName.action, Arguments::Action::kConvert);
        const ExportOptions& a = byLetter.options;
        const ExportOptions& b = byName.options;
        EXPECT_EQ(a.showWhiteToMove, b.showWhiteToMove);
        EXPECT_EQ(a.showBlackToMove, b.showBlackToMove);
        EXPECT_EQ(a.epdOutput, b.epdOutput);
        EXPECT_EQ(a.includeVariations, b.includeVariations);
        EXPECT_EQ(a.includeLeaves, b.includeLeaves);
        EXPECT_EQ(a.allGames, b.allGames);
        EXPECT_EQ(a.keepGoing, b.keepGoing);
        EXPECT_EQ(a.gameLabels, b.gameLabels);
        EXPECT_EQ(byLetter.threads, byName.threads);
    }
    // The two colours exclude each other and the later switch wins: --white after --black leaves
    // only White to move.
    const Arguments w = Read({"g.pgn", "--black", "--white"});
    EXPECT_TRUE(w.options.showWhiteToMove);
    EXPECT_FALSE(w.options.showBlackToMove);
}

TEST(Arguments, Threads) {
    // Each line with the threads it must give. Leading zeros do not matter, numbers over the limit
    // are cut to kMaxThreads, even one too large for an int, and of two settings the later counts,
    // whether short or long.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"g.pgn"}, 1},
        {{"g.pgn", "-j"}, Cores()},
        {{"g.pgn", "-j4"}, 4},
        {{"g.pgn", "/J3"}, 3},
        {{"g.pgn", "-j0004"}, 4},
        {{"g.pgn", "-j999999999999999"}, kMaxThreads},
        {{"g.pgn", "--threads"}, Cores()},
        {{"g.pgn", "--threads=2"}, 2},
        {{"g.pgn", "--threads=300"}, kMaxThreads},
        {{"--threads=5", "g.pgn", "-j2"}, 2},
    };
    for (const auto& [line, threads] : cases) {
        const Arguments a = Read(line);
        // EXPECT rather than ASSERT, so that one wrong line does not keep the rest from being
        // tried.
        EXPECT_EQ(a.action, Arguments::Action::kConvert) << testing::PrintToString(line) << a.reason;
        EXPECT_EQ(a.threads, threads) << testing::PrintToString(line);
    }
}

TEST(Arguments, SelectionValues) {
    // Mixes both ways of giving a value. The second --player takes "-x" as its value although it
    // looks like a switch, and Blitz is named twice in different case.
    const Arguments a = Read({"g.pgn", "--max-elo=99999", "--max-elo-diff", "0", "--time-control=Blitz,rapid,blitz",
                              "--result", "1/2-1/2,*", "--player=Carlsen", "--player", "-x", "--no-bots"});
    ASSERT_EQ(a.action, Arguments::Action::kConvert) << a.reason;
    const GameSelection& s = a.options.selection;
    EXPECT_FALSE(s.minElo);
    EXPECT_EQ(s.maxElo, 99999);
    EXPECT_EQ(s.maxEloDiff, 0);
    // Each time class has a bit of its own, so blitz given twice sets the same bit once.
    EXPECT_EQ(s.timeClasses, 1u << static_cast<int>(TimeClass::kBlitz) | 1u << static_cast<int>(TimeClass::kRapid));
    // Two results were named, so two bits are set, bits 2 and 3.
    EXPECT_EQ(s.results, 0b1100u);
    // Repeated --player options add up in their order, unlike --min-elo, where the last one
    // replaces the others.
    EXPECT_EQ(s.players, (std::vector<std::string>{"Carlsen", "-x"}));
    EXPECT_TRUE(s.noBots);
    // A switch that selects no games must leave the selection empty.
    EXPECT_TRUE(Read({"g.pgn", "-e"}).options.selection.IsEmpty());
}

// --sample keeps its bound exactly (P x 2^64, rounded up), none for a P
// that keeps every key; --seed is any 32-bit number.
TEST(Arguments, KeyValues) {
    // ".5" has no digit before the point, and the seed is 2^32 - 1, the largest that 32 bits hold.
    const Arguments a = Read({"g.pgn", "--unique", "--sample=.5", "--seed", "4294967295"});
    ASSERT_EQ(a.action, Arguments::Action::kConvert) << a.reason;
    EXPECT_TRUE(a.options.keys.unique);
    // 0.5 x 2^64 is 2^63.
    EXPECT_EQ(a.options.keys.sampleBelow, std::uint64_t{1} << 63);
    EXPECT_EQ(a.options.keys.seed, 4294967295u);
    const Arguments b = Read({"g.pgn", "--sample=1.000"});
    ASSERT_EQ(b.action, Arguments::Action::kConvert) << b.reason;
    EXPECT_FALSE(b.options.keys.unique);
    // 1 x 2^64 does not fit in 64 bits, so keeping every key is told by having no bound at all.
    EXPECT_FALSE(b.options.keys.sampleBelow);
    EXPECT_EQ(b.options.keys.seed, 0u);
    EXPECT_TRUE(Read({"g.pgn", "-e"}).options.keys.IsEmpty());
    EXPECT_FALSE(Read({"g.pgn", "--sample=1"}).options.keys.sampleBelow);
    // 0.25 x 2^64 is 2^62; the extra zero in front changes nothing.
    EXPECT_EQ(Read({"g.pgn", "--sample=00.25"}).options.keys.sampleBelow, std::uint64_t{1} << 62);
}

// The habits of the first argument, and what is still a file name.
TEST(Arguments, FileName) {
    struct Case {
        std::vector<std::string> line;
        Arguments::Action action;
        std::string fileName;
        bool standardInput;
    };
    // The first argument is the file name even when it looks like a switch: of "-e -e" only the
    // second is a switch, and "--" does not end the options. Long options before it are passed
    // over in finding it. --help and --version win wherever they stand here, even with an unknown
    // option after them, while -h asks for help only as the first argument.
    const Case cases[] = {
        {{"-"}, Arguments::Action::kConvert, "-", true},
        {{"--min-elo=1", "-"}, Arguments::Action::kConvert, "-", true},
        {{"--", "-e"}, Arguments::Action::kConvert, "--", false},
        {{"-e", "-e"}, Arguments::Action::kConvert, "-e", false},
        {{"/e", "-x", "-", "/", "--"}, Arguments::Action::kConvert, "/e", false},
        {{"--help", "games.pgn", "x"}, Arguments::Action::kHelp, "", false},
        {{"-h"}, Arguments::Action::kHelp, "", false},
        {{"--version", "--frobnicate"}, Arguments::Action::kVersion, "", false},
        {{"games.pgn", "-h"}, Arguments::Action::kConvert, "games.pgn", false},  // -h is an unknown switch there
        {{"--min-elo=1", "-h"}, Arguments::Action::kConvert, "-h", false},       // the file name, as -e is
        {{"games.pgn", "--help"}, Arguments::Action::kHelp, "", false},
        {{"--min-elo=1", "--version"}, Arguments::Action::kVersion, "", false},
        {{}, Arguments::Action::kUsageError, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        const Arguments a = Read(c.line);
        EXPECT_EQ(a.action, c.action) << a.reason;
        // Help, version and usage errors convert nothing, so their file name is not compared.
        if (c.action != Arguments::Action::kConvert) continue;
        EXPECT_EQ(a.fileName, c.fileName);
        EXPECT_EQ(a.standardInput, c.standardInput);
    }
}

// Short switches read as before: their second character, unknown letters
// passed over, the rest of the argument ignored.
TEST(Arguments, ShortSwitchesAsBefore) {
    // "-ev" is read as -e, "-west" as -w and "/L" as -l, since a slash and a capital letter do as
    // well; "-x" must not make the line fail.
    const Arguments a = Read({"g.pgn", "-ev", "-x", "/L", "-west", "-sk"});
    ASSERT_EQ(a.action, Arguments::Action::kConvert);
    EXPECT_TRUE(a.options.epdOutput);
    // The v of "-ev" is not read as a switch of its own.
    EXPECT_FALSE(a.options.includeVariations);
    EXPECT_TRUE(a.options.includeLeaves);
    EXPECT_TRUE(a.options.showWhiteToMove);
    EXPECT_FALSE(a.options.showBlackToMove);
    // Nor may the letters after the first in "-west" and "-sk" turn on anything here.
    EXPECT_FALSE(a.options.allGames);
    EXPECT_FALSE(a.options.keepGoing);
}

}  // namespace
