#include "app/segment_record.h"

#include <algorithm>
#include <limits>

#include "app/game_loop.h"

std::optional<std::size_t> FindFreshStart(const CConsoleRecord& record, std::int64_t offset) {
    for (std::size_t i = 0; i < record.events.size(); ++i) {
        const CConsoleRecord::Event& event = record.events[i];
        if (event.kind == kMarkFreshStart && event.value == offset) return i;
    }
    return std::nullopt;
}

Replayed ReplayRecord(const CConsoleRecord& record, std::size_t first, CConsole& console, CRunEvents& events) {
    // The record's bytes go to the kernel from where they stand.
    const CConsole::CBorrowing borrowing(console);
    const std::string_view out = record.out;
    std::size_t pos = first < record.events.size() ? record.events[first].at : out.size();
    for (std::size_t i = first; i < record.events.size(); ++i) {
        const CConsoleRecord::Event& event = record.events[i];
        console.WriteLines(out.substr(pos, event.at - pos));
        pos = event.at;
        bool goesOn = true;
        switch (event.kind) {
            case CConsoleRecord::kMessage:
                console.WriteError(event.text);
                break;
            case CConsoleRecord::kLongLine: {
                const std::size_t end = out.find('\n', pos);
                console.WriteLine(out.substr(pos, end - pos));
                pos = end + 1;
                break;
            }
            case kMarkFreshStart:
                goesOn = events.GameStarts(event.value);
                break;
            case kMarkGameStart:
                goesOn = events.GameStarts(std::nullopt);
                break;
            case kMarkLoadFailed:
                goesOn = events.LoadFailed(FailedLoad{static_cast<int>(event.value)});
                break;
            case kMarkGameWritten:
                goesOn = events.GameWritten(event.value != 0);
                break;
            case kMarkReadFailed:
                events.ReadFailed();
                return {Replayed::Kind::kRunEnded};
            case kMarkInputEnded:
                events.InputEnded();
                return {Replayed::Kind::kRunEnded};
            case kMarkSegmentEnd:
                return {Replayed::Kind::kSegmentEnded, event.value};
            case kMarkEndedUnclosed:
                events.EndedUnclosed();
                break;
            default:
                break;
        }
        if (!goesOn) return {Replayed::Kind::kRunEnded};
    }
    console.WriteLines(out.substr(pos));
    return {Replayed::Kind::kRanOut};
}

namespace {

// The input of a segment as its game loop reads it: the chunks from its
// start on, as far as the segment may read them.
class CSegmentInput : public CByteSource {
public:
    CSegmentInput(CSegment& segment, CInputChunks& chunks, const std::atomic<bool>& giveUp)
        : m_segment(segment), m_source(chunks, segment.Start(), &giveUp) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t allowed = m_segment.MayRead(m_source.GetOffset(), size);
        if (allowed == 0) return 0;
        const std::size_t n = m_source.Read(buffer, allowed);
        if (n == 0 && m_source.HasError()) SetError(m_source.GetError());
        return n;
    }

private:
    CSegment& m_segment;
    CChunkSource m_source;
};

}  // namespace

CSegment::CSegment(const SegmentRun& run) : m_run(run), m_console(*this, run.console.IsLineMode()) {}

void CSegment::Reset(std::int64_t start, std::int64_t stop, bool live) {
    m_nStart = start;
    m_nStop = stop;
    m_end.reset();
    m_state = live ? State::kLive : State::kRecording;
    m_bRead = false;
    m_bGiveUp = false;
    m_nReadingAt = start;
    DropRecord();
    // The storage of an outsize record goes. A new record gets its room at
    // once, for the output of a segment of ordinary games, rather than by
    // doubling on the way (each step a fresh mapping and a copy, which the
    // threads wait for one another to make).
    if (m_record.out.capacity() > m_run.keptStorage) std::string().swap(m_record.out);
    if (!live && m_record.out.capacity() < m_run.keptStorage / 2) m_record.out.reserve(m_run.keptStorage / 2);
    if (m_record.events.capacity() * sizeof(CConsoleRecord::Event) > m_run.keptStorage)
        std::vector<CConsoleRecord::Event>().swap(m_record.events);
}

void CSegment::DropRecord() {
    m_record.out.clear();
    m_record.events.clear();
    if (m_nTold > 0) m_run.budget.Free(m_nTold);
    m_nRecorded = 0;
    m_nTold = 0;
}

void CSegment::SetState(State state) {
    m_state = state;
    m_changed.notify_all();
    m_run.budget.Notify();
}

void CSegment::Read() {
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::kCancelled) {
            m_bRead = true;
            m_changed.notify_all();
            return;
        }
    }
    {
        CSegmentInput input(*this, m_run.chunks, m_bGiveUp);
        const std::int64_t line = m_nStart == 0 ? 1 : m_run.chunks.LineAt(m_nStart, &m_bGiveUp);
        RunGamesFrom(&input, m_nStart, line, m_run.options, m_console, *this);
        m_console.Flush();
    }
    std::lock_guard lock(m_mutex);
    m_bRead = true;
    m_changed.notify_all();
}

CSegment::Taken CSegment::TakeOver(std::int64_t offset) {
    std::lock_guard lock(m_mutex);
    if (m_state == State::kLive) return Taken::kLive;
    const std::optional<std::size_t> first = m_nStart == 0 ? 0 : FindFreshStart(m_record, offset);
    if (!first) return Taken::kNoStart;
    const Replayed replayed = ReplayRecord(m_record, *first, m_run.console, m_run.decider);
    DropRecord();
    switch (replayed.kind) {
        case Replayed::Kind::kSegmentEnded:
            m_end = replayed.next;
            return Taken::kEnded;
        case Replayed::Kind::kRunEnded:
            return Taken::kRunEnded;
        case Replayed::Kind::kRanOut:
            break;
    }
    // A record that stops short of its end when the loop has returned is a
    // fault of the loop: no success is pretended (the decider has not ended).
    if (m_bRead) return Taken::kRunEnded;
    SetState(State::kLive);
    // Its reader may wait for input beyond the read-ahead, where it stopped
    // while it was not live: what is behind it goes now (see MayRead).
    m_run.chunks.Release(m_nReadingAt - m_run.keptBehind);
    return Taken::kLive;
}

void CSegment::Cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_bGiveUp = true;
        DropRecord();
        SetState(State::kCancelled);
    }
    m_run.chunks.WakeWaiting();
}

void CSegment::WaitRead() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_bRead; });
}

bool CSegment::IsRead() {
    std::lock_guard lock(m_mutex);
    return m_bRead;
}

void CSegment::WaitForRoom(std::unique_lock<std::mutex>& lock) {
    while (m_state == State::kRecording && m_run.budget.IsFull()) {
        lock.unlock();
        m_run.budget.WaitForRoom([&] { return m_state != State::kRecording; });
        lock.lock();
    }
}

// Whatever the segment's loop makes goes one way: dropped once the segment
// is cancelled (the answer is then false, or none), recorded while it is
// not live, else handed on.
template <typename Keep, typename Live>
auto CSegment::Pass(std::size_t bytes, Keep record, Live live) -> decltype(live()) {
    std::unique_lock lock(m_mutex);
    WaitForRoom(lock);
    if (m_state == State::kCancelled) return decltype(live())();
    if (m_state == State::kRecording) {
        Count(bytes);
        return record();
    }
    lock.unlock();
    return live();
}

void CSegment::Lines(std::string_view lines) {
    Pass(
        lines.size(), [&] { m_record.Lines(lines); }, [&] { m_run.console.WriteLines(lines); });
}

void CSegment::LongLine(std::string_view line) {
    Pass(
        line.size() + 1 + sizeof(CConsoleRecord::Event), [&] { m_record.LongLine(line); },
        [&] { m_run.console.WriteLine(line); });
}

void CSegment::Message(std::string_view text) {
    Pass(
        text.size() + sizeof(CConsoleRecord::Event), [&] { m_record.Message(text); },
        [&] { m_run.console.WriteError(text); });
}

template <typename Live>
bool CSegment::Event(int mark, std::int64_t value, bool recorded, Live live) {
    m_console.Flush();  // the output before the event goes first
    return Pass(
        sizeof(CConsoleRecord::Event),
        [&] {
            m_record.Mark(mark, value);
            return recorded;
        },
        live);
}

bool CSegment::GameStarts(std::optional<std::int64_t> freshStart) {
    if (freshStart && *freshStart >= m_nStop) {
        // The end of the segment: a live one ends there itself.
        return Event(kMarkSegmentEnd, *freshStart, false, [&] {
            m_end = *freshStart;
            return false;
        });
    }
    CRunDecider& decider = m_run.decider;
    return Event(freshStart ? kMarkFreshStart : kMarkGameStart, freshStart.value_or(0), true,
                 [&] { return decider.GameStarts(freshStart); });
}

bool CSegment::LoadFailed(const FailedLoad& failure) {
    CRunDecider& decider = m_run.decider;
    return Event(kMarkLoadFailed, failure.line, decider.Rules().MayGoOnAfter(failure),
                 [&] { return decider.LoadFailed(failure); });
}

bool CSegment::GameWritten(bool cutShort) {
    CRunDecider& decider = m_run.decider;
    return Event(kMarkGameWritten, cutShort ? 1 : 0, true, [&] { return decider.GameWritten(cutShort); });
}

void CSegment::ReadFailed() {
    CRunDecider& decider = m_run.decider;
    Event(kMarkReadFailed, 0, false, [&] {
        decider.ReadFailed();
        return false;
    });
}

void CSegment::InputEnded() {
    CRunDecider& decider = m_run.decider;
    Event(kMarkInputEnded, 0, false, [&] {
        decider.InputEnded();
        return false;
    });
}

void CSegment::EndedUnclosed() {
    CRunDecider& decider = m_run.decider;
    Event(kMarkEndedUnclosed, 0, true, [&] {
        decider.EndedUnclosed();
        return true;
    });
}

std::size_t CSegment::MayRead(std::int64_t offset, std::size_t size) {
    std::unique_lock lock(m_mutex);
    m_nReadingAt = offset;
    const std::int64_t limit =
        m_nStop > std::numeric_limits<std::int64_t>::max() - m_run.readPast ? m_nStop : m_nStop + m_run.readPast;
    m_changed.wait(lock, [&] { return m_state != State::kRecording || offset < limit; });
    switch (m_state) {
        case State::kCancelled:
            return 0;
        case State::kRecording:
            return static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), limit - offset));
        case State::kLive:
            break;
    }
    lock.unlock();
    // The bytes behind the reader are read no more, by this segment nor by
    // any the run will write (see parallel_run.cpp).
    m_run.chunks.Release(offset - m_run.keptBehind);
    return size;
}
