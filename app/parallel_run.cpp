// Why the output is the single-thread run's, byte for byte, and why memory
// does not grow with the input.
//
// The single-thread run is a loop: skip what stands between games, load a
// game, write its lines. What it does from a game's start on depends only on
// the state of the reader there and on the bytes that follow. Call a game
// start G "fresh" when that state is the one of a reader opened at offset G
// (RunGamesFrom, FreshStart in game_loop.cpp): the byte at G is the game's
// "[", nothing is pushed back but possibly that "[" as a token, and the line
// count is 1 plus the line feeds before G. The bytes before G are then never
// looked at again: the reader's history is only asked for the character just
// delivered, and the "[" at G is delivered before anything else is asked.
// So from a fresh start G, a reader opened at G and the single-thread run do
// the same things to the end of the input.
//
// Each segment [start, stop) is read by such a reader opened at `start` (the
// first at 0, exactly as the single-thread run opens the input), and runs on
// past `stop` to the first fresh start at or after it, its end. The merge
// keeps, in `expected`, the offset at which the single-thread run's next
// game begins: 0 at first, then the end of the segment last written. It
// waits for the oldest segment to be read, unless that segment waits itself
// (for room in the store, or for input), and takes it over from there
// (CSegment::TakeOver): what the segment recorded from its fresh start at
// `expected` is written out and its events go to the run's decider; from
// there on it is the single-thread run, by the argument above, up to its
// own end, which the single-thread run reaches too. A segment not read to
// its end (it stopped at its read limit, or still waits) is written out only
// up to the last fresh start F that it recorded; the merge then reads on
// from F itself, "live": a reader opened at F, its output straight into the
// run's console and its events straight to the decider, up to the
// segment's end (ReadOn). So is a segment that recorded no fresh start at
// `expected` (it began inside a comment that holds tag-like lines, say),
// from `expected`, and one that no worker has begun; one that ends before
// `expected` (the segment before ran over it) is dropped. Nothing depends
// on where the segments are cut: a bad cut costs time, never bytes.
//
// Nothing of the single-thread run that is not output is decided in the
// segments: their records hold the events of the game loop at their places
// (segment_record.h), and the decider is told them, in input order, as the
// output before each is written, or by the merge's own reader as they
// happen. So the decider is told what the single-thread run tells it, at the
// same places of the output, and ends the run where that run ends. Output
// goes out in the very writes that the single-thread run makes
// (CConsole::WriteLines), so a failed write and the messages among the lines
// fall exactly where they fall there; and where input comes slowly (a pipe),
// the segment that waits for it is taken over and read on live, each line
// written as it is made: the lines of a game do not wait for the next game.
//
// Memory. The input is kept from the oldest byte still needed on, and read
// no further than a fixed read-ahead beyond it (input_chunks.h). The merge's
// reader releases what lies more than kKeptBehind behind it as it reads, and
// the merge what lies before `expected`: no later game start of the run lies
// there (see kKeptBehind), so no byte is released that the run will write
// from. A segment whose reader asks for a released byte ends there as if
// the input ended; it was then behind every place that the run will be
// written from, so it has recorded no fresh start at any, and is read again
// should it come to be the oldest. A segment reads no more than a margin past
// its stop and a limit from its start (so that what its worker holds of a
// game is bounded), and records only into the blocks of the run's store,
// which has a fixed number of them (so that the records hold no more,
// whatever the output per byte of input), or waits. The merge never waits
// for a segment that waits, nor does its reader wait for anything but its
// input (within the read-ahead) and its output, so those waits end. Thus -j
// holds what the single-thread run holds (the merge's reader's game, in one
// record kept from game to game, as there), plus, all fixed by the number of
// threads: the read-ahead, the store, and for each worker its loop's console
// and its game within the read limit. The segment objects hold no storage of
// their own, and there are never more of them than the window, the workers
// and one.
#include "app/parallel_run.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/exit_codes.h"
#include "app/game_loop.h"
#include "app/input_chunks.h"
#include "app/segment_record.h"
#include "app/training_records.h"
#include "app/unique_lines.h"
#include "pgn/game.h"
#include "pgn/stream.h"

namespace {

constexpr std::int64_t kNoStop = std::numeric_limits<std::int64_t>::max();

// The bytes behind the merge's reader that stay: more than the game loop's
// stream may not have delivered when it reads. The stream reads
// its source only once it has delivered every byte it read before (at the
// very start, until it has a byte-order mark's worth), of which it may have
// pushed back up to its ring's size; and a game that it reads later begins
// no earlier than one byte before where it is.
constexpr std::int64_t kKeptBehind = 2 * CPgnStream::kRingSize;

// The worker threads and the segments that wait for them, in input order.
class CWorkers {
public:
    explicit CWorkers(int count) {
        for (int i = 0; i < count; ++i) m_threads.emplace_back([this] { Work(); });
    }
    ~CWorkers() { Stop(); }

    void Add(CSegment* segment) {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(segment);
        m_work.notify_one();
    }
    // Takes the segment back when no worker has begun it.
    bool TakeBack(CSegment* segment) {
        std::lock_guard lock(m_mutex);
        const auto it = std::find(m_queue.begin(), m_queue.end(), segment);
        if (it == m_queue.end()) return false;
        m_queue.erase(it);
        return true;
    }
    // Waiting segments are dropped; the running ones are finished.
    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_bStopping = true;
            m_queue.clear();
            m_work.notify_all();
        }
        for (std::thread& thread : m_threads)
            if (thread.joinable()) thread.join();
    }

private:
    void Work() {
        // The game record of this thread's loop, kept from segment to segment.
        CGame game;
        for (;;) {
            CSegment* segment;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return m_bStopping || !m_queue.empty(); });
                if (m_bStopping) return;
                segment = m_queue.front();
                m_queue.pop_front();
            }
            segment->Read(game);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<CSegment*> m_queue;
    bool m_bStopping = false;
    std::vector<std::thread> m_threads;
};

// The segments of a run: those in flight, in input order, those done with
// that a worker may still be reading, and those done with for good, reused
// for new ones. No more than `most` of them are ever made: the window in
// flight, and one for each worker that may still be reading a segment done
// with.
class CSegments {
public:
    CSegments(const SegmentRun& run, std::size_t most) : m_run(run), m_nMost(most) {}

    std::unique_ptr<CSegment> New(std::int64_t start, std::int64_t stop) {
        for (auto it = m_retired.begin(); it != m_retired.end();) {
            if ((*it)->IsRead()) {
                m_spare.push_back(std::move(*it));
                it = m_retired.erase(it);
            } else {
                ++it;
            }
        }
        std::unique_ptr<CSegment> segment;
        if (m_spare.empty()) {
            assert(m_nMade < m_nMost);
            segment = std::make_unique<CSegment>(m_run);
            ++m_nMade;
        } else {
            segment = std::move(m_spare.back());
            m_spare.pop_back();
        }
        segment->Reset(start, stop);
        return segment;
    }
    // A segment done with, which a worker may still be reading.
    void Retire(std::unique_ptr<CSegment> segment) { m_retired.push_back(std::move(segment)); }
    // Every segment not read to its end ends as soon as it can.
    void CancelAll() {
        for (const auto& segment : inFlight) segment->Cancel();
        for (const auto& segment : m_retired) segment->Cancel();
    }

    std::deque<std::unique_ptr<CSegment>> inFlight;

private:
    const SegmentRun& m_run;
    [[maybe_unused]] const std::size_t m_nMost;  // checked in a build with assertions
    std::size_t m_nMade = 0;
    std::vector<std::unique_ptr<CSegment>> m_retired;
    std::vector<std::unique_ptr<CSegment>> m_spare;
};

// The input from an offset on, as the merge's own reader reads it: the bytes
// more than kKeptBehind behind it are released as it goes.
class CReleasingSource : public CByteSource {
public:
    CReleasingSource(CInputChunks& chunks, std::int64_t offset) : m_chunks(chunks), m_source(chunks, offset) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        // Read no more, by this reader nor by any segment the run will write
        // (see the top of this file).
        m_chunks.Release(m_source.GetOffset() - kKeptBehind);
        const std::size_t n = m_source.Read(buffer, size);
        if (n == 0 && m_source.HasError()) SetError(m_source.GetError());
        return n;
    }

private:
    CInputChunks& m_chunks;
    CChunkSource m_source;
};

// The events of the merge's own reader: the run's decider's, but for the
// end of the segment it reads, the first game that begins freshly at or
// after `stop`.
class CReadOnEvents final : public CRunEvents {
public:
    CReadOnEvents(CRunDecider& decider, std::int64_t stop) : m_decider(decider), m_nStop(stop) {}

    bool GameStarts(std::optional<std::int64_t> freshStart) override {
        if (freshStart && *freshStart >= m_nStop) {
            m_end = *freshStart;
            return false;
        }
        return m_decider.GameStarts(freshStart);
    }
    bool LoadFailed(const FailedLoad& failure) override { return m_decider.LoadFailed(failure); }
    bool GameWritten(bool cutShort) override { return m_decider.GameWritten(cutShort); }
    void ReadFailed() override { m_decider.ReadFailed(); }
    void InputEnded() override { m_decider.InputEnded(); }
    void EndedUnclosed() override { m_decider.EndedUnclosed(); }
    std::optional<std::int64_t> GameNumber() const override { return m_decider.GameNumber(); }
    CKeyedLines* KeyedLines() override { return m_decider.KeyedLines(); }

    // Where the segment ended, once it has; nothing when the run ended in it.
    std::optional<std::int64_t> End() const { return m_end; }

private:
    CRunDecider& m_decider;
    const std::int64_t m_nStop;
    std::optional<std::int64_t> m_end;
};

// Reads the segment that ends at `stop` from `offset`, where the run is (a
// fresh start, or 0), on this thread, live: as the single-thread run reads
// it, into the run's console and decider. Returns where the run goes on;
// nothing when it ended.
std::optional<std::int64_t> ReadOn(const SegmentRun& run, CGame& game, std::int64_t offset, std::int64_t stop) {
    CReleasingSource input(run.chunks, offset);
    CReadOnEvents events(run.decider, stop);
    const std::int64_t line = offset == 0 ? 1 : run.chunks.LineAt(offset);
    RunGamesFrom(&input, offset, line, run.options, run.console, events, game);
    return events.End();
}

// Writes out the part of the oldest segment in flight that the single-thread
// run writes, from `expected`, where that run is: a game begins there
// freshly. Returns where the run goes on after it; nothing when the run
// ended. `game` is the game record of the merge's own reader.
std::optional<std::int64_t> WriteOut(const SegmentRun& run, CSegment& segment, std::int64_t expected, CWorkers& workers,
                                     CGame& game) {
    // The segment before ran over it.
    if (segment.Start() != 0 && expected >= segment.Stop()) {
        if (!workers.TakeBack(&segment)) segment.Cancel();
        return expected;
    }
    // Not begun: read here, from where the run is.
    if (workers.TakeBack(&segment)) return ReadOn(run, game, expected, segment.Stop());
    segment.WaitSettled();
    const CSegment::Taken taken = segment.TakeOver(expected);
    switch (taken.kind) {
        case CSegment::Taken::Kind::kEnded:
            return taken.next;
        case CSegment::Taken::Kind::kRunEnded:
            return std::nullopt;
        case CSegment::Taken::Kind::kReadOn:
            break;
    }
    return ReadOn(run, game, taken.next, segment.Stop());
}

// The sizes of a threaded run, from its settings.
struct RunSizes {
    explicit RunSizes(const ParallelSettings& settings)
        : threads(std::max(settings.threads, 2)),
          window(static_cast<std::size_t>(threads) * 3 + 3),
          segmentSize(static_cast<std::int64_t>(settings.segmentSize)),
          readPast(segmentSize),
          readAhead(std::max(static_cast<std::int64_t>(window) * (segmentSize + readPast), kKeptBehind) +
                    2 * static_cast<std::int64_t>(settings.chunkSize)),
          blockSize(std::max(settings.recordBlock, CRecordStore::kMinBlockSize)),
          blocks(static_cast<std::size_t>(threads) * settings.recordBudget / blockSize) {}

    int threads;
    // Segments in flight: enough to keep every worker busy while the oldest
    // is written (segments differ in their games, and so in time), and no
    // more, so that memory does not grow with the input.
    std::size_t window;
    std::int64_t segmentSize;
    // A segment reads at most this far past its stop.
    std::int64_t readPast;
    // Room for every segment in flight to read its part and the margin past
    // it (else the last ones wait for the oldest to be written), and for the
    // bytes that the merge's reader keeps behind it.
    std::int64_t readAhead;
    // What the segments ahead of the run may record: a few of their records
    // for each thread.
    std::size_t blockSize;
    std::size_t blocks;
};

// The merge: cuts the input into segments for the workers, and writes them
// out in input order, until the run ends or the input does.
void Merge(const SegmentRun& run, const RunSizes& sizes, CSegments& segments, CWorkers& workers, CGame& game) {
    std::int64_t next = 0;      // where the next segment begins
    std::int64_t expected = 0;  // where the run is: a game begins there freshly
    bool allCut = false;
    for (;;) {
        // New segments while the window has room and their input is there;
        // with none in flight, the run waits for input. None begins before
        // the game where the run is (after a long game, say), nor in input
        // released.
        next = std::max({next, expected, run.chunks.KeptFrom()});
        while (!allCut && segments.inFlight.size() < sizes.window) {
            const CInputChunks::Cut cut = run.chunks.FindCut(next, sizes.segmentSize, segments.inFlight.empty());
            if (cut.kind == CInputChunks::Cut::Kind::kNotReady) break;
            allCut = cut.kind == CInputChunks::Cut::Kind::kEnd;
            segments.inFlight.push_back(segments.New(next, allCut ? kNoStop : cut.offset));
            workers.Add(segments.inFlight.back().get());
            next = cut.offset;
        }
        std::unique_ptr<CSegment> oldest = std::move(segments.inFlight.front());
        segments.inFlight.pop_front();
        const std::optional<std::int64_t> end = WriteOut(run, *oldest, expected, workers, game);
        segments.Retire(std::move(oldest));
        if (!end || run.decider.HasEnded()) return;
        expected = *end;
        // The input before where the run is is needed no more (a segment
        // that still reads there ends, see the top of this file).
        run.chunks.Release(expected);
        if (segments.inFlight.empty() && allCut) return;
    }
}

}  // namespace

int RunGamesParallel(CByteSource* input, const ExportOptions* options, CConsole& console,
                     const ParallelSettings& settings, CRunDecider& decider, bool& leftReaderBehind) {
    const RunSizes sizes(settings);
    CInputChunks chunks(input, settings.chunkSize, sizes.readAhead);
    CRecordStore store(sizes.blockSize, sizes.blocks);
    // The lines that name their game by its number (csv rows with -g) get
    // it where they are written out, and with --unique, only the records of
    // keys new there are.
    const std::unique_ptr<CLineResolver> numbers = LineResolverFor(*options);
    std::optional<CUniqueLineResolver> unique;
    if (CUniqueLines* lines = decider.UniqueLines()) unique.emplace(*lines, numbers.get());
    const SegmentRun run{chunks,
                         options,
                         console,
                         decider,
                         store,
                         unique ? &*unique : numbers.get(),
                         sizes.readPast,
                         static_cast<std::int64_t>(settings.gameReadLimit),
                         static_cast<std::int64_t>(settings.longGame)};
    // The game record of the merge's own reader, kept from game to game as
    // in the single-thread run.
    CGame game;
    {
        // The segments outlive the workers that read them.
        CSegments segments(run, sizes.window + static_cast<std::size_t>(sizes.threads));
        CWorkers workers(sizes.threads);
        Merge(run, sizes, segments, workers, game);
        // Segments still running end at once, their input gone.
        segments.CancelAll();
        chunks.Close();
        workers.Stop();
    }
    leftReaderBehind = chunks.LeftReaderBehind();
    // A run that ends without the decider having ended it is a fault of the
    // game loop (a record that stops short of its end): no success is
    // pretended.
    return decider.HasEnded() ? decider.GetExitCode() : kExitLoadFailed;
}
