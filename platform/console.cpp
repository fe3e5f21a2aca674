#include "platform/console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Writes everything, retrying on interruption; returns 0 or the errno.
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

CConsole::CConsole(int outFd, int errFd)
    : m_nOutFd(outFd), m_nErrFd(errFd), m_bLineMode(::isatty(outFd) == 1), m_pBuffer(new char[kCapacity]) {}

CConsole::~CConsole() { Flush(); }

bool CConsole::Flush() {
    const std::size_t pending = m_nUsed;
    m_nUsed = 0;
    if (m_state != kOk) return false;
    if (pending == 0) return true;
    return Report(WriteAll(m_nOutFd, m_pBuffer.get(), pending));
}

bool CConsole::Report(int error) {
    if (error == 0) return true;
    if (error == EPIPE) {
        m_state = kBroken;
    } else {
        m_state = kFailed;
        m_strFailure = std::strerror(error);
    }
    return false;
}

void CConsole::WriteLongLine(std::string_view line) {
    if (!Flush()) return;
    if (line.size() < kCapacity) {
        WriteLine(line);
        return;
    }
    if (!Report(WriteAll(m_nOutFd, line.data(), line.size()))) return;
    Report(WriteAll(m_nOutFd, "\n", 1));
}

void CConsole::WriteError(std::string_view text) {
    Flush();
    m_strErrorLine.assign(text);
    m_strErrorLine += '\n';
    WriteAll(m_nErrFd, m_strErrorLine.data(), m_strErrorLine.size());
}

std::string_view CConsole::GetLastMessage() const {
    std::string_view line = m_strErrorLine;
    if (!line.empty()) line.remove_suffix(1);
    return line;
}
