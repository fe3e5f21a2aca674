/*
 * Serves an owned string front to back, m_nPos counting the bytes given.
 */
#include "test_support/memory_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

// A limit of 0 becomes 1, or Read would return 0 before the end.
CMemorySource::CMemorySource(std::string bytes, std::size_t chunkLimit)
    : m_strBytes(std::move(bytes)), m_nChunkLimit(std::max<std::size_t>(chunkLimit, 1)) {}

// `data` may be null when `size` is 0.
CMemorySource::CMemorySource(const char* data, std::size_t size, std::size_t chunkLimit)
    : CMemorySource(size > 0 ? std::string(data, size) : std::string(), chunkLimit) {}

std::size_t CMemorySource::Read(char* buffer, std::size_t size) {
    // With a limit of 5, 12 bytes come as 5, 5, 2, then 0.
    const std::size_t n = std::min({size, m_nChunkLimit, m_strBytes.size() - m_nPos});
    if (n > 0) std::memcpy(buffer, m_strBytes.data() + m_nPos, n);
    m_nPos += n;
    return n;
}
