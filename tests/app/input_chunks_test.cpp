// Where the input of a threaded run is cut: FindCut against the rule read
// byte by byte, on line ends of every kind, long lines and long stretches
// without a line start or a likely game start, from every start.
#include "app/input_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "test_support/memory_source.h"

namespace {

constexpr std::int64_t kScanLimit = 8 << 20;
constexpr std::int64_t kHardLimit = 16 << 20;

// The rule, byte by byte: the first line start from start + size on that
// begins with "[" after a line start that does not; past the scan limit the
// first line start at all; at the hard limit, wherever the scan is; at the
// end, the end. A line begins after a line feed, and after a carriage return
// that no line feed follows.
std::int64_t CutByTheRule(const std::string& input, std::int64_t start, std::int64_t size) {
    const std::int64_t from = start + size;
    const auto length = static_cast<std::int64_t>(input.size());
    if (from >= length) return length;
    bool knowPrevious = false;
    char previousFirst = 0;
    for (std::int64_t pos = from; pos < length; ++pos) {
        const char c = input[static_cast<std::size_t>(pos)];
        const char before = pos > from ? input[static_cast<std::size_t>(pos - 1)] : 'x';
        if (before == '\n' || (before == '\r' && c != '\n')) {
            if (knowPrevious && c == '[' && previousFirst != '[') return pos;
            if (pos - from >= kScanLimit) return pos;
            knowPrevious = true;
            previousFirst = c;
        }
        if (pos - from >= kHardLimit) return pos;
    }
    return length;
}

// The input, all of it read into chunks of the given size.
class CAllRead {
public:
    CAllRead(const std::string& input, std::size_t chunkSize)
        : m_source(input), m_chunks(&m_source, chunkSize, static_cast<std::int64_t>(input.size()) + 1) {
        m_chunks.IndexOf(static_cast<std::int64_t>(input.size()));
    }
    std::int64_t Cut(std::int64_t start, std::int64_t size) { return m_chunks.FindCut(start, size, true).offset; }

private:
    CMemorySource m_source;
    CInputChunks m_chunks;
};

TEST(InputChunks, CutsWhereTheRuleCuts) {
    std::mt19937 random(7);
    const char* const pieces[] = {"\n",          "\r", "\r\n", "[Event \"x\"]", "[Site \"y\"]", "1. e4 e5 ",
                                  "{a comment}", "x",  "[",    "\n\n",          "\r\r\n"};
    for (int round = 0; round < 40; ++round) {
        std::string input;
        while (input.size() < 3000) input += pieces[random() % std::size(pieces)];
        for (const std::size_t chunkSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            CAllRead chunks(input, chunkSize);
            for (std::int64_t start = 0; start < static_cast<std::int64_t>(input.size()); start += 37)
                for (const std::int64_t size : {1, 2, 50, 700})
                    ASSERT_EQ(chunks.Cut(start, size), CutByTheRule(input, start, size))
                        << "round " << round << ", chunks of " << chunkSize << ", from " << start << " + " << size;
        }
    }
}

// Past the limits: lines of prose with no game start (the first line start
// past the scan limit), and one line without end (the hard limit).
TEST(InputChunks, CutsAtTheLimitsOfTheScan) {
    std::string prose;
    while (prose.size() < (9u << 20)) prose += "The game was drawn.\r\nBoth players\rwent home.\n";
    std::string noLine(17u << 20, '\0');
    noLine[5] = '\n';
    for (const std::string* input : {&prose, &noLine}) {
        CAllRead chunks(*input, 1 << 18);
        for (const std::int64_t start : {0, 3, 100}) EXPECT_EQ(chunks.Cut(start, 1), CutByTheRule(*input, start, 1));
    }
}

}  // namespace
