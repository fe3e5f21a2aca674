// Inputs and outputs for the tests of the game loop: a source that fails part
// way (failing_source.h), and a temporary file that stands in for an output
// stream.
#pragma once

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <string>

#include "failing_source.h"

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
