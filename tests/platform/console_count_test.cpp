// What the console tells a display of the run's progress: the lines it gave
// to standard output, counted alike however they were written, and a hook
// told around each message, after the output before it is written out, and
// of a closed output.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace {

// Lines one by one, in place, long, and runs of lines; `count` gets the
// number of lines.
void WriteLinesEveryWay(CConsole& console, std::int64_t& count) {
    count = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string line(static_cast<std::size_t>(i % 97), 'x');
        if (i % 3 == 0) {
            console.WriteLine(line);
        } else if (i % 3 == 1) {
            char* p = console.BeginLine(line.size());
            console.EndLine(std::copy(line.begin(), line.end(), p));
        } else {
            console.WriteLines(line + "\n" + line + "\n");
            ++count;
        }
        ++count;
        if (i % 1000 == 7) {
            console.WriteLine(std::string(200000, 'h'));  // longer than the whole buffer
            console.WriteLine(std::string(CConsole::kLongLine, 'l'));
            count += 2;
            // A long run of lines, some empty, as a segment of -j writes them.
            std::string run;
            for (int j = 0; j < 5000; ++j) run += std::string(static_cast<std::size_t>(j % 61), 'r') + "\n";
            console.WriteLines(run);
            count += 5000;
        }
    }
}

TEST(ConsoleCount, CountsEveryLineWrittenOut) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    CConsole console(::fileno(file), ::fileno(file));
    console.CountLines();
    std::int64_t count = 0;
    WriteLinesEveryWay(console, count);
    // Lines are counted as they leave: those still in the buffer later.
    EXPECT_LT(console.GetLinesWritten(), count);
    console.Flush();
    EXPECT_EQ(console.GetLinesWritten(), count);
    std::fclose(file);
}

// Once standard output fails, nothing more is given to it or counted.
TEST(ConsoleCount, CountsNothingAfterAFailedWrite) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    CConsole console(::fileno(full), ::fileno(full));
    console.CountLines();
    while (console.IsOk()) console.WriteLines("a line\n");
    const std::int64_t taken = console.GetLinesWritten();
    console.WriteLine("more");
    console.WriteLines("more\nmore\n");
    console.EndLine(console.BeginLine(10));
    EXPECT_EQ(console.GetLinesWritten(), taken);
    std::fclose(full);
}

// The hook sees each message's text before it is written and is told after
// it, with the output before the message already written out.
class RecordingHook : public CConsoleHook {
public:
    explicit RecordingHook(int fd) : m_nFd(fd) {}
    void BeforeMessage(std::string_view text) override {
        m_log.push_back("before " + std::string(text) + " at " + Size());
    }
    void AfterMessage() override { m_log.push_back("after at " + Size()); }
    void OutputClosed() override { m_log.push_back("closed"); }
    std::vector<std::string> m_log;

private:
    std::string Size() const { return std::to_string(::lseek(m_nFd, 0, SEEK_END)); }
    int m_nFd;
};

TEST(ConsoleCount, AHookIsToldAroundEachMessage) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    CConsole console(fd, fd);
    RecordingHook hook(fd);
    console.WriteError("unseen");
    console.SetHook(&hook);
    console.WriteLine("abc");
    console.WriteError("first");
    console.WriteError("two\nlines");
    console.SetHook(nullptr);
    console.WriteError("unseen too");
    EXPECT_EQ(hook.m_log, (std::vector<std::string>{"before first at 11", "after at 17", "before two\nlines at 17",
                                                    "after at 27"}));
    std::fclose(file);
}

// A closed standard output is told once, at the write that finds it so.
TEST(ConsoleCount, AHookIsToldOfAClosedOutput) {
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    CConsole console(fds[1], fds[1]);
    RecordingHook hook(fds[1]);
    console.SetHook(&hook);
    console.WriteLine("a line");
    EXPECT_TRUE(hook.m_log.empty());
    console.Flush();
    console.WriteLine("another");
    console.Flush();
    EXPECT_EQ(hook.m_log, std::vector<std::string>{"closed"});
    console.SetHook(nullptr);
    ::close(fds[1]);
}

}  // namespace
