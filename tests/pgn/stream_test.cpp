/*
 * Exercises CPgnStream one character at a time and in whole runs, over sources that deliver their
 * bytes in chosen sizes, fail on demand or come from a pipe. Bytes go from a source into the
 * stream's buffer, and characters leave as ints from 0 to 255, or -1 at the end. Characters
 * already delivered can be pushed back, up to 16 deep, and the line count, offset and end state
 * must follow each step back. The bulk ways of taking characters are checked by running them
 * beside a plain GetChar loop on the same input and comparing the state of both streams.
 */
#include "pgn/stream.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <vector>

#include "platform/input_file.h"
#include "test_support/memory_source.h"

namespace {

// A stream over bytes held in memory, each read of the source cut to at most
// chunk bytes (as a pipe may give them).
struct MemoryStream {
    explicit MemoryStream(std::string bytes, std::size_t chunk = CMemorySource::kNoChunkLimit)
        : source(std::move(bytes), chunk), stream(&source) {}
    // Must stay declared before stream: members are initialised in declaration order and destroyed
    // in reverse, so the source outlives the stream that points to it.
    CMemorySource source;
    CPgnStream stream;
};

// The -1 that ends the loop has been taken too, so the first Unget after this call steps back over
// the end, not over the last byte.
std::vector<int> ReadToEnd(CPgnStream& stream) {
    std::vector<int> chars;
    for (int c; (c = stream.GetChar()) != -1;) chars.push_back(c);
    return chars;
}

std::vector<int> Chars(const std::string& bytes) {
    std::vector<int> chars;
    // Without the cast, byte 0xFF would become -1 where char is signed and look like the end of
    // the input.
    for (char b : bytes) chars.push_back(static_cast<unsigned char>(b));
    return chars;
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // 13 is odd, so each block of 256 holds every byte value once, and i / 256 shifts each block
    // by one: byte 0 is 0, byte 256 is 1. Data delivered from the wrong block therefore shows up
    // as a mismatch.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
    return bytes;
}

}  // namespace

TEST(PgnStream, EmptyInputIsAtItsEndAtOnceAndStaysThere) {
    MemoryStream m("");
    EXPECT_TRUE(m.stream.IsEof());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.stream.GetChar(), -1);
    EXPECT_TRUE(m.stream.IsEof());
    EXPECT_EQ(m.stream.GetLine(), 1);
}

TEST(PgnStream, IsEofTurnsTrueWithTheLastByte) {
    MemoryStream m("ab");
    EXPECT_FALSE(m.stream.IsEof());
    EXPECT_EQ(m.stream.GetChar(), 'a');
    EXPECT_FALSE(m.stream.IsEof());
    EXPECT_EQ(m.stream.GetChar(), 'b');
    EXPECT_TRUE(m.stream.IsEof());
    EXPECT_EQ(m.stream.GetChar(), -1);
    EXPECT_EQ(m.stream.GetChar(), -1);
}

TEST(PgnStream, PushedBackCharacterAtTheEndIsNotEof) {
    MemoryStream m("a");
    EXPECT_EQ(m.stream.GetChar(), 'a');
    EXPECT_TRUE(m.stream.IsEof());
    m.stream.Unget();
    // The source has nothing more to give, so the answer has to take pushed-back characters into
    // account as well.
    EXPECT_FALSE(m.stream.IsEof());
    EXPECT_EQ(m.stream.GetChar(), 'a');
    EXPECT_TRUE(m.stream.IsEof());
}

TEST(PgnStream, EveryByteValueIsDeliveredAsItself) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    MemoryStream m(all + all);
    EXPECT_EQ(ReadToEnd(m.stream), Chars(all + all));  // 0xFF is 255, not the end
}

TEST(PgnStream, PushBackAcrossALineFeedKeepsTheLineCount) {
    MemoryStream m("a\nb");
    ReadToEnd(m.stream);
    m.stream.Unget();  // over the -1
    EXPECT_EQ(m.stream.GetLine(), 2);
    m.stream.Unget();  // over the 'b'
    EXPECT_EQ(m.stream.GetLine(), 2);
    m.stream.Unget();  // over the line feed
    EXPECT_EQ(m.stream.GetLine(), 1);
    EXPECT_EQ(m.stream.GetChar(), '\n');
    EXPECT_EQ(m.stream.GetLine(), 2);
    EXPECT_EQ(m.stream.GetChar(), 'b');
    EXPECT_EQ(m.stream.GetChar(), -1);
}

TEST(PgnStream, OnlyLineFeedsCountLines) {
    MemoryStream m("a\r\nb\rc\r\n\nd");
    ReadToEnd(m.stream);
    EXPECT_EQ(m.stream.GetLine(), 4);
}

TEST(PgnStream, SixteenUngetsRedeliverInOrderAndASeventeenthIsIgnored) {
    MemoryStream m("abcdefghijklmnopqrst");
    std::vector<int> first;
    for (int i = 0; i < 16; ++i) first.push_back(m.stream.GetChar());
    // If the 17th call had an effect, the replay below would not begin at 'a' and end just before
    // 'q'.
    for (int i = 0; i < 17; ++i) m.stream.Unget();
    std::vector<int> again;
    for (int i = 0; i < 16; ++i) again.push_back(m.stream.GetChar());
    EXPECT_EQ(again, first);
    EXPECT_EQ(m.stream.GetChar(), 'q');
}

// The ring is read and refilled while the buffer runs empty and is refilled
// under it: push-back spans the refills.
TEST(PgnStream, PushBackSpansBufferRefills) {
    const std::size_t size = 2 * CPgnStream::kBufferSize + 100;
    const std::string bytes = Pattern(size);
    // With 7 bytes a read, 16 characters come from at least three reads, so a deep step back
    // reaches behind more than one of them.
    for (std::size_t chunk : {CMemorySource::kNoChunkLimit, std::size_t{7}}) {
        SCOPED_TRACE(chunk);
        MemoryStream m(bytes, chunk);
        std::vector<int> read;
        for (std::size_t i = 0; read.size() < size; ++i) {
            read.push_back(m.stream.GetChar());
            // Every few characters step back over up to 16 and read them again.
            if (i % 5 == 0) {
                // As i goes up by 5 between steps back, 1 + i % 16 passes through all depths from
                // 1 to 16: 1, 6, 11, 16, 5 and so on.
                const int back = static_cast<int>(std::min<std::size_t>(read.size(), 1 + i % 16));
                for (int k = 0; k < back; ++k) m.stream.Unget();
                for (int k = 0; k < back; ++k)
                    ASSERT_EQ(m.stream.GetChar(), read[read.size() - back + k]) << "at " << read.size();
            }
        }
        EXPECT_TRUE(read == Chars(bytes));
        EXPECT_TRUE(m.stream.IsEof());
    }
}

TEST(PgnStream, UngetsAcrossTheBufferBoundary) {
    const std::string bytes = Pattern(CPgnStream::kBufferSize + 10);
    MemoryStream m(bytes);
    for (std::size_t i = 0; i < CPgnStream::kBufferSize + 3; ++i) m.stream.GetChar();
    // From kBufferSize + 3 back by 6 is kBufferSize - 3, so the characters read again lie on both
    // sides of the boundary.
    for (int k = 0; k < 6; ++k) m.stream.Unget();
    std::vector<int> rest = ReadToEnd(m.stream);
    EXPECT_EQ(rest, Chars(bytes.substr(CPgnStream::kBufferSize - 3)));
}

TEST(PgnStream, ByteOrderMarkIsSkippedAtTheStartOnly) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string input;
        std::string delivered;
    };
    const Case cases[] = {
        {bom + "[a]", "[a]"},         {bom, ""},
        {bom + bom + "x", bom + "x"}, {"x" + bom, "x" + bom},
        {"\xEF\xBB", "\xEF\xBB"},     {"\xEF\xBB\xBE", "\xEF\xBB\xBE"},
    };
    for (const Case& c : cases) {
        // One byte a read splits the mark over three reads, and the incomplete marks must still
        // come out unchanged.
        for (std::size_t chunk : {CMemorySource::kNoChunkLimit, std::size_t{1}}) {
            SCOPED_TRACE(testing::PrintToString(c.input) + " chunk " + std::to_string(chunk));
            MemoryStream m(c.input, chunk);
            // Asked before any character is taken: an input of nothing but the mark must already
            // count as ended.
            EXPECT_EQ(m.stream.IsEof(), c.delivered.empty());
            EXPECT_EQ(ReadToEnd(m.stream), Chars(c.delivered));
        }
    }
}

namespace {

// Counts the reads asked of it.
class CountingSource : public CMemorySource {
public:
    using CMemorySource::CMemorySource;
    std::size_t Read(char* buffer, std::size_t size) override {
        ++reads;
        return CMemorySource::Read(buffer, size);
    }
    int reads = 0;
};

// Gives its bytes, then fails.
class FailingSource : public CByteSource {
public:
    std::size_t Read(char* buffer, std::size_t size) override {
        ++reads;
        if (HasError()) return 0;
        // The bytes are given once; a later read, or one with room for fewer than 3, sets the
        // error instead.
        if (!given && size >= 3) {
            given = true;
            buffer[0] = 'a', buffer[1] = 'b', buffer[2] = 'c';
            return 3;
        }
        SetError("Input/output error");
        return 0;
    }
    bool given = false;
    int reads = 0;
};

}  // namespace

TEST(PgnStream, ReadsTheSourceInLargeBlocks) {
    CountingSource source(Pattern(4 * CPgnStream::kBufferSize));
    CPgnStream stream(&source);
    EXPECT_EQ(ReadToEnd(stream).size(), 4 * CPgnStream::kBufferSize);
    EXPECT_EQ(stream.GetChar(), -1);
    EXPECT_TRUE(stream.IsEof());
    EXPECT_LE(source.reads, 5);  // four full blocks and the one that ends
}

TEST(PgnStream, FailedReadEndsTheInputForGood) {
    FailingSource source;
    CPgnStream stream(&source);
    EXPECT_EQ(ReadToEnd(stream), Chars("abc"));
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(stream.GetChar(), -1);
    EXPECT_TRUE(source.HasError());
    // One read for the bytes and one that fails. Reads after the failure would be counted too, so
    // this shows that the stream asks no more.
    EXPECT_EQ(source.reads, 2);
}

TEST(PgnStream, PipeIsReadToItsEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Three bytes fit in the pipe, so the write does not wait for a reader. The write end is
    // closed next, since reading would otherwise block after the last byte instead of finding the
    // end.
    ASSERT_EQ(::write(ends[1], "a\nb", 3), 3);
    ::close(ends[1]);
    CInputFile file;
    // The path names the descriptor, so ends[0] has to be open during this call; afterwards the
    // file holds its own. The result is asserted only after the close, because a failed ASSERT
    // leaves the test at once.
    const bool opened = file.Open("/dev/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    ASSERT_TRUE(opened) << file.GetError();
    CPgnStream stream(&file);
    EXPECT_FALSE(stream.IsEof());
    EXPECT_EQ(ReadToEnd(stream), Chars("a\nb"));
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(stream.GetLine(), 2);
    EXPECT_FALSE(file.HasError());
}

namespace {

// What TakeWhile must equal: characters one at a time, the refused one
// pushed back.
void TakeOneByOne(CPgnStream& stream, const bool (&accept)[256], std::string& out) {
    for (;;) {
        const int c = stream.GetChar();
        // The sign is tested first because -1 must not index accept. The end is pushed back like a
        // refused character, and so uses a place in the ring too.
        if (c < 0 || !accept[c]) {
            stream.Unget();
            return;
        }
        out.push_back(static_cast<char>(c));
    }
}

// Runs of letters and line feeds (the accepted class) between single other
// bytes, some runs longer than the ring and than the stream's buffer.
std::string Runs() {
    std::string bytes;
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 300u, 70000u, 5u, 140000u, 2u}) {
        // A run of 15 has line feeds at indexes 3 and 10, so the line count must also be right for
        // feeds inside a run taken in one go.
        for (std::size_t i = 0; i < length; ++i) bytes += (i % 7 == 3) ? '\n' : static_cast<char>('a' + i % 26);
        bytes += (length % 2) ? '}' : ' ';
    }
    return bytes;
}

// The fast forms of taking a run, each against taking one by one: the
// virtual TakeWhile, the inline TakeWhileBuffered, and NextChar and PeekChar
// (whose characters are recorded in the ring and the line count only later).
void TakeBuffered(CPgnStream& stream, const bool (&accept)[256], std::string& out) {
    stream.TakeWhileBuffered(accept, out);
}
void TakeVirtual(CPgnStream& stream, const bool (&accept)[256], std::string& out) { stream.TakeWhile(accept, out); }
void TakeByNextChar(CPgnStream& stream, const bool (&accept)[256], std::string& out) {
    for (;;) {
        const int peeked = stream.PeekChar();
        const int c = stream.NextChar();
        // Peeking must not consume: NextChar has to return the same value, the -1 at the end
        // included.
        EXPECT_EQ(peeked, c);
        if (c < 0 || !accept[c]) {
            stream.Unget();
            return;
        }
        out.push_back(static_cast<char>(c));
    }
}

TEST(PgnStream, TakeWhileLeavesTheStateOfTakingOneByOne) {
    bool accept[256] = {};
    for (int c = 'a'; c <= 'z'; ++c) accept[c] = true;
    accept[static_cast<unsigned char>('\n')] = true;
    for (auto take : {TakeVirtual, TakeBuffered, TakeByNextChar}) {
        for (std::size_t chunk : {CMemorySource::kNoChunkLimit, std::size_t{1}, std::size_t{4099}}) {
            MemoryStream fast(Runs(), chunk), slow(Runs(), chunk);
            // Runs() holds ten runs, so the last rounds start at the end of the input and must
            // take nothing.
            for (int run = 0; run < 12; ++run) {
                std::string a, b;
                take(fast.stream, accept, a);
                TakeOneByOne(slow.stream, accept, b);
                ASSERT_EQ(a, b) << "run " << run << " chunk " << chunk;
                ASSERT_EQ(fast.stream.GetLine(), slow.stream.GetLine());
                ASSERT_EQ(fast.stream.GetOffset(), slow.stream.GetOffset());
                // The ring holds the same characters: step back over them. One
                // by one, the refused character holds one of the 16 places.
                for (int k = 0; k < 15; ++k) {
                    fast.stream.Unget();
                    slow.stream.Unget();
                    ASSERT_EQ(fast.stream.GetLine(), slow.stream.GetLine());
                }
                // With 15 characters stepped back over, these are those 15, the refused one and
                // one more, so the next round starts inside the following run. In the first round
                // nothing lies behind the stream, and all 17 are new.
                for (int k = 0; k < 17; ++k) ASSERT_EQ(fast.stream.GetChar(), slow.stream.GetChar()) << "run " << run;
                ASSERT_EQ(fast.stream.IsLineStart(), slow.stream.IsLineStart());
                ASSERT_EQ(fast.stream.IsAtLineStart(), slow.stream.IsAtLineStart());
                ASSERT_EQ(fast.stream.IsEof(), slow.stream.IsEof());
            }
            EXPECT_EQ(ReadToEnd(fast.stream), ReadToEnd(slow.stream));
        }
    }
}

}  // namespace
