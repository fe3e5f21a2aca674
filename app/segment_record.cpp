#include "app/segment_record.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <string>

#include "app/game_loop.h"

namespace {

using Kind = CSegmentRecord::Kind;

// a + b, no more than the largest offset; b is not negative.
std::int64_t Plus(std::int64_t a, std::int64_t b) {
    return a > std::numeric_limits<std::int64_t>::max() - b ? std::numeric_limits<std::int64_t>::max() : a + b;
}

}  // namespace

bool CSegmentRecord::Next(Place& place, Entry& entry) const {
    while (place.block < m_blocks.size() && place.at >= m_blocks[place.block].used) {
        ++place.block;
        place.at = 0;
    }
    if (place.block >= m_blocks.size()) return false;
    const char* at = m_blocks[place.block].data + place.at;
    Header header;
    std::memcpy(&header, at, kHeader);
    entry = {header.kind, header.value, std::string_view(at + kHeader, header.size)};
    place.at += kHeader + header.size;
    return true;
}

// What a block takes of an entry is counted low: a run of lines is cut after
// a newline, so that a block with room for `w` bytes after the header takes
// at least w - (kLongLine - 1) bytes of a longer run once w >= kLongLine (a
// line is kLongLine bytes at most, its newline included); keys are cut
// between keys, likewise; a long line or a message is cut anywhere, each
// piece with a header of its own.
std::size_t CSegmentRecord::BlocksNeeded(Kind kind, std::size_t bytes) const {
    // The pieces that the entry is cut into hold whole units.
    const std::size_t unit = kind == Kind::kLines ? CConsole::kLongLine : kind == Kind::kKeys ? kLineKeyBytes : 1;
    const std::size_t cutLoss = unit - 1;
    std::size_t left = bytes;
    // Takes what a block with `room` takes of the entry; true once all of it.
    const auto fill = [&](std::size_t room) {
        if (room < kHeader) return false;
        const std::size_t w = room - kHeader;
        if (left <= w) return true;
        if (w >= unit) left -= w - cutLoss;
        return false;
    };
    for (std::size_t i = m_nWriting; i < m_blocks.size(); ++i)
        if (fill(m_nBlockSize - m_blocks[i].used)) return 0;
    // Each new block but the last takes at least `each`, the last all that is
    // left of its room.
    const std::size_t w = m_nBlockSize - kHeader;
    const std::size_t each = w - cutLoss;
    return 1 + (left > w ? (left - w + each - 1) / each : 0);
}

void CSegmentRecord::NextBlock() {
    ++m_nWriting;
    assert(m_nWriting < m_blocks.size());
}

void CSegmentRecord::Put(Kind kind, std::int64_t value, std::string_view bytes) {
    Block& block = m_blocks[m_nWriting];
    const Header header{kind, static_cast<std::uint32_t>(bytes.size()), value};
    std::memcpy(block.data + block.used, &header, kHeader);
    if (!bytes.empty()) std::memcpy(block.data + block.used + kHeader, bytes.data(), bytes.size());
    block.used += kHeader + bytes.size();
}

void CSegmentRecord::AddLines(std::string_view lines) {
    while (!lines.empty()) {
        std::size_t n = 0;
        if (Room() > kHeader) {
            const std::size_t w = Room() - kHeader;
            if (lines.size() <= w) {
                n = lines.size();
            } else if (const void* last = ::memrchr(lines.data(), '\n', w)) {
                n = static_cast<std::size_t>(static_cast<const char*>(last) - lines.data()) + 1;
            }
        }
        if (n == 0) {
            NextBlock();
            continue;
        }
        Put(Kind::kLines, 0, lines.substr(0, n));
        lines.remove_prefix(n);
    }
}

void CSegmentRecord::AddText(Kind kind, std::string_view text) {
    const auto length = static_cast<std::int64_t>(text.size());
    for (bool first = true; first || !text.empty();) {
        if (Room() < kHeader + (text.empty() ? 0 : 1)) {
            NextBlock();
            continue;
        }
        const std::size_t n = std::min(text.size(), Room() - kHeader);
        Put(first ? kind : Kind::kMore, length, text.substr(0, n));
        text.remove_prefix(n);
        first = false;
    }
}

void CSegmentRecord::AddKeys(std::string_view keys) {
    while (!keys.empty()) {
        const std::size_t n =
            Room() > kHeader ? std::min(keys.size(), (Room() - kHeader) / kLineKeyBytes * kLineKeyBytes) : 0;
        if (n == 0) {
            NextBlock();
            continue;
        }
        Put(Kind::kKeys, 0, keys.substr(0, n));
        keys.remove_prefix(n);
    }
}

void CSegmentRecord::AddMark(Kind kind, std::int64_t value) {
    if (Room() < kHeader) NextBlock();
    Put(kind, value, {});
}

std::optional<CSegmentRecord::Place> FindFreshStart(const CSegmentRecord& record, std::int64_t offset) {
    CSegmentRecord::Entry entry;
    for (CSegmentRecord::Place place;;) {
        const CSegmentRecord::Place at = place;
        if (!record.Next(place, entry)) return std::nullopt;
        if (entry.kind == Kind::kFreshStart && entry.value == offset) return at;
    }
}

std::optional<std::int64_t> LastFreshStart(const CSegmentRecord& record, CSegmentRecord::Place from) {
    std::optional<std::int64_t> last;
    CSegmentRecord::Entry entry;
    for (CSegmentRecord::Place place = from; record.Next(place, entry);)
        if (entry.kind == Kind::kFreshStart) last = entry.value;
    return last;
}

namespace {

// The whole text of a long line or message whose first entry is `entry`:
// its bytes, or, when it goes on in the entries after it, all of them in
// `whole`. `place` is moved past its last entry.
std::string_view WholeText(const CSegmentRecord& record, CSegmentRecord::Place& place,
                           const CSegmentRecord::Entry& entry, std::string& whole) {
    const auto length = static_cast<std::size_t>(entry.value);
    if (entry.bytes.size() == length) return entry.bytes;
    whole.assign(entry.bytes);
    CSegmentRecord::Entry more;
    while (whole.size() < length && record.Next(place, more)) whole.append(more.bytes);
    return whole;
}

// Tells `events` of the event that the entry records; what the writing out
// comes to when the run ends there, or the segment.
std::optional<Replayed> Tell(const CSegmentRecord::Entry& entry, CRunEvents& events) {
    bool goesOn = true;
    switch (entry.kind) {
        case Kind::kFreshStart:
            goesOn = events.GameStarts(entry.value);
            break;
        case Kind::kGameStart:
            goesOn = events.GameStarts(std::nullopt);
            break;
        case Kind::kLoadFailed:
            goesOn = events.LoadFailed(FailedLoad{static_cast<int>(entry.value)});
            break;
        case Kind::kGameWritten:
            goesOn = events.GameWritten(entry.value != 0);
            break;
        case Kind::kReadFailed:
            events.ReadFailed();
            return Replayed{Replayed::Kind::kRunEnded};
        case Kind::kInputEnded:
            events.InputEnded();
            return Replayed{Replayed::Kind::kRunEnded};
        case Kind::kSegmentEnd:
            return Replayed{Replayed::Kind::kSegmentEnded, entry.value};
        case Kind::kEndedUnclosed:
            events.EndedUnclosed();
            break;
        default:
            break;
    }
    if (!goesOn) return Replayed{Replayed::Kind::kRunEnded};
    return std::nullopt;
}

}  // namespace

Replayed ReplayRecord(const CSegmentRecord& record, CSegmentRecord::Place from, CConsole& console, CRunEvents& events,
                      std::optional<std::int64_t> until, CLineResolver* resolver) {
    // The record's lines go to the kernel from where they stand.
    const CConsole::CBorrowing borrowing(console);
    std::string whole;
    CSegmentRecord::Entry entry;
    // The lines of a game come after its GameStarts, which the events count.
    auto game = [&events] { return events.GameNumber().value_or(0); };
    for (CSegmentRecord::Place place = from; record.Next(place, entry);) {
        switch (entry.kind) {
            case Kind::kLines:
                if (resolver != nullptr)
                    resolver->WriteLines(entry.bytes, game(), console);
                else
                    console.WriteLines(entry.bytes);
                break;
            case Kind::kLongLine:
                if (resolver != nullptr)
                    resolver->WriteLongLine(WholeText(record, place, entry, whole), game(), console);
                else
                    console.WriteLine(WholeText(record, place, entry, whole));
                break;
            case Kind::kMessage:
                console.WriteError(WholeText(record, place, entry, whole));
                break;
            case Kind::kMore:  // read with the entry before it
                break;
            case Kind::kKeys:
                if (resolver != nullptr) resolver->TakeKeys(entry.bytes);
                break;
            default:
                if (entry.kind == Kind::kFreshStart && entry.value == until) return {Replayed::Kind::kRanOut};
                if (const std::optional<Replayed> ended = Tell(entry, events)) return *ended;
                break;
        }
    }
    return {Replayed::Kind::kRanOut};
}

CRecordStore::CRecordStore(std::size_t blockSize, std::size_t blocks)
    : m_nBlockSize(std::clamp<std::size_t>(blockSize, kMinBlockSize, std::numeric_limits<std::uint32_t>::max())),
      m_nMost(blocks) {}

bool CRecordStore::Take(std::size_t count, CSegmentRecord& record) {
    std::lock_guard lock(m_mutex);
    if (Available() < count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (m_free.empty()) {
            m_made.emplace_back(new char[m_nBlockSize]);
            record.AddBlock(m_made.back().get());
        } else {
            record.AddBlock(m_free.back());
            m_free.pop_back();
        }
    }
    return true;
}

void CRecordStore::TakeBack(CSegmentRecord& record) {
    if (record.BlockCount() == 0) return;
    std::lock_guard lock(m_mutex);
    record.Clear([&](char* block) { m_free.push_back(block); });
    m_changed.notify_all();
}

void CRecordStore::Notify() {
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

std::size_t CRecordStore::BlocksMade() {
    std::lock_guard lock(m_mutex);
    return m_made.size();
}

namespace {

// The input of a segment as its game loop reads it: the chunks from its
// start on, as far as the segment may read them.
class CSegmentInput : public CByteSource {
public:
    CSegmentInput(CSegment& segment, CInputChunks& chunks, const std::atomic<bool>& giveUp)
        : m_segment(segment), m_chunks(chunks), m_source(chunks, segment.Start(), &giveUp) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t allowed = m_segment.MayRead(m_source.GetOffset(), size);
        if (allowed == 0) return 0;
        // The merge does not wait for a segment that waits for input.
        const bool waits = !m_chunks.Has(m_source.GetOffset());
        if (waits) m_segment.SetWaiting(true);
        const std::size_t n = m_source.Read(buffer, allowed);
        if (waits) m_segment.SetWaiting(false);
        if (n == 0 && m_source.HasError()) SetError(m_source.GetError());
        return n;
    }

private:
    CSegment& m_segment;
    CInputChunks& m_chunks;
    CChunkSource m_source;
};

}  // namespace

CSegment::CSegment(const SegmentRun& run) : m_run(run), m_record(run.store.BlockSize()) {}

CSegment::~CSegment() { m_run.store.TakeBack(m_record); }

void CSegment::Reset(std::int64_t start, std::int64_t stop) {
    m_nStart = start;
    m_nStop = stop;
    m_nStopLimit = Plus(stop, m_run.readPast);
    m_state = State::kRecording;
    m_bRead = false;
    m_bWaiting = false;
    m_nReadingAt = start;
    m_nGameFrom = start;
    m_bLongGame = false;
    m_bGiveUp = false;
    m_keys.Clear();
    DropRecord();
}

void CSegment::DropRecord() { m_run.store.TakeBack(m_record); }

void CSegment::Read(CGame& game) {
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::kCancelled) {
            m_bRead = true;
            m_settled.notify_all();
            return;
        }
    }
    {
        // The loop's console, which hands its output to this segment: one
        // for each thread that reads, not for each segment; its flushes fall
        // anywhere, as the record is written out in the run's own writes.
        CConsole console(*this);
        m_pConsole = &console;
        CSegmentInput input(*this, m_run.chunks, m_bGiveUp);
        const bool waits = m_nStart != 0 && !m_run.chunks.Has(m_nStart);
        if (waits) SetWaiting(true);
        const std::int64_t line = m_nStart == 0 ? 1 : m_run.chunks.LineAt(m_nStart, &m_bGiveUp);
        if (waits) SetWaiting(false);
        RunGamesFrom(&input, m_nStart, line, m_run.options, console, *this, game);
        console.Flush();
        m_pConsole = nullptr;
    }
    std::lock_guard lock(m_mutex);
    m_bRead = true;
    m_settled.notify_all();
}

void CSegment::WaitSettled() {
    std::unique_lock lock(m_mutex);
    m_settled.wait(lock, [&] { return m_bRead || m_bWaiting || m_bLongGame || m_state != State::kRecording; });
}

CSegment::Taken CSegment::TakeOver(std::int64_t offset) {
    std::lock_guard lock(m_mutex);
    const std::optional<CSegmentRecord::Place> from =
        m_nStart == 0 ? CSegmentRecord::Place{} : FindFreshStart(m_record, offset);
    Taken taken{Taken::Kind::kReadOn, offset};
    if (from && m_bRead && m_state == State::kRecording) {
        // Read to its end.
        const Replayed replayed =
            ReplayRecord(m_record, *from, m_run.console, m_run.decider, std::nullopt, m_run.resolver);
        // A record that stops short of its end when the loop has returned is
        // a fault of the loop: no success is pretended (the decider has not
        // ended).
        taken = replayed.kind == Replayed::Kind::kSegmentEnded ? Taken{Taken::Kind::kEnded, replayed.next}
                                                               : Taken{Taken::Kind::kRunEnded};
    } else if (from) {
        // Up to the last game that begins freshly in it: from there on, a
        // reader there reads as the run does.
        if (const std::optional<std::int64_t> last = LastFreshStart(m_record, *from)) {
            const Replayed replayed = ReplayRecord(m_record, *from, m_run.console, m_run.decider, last, m_run.resolver);
            taken = replayed.kind == Replayed::Kind::kRanOut ? Taken{Taken::Kind::kReadOn, *last}
                                                             : Taken{Taken::Kind::kRunEnded};
        }
    }
    CancelLocked();
    return taken;
}

void CSegment::CancelLocked() {
    m_bGiveUp = true;
    DropRecord();
    m_state = State::kCancelled;
    m_run.store.Notify();
}

void CSegment::Cancel() {
    {
        std::lock_guard lock(m_mutex);
        CancelLocked();
    }
    m_run.chunks.WakeWaiting();
}

bool CSegment::IsRead() {
    std::lock_guard lock(m_mutex);
    return m_bRead;
}

// Whatever the segment's loop makes is recorded while the segment records,
// once the store has room for it, and dropped once it has stopped or is
// cancelled. While it waits for room, the lock is released: the merge may
// take the segment over, or cancel it, meanwhile.
template <typename Keep>
auto CSegment::Pass(Kind kind, std::size_t bytes, Keep keep) -> decltype(keep()) {
    std::unique_lock lock(m_mutex);
    while (m_state == State::kRecording) {
        const std::size_t blocks = m_record.BlocksNeeded(kind, bytes);
        if (blocks == 0 || m_run.store.Take(blocks, m_record)) return keep();
        m_bWaiting = true;
        m_settled.notify_all();
        lock.unlock();
        m_run.store.WaitFor(blocks, [&] { return m_state != State::kRecording; });
        lock.lock();
        m_bWaiting = false;
    }
    return decltype(keep())();
}

void CSegment::Lines(std::string_view lines) {
    RecordKeys();
    Pass(Kind::kLines, lines.size(), [&] { m_record.AddLines(lines); });
}

void CSegment::LongLine(std::string_view line) {
    RecordKeys();
    Pass(Kind::kLongLine, line.size(), [&] { m_record.AddText(Kind::kLongLine, line); });
}

// The keys noted so far are those of the records handed over now, and of
// some still to come: the one being written, or the rest of a game's lines
// written while it loaded, noted at once (none is noted after its record).
void CSegment::RecordKeys() {
    if (m_keys.Notes().empty()) return;
    Pass(Kind::kKeys, m_keys.Notes().size(), [&] { m_record.AddKeys(m_keys.Notes()); });
    m_keys.Clear();
}

CKeyedLines* CSegment::KeyedLines() { return m_run.options->keys.unique ? &m_keys : nullptr; }

void CSegment::Message(std::string_view text) {
    Pass(Kind::kMessage, text.size(), [&] { m_record.AddText(Kind::kMessage, text); });
}

bool CSegment::Event(Kind kind, std::int64_t value, bool goesOn) {
    m_pConsole->Flush();  // the output before the event goes first
    return Pass(kind, 0, [&] {
        m_record.AddMark(kind, value);
        return goesOn;
    });
}

// The answers are those that the decider gives whatever came before
// (CRunEvents): a game is read, and reading goes on after it where the
// decider goes on; where the run really ends, the merge finds out as it
// writes the record out, and drops the rest.
bool CSegment::GameStarts(std::optional<std::int64_t> freshStart) {
    // The end of the segment.
    if (freshStart && *freshStart >= m_nStop) return Event(Kind::kSegmentEnd, *freshStart, false);
    {
        std::lock_guard lock(m_mutex);
        m_nGameFrom = m_nReadingAt;
        m_bLongGame = false;
    }
    return Event(freshStart ? Kind::kFreshStart : Kind::kGameStart, freshStart.value_or(0), true);
}

bool CSegment::LoadFailed(const FailedLoad& failure) {
    return Event(Kind::kLoadFailed, failure.line, m_run.decider.GoesOnAfter(failure));
}

bool CSegment::GameWritten(bool cutShort) { return Event(Kind::kGameWritten, cutShort ? 1 : 0, true); }

void CSegment::ReadFailed() { Event(Kind::kReadFailed, 0, false); }

void CSegment::InputEnded() { Event(Kind::kInputEnded, 0, false); }

void CSegment::EndedUnclosed() { Event(Kind::kEndedUnclosed, 0, true); }

std::size_t CSegment::MayRead(std::int64_t offset, std::size_t size) {
    std::lock_guard lock(m_mutex);
    m_nReadingAt = offset;
    const std::int64_t limit = std::min(m_nStopLimit, Plus(m_nGameFrom, m_run.gameRead));
    if (m_state == State::kRecording && offset >= limit) {
        m_state = State::kStopped;
        m_settled.notify_all();
    }
    if (m_state != State::kRecording) return 0;
    if (!m_bLongGame && offset - m_nGameFrom > m_run.longGame) {
        m_bLongGame = true;
        m_settled.notify_all();
    }
    return static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), limit - offset));
}

void CSegment::SetWaiting(bool waiting) {
    std::lock_guard lock(m_mutex);
    m_bWaiting = waiting;
    if (waiting) m_settled.notify_all();
}
