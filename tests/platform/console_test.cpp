// The console's output buffer: lines written whole or in place, lines longer
// than the buffer, and the states after failed writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace {

std::string ReadAll(int fd) {
    std::string text;
    char buffer[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

TEST(ConsoleTest, KeepsEveryLineInOrderWhateverItsLength) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    std::string expected;
    {
        CConsole console(fd, fd);
        for (int i = 0; i < 5000; ++i) {
            const std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
            if (i % 2 == 0) {
                console.WriteLine(line);
            } else {
                char* p = console.BeginLine(line.size());
                p = std::copy(line.begin(), line.end(), p);
                console.EndLine(p);
            }
            expected += line + '\n';
            // Lines longer than the whole buffer, and one that just fits.
            if (i == 1000 || i == 3000) {
                const std::string huge(static_cast<std::size_t>(i) * 300, 'h');
                console.WriteLine(huge);
                expected += huge + '\n';
            }
            if (i == 2000) {
                const std::string fits((1 << 16) + 100, 'f');
                console.WriteLine(fits);
                expected += fits + '\n';
            }
        }
        // An error line comes after everything written before it.
        console.WriteError("message");
        expected += "message\n";
        EXPECT_TRUE(console.IsOk());
    }
    EXPECT_EQ(ReadAll(fd), expected);
    std::fclose(file);
}

// Each message is its line, an empty one too, among the lines in order.
TEST(ConsoleTest, MessagesAreLinesOfTheirOwn) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    {
        CConsole console(fd, fd);
        console.WriteError("first");
        console.WriteLine("a line");
        console.WriteError("second message");
        console.WriteError("");
        console.WriteLine("last");
    }
    EXPECT_EQ(ReadAll(fd), "first\na line\nsecond message\n\nlast\n");
    std::fclose(file);
}

TEST(ConsoleTest, AFullDeviceIsAFailureWithItsReason) {
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    CConsole console(fd, fd);
    for (int i = 0; i < 10000 && console.IsOk(); ++i)
        console.WriteLine("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    console.Flush();
    EXPECT_TRUE(console.HasFailed());
    EXPECT_FALSE(console.GetFailure().empty());
    // Nothing more is written, in place or not.
    console.EndLine(console.BeginLine(10));
    console.WriteLine("more");
    EXPECT_TRUE(console.HasFailed());
    ::close(fd);
}

TEST(ConsoleTest, AClosedPipeIsAQuietEnd) {
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    CConsole console(fds[1], fds[1]);
    console.WriteLine("a line");
    EXPECT_FALSE(console.Flush());
    EXPECT_TRUE(console.IsBroken());
    EXPECT_FALSE(console.HasFailed());
    ::close(fds[1]);
}

// Every write() made to the descriptor, one by one: a socket of packets keeps
// the bounds of each write.
class WriteLog {
public:
    WriteLog() {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, m_fds), 0);
        const int size = 1 << 20;
        ::setsockopt(m_fds[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        m_reader = std::thread([this] {
            std::vector<char> buffer(1 << 20);
            for (ssize_t n; (n = ::read(m_fds[1], buffer.data(), buffer.size())) > 0;)
                m_writes.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        });
    }
    int Fd() const { return m_fds[0]; }
    // Ends the log and gives the writes made.
    std::vector<std::string> Writes() {
        ::shutdown(m_fds[0], SHUT_WR);
        m_reader.join();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
        return m_writes;
    }

private:
    int m_fds[2];
    std::thread m_reader;
    std::vector<std::string> m_writes;
};

// What a console hands over to its sink, in order: runs of short lines,
// long lines and messages.
struct CHandedOver final : CConsoleSink {
    enum Kind { kLines, kLongLine, kMessage };
    std::vector<std::pair<Kind, std::string>> items;
    void Lines(std::string_view lines) override { items.emplace_back(kLines, lines); }
    void LongLine(std::string_view line) override { items.emplace_back(kLongLine, line); }
    void Message(std::string_view text) override { items.emplace_back(kMessage, text); }
};

// Lines short and long (up to beyond the whole buffer) with messages among
// them, as the game loop writes them; the first ones fill the buffer exactly.
// A console that hands its output over is flushed now and then besides, as
// before an event of the threaded run.
void WriteScript(CConsole& console, bool handsOver) {
    for (int i = 0; i < 200; ++i) console.WriteLine(std::string(1023, 'z'));
    for (int i = 0; i < 3000; ++i) {
        const std::size_t length = i % 500 == 7 ? 70000 : i % 300 == 5 ? CConsole::kLongLine + i % 3 : 20 + i % 91;
        console.WriteLine(std::string(length, static_cast<char>('a' + i % 26)));
        if (i % 700 == 3) console.WriteError("message " + std::to_string(i));
        if (handsOver && i % 50 == 0) console.Flush();
    }
}

// What a sink was handed, written out again, its runs of short lines by
// WriteLines, in pieces cut after any newline (borrowed, or not), makes the very
// writes of the console that wrote the lines itself.
TEST(ConsoleTest, OutputHandedOverAndWrittenOutAgainMakesTheSameWrites) {
    WriteLog direct;
    {
        CConsole console(direct.Fd(), direct.Fd());
        WriteScript(console, false);
    }
    CHandedOver handed;
    {
        CConsole recording(handed);
        WriteScript(recording, true);
        EXPECT_TRUE(recording.IsOk());
    }
    const std::vector<std::string> expected = direct.Writes();
    EXPECT_GT(expected.size(), 10u);
    for (const bool borrowing : {false, true}) {
        for (const std::size_t piece : {std::size_t{1} << 30, std::size_t{777}}) {
            SCOPED_TRACE(std::string(borrowing ? "borrowing" : "copying") + ", pieces of " + std::to_string(piece));
            WriteLog replayed;
            {
                CConsole console(replayed.Fd(), replayed.Fd());
                std::optional<CConsole::CBorrowing> borrowed;
                if (borrowing) borrowed.emplace(console);
                for (const auto& [kind, text] : handed.items) {
                    if (kind == CHandedOver::kMessage) console.WriteError(text);
                    if (kind == CHandedOver::kLongLine) console.WriteLine(text);
                    if (kind != CHandedOver::kLines) continue;
                    // Runs cut after a newline: whole lines each.
                    std::string_view lines = text;
                    while (!lines.empty()) {
                        const std::size_t end = lines.find('\n', std::min(piece, lines.size() - 1)) + 1;
                        console.WriteLines(lines.substr(0, end));
                        lines.remove_prefix(end);
                    }
                }
            }
            const std::vector<std::string> actual = replayed.Writes();
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "write " << i;
        }
    }
}

}  // namespace
