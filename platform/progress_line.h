// CProgressLine: one line on the terminal of standard error that shows how far
// a long run has come, redrawn in place, and the line that sums the run up in
// its place at the end (the texts: platform/progress_text.h).
//
// The line is drawn by a thread of its own, first once the run has lasted
// kDelay, then every kPeriod, as "\r", the text, and "\x1b[K" (erase to the
// end of the line), fitted to the terminal's width so that it never wraps.
// It is drawn, and erased, only while the process is in the terminal's
// foreground: a run sent to the background (Ctrl-Z, then "bg") writes nothing
// over the shell's line, and a stop erases the line first (line_erasure.h),
// so that such a run leaves none behind. A message erases the line before it
// is written (WriteMessage); the next period draws it again below the
// message. Finish writes the summary in place of the line, where the line
// was ever drawn and the run is in the foreground at its end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/line_erasure.h"
#include "platform/progress_choice.h"
#include "platform/progress_text.h"
#include "platform/rate_window.h"

// Whether a run with these streams shows the line: as `choice` says, and
// always only where standard error is a terminal, the terminal is no "dumb"
// one (which cannot erase a line), and the input is not the terminal (whose
// echo the line would write over) when it is standard input.
bool WantsProgressLine(ProgressChoice choice, int outFd, int errFd, bool readsStandardInput);
// Whether `fd` is open on a regular file or on /dev/null.
bool IsFileOrNullDevice(int fd);
// Whether both are open on the same terminal.
bool OnSameTerminal(int fd, int otherFd);
// The size of the file of this name when it is a regular file with a size:
// the whole that a progress line measures against.
std::optional<std::int64_t> RegularFileSize(const std::string& path);

// A run that shows the line must write its summary also when standard output
// is closed by its reader, where SIGPIPE would end the process at the failed
// write. DeferPipeSignal ignores the signal where its action is the default
// (and says so), so that the write fails with EPIPE instead; once the summary
// is written, RaisePipeSignal ends the process by the signal, as the write
// would have.
bool DeferPipeSignal();
[[noreturn]] void RaisePipeSignal();

class CProgressLine {
public:
    static constexpr std::chrono::milliseconds kDelay{1000};
    static constexpr std::chrono::milliseconds kPeriod{250};

    // The run's figures, asked on the line's own thread.
    using Figures = std::function<ProgressFigures()>;

    // Starts the clock of the run and the thread that draws on `fd`, a
    // terminal. Without a thread (the system gives none) nothing is drawn.
    CProgressLine(int fd, std::optional<std::int64_t> totalBytes, Figures figures);
    ~CProgressLine();  // stops the thread, without a summary
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    // A message for the terminal, or output for the same terminal: the line
    // is erased, then `write` writes, while the line is not drawn.
    void WriteMessage(const std::function<void()>& write);

    // Stops drawing; where the line was drawn, writes the summary line in
    // its place (in the foreground only). Once; the line stays stopped.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    void Stop();
    // With m_mutex held.
    void Draw(Clock::time_point now);
    void Erase();
    int Columns() const;
    void Put(const std::string& text) const;

    const int m_nFd;
    const std::optional<std::int64_t> m_total;
    const Figures m_figures;
    const Clock::time_point m_start;
    CLineErasure m_erasure;  // whether the line stands on the terminal
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStopping = false;
    bool m_bDrawn = false;  // drawn at least once
    CRateWindow m_rate;
    std::thread m_thread;
};
