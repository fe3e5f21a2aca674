/*
 * Chooses a decoder from the first bytes of the input and puts it between the input and the
 * reader. MakeDecoder gives either a zstd source that works on several threads or a codec from
 * MakeCodec behind a read-ahead source; CDecodedInput then points m_pBytes at a head over the
 * decoded bytes. Where no decoder is made, m_pBytes stays on the input itself.
 */
#include "platform/decoded_input.h"

#include <algorithm>
#include <utility>

#include "platform/decoding_source.h"
#include "platform/read_ahead_source.h"
#if MOVETRACE_WITH_ZSTD
#include "platform/zstd_codec.h"
#include "platform/zstd_frames_source.h"
#endif
#if MOVETRACE_WITH_GZIP
#include "platform/gzip_codec.h"
#endif
#if MOVETRACE_WITH_BZIP2
#include "platform/bzip2_codec.h"
#endif
#if MOVETRACE_WITH_XZ
#include "platform/xz_codec.h"
#endif

namespace {

// The threads that decode zstd frames for a run on this many: one keeps up
// with several that read.
[[maybe_unused]] int DecodingThreads(int threads) { return std::clamp(threads / 8, 2, 8); }

}  // namespace

// Only the xz codec uses `threads`; the cast avoids an unused parameter warning in builds without
// it.
std::unique_ptr<CCodec> MakeCodec(Compression format, int threads) {
    (void)threads;
    switch (format) {
        case Compression::kZstd:
#if MOVETRACE_WITH_ZSTD
            return std::make_unique<CZstdCodec>();
#else
            break;
#endif
        case Compression::kGzip:
#if MOVETRACE_WITH_GZIP
            return MakeGzipCodec();
#else
            break;
#endif
        case Compression::kBzip2:
#if MOVETRACE_WITH_BZIP2
            return std::make_unique<CBzip2Codec>();
#else
            break;
#endif
        case Compression::kXz:
#if MOVETRACE_WITH_XZ
            return std::make_unique<CXzCodec>(threads);
#else
            break;
#endif
        case Compression::kNone:
            break;
    }
    return nullptr;
}

std::unique_ptr<CStoppableSource> MakeDecoder(CByteSource* input, Compression format, int threads) {
#if MOVETRACE_WITH_ZSTD
    // A run on 4 threads decodes on 2 (4 / 8 is 0, raised to 2), one on 32 decodes on 4, and from
    // 64 on it is 8.
    if (format == Compression::kZstd && threads > 1)
        return std::make_unique<CZstdFramesSource>(input, CZstdFramesSource::SettingsFor(DecodingThreads(threads)));
#endif
    std::unique_ptr<CCodec> codec = MakeCodec(format, format == Compression::kXz ? threads : 1);
    if (codec == nullptr) return nullptr;
    return std::make_unique<CReadAheadSource>(std::make_unique<CDecodingSource>(input, std::move(codec)));
}

CDecodedInput::CDecodedInput(CHeadSource* input, int threads, CompressionSet formats) : m_pBytes(input) {
    const Compression format = CompressionOf(input->ReadHead());
    if (format == Compression::kNone || !formats.Has(format)) return;
    m_pDecoder = MakeDecoder(input, format, threads);
    if (m_pDecoder == nullptr) return;
    // Set only once a decoder exists, so Decoded tells kNone whenever the input is read as it
    // stands.
    m_format = format;
    // The head keeps a bare pointer to the decoder; being declared after it, it is destroyed
    // first.
    m_pDecodedHead = std::make_unique<CHeadSource>(m_pDecoder.get());
    m_pBytes = m_pDecodedHead.get();
}

CDecodedInput::~CDecodedInput() { Stop(); }

bool CDecodedInput::Stop() { return m_pDecoder != nullptr && m_pDecoder->Stop(); }
