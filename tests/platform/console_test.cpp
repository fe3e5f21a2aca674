// The console's output buffer: lines written whole or in place, lines longer
// than the buffer, and the states after failed writes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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

TEST(ConsoleTest, RemembersTheLastMessage) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    {
        CConsole console(fd, fd);
        EXPECT_EQ(console.GetLastMessage(), "");
        console.WriteError("first");
        console.WriteLine("a line");
        EXPECT_EQ(console.GetLastMessage(), "first");
        console.WriteError("second message");
        EXPECT_EQ(console.GetLastMessage(), "second message");
        console.WriteError("");
        EXPECT_EQ(console.GetLastMessage(), "");
    }
    EXPECT_EQ(ReadAll(fd), "first\na line\nsecond message\n\n");
    std::fclose(file);
}

TEST(ConsoleTest, AFullDeviceIsAFailureWithItsReason) {
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    CConsole console(fd, fd);
    for (int i = 0; i < 10000 && console.IsOk(); ++i) console.WriteLine("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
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

}  // namespace
