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
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};

// The amount in the largest decimal unit of which it holds one, with
// `decimals` digits after the point (rounded down) as the whole part asks.
template <typename Decimals>
std::string InUnits(std::int64_t amount, const char* suffix, Decimals decimals) {
    if (amount < 1000) return std::to_string(amount) + " B" + suffix;
    std::int64_t scale = 1000;
    int unit = 0;
    while (unit + 1 < static_cast<int>(std::size(kUnits)) && amount / scale >= 1000) {
        scale *= 1000;
        ++unit;
    }
    const std::int64_t whole = amount / scale;
    const int digits = decimals(whole);
    char text[64];
    if (digits == 0) {
        std::snprintf(text, sizeof text, "%lld %s%s", static_cast<long long>(whole), kUnits[unit], suffix);
    } else {
        const std::int64_t step = digits == 1 ? scale / 10 : scale / 100;
        std::snprintf(text, sizeof text, "%lld.%0*lld %s%s", static_cast<long long>(whole), digits,
                      static_cast<long long>(amount % scale / step), kUnits[unit], suffix);
    }
    return text;
}

std::string Plural(std::int64_t count, const std::string& figure, const char* noun) {
    return figure + " " + noun + (count == 1 ? "" : "s");
}

// "1,234 games", or "12 of 1,234 games selected".
std::string Games(const ProgressFigures& figures) {
    if (!figures.selecting) return Plural(figures.games, FormatCount(figures.games), "game");
    const std::int64_t selected = figures.games + figures.failedLoads;
    return Plural(figures.gamesRead, FormatCount(selected) + " of " + FormatCount(figures.gamesRead), "game") +
           " selected";
}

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

std::string FormatCount(std::int64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > first && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string FormatSize(std::int64_t bytes) {
    return InUnits(std::max<std::int64_t>(bytes, 0), "", [](std::int64_t whole) {
        return whole < 10 ? 2 : whole < 100 ? 1 : 0;
    });
}

std::string FormatRate(double bytesPerSecond) {
    // Below 1 B/s, and for what is no rate, 0.
    const std::int64_t rate =
        bytesPerSecond >= 1 && bytesPerSecond < 9e18 ? static_cast<std::int64_t>(bytesPerSecond) : 0;
    return InUnits(rate, "/s", [](std::int64_t whole) { return whole < 10 ? 1 : 0; });
}

std::string FormatPositions(std::int64_t positions) {
    if (positions < 1000000) return Plural(positions, FormatCount(positions), "position");
    return FormatCount(positions / 1000000) + "." + std::to_string(positions % 1000000 / 100000) + " M positions";
}

std::string FormatDuration(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    char text[48];
    if (seconds < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string ProgressText(const ProgressFigures& figures, std::optional<std::int64_t> totalBytes,
                         double bytesPerSecond) {
    // 0: no known whole, also for a file that grew while it was read.
    std::int64_t total = totalBytes.value_or(0);
    if (figures.bytes > total) total = 0;
    std::string text = "movetrace: " + FormatSize(figures.bytes);
    if (total > 0) {
        const std::int64_t percent =
            figures.bytes == total
                ? 100
                : std::min<std::int64_t>(99, static_cast<std::int64_t>(100.0 * static_cast<double>(figures.bytes) /
                                                                       static_cast<double>(total)));
        text += " of " + FormatSize(total) + " (" + std::to_string(percent) + "%)";
    }
    text += ", " + Games(figures);
    text += ", " + FormatPositions(figures.positions);
    text += ", " + FormatRate(bytesPerSecond);
    if (total > 0 && bytesPerSecond >= 1) {
        const double left = std::ceil(static_cast<double>(total - figures.bytes) / bytesPerSecond);
        text += ", " + FormatDuration(static_cast<std::int64_t>(left)) + " left";
    }
    return text;
}

std::string SummaryText(const ProgressFigures& figures, double seconds) {
    // Each position once: those are the distinct ones ("1.9 M distinct positions").
    std::string positions = FormatPositions(figures.distinct.value_or(figures.positions));
    if (figures.distinct) positions.insert(positions.rfind(' ') + 1, "distinct ");
    std::string text = "movetrace: " + Games(figures) + ", " + positions + " in " +
                       FormatDuration(static_cast<std::int64_t>(std::max(seconds, 0.0))) + " (" +
                       FormatSize(figures.bytes) + ", " +
                       FormatRate(seconds > 0 ? static_cast<double>(figures.bytes) / seconds : 0) + ")";
    if (figures.failedLoads > 0) {
        text += "; " + Plural(figures.failedLoads, FormatCount(figures.failedLoads), "game") + " failed to load";
        if (figures.cutShort > 0) text += ", " + FormatCount(figures.cutShort) + " cut short";
    } else if (figures.cutShort > 0) {
        text += "; " + Plural(figures.cutShort, FormatCount(figures.cutShort), "game") + " cut short";
    }
    return text;
}

std::string FitToWidth(std::string text, int columns) {
    if (columns > 0 && text.size() >= static_cast<std::size_t>(columns))
        text.resize(static_cast<std::size_t>(columns - 1));
    return text;
}

bool WantsProgressLine(int outFd, int errFd, bool readsStandardInput) {
    if (::isatty(errFd) != 1 || ::isatty(outFd) == 1) return false;
    if (readsStandardInput && ::isatty(STDIN_FILENO) == 1) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

std::optional<std::int64_t> RegularFileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
}

bool DeferPipeSignal() {
    struct sigaction action {};
    if (::sigaction(SIGPIPE, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return false;
    return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}

void RaisePipeSignal() {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);  // not reached: the signal ends the process
}

CProgressLine::CProgressLine(int fd, std::optional<std::int64_t> totalBytes, Figures figures)
    : m_nFd(fd), m_total(totalBytes), m_figures(std::move(figures)), m_start(Clock::now()) {
    m_samples.emplace_back(m_start, 0);
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No line, and the run goes on as without a terminal.
    }
}

CProgressLine::~CProgressLine() { Stop(); }

void CProgressLine::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CProgressLine::Run() {
    std::unique_lock lock(m_mutex);
    Clock::time_point next = m_start + kDelay;
    for (;;) {
        if (m_wake.wait_until(lock, next, [this] { return m_bStopping; })) return;
        const Clock::time_point now = Clock::now();
        Draw(now);
        // A period from this line, however late it came (a stopped
        // process, a busy machine): never two lines within one.
        next = now + kPeriod;
    }
}

double CProgressLine::RateAt(Clock::time_point now, std::int64_t bytes) {
    m_samples.emplace_back(now, bytes);
    while (m_samples.size() > 2 && m_samples[1].first <= now - kRateWindow) m_samples.pop_front();
    const double seconds = Seconds(now - m_samples.front().first);
    return seconds > 0 ? static_cast<double>(bytes - m_samples.front().second) / seconds : 0;
}

void CProgressLine::Draw(Clock::time_point now) {
    const ProgressFigures figures = m_figures();
    const double rate = RateAt(now, figures.bytes);
    if (!InForeground()) return;
    winsize size{};
    const int columns = ::ioctl(m_nFd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    Put("\r" + FitToWidth(ProgressText(figures, m_total, rate), columns) + "\x1b[K");
    m_bOnScreen = true;
    m_bShown = true;
}

bool CProgressLine::InForeground() const {
    // A terminal that is not the process's own tells no foreground: the
    // line is drawn there.
    const pid_t foreground = ::tcgetpgrp(m_nFd);
    return foreground == -1 || foreground == ::getpgrp();
}

void CProgressLine::Put(const std::string& text) const { WriteAll(m_nFd, text.data(), text.size()); }

void CProgressLine::WriteMessage(const std::function<void()>& write) {
    std::lock_guard lock(m_mutex);
    if (m_bOnScreen) Put("\r\x1b[K");
    m_bOnScreen = false;
    write();
}

void CProgressLine::Finish() {
    Stop();
    std::lock_guard lock(m_mutex);
    if (!m_bShown) return;
    m_bShown = false;
    if (!InForeground()) return;
    const ProgressFigures figures = m_figures();
    Put("\r" + SummaryText(figures, Seconds(Clock::now() - m_start)) + "\x1b[K\n");
    m_bOnScreen = false;
}
