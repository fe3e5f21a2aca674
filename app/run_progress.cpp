#include "app/run_progress.h"

namespace {

// One writer at a time; the atomics only let the line's thread read.
void Increment(std::atomic<std::int64_t>& count) {
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

}  // namespace

CRunProgress::CRunProgress(CConsole& console, const CCountingSource& input, bool selects)
    : m_console(console), m_input(input), m_bSelects(selects) {
    m_console.CountLines();
    m_console.SetHook(this);
}

CRunProgress::~CRunProgress() {
    m_pLine.reset();
    m_console.SetHook(nullptr);
}

void CRunProgress::ShowOn(int fd, std::optional<std::int64_t> totalBytes) {
    m_bPipeSignalDeferred = DeferPipeSignal();
    m_pLine = std::make_unique<CProgressLine>(fd, totalBytes, [this] { return GetFigures(); });
}

void CRunProgress::Finish() {
    if (m_pLine) m_pLine->Finish();
}

ProgressFigures CRunProgress::GetFigures() const {
    ProgressFigures figures;
    figures.bytes = m_input.GetCount();
    figures.games = m_nGames.load(std::memory_order_relaxed);
    figures.positions = m_console.GetLinesWritten();
    figures.failedLoads = m_nFailedLoads.load(std::memory_order_relaxed);
    figures.cutShort = m_nCutShort.load(std::memory_order_relaxed);
    figures.selecting = m_bSelects;
    figures.gamesRead = m_nGamesRead.load(std::memory_order_relaxed);
    return figures;
}

void CRunProgress::GameStarts() { Increment(m_nGamesRead); }

void CRunProgress::GameWritten(bool cutShort) {
    Increment(m_nGames);
    if (cutShort) Increment(m_nCutShort);
}

void CRunProgress::LoadFailed() { Increment(m_nFailedLoads); }

void CRunProgress::BeforeMessage(std::string_view) {
    if (m_pLine) m_pLine->BeginMessage();
}

void CRunProgress::AfterMessage() {
    if (m_pLine) m_pLine->EndMessage();
}

void CRunProgress::OutputClosed() {
    if (!m_bPipeSignalDeferred) return;  // a quiet end of the run, as without the line
    Finish();
    RaisePipeSignal();
}
