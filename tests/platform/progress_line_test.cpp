// Which runs show the progress line: by the kind of standard output, as the
// command line chooses, with standard error on a pseudo-terminal that the
// test opens.
#include "platform/progress_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

// A pseudo-terminal's far end, opened twice, as a process's standard error
// and standard output would be on one terminal.
class PseudoTerminal {
public:
    PseudoTerminal() {
        m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_nMaster < 0 || ::grantpt(m_nMaster) != 0 || ::unlockpt(m_nMaster) != 0) return;
        m_nTerminal = ::open(::ptsname(m_nMaster), O_RDWR | O_NOCTTY);
        m_nAgain = ::open(::ptsname(m_nMaster), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal() {
        for (const int fd : {m_nAgain, m_nTerminal, m_nMaster})
            if (fd >= 0) ::close(fd);
    }
    bool IsOpen() const { return m_nTerminal >= 0 && m_nAgain >= 0; }
    int Fd() const { return m_nTerminal; }
    int Again() const { return m_nAgain; }

private:
    int m_nMaster = -1, m_nTerminal = -1, m_nAgain = -1;
};

// TERM as given for the life of the object, then as it was.
class TermVariable {
public:
    explicit TermVariable(const char* value) {
        if (const char* old = std::getenv("TERM")) m_old = old;
        ::setenv("TERM", value, 1);
    }
    ~TermVariable() {
        if (m_old)
            ::setenv("TERM", m_old->c_str(), 1);
        else
            ::unsetenv("TERM");
    }

private:
    std::optional<std::string> m_old;
};

// The kinds of standard output: each open, with whether it is a file or
// /dev/null.
struct Output {
    const char* name;
    int fd;
    bool fileOrNull;
};

TEST(ProgressLineRule, ByTheKindOfStandardOutput) {
    PseudoTerminal terminal, other;
    ASSERT_TRUE(terminal.IsOpen() && other.IsOpen());
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    int pipeEnds[2], socketEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, socketEnds), 0);
    const int null = ::open("/dev/null", O_WRONLY);
    const int zero = ::open("/dev/zero", O_WRONLY);
    ASSERT_GE(null, 0);
    ASSERT_GE(zero, 0);
    const int closed = ::dup(null);
    ::close(closed);
    const Output outputs[] = {
        {"a regular file", ::fileno(file), true},
        {"/dev/null", null, true},
        {"a pipe", pipeEnds[1], false},
        {"a socket", socketEnds[0], false},
        {"the same terminal", terminal.Again(), false},
        {"another terminal", other.Fd(), false},
        {"/dev/zero", zero, false},
        {"a closed descriptor", closed, false},
    };
    const TermVariable term("xterm");
    for (const Output& out : outputs) {
        SCOPED_TRACE(out.name);
        EXPECT_EQ(IsFileOrNullDevice(out.fd), out.fileOrNull);
        EXPECT_EQ(WantsProgressLine(ProgressChoice::kAuto, out.fd, terminal.Fd(), false), out.fileOrNull);
        EXPECT_TRUE(WantsProgressLine(ProgressChoice::kAlways, out.fd, terminal.Fd(), false));
        EXPECT_FALSE(WantsProgressLine(ProgressChoice::kNever, out.fd, terminal.Fd(), false));
        // Standard error that is no terminal never shows it.
        for (const ProgressChoice choice : {ProgressChoice::kAuto, ProgressChoice::kAlways})
            EXPECT_FALSE(WantsProgressLine(choice, out.fd, pipeEnds[1], false));
    }
    EXPECT_TRUE(OnSameTerminal(terminal.Fd(), terminal.Again()));
    EXPECT_FALSE(OnSameTerminal(terminal.Fd(), other.Fd()));
    EXPECT_FALSE(OnSameTerminal(terminal.Fd(), ::fileno(file)));
    EXPECT_FALSE(OnSameTerminal(null, null));
    for (const int fd : {pipeEnds[0], pipeEnds[1], socketEnds[0], socketEnds[1], null, zero}) ::close(fd);
    std::fclose(file);
}

// A terminal that cannot erase a line shows none, whatever is asked.
TEST(ProgressLineRule, NeverOnADumbTerminal) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    const int null = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    {
        const TermVariable term("dumb");
        for (const ProgressChoice choice : {ProgressChoice::kAuto, ProgressChoice::kAlways})
            EXPECT_FALSE(WantsProgressLine(choice, null, terminal.Fd(), false));
    }
    const TermVariable term("xterm");
    EXPECT_TRUE(WantsProgressLine(ProgressChoice::kAuto, null, terminal.Fd(), false));
    ::close(null);
}

}  // namespace
