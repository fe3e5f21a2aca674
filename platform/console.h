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

#include <cstring>
#include <memory>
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
        if (line.size() >= kCapacity - m_nUsed) {
            WriteLongLine(line);
            return;
        }
        std::memcpy(m_pBuffer.get() + m_nUsed, line.data(), line.size());
        m_nUsed += line.size();
        m_pBuffer[m_nUsed++] = '\n';
        if (m_bLineMode || m_nUsed >= kBufferSize) Flush();
    }

    // Writing a line in place: BeginLine gives room for at most maxLength
    // (up to kMaxLineInPlace) characters, the caller writes the line there and
    // passes its end to EndLine, which adds the newline. What is written
    // while standard output is not usable is dropped.
    static constexpr std::size_t kMaxLineInPlace = 4096;
    char* BeginLine(std::size_t maxLength) {
        if (maxLength >= kCapacity - m_nUsed) Flush();
        return m_pBuffer.get() + m_nUsed;
    }
    void EndLine(char* end) {
        if (m_state != kOk) return;
        m_nUsed = static_cast<std::size_t>(end - m_pBuffer.get());
        m_pBuffer[m_nUsed++] = '\n';
        if (m_bLineMode || m_nUsed >= kBufferSize) Flush();
    }

    // Flushes standard output, then writes the text and a newline to standard error.
    void WriteError(std::string_view text);
    // The text of the message written last to standard error, without its
    // newline; empty before the first.
    std::string_view GetLastMessage() const;

    // Writes out what is pending; false when standard output is not usable.
    bool Flush();

    bool IsOk() const { return m_state == kOk; }
    bool IsBroken() const { return m_state == kBroken; }
    bool HasFailed() const { return m_state == kFailed; }
    // The system's reason of a failed write.
    const std::string& GetFailure() const { return m_strFailure; }

private:
    enum State { kOk, kBroken, kFailed };
    // Output is written once this much is pending; the buffer has room for
    // one more line written in place beyond it.
    static constexpr std::size_t kBufferSize = 1 << 16;
    static constexpr std::size_t kCapacity = kBufferSize + kMaxLineInPlace + 1;

    // A line that does not fit in the room left: what is pending goes out
    // first, then the line.
    void WriteLongLine(std::string_view line);
    // Takes the result of a write (0 or an errno) into the state.
    bool Report(int error);

    int m_nOutFd;
    int m_nErrFd;
    bool m_bLineMode;
    State m_state = kOk;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nUsed = 0;
    std::string m_strFailure;
    std::string m_strErrorLine;  // the last message and its newline
};
