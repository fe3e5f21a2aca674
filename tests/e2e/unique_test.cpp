// End-to-end: --unique, --sample and --seed. repeats.pgn holds positions
// that come again: by transposition (one of them in a variation), with other
// clocks, with an en-passant square on which no capture is legal, and from
// FEN tags; and positions that must stay apart: a legal en-passant square,
// the other side to move, Chess960 rights of two rooks on one side.
// unique-loads.pgn holds a game that fails to load after its first
// positions, which the next game reaches again, and two games whose lines
// are long with -g (their Event tags), the second one's mostly repeats.
// Each run is compared with what a filter over the plain run's records
// keeps, by the records' FEN texts as --legal-ep writes them, in every
// format and on several threads.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_binary.h"

namespace {

struct Format {
    const char* name;
    std::vector<std::string> args;
    std::size_t linesPerRecord;  // the plain records have six
    bool header;                 // csv: the line of the column names first
};

const Format kFormats[] = {
    {"fen", {}, 1, false},
    {"epd", {"-e"}, 1, false},
    {"csv", {"--format=csv", "-g"}, 1, true},
    {"plain", {"--format=plain"}, 6, false},
};

// The records of a run's output, and the line of its column names apart.
struct Records {
    std::string header;
    std::vector<std::string> records;
};

Records Split(const std::string& out, const Format& format) {
    Records split;
    std::vector<std::string> lines;
    for (std::size_t from = 0, end; (end = out.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(out.substr(from, end + 1 - from));
    std::size_t i = 0;
    if (format.header && !lines.empty()) split.header = lines[i++];
    for (; i < lines.size(); i += format.linesPerRecord) {
        std::string record;
        for (std::size_t j = i; j < i + format.linesPerRecord && j < lines.size(); ++j) record += lines[j];
        split.records.push_back(record);
    }
    return split;
}

std::string Joined(const Records& split, const std::vector<std::string>& records) {
    std::string text = split.header;
    for (const std::string& record : records) text += record;
    return text;
}

// The first four fields of the record's FEN text.
std::string FenKey(std::string record) {
    if (record.rfind("fen ", 0) == 0) record.erase(0, 4);
    record = record.substr(0, record.find_first_of(",\n"));
    std::size_t at = 0;
    for (int field = 0; field < 4; ++field) at = record.find(' ', at) + 1;
    return record.substr(0, at - 1);
}

RunResult RunWith(const std::string& fixture, const std::vector<std::string>& switches, const Format& format,
                  const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{fixture};
    args.insert(args.end(), switches.begin(), switches.end());
    args.insert(args.end(), format.args.begin(), format.args.end());
    args.insert(args.end(), more.begin(), more.end());
    return RunMovetrace(args, kFixtures);
}

// The keys of the plain run's records, one for each, as --legal-ep writes
// their FEN texts: both runs write the same records in the same order.
std::vector<std::string> KeysOfRecords(const std::string& fixture, const std::vector<std::string>& switches,
                                       const Format& format) {
    const Records legal = Split(RunWith(fixture, switches, format, {"--legal-ep"}).out, format);
    std::vector<std::string> keys;
    for (const std::string& record : legal.records) keys.push_back(FenKey(record));
    return keys;
}

struct Input {
    const char* fixture;
    std::vector<std::string> switches;
};

const Input kInputs[] = {
    {"repeats.pgn", {"-v", "-l"}},
    {"repeats.pgn", {"-w", "--max-ply=3"}},
    {"training.pgn", {"-v", "-k"}},
    {"training.pgn", {"-l", "-k", "--quiet-positions"}},
    {"selection.pgn", {"-v", "-l", "-k", "--result=1-0,0-1"}},
    {"chess960.pgn", {"-v", "-l", "-k"}},
    {"unique-loads.pgn", {"-v", "-k", "-g"}},
};

const char* const kThreads[] = {"-j2", "-j8"};

// --unique writes what a first-occurrence filter over the plain run keeps,
// with the same messages and exit code, on one thread and several.
TEST(E2eUnique, TheFirstRecordOfEachKeyInInputOrder) {
    for (const Input& input : kInputs) {
        for (const Format& format : kFormats) {
            const std::string what = std::string(input.fixture) + " " + format.name;
            const RunResult plain = RunWith(input.fixture, input.switches, format);
            const Records split = Split(plain.out, format);
            const std::vector<std::string> keys = KeysOfRecords(input.fixture, input.switches, format);
            ASSERT_EQ(keys.size(), split.records.size()) << what;
            std::set<std::string> seen;
            std::vector<std::string> kept;
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (seen.insert(keys[i]).second) kept.push_back(split.records[i]);
            for (const std::vector<std::string>& more :
                 {std::vector<std::string>{"--unique"}, {"--unique", kThreads[0]}, {"--unique", kThreads[1]}}) {
                const RunResult r = RunWith(input.fixture, input.switches, format, more);
                EXPECT_EQ(r.out, Joined(split, kept)) << what << " " << more.back();
                EXPECT_EQ(r.err, plain.err) << what;
                EXPECT_EQ(r.code, plain.code) << what;
            }
        }
    }
}

// The repeats of repeats.pgn as written: the start position once, although
// four games begin there or come back to it; a transposition's second
// position left out, also where its first came in a variation; a position
// with other clocks, or with an en-passant square no capture can use, left
// out; the legal square, the other side to move and the inner rook's rights
// kept apart, the outer rook's rights by its file and by K alike.
TEST(E2eUnique, TheRepeatsOfTheFixture) {
    const OutputCase c{"Repeats", {"-v", "-l", "--unique"}, "repeats.pgn", "repeats-unique.fen", "", 0};
    ExpectOutputCase(c);
    for (const char* threads : kThreads) {
        OutputCase onThreads = c;
        onThreads.args.push_back(threads);
        ExpectOutputCase(onThreads);
    }
}

// A sample keeps a record where it keeps its key: every repeat of a key
// alike, in every format and on every thread count, in input order; another
// seed keeps other keys, the share stays near P, and P = 1 keeps everything.
TEST(E2eSample, TheSameKeysInEveryRunAndFormat) {
    for (const Input& input : kInputs) {
        std::set<std::string> keptByFen;
        for (const Format& format : kFormats) {
            const std::string what = std::string(input.fixture) + " " + format.name;
            const RunResult plain = RunWith(input.fixture, input.switches, format);
            const Records split = Split(plain.out, format);
            const std::vector<std::string> keys = KeysOfRecords(input.fixture, input.switches, format);
            ASSERT_EQ(keys.size(), split.records.size()) << what;

            const RunResult sample = RunWith(input.fixture, input.switches, format, {"--sample=0.5", "--seed=3"});
            EXPECT_EQ(sample.err, plain.err) << what;
            EXPECT_EQ(sample.code, plain.code) << what;
            // The sample's records among the plain run's, in order: a key is
            // kept wherever it comes, or nowhere.
            const Records sampled = Split(sample.out, format);
            EXPECT_EQ(sampled.header, split.header) << what;
            std::set<std::string> keptKeys, droppedKeys;
            std::vector<std::string> keptOnce;  // the first record of each key kept
            std::size_t next = 0;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (next < sampled.records.size() && sampled.records[next] == split.records[i]) {
                    ++next;
                    if (keptKeys.insert(keys[i]).second) keptOnce.push_back(split.records[i]);
                } else {
                    droppedKeys.insert(keys[i]);
                }
            }
            EXPECT_EQ(next, sampled.records.size()) << what << ": not a subsequence of the plain run";
            for (const std::string& key : keptKeys) EXPECT_EQ(droppedKeys.count(key), 0u) << what << " " << key;
            if (format.linesPerRecord == 1 && !keys.empty()) {
                // The FEN lines' keys stand for the keys kept in the other
                // formats that write the same positions.
                if (std::string(format.name) == "fen") keptByFen = keptKeys;
                if (std::string(format.name) == "epd") {
                    EXPECT_EQ(keptKeys, keptByFen) << what;
                }
            }
            if (keys.size() > 20) {
                EXPECT_FALSE(keptKeys.empty()) << what << ": nothing kept";
                EXPECT_FALSE(droppedKeys.empty()) << what << ": nothing dropped";
            }
            // The same records on several threads, and with --unique, the first
            // of each key among them.
            for (const char* threads : kThreads) {
                const RunResult r =
                    RunWith(input.fixture, input.switches, format, {"--sample=0.5", "--seed=3", threads});
                EXPECT_EQ(r.out, sample.out) << what << " " << threads;
                EXPECT_EQ(r.err, sample.err) << what << " " << threads;
                EXPECT_EQ(r.code, sample.code) << what << " " << threads;
            }
            EXPECT_EQ(RunWith(input.fixture, input.switches, format, {"--unique", "--sample=0.5", "--seed=3"}).out,
                      Joined(split, keptOnce))
                << what;
            EXPECT_EQ(RunWith(input.fixture, input.switches, format, {"--sample=1"}).out, plain.out) << what;
            if (keys.size() > 20) {
                EXPECT_NE(RunWith(input.fixture, input.switches, format, {"--sample=0.5", "--seed=4"}).out, sample.out)
                    << what;
            }
        }
    }
}

// The seed is 0 unless given.
TEST(E2eSample, TheSeedIsZeroByDefault) {
    for (const Format& format : kFormats) {
        EXPECT_EQ(RunWith("training.pgn", {"-v", "-k"}, format, {"--sample=0.3"}).out,
                  RunWith("training.pgn", {"-v", "-k"}, format, {"--sample=0.3", "--seed=0"}).out)
            << format.name;
    }
}

}  // namespace
