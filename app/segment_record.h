// A segment of a threaded run (parallel_run.h), its record, and the store
// that holds the records.
//
// A segment is read ahead of the run by a worker, with the ordinary game
// loop (RunGamesFrom), from its start to the first game that begins freshly
// at or after its stop. Everything the loop makes, its output and its events
// (CRunEvents), goes into the segment's record (CSegmentRecord), each event
// as an entry at its place among the output; the merge hands the record to
// the run's console and decider in the same order (ReplayRecord). A segment
// decides nothing: it reads on wherever the run may (CRunDecider::
// GoesOnAfter). It holds only so much: its reader stops at a limit past its
// stop and at a limit in each game, and it records only into the blocks of
// the run's store (CRecordStore), waiting while there are none. Where a
// segment could not read to its end (it stopped at a limit, or waits for
// room or input, or is in a long game, when the merge comes to it), the
// merge writes its record out up to the last game that begins freshly in
// it, and reads on from there itself (parallel_run.cpp): segments never
// write, nor tell the decider anything.
//
// The states of a segment, and who moves it from one to the next:
//
//   state       its loop's output and events   its reader
//   kRecording  go into its record, while the  reads up to its read limits
//               store has room; else it waits  (past its stop, in a game)
//   kStopped    are dropped; the record stands reached a read limit: the
//               as it was                      loop sees the input end there
//   kCancelled  are dropped, with the record   gets nothing; every wait ends
//
//   from        to          by                         when
//   -           kRecording  Reset (the merge)          cut, before a worker reads it
//   kRecording  kStopped    MayRead (its reader)       at a read limit
//   any         kCancelled  TakeOver, Cancel (merge)   written out, not wanted, or the run ends
// Besides its state: "read" once Read has returned, "waiting" while its
// loop waits for room in the store or for input, and "in a long game" once
// its reader has read more than SegmentRun::longGame since the last game
// began; the merge waits for the oldest segment until one of these holds, or
// it stopped, and then takes it over (WaitSettled).
//
// Locks, in the only order in which one is taken while another is held:
//   1. the segment's (CSegment::m_mutex): state, record, read and waiting;
//      held while the merge writes the record out (TakeOver)
//   2. the store's (CRecordStore), taken under 1 to take and give blocks;
//      and the console hook's (the progress line's), taken under 1 while a
//      record is written out
// The input's (CInputChunks) and the workers' queue (parallel_run.cpp) are
// locked on their own. A thread waits on a condition of the one lock it
// holds: the segment's (read or waiting), the store's (for room), the
// input's (for bytes).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "app/export_options.h"
#include "app/input_chunks.h"
#include "app/keyed_lines.h"
#include "app/run_decider.h"
#include "platform/console.h"

class CGame;

// The record of a segment ahead of the run: what its game loop made, in
// order, as entries written one after another into blocks of the run's
// store. An entry is a header (its kind, the size of its bytes, a value) and
// its bytes, in one block; a long line or message that the block has no
// room for goes on in kMore entries in the next blocks.
class CSegmentRecord {
public:
    enum class Kind : std::uint32_t {
        kLines,        // whole lines, each shorter than CConsole::kLongLine, with their newlines
        kLongLine,     // a line of CConsole::kLongLine characters or more, without its newline; value: its length
        kMessage,      // a message for standard error, without its newline; value: its length
        kMore,         // more of the long line or message before it
        kFreshStart,   // GameStarts, fresh; value: the offset
        kGameStart,    // GameStarts, not fresh
        kLoadFailed,   // value: the failure's line
        kGameWritten,  // value: 1 when the game was cut short
        kReadFailed,
        kInputEnded,
        // The segment ends before a game that begins freshly at or after its
        // stop; value: that game's offset.
        kSegmentEnd,
        kEndedUnclosed,  // EndedUnclosed
        // The keys of the records in the lines after it (--unique), packed
        // as CLineKeyNotes packs them, each before its record.
        kKeys,
    };
    struct Entry {
        Kind kind;
        std::int64_t value;
        std::string_view bytes;  // in the record's blocks
    };
    // The place of an entry, from the first (Place{}) on.
    struct Place {
        std::size_t block = 0;
        std::size_t at = 0;
    };

    explicit CSegmentRecord(std::size_t blockSize) : m_nBlockSize(blockSize) {}
    CSegmentRecord(const CSegmentRecord&) = delete;
    CSegmentRecord& operator=(const CSegmentRecord&) = delete;

    // Reads the entry at `place` and moves `place` past it; false at the end.
    bool Next(Place& place, Entry& entry) const;

    // The blocks that the record must be given (AddBlock) before it has room
    // for an entry of this kind with so many bytes; a run of lines as the
    // console hands it over (whole lines) is one entry.
    std::size_t BlocksNeeded(Kind kind, std::size_t bytes) const;
    void AddBlock(char* block) { m_blocks.push_back({block, 0}); }
    // Writing an entry, for which there is room.
    void AddLines(std::string_view lines);
    void AddText(Kind kind, std::string_view text);  // kLongLine, kMessage
    void AddKeys(std::string_view keys);             // whole keys, kLineKeyBytes each
    void AddMark(Kind kind, std::int64_t value = 0);

    // Empties the record and gives its blocks to `release`.
    template <typename Release>
    void Clear(Release release) {
        for (const Block& block : m_blocks) release(block.data);
        m_blocks.clear();
        m_nWriting = 0;
    }
    std::size_t BlockCount() const { return m_blocks.size(); }

private:
    struct Header {
        Kind kind;
        std::uint32_t size;
        std::int64_t value;
    };
    static constexpr std::size_t kHeader = sizeof(Header);
    struct Block {
        char* data;
        std::size_t used;
    };

    // The room left in the block being written.
    std::size_t Room() const { return m_nBlockSize - m_blocks[m_nWriting].used; }
    // Goes on to write into the next block, which the record has.
    void NextBlock();
    // Writes one entry's header and bytes into the block being written,
    // which has the room.
    void Put(Kind kind, std::int64_t value, std::string_view bytes);

    const std::size_t m_nBlockSize;
    std::vector<Block> m_blocks;
    std::size_t m_nWriting = 0;  // the index of the block being written
};

// Where an entry records that a game begins freshly at `offset`, if one does.
std::optional<CSegmentRecord::Place> FindFreshStart(const CSegmentRecord& record, std::int64_t offset);
// The offset of the last game that the record holds as beginning freshly,
// from the entry at `from` on, if there is one.
std::optional<std::int64_t> LastFreshStart(const CSegmentRecord& record, CSegmentRecord::Place from);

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

// What the lines of a segment's record still lack where they are written
// out: the facts that only the run knows, in input order, which a segment
// ahead of it cannot (the number of the game a line comes from, say; whether
// a position's key came before). Told the lines of one game at a time, whole,
// with the number of that game (CRunEvents::GameNumber), and the keys
// recorded among them before the lines they are of, it writes them,
// completed, to the console. Used by the merge alone.
class CLineResolver {
public:
    virtual ~CLineResolver() = default;
    // Lines, each shorter than CConsole::kLongLine, with their newlines.
    virtual void WriteLines(std::string_view lines, std::int64_t game, CConsole& console) = 0;
    // A line of CConsole::kLongLine characters or more, without its newline.
    virtual void WriteLongLine(std::string_view line, std::int64_t game, CConsole& console) = 0;
    // The keys of the records that follow (a kKeys entry).
    virtual void TakeKeys(std::string_view) {}
};

// Writes the record out from the entry at `from` on: the runs of lines in
// the writes that the console would have made for them (borrowed, see
// CConsole::WriteLines), the long lines and messages as the console writes
// them, and each event to `events` as it comes; with `until`, only up to
// where a game begins freshly at that offset (it "ran out" there). With a
// resolver, the lines and long lines go through it, with the number of
// their game as `events` gives it.
Replayed ReplayRecord(const CSegmentRecord& record, CSegmentRecord::Place from, CConsole& console, CRunEvents& events,
                      std::optional<std::int64_t> until = std::nullopt, CLineResolver* resolver = nullptr);

// The storage of the records of the segments ahead of the run: blocks of one
// size, at most a fixed number of them, made when first needed and kept for
// reuse until the store goes. So what the records hold, the process holds,
// however the output runs: no more than the store's blocks. A segment that
// finds no room waits (it is taken over, or cancelled, before long: the merge
// never waits for a segment that waits).
class CRecordStore {
public:
    // The least block size: room for a line shorter than CConsole::kLongLine
    // and an entry's header, twice.
    static constexpr std::size_t kMinBlockSize = 2 * CConsole::kLongLine;

    CRecordStore(std::size_t blockSize, std::size_t blocks);
    CRecordStore(const CRecordStore&) = delete;
    CRecordStore& operator=(const CRecordStore&) = delete;

    std::size_t BlockSize() const { return m_nBlockSize; }
    // Gives `count` blocks to the record when there are that many, all or
    // none.
    bool Take(std::size_t count, CSegmentRecord& record);
    // Takes every block of the record back; the record is left empty.
    void TakeBack(CSegmentRecord& record);
    // Waits until `count` blocks may be taken or `done()` holds, which
    // whoever makes it hold tells by Notify.
    template <typename Done>
    void WaitFor(std::size_t count, Done done) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return done() || Available() >= count; });
    }
    void Notify();
    // The blocks made so far, which the store holds.
    std::size_t BlocksMade();

private:
    std::size_t Available() const { return m_free.size() + (m_nMost - m_made.size()); }

    const std::size_t m_nBlockSize;
    const std::size_t m_nMost;
    std::mutex m_mutex;
    std::condition_variable m_changed;  // blocks were given back, or a segment's state changed
    std::vector<std::unique_ptr<char[]>> m_made;
    std::vector<char*> m_free;
};

// What the segments of one run share: where their input comes from, what
// they export, where the run's output goes, and what the segments ahead of
// the run may hold.
struct SegmentRun {
    CInputChunks& chunks;
    const ExportOptions* options;
    CConsole& console;     // the run's
    CRunDecider& decider;  // the run's
    CRecordStore& store;
    // What the lines of the records lack where they are written out; null
    // when they lack nothing.
    CLineResolver* resolver;
    std::int64_t readPast;  // the bytes past its stop that a segment reads, at most
    std::int64_t gameRead;  // the bytes of one game that a segment reads, at most
    std::int64_t longGame;  // the bytes of a game after which the merge no longer waits
};

// One segment of a threaded run, as the top of this file tells: its game
// loop's console hands the output to it (CConsoleSink), and the loop tells
// it its events (CRunEvents).
class CSegment final : public CConsoleSink, public CRunEvents {
public:
    explicit CSegment(const SegmentRun& run);
    CSegment(const CSegment&) = delete;
    CSegment& operator=(const CSegment&) = delete;
    ~CSegment() override;

    // Makes this the segment [start, stop), with nothing recorded. Not
    // while it is read.
    void Reset(std::int64_t start, std::int64_t stop);
    std::int64_t Start() const { return m_nStart; }
    std::int64_t Stop() const { return m_nStop; }

    // Reads the segment on the calling thread, unless it is cancelled;
    // `game` holds each game in turn.
    void Read(CGame& game);

    // Waits until the segment is read, or stopped, or waits itself (for
    // room or input), or is in a long game (SegmentRun::longGame).
    void WaitSettled();
    // For the merge, which writes the run's output: writes out what the
    // segment recorded from the game that begins freshly at `offset` (from
    // its first entry when it begins at 0, where it is read as the
    // single-thread run reads the input), to its end when it was read to its
    // end, else up to the last game that begins freshly in it. The segment
    // is then done with (cancelled).
    struct Taken {
        enum class Kind {
            kEnded,     // written out to its end; `next`: where the run goes on
            kRunEnded,  // the run ended in what it recorded
            kReadOn,    // the run goes on at `next`, a fresh start (or 0), in the segment
        };
        Kind kind;
        std::int64_t next = 0;
    };
    Taken TakeOver(std::int64_t offset);
    // The segment's work is not wanted: it ends as soon as it can (its
    // output and events are dropped).
    void Cancel();
    // Whether Read has returned.
    bool IsRead();

    // What was recorded, for the tests: once it is read.
    const CSegmentRecord& Record() const { return m_record; }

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
    // Ahead of the run, a segment does not know how many games come before
    // its own, nor which positions.
    std::optional<std::int64_t> GameNumber() const override { return std::nullopt; }
    CKeyedLines* KeyedLines() override;

    // For its reader: the most that it may read at `offset`; 0 once
    // cancelled, and from its read limit on.
    std::size_t MayRead(std::int64_t offset, std::size_t size);
    // Its reader waits for input (true) or no longer does (false).
    void SetWaiting(bool waiting);

private:
    enum class State { kRecording, kStopped, kCancelled };
    using Kind = CSegmentRecord::Kind;

    // Empties the record, its blocks back to the store; the lock is held.
    void DropRecord();
    // Cancels; the lock is held.
    void CancelLocked();
    // Output or an event of the loop: recorded by `keep` as an entry of
    // `kind` with `bytes`, once the store has room for it; the answer is
    // then `keep`'s, and none (false) when it is dropped.
    template <typename Keep>
    auto Pass(Kind kind, std::size_t bytes, Keep keep) -> decltype(keep());
    // The keys noted of the records about to be handed over, recorded
    // before them.
    void RecordKeys();
    // An event of the loop, after the output before it, recorded as `kind`
    // with `value`; the answer is `goesOn`, or false when it is dropped.
    bool Event(Kind kind, std::int64_t value, bool goesOn);

    const SegmentRun& m_run;
    std::int64_t m_nStart = 0;
    std::int64_t m_nStop = 0;
    std::int64_t m_nStopLimit = 0;   // where its reader stops, at the latest
    CConsole* m_pConsole = nullptr;  // the loop's, while it reads

    std::mutex m_mutex;
    std::condition_variable m_settled;               // read, stopped, waiting, or in a long game
    std::atomic<State> m_state = State::kRecording;  // changed with the lock held
    bool m_bRead = false;
    bool m_bWaiting = false;
    std::int64_t m_nReadingAt = 0;        // where its reader reads, or last read
    std::int64_t m_nGameFrom = 0;         // where it read when the last game began (or its start)
    bool m_bLongGame = false;             // read more than longGame since then
    std::atomic<bool> m_bGiveUp = false;  // cancelled: a wait for input ends
    CSegmentRecord m_record;
    // The keys of the records that its loop's console has not handed over
    // yet (--unique), recorded before them.
    CLineKeyNotes m_keys;
};
