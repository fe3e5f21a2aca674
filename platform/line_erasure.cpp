/*
 * Erases the terminal line from signal and terminate handlers, which learn of it through two
 * atomics: the descriptor, and whether the line stands. The constructor sets both before it
 * installs a handler. Each handler calls EraseNow first and then lets the process end or stop. The
 * destructor puts back the actions found before it clears the descriptor.
 */
#include "platform/line_erasure.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iterator>

namespace {

// What the handlers read, and may only read or write as atomics.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
std::atomic<int> g_fd{-1};
std::atomic<bool> g_shown{false};

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The actions found, for the signals given a handler.
struct Installed {
    int signal;
    struct sigaction found;
};
// One slot more than the ending signals, for SIGTSTP.
Installed g_installed[std::size(kEndingSignals) + 1];
int g_nInstalled = 0;
std::terminate_handler g_previousTerminate = nullptr;

void EraseNow() {
    const int fd = g_fd.load();
    // The exchange lets only one caller erase a shown line: when OnTerminate has erased it and the
    // abort raises SIGABRT, that handler finds false and writes nothing. The flag is cleared in
    // the background too, though nothing is written there.
    if (fd < 0 || !g_shown.exchange(false) || !InTerminalForeground(fd)) return;
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    static constexpr char kErase[] = "\r\x1b[K";
    [[maybe_unused]] const ssize_t written = ::write(fd, kErase, sizeof kErase - 1);
    errno = saved;
}

// Installed with SA_RESETHAND: the action is the default again, and the
// signal raised here comes as this handler returns, with it.
void OnEndingSignal(int signal) {
    EraseNow();
    ::raise(signal);
}

void OnStopSignal(int) {
    const int saved = errno;
    EraseNow();
    // The default action must be in place before the unblocking below delivers the pending
    // SIGTSTP; with this handler still set, it would be entered again instead of the process
    // stopping.
    struct sigaction byDefault {};
    struct sigaction ours {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGTSTP, &byDefault, &ours);
    ::raise(SIGTSTP);  // held while this handler runs
    sigset_t stop, before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, &before);  // stops here, until continued
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    errno = saved;
}

void OnTerminate() {
    EraseNow();
    if (g_previousTerminate != nullptr) g_previousTerminate();
    std::abort();
}

void Install(int signal, void (*handler)(int), int flags) {
    struct sigaction found {};
    if (::sigaction(signal, nullptr, &found) != 0) return;
    // With SA_SIGINFO set, sa_handler is not the member in use, so the flag is tested first. An
    // ignored signal has SIG_IGN here and is left alone.
    if ((found.sa_flags & SA_SIGINFO) != 0 || found.sa_handler != SIG_DFL) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    if (::sigaction(signal, &action, nullptr) == 0) g_installed[g_nInstalled++] = {signal, found};
}

}  // namespace

bool InTerminalForeground(int fd) {
    const pid_t foreground = ::tcgetpgrp(fd);
    return foreground == -1 || foreground == ::getpgrp();
}

CLineErasure::CLineErasure(int fd) {
    g_shown.store(false);
    g_fd.store(fd);
    for (const int signal : kEndingSignals) Install(signal, OnEndingSignal, SA_RESETHAND | SA_RESTART);
    Install(SIGTSTP, OnStopSignal, SA_RESTART);
    g_previousTerminate = std::set_terminate(OnTerminate);
}

CLineErasure::~CLineErasure() {
    std::set_terminate(g_previousTerminate);
    g_previousTerminate = nullptr;
    for (int i = 0; i < g_nInstalled; ++i) ::sigaction(g_installed[i].signal, &g_installed[i].found, nullptr);
    g_nInstalled = 0;
    g_fd.store(-1);
    g_shown.store(false);
}

void CLineErasure::SetShown(bool shown) { g_shown.store(shown); }

bool CLineErasure::IsShown() const { return g_shown.load(); }
