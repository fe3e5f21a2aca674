// Large files need 64-bit offsets for fstat() also where long is 32-bit.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <system_error>

static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit");

namespace {

std::string Reason(int error) { return std::system_category().message(error); }

// The most that one read() is asked for, well below SSIZE_MAX.
constexpr std::size_t kMaxRead = std::size_t{1} << 30;

}  // namespace

CInputFile::~CInputFile() { Close(); }

void CInputFile::Close() {
    if (m_nFd >= 0) ::close(m_nFd);
    m_nFd = -1;
    m_bAtEnd = false;
}

bool CInputFile::Open(const std::string& name) {
    Close();
    ClearError();
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor out of programs started by exec; O_NOCTTY keeps an opened
        // terminal from becoming the controlling one.
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetError(Reason(errno));
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // The reason is taken before close, which may change errno.
        SetError(Reason(errno));
        ::close(fd);
        return false;
    }
    // A directory can be opened read-only, so it has to be refused here.
    if (S_ISDIR(info.st_mode)) {
        SetError(Reason(EISDIR));
        ::close(fd);
        return false;
    }
    // Stored after the checks, so a failed Open leaves -1 and Read gives 0.
    m_nFd = fd;
    return true;
}

std::size_t CInputFile::Read(char* buffer, std::size_t size) {
    // A size of 0 is answered here, because read would return 0 for it and that is taken for the
    // end below.
    if (m_nFd < 0 || m_bAtEnd || HasError() || size == 0) return 0;
    size = std::min(size, kMaxRead);
    for (;;) {
        const ssize_t n = ::read(m_nFd, buffer, size);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n == 0) {
            // Remembered, so that a terminal is not asked for input again after its end.
            m_bAtEnd = true;
            return 0;
        }
        if (errno == EINTR) continue;
        SetError(Reason(errno));
        return 0;
    }
}
