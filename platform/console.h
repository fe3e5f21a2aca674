// CConsole: standard output and standard error with the ordering rules of the
// program.
//
// Position lines go to standard output: flushed line by line when it is a
// terminal, written through a large buffer otherwise. Standard error is written
// at once, and first flushes whatever is pending on standard output, so that
// both streams keep their order.
//
// A failed write is remembered and every later write to standard output is
// dropped: a reader that went away (EPIPE) is a quiet end, any other error is
// a failure that the caller reports.
#pragma once

#include <string>
#include <string_view>

class CConsole {
public:
    CConsole(int outFd, int errFd);
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Appends the line and a newline to standard output.
    void WriteLine(std::string_view line) {
        if (m_state != kOk) return;
        m_buffer.append(line);
        m_buffer += '\n';
        if (m_bLineMode || m_buffer.size() >= kBufferSize) Flush();
    }

    // Flushes standard output, then writes the text and a newline to standard error.
    void WriteError(std::string_view text);

    // Writes out what is pending; false when standard output is not usable.
    bool Flush();

    bool IsOk() const { return m_state == kOk; }
    bool IsBroken() const { return m_state == kBroken; }
    bool HasFailed() const { return m_state == kFailed; }
    // The system's reason of a failed write.
    const std::string& GetFailure() const { return m_strFailure; }

private:
    enum State { kOk, kBroken, kFailed };
    static constexpr std::size_t kBufferSize = 1 << 16;

    int m_nOutFd;
    int m_nErrFd;
    bool m_bLineMode;
    State m_state = kOk;
    std::string m_buffer;
    std::string m_strFailure;
};
