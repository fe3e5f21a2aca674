// ShellWord: plain words unchanged, every other text quoted so that a shell
// reads it back as exactly that text, as one word on one line.
#include "app/shell_word.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace std::string_literals;

// What the shell writes for `printf %s WORD`, or "(no shell)" when the shell
// cannot be started.
std::string PrintedByShell(const char* shell, const std::string& word) {
    int fds[2];
    if (::pipe(fds) != 0) return "(no pipe)";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string script = "printf %s " + word;
    std::vector<char*> argv{const_cast<char*>(shell), const_cast<char*>("-c"), const_cast<char*>(script.c_str()),
                            nullptr};
    pid_t pid;
    const int started = posix_spawnp(&pid, shell, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (started != 0) return "(no shell)";
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "(shell failed)";
}

struct WordCase {
    std::string text;
    std::string word;
};

const WordCase kCases[] = {
    {"games.pgn.gz", "games.pgn.gz"},
    {"/data/2024/games-1_b+c,d@e:f%g.PGN.gz", "/data/2024/games-1_b+c,d@e:f%g.PGN.gz"},
    {"", "''"},
    {"my games.gz", "'my games.gz'"},
    {"it's", "'it'\\''s'"},
    {"'", "''\\'''"},
    {"$(reboot)", "'$(reboot)'"},
    {"`id`;ls|cat&x>y<z", "'`id`;ls|cat&x>y<z'"},
    {"$HOME", "'$HOME'"},
    {"*?[a]{b,c}", "'*?[a]{b,c}'"},
    {"~user", "'~user'"},
    {"=cmd", "'=cmd'"},
    {"a!b#c^d", "'a!b#c^d'"},
    {"back\\slash \"quoted\"", "'back\\slash \"quoted\"'"},
    {"caf\xc3\xa9", "'caf\xc3\xa9'"},
    {"two\nlines", "$'two\\012lines'"},
    {"tab\tand 'quote' and \\", "$'tab\\011and \\'quote\\' and \\\\'"},
    {"\x01"
     "7",
     "$'\\0017'"},
    {"del\x7f", "$'del\\177'"},
};

TEST(ShellWord, QuotesWhatMeansSomethingToAShell) {
    for (const WordCase& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShellWord(c.text), c.word);
    }
}

// bash reads every word back as its text; a POSIX sh every word without
// control characters (those need $'...').
TEST(ShellWord, ShellsReadTheWordBackAsTheText) {
    if (PrintedByShell("bash", "x") != "x") GTEST_SKIP() << "no bash";
    for (const WordCase& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PrintedByShell("bash", ShellWord(c.text)), c.text);
        if (!ShellWord(c.text).starts_with("$'")) {
            EXPECT_EQ(PrintedByShell("sh", ShellWord(c.text)), c.text);
        }
    }
}

}  // namespace
