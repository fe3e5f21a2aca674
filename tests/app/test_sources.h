// Inputs and outputs for the tests of the game loop: a source that fails part
// way, and a temporary file that stands in for an output stream.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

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

// A file standing in for one of the output streams.
class CapturedStream {
public:
    CapturedStream() : m_pFile(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(m_pFile); }
    int Fd() const { return fileno(m_pFile); }
    std::string Text() const {
        std::string text;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(Fd(), buffer, sizeof buffer, at);
            if (n <= 0) return text;
            text.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
    }

private:
    std::FILE* m_pFile;
};
