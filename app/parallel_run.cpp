// Why the output is the single-thread run's, byte for byte.
//
// The single-thread run is a loop: skip what stands between games, load a
// game, write its lines. What it does from a game's start on depends only on
// the state of the reader there and on the bytes that follow. Call a game
// start G "fresh" when that state is the one of a reader opened at offset G
// (RunGamesPiece, FreshStart in game_loop.cpp): the byte at G is the game's
// "[", nothing is pushed back but possibly that "[" as a token, and the line
// count is 1 plus the line feeds before G. The bytes before G are then never
// looked at again: the reader's history is only asked for the character just
// delivered, and the "[" at G is delivered before anything else is asked.
// So from a fresh start G, a reader opened at G and the single-thread run do
// the same things to the end of the input.
//
// Each piece [start, stop) is read by such a reader opened at `start` (the
// first at 0, exactly as the single-thread run opens the input), and records
// every fresh game start it meets, with the offset, among its output. It
// runs on past `stop` to the first fresh start at or after it, which it
// reports as its end. The merge writes the records in order and keeps, in
// `expected`, the offset at which the single-thread run's next game begins:
// 0 for the first piece, then the reported end of the piece last written. A
// later piece is written from its recorded start at `expected`: from there
// on it is the single-thread run, by the argument above, up to its own end,
// which the single-thread run reaches too. A piece that recorded no start at
// `expected` (it began inside a comment that holds tag-like lines, say) is
// read again from `expected`, where a fresh start is certain; a piece that
// ends before `expected` (the piece before it ran over it) is skipped.
// Nothing depends on where the pieces are cut: a bad cut costs time, never
// bytes.
//
// Everything of the single-thread run that is not output is decided in the
// merge, in input order: the marks of the game loop say where a game's load
// failed with -k (exit code 4 at the end), where a read error or a failed
// load ends the run, and where the run ends once standard output is closed.
// Output goes out in the very writes that the single-thread run makes
// (CConsole::WriteLines), so a failed write and the messages among the lines
// fall exactly where they fall there.
#include "app/parallel_run.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "app/exit_codes.h"
#include "app/game_loop.h"
#include "app/input_chunks.h"

namespace {

constexpr std::int64_t kNoStop = std::numeric_limits<std::int64_t>::max();

struct Task {
    Task(std::int64_t from, std::int64_t to) : start(from), stop(to) {}
    std::int64_t start;
    std::int64_t stop;
    CConsoleRecord record;
    bool done = false;
};

// A piece to be read, in the storage of one written out before when there
// is one: the records of the pieces are about the same size, and reusing
// them spares the allocations and the page faults of fresh memory.
std::unique_ptr<Task> NewTask(std::vector<std::unique_ptr<Task>>& spare, std::int64_t start, std::int64_t stop) {
    if (spare.empty()) return std::make_unique<Task>(start, stop);
    std::unique_ptr<Task> task = std::move(spare.back());
    spare.pop_back();
    task->start = start;
    task->stop = stop;
    task->record.out.clear();
    task->record.events.clear();
    task->done = false;
    return task;
}

// Reads the piece [start, stop) of the input into the record.
void RunPiece(CInputChunks& chunks, std::int64_t start, std::int64_t stop, const ExportOptions* options,
              CConsoleRecord& record) {
    CChunkSource source(chunks, start);
    CConsole console(record);
    RunGamesPiece(&source, start, start == 0 ? 1 : chunks.LineAt(start), stop, options, console);
}

// The worker threads and the pieces that wait for them.
class CWorkers {
public:
    CWorkers(CInputChunks& chunks, const ExportOptions* options, int count) : m_chunks(chunks), m_pOptions(options) {
        for (int i = 0; i < count; ++i) m_threads.emplace_back([this] { Work(); });
    }
    ~CWorkers() { Stop(); }

    void Add(Task* task) {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(task);
        m_work.notify_one();
    }
    void WaitFor(const Task& task) {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return task.done; });
    }
    // Waiting pieces are dropped; the running ones are finished.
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
            Task* task;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return m_bStopping || !m_queue.empty(); });
                if (m_bStopping) return;
                task = m_queue.front();
                m_queue.pop_front();
            }
            RunPiece(m_chunks, task->start, task->stop, m_pOptions, task->record);
            std::lock_guard lock(m_mutex);
            task->done = true;
            m_done.notify_all();
        }
    }

    CInputChunks& m_chunks;
    const ExportOptions* m_pOptions;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Task*> m_queue;
    bool m_bStopping = false;
    std::vector<std::thread> m_threads;
};

// Writes the records out in order and decides what the single-thread run
// decides.
class CMerge {
public:
    CMerge(CConsole& console, CInputChunks& chunks, const ExportOptions* options, ParallelStats* stats)
        : m_console(console), m_chunks(chunks), m_pOptions(options), m_pStats(stats) {}

    // Writes the part of the task's record that the single-thread run
    // writes. True when the run goes on after it; else the exit code is set.
    bool Write(const Task& task) {
        if (m_pStats != nullptr) ++m_pStats->pieces;
        if (task.start != 0 && m_nExpected >= task.stop) {  // the piece before ran over it
            if (m_pStats != nullptr) ++m_pStats->skipped;
            return true;
        }
        const CConsoleRecord* record = &task.record;
        std::optional<std::size_t> from = task.start == 0 ? 0 : FindStart(task.record);
        CConsoleRecord again;
        if (!from) {
            // Read again from where the run really is: a fresh start.
            ReadAgain(m_nExpected, task.stop, again);
            record = &again;
            from = FindStart(again);
        }
        return Replay(*record, from.value_or(record->events.size()));
    }

    std::int64_t Expected() const { return m_nExpected; }
    int Code() const { return m_nCode; }

private:
    void ReadAgain(std::int64_t start, std::int64_t stop, CConsoleRecord& record) {
        if (m_pStats != nullptr) ++m_pStats->readAgain;
        RunPiece(m_chunks, start, stop, m_pOptions, record);
    }

    std::optional<std::size_t> FindStart(const CConsoleRecord& record) const {
        for (std::size_t i = 0; i < record.events.size(); ++i) {
            const CConsoleRecord::Event& event = record.events[i];
            if (event.kind == kMarkGameStart && event.value == m_nExpected) return i;
        }
        return std::nullopt;
    }

    bool Finish(int code) {
        m_nCode = code;
        return false;
    }

    // Writes the record from its event `first` on: true when the run goes on
    // after it.
    bool Replay(const CConsoleRecord& record, std::size_t first) {
        const std::string_view out = record.out;
        std::size_t pos = first < record.events.size() ? record.events[first].at : out.size();
        for (std::size_t i = first; i < record.events.size(); ++i) {
            const CConsoleRecord::Event& event = record.events[i];
            m_console.WriteLines(out.substr(pos, event.at - pos));
            pos = event.at;
            switch (event.kind) {
                case CConsoleRecord::kMessage:
                    m_console.WriteError(event.text);
                    break;
                case CConsoleRecord::kLongLine: {
                    const std::size_t end = out.find('\n', pos);
                    m_console.WriteLine(out.substr(pos, end - pos));
                    pos = end + 1;
                    break;
                }
                case kMarkOutputCheck:
                    if (!m_console.IsOk()) return Finish(m_bFailed ? kExitLoadFailed : kExitOk);
                    break;
                case kMarkLoadFailed:
                    m_bFailed = true;
                    break;
                case kMarkEnd:
                    if (event.value >= 0) {
                        m_nExpected = event.value;
                        return true;
                    }
                    if (event.value == kEndOfInput) return Finish(m_bFailed ? kExitLoadFailed : kExitOk);
                    if (event.value == kEndReadError) return Finish(kExitReadFailed);
                    return Finish(kExitLoadFailed);
                default:
                    break;  // a game start
            }
        }
        // Every piece ends with its end mark; a record without one is a
        // fault of the game loop, and the run must not pretend success.
        return Finish(kExitLoadFailed);
    }

    CConsole& m_console;
    CInputChunks& m_chunks;
    const ExportOptions* m_pOptions;
    ParallelStats* m_pStats;
    std::int64_t m_nExpected = 0;
    bool m_bFailed = false;
    int m_nCode = 0;
};

}  // namespace

int RunGamesParallel(CByteSource* input, const ExportOptions* options, CConsole& console,
                     const ParallelSettings& settings, bool& leftReaderBehind) {
    const int threads = std::max(settings.threads, 2);
    // Pieces in flight: enough to keep every worker busy while the oldest is
    // waited for (pieces differ in their games, and so in time), and no
    // more, so that memory does not grow with the input.
    const std::size_t window = static_cast<std::size_t>(threads) * 3 + 3;
    const std::int64_t readAhead = static_cast<std::int64_t>(window * settings.pieceSize + 2 * settings.chunkSize);

    CInputChunks chunks(input, settings.chunkSize, readAhead);
    int code;
    {
        // The pieces outlive the workers that fill them.
        std::deque<std::unique_ptr<Task>> tasks;
        std::vector<std::unique_ptr<Task>> spare;  // written out, their storage kept for the next
        CWorkers workers(chunks, options, threads);
        CMerge merge(console, chunks, options, settings.stats);
        std::int64_t next = 0;
        bool allCut = false;
        for (;;) {
            // New pieces while the window has room and their input is there;
            // with none in flight, the run waits for input. None begins
            // before the game where the run is (after a long game, say).
            next = std::max(next, merge.Expected());
            while (!allCut && tasks.size() < window) {
                const CInputChunks::Cut cut =
                    chunks.FindCut(next, static_cast<std::int64_t>(settings.pieceSize), tasks.empty());
                if (!cut.ready) break;
                allCut = cut.atEnd;
                tasks.push_back(NewTask(spare, next, allCut ? kNoStop : cut.offset));
                workers.Add(tasks.back().get());
                next = cut.offset;
            }
            workers.WaitFor(*tasks.front());
            const bool goesOn = merge.Write(*tasks.front());
            spare.push_back(std::move(tasks.front()));
            tasks.pop_front();
            if (!goesOn || (tasks.empty() && allCut)) {
                code = goesOn ? kExitLoadFailed : merge.Code();  // a run without an end mark is a fault
                break;
            }
            // What the pieces still to be written may read stays.
            chunks.Release(tasks.empty() ? merge.Expected() : std::min(merge.Expected(), tasks.front()->start));
        }
        // Pieces still running end at once, their input gone.
        chunks.Close();
        workers.Stop();
    }
    leftReaderBehind = chunks.LeftReaderBehind();
    return code;
}
