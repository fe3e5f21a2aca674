// The head source: bytes passed through unchanged, the first ones kept whole
// also from a source that gives them one at a time, and readable before the
// first Read; failures passed on.
#include "platform/head_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "failing_source.h"
#include "test_support/memory_source.h"

namespace {

std::string ReadAll(CByteSource& source, std::size_t bufferSize) {
    std::string all;
    std::string buffer(bufferSize, '\0');
    for (std::size_t n; (n = source.Read(buffer.data(), buffer.size())) != 0;) all.append(buffer.data(), n);
    return all;
}

using namespace std::string_literals;

const std::string kBytes = "\x1f\x8b\x08\0 and the rest of the input\n"s;

TEST(HeadSource, PassesEveryByteThroughAndKeepsTheFirst) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{8}, CMemorySource::kNoChunkLimit}) {
        for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{5}, std::size_t{64 * 1024}}) {
            SCOPED_TRACE(std::to_string(chunk) + " bytes a read, buffer of " + std::to_string(bufferSize));
            CMemorySource memory(kBytes, chunk);
            CHeadSource source(&memory);
            EXPECT_EQ(ReadAll(source, bufferSize), kBytes);
            EXPECT_EQ(source.GetHead(), kBytes.substr(0, CHeadSource::kHeadSize));
            EXPECT_FALSE(source.HasError());
        }
    }
}

// Short reads are topped up while the head is incomplete, and the first
// Read gives it; the Reads after it are handed on as they come.
TEST(HeadSource, FirstReadGivesTheWholeHead) {
    CMemorySource memory(kBytes, 1);
    CHeadSource source(&memory);
    char buffer[64];
    EXPECT_EQ(source.Read(buffer, sizeof buffer), CHeadSource::kHeadSize);
    EXPECT_EQ(source.GetHead(), kBytes.substr(0, CHeadSource::kHeadSize));
    EXPECT_EQ(source.Read(buffer, sizeof buffer), 1u);
}

// The head read ahead of everything: the Reads after it give every byte,
// the head first.
TEST(HeadSource, HeadReadBeforeTheFirstRead) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, CMemorySource::kNoChunkLimit}) {
        SCOPED_TRACE(std::to_string(chunk) + " bytes a read");
        CMemorySource memory(kBytes, chunk);
        CHeadSource source(&memory);
        EXPECT_EQ(source.ReadHead(), kBytes.substr(0, CHeadSource::kHeadSize));
        EXPECT_EQ(source.ReadHead(), kBytes.substr(0, CHeadSource::kHeadSize));  // read once
        EXPECT_EQ(ReadAll(source, 5), kBytes);
        EXPECT_EQ(source.GetHead(), kBytes.substr(0, CHeadSource::kHeadSize));
    }
}

// A source that counts how often it is asked once it has ended.
class EndCountingSource : public CMemorySource {
public:
    using CMemorySource::CMemorySource;
    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t n = CMemorySource::Read(buffer, size);
        if (n == 0) ++endsGiven;
        return n;
    }
    int endsGiven = 0;
};

// An input shorter than the head: its end, met while the head is read, is
// passed on without asking the source again (a terminal would wait for a
// second end of input).
TEST(HeadSource, ShortInputEndsOnce) {
    EndCountingSource memory(std::string("[E]"), 2);
    CHeadSource source(&memory);
    EXPECT_EQ(source.ReadHead(), "[E]");
    EXPECT_EQ(ReadAll(source, 64), "[E]");
    char c;
    EXPECT_EQ(source.Read(&c, 1), 0u);
    EXPECT_EQ(memory.endsGiven, 1);
    EXPECT_FALSE(source.HasError());
}

// A failure met while the head is read comes after the bytes before it.
TEST(HeadSource, FailureWhileTheHeadIsRead) {
    FailingSource failing("abc", 1, "Input/output error");
    CHeadSource source(&failing);
    EXPECT_EQ(source.ReadHead(), "abc");
    EXPECT_FALSE(source.HasError());
    char buffer[64];
    EXPECT_EQ(source.Read(buffer, sizeof buffer), 3u);
    EXPECT_FALSE(source.HasError());
    EXPECT_EQ(source.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(source.HasError());
    EXPECT_EQ(source.GetError(), "Input/output error");
}

TEST(HeadSource, ShortInputIsAllOfTheHead) {
    CMemorySource memory(std::string("BZh"), 1);
    CHeadSource source(&memory);
    EXPECT_EQ(ReadAll(source, 64), "BZh");
    EXPECT_EQ(source.GetHead(), "BZh");
}

TEST(HeadSource, NothingReadNoHead) {
    CMemorySource memory(std::string("PK\x03\x04"));
    CHeadSource source(&memory);
    EXPECT_EQ(source.GetHead(), "");
    CMemorySource empty(nullptr, 0);
    CHeadSource emptySource(&empty);
    char c;
    EXPECT_EQ(emptySource.Read(&c, 1), 0u);
    EXPECT_EQ(emptySource.GetHead(), "");
    EXPECT_FALSE(emptySource.HasError());
}

// A failure is told when a Read gives 0, after the bytes before it.
TEST(HeadSource, PassesTheFailureOn) {
    FailingSource failing("abcde", 2, "Input/output error");
    CHeadSource source(&failing);
    char buffer[64];
    EXPECT_EQ(source.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "abcde");
    EXPECT_FALSE(source.HasError());
    EXPECT_EQ(source.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(source.HasError());
    EXPECT_EQ(source.GetError(), "Input/output error");
    EXPECT_EQ(source.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(source.GetHead(), "abcde");
}

}  // namespace
