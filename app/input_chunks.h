// CInputChunks: the input of a parallel run, read once from front to back by a
// thread of its own, in chunks that the other threads share.
//
// Chunk k holds the bytes from k * chunkSize on; only the last is shorter.
// The reader keeps a number of chunks read ahead of the oldest one still
// needed, and reads further whenever a thread asks for a chunk beyond them,
// so that a game longer than the read-ahead is never waited for in vain.
// Chunks that nobody needs any more are freed (threads hold the chunks they
// read by a shared pointer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/byte_source.h"

class CInputChunks {
public:
    static constexpr std::size_t kDefaultChunkSize = 256 * 1024;

    struct Chunk {
        std::int64_t offset;  // of its first byte in the input
        std::int64_t line;    // the line on which its first byte stands, from 1
        std::string bytes;
    };
    using ChunkPtr = std::shared_ptr<const Chunk>;

    // A place where a piece of the work may begin, and whether it is the end
    // of the input.
    struct Cut {
        std::int64_t offset;
        bool atEnd;
    };

    // Starts reading the input, which must outlive this object unless the
    // reader is left behind (see LeftReaderBehind).
    CInputChunks(CByteSource* input, std::size_t chunkSize, std::size_t readAhead);
    ~CInputChunks();
    CInputChunks(const CInputChunks&) = delete;
    CInputChunks& operator=(const CInputChunks&) = delete;

    std::size_t ChunkSize() const { return m_nChunkSize; }
    // The chunk with this index, once it is read; null when the input ends
    // before it or the store is closed.
    ChunkPtr Get(std::size_t index);
    // The reason why reading the input failed at its end; empty when it did
    // not (or has not yet).
    std::string GetError();
    // The line on which the byte at this offset stands (or the end of the
    // input, when the offset is its size); the chunk that holds it must not
    // have been released.
    std::int64_t LineAt(std::int64_t offset);
    // The first line start after `from` where a game probably begins: a line
    // that begins with "[" after one that does not (a blank line or the end
    // of a movetext). When none comes within a few megabytes, the next line
    // start after them or, without one, the place where the scan ended; the
    // end of the input when it comes first. Any place serves: it is only
    // where a piece of the work begins.
    Cut FindCut(std::int64_t from);
    // Chunks that end at or before this offset are needed no more.
    void Release(std::int64_t offset);
    // Every Get returns null from now on, and the reader stops.
    void Close();
    // After Close: the reader was still blocked in a read of the input (a
    // pipe that gives nothing) and is left running; the input must then stay
    // as it is until the process ends.
    bool LeftReaderBehind() const { return m_bLeftBehind; }

private:
    struct Shared;
    static void ReadAll(std::shared_ptr<Shared> shared, CByteSource* input, std::size_t chunkSize);

    std::size_t m_nChunkSize;
    std::shared_ptr<Shared> m_pShared;
    std::thread m_reader;
    bool m_bLeftBehind = false;
};

// The bytes of a CInputChunks from an offset on, as a byte source: the input
// as the piece of a parallel run that begins there sees it, up to the end of
// the input and its failure, if any. A closed store ends it early.
class CChunkSource : public CByteSource {
public:
    CChunkSource(CInputChunks& chunks, std::int64_t offset);
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    CInputChunks& m_chunks;
    CInputChunks::ChunkPtr m_pChunk;
    std::size_t m_nIndex;
    std::size_t m_nPos;
    bool m_bEnded = false;
};
