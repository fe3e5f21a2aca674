// CInputFile: a file opened read-only by name and read to its end.
//
// Anything that can be opened for reading serves, as long as it is not a
// directory: regular files of any size (offsets are 64-bit), and pipes, FIFOs
// and character devices (/dev/stdin, <(zcat games.pgn.gz)). Nothing asks for a
// length: the end is where read() gives 0. An interrupted read is retried; any
// other failure of read() is kept as the error of the source (see CByteSource)
// and is never taken for the end of the file.
#pragma once

#include <cstddef>
#include <string>

#include "platform/byte_source.h"

class CInputFile : public CByteSource {
public:
    CInputFile() = default;
    ~CInputFile() override;

    // Opens the file, closing any file opened before. False when it cannot be
    // opened or is a directory; GetError then gives the reason.
    bool Open(const std::string& name);

    std::size_t Read(char* buffer, std::size_t size) override;

private:
    void Close();

    int m_nFd = -1;
    bool m_bAtEnd = false;
};
