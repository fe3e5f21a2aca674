// CMemorySource: bytes held in memory, served as a CByteSource.
//
// For the tests, the in-process fuzz targets and the benchmarks. A chunk
// limit makes every Read give at most that many bytes, as a pipe does, so
// that readers can be tested on short reads.
#pragma once

#include <cstddef>
#include <string>

#include "platform/byte_source.h"

class CMemorySource : public CByteSource {
public:
    static constexpr std::size_t kNoChunkLimit = static_cast<std::size_t>(-1);

    explicit CMemorySource(std::string bytes, std::size_t chunkLimit = kNoChunkLimit);
    CMemorySource(const char* data, std::size_t size, std::size_t chunkLimit = kNoChunkLimit);

    std::size_t Read(char* buffer, std::size_t size) override;

private:
    std::string m_strBytes;
    std::size_t m_nPos = 0;
    std::size_t m_nChunkLimit;
};
