/*
 * Decodes zstd and skippable frames with one libzstd streaming context that is reused from frame
 * to frame. LookAt judges from the magic number whether a frame begins, Begin readies the context
 * for it, and each Decode makes one ZSTD_decompressStream call and reports the bytes used, the
 * bytes written and how the frame stands. If the context could not be created, Begin does nothing
 * and Decode refuses.
 */
#include "platform/zstd_codec.h"

#include <zstd.h>
#include <zstd_errors.h>

struct CZstdCodec::Context {
    Context() : stream(ZSTD_createDStream()) {
        if (stream != nullptr) ZSTD_DCtx_setParameter(stream, ZSTD_d_windowLogMax, kMaxWindowLog);
    }
    ~Context() { ZSTD_freeDStream(stream); }
    ZSTD_DStream* stream;
};

CZstdCodec::CZstdCodec() : m_pContext(std::make_unique<Context>()) {}

// Defined here because unique_ptr needs the complete Context to delete it.
CZstdCodec::~CZstdCodec() = default;

bool CZstdCodec::IsFrameStart(std::string_view bytes) {
    if (bytes.size() < 4) return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    // Little-endian: 28 b5 2f fd becomes 0xFD2FB528. Without the cast to unsigned char, a byte
    // such as 0xb5 could be sign-extended and spoil the higher bits.
    const unsigned magic = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    return magic == ZSTD_MAGICNUMBER || (magic & ZSTD_MAGIC_SKIPPABLE_MASK) == ZSTD_MAGIC_SKIPPABLE_START;
}

CCodec::Next CZstdCodec::LookAt(std::string_view bytes, bool atEnd, std::size_t&) const {
    using namespace std::string_view_literals;
    if (bytes.size() >= 4) return IsFrameStart(bytes) ? Next::kUnit : Next::kOther;
    // A skippable frame's magic: its first byte any of 0x50..0x5f.
    if (!bytes.empty() && (static_cast<unsigned char>(bytes[0]) & 0xf0) == 0x50)
        return LookAtSignature(bytes.substr(1), atEnd, "\x2a\x4d\x18"sv);
    return LookAtSignature(bytes, atEnd, "\x28\xb5\x2f\xfd"sv);
}

void CZstdCodec::Begin() {
    // A session-only reset drops the unfinished frame but keeps the parameters, so the window
    // limit set in Context still holds.
    if (m_pContext->stream != nullptr) ZSTD_DCtx_reset(m_pContext->stream, ZSTD_reset_session_only);
}

namespace {

CCodec::Step OutOfMemory() {
    CCodec::Step step;
    step.kind = CCodec::Step::Kind::kRefused;
    step.refusal = "needs more memory than there is";
    return step;
}

}  // namespace

CCodec::Step CZstdCodec::Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize, bool) {
    if (m_pContext->stream == nullptr) return OutOfMemory();
    ZSTD_inBuffer input{in, inSize, 0};
    ZSTD_outBuffer output{out, outSize, 0};
    const std::size_t result = ZSTD_decompressStream(m_pContext->stream, &output, &input);
    Step step;
    // Taken before the result is judged, so that a corrupt or refused frame still reports what was
    // decoded before the fault. Only the out-of-memory return drops these counts.
    step.in = input.pos;
    step.out = output.pos;
    if (ZSTD_isError(result)) {
        if (ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge) {
            step.kind = Step::Kind::kRefused;
            step.refusal = "needs a window of more than 128 MiB";
        } else if (ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation) {
            return OutOfMemory();
        } else {
            step.kind = Step::Kind::kCorrupt;
        }
    } else if (result == 0) {
        // Zero means that the frame is decoded and wholly flushed. A positive result is only a
        // hint that more is to come, and the step keeps its default kind.
        step.kind = Step::Kind::kUnitEnd;
    }
    return step;
}
