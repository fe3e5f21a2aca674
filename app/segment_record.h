// The record of a segment of a threaded run: what the game loop told of its
// run (CRunEvents), kept as marks among the segment's output in its console
// record (CConsoleRecord), and handed to the run's decider when the segment
// is written out, in the same order and at the same places of the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/run_decider.h"
#include "platform/console.h"

// The marks of a segment's record, one for each event of CRunEvents and one
// for the segment's end.
enum SegmentMark : int {
    kMarkFreshStart = CConsoleRecord::kFirstMark,  // GameStarts, fresh; value: the offset
    kMarkGameStart,                                // GameStarts, not fresh
    kMarkLoadFailed,                               // value: the failure's line
    kMarkGameWritten,
    kMarkReadFailed,
    kMarkInputEnded,
    // The segment ends before a game that begins freshly at or after its
    // end; value: that game's offset.
    kMarkSegmentEnd,
};

// The events of the game loop on a segment that begins at some offset and
// ends at `stop`, recorded into the console that records the segment. The
// segment decides nothing: it reads on wherever the run may (see
// RunRules::MayGoOnAfter), and stops at its end, at the first game that
// begins freshly at `stop` or beyond.
class CSegmentRecorder : public CRunEvents {
public:
    CSegmentRecorder(CConsole& console, const RunRules& rules, std::int64_t stop)
        : m_console(console), m_rules(rules), m_nStop(stop) {}

    bool GameStarts(std::optional<std::int64_t> freshStart) override;
    bool LoadFailed(const FailedLoad& failure) override;
    bool GameWritten() override;
    void ReadFailed() override;
    void InputEnded() override;

private:
    CConsole& m_console;
    const RunRules m_rules;
    const std::int64_t m_nStop;
};

// The index of the event of the record where a game begins freshly at
// `offset`, if there is one.
std::optional<std::size_t> FindFreshStart(const CConsoleRecord& record, std::int64_t offset);

// Writes the record out from its event `first` on, the output between the
// events in the writes that the console would have made for it (see
// CConsole::WriteLines), and hands each mark to `events` as it comes. Returns
// the offset at which the segment ended, where the run goes on; nothing when
// an answer was false or the loop ended within the segment, and when the
// record stops short of its end (a fault of the loop).
std::optional<std::int64_t> ReplaySegment(const CConsoleRecord& record, std::size_t first, CConsole& console,
                                          CRunEvents& events);
