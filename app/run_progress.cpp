#include "app/run_progress.h"

namespace {

// One writer at a time; the atomics only let the line's thread read.
void Increment(std::atomic<std::int64_t>& count) {
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

}  // namespace

CRunProgress::CRunProgress(CConsole& console, const CCountingSource& input) : m_console(console), m_input(input) {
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
    return figures;
}

void CRunProgress::GameWritten() { Increment(m_nGames); }

void CRunProgress::LoadFailed() { Increment(m_nFailedLoads); }

void CRunProgress::BeforeMessage(std::string_view text) {
    if (TellsGameCutShort(text)) Increment(m_nCutShort);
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

bool TellsGameCutShort(std::string_view message) {
    // The loader's warnings, one a line: "Warning: Line N: Invalid move:
    // ... -- game truncated" for the main line, "... -- variation
    // truncated" for a variation, which leaves the game whole.
    constexpr std::string_view kStart = "Warning: ";
    constexpr std::string_view kEnd = " -- game truncated";
    while (!message.empty()) {
        const std::size_t end = message.find('\n');
        const std::string_view line = message.substr(0, end);
        if (line.starts_with(kStart) && line.ends_with(kEnd)) return true;
        if (end == std::string_view::npos) break;
        message.remove_prefix(end + 1);
    }
    return false;
}
