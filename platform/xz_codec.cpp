/*
 * Decodes xz streams with liblzma, one for each Begin. LookAt tells padding from the start of a
 * stream, Begin sets the decoder up, and Decode runs it a step at a time. Begin returns nothing:
 * its result waits in the stream's state until Decode turns a failure into a refusal.
 */
#include "platform/xz_codec.h"

#include <lzma.h>

#include <algorithm>

namespace {

using namespace std::string_view_literals;

}  // namespace

struct CXzCodec::Stream {
    ~Stream() { lzma_end(&stream); }
    lzma_stream stream = LZMA_STREAM_INIT;
    // Starts as an error, so Decode without a Begin refuses instead of running a decoder that was
    // not set up.
    lzma_ret started = LZMA_PROG_ERROR;
};

CXzCodec::CXzCodec(int threads) : m_pStream(std::make_unique<Stream>()), m_nThreads(std::max(threads, 1)) {}

CXzCodec::~CXzCodec() = default;

CCodec::Next CXzCodec::LookAt(std::string_view bytes, bool atEnd, std::size_t& padding) const {
    // In two parts because the hex escape would take the 7 as another digit; the sv suffix keeps
    // the zero byte at the end.
    constexpr std::string_view kMagic =
        "\xfd"
        "7zXZ\0"sv;
    if (!bytes.empty() && bytes[0] == '\0') {
        // Padding in xz comes in groups of four zero bytes, so fewer at the end of the input are
        // something else.
        if (bytes.size() < 4) return atEnd ? Next::kOther : Next::kNeedMore;
        if (bytes.substr(0, 4) != "\0\0\0\0"sv) return Next::kOther;
        padding = 4;
        return Next::kPadding;
    }
    return LookAtSignature(bytes, atEnd, kMagic);
}

void CXzCodec::Begin() {
    // One stream at a time: the codec tells where each ends, and skips the
    // padding after it itself.
    lzma_stream& stream = m_pStream->stream;
    if (m_nThreads > 1) {
        lzma_mt options{};
        options.threads = static_cast<std::uint32_t>(m_nThreads);
        options.timeout = 0;
        // What the threads may hold in all: beyond it, fewer decode.
        options.memlimit_threading = kMemoryLimit;
        options.memlimit_stop = kMemoryLimit;
        m_pStream->started = lzma_stream_decoder_mt(&stream, &options);
    } else {
        m_pStream->started = lzma_stream_decoder(&stream, kMemoryLimit, 0);
    }
}

CCodec::Step CXzCodec::Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize, bool inputEnds) {
    Step step;
    if (m_pStream->started != LZMA_OK) {
        step.kind = Step::Kind::kRefused;
        step.refusal = "needs more memory than there is";
        return step;
    }
    lzma_stream& stream = m_pStream->stream;
    stream.next_in = reinterpret_cast<const std::uint8_t*>(in);
    stream.avail_in = inSize;
    stream.next_out = reinterpret_cast<std::uint8_t*>(out);
    stream.avail_out = outSize;
    const lzma_ret result = lzma_code(&stream, inputEnds ? LZMA_FINISH : LZMA_RUN);
    // The library counts avail_in and avail_out down, so with 4096 bytes given and 96 left, 4000
    // were taken. Both are set for every result, failures included.
    step.in = inSize - stream.avail_in;
    step.out = outSize - stream.avail_out;
    switch (result) {
        case LZMA_STREAM_END:
            step.kind = Step::Kind::kUnitEnd;
            break;
        case LZMA_OK:
        case LZMA_BUF_ERROR:  // no progress: more input is wanted
            break;
        case LZMA_MEMLIMIT_ERROR:
            step.kind = Step::Kind::kRefused;
            step.refusal = "needs more than 128 MiB of memory";
            break;
        case LZMA_MEM_ERROR:
            step.kind = Step::Kind::kRefused;
            step.refusal = "needs more memory than there is";
            break;
        default:
            step.kind = Step::Kind::kCorrupt;
            break;
    }
    return step;
}
