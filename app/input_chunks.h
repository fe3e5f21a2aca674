// CInputChunks: the input of a parallel run, read once from front to back by a
// thread of its own, in chunks that the other threads share.
//
// Each chunk is what one read of the input gave (at most the chunk size): a
// file gives whole chunks, a pipe what it has, so that the bytes of a slow
// pipe are there to be worked on as soon as they come, as in a run on one
// thread. The reader reads no further than the read-ahead beyond the oldest
// byte still needed (see Release): a thread that asks for bytes beyond waits
// until the bytes before are released. Chunks that nobody needs any more
// are freed (threads hold the chunks they read by a shared pointer).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/byte_source.h"

class CInputChunks {
public:
    struct Chunk {
        std::int64_t offset;  // of its first byte in the input
        std::int64_t line;    // the line on which its first byte stands, from 1
        std::string bytes;
    };
    using ChunkPtr = std::shared_ptr<const Chunk>;

    // A place where a segment of the work may begin.
    struct Cut {
        enum class Kind {
            kNotReady,  // not known yet (see FindCut)
            kInside,    // a place inside the input
            kEnd,       // the end of the input (or of a closed store)
        };
        std::int64_t offset;
        Kind kind;
    };

    // Starts reading the input, which must outlive this object unless the
    // reader is left behind (see LeftReaderBehind).
    CInputChunks(CByteSource* input, std::size_t chunkSize, std::int64_t readAhead);
    ~CInputChunks();
    CInputChunks(const CInputChunks&) = delete;
    CInputChunks& operator=(const CInputChunks&) = delete;

    // The index of the chunk that holds the byte at this offset, once it is
    // read; at the end of the input (or once closed), the index after the
    // last chunk; kReleased when the chunk was released, and also when
    // `giveUp` is set (see WakeWaiting) before the byte is read.
    static constexpr std::size_t kReleased = static_cast<std::size_t>(-1);
    std::size_t IndexOf(std::int64_t offset, const std::atomic<bool>* giveUp = nullptr);
    // Whether IndexOf would answer at once for this offset: the byte is read,
    // the input ended, or the store is closed.
    bool Has(std::int64_t offset);
    // Wakes the threads that wait in IndexOf, to look at their `giveUp`.
    void WakeWaiting();
    // The chunk with this index (from IndexOf, which waits for it); null
    // past the end of the input, once the store is closed, or for a
    // released chunk.
    ChunkPtr Get(std::size_t index);
    // The reason why reading the input failed at its end; empty when it did
    // not (or has not yet).
    std::string GetError();
    // The line on which the byte at this offset stands (or the end of the
    // input, at its size), once it is read; what holds it must not have been
    // released (nor `giveUp` set, see IndexOf), or the answer is wrong.
    std::int64_t LineAt(std::int64_t offset, const std::atomic<bool>* giveUp = nullptr);
    // The end of the next segment of the work, which begins at `start` and
    // should be about `size` bytes long: the first line start from
    // start + size on where a game probably begins, a line that begins with
    // "[" after one that does not (a blank line or the end of a movetext).
    // When none comes within a few megabytes, the next line start after
    // them or, without one, the place where the scan ended; the end of the
    // input when it comes first. Any place serves: it is only where a
    // segment of the work begins. Bytes not yet read are not waited for: the
    // end of what is read serves as well. Only with `wait` does it wait, for
    // one byte after `start` or the end of the input; without it, the cut is
    // kNotReady while start + size is not read.
    Cut FindCut(std::int64_t start, std::int64_t size, bool wait);
    // The bytes before this offset are needed no more: their chunks are
    // freed, once wholly before it, and the reader may read up to the
    // read-ahead beyond it.
    void Release(std::int64_t offset);
    // The offset of the first byte still kept: the input before it is
    // released.
    std::int64_t KeptFrom();
    // Every Get returns null from now on, and the reader stops.
    void Close();
    // After Close: the reader was still blocked in a read of the input (a
    // pipe that gives nothing) and is left running; the input must then stay
    // as it is until the process ends.
    bool LeftReaderBehind() const { return m_bLeftBehind; }

private:
    struct Shared;
    static void ReadAll(std::shared_ptr<Shared> shared, CByteSource* input, std::size_t chunkSize);

    std::shared_ptr<Shared> m_pShared;
    std::thread m_reader;
    bool m_bLeftBehind = false;
};

// The bytes of a CInputChunks from an offset on, as a byte source: the input
// as the segment of a parallel run that begins there sees it, up to the end of
// the input and its failure, if any. A closed store ends it early, and so
// does a released chunk or `giveUp` set while it waits (IndexOf).
class CChunkSource : public CByteSource {
public:
    CChunkSource(CInputChunks& chunks, std::int64_t offset, const std::atomic<bool>* giveUp = nullptr);
    std::size_t Read(char* buffer, std::size_t size) override;
    // The offset of the next byte to give.
    std::int64_t GetOffset() const { return m_nOffset; }

private:
    CInputChunks& m_chunks;
    std::int64_t m_nOffset;  // of the next byte to give
    const std::atomic<bool>* m_pGiveUp;
    CInputChunks::ChunkPtr m_pChunk;  // the chunk that holds m_nOffset, once looked up
    bool m_bEnded = false;
};
