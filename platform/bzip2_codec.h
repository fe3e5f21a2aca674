// CBzip2Codec: bzip2 streams (libbz2), for CDecodingSource; each block is
// checked by its CRC, and the stream by its combined CRC at its end.
#pragma once

#include <memory>

#include "platform/codec.h"

class CBzip2Codec : public CCodec {
public:
    CBzip2Codec();
    ~CBzip2Codec() override;

    Compression Format() const override { return Compression::kBzip2; }
    std::string_view UnitName() const override { return "stream"; }
    Next LookAt(std::string_view bytes, bool atEnd, std::size_t& padding) const override;
    void Begin() override;
    Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize, bool inputEnds) override;

private:
    struct Stream;
    std::unique_ptr<Stream> m_pStream;
};
