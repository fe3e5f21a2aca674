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
    : m_nOutFd(outFd), m_nErrFd(errFd), m_bLineMode(::isatty(outFd) == 1) {
    m_buffer.reserve(kBufferSize + 4096);
}

CConsole::~CConsole() { Flush(); }

bool CConsole::Flush() {
    if (m_state != kOk) {
        m_buffer.clear();
        return false;
    }
    if (m_buffer.empty()) return true;
    const int error = WriteAll(m_nOutFd, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    if (error == 0) return true;
    if (error == EPIPE) {
        m_state = kBroken;
    } else {
        m_state = kFailed;
        m_strFailure = std::strerror(error);
    }
    return false;
}

void CConsole::WriteError(std::string_view text) {
    Flush();
    std::string line(text);
    line += '\n';
    WriteAll(m_nErrFd, line.data(), line.size());
}
