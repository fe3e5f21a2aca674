// FailingSource: a byte source for tests that serves its bytes in short
// reads, as a pipe does, and then fails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/byte_source.h"

// Serves its bytes in chunks of at most chunkSize, then fails with the reason.
class FailingSource : public CByteSource {
public:
    FailingSource(std::string bytes, std::size_t chunkSize, std::string reason)
        : m_strBytes(std::move(bytes)), m_nChunk(chunkSize), m_strReason(std::move(reason)) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        if (HasError()) return 0;
        if (m_nPos == m_strBytes.size()) {
            SetError(m_strReason);
            return 0;
        }
        const std::size_t n = std::min({size, m_nChunk, m_strBytes.size() - m_nPos});
        m_strBytes.copy(buffer, n, m_nPos);
        m_nPos += n;
        return n;
    }

private:
    std::string m_strBytes;
    std::size_t m_nPos = 0;
    std::size_t m_nChunk;
    std::string m_strReason;
};
