// CByteSource: a read-only sequence of bytes, read front to back.
//
// Read fills a buffer with the next bytes and says how many it gave. It gives
// 0 at the end of the input and after a failed read; HasError tells the two
// apart, and GetError gives the system's reason of the failure. A failure is
// final: every later Read gives 0.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

class CByteSource {
public:
    CByteSource() = default;
    virtual ~CByteSource() = default;
    CByteSource(const CByteSource&) = delete;
    CByteSource& operator=(const CByteSource&) = delete;

    // Up to size bytes into buffer; the count given, 0 at the end or on error.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;

    bool HasError() const { return m_bError; }
    // The reason of the failure, empty while there is none.
    const std::string& GetError() const { return m_strError; }

protected:
    void SetError(std::string reason) {
        m_bError = true;
        m_strError = std::move(reason);
    }
    void ClearError() {
        m_bError = false;
        m_strError.clear();
    }

private:
    bool m_bError = false;
    std::string m_strError;
};
