/*
 * Keeps running totals of a run and turns them into figures on demand. Counting starts with the
 * constructor's hook, whether or not a line is shown; ShowOn adds the line, which pulls its
 * figures through GetFigures. The counters are loaded one by one, so a snapshot can mix
 * neighbouring moments.
 */
#include "app/run_progress.h"

#include <algorithm>

#include "text/newlines.h"

namespace {

// One writer at a time; the atomics only let the line's thread read.
void Add(std::atomic<std::int64_t>& count, std::int64_t more) {
    count.store(count.load(std::memory_order_relaxed) + more, std::memory_order_relaxed);
}

}  // namespace

CRunProgress::CRunProgress(CConsole& console, const CCountingSource& input, bool selects)
    : m_console(console), m_input(input), m_bSelects(selects) {
    m_console.SetHook(this);
}

CRunProgress::~CRunProgress() {
    // The line's callback reads this object, so the line goes first.
    m_pLine.reset();
    m_console.SetHook(nullptr);
}

void CRunProgress::ShowOn(int fd, std::optional<std::int64_t> totalBytes, bool outputThere) {
    m_bPipeSignalDeferred = DeferPipeSignal();
    m_bOutputOnTheLinesTerminal = outputThere;
    // The line's thread reads the plain heading and divisor fields, so CountPositionsAs must be
    // called before this.
    m_pLine = std::make_unique<CProgressLine>(fd, totalBytes, [this] { return GetFigures(); });
}

void CRunProgress::Finish() {
    if (m_pLine) m_pLine->Finish();
}

ProgressFigures CRunProgress::GetFigures() const {
    ProgressFigures figures;
    figures.bytes = m_input.GetCount();
    figures.games = m_nGames.load(std::memory_order_relaxed);
    // With a heading of 1 and nothing written, -1 is clamped to 0; at six lines each, 13 lines
    // give 2 positions, the unfinished third left out.
    figures.positions =
        std::max<std::int64_t>(m_nLines.load(std::memory_order_relaxed) - m_nHeading, 0) / m_nLinesPerPosition;
    figures.failedLoads = m_nFailedLoads.load(std::memory_order_relaxed);
    figures.cutShort = m_nCutShort.load(std::memory_order_relaxed);
    figures.selecting = m_bSelects;
    figures.gamesRead = m_nGamesRead.load(std::memory_order_relaxed);
    if (const std::int64_t distinct = m_nDistinct.load(std::memory_order_relaxed); distinct >= 0)
        figures.distinct = distinct;
    return figures;
}

void CRunProgress::GameStarts() { Add(m_nGamesRead, 1); }

void CRunProgress::GameWritten(bool cutShort) {
    Add(m_nGames, 1);
    if (cutShort) Add(m_nCutShort, 1);
}

void CRunProgress::LoadFailed() { Add(m_nFailedLoads, 1); }

// A line split over two writes counts once, with its newline.
void CRunProgress::Written(std::string_view bytes) { Add(m_nLines, CountNewlines(bytes)); }

void CRunProgress::WriteMessage(const std::function<void()>& write) {
    if (m_pLine)
        m_pLine->WriteMessage(write);
    else
        write();
}

void CRunProgress::WriteOutput(const std::function<void()>& write) {
    if (m_pLine && m_bOutputOnTheLinesTerminal)
        m_pLine->WriteMessage(write);
    else
        write();
}

void CRunProgress::OutputClosed() {
    if (!m_bPipeSignalDeferred) return;  // a quiet end of the run, as without the line
    // The summary must come first, as the signal may end the process.
    Finish();
    RaisePipeSignal();
}
