// End-to-end: wrong command lines. Each ends before any input is read
// (a missing file gives 2, not 3) with one line that says why, then the
// usage text and the line that points at --help, on standard error; nothing
// on standard output; exit code 2 (1 without a file name). Standard error is
// compared exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_binary.h"

namespace {

// The usage text that follows the reason, as the binary writes it for a
// command line without arguments.
const std::string& UsageText() {
    // A function-local static is filled on the first call and kept to the end of the process, so
    // the binary runs once for this text however many cases compare against it. The returned
    // reference stays valid for every caller.
    static const std::string text = [] {
        // The folder has to outlive the run alone: the lambda's return type is deduced as a value,
        // so the text is taken out of the temporary result before that result and the folder go
        // away.
        ScratchDir dir;
        return RunMovetrace({}, dir.Path()).err;
    }();
    return text;
}

// The other tests take the usage text from the binary itself and would agree with whatever it
// wrote. This test is the one that puts that text before a check of its own.
TEST(CommandLine, UsageTextWithoutArguments) {
    ExpectUsage(UsageText());
    ScratchDir dir;
    // UsageText keeps nothing but standard error, so standard output and the exit code need a
    // second run with the same empty argument list.
    const RunResult r = RunMovetrace({}, dir.Path());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.code, 1);
}

// One row of the table below: a command line and the outcome it must have. It stays an aggregate
// so that the rows can be written as brace lists, with the last member left out where its default
// fits.
struct WrongCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters and digits. A pointer is enough because the rows give string literals.
    const char* name;
    // The arguments after the program name, in order. Each element is passed as one argument, with
    // no shell to split or drop it, which is how a row can hold an empty argument or one with a
    // blank such as " 5".
    std::vector<std::string> args;
    // Neither the line break nor the usage text belongs here, as the test adds both. The quotes
    // around the rejected word do belong, since the comparison is exact.
    std::string reason;  // without "movetrace: "
    // Rows that stop after the reason get 2. The two rows at the end of the table, where no
    // argument is left to be the file name, set 1.
    int code = 2;
};

// googletest finds this function through the namespace of its argument, so it must stay in the
// same namespace as WrongCase. Without it a failure would show the raw bytes of the row, pointers
// included, in place of the case's name.
void PrintTo(const WrongCase& c, std::ostream* os) { *os << c.name; }

// The common tail of the reasons for one or more surplus file names. It must be constructed before
// the table, whose rows append it while they are built; objects in one source file are initialised
// in the order of their definitions, an order that is not given across source files.
const std::string kOneFile = "movetrace reads one file (to read several: cat FILES | movetrace -)";

// In a folder that holds a.pgn, b.pgn, c.pgn and a folder d; missing.pgn is
// not there.
const WrongCase kWrongCases[] = {
    // Misplaced arguments.
    {"SwitchBeforeTheFileName",
     {"-e", "missing.pgn"},
     "\"missing.pgn\" after the switches is not a switch; the file name comes first"},
    {"SwitchBeforeAnExistingFile",
     {"-e", "a.pgn", "-v"},
     "\"a.pgn\" after the switches is not a switch; the file name comes first"},
    {"SwitchAfterLongOptionsBeforeTheFileName",
     {"--min-elo=2400", "-e", "a.pgn"},
     "\"a.pgn\" after the switches is not a switch; the file name comes first"},
    {"PlainWord", {"missing.pgn", "extra"}, "\"extra\" after the file name is not a switch"},
    {"PlainWordAmongSwitches", {"missing.pgn", "-e", "extra", "-v"}, "\"extra\" after the file name is not a switch"},
    {"EmptyArgument", {"missing.pgn", ""}, "\"\" after the file name is not a switch"},
    {"RelativePathThatIsNotThere", {"a.pgn", "sub/b.pgn"}, "\"sub/b.pgn\" after the file name is not a switch"},
    {"SecondFileName", {"a.pgn", "b.pgn"}, "\"b.pgn\" is a second file name; " + kOneFile},
    {"SecondFileNameAmongSwitches", {"a.pgn", "-e", "b.pgn", "-v"}, "\"b.pgn\" is a second file name; " + kOneFile},
    {"Directory", {"a.pgn", "d"}, "\"d\" is a second file name; " + kOneFile},
    {"SeveralFileNames",
     {"a.pgn", "b.pgn", "c.pgn"},
     "3 file names, as a pattern such as *.pgn gives when it matches several files; " + kOneFile},
    {"SeveralFileNamesAmongSwitches",
     {"a.pgn", "-e", "b.pgn", "d", "-v", "c.pgn"},
     "4 file names, as a pattern such as *.pgn gives when it matches several files; " + kOneFile},
    // A path from the root after the file name is no switch, there or not.
    {"RootedPath", {"a.pgn", "/nowhere/b.pgn"}, "\"/nowhere/b.pgn\" is a second file name; " + kOneFile},
    {"PathUnderVar", {"a.pgn", "/var/games.pgn"}, "\"/var/games.pgn\" is a second file name; " + kOneFile},
    {"PathUnderEtc", {"a.pgn", "-v", "/etc/games.pgn"}, "\"/etc/games.pgn\" is a second file name; " + kOneFile},
    {"ExistingFolderFromTheRoot", {"a.pgn", "/tmp"}, "\"/tmp\" is a second file name; " + kOneFile},
    {"RootedPathFirstIsTheFile",
     {"/nowhere/a.pgn", "/nowhere/b.pgn"},
     "\"/nowhere/b.pgn\" is a second file name; " + kOneFile},
    {"ThreadsWithABlank", {"missing.pgn", "-j", "4"}, "\"4\" after -j is not a switch; write -j4"},
    {"ThreadsWithABlankSlash", {"missing.pgn", "/J", "12"}, "\"12\" after /J is not a switch; write /J12"},
    {"LongThreadsWithABlank",
     {"missing.pgn", "--threads", "4"},
     "\"4\" after --threads is not a switch; write --threads=4"},
    {"LongThreadsWithABlankFirst",
     {"--threads", "4", "missing.pgn"},
     "\"4\" after --threads is not a switch; write --threads=4"},
    // The thread count of -j: digits, 1 or more.
    {"ThreadsNotDigits", {"missing.pgn", "-jx"}, "-j needs a whole number, not \"x\""},
    {"ThreadsNegative", {"missing.pgn", "-j-1"}, "-j needs a whole number, not \"-1\""},
    {"ThreadsDigitsThenMore", {"missing.pgn", "-j4x"}, "-j needs a whole number, not \"4x\""},
    {"ThreadsZero", {"missing.pgn", "-j0"}, "-j needs a whole number of 1 or more, not \"0\""},
    {"ThreadsZeros", {"missing.pgn", "/J00"}, "/J needs a whole number of 1 or more, not \"00\""},
    {"LongThreadsZero", {"missing.pgn", "--threads=0"}, "--threads needs a whole number of 1 or more, not \"0\""},
    {"LongThreadsEmpty", {"missing.pgn", "--threads="}, "--threads needs a whole number, not \"\""},
    // Unknown long options.
    {"UnknownOption", {"missing.pgn", "--frobnicate"}, "unknown option --frobnicate"},
    {"UnknownOptionWithValue", {"--frobnicate=3", "missing.pgn"}, "unknown option --frobnicate"},
    {"OptionNamesInLowerCase", {"missing.pgn", "--EPD"}, "unknown option --EPD"},
    {"NoShortenedNames", {"missing.pgn", "--min=2400"}, "unknown option --min"},
    // Missing values.
    {"MissingNumber", {"missing.pgn", "--min-elo"}, "--min-elo needs a value (--min-elo=N)"},
    {"MissingList", {"missing.pgn", "-e", "--time-control"}, "--time-control needs a value (--time-control=LIST)"},
    {"MissingName", {"missing.pgn", "--player"}, "--player needs a value (--player=NAME)"},
    {"EmptyName", {"missing.pgn", "--player="}, "--player needs a value (--player=NAME)"},
    {"EmptyNameApart", {"missing.pgn", "--player", ""}, "--player needs a value (--player=NAME)"},
    // Values that do not parse.
    {"NotANumber", {"missing.pgn", "--min-elo=abc"}, "--min-elo needs a whole number, not \"abc\""},
    {"NotANumberApart", {"--max-elo", "2400.5", "missing.pgn"}, "--max-elo needs a whole number, not \"2400.5\""},
    {"NegativeNumber", {"missing.pgn", "--max-elo-diff=-1"}, "--max-elo-diff needs a whole number, not \"-1\""},
    {"SignedNumber", {"missing.pgn", "--min-elo=+5"}, "--min-elo needs a whole number, not \"+5\""},
    {"NumberWithABlank", {"missing.pgn", "--min-elo", " 5"}, "--min-elo needs a whole number, not \" 5\""},
    {"EmptyNumber", {"missing.pgn", "--min-elo="}, "--min-elo needs a whole number, not \"\""},
    {"NumberOutOfRange",
     {"missing.pgn", "--min-elo=100000"},
     "--min-elo needs a whole number from 0 to 99999, not \"100000\""},
    {"HugeNumber",
     {"missing.pgn", "--max-elo-diff=99999999999999999999999"},
     "--max-elo-diff needs a whole number from 0 to 99999, not \"99999999999999999999999\""},
    {"UnknownTimeClass",
     {"missing.pgn", "--time-control=hyperbullet"},
     "--time-control takes ultrabullet, bullet, blitz, rapid, classical or correspondence, not \"hyperbullet\""},
    {"EmptyWordInAList",
     {"missing.pgn", "--time-control=blitz,,rapid"},
     "--time-control takes ultrabullet, bullet, blitz, rapid, classical or correspondence, not \"\""},
    {"WordsWithBlanks",
     {"missing.pgn", "--time-control", "blitz, rapid"},
     "--time-control takes ultrabullet, bullet, blitz, rapid, classical or correspondence, not \" rapid\""},
    {"UnknownResult", {"missing.pgn", "--result=1-0,2-0"}, "--result takes 1-0, 0-1, 1/2-1/2 or *, not \"2-0\""},
    {"EmptyResult", {"missing.pgn", "--result="}, "--result takes 1-0, 0-1, 1/2-1/2 or *, not \"\""},
    {"FlagWithAValue", {"missing.pgn", "--no-bots=yes"}, "--no-bots takes no value, not \"yes\""},
    {"SwitchNameWithAValue", {"missing.pgn", "--epd="}, "--epd takes no value, not \"\""},
    // The options of training data, and what does not go with --format.
    {"FormatUnknown", {"missing.pgn", "--format=xml"}, "--format takes fen, epd, plain or csv, not \"xml\""},
    {"FormatOfTwoWords", {"missing.pgn", "--format=fen,csv"}, "--format takes fen, epd, plain or csv, not \"fen,csv\""},
    {"FormatMissing", {"missing.pgn", "--format"}, "--format needs a value (--format=FORMAT)"},
    {"FormatWithEpd",
     {"missing.pgn", "--format=csv", "-e"},
     "--format=csv does not go with -e (--epd): -e writes EPD lines"},
    {"FormatFenWithLabels",
     {"missing.pgn", "-g", "--format=fen"},
     "--format=fen does not go with -g (--labels): -g writes EPD lines; write --format=epd -g"},
    {"FormatPlainWithLabels",
     {"--labels", "missing.pgn", "--format=plain"},
     "--format=plain does not go with -g (--labels): a plain record has six fixed lines, none for labels"},
    {"PlyNotANumber", {"missing.pgn", "--min-ply=-1"}, "--min-ply needs a whole number, not \"-1\""},
    {"PlyMissing", {"missing.pgn", "--max-ply"}, "--max-ply needs a value (--max-ply=N)"},
    {"QuietWithAValue", {"missing.pgn", "--quiet-positions=yes"}, "--quiet-positions takes no value, not \"yes\""},
    {"LegalEpWithAValue", {"missing.pgn", "--legal-ep=1"}, "--legal-ep takes no value, not \"1\""},
    // Repeats and samples: a share above 0 and at most 1, a seed from 0.
    {"SampleZero", {"missing.pgn", "--sample=0"}, "--sample needs a decimal number above 0 and at most 1, not \"0\""},
    {"SampleZeros",
     {"missing.pgn", "--sample=0.000"},
     "--sample needs a decimal number above 0 and at most 1, not \"0.000\""},
    {"SampleAboveOne",
     {"missing.pgn", "--sample=1.5"},
     "--sample needs a decimal number above 0 and at most 1, not \"1.5\""},
    {"SampleJustAboveOne",
     {"missing.pgn", "--sample", "1.0000000000000000000001"},
     "--sample needs a decimal number above 0 and at most 1, not \"1.0000000000000000000001\""},
    {"SampleNotANumber", {"missing.pgn", "--sample=x"}, "--sample needs a decimal number, not \"x\""},
    {"SampleNegative", {"missing.pgn", "--sample=-0.5"}, "--sample needs a decimal number, not \"-0.5\""},
    {"SampleWithAnExponent", {"missing.pgn", "--sample=1e-2"}, "--sample needs a decimal number, not \"1e-2\""},
    {"SampleTwoPoints", {"missing.pgn", "--sample=0.1.2"}, "--sample needs a decimal number, not \"0.1.2\""},
    {"SamplePointAlone", {"missing.pgn", "--sample=."}, "--sample needs a decimal number, not \".\""},
    {"SampleEmpty", {"missing.pgn", "--sample="}, "--sample needs a decimal number, not \"\""},
    {"SampleMissing", {"missing.pgn", "--sample"}, "--sample needs a value (--sample=P)"},
    {"SeedNegative", {"missing.pgn", "--seed=-1"}, "--seed needs a whole number, not \"-1\""},
    {"SeedTooLarge",
     {"missing.pgn", "--seed=4294967296"},
     "--seed needs a whole number from 0 to 4294967295, not \"4294967296\""},
    {"SeedMissing", {"missing.pgn", "--unique", "--seed"}, "--seed needs a value (--seed=N)"},
    {"UniqueWithAValue", {"missing.pgn", "--unique=yes"}, "--unique takes no value, not \"yes\""},
    // The first fault counts.
    {"FirstFaultCounts", {"missing.pgn", "--frobnicate", "extra", "--min-elo=x"}, "unknown option --frobnicate"},
    {"FirstFaultCountsToo", {"missing.pgn", "extra", "--frobnicate"}, "\"extra\" after the file name is not a switch"},
    // No file name: exit code 1.
    {"OnlyOptions", {"--min-elo=2400", "--epd"}, "no file name (the PGN file to read, or - for standard input)", 1},
    {"FileNameTakenAsAValue",
     {"--player", "missing.pgn"},
     "no file name (the PGN file to read, or - for standard input)",
     1},
};

// Carries the row and no state of its own. Each row runs as a separate test that builds its own
// folder, so no case sees what another left behind.
class WrongCommandLine : public ::testing::TestWithParam<WrongCase> {};

// Runs one row and compares all three results. For ThreadsZero the arguments are missing.pgn and
// -j0, and standard error must be the line: movetrace: -j needs a whole number of 1 or more, not
// "0", followed by the usage text, with exit code 2.
TEST_P(WrongCommandLine, SaysWhyThenTheUsage) {
    const WrongCase& c = GetParam();
    ScratchDir dir;
    // These files must exist because the reason depends on it: b.pgn after a.pgn is called a
    // second file name, while sub/b.pgn, which is not there, is called no switch. They hold a real
    // game, so a run that wrongly went on to read would have something to work on.
    for (const char* name : {"a.pgn", "b.pgn", "c.pgn"}) dir.Write(name, Fixture("worked.pgn"));
    // Stops the case at once if the folder cannot be made, since "d" would then be an ordinary
    // word and the rows that use it would fail with a misleading message. A folder counts like a
    // file: a.pgn, b.pgn, d and c.pgn make the "4 file names" of SeveralFileNamesAmongSwitches.
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path() + "/d"));
    // The rows use bare names such as b.pgn, so the run has to take place in the folder prepared
    // above.
    const RunResult r = RunMovetrace(c.args, dir.Path());
    EXPECT_EQ(r.out, "");
    // Comparing the whole text also proves that one reason is given and no more: with
    // --frobnicate, extra and --min-elo=x on one command line, a second message would break the
    // equality.
    EXPECT_EQ(r.err, "movetrace: " + c.reason + "\n" + UsageText());
    EXPECT_EQ(r.code, c.code);
}

// The name function puts the row's name at the end of the test's name. Without it the tests would
// be numbered by position, and a row added in the middle would rename all those after it.
INSTANTIATE_TEST_SUITE_P(CommandLine, WrongCommandLine, ::testing::ValuesIn(kWrongCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard input is not read either: the run ends before it opens it.
TEST(CommandLine, StandardInputIsNotRead) {
    ScratchDir dir;
    RunSetup setup;
    setup.dir = dir.Path();
    // Selects the pipe as the source of standard input, with the bytes set on the next line as its
    // content.
    setup.stdinFromPipe = true;
    setup.stdinData = Fixture("worked.pgn");
    // Here "-" counts as the file name, so the fault lies in the option's value and the exit code
    // is 2, not the 1 of a command line without a file name.
    const RunResult r = RunMovetrace({"-", "--min-elo=x"}, setup);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "movetrace: --min-elo needs a whole number, not \"x\"\n" + UsageText());
    EXPECT_EQ(r.code, 2);
}

// What stays a switch after the file name: a '/' with one letter and no
// second '/' that names nothing, a lone "/" or "-" or "--", unknown letters.
TEST(CommandLine, SwitchesAsBefore) {
    // Unknown single letters are passed over, unlike unknown long options, which end the run. "--"
    // has no name after it and is not reported as an unknown option, and "-h" does not bring up a
    // help text here.
    const std::vector<std::string> ignored = {"-x", "-", "/", "--", "-1", "/?", "-Z", "-h"};
    // The file name has to come first: after a switch it would be rejected as a word that is no
    // switch.
    std::vector<std::string> args{"worked.pgn"};
    args.insert(args.end(), ignored.begin(), ignored.end());
    RunResult r = RunMovetrace(args, kFixtures);
    // The plain FEN output shows that none of the ignored arguments changed the format or stopped
    // the run.
    EXPECT_EQ(r.out, Expected("worked.fen"));
    // They are ignored in silence, without a warning.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
    // Covers the other spellings of known switches: a slash for the dash, a capital letter, and
    // two letters in one argument. Together they ask for e, v and l, with e given twice, which
    // must make no difference to the output.
    r = RunMovetrace({"worked.pgn", "/E", "-ve", "/l"}, kFixtures);
    EXPECT_EQ(r.out, Expected("worked-v-l.epd"));
    EXPECT_EQ(r.code, 0);
}

}  // namespace
