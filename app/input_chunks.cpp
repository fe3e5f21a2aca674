#include "app/input_chunks.h"

#include "text/newlines.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// How far FindCut looks for a likely game start before it takes any line
// start, and where it stops looking for a line start at all.
constexpr std::int64_t kCutScanLimit = 8 << 20;
constexpr std::int64_t kCutHardLimit = 2 * kCutScanLimit;

// How long Close waits for a read in progress before it leaves the reader
// behind: a file or a memory source answers in far less.
constexpr auto kReadGrace = std::chrono::milliseconds(200);

std::int64_t EndOf(const CInputChunks::Chunk& chunk) {
    return chunk.offset + static_cast<std::int64_t>(chunk.bytes.size());
}

// The scan of FindCut, chunk after chunk from `from` on: the first line
// start where a game probably begins (a "[" after a line that begins
// otherwise), past kCutScanLimit the first line start, at kCutHardLimit
// wherever it is. A line begins after a line feed, and after a carriage
// return that no line feed follows; the bytes between line ends are passed
// over in runs (memchr), as no line begins among them.
class CCutScan {
public:
    explicit CCutScan(std::int64_t from) : m_nFrom(from), m_nPos(from) {}
    std::int64_t Pos() const { return m_nPos; }

    // Scans the chunk, which holds Pos(), to its end; the cut, once found.
    std::optional<std::int64_t> Scan(const CInputChunks::Chunk& chunk) {
        const std::string& bytes = chunk.bytes;
        for (std::size_t i = static_cast<std::size_t>(m_nPos - chunk.offset); i < bytes.size();) {
            const char c = bytes[i];
            if (m_bLineStartsNext || (m_bAfterReturn && c != '\n')) {
                if (m_bKnowPrevious && c == '[' && m_cPreviousFirst != '[') return m_nPos;
                if (m_nPos - m_nFrom >= kCutScanLimit) return m_nPos;
                m_bKnowPrevious = true;
                m_cPreviousFirst = c;
            }
            if (m_nPos - m_nFrom >= kCutHardLimit) return m_nPos;
            m_bLineStartsNext = c == '\n';
            m_bAfterReturn = c == '\r';
            ++i;
            ++m_nPos;
            if (m_bLineStartsNext || m_bAfterReturn) continue;
            const std::size_t end = NextLineEnd(bytes, i);
            if (m_nFrom + kCutHardLimit < chunk.offset + static_cast<std::int64_t>(end))
                return std::max(m_nPos, m_nFrom + kCutHardLimit);
            m_nPos += static_cast<std::int64_t>(end - i);
            i = end;
        }
        m_nReturn = kNoReturn;  // the next chunk is looked at afresh
        return std::nullopt;
    }

private:
    static constexpr std::size_t kNoReturn = static_cast<std::size_t>(-1);

    // The first line feed or carriage return at or after `at`, or the end.
    std::size_t NextLineEnd(const std::string& bytes, std::size_t at) {
        if (m_nReturn == kNoReturn || m_nReturn < at) m_nReturn = Find(bytes, '\r', at, bytes.size());
        return Find(bytes, '\n', at, m_nReturn);
    }
    static std::size_t Find(const std::string& bytes, char c, std::size_t from, std::size_t to) {
        const void* found = from < to ? std::memchr(bytes.data() + from, c, to - from) : nullptr;
        return found == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    }

    const std::int64_t m_nFrom;
    std::int64_t m_nPos;             // the next byte to look at
    bool m_bLineStartsNext = false;  // the byte at m_nPos begins a line
    bool m_bAfterReturn = false;     // the byte before m_nPos is a carriage return
    bool m_bKnowPrevious = false;    // a whole line start was seen, whose first byte is:
    char m_cPreviousFirst = 0;
    std::size_t m_nReturn = kNoReturn;  // in the chunk, the next carriage return after the last look
};

}  // namespace

struct CInputChunks::Shared {
    std::mutex mutex;
    std::condition_variable readable;  // a chunk was read, the input ended or the store closed
    std::condition_variable wanted;    // the reader may read on, or is to stop
    std::condition_variable idle;      // the reader left a read of the input

    std::deque<ChunkPtr> chunks;  // chunks[i] has the index base + i
    std::size_t base = 0;
    std::size_t count = 0;       // chunks read so far: the index of the next one
    std::int64_t size = 0;       // bytes read so far
    std::int64_t released = 0;   // the bytes before it are needed no more
    std::int64_t readAhead = 0;  // the most bytes read beyond `released`
    std::int64_t endLine = 1;    // the line at the end of what is read
    bool ended = false;          // the input ended (or failed) after `count` chunks
    std::string error;
    bool inRead = false;
    std::atomic<bool> closed = false;

    bool MayRead() const { return size - released < readAhead; }
    // The index of the chunk that holds the offset, which is read and not
    // released.
    std::size_t Find(std::int64_t offset) const {
        const auto it = std::upper_bound(chunks.begin(), chunks.end(), offset,
                                         [](std::int64_t at, const ChunkPtr& chunk) { return at < chunk->offset; });
        return base + static_cast<std::size_t>(it - chunks.begin()) - 1;
    }
    ChunkPtr At(std::size_t index) const {
        if (closed || index < base || index >= count) return nullptr;
        return chunks[index - base];
    }
};

CInputChunks::CInputChunks(CByteSource* input, std::size_t chunkSize, std::int64_t readAhead)
    : m_pShared(std::make_shared<Shared>()) {
    assert(chunkSize > 0);
    m_pShared->readAhead = std::max<std::int64_t>(readAhead, 1);
    // The reader shares the state, so that it may outlive this object.
    m_reader = std::thread([shared = m_pShared, input, chunkSize] { ReadAll(shared, input, chunkSize); });
}

CInputChunks::~CInputChunks() {
    Close();
    if (m_reader.joinable()) m_reader.join();
}

void CInputChunks::ReadAll(std::shared_ptr<Shared> shared, CByteSource* input, std::size_t chunkSize) {
    std::int64_t line = 1;
    for (;;) {
        {
            std::unique_lock lock(shared->mutex);
            shared->wanted.wait(lock, [&] { return shared->closed || shared->MayRead(); });
            if (shared->closed) return;
            shared->inRead = true;
        }
        // Read straight into the chunk: one copy of the input less, which
        // the threads would wait for where their work is light (games
        // passed over by a selection). A short read (a pipe) does not keep
        // the room of a whole chunk.
        auto chunk = std::make_shared<Chunk>();
        chunk->bytes.resize(chunkSize);
        const std::size_t n = input->Read(chunk->bytes.data(), chunkSize);
        chunk->bytes.resize(n);
        if (n < chunkSize / 2) chunk->bytes.shrink_to_fit();
        chunk->line = line;
        line += CountNewlines(chunk->bytes);

        std::lock_guard lock(shared->mutex);
        shared->inRead = false;
        shared->idle.notify_all();
        if (shared->closed) return;
        chunk->offset = shared->size;
        shared->endLine = line;
        if (n > 0) {
            shared->chunks.push_back(std::move(chunk));
            ++shared->count;
            shared->size += static_cast<std::int64_t>(n);
        } else {
            shared->ended = true;
            if (input->HasError()) shared->error = input->GetError();
        }
        shared->readable.notify_all();
        if (n == 0) return;
    }
}

std::size_t CInputChunks::IndexOf(std::int64_t offset, const std::atomic<bool>* giveUp) {
    Shared& s = *m_pShared;
    std::unique_lock lock(s.mutex);
    s.readable.wait(lock, [&] { return s.closed || offset < s.size || s.ended || (giveUp != nullptr && *giveUp); });
    if (s.closed || (offset >= s.size && s.ended)) return s.count;
    if (offset >= s.size || s.chunks.empty() || offset < s.chunks.front()->offset) return kReleased;
    return s.Find(offset);
}

bool CInputChunks::Has(std::int64_t offset) {
    Shared& s = *m_pShared;
    std::lock_guard lock(s.mutex);
    return s.closed || offset < s.size || s.ended;
}

void CInputChunks::WakeWaiting() {
    std::lock_guard lock(m_pShared->mutex);
    m_pShared->readable.notify_all();
}

CInputChunks::ChunkPtr CInputChunks::Get(std::size_t index) {
    if (index == kReleased) return nullptr;
    std::lock_guard lock(m_pShared->mutex);
    // A released chunk is never asked for again; should it be, the segment
    // that asks ends, and its work is not used.
    return m_pShared->At(index);
}

std::string CInputChunks::GetError() {
    std::lock_guard lock(m_pShared->mutex);
    return m_pShared->error;
}

std::int64_t CInputChunks::LineAt(std::int64_t offset, const std::atomic<bool>* giveUp) {
    const ChunkPtr chunk = Get(IndexOf(offset, giveUp));
    if (chunk == nullptr) {
        std::lock_guard lock(m_pShared->mutex);
        return m_pShared->endLine;
    }
    const std::size_t within = std::min(static_cast<std::size_t>(offset - chunk->offset), chunk->bytes.size());
    return chunk->line + CountNewlines(std::string_view(chunk->bytes.data(), within));
}

CInputChunks::Cut CInputChunks::FindCut(std::int64_t start, std::int64_t size, bool wait) {
    Shared& s = *m_pShared;
    std::int64_t from = start + size;
    std::size_t index;
    {
        std::unique_lock lock(s.mutex);
        if (wait) s.readable.wait(lock, [&] { return s.closed || start < s.size || s.ended; });
        if (s.closed) return {start, Cut::Kind::kEnd};
        // What is released is scanned no more.
        from = std::max(from, s.chunks.empty() ? s.size : s.chunks.front()->offset);
        if (from >= s.size) {
            if (s.ended) return {s.size, Cut::Kind::kEnd};
            if (!wait || start >= s.size) return {start, Cut::Kind::kNotReady};
            return {s.size, Cut::Kind::kInside};  // the end of what is read serves
        }
        index = s.Find(from);
    }

    CCutScan scan(from);
    for (;; ++index) {
        ChunkPtr chunk;
        {
            std::lock_guard lock(s.mutex);
            chunk = s.At(index);
            if (chunk == nullptr) {
                if (s.ended || s.closed) return {s.size, Cut::Kind::kEnd};
                if (!wait) return {scan.Pos(), Cut::Kind::kNotReady};
                return {scan.Pos(), Cut::Kind::kInside};  // the end of what is read serves
            }
        }
        if (const std::optional<std::int64_t> cut = scan.Scan(*chunk)) return {*cut, Cut::Kind::kInside};
    }
}

void CInputChunks::Release(std::int64_t offset) {
    Shared& s = *m_pShared;
    std::lock_guard lock(s.mutex);
    s.released = std::max(s.released, offset);
    while (!s.chunks.empty() && EndOf(*s.chunks.front()) <= offset) {
        s.chunks.pop_front();
        ++s.base;
    }
    s.wanted.notify_all();
}

std::int64_t CInputChunks::KeptFrom() {
    Shared& s = *m_pShared;
    std::lock_guard lock(s.mutex);
    return s.chunks.empty() ? s.size : s.chunks.front()->offset;
}

void CInputChunks::Close() {
    Shared& s = *m_pShared;
    std::unique_lock lock(s.mutex);
    if (s.closed) return;
    s.closed = true;
    s.chunks.clear();
    s.readable.notify_all();
    s.wanted.notify_all();
    if (!s.idle.wait_for(lock, kReadGrace, [&] { return !s.inRead; })) {
        m_bLeftBehind = true;
        m_reader.detach();
    }
}

CChunkSource::CChunkSource(CInputChunks& chunks, std::int64_t offset, const std::atomic<bool>* giveUp)
    : m_chunks(chunks), m_nOffset(offset), m_pGiveUp(giveUp) {}

std::size_t CChunkSource::Read(char* buffer, std::size_t size) {
    if (m_bEnded || size == 0) return 0;
    if (m_pChunk == nullptr || m_nOffset >= EndOf(*m_pChunk)) {
        m_pChunk = m_chunks.Get(m_chunks.IndexOf(m_nOffset, m_pGiveUp));
        if (m_pChunk == nullptr) {
            m_bEnded = true;
            std::string error = m_chunks.GetError();
            if (!error.empty()) SetError(std::move(error));
            return 0;
        }
    }
    const std::size_t at = static_cast<std::size_t>(m_nOffset - m_pChunk->offset);
    const std::size_t n = std::min(size, m_pChunk->bytes.size() - at);
    std::memcpy(buffer, m_pChunk->bytes.data() + at, n);
    m_nOffset += static_cast<std::int64_t>(n);
    return n;
}
