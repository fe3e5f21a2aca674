// CProgressLine: one line on the terminal of standard error that shows how far
// a long run has come, redrawn in place, and the line that sums the run up in
// its place at the end.
//
// The line is drawn by a thread of its own, first once the run has lasted
// kDelay, then every kPeriod, as "\r", the text, and "\x1b[K" (erase to the
// end of the line); it is cut to the terminal's width, so that it never
// wraps. It is drawn only while the process is in the terminal's foreground
// (a run sent to the background does not write over the shell's line). A
// message erases the line before it is written (WriteMessage); the next
// period draws it again below the message. Finish writes the
// summary in place of the line, where the line was ever drawn.
//
// The texts, in decimal units and rounded down, so that no figure shows more
// than was done:
//   sizes      "0 B" to "999 B", then three digits: "1.21 kB", "12.1 MB",
//              "121 GB" (kB, MB, GB, TB, PB, EB);
//   rates      "0 B/s" to "999 B/s", then "9.2 MB/s" below ten of a unit and
//              "92 MB/s", "412 MB/s" from ten on;
//   counts     in full, with a comma between thousands: "1,234,567";
//   positions  in full below a million ("987,654 positions"), then in
//              millions with one decimal ("98.2 M positions",
//              "1,234.5 M positions");
//   percentage whole, rounded down: 100% only once all is read;
//   times      m:ss below an hour, h:mm:ss from an hour on ("0:06",
//              "1:02:03"); the time left is rounded up, the time of the run
//              down.
// A count of one takes the singular ("1 game", "1 position").
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

// What a run has done so far.
struct ProgressFigures {
    std::int64_t bytes = 0;        // read from the input
    std::int64_t games = 0;        // whose lines were written
    std::int64_t positions = 0;    // lines written
    std::int64_t failedLoads = 0;  // games that failed to load
    std::int64_t cutShort = 0;     // games cut short at an invalid move
    // A run that selects games by their tags counts the games it read too,
    // and shows the games selected (written or failed to load) of them.
    bool selecting = false;
    std::int64_t gamesRead = 0;
    // A run that writes each position once (--unique) counts the distinct
    // positions it kept, and its summary shows them in place of the lines.
    std::optional<std::int64_t> distinct;

    bool operator==(const ProgressFigures&) const = default;
};

std::string FormatCount(std::int64_t count);
std::string FormatSize(std::int64_t bytes);
std::string FormatRate(double bytesPerSecond);
std::string FormatPositions(std::int64_t positions);  // "98.2 M positions"
std::string FormatDuration(std::int64_t seconds);

// "movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions,
// 412 MB/s, 0:06 left"; without a total (or once more than it is read):
// "movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s". The
// time left is left out while the rate is below 1 B/s. A run that selects
// games shows "12,345 of 1,234,567 games selected" in place of the games, here
// and in the summary.
std::string ProgressText(const ProgressFigures& figures, std::optional<std::int64_t> totalBytes, double bytesPerSecond);
// "movetrace: 1,234,567 games, 98.2 M positions in 0:42 (3.87 GB, 92 MB/s);
// 3 games failed to load, 12 cut short", the part after ";" only where there
// were such games ("; 1 game failed to load", "; 12 games cut short"); with
// the distinct positions counted, "61.3 M distinct positions" in place of
// the positions.
std::string SummaryText(const ProgressFigures& figures, double seconds);
// The text cut to fit in a line of `columns` characters without reaching the
// last one (where some terminals wrap); as it is for 0 columns (not known).
std::string FitToWidth(std::string text, int columns);

// Whether a run with these streams shows the line: standard error is a
// terminal, standard output is not, the terminal is no "dumb" one (which
// cannot erase a line), and the input is not the terminal (whose echo the
// line would write over) when it is standard input.
bool WantsProgressLine(int outFd, int errFd, bool readsStandardInput);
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
    // The rate is that of the last few seconds.
    static constexpr std::chrono::milliseconds kRateWindow{5000};

    // The run's figures, asked on the line's own thread.
    using Figures = std::function<ProgressFigures()>;

    // Starts the clock of the run and the thread that draws on `fd`, a
    // terminal. Without a thread (the system gives none) nothing is drawn.
    CProgressLine(int fd, std::optional<std::int64_t> totalBytes, Figures figures);
    ~CProgressLine();  // stops the thread, without a summary
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    // A message for the terminal: the line is erased, then `write` writes
    // the message, while the line is not drawn.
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
    double RateAt(Clock::time_point now, std::int64_t bytes);
    bool InForeground() const;
    void Put(const std::string& text) const;

    const int m_nFd;
    const std::optional<std::int64_t> m_total;
    const Figures m_figures;
    const Clock::time_point m_start;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStopping = false;
    bool m_bOnScreen = false;                                          // drawn and not erased since
    bool m_bShown = false;                                             // drawn at least once
    std::deque<std::pair<Clock::time_point, std::int64_t>> m_samples;  // bytes read, over the rate's window
    std::thread m_thread;
};
