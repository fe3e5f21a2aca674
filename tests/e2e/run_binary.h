// Runs the built movetrace binary as a child process and captures what it
// writes, for tests that compare standard output, standard error and the exit
// code exactly.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs the binary with the given arguments in directory dir, standard input
// from stdinPath (or /dev/null).
inline RunResult RunMovetrace(const std::vector<std::string>& args, const std::string& dir,
                              const std::string& stdinPath = "/dev/null") {
    static int serial = 0;
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "/tmp/movetrace-e2e-%d-%d", static_cast<int>(getpid()), ++serial);
    const std::string outPath = std::string(pattern) + ".out", errPath = std::string(pattern) + ".err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    std::vector<std::string> argv_strings;
    argv_strings.push_back(MOVETRACE_BINARY);
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid;
    if (posix_spawn(&pid, MOVETRACE_BINARY, &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " MOVETRACE_BINARY);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);

    RunResult result;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}
