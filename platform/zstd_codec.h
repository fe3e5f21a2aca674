// CZstdCodec: zstd frames and skippable frames (libzstd), for
// CDecodingSource. A frame's checksum, where it has one, is checked at its
// end. A frame that asks for a window of more than 128 MiB is refused, so
// that no input can make the decoder take more memory than that.
#pragma once

#include <memory>

#include "platform/codec.h"

class CZstdCodec : public CCodec {
public:
    static constexpr int kMaxWindowLog = 27;  // 128 MiB

    CZstdCodec();
    ~CZstdCodec() override;

    Compression Format() const override { return Compression::kZstd; }
    std::string_view UnitName() const override { return "frame"; }
    Next LookAt(std::string_view bytes, bool atEnd, std::size_t& padding) const override;
    void Begin() override;
    Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize, bool inputEnds) override;

    // Whether the bytes begin a zstd frame or skippable frame (4 bytes at least).
    static bool IsFrameStart(std::string_view bytes);

private:
    struct Context;
    std::unique_ptr<Context> m_pContext;
};
