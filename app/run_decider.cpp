#include "app/run_decider.h"

#include "app/exit_codes.h"
#include "app/unique_lines.h"

CRunDecider::CRunDecider(const RunRules& rules, const CConsole& console)
    : m_rules(rules),
      m_console(console),
      m_pUnique(rules.uniquePositions ? std::make_unique<CUniqueLines>() : nullptr) {}

CRunDecider::~CRunDecider() = default;

CKeyedLines* CRunDecider::KeyedLines() { return m_pUnique.get(); }

void CRunDecider::SetObserver(CRunObserver* observer) {
    m_pObserver = observer;
    if (m_pObserver != nullptr && m_pUnique) m_pObserver->DistinctPositions(m_pUnique->Count());
}

// Nothing is decided where a game begins: a run ends between games, after
// the one it has read (GameEnded), so that it reads no further than it must.
// The game is counted. A game that the selection rejects ends without an
// event: it neither ends the run nor counts for -s.
bool CRunDecider::GameStarts(std::optional<std::int64_t>) {
    ++m_nGamesBegun;
    if (m_pObserver != nullptr) m_pObserver->GameStarts();
    return true;
}

bool CRunDecider::LoadFailed(const FailedLoad& failure) {
    m_bFailed = true;
    if (m_pObserver != nullptr) m_pObserver->LoadFailed();
    if (!m_rules.MayGoOnAfter(failure)) {
        m_bEndedAtCompressedInput = m_rules.ShowsCompressedInput(failure);
        return End(kExitLoadFailed);
    }
    return GameEnded();
}

// The answer of LoadFailed above: GameEnded ends the run only with -s.
bool CRunDecider::GoesOnAfter(const FailedLoad& failure) const {
    return m_rules.MayGoOnAfter(failure) && !m_rules.singleGame;
}

bool CRunDecider::GameWritten(bool cutShort) {
    // Standard output closed by its reader, or failing: nothing more can be
    // written, and the caller tells the two apart.
    if (!m_console.IsOk()) return End(CodeSoFar());
    if (m_pObserver != nullptr) {
        m_pObserver->GameWritten(cutShort);
        if (m_pUnique) m_pObserver->DistinctPositions(m_pUnique->Count());
    }
    return GameEnded();
}

void CRunDecider::ReadFailed() { End(kExitReadFailed); }

void CRunDecider::InputEnded() { End(CodeSoFar()); }

// A loss like a failed load, reported where it is met; the run goes on (there
// is little left to read) and ends with the code of a failed load.
void CRunDecider::EndedUnclosed() { m_bUnclosed = true; }

bool CRunDecider::GameEnded() {
    if (m_rules.singleGame) return End(CodeSoFar());
    return true;
}

int CRunDecider::CodeSoFar() const { return m_bFailed || m_bUnclosed ? kExitLoadFailed : kExitOk; }

bool CRunDecider::End(int exitCode) {
    m_bEnded = true;
    m_nExitCode = exitCode;
    return false;
}
