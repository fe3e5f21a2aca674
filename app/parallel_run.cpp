// Why the output is the single-thread run's, byte for byte.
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
// first at 0, exactly as the single-thread run opens the input), and records
// every fresh game start it meets, with the offset, among its output. It
// runs on past `stop` to the first fresh start at or after it, which it
// reports as its end. The merge writes the records in order and keeps, in
// `expected`, the offset at which the single-thread run's next game begins:
// 0 for the first segment, then the reported end of the segment last
// written. A later segment is written from its recorded start at `expected`:
// from there on it is the single-thread run, by the argument above, up to
// its own end, which the single-thread run reaches too. A segment that
// recorded no start at `expected` (it began inside a comment that holds
// tag-like lines, say) is read again from `expected`, where a fresh start is
// certain; a segment that ends before `expected` (the segment before it ran
// over it) is skipped. Nothing depends on where the segments are cut: a bad
// cut costs time, never bytes.
//
// Nothing of the single-thread run that is not output is decided in the
// segments: their records hold the events of the game loop at their places
// (segment_record.h), and the merge hands them to the run's decider, in
// input order, as it writes the output before each. So the decider is told
// what the single-thread run tells it, at the same places of the output,
// and ends the run where that run ends. Output goes out in the very writes
// that the single-thread run makes (CConsole::WriteLines), so a failed write
// and the messages among the lines fall exactly where they fall there.
#include "app/parallel_run.h"

#include <algorithm>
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

namespace {

constexpr std::int64_t kNoStop = std::numeric_limits<std::int64_t>::max();

struct Segment {
    Segment(std::int64_t from, std::int64_t to) : start(from), stop(to) {}
    std::int64_t start;
    std::int64_t stop;
    CConsoleRecord record;
    bool done = false;
};

// A segment to be read, in the storage of one written out before when there
// is one: the records of the segments are about the same size, and reusing
// them spares the allocations and the page faults of fresh memory.
std::unique_ptr<Segment> NewSegment(std::vector<std::unique_ptr<Segment>>& spare, std::int64_t start,
                                    std::int64_t stop) {
    if (spare.empty()) return std::make_unique<Segment>(start, stop);
    std::unique_ptr<Segment> segment = std::move(spare.back());
    spare.pop_back();
    segment->start = start;
    segment->stop = stop;
    segment->record.out.clear();
    segment->record.events.clear();
    segment->done = false;
    return segment;
}

// Reads the segment [start, stop) of the input into the record.
void ReadSegment(CInputChunks& chunks, std::int64_t start, std::int64_t stop, const ExportOptions* options,
                 const RunRules& rules, CConsoleRecord& record) {
    CChunkSource source(chunks, start);
    CConsole console(record);
    CSegmentRecorder recorder(console, rules, stop);
    RunGamesFrom(&source, start, start == 0 ? 1 : chunks.LineAt(start), options, console, recorder);
}

// The worker threads and the segments that wait for them.
class CWorkers {
public:
    CWorkers(CInputChunks& chunks, const ExportOptions* options, const RunRules& rules, int count)
        : m_chunks(chunks), m_pOptions(options), m_rules(rules) {
        for (int i = 0; i < count; ++i) m_threads.emplace_back([this] { Work(); });
    }
    ~CWorkers() { Stop(); }

    void Add(Segment* segment) {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(segment);
        m_work.notify_one();
    }
    void WaitFor(const Segment& segment) {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return segment.done; });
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
        for (;;) {
            Segment* segment;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return m_bStopping || !m_queue.empty(); });
                if (m_bStopping) return;
                segment = m_queue.front();
                m_queue.pop_front();
            }
            ReadSegment(m_chunks, segment->start, segment->stop, m_pOptions, m_rules, segment->record);
            std::lock_guard lock(m_mutex);
            segment->done = true;
            m_done.notify_all();
        }
    }

    CInputChunks& m_chunks;
    const ExportOptions* m_pOptions;
    const RunRules m_rules;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Segment*> m_queue;
    bool m_bStopping = false;
    std::vector<std::thread> m_threads;
};

// Writes the records out in order, each from where the run really is, and
// hands their events to the decider.
class CMerge {
public:
    CMerge(CConsole& console, CInputChunks& chunks, const ExportOptions* options, CRunDecider& decider)
        : m_console(console), m_chunks(chunks), m_pOptions(options), m_decider(decider) {}

    // Writes the part of the segment's record that the single-thread run
    // writes. True when the run goes on after it.
    bool Write(const Segment& segment) {
        if (segment.start != 0 && m_nExpected >= segment.stop) return true;  // the segment before ran over it
        const CConsoleRecord* record = &segment.record;
        std::optional<std::size_t> from = segment.start == 0 ? 0 : FindFreshStart(segment.record, m_nExpected);
        CConsoleRecord again;
        if (!from) {
            // Read again from where the run really is: a fresh start.
            ReadSegment(m_chunks, m_nExpected, segment.stop, m_pOptions, m_decider.Rules(), again);
            record = &again;
            from = FindFreshStart(again, m_nExpected);
        }
        const std::optional<std::int64_t> next =
            ReplaySegment(*record, from.value_or(record->events.size()), m_console, m_decider);
        if (!next) return false;
        m_nExpected = *next;
        return true;
    }

    std::int64_t Expected() const { return m_nExpected; }

private:
    CConsole& m_console;
    CInputChunks& m_chunks;
    const ExportOptions* m_pOptions;
    CRunDecider& m_decider;
    std::int64_t m_nExpected = 0;
};

}  // namespace

int RunGamesParallel(CByteSource* input, const ExportOptions* options, CConsole& console,
                     const ParallelSettings& settings, CRunDecider& decider, bool& leftReaderBehind) {
    const int threads = std::max(settings.threads, 2);
    // Segments in flight: enough to keep every worker busy while the oldest
    // is waited for (segments differ in their games, and so in time), and
    // no more, so that memory does not grow with the input.
    const std::size_t window = static_cast<std::size_t>(threads) * 3 + 3;
    const std::int64_t readAhead = static_cast<std::int64_t>(window * settings.segmentSize + 2 * settings.chunkSize);

    CInputChunks chunks(input, settings.chunkSize, readAhead);
    {
        // The segments outlive the workers that fill them.
        std::deque<std::unique_ptr<Segment>> segments;
        std::vector<std::unique_ptr<Segment>> spare;  // written out, their storage kept for the next
        CWorkers workers(chunks, options, decider.Rules(), threads);
        CMerge merge(console, chunks, options, decider);
        std::int64_t next = 0;
        bool allCut = false;
        for (;;) {
            // New segments while the window has room and their input is
            // there; with none in flight, the run waits for input. None
            // begins before the game where the run is (after a long game,
            // say).
            next = std::max(next, merge.Expected());
            while (!allCut && segments.size() < window) {
                const CInputChunks::Cut cut =
                    chunks.FindCut(next, static_cast<std::int64_t>(settings.segmentSize), segments.empty());
                if (cut.kind == CInputChunks::Cut::Kind::kNotReady) break;
                allCut = cut.kind == CInputChunks::Cut::Kind::kEnd;
                segments.push_back(NewSegment(spare, next, allCut ? kNoStop : cut.offset));
                workers.Add(segments.back().get());
                next = cut.offset;
            }
            workers.WaitFor(*segments.front());
            const bool goesOn = merge.Write(*segments.front());
            spare.push_back(std::move(segments.front()));
            segments.pop_front();
            if (!goesOn || (segments.empty() && allCut)) break;
            // What the segments still to be written may read stays.
            chunks.Release(segments.empty() ? merge.Expected() : std::min(merge.Expected(), segments.front()->start));
        }
        // Segments still running end at once, their input gone.
        chunks.Close();
        workers.Stop();
    }
    leftReaderBehind = chunks.LeftReaderBehind();
    // A run that ends without the decider having ended it is a fault of the
    // game loop (a record that stops short of its end): no success is
    // pretended.
    return decider.HasEnded() ? decider.GetExitCode() : kExitLoadFailed;
}
