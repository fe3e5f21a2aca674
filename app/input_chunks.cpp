#include "app/input_chunks.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// How far FindCut looks for a likely game start before it takes any line
// start, and where it stops looking for a line start at all.
constexpr std::int64_t kCutScanLimit = 8 << 20;
constexpr std::int64_t kCutHardLimit = 2 * kCutScanLimit;

// How long Close waits for a read in progress before it leaves the reader
// behind: a file or a memory source answers in far less.
constexpr auto kReadGrace = std::chrono::milliseconds(200);

}  // namespace

struct CInputChunks::Shared {
    std::mutex mutex;
    std::condition_variable readable;  // a chunk was read, the input ended or the store closed
    std::condition_variable wanted;    // the reader may read on, or is to stop
    std::condition_variable idle;      // the reader left a read of the input

    std::deque<ChunkPtr> chunks;  // chunks[i] has the index base + i
    std::size_t base = 0;
    std::size_t count = 0;      // chunks read so far: the index of the next one
    std::size_t requested = 0;  // one past the highest index asked for
    std::size_t readAhead = 0;
    std::int64_t endLine = 1;  // the line at the end of what is read
    bool ended = false;        // the input ended (or failed) after `count` chunks
    std::string error;
    bool inRead = false;
    std::atomic<bool> closed = false;
};

CInputChunks::CInputChunks(CByteSource* input, std::size_t chunkSize, std::size_t readAhead)
    : m_nChunkSize(chunkSize), m_pShared(std::make_shared<Shared>()) {
    assert(chunkSize > 0);
    m_pShared->readAhead = std::max<std::size_t>(readAhead, 1);
    // The reader shares the state, so that it may outlive this object.
    m_reader = std::thread(
        [shared = m_pShared, input, chunkSize] { ReadAll(shared, input, chunkSize); });
}

CInputChunks::~CInputChunks() {
    Close();
    if (m_reader.joinable()) m_reader.join();
}

void CInputChunks::ReadAll(std::shared_ptr<Shared> shared, CByteSource* input, std::size_t chunkSize) {
    std::int64_t offset = 0;
    std::int64_t line = 1;
    for (;;) {
        {
            std::unique_lock lock(shared->mutex);
            shared->wanted.wait(lock, [&] {
                return shared->closed || shared->count < shared->base + shared->readAhead ||
                       shared->count < shared->requested;
            });
            if (shared->closed) return;
            shared->inRead = true;
        }
        auto chunk = std::make_shared<Chunk>();
        chunk->offset = offset;
        chunk->line = line;
        chunk->bytes.resize(chunkSize);
        std::size_t filled = 0;
        while (filled < chunkSize && !shared->closed) {
            const std::size_t n = input->Read(chunk->bytes.data() + filled, chunkSize - filled);
            if (n == 0) break;
            filled += n;
        }
        chunk->bytes.resize(filled);
        const char* bytes = chunk->bytes.data();
        for (const char* p = bytes; (p = static_cast<const char*>(std::memchr(p, '\n', filled - (p - bytes)))); ++p)
            ++line;
        offset += static_cast<std::int64_t>(filled);

        std::lock_guard lock(shared->mutex);
        shared->inRead = false;
        shared->idle.notify_all();
        if (shared->closed) return;
        const bool end = filled < chunkSize;
        if (filled > 0) {
            shared->chunks.push_back(std::move(chunk));
            ++shared->count;
        }
        shared->endLine = line;
        if (end) {
            shared->ended = true;
            if (input->HasError()) shared->error = input->GetError();
        }
        shared->readable.notify_all();
        if (end) return;
    }
}

CInputChunks::ChunkPtr CInputChunks::Get(std::size_t index) {
    Shared& s = *m_pShared;
    std::unique_lock lock(s.mutex);
    if (index >= s.requested) {
        s.requested = index + 1;
        s.wanted.notify_all();
    }
    s.readable.wait(lock, [&] { return s.closed || index < s.count || s.ended; });
    // A released chunk is never asked for again; should it be, the piece
    // that asks ends, and its work is not used.
    if (s.closed || index >= s.count || index < s.base) return nullptr;
    return s.chunks[index - s.base];
}

std::string CInputChunks::GetError() {
    std::lock_guard lock(m_pShared->mutex);
    return m_pShared->error;
}

std::int64_t CInputChunks::LineAt(std::int64_t offset) {
    const std::size_t index = static_cast<std::size_t>(offset) / m_nChunkSize;
    const ChunkPtr chunk = Get(index);
    if (chunk == nullptr) {
        std::lock_guard lock(m_pShared->mutex);
        return m_pShared->endLine;
    }
    const std::size_t within = std::min(static_cast<std::size_t>(offset - chunk->offset), chunk->bytes.size());
    return chunk->line + std::count(chunk->bytes.data(), chunk->bytes.data() + within, '\n');
}

CInputChunks::Cut CInputChunks::FindCut(std::int64_t from) {
    std::int64_t pos = from;
    bool lineStartsNext = false;  // the byte at pos begins a line
    bool afterReturn = false;     // the byte before pos is a carriage return
    bool knowPrevious = false;    // a whole line start was seen, whose first byte is:
    char previousFirst = 0;
    for (;;) {
        const ChunkPtr chunk = Get(static_cast<std::size_t>(pos) / m_nChunkSize);
        if (chunk == nullptr) return {pos, true};
        const std::string& bytes = chunk->bytes;
        for (std::size_t i = static_cast<std::size_t>(pos - chunk->offset); i < bytes.size(); ++i, ++pos) {
            const char c = bytes[i];
            if (lineStartsNext || (afterReturn && c != '\n')) {
                if (knowPrevious && c == '[' && previousFirst != '[') return {pos, false};
                if (pos - from >= kCutScanLimit) return {pos, false};
                knowPrevious = true;
                previousFirst = c;
            }
            if (pos - from >= kCutHardLimit) return {pos, false};
            lineStartsNext = c == '\n';
            afterReturn = c == '\r';
        }
        // Only the last chunk is short: the input ends in it.
        if (bytes.size() < m_nChunkSize) return {chunk->offset + static_cast<std::int64_t>(bytes.size()), true};
    }
}

void CInputChunks::Release(std::int64_t offset) {
    Shared& s = *m_pShared;
    std::lock_guard lock(s.mutex);
    const std::size_t keep = static_cast<std::size_t>(offset) / m_nChunkSize;
    while (s.base < keep && !s.chunks.empty()) {
        s.chunks.pop_front();
        ++s.base;
    }
    s.wanted.notify_all();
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

CChunkSource::CChunkSource(CInputChunks& chunks, std::int64_t offset)
    : m_chunks(chunks),
      m_nIndex(static_cast<std::size_t>(offset) / chunks.ChunkSize()),
      m_nPos(static_cast<std::size_t>(offset) % chunks.ChunkSize()) {}

std::size_t CChunkSource::Read(char* buffer, std::size_t size) {
    if (m_bEnded || size == 0) return 0;
    while (m_pChunk == nullptr || m_nPos >= m_pChunk->bytes.size()) {
        if (m_pChunk != nullptr) {
            ++m_nIndex;
            m_nPos = 0;
        }
        m_pChunk = m_chunks.Get(m_nIndex);
        if (m_pChunk == nullptr) {
            m_bEnded = true;
            std::string error = m_chunks.GetError();
            if (!error.empty()) SetError(std::move(error));
            return 0;
        }
    }
    const std::size_t n = std::min(size, m_pChunk->bytes.size() - m_nPos);
    std::memcpy(buffer, m_pChunk->bytes.data() + m_nPos, n);
    m_nPos += n;
    return n;
}
