// The gzip codecs: gzip members (RFC 1952) for CDecodingSource, each
// checked at its end by its CRC-32 and length. Two inflaters do the work:
// ISA-L's igzip, several times faster, and zlib's; MakeGzipCodec gives the
// fastest this build has.
#pragma once

#include <memory>

#include "platform/codec.h"

class CGzipCodec : public CCodec {
public:
    Compression Format() const override { return Compression::kGzip; }
    std::string_view UnitName() const override { return "member"; }
    Next LookAt(std::string_view bytes, bool atEnd, std::size_t&) const override {
        return LookAtSignature(bytes, atEnd, "\x1f\x8b");
    }
};

enum class GzipInflater { kIsal, kZlib };

// The codec of each inflater, defined where the build has its library.
std::unique_ptr<CCodec> MakeIsalGzipCodec();
std::unique_ptr<CCodec> MakeZlibGzipCodec();

// Whether this build has the inflater.
bool HasGzipInflater(GzipInflater inflater);
// The codec with this inflater (null where the build has none such).
std::unique_ptr<CCodec> MakeGzipCodec(GzipInflater inflater);
// The codec with the fastest inflater of the build (null where it has none).
std::unique_ptr<CCodec> MakeGzipCodec();
