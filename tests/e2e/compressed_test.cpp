// End-to-end: compressed input read as it stands. For each format of the
// build, a table of inputs (one unit, several, empty, cut short at several
// places, a check that fails, a corrupt byte, bytes after the end, and for
// zstd skippable frames and pzstd's layout), each read as a file, from "-"
// redirected and through a pipe, on one thread and with -j: standard
// output, standard error and the exit code are those of the uncompressed
// bytes; where the input has a fault, those of the bytes before the unit
// (frame, member, stream) that holds it, then "Error reading file: " and
// the fault, and exit code 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "platform/compression.h"
#include "run_binary.h"
#include "test_support/compressor.h"

namespace {

using namespace std::string_literals;

const Compression kFormats[] = {Compression::kZstd, Compression::kGzip, Compression::kBzip2, Compression::kXz};

std::string Name(Compression format) { return std::string(CompressionName(format)); }

bool CanRead(Compression format) { return BuiltInCompressions().Has(format) && CanCompress(format); }

// The units' games: each piece ends after a whole game. The third is larger
// than a segment of -j, so that several threads read it.
std::vector<std::string> Pieces() {
    std::string large;
    while (large.size() < 200 * 1024) large += Fixture("nested.pgn") + "\n" + Fixture("fen-start.pgn") + "\n";
    return {Fixture("worked.pgn") + "\n",
            Fixture("castling.pgn") + "\n" + Fixture("keep-going.pgn") + "\n" + Fixture("invalid-move.pgn") + "\n",
            large};
}

std::string UnitName(Compression format) {
    return format == Compression::kZstd ? "frame" : format == Compression::kGzip ? "member" : "stream";
}

std::string Truncated(Compression format, std::size_t at) {
    return "Error reading file: truncated " + Name(format) + " data: the file ends inside the " + UnitName(format) +
           " at byte " + std::to_string(at) + "\n";
}

std::string Corrupt(Compression format, std::size_t at) {
    return "Error reading file: corrupt " + Name(format) + " data in the " + UnitName(format) + " at byte " +
           std::to_string(at) + " of the file\n";
}

std::string Unexpected(Compression format, std::size_t at) {
    return "Error reading file: unexpected data after the " + Name(format) + " " + UnitName(format) + "s at byte " +
           std::to_string(at) + " of the file\n";
}

// A byte of the unit that ends at unitEnd that its check covers.
std::size_t CheckedByte(Compression format, std::size_t unitEnd) {
    switch (format) {
        case Compression::kZstd:
            return unitEnd - 1;  // the frame's checksum
        case Compression::kGzip:
            return unitEnd - 8;  // the CRC-32
        case Compression::kBzip2:
            return unitEnd - 2;  // the combined CRC
        default:
            return unitEnd - 12;  // the CRC-32 of the stream footer
    }
}

std::size_t SignatureSize(Compression format) {
    switch (format) {
        case Compression::kGzip:
            return 2;
        case Compression::kBzip2:
            return 3;
        case Compression::kXz:
            return 6;
        default:
            return 4;
    }
}

std::string Flipped(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

// An input, and what it reads as: the uncompressed bytes that a plain run
// reads, and the message of the fault after them.
struct Made {
    std::string bytes;
    std::string plain;
    std::string fault;  // a line for standard error, "" for none
};

struct TableCase {
    Compression format;
    const char* name;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << Name(c.format) << "_" << c.name; }

Made Make(const TableCase& c) {
    const Compression f = c.format;
    const std::vector<std::string> p = Pieces();
    const std::vector<std::string> u = {Compress(f, p[0]), Compress(f, p[1]), Compress(f, p[2])};
    const std::string all = u[0] + u[1] + u[2];
    const std::size_t o1 = u[0].size(), o2 = o1 + u[1].size(), end = all.size();
    const std::string name = c.name;
    if (name == "OneUnit") return {Compress(f, p[0] + p[1] + p[2]), p[0] + p[1] + p[2], ""};
    if (name == "Units") return {all, p[0] + p[1] + p[2], ""};
    if (name == "Empty") return {Compress(f, ""), "", ""};
    if (name == "CutAtTheSignature") return {all.substr(0, SignatureSize(f)), "", Truncated(f, 0)};
    if (name == "CutInTheSecond") return {all.substr(0, o1 + u[1].size() / 2), p[0], Truncated(f, o1)};
    if (name == "CutBeforeTheEnd") return {all.substr(0, end - 1), p[0] + p[1], Truncated(f, o2)};
    if (name == "CheckFails") return {Flipped(all, CheckedByte(f, o2)), p[0], Corrupt(f, o1)};
    if (name == "CorruptInTheLarge") return {Flipped(all, o2 + u[2].size() / 2), p[0] + p[1], Corrupt(f, o2)};
    if (name == "JunkAfter") return {all + "junk\n", p[0] + p[1] + p[2], Unexpected(f, end)};
    if (name == "SkippableOnly") return {SkippableFrame("payload"), "", ""};
    if (name == "PzstdLayout") return {PzstdLayout(p), p[0] + p[1] + p[2], ""};
    ADD_FAILURE() << "no such case: " << name;
    return {};
}

std::vector<TableCase> Table() {
    std::vector<TableCase> table;
    for (const Compression format : kFormats) {
        for (const char* name : {"OneUnit", "Units", "Empty", "CutAtTheSignature", "CutInTheSecond", "CutBeforeTheEnd",
                                 "CheckFails", "CorruptInTheLarge", "JunkAfter"})
            table.push_back({format, name});
        if (format == Compression::kZstd)
            for (const char* name : {"SkippableOnly", "PzstdLayout"}) table.push_back({format, name});
    }
    return table;
}

class CompressedTable : public testing::TestWithParam<TableCase> {};

TEST_P(CompressedTable, ReadsAsTheUncompressedBytes) {
    const TableCase& c = GetParam();
    if (!CanRead(c.format)) GTEST_SKIP() << Name(c.format) << " is not built in";
    const Made made = Make(c);
    ScratchDir dir;
    // The name says nothing: the first bytes tell the format.
    const std::string input = dir.Write("input", made.bytes);
    dir.Write("plain.pgn", made.plain);
    struct Mode {
        const char* name;
        RunSetup setup;
        std::vector<std::vector<std::string>> switchSets;
    };
    RunSetup file, redirected, piped;
    file.dir = redirected.dir = piped.dir = dir.Path();
    redirected.stdinPath = input;
    piped.stdinFromPipe = true;
    piped.stdinData = made.bytes;
    const std::vector<std::string> epd = {"-k", "-e", "-v"}, epdThreads = {"-k", "-e", "-v", "-j3"};
    const Mode modes[] = {
        {"input", file, {{"-k"}, {"-k", "-e", "-v", "-l", "-g"}, {"-k", "-j3"}, epdThreads}},
        {"-", redirected, {epd, epdThreads}},
        {"-", piped, {epd, epdThreads}},
    };
    for (const Mode& mode : modes) {
        for (const std::vector<std::string>& switches : mode.switchSets) {
            std::vector<std::string> args{mode.name};
            args.insert(args.end(), switches.begin(), switches.end());
            std::vector<std::string> plainArgs{"plain.pgn"};
            plainArgs.insert(plainArgs.end(), switches.begin(), switches.end());
            SCOPED_TRACE(testing::PrintToString(args) + (mode.setup.stdinFromPipe ? " through a pipe" : ""));
            RunResult expected = RunMovetrace(plainArgs, dir.Path());
            if (!made.fault.empty()) {
                // The plain bytes are read to their end (-k), then the fault.
                expected.err += made.fault;
                expected.code = 3;
            }
            const RunResult run = RunMovetrace(args, mode.setup);
            EXPECT_TRUE(run.out == expected.out) << run.out.size() << " bytes, not " << expected.out.size();
            EXPECT_EQ(run.err, expected.err);
            EXPECT_EQ(run.code, expected.code);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedTable, testing::ValuesIn(Table()),
                         [](const testing::TestParamInfo<TableCase>& info) {
                             return Name(info.param.format) + "_" + info.param.name;
                         });

// A plain file named as a compressed one is read as PGN, and one game of
// each format, named anyhow, as the game.
TEST(Compressed, TheFirstBytesTellNotTheName) {
    ScratchDir dir;
    const std::string game = Fixture("worked.pgn");
    dir.Write("games.pgn.gz", game);
    const RunResult plain = RunMovetrace({"games.pgn.gz", "-e"}, dir.Path());
    EXPECT_EQ(plain.out, RunMovetrace({"worked.pgn", "-e"}, kFixtures).out);
    EXPECT_EQ(plain.code, 0);
    for (const Compression format : kFormats) {
        if (!CanRead(format)) continue;
        SCOPED_TRACE(Name(format));
        dir.Write("games.pgn", Compress(format, game));
        const RunResult run = RunMovetrace({"games.pgn", "-e"}, dir.Path());
        EXPECT_EQ(run.out, plain.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.code, 0);
    }
}

// A signature followed by what is no such data: an error of the input, no
// line, with -k and -j too (where the build leaves the format out, the hint
// comes instead: cli_habits_test.cpp).
TEST(Compressed, SignatureWithoutTheData) {
    const struct {
        Compression format;
        std::string bytes;
        std::string err;
    } cases[] = {
        {Compression::kGzip, "\x1f\x8b\x08\x08\x29\x2f\x2a\x6b\x00\x03games.pgn\0\x8d\x92\n\xc1"s,
         Corrupt(Compression::kGzip, 0)},
        {Compression::kBzip2, "BZh91AY&SY\xd4\xa9\x45\x2d\0\0\n"s, Truncated(Compression::kBzip2, 0)},
        {Compression::kXz,
         "\xfd"
         "7zXZ\0\0\x04\xe6\xd6\xb4\x46\n"s,
         Truncated(Compression::kXz, 0)},
        {Compression::kZstd, "\x28\xb5\x2f\xfd\x64\xc6\x00\x9d\n\x0a"s, Corrupt(Compression::kZstd, 0)},
        {Compression::kZstd, "\x50\x2a\x4d\x18\x04\0\0\0\xcf\xfe\x26\0\x28\xb5\x2f\xfd\n"s,
         Corrupt(Compression::kZstd, 12)},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        if (!BuiltInCompressions().Has(c.format)) continue;
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const std::string bytes = c.bytes + "\n[Event \"by chance\"]\n\n1. e4 *\n";
        dir.Write("games", bytes);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"games"}, {"games", "-k"}, {"games", "-k", "-j3"}, {"games", "-s"}}) {
            const RunResult run = RunMovetrace(args, dir.Path());
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.err);
            EXPECT_EQ(run.code, 3);
        }
    }
}

// "Error writing output" outranks the fault of the input, as it outranks
// any read error.
TEST(Compressed, WriteFailureOutranksTheFault) {
    ScratchDir dir;
    const std::vector<std::string> p = Pieces();
    for (const Compression format : kFormats) {
        if (!CanRead(format)) continue;
        SCOPED_TRACE(Name(format));
        const std::string bytes = Compress(format, p[0]) + Compress(format, p[2]);
        dir.Write("cut", bytes.substr(0, bytes.size() - 1));
        dir.Write("junk", bytes + "junk");
        for (const char* name : {"cut", "junk"}) {
            for (const char* threads : {"-j1", "-j3"}) {
                RunSetup setup;
                setup.dir = dir.Path();
                setup.stdoutPath = "/dev/full";
                const RunResult run = RunMovetrace({name, threads}, setup);
                EXPECT_TRUE(run.err.ends_with("Error writing output: No space left on device\n")) << run.err;
                EXPECT_EQ(run.code, 5);
            }
        }
    }
}

// -s reads the first game and ends; the decoding stops with it.
TEST(Compressed, SingleGameStopsTheDecoding) {
    ScratchDir dir;
    const std::vector<std::string> p = Pieces();
    for (const Compression format : kFormats) {
        if (!CanRead(format)) continue;
        SCOPED_TRACE(Name(format));
        dir.Write("games", Compress(format, p[2] + p[2] + p[2]));
        dir.Write("games.pgn", p[2]);
        for (const char* threads : {"-j1", "-j3"}) {
            const RunResult run = RunMovetrace({"games", "-s", threads}, dir.Path());
            const RunResult plain = RunMovetrace({"games.pgn", "-s"}, dir.Path());
            EXPECT_EQ(run.out, plain.out);
            EXPECT_EQ(run.err, plain.err);
            EXPECT_EQ(run.code, 0);
        }
    }
}

}  // namespace
