// A segment of a threaded run (parallel_run.h) and its record.
//
// A segment is read by the ordinary game loop (RunGamesFrom) from its start
// to the first game that begins freshly at or after its stop. What the loop
// makes, its output and its events (CRunEvents), goes one of two ways:
//  - recorded, while the segment is ahead of the run: the output into a
//    console record (CConsoleRecord) and each event as a mark at its place
//    in it, to be handed to the run's console and decider when the segment
//    is written out (ReplayRecord), in the same order and at the same places
//    of the output;
//  - straight through, once the segment is "live", the one where the run
//    really is: the output into the run's console by the very writes that
//    the single-thread console makes (CConsole::WriteLines), each event to
//    the run's decider as it comes, whose answer the loop gets.
// The merge turns a recorded segment live (TakeOver) after writing out
// what it recorded so far; a live segment never goes back.
//
// A segment that is not live decides nothing (it reads on wherever the run
// may, see RunRules::MayGoOnAfter), and holds only so much: it reads no more
// than a margin past its stop, and records no more than a limit, before it
// waits to be live or cancelled. A live segment releases the input behind
// it as it reads.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "app/export_options.h"
#include "app/input_chunks.h"
#include "app/run_decider.h"
#include "platform/console.h"

// The marks of a segment's record, one for each event of CRunEvents and one
// for the segment's end.
enum SegmentMark : int {
    kMarkFreshStart = CConsoleRecord::kFirstMark,  // GameStarts, fresh; value: the offset
    kMarkGameStart,                                // GameStarts, not fresh
    kMarkLoadFailed,                               // value: the failure's line
    kMarkGameWritten,                              // value: 1 when the game was cut short
    kMarkReadFailed,
    kMarkInputEnded,
    // The segment ends before a game that begins freshly at or after its
    // stop; value: that game's offset.
    kMarkSegmentEnd,
    kMarkEndedUnclosed,  // EndedUnclosed
};

// The index of the event of the record where a game begins freshly at
// `offset`, if there is one.
std::optional<std::size_t> FindFreshStart(const CConsoleRecord& record, std::int64_t offset);

// What writing out a record came to.
struct Replayed {
    enum class Kind {
        kRanOut,        // every event went on: the segment has not ended yet
        kSegmentEnded,  // at the segment's end; `next`: where the run goes on
        kRunEnded,      // an answer was false, or the loop ended
    };
    Kind kind;
    std::int64_t next = 0;
};

// Writes the record out from its event `first` on, the output between the
// events (and after the last) in the writes that the console would have
// made for it (see CConsole::WriteLines), and hands each mark to `events`
// as it comes.
Replayed ReplayRecord(const CConsoleRecord& record, std::size_t first, CConsole& console, CRunEvents& events);

// The bytes that the segments of a run that are not live may hold in their
// records, together. A segment that finds it full waits (it is live, or
// cancelled, before long: the merge never waits for a segment that is not
// live).
class CRecordBudget {
public:
    explicit CRecordBudget(std::size_t limit) : m_nLimit(limit) {}
    CRecordBudget(const CRecordBudget&) = delete;
    CRecordBudget& operator=(const CRecordBudget&) = delete;

    // The most that one segment should keep of its record's storage for
    // reuse.
    std::size_t Share(std::size_t segments) const { return 2 * m_nLimit / std::max<std::size_t>(segments, 1); }

    void Use(std::size_t bytes) { m_nUsed += bytes; }
    void Free(std::size_t bytes) {
        m_nUsed -= bytes;
        Notify();
    }
    // Waits until there is room or `done()` holds, which whoever makes it
    // hold tells by Notify.
    template <typename Done>
    void WaitForRoom(Done done) {
        std::unique_lock lock(m_mutex);
        m_roomOrDone.wait(lock, [&] { return done() || m_nUsed < m_nLimit; });
    }
    bool IsFull() const { return m_nUsed >= m_nLimit; }
    void Notify() {
        std::lock_guard lock(m_mutex);
        m_roomOrDone.notify_all();
    }

private:
    const std::size_t m_nLimit;
    std::atomic<std::size_t> m_nUsed = 0;
    std::mutex m_mutex;
    std::condition_variable m_roomOrDone;
};

// What the segments of one run share: where their input comes from, what
// they export, where the run's output goes, and how much the segments that
// are not live may hold.
struct SegmentRun {
    CInputChunks& chunks;
    const ExportOptions* options;
    CConsole& console;     // the run's
    CRunDecider& decider;  // the run's
    CRecordBudget& budget;
    std::size_t keptStorage;  // the storage of a record that is kept for reuse, at most
    std::int64_t readPast;    // the bytes past its stop that a segment reads before it is live
    std::int64_t keptBehind;  // the bytes behind the reader of a live segment that stay
};

// One segment of a threaded run, as the top of this file tells: its game
// loop's console hands the output to it (CConsoleSink), and the loop tells
// it its events (CRunEvents).
class CSegment final : public CConsoleSink, public CRunEvents {
public:
    explicit CSegment(const SegmentRun& run);
    CSegment(const CSegment&) = delete;
    CSegment& operator=(const CSegment&) = delete;

    // Makes this the segment [start, stop), live from its start or not, with
    // nothing recorded (the storage of what was is kept for reuse). Not
    // while it is read.
    void Reset(std::int64_t start, std::int64_t stop, bool live);
    std::int64_t Start() const { return m_nStart; }
    std::int64_t Stop() const { return m_nStop; }

    // Reads the segment, on the calling thread, unless it is cancelled.
    void Read();

    // For the merge, which writes the run's output while no segment is live.
    enum class Taken {
        kLive,      // live now: it writes the rest itself (WaitRead, then End)
        kEnded,     // written out to its end (End)
        kRunEnded,  // the run ended in what it recorded
        kNoStart,   // no game begins freshly at that offset in what it recorded
    };
    // Writes out what the segment recorded from the game that begins freshly
    // at `offset` (from its first event when it begins at 0, where it is read
    // as the single-thread run reads the input), and makes it live if it has
    // not ended there.
    Taken TakeOver(std::int64_t offset);
    // The segment's work is not wanted: it ends as soon as it can (its
    // output and events are dropped).
    void Cancel();
    // Waits until Read has returned; IsRead tells whether it has.
    void WaitRead();
    bool IsRead();
    // Once the segment has ended: the offset at which it ended, where the run
    // goes on; nothing when the run ended in it.
    std::optional<std::int64_t> End() const { return m_end; }

    // What was recorded, for the tests: only while the segment is not live.
    const CConsoleRecord& Record() const { return m_record; }

    // CConsoleSink: the output of the segment's console.
    void Lines(std::string_view lines) override;
    void LongLine(std::string_view line) override;
    void Message(std::string_view text) override;

    // CRunEvents: what the segment's game loop meets.
    bool GameStarts(std::optional<std::int64_t> freshStart) override;
    bool LoadFailed(const FailedLoad& failure) override;
    bool GameWritten(bool cutShort) override;
    void ReadFailed() override;
    void InputEnded() override;
    void EndedUnclosed() override;

    // The most that the reader may read at `offset` now, waiting until it
    // may read at all: 0 once cancelled. A live segment releases the input
    // behind it.
    std::size_t MayRead(std::int64_t offset, std::size_t size);

private:
    enum class State { kRecording, kLive, kCancelled };

    // Waits while the segment is recording and the budget is full; the lock
    // is held, and released while it waits.
    void WaitForRoom(std::unique_lock<std::mutex>& lock);
    // Empties the record and gives its bytes back to the budget; the lock is
    // held.
    void DropRecord();
    // Changes the state and tells whoever waits for it; the lock is held.
    void SetState(State state);
    // Output of `bytes` recorded by `record`, or handed on by `live`.
    template <typename Keep, typename Live>
    auto Pass(std::size_t bytes, Keep record, Live live) -> decltype(live());
    // An event of the loop, after the output before it: recorded as `mark`
    // with `value` (the answer is then `recorded`), or handed to the decider
    // by `live`. False when the segment is cancelled.
    template <typename Live>
    bool Event(int mark, std::int64_t value, bool recorded, Live live);
    // The budget is shared by every thread: it is told in steps of some
    // kilobytes, not of every line and mark.
    static constexpr std::size_t kBudgetStep = 32 * 1024;
    void Count(std::size_t bytes) {
        m_nRecorded += bytes;
        if (m_nRecorded - m_nTold >= kBudgetStep) {
            m_run.budget.Use(m_nRecorded - m_nTold);
            m_nTold = m_nRecorded;
        }
    }

    const SegmentRun& m_run;
    std::int64_t m_nStart = 0;
    std::int64_t m_nStop = 0;
    std::optional<std::int64_t> m_end;

    std::mutex m_mutex;
    std::condition_variable m_changed;               // live, cancelled, or read
    std::atomic<State> m_state = State::kRecording;  // changed with the lock held
    bool m_bRead = false;
    std::atomic<bool> m_bGiveUp = false;  // cancelled: a wait for input ends
    std::int64_t m_nReadingAt = 0;        // where the reader reads, or last read
    CConsoleRecord m_record;
    std::size_t m_nRecorded = 0;  // the bytes that the record holds, about
    std::size_t m_nTold = 0;      // of them, those the budget was told of

    // Last: it hands what it holds over to this segment when it goes.
    CConsole m_console;
};
