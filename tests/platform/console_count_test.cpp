// What the console tells its hook, as a display of the run's progress needs:
// the bytes it gave to standard output, whose lines count alike however they
// were written, each message's write, after the output before it is written
// out, and a closed output.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "text/newlines.h"

namespace {

// Counts the lines of the bytes that leave, and logs the rest.
class RecordingHook : public CConsoleHook {
public:
    explicit RecordingHook(int fd) : m_nFd(fd) {}
    void Written(std::string_view bytes) override { lines += CountNewlines(bytes); }
    void WriteMessage(const std::function<void()>& write) override {
        log.push_back("before at " + Size());
        write();
        log.push_back("after at " + Size());
    }
    void WriteOutput(const std::function<void()>& write) override {
        log.push_back("output at " + Size());
        write();
        log.push_back("output done at " + Size());
    }
    void OutputClosed() override { log.push_back("closed"); }

    std::int64_t lines = 0;
    std::vector<std::string> log;

private:
    std::string Size() const { return std::to_string(::lseek(m_nFd, 0, SEEK_END)); }
    int m_nFd;
};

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
    RecordingHook hook(::fileno(file));
    console.SetHook(&hook);
    std::int64_t count = 0;
    WriteLinesEveryWay(console, count);
    // Lines are told as they leave: those still in the buffer later.
    EXPECT_LT(hook.lines, count);
    console.Flush();
    EXPECT_EQ(hook.lines, count);
    console.SetHook(nullptr);
    std::fclose(file);
}

// Once standard output fails, nothing more is given to it or counted.
TEST(ConsoleCount, CountsNothingAfterAFailedWrite) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    CConsole console(::fileno(full), ::fileno(full));
    RecordingHook hook(::fileno(full));
    console.SetHook(&hook);
    while (console.IsOk()) console.WriteLines("a line\n");
    const std::int64_t taken = hook.lines;
    console.WriteLine("more");
    console.WriteLines("more\nmore\n");
    console.EndLine(console.BeginLine(10));
    console.Flush();
    EXPECT_EQ(hook.lines, taken);
    console.SetHook(nullptr);
    std::fclose(full);
}

// The hook makes each write: each message, with the output before it
// already written out, and each write to standard output.
TEST(ConsoleCount, AHookIsToldAroundEachWrite) {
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
    EXPECT_EQ(hook.log, (std::vector<std::string>{"output at 7", "output done at 11", "before at 11", "after at 17",
                                                  "before at 17", "after at 27"}));
    std::fclose(file);
}

// Every way of writing standard output goes through the hook: what is
// written between its calls is all that leaves.
TEST(ConsoleCount, EveryWriteToStandardOutputGoesThroughTheHook) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    CConsole console(fd, fd);
    RecordingHook hook(fd);
    console.SetHook(&hook);
    std::int64_t count = 0;
    WriteLinesEveryWay(console, count);
    // Gathered writes too: runs of lines written from where they stand.
    std::string run;
    for (int j = 0; j < 3000; ++j) run += std::string(static_cast<std::size_t>(j % 89), 'g') + "\n";
    {
        CConsole::CBorrowing borrowing(console);
        for (int i = 0; i < 10; ++i) console.WriteLines(run);
    }
    console.Flush();
    console.SetHook(nullptr);
    ASSERT_FALSE(hook.log.empty());
    ASSERT_EQ(hook.log.size() % 2, 0u);
    std::string last = "0";
    for (std::size_t i = 0; i < hook.log.size(); i += 2) {
        EXPECT_EQ(hook.log[i], "output at " + last);
        const std::string done = hook.log[i + 1];
        ASSERT_EQ(done.rfind("output done at ", 0), 0u) << done;
        last = done.substr(std::string("output done at ").size());
    }
    EXPECT_EQ(last, std::to_string(::lseek(fd, 0, SEEK_END)));
    std::fclose(file);
}

// A closed standard output is told once, after the write that finds it so.
TEST(ConsoleCount, AHookIsToldOfAClosedOutput) {
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    CConsole console(fds[1], fds[1]);
    RecordingHook hook(fds[1]);
    console.SetHook(&hook);
    console.WriteLine("a line");
    EXPECT_TRUE(hook.log.empty());
    console.Flush();
    console.WriteLine("another");
    console.Flush();
    // Told once the write that failed is made, outside it.
    EXPECT_EQ(hook.log, (std::vector<std::string>{"output at -1", "output done at -1", "closed"}));
    console.SetHook(nullptr);
    ::close(fds[1]);
}

}  // namespace
