// The gzip codec on zlib's inflate.
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "platform/gzip_codec.h"

namespace {

// One z_stream serves the codec for its whole life: the constructor allocates its state, Begin
// rewinds it between gzip members, and Decode makes one inflate call and turns its result into a
// Step. When the setup fails, m_bReady stays false and each Decode is a refusal.
class CZlibGzipCodec : public CGzipCodec {
public:
    CZlibGzipCodec() {
        // 16 + 15: the gzip wrapper, a window of up to 32 KiB.
        m_bReady = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK;
    }
    ~CZlibGzipCodec() override {
        if (m_bReady) inflateEnd(&m_stream);
    }

    void Begin() override {
        // The reset keeps the allocated state and the gzip wrapper setting, so a further member
        // needs no new inflateInit2.
        if (m_bReady) inflateReset(&m_stream);
    }

    Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize, bool) override {
        Step step;
        if (!m_bReady) {
            step.kind = Step::Kind::kRefused;
            step.refusal = "needs more memory than there is";
            return step;
        }
        constexpr std::size_t kMax = std::numeric_limits<uInt>::max();
        // zlib counts in uInt, which can be narrower than size_t. A 5 GiB buffer is offered as
        // 4294967295 bytes, and step.in and step.out tell the caller how far that call got.
        const auto inGiven = static_cast<uInt>(std::min(inSize, kMax));
        const auto outGiven = static_cast<uInt>(std::min(outSize, kMax));
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        m_stream.avail_in = inGiven;
        m_stream.next_out = reinterpret_cast<Bytef*>(out);
        m_stream.avail_out = outGiven;
        const int result = inflate(&m_stream, Z_NO_FLUSH);
        step.in = inGiven - m_stream.avail_in;
        step.out = outGiven - m_stream.avail_out;
        if (result == Z_STREAM_END) {
            step.kind = Step::Kind::kUnitEnd;
        } else if (result == Z_MEM_ERROR) {
            step.kind = Step::Kind::kRefused;
            step.refusal = "needs more memory than there is";
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            // Z_BUF_ERROR is kept out of this branch: it only says that inflate could not go on
            // with the bytes or the room it had.
            step.kind = Step::Kind::kCorrupt;
        }
        return step;
    }

private:
    z_stream m_stream{};
    bool m_bReady = false;
};

}  // namespace

std::unique_ptr<CCodec> MakeZlibGzipCodec() { return std::make_unique<CZlibGzipCodec>(); }
