// The game loop on inputs whose reading fails part way: the games read before
// the failure keep their lines, the game being read is not exported, and the
// run ends with the read error and exit code 3.
#include "app/game_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/export_options.h"
#include "platform/byte_source.h"
#include "platform/console.h"

namespace {

// Serves its bytes in chunks of at most chunkSize, then fails with the reason.
class FailingSource : public CByteSource {
public:
    FailingSource(std::string bytes, std::size_t chunkSize, std::string reason)
        : m_strBytes(std::move(bytes)), m_nChunk(chunkSize), m_strReason(std::move(reason)) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        if (HasError()) return 0;
        if (m_nPos == m_strBytes.size()) {
            SetError(m_strReason);
            return 0;
        }
        const std::size_t n = std::min({size, m_nChunk, m_strBytes.size() - m_nPos});
        m_strBytes.copy(buffer, n, m_nPos);
        m_nPos += n;
        return n;
    }

private:
    std::string m_strBytes;
    std::size_t m_nPos = 0;
    std::size_t m_nChunk;
    std::string m_strReason;
};

// A file standing in for one of the output streams.
class CapturedStream {
public:
    CapturedStream() : m_pFile(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(m_pFile); }
    int Fd() const { return fileno(m_pFile); }
    std::string Text() const {
        std::string text;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(Fd(), buffer, sizeof buffer, at);
            if (n <= 0) return text;
            text.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
    }

private:
    std::FILE* m_pFile;
};

struct LoopResult {
    int code;
    std::string out, err;
};

LoopResult RunOn(CByteSource& input, const ExportOptions& options) {
    CapturedStream out, err;
    int code;
    {
        CConsole console(out.Fd(), err.Fd());
        code = RunGames(&input, &options, console);
        console.Flush();
    }
    return {code, out.Text(), err.Text()};
}

const char kFirstGame[] = "[Event \"x\"]\n\n1. e4 (1. d4 d5) 1... e5 2. Nf3 *\n\n";
const char kFirstGameLines[] =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n"
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n";

class ReadFailureTest : public ::testing::TestWithParam<std::size_t> {};

// The second game breaks off in its movetext: what was read of it would
// load as a shorter game, but it is not the file's game and is not shown.
TEST_P(ReadFailureTest, InsideTheSecondGame) {
    FailingSource input(std::string(kFirstGame) + "[Event \"y\"]\n\n1. d4 d5 2. c4", GetParam(), "Input/output error");
    const LoopResult r = RunOn(input, ExportOptions{});
    EXPECT_EQ(r.out, kFirstGameLines);
    EXPECT_EQ(r.err, "Error reading file: Input/output error\n");
    EXPECT_EQ(r.code, 3);
}

// Between two games: the failure is found while looking for the next one.
TEST_P(ReadFailureTest, AfterTheFirstGame) {
    FailingSource input(kFirstGame, GetParam(), "Input/output error");
    const LoopResult r = RunOn(input, ExportOptions{});
    EXPECT_EQ(r.out, kFirstGameLines);
    EXPECT_EQ(r.err, "Error reading file: Input/output error\n");
    EXPECT_EQ(r.code, 3);
}

// With -s the loop ends after the first game and never meets the failure.
TEST_P(ReadFailureTest, SingleGameEndsFirst) {
    FailingSource input(kFirstGame, GetParam(), "Input/output error");
    ExportOptions options;
    options.allGames = false;
    const LoopResult r = RunOn(input, options);
    EXPECT_EQ(r.out, kFirstGameLines);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

INSTANTIATE_TEST_SUITE_P(Chunks, ReadFailureTest, ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{1} << 20),
                         [](const auto& info) { return "Chunk" + std::to_string(info.param); });

}  // namespace
