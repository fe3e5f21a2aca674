// Runs the built movetrace binary as a child process and captures what it
// writes, for tests that compare standard output, standard error and the exit
// code exactly.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

struct RunResult {
    std::string out;
    std::string err;
    int code = -1;  // exit code, or 128 + signal
};

// How a run is set up. By default standard input is /dev/null and both output
// streams are captured apart.
struct RunSetup {
    std::string dir = ".";  // working directory of the child
    std::string stdinPath = "/dev/null";
    bool stdinFromPipe = false;  // feed stdinData through a pipe instead
    std::string stdinData;
    std::string stdoutPath;              // write standard output there, uncaptured
    bool stderrIntoStdout = false;       // one captured stream, in write order
    bool inheritIgnoredSigpipe = false;  // child starts with SIGPIPE ignored
    // When not 0: the child's address space is limited to this many KiB
    // (by the shell's ulimit -v, which then starts the binary).
    long addressSpaceKiB = 0;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

namespace run_binary_detail {

inline std::string TempName(const char* suffix) {
    static int serial = 0;
    char name[96];
    std::snprintf(name, sizeof name, "/tmp/movetrace-e2e-%d-%d%s", static_cast<int>(getpid()), ++serial, suffix);
    return name;
}

// The tests write into pipes that the child may have closed: that must give
// EPIPE here, not end the test process. The child gets the default SIGPIPE
// back unless a test asks for it to be ignored.
inline void IgnoreSigpipeHere() {
    static const bool done = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

inline void WriteAllTo(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the child stopped reading
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace run_binary_detail

// A started child. stdoutFd is the parent's end of a pipe from the child's
// standard output when one was asked for, else -1.
struct ChildProcess {
    pid_t pid = -1;
    int stdoutFd = -1;
    std::string outPath, errPath;
};

// Starts the binary with the given arguments. With pipeStdout the child's
// standard output is a pipe whose reading end is returned; otherwise it goes
// to setup.stdoutPath or to a capture file.
inline ChildProcess StartMovetrace(const std::vector<std::string>& args, const RunSetup& setup,
                                   bool pipeStdout = false) {
    using namespace run_binary_detail;
    IgnoreSigpipeHere();
    ChildProcess child;
    child.errPath = TempName(".err");
    if (!pipeStdout) child.outPath = setup.stdoutPath.empty() ? TempName(".out") : setup.stdoutPath;

    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
    if (setup.stdinFromPipe && ::pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (pipeStdout && ::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setup.stdinFromPipe)
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, setup.stdinPath.c_str(), O_RDONLY, 0);
    if (pipeStdout)
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, child.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (setup.stderrIntoStdout)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, child.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, setup.dir.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (!setup.inheritIgnoredSigpipe) {
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }

    std::vector<std::string> argvStrings;
    const char* program = MOVETRACE_BINARY;
    if (setup.addressSpaceKiB > 0) {
        program = "/bin/sh";
        argvStrings = {"sh", "-c", "ulimit -v " + std::to_string(setup.addressSpaceKiB) + " && exec \"$0\" \"$@\""};
    }
    argvStrings.push_back(MOVETRACE_BINARY);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const int started = posix_spawn(&child.pid, program, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) throw std::runtime_error("cannot start " MOVETRACE_BINARY);

    if (pipeStdout) {
        ::close(outPipe[1]);
        child.stdoutFd = outPipe[0];
    }
    if (setup.stdinFromPipe) {
        ::close(inPipe[0]);
        WriteAllTo(inPipe[1], setup.stdinData);
        ::close(inPipe[1]);
    }
    return child;
}

// Waits for the child to end. A child still running after limitSeconds is
// killed (a hang must fail the test, not the whole suite); the result is then
// 128 + SIGKILL.
inline int WaitForChild(pid_t pid, int limitSeconds = 120) {
    int status = 0;
    for (long waited = 0;; ++waited) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
        if (waited >= limitSeconds * 100L) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        const timespec tick{0, 10 * 1000 * 1000};
        ::nanosleep(&tick, nullptr);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the binary to its end and collects what it wrote. With stderrIntoStdout
// everything is in out; with a stdoutPath, out is empty.
inline RunResult RunMovetrace(const std::vector<std::string>& args, const RunSetup& setup) {
    ChildProcess child = StartMovetrace(args, setup);
    RunResult result;
    result.code = WaitForChild(child.pid);
    if (setup.stdoutPath.empty()) {
        result.out = ReadFile(child.outPath);
        std::remove(child.outPath.c_str());
    }
    if (!setup.stderrIntoStdout) result.err = ReadFile(child.errPath);
    std::remove(child.errPath.c_str());
    return result;
}

// Starts the binary with standard output into a pipe, reads its first line
// (without the newline, into out) and closes the pipe, as a reader that goes
// away early does; then waits for the child and collects its standard error.
inline RunResult RunUntilFirstLine(const std::vector<std::string>& args, const RunSetup& setup) {
    ChildProcess child = StartMovetrace(args, setup, /*pipeStdout=*/true);
    RunResult result;
    char c;
    while (::read(child.stdoutFd, &c, 1) == 1 && c != '\n') result.out += c;
    ::close(child.stdoutFd);
    result.code = WaitForChild(child.pid);
    result.err = ReadFile(child.errPath);
    std::remove(child.errPath.c_str());
    return result;
}

// Runs the binary with the given arguments in directory dir, standard input
// from stdinPath (or /dev/null).
inline RunResult RunMovetrace(const std::vector<std::string>& args, const std::string& dir,
                              const std::string& stdinPath = "/dev/null") {
    RunSetup setup;
    setup.dir = dir;
    setup.stdinPath = stdinPath;
    return RunMovetrace(args, setup);
}
