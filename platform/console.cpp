/*
 * Gathers output lines and writes them in large pieces, to a file descriptor or to a sink.
 * WriteLines copies lines into the buffer or, while borrowing, keeps views of them that follow the
 * buffered bytes; Flush sends what is pending in that order. Results of writes to the output
 * descriptor go through Report, and once m_state is no longer kOk, Flush drops what is pending.
 * Long lines and error messages first deal with pending output, so that the order of the text is
 * kept.
 */
#include "platform/console.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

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

// The same for pieces gathered into one write; the pieces are used up.
int WriteAllGathered(int fd, std::vector<iovec>& pieces) {
    std::size_t first = 0;
    while (first < pieces.size()) {
        // One writev takes at most IOV_MAX pieces; the outer loop sends the rest.
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
        ssize_t n = ::writev(fd, pieces.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write may stop inside a piece. With pieces of 5 and 7 bytes and 8 written, the first
        // is passed over, n becomes 3, and the second goes on 3 bytes in with 4 left. Empty pieces
        // are passed over too.
        for (; first < pieces.size() && static_cast<std::size_t>(n) >= pieces[first].iov_len; ++first)
            n -= static_cast<ssize_t>(pieces[first].iov_len);
        if (first < pieces.size()) {
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + n;
            pieces[first].iov_len -= static_cast<std::size_t>(n);
        }
    }
    return 0;
}

}  // namespace

CConsole::CConsole(int outFd, int errFd)
    : m_nOutFd(outFd), m_nErrFd(errFd), m_bLineMode(::isatty(outFd) == 1), m_pBuffer(new char[kCapacity]) {}

CConsole::CConsole(CConsoleSink& sink, bool lineMode)
    : m_nOutFd(-1), m_nErrFd(-1), m_pSink(&sink), m_bLineMode(lineMode), m_pBuffer(new char[kCapacity]) {}

// Views still borrowed are written here, so their memory must last until then.
CConsole::~CConsole() { Flush(); }

bool CConsole::Flush() {
    if (m_nBorrowed != 0) return FlushBorrowed();
    const std::size_t pending = m_nUsed;
    // Emptied before the state is checked, so that after a failure the pending bytes are dropped.
    m_nUsed = 0;
    if (m_state != kOk) return false;
    if (pending == 0) return true;
    Leaving(std::string_view(m_pBuffer.get(), pending));
    if (m_pSink != nullptr) {
        m_pSink->Lines(std::string_view(m_pBuffer.get(), pending));
        return true;
    }
    return Report(WriteOut(m_pBuffer.get(), pending));
}

// A line is appended one by one; the buffer is written out once what is
// pending reaches kBufferSize, at the end of the line that brings it there.
// That line ends at the first newline at or beyond the place where the
// buffer would hold kBufferSize - 1 bytes, so one search finds each write.
std::size_t CConsole::WriteEnd(std::string_view lines, std::size_t pending) {
    // If kBufferSize were 100 with 90 bytes pending, need would be 9: a newline at index 9 gives
    // 10, filling exactly 100, while one at index 8 would leave 99 pending and cause no write.
    const std::size_t need = pending < kBufferSize - 1 ? kBufferSize - 1 - pending : 0;
    if (need >= lines.size()) return 0;
    const void* newline = std::memchr(lines.data() + need, '\n', lines.size() - need);
    return newline == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(newline) - lines.data()) + 1;
}

void CConsole::WriteLines(std::string_view lines) {
    if (m_bBorrowing) {
        BorrowLines(lines);
        return;
    }
    while (!lines.empty() && m_state == kOk) {
        if (m_bLineMode) {
            // Each line must end in a newline: without one, end + 1 would wrap to 0 and the loop
            // would not advance.
            const std::size_t end = lines.find('\n');
            AppendLine(lines.substr(0, end));
            lines.remove_prefix(end + 1);
            continue;
        }
        const std::size_t n = WriteEnd(lines, m_nUsed);
        if (n == 0) {
            std::memcpy(m_pBuffer.get() + m_nUsed, lines.data(), lines.size());
            m_nUsed += lines.size();
            return;
        }
        if (m_nUsed == 0 && m_pSink == nullptr) {
            // The one write that the buffer would make, without the copy.
            Leaving(lines.substr(0, n));
            Report(WriteOut(lines.data(), n));
        } else {
            std::memcpy(m_pBuffer.get() + m_nUsed, lines.data(), n);
            m_nUsed += n;
            Flush();
        }
        lines.remove_prefix(n);
    }
}

void CConsole::BorrowLines(std::string_view lines) {
    while (!lines.empty() && m_state == kOk) {
        // Borrowed bytes count as pending, so writes end at the same lines as when the text is
        // copied.
        const std::size_t n = WriteEnd(lines, m_nUsed + m_nBorrowed);
        if (n == 0) {
            Borrow(lines);
            return;
        }
        Borrow(lines.substr(0, n));
        FlushBorrowed();
        lines.remove_prefix(n);
    }
}

void CConsole::Borrow(std::string_view lines) {
    // The views must stay valid until they are flushed or copied. At the limit the earlier ones
    // are copied into the buffer, which keeps them ahead of this one.
    if (m_borrowed.size() == kMaxBorrowed) TakeBorrowed();
    m_borrowed.push_back(lines);
    m_nBorrowed += lines.size();
}

void CConsole::TakeBorrowed() {
    for (const std::string_view piece : m_borrowed) {
        std::memcpy(m_pBuffer.get() + m_nUsed, piece.data(), piece.size());
        m_nUsed += piece.size();
    }
    m_borrowed.clear();
    m_nBorrowed = 0;
}

bool CConsole::FlushBorrowed() {
    const std::size_t used = m_nUsed;
    m_nUsed = 0;
    std::vector<iovec> pieces;
    pieces.reserve(m_borrowed.size() + 1);
    if (m_state == kOk) {
        if (used != 0) {
            Leaving(std::string_view(m_pBuffer.get(), used));
            pieces.push_back({m_pBuffer.get(), used});
        }
        for (const std::string_view piece : m_borrowed) {
            Leaving(piece);
            pieces.push_back({const_cast<char*>(piece.data()), piece.size()});
        }
    }
    // Forgotten even after a failure, so that no view is kept past this call; the iovecs still
    // point at the bytes for the write below.
    m_borrowed.clear();
    m_nBorrowed = 0;
    if (m_state != kOk) return false;
    return Report(WriteOutGathered(pieces));
}

int CConsole::WriteOut(const char* data, std::size_t size) {
    if (m_pHook == nullptr) return WriteAll(m_nOutFd, data, size);
    int error = 0;
    // The hook must run the function before it returns, as it refers to locals here. If it is not
    // run, error stays 0 and counts as success.
    m_pHook->WriteOutput([&] { error = WriteAll(m_nOutFd, data, size); });
    return error;
}

int CConsole::WriteOutGathered(std::vector<iovec>& pieces) {
    if (m_pHook == nullptr) return WriteAllGathered(m_nOutFd, pieces);
    int error = 0;
    m_pHook->WriteOutput([&] { error = WriteAllGathered(m_nOutFd, pieces); });
    return error;
}

bool CConsole::Report(int error) {
    if (error == 0) return true;
    // EPIPE means that the reader has gone: it gets a state of its own and no failure text.
    if (error == EPIPE) {
        m_state = kBroken;
        if (m_pHook != nullptr) m_pHook->OutputClosed();
    } else {
        m_state = kFailed;
        m_strFailure = std::strerror(error);
    }
    return false;
}

void CConsole::WriteLongLine(std::string_view line) {
    if (m_nBorrowed != 0) TakeBorrowed();
    if (m_pSink != nullptr) {
        Flush();
        Leaving(line);
        Leaving("\n");
        m_pSink->LongLine(line);
        return;
    }
    // The strict comparison leaves room for the newline: with 10 bytes free, a line of 9 fits and
    // one of 10 does not.
    if (line.size() < kCapacity - m_nUsed) {
        AppendLine(line);
        return;
    }
    if (!Flush()) return;
    if (line.size() < kCapacity) {
        AppendLine(line);
        return;
    }
    // A line that not even the empty buffer can hold is written straight from the caller's memory,
    // then its newline if that succeeded.
    Leaving(line);
    Leaving("\n");
    if (!Report(WriteOut(line.data(), line.size()))) return;
    Report(WriteOut("\n", 1));
}

void CConsole::WriteError(std::string_view text) {
    // Pending output goes first, so that the message follows it; the message is sent even when
    // this flush fails.
    Flush();
    if (m_pSink != nullptr) {
        m_pSink->Message(text);
        return;
    }
    // Text and newline are joined so that one write can carry both.
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line += '\n';
    const auto write = [&] { WriteAll(m_nErrFd, line.data(), line.size()); };
    if (m_pHook != nullptr)
        m_pHook->WriteMessage(write);
    else
        write();
}
