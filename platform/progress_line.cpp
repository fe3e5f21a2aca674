// Large files need 64-bit sizes from stat() also where long is 32-bit.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "platform/progress_line.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

// Writes everything, retrying on interruption; a terminal that fails is not
// written to again by this write.
void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

double Seconds(std::chrono::steady_clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

bool WantsProgressLine(ProgressChoice choice, int outFd, int errFd, bool readsStandardInput) {
    if (choice == ProgressChoice::kNever || ::isatty(errFd) != 1) return false;
    if (choice == ProgressChoice::kAuto && !IsFileOrNullDevice(outFd)) return false;
    if (readsStandardInput && ::isatty(STDIN_FILENO) == 1) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

bool IsFileOrNullDevice(int fd) {
    struct stat info, null;
    if (::fstat(fd, &info) != 0) return false;
    if (S_ISREG(info.st_mode)) return true;
    return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           info.st_rdev == null.st_rdev;
}

bool OnSameTerminal(int fd, int otherFd) {
    struct stat one, other;
    return ::isatty(fd) == 1 && ::isatty(otherFd) == 1 && ::fstat(fd, &one) == 0 && ::fstat(otherFd, &other) == 0 &&
           one.st_rdev == other.st_rdev;
}

std::optional<std::int64_t> RegularFileSize(const std::string& path) {
    struct stat info;
    // A size of 0 counts as unknown, since files such as those under /proc report 0 and still have
    // content.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
}

// With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead of ending the process. A
// disposition other than the default is left as it is and gives false.
bool DeferPipeSignal() {
    struct sigaction action {};
    if (::sigaction(SIGPIPE, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return false;
    return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}

void RaisePipeSignal() {
    // The default action must be back first, because raising an ignored signal does nothing. The
    // parent then sees a process ended by SIGPIPE.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);  // not reached: the signal ends the process
}

CProgressLine::CProgressLine(int fd, std::optional<std::int64_t> totalBytes, Figures figures)
    : m_nFd(fd), m_total(totalBytes), m_figures(std::move(figures)), m_start(Clock::now()), m_erasure(fd) {
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No line, and the run goes on as without a terminal.
    }
}

CProgressLine::~CProgressLine() { Stop(); }

void CProgressLine::Stop() {
    {
        // The flag is set under the mutex, so that Run cannot miss the wake-up between testing it
        // and going to sleep.
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    // The test lets Stop be called twice, by Finish and the destructor, and covers a thread that
    // never started.
    if (m_thread.joinable()) m_thread.join();
}

void CProgressLine::Run() {
    std::unique_lock lock(m_mutex);
    Clock::time_point next = m_start + kDelay;
    for (;;) {
        // Waiting releases the mutex, which is how messages get their turn; it is held again
        // during Draw. A spurious wake-up draws nothing.
        if (m_wake.wait_until(lock, next, [this] { return m_bStopping; })) return;
        const Clock::time_point now = Clock::now();
        Draw(now);
        // A period from this line, however late it came (a stopped
        // process, a busy machine): never two lines within one.
        next = now + kPeriod;
    }
}

int CProgressLine::Columns() const {
    winsize size{};
    return ::ioctl(m_nFd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void CProgressLine::Draw(Clock::time_point now) {
    const ProgressFigures figures = m_figures();
    const double seconds = Seconds(now - m_start);
    const RateReading rate = m_rate.Add(seconds, figures.bytes);
    if (!InTerminalForeground(m_nFd)) {
        // Wherever the line was left, the rows now are the shell's.
        m_erasure.SetShown(false);
        return;
    }
    const std::string text = ProgressText(figures, m_total, rate, seconds, Columns());
    if (text.empty()) {  // too narrow for any figure
        Erase();
        return;
    }
    // Shown before it is written: a signal that comes once it stands
    // erases it.
    m_erasure.SetShown(true);
    Put("\r" + text + "\x1b[K");
    m_bDrawn = true;
}

void CProgressLine::Erase() {
    if (!m_erasure.IsShown()) return;
    if (InTerminalForeground(m_nFd)) Put("\r\x1b[K");
    m_erasure.SetShown(false);
}

void CProgressLine::Put(const std::string& text) const { WriteAll(m_nFd, text.data(), text.size()); }

void CProgressLine::WriteMessage(const std::function<void()>& write) {
    std::lock_guard lock(m_mutex);
    Erase();
    write();
}

void CProgressLine::Finish() {
    Stop();
    std::lock_guard lock(m_mutex);
    if (!m_bDrawn) return;
    m_bDrawn = false;
    m_erasure.SetShown(false);
    if (!InTerminalForeground(m_nFd)) return;
    const std::string summary = SummaryText(m_figures(), Seconds(Clock::now() - m_start), Columns());
    std::string text;
    for (std::size_t from = 0;;) {
        const std::size_t end = summary.find('\n', from);
        text += "\r" + summary.substr(from, end - from) + "\x1b[K\n";
        if (end == std::string::npos) break;
        from = end + 1;
    }
    Put(text);
}
