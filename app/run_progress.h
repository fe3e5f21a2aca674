// CRunProgress: what a run has done so far, counted from what the run itself
// reports, so that a run on several threads counts what a run on one thread
// counts at the same place of the output: the games from its decider
// (CRunObserver, told in input order as the output is written, also of
// the games cut short), the position lines as they leave its console (the
// newlines of the bytes its hook is told of) and the bytes from its input.
// Shown on a terminal, when asked, by a progress line
// (platform/progress_line.h), which the messages erase.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/run_decider.h"
#include "platform/console.h"
#include "platform/counting_source.h"
#include "platform/progress_line.h"

class CRunProgress final : public CRunObserver, public CConsoleHook {
public:
    // Counts the lines of the console, which it hooks until it is
    // destroyed, and the bytes given by `input`; both must outlive it. A
    // run that `selects` games shows those selected of those read.
    CRunProgress(CConsole& console, const CCountingSource& input, bool selects = false);
    ~CRunProgress() override;
    CRunProgress(const CRunProgress&) = delete;
    CRunProgress& operator=(const CRunProgress&) = delete;

    // Shows the figures on the terminal `fd` from now on, against the
    // input's whole size where it is known; with `outputThere`, standard
    // output goes to that terminal too, and each write to it erases the line
    // first. A closed standard output then ends the run with the summary,
    // and the process by SIGPIPE where that would have ended it
    // (DeferPipeSignal).
    void ShowOn(int fd, std::optional<std::int64_t> totalBytes, bool outputThere = false);
    // Ends the line shown, with the summary where it was drawn.
    void Finish();

    // The positions are the lines written but the `heading` ones before
    // them (the header of a csv file), `perPosition` lines each (the six of
    // a plain record); by default every line is one.
    void CountPositionsAs(std::int64_t heading, std::int64_t perPosition) {
        m_nHeading = heading;
        m_nLinesPerPosition = perPosition;
    }

    ProgressFigures GetFigures() const;

    void GameStarts() override;
    void GameWritten(bool cutShort) override;
    void LoadFailed() override;
    void DistinctPositions(std::int64_t count) override { m_nDistinct.store(count, std::memory_order_relaxed); }
    void Written(std::string_view bytes) override;
    void WriteMessage(const std::function<void()>& write) override;
    void WriteOutput(const std::function<void()>& write) override;
    void OutputClosed() override;

private:
    CConsole& m_console;
    const CCountingSource& m_input;
    const bool m_bSelects;
    std::atomic<std::int64_t> m_nLines{0};
    std::atomic<std::int64_t> m_nGamesRead{0};
    std::atomic<std::int64_t> m_nGames{0};
    std::atomic<std::int64_t> m_nFailedLoads{0};
    std::atomic<std::int64_t> m_nCutShort{0};
    std::atomic<std::int64_t> m_nDistinct{-1};  // -1: not counted (no --unique)
    std::int64_t m_nHeading = 0;
    std::int64_t m_nLinesPerPosition = 1;
    std::unique_ptr<CProgressLine> m_pLine;
    bool m_bPipeSignalDeferred = false;
    bool m_bOutputOnTheLinesTerminal = false;
};
