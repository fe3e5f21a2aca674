// Runs the built movetrace binary with standard error on a pseudo-terminal
// that the test opens (the child's controlling terminal, the child in its
// foreground unless asked otherwise), feeding standard input through a pipe
// piece by piece, and keeps every byte written to the terminal; and reads
// such bytes as a terminal shows them. Once a progress line stands, the run
// may be sent a signal, or stopped and sent to the background as a shell
// does on Ctrl-Z and "bg".
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_binary.h"

struct TerminalSetup {
    std::vector<std::string> args;
    std::string dir = ".";
    // Standard input: a pipe that gets these pieces one by one, `pause`
    // apart, and is closed after the last; /dev/null when there are none.
    std::vector<std::string> feed;
    std::chrono::milliseconds pause{100};
    // The pieces of these indices wait until a progress line stands on the
    // terminal (drawn since its last line feed): what comes in them meets a
    // line on the screen, however slow the machine.
    std::vector<std::size_t> holdBefore;
    // The pieces of these indices wait until the shell of stopOnLine has
    // written its prompt: what comes in them reaches a run in the
    // background.
    std::vector<std::size_t> holdForPrompt;
    // Standard output: a capture file, or the path given, or the terminal
    // too, or a pipe read at most `drainBytes` a pause (0: not a pipe).
    std::string stdoutPath;
    bool stdoutOnTerminal = false;
    std::size_t drainBytes = 0;
    // That pipe is closed by its reader once a progress line stands, as
    // `| head` does part way.
    bool closeOutputOnLine = false;
    std::string term = "xterm";
    unsigned short columns = 250;
    // The run starts with SIGPIPE (SIGINT) ignored, not with its default
    // action.
    bool sigpipeIgnored = false;
    bool sigintIgnored = false;
    // In a process group of its own, not the terminal's foreground one (as
    // a shell runs `movetrace ... &`).
    bool background = false;
    // Once a progress line stands, the run is sent this signal.
    int signalOnLine = 0;
    // The run is a job of a small shell (the test's child), in a process
    // group of its own and in the terminal's foreground; once a progress
    // line stands the shell stops it with this signal (SIGTSTP, as Ctrl-Z
    // does, or SIGSTOP), takes the terminal back, writes kShellPrompt there
    // and lets the job go on in the background (SIGCONT, as "bg" does).
    int stopOnLine = 0;
};

// What the shell of TerminalSetup::stopOnLine writes once the job stopped.
inline constexpr char kShellPrompt[] = "[1]+  Stopped\n$ bg\n$ ";

struct TerminalResult {
    std::string terminal;  // every byte written to the terminal
    std::string out;       // standard output, unless it went to a path or the terminal
    int code = -1;         // exit code, or 128 + signal
};

// Whether a progress line stands on the terminal's last row: one drawn
// ("\r" and "movetrace: ") since the last line feed.
inline bool ProgressLineStands(const std::string& bytes) {
    const std::size_t lastFeed = bytes.rfind('\n');
    return bytes.find("\rmovetrace: ", lastFeed == std::string::npos ? 0 : lastFeed) != std::string::npos;
}

// Whether the shell of TerminalSetup::stopOnLine has written its prompt
// (each line feed after a carriage return, as the terminal echoes it).
inline bool PromptWritten(const std::string& bytes) {
    std::string prompt;
    for (const char c : std::string(kShellPrompt)) prompt += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return bytes.find(prompt) != std::string::npos;
}

namespace terminal_run_detail {

inline void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

inline int Status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace terminal_run_detail

inline TerminalResult RunOnTerminal(const TerminalSetup& setup) {
    using namespace terminal_run_detail;
    using Clock = std::chrono::steady_clock;
    run_binary_detail::IgnoreSigpipeHere();

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
    const std::string slaveName = ::ptsname(master);
    // Held open here too, so that the terminal is not hung up before the
    // child opens it; closed once the child has ended.
    int slaveHere = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveHere < 0) throw std::runtime_error("cannot open " + slaveName);
    winsize size{};
    size.ws_row = 50;
    size.ws_col = setup.columns;
    ::ioctl(master, TIOCSWINSZ, &size);

    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, control[2] = {-1, -1};
    if (!setup.feed.empty() && ::pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (setup.drainBytes > 0 && ::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // The test tells the shell of stopOnLine when to stop its job.
    if (setup.stopOnLine != 0 && ::pipe2(control, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string outPath = setup.stdoutPath.empty() ? run_binary_detail::TempName(".out") : setup.stdoutPath;

    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in the child of a threaded process.
    std::vector<std::string> argvStrings{MOVETRACE_BINARY};
    argvStrings.insert(argvStrings.end(), setup.args.begin(), setup.args.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("TERM=", 0) != 0) envStrings.emplace_back(*e);
    envStrings.push_back("TERM=" + setup.term);
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);  // the session's controlling terminal
        if (slave < 0) ::_exit(126);
        ::ioctl(slave, TIOCSCTTY, 0);
        const int in = setup.feed.empty() ? ::open("/dev/null", O_RDONLY) : inPipe[0];
        const int out = setup.stdoutOnTerminal ? slave
                        : setup.drainBytes > 0 ? outPipe[1]
                                               : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(slave, 2) < 0) ::_exit(126);
        for (const int fd : {in, out, slave})
            if (fd > 2) ::close(fd);
        if (::chdir(setup.dir.c_str()) != 0) ::_exit(126);
        // The parent's ends: the child that waits for a job (below) must
        // not hold them, as the run's own exec closes them.
        for (const int fd : {inPipe[1], outPipe[0], control[1], master, slaveHere})
            if (fd >= 0) ::close(fd);
        ::signal(SIGPIPE, setup.sigpipeIgnored ? SIG_IGN : SIG_DFL);
        ::signal(SIGINT, setup.sigintIgnored ? SIG_IGN : SIG_DFL);
        // A signal that dumps core leaves no file behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (setup.background || setup.stopOnLine != 0) {
            // As a shell: giving the terminal to a job and taking it back
            // from the background does not stop this process.
            ::signal(SIGTTOU, SIG_IGN);
            const pid_t job = ::fork();
            if (job == 0) {
                ::setpgid(0, 0);
                if (setup.stopOnLine != 0) ::tcsetpgrp(2, ::getpgrp());
                ::signal(SIGTTOU, SIG_DFL);
                ::execve(MOVETRACE_BINARY, argv.data(), envp.data());
                ::_exit(127);
            }
            ::setpgid(job, job);
            int status = 0;
            if (setup.stopOnLine != 0) {
                ::tcsetpgrp(2, job);  // whichever of the two comes first
                // Until the test says, or the job ends first.
                for (;;) {
                    pollfd told{control[0], POLLIN, 0};
                    if (::poll(&told, 1, 10) > 0) break;
                    if (::waitpid(job, &status, WNOHANG) == job) ::_exit(Status(status));
                }
                ::kill(-job, setup.stopOnLine);
                while (::waitpid(job, &status, WUNTRACED) < 0 && errno == EINTR) {
                }
                if (WIFSTOPPED(status)) {
                    ::tcsetpgrp(2, ::getpgrp());
                    [[maybe_unused]] const ssize_t n = ::write(2, kShellPrompt, sizeof kShellPrompt - 1);
                    ::kill(-job, SIGCONT);
                } else {
                    ::_exit(Status(status));
                }
            }
            while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
            }
            ::_exit(Status(status));
        }
        ::execve(MOVETRACE_BINARY, argv.data(), envp.data());
        ::_exit(127);
    }

    TerminalResult result;
    if (inPipe[0] >= 0) {
        ::close(inPipe[0]);
        SetNonBlocking(inPipe[1]);
    }
    if (outPipe[1] >= 0) {
        ::close(outPipe[1]);
        SetNonBlocking(outPipe[0]);
    }
    if (control[0] >= 0) ::close(control[0]);
    bool lineMet = false;  // the signal sent, or the stop asked for
    SetNonBlocking(master);
    char buffer[65536];
    const auto readTerminal = [&] {
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) return n == 0 || errno != EAGAIN;  // true: hung up, nothing more to come
            result.terminal.append(buffer, static_cast<std::size_t>(n));
        }
    };
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(120);
    std::size_t fed = 0;  // pieces handed over
    std::string pending;  // of the piece being written
    Clock::time_point nextFeed = start, nextDrain = start;
    int status = 0;
    bool ended = false;
    while (!ended || outPipe[0] >= 0) {
        const Clock::time_point now = Clock::now();
        if (now > deadline) {
            ::kill(pid, SIGKILL);
            if (!ended) ::waitpid(pid, &status, 0);
            break;
        }
        if (inPipe[1] >= 0 && pending.empty() && now >= nextFeed) {
            const auto holds = [fed](const std::vector<std::size_t>& pieces) {
                return std::find(pieces.begin(), pieces.end(), fed) != pieces.end();
            };
            const bool held = (holds(setup.holdBefore) && !ProgressLineStands(result.terminal)) ||
                              (holds(setup.holdForPrompt) && !PromptWritten(result.terminal));
            if (held) {
            } else if (fed < setup.feed.size()) {
                pending = setup.feed[fed++];
                nextFeed = now + setup.pause;
            } else {
                ::close(inPipe[1]);
                inPipe[1] = -1;
            }
        }
        if (inPipe[1] >= 0 && !pending.empty()) {
            const ssize_t n = ::write(inPipe[1], pending.data(), pending.size());
            if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
            if (n < 0 && errno == EPIPE) {  // the child stopped reading
                ::close(inPipe[1]);
                inPipe[1] = -1;
            }
        }
        if (!lineMet && (setup.signalOnLine != 0 || control[1] >= 0) && ProgressLineStands(result.terminal)) {
            lineMet = true;
            if (setup.signalOnLine != 0) ::kill(pid, setup.signalOnLine);
            if (control[1] >= 0) {
                [[maybe_unused]] const ssize_t n = ::write(control[1], "!", 1);
                ::close(control[1]);
                control[1] = -1;
            }
        }
        if (outPipe[0] >= 0 && setup.closeOutputOnLine && ProgressLineStands(result.terminal)) {
            ::close(outPipe[0]);
            outPipe[0] = -1;
        }
        if (outPipe[0] >= 0 && now >= nextDrain) {
            nextDrain = now + setup.pause;
            const ssize_t n = ::read(outPipe[0], buffer, std::min(sizeof buffer, setup.drainBytes));
            if (n > 0) result.out.append(buffer, static_cast<std::size_t>(n));
            if (n == 0) {
                ::close(outPipe[0]);
                outPipe[0] = -1;
            }
        }
        pollfd wait{master, POLLIN, 0};
        if (::poll(&wait, 1, 5) > 0) readTerminal();
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) ended = true;
    }
    if (inPipe[1] >= 0) ::close(inPipe[1]);
    if (outPipe[0] >= 0) ::close(outPipe[0]);
    if (control[1] >= 0) ::close(control[1]);
    // The child has ended: what it wrote is read to the hang-up.
    ::close(slaveHere);
    for (int tries = 0; tries < 200 && !readTerminal(); ++tries) {
        pollfd wait{master, POLLIN, 0};
        ::poll(&wait, 1, 5);
    }
    ::close(master);
    result.code = Status(status);
    if (setup.stdoutPath.empty() && !setup.stdoutOnTerminal && setup.drainBytes == 0) {
        result.out = ReadFile(outPath);
        std::remove(outPath.c_str());
    }
    return result;
}

// What a terminal shows after the bytes, rows joined by line feeds: "\r"
// goes to the row's start, "\n" one row down (in the same column), "\x1b[K"
// erases to the row's end; any other byte below 32, or another escape
// sequence, is put into `unexpected`.
inline std::string Screen(const std::string& bytes, std::string* unexpected) {
    std::vector<std::string> rows(1);
    std::size_t row = 0, column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            if (++row == rows.size()) rows.emplace_back();
        } else if (c == '\x1b' && bytes.compare(i, 3, "\x1b[K") == 0) {
            if (rows[row].size() > column) rows[row].resize(column);
            i += 2;
        } else if (static_cast<unsigned char>(c) < 32) {
            *unexpected += c;
        } else {
            if (rows[row].size() <= column) rows[row].resize(column + 1, ' ');
            rows[row][column++] = c;
        }
    }
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) text += rows[i] + (i + 1 < rows.size() ? "\n" : "");
    return text;
}

// The texts of the progress line as drawn, in order: what follows each "\r"
// up to its "\x1b[K", where it begins with "movetrace: " and no line feed
// comes before the erasure (the summary is followed by one).
inline std::vector<std::string> DrawnLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = bytes.find('\r'); at != std::string::npos; at = bytes.find('\r', at + 1)) {
        const std::size_t end = bytes.find("\x1b[K", at);
        if (end == std::string::npos) break;
        const std::string text = bytes.substr(at + 1, end - at - 1);
        const bool summary = bytes.compare(end + 3, 2, "\r\n") == 0;
        if (!summary && text.rfind("movetrace: ", 0) == 0 && text.find_first_of("\r\n") == std::string::npos)
            lines.push_back(text);
    }
    return lines;
}
