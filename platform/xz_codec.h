// CXzCodec: xz streams (liblzma), for CDecodingSource; each block is checked
// by the check of its stream (CRC-32, CRC-64 or SHA-256) and the stream by
// its index. The stream padding that the format allows between and after
// streams (null bytes, four at a time) is skipped. A stream that needs more
// than 128 MiB of memory to decode is refused. With more than one thread,
// the blocks of a stream that the encoder wrote with their sizes (xz -T) are
// decoded on up to that many threads of liblzma's own, as many as 128 MiB
// allow in all.
#pragma once

#include <memory>

#include "platform/codec.h"

class CXzCodec : public CCodec {
public:
    static constexpr unsigned long long kMemoryLimit = 128ull << 20;

    explicit CXzCodec(int threads = 1);
    ~CXzCodec() override;

    Compression Format() const override { return Compression::kXz; }
    std::string_view UnitName() const override { return "stream"; }
    Next LookAt(std::string_view bytes, bool atEnd, std::size_t& padding) const override;
    void Begin() override;
    bool WantsInputAhead() const override { return m_nThreads > 1; }
    Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize, bool inputEnds) override;

private:
    struct Stream;
    std::unique_ptr<Stream> m_pStream;
    int m_nThreads;
};
