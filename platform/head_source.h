// CHeadSource: another byte source passed through unchanged, with its first
// bytes kept, so that what the input begins with can be looked at (a
// compressed file is told by its first bytes).
//
// The head is read first, before anything else is given: by ReadHead, or
// else by the first Read. Short reads of the source are topped up until it
// is whole (a pipe may hand the first bytes over a few at a time), unless
// the input is shorter. The first Read gives the head; the Reads after it
// are handed on to the source. A failure of the source becomes this
// source's own when a Read gives 0.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/byte_source.h"

class CHeadSource : public CByteSource {
public:
    static constexpr std::size_t kHeadSize = 8;

    // The source is not owned and must outlive this one.
    explicit CHeadSource(CByteSource* source) : m_pSource(source) {}

    // The first kHeadSize bytes of the input, or all of a shorter input;
    // read now when nothing has been read yet.
    std::string_view ReadHead();

    std::size_t Read(char* buffer, std::size_t size) override;

    // The first bytes of the input read so far: the whole head once
    // anything has been read, empty before.
    std::string_view GetHead() const { return {m_aHead, m_nHead}; }

private:
    CByteSource* m_pSource;
    char m_aHead[kHeadSize] = {};
    std::size_t m_nHead = 0;
    bool m_bHeadRead = false;
    bool m_bSourceEnded = false;  // the source gave 0 while the head was read
    std::size_t m_nGiven = 0;     // the bytes of the head given so far
};
