// CHeadSource: another byte source passed through unchanged, with a copy of
// its first bytes kept, so that what the input begins with can be looked at
// after it has been read (a compressed file is told by its first bytes).
//
// Every Read is handed on to the source. While the head is incomplete, a short
// read of the source is topped up with further reads into the same buffer (a
// pipe may hand the first bytes over in pieces), so that the head is whole
// once kHeadSize bytes have been asked for, unless the input is shorter. A
// failure of the source becomes this source's own when a Read gives 0.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/byte_source.h"

class CHeadSource : public CByteSource {
public:
    static constexpr std::size_t kHeadSize = 8;

    // The source is not owned and must outlive this one.
    explicit CHeadSource(CByteSource* source) : m_pSource(source) {}

    std::size_t Read(char* buffer, std::size_t size) override;

    // The first bytes of the input read so far: kHeadSize of them, or all of
    // the input when it is shorter.
    std::string_view GetHead() const { return {m_aHead, m_nHead}; }

private:
    CByteSource* m_pSource;
    char m_aHead[kHeadSize] = {};
    std::size_t m_nHead = 0;
};
