/*
 * Decodes bzip2 data through libbz2, one stream at a time. LookAt recognises the signature, Begin
 * replaces the decoder with a new one, and each Decode call advances it as far as the given input
 * and output allow. Begin must come before Decode, since both work on the one decoder behind
 * m_pStream.
 */
#include "platform/bzip2_codec.h"

#include <bzlib.h>

#include <algorithm>
#include <limits>

struct CBzip2Codec::Stream {
    ~Stream() { End(); }
    // The flag makes a second call harmless: Begin and the destructor may both come here, and
    // libbz2 is told to end a decoder once.
    void End() {
        if (started) BZ2_bzDecompressEnd(&stream);
        started = false;
    }
    bz_stream stream{};
    bool started = false;
};

CBzip2Codec::CBzip2Codec() : m_pStream(std::make_unique<Stream>()) {}

CBzip2Codec::~CBzip2Codec() = default;

CCodec::Next CBzip2Codec::LookAt(std::string_view bytes, bool atEnd, std::size_t&) const {
    return LookAtSignature(bytes, atEnd, "BZh");
}

void CBzip2Codec::Begin() {
    // Each stream has a decoder of its own: libbz2 ends one at the stream's end.
    m_pStream->End();
    m_pStream->stream = bz_stream{};
    // A failed initialisation is not reported here: started stays false, and the next Decode
    // answers kRefused.
    m_pStream->started = BZ2_bzDecompressInit(&m_pStream->stream, 0, 0) == BZ_OK;
}

CCodec::Step CBzip2Codec::Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize, bool) {
    Step step;
    if (!m_pStream->started) {
        step.kind = Step::Kind::kRefused;
        step.refusal = "needs more memory than there is";
        return step;
    }
    // libbz2 counts in unsigned, so a larger size is cut to that range; step.in and step.out tell
    // the caller how far the call got.
    constexpr std::size_t kMax = std::numeric_limits<unsigned>::max();
    const auto inGiven = static_cast<unsigned>(std::min(inSize, kMax));
    const auto outGiven = static_cast<unsigned>(std::min(outSize, kMax));
    bz_stream& stream = m_pStream->stream;
    stream.next_in = const_cast<char*>(in);
    stream.avail_in = inGiven;
    stream.next_out = out;
    stream.avail_out = outGiven;
    const int result = BZ2_bzDecompress(&stream);
    step.in = inGiven - stream.avail_in;
    step.out = outGiven - stream.avail_out;
    if (result == BZ_STREAM_END) {
        step.kind = Step::Kind::kUnitEnd;
    } else if (result == BZ_MEM_ERROR) {
        step.kind = Step::Kind::kRefused;
        step.refusal = "needs more memory than there is";
    } else if (result != BZ_OK) {
        step.kind = Step::Kind::kCorrupt;
    }
    return step;
}
