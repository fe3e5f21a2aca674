// The gzip codec on ISA-L's igzip.
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/gzip_codec.h"

namespace {

class CIsalGzipCodec : public CGzipCodec {
public:
    CIsalGzipCodec() : m_pState(std::make_unique<inflate_state>()) { isal_inflate_init(m_pState.get()); }

    void Begin() override {
        isal_inflate_reset(m_pState.get());
        // ISAL_GZIP has igzip read the member's header and check its trailer itself, so Decode is
        // given the member whole, from its first byte.
        m_pState->crc_flag = ISAL_GZIP;
    }

    Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize, bool) override {
        constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
        inflate_state& state = *m_pState;
        // igzip counts in 32 bits, so a larger size is cut to 4294967295 rather than wrapped; the
        // step's counts tell the caller how much was really used.
        const auto inGiven = static_cast<std::uint32_t>(std::min(inSize, kMax));
        const auto outGiven = static_cast<std::uint32_t>(std::min(outSize, kMax));
        state.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(in));
        state.avail_in = inGiven;
        state.next_out = reinterpret_cast<std::uint8_t*>(out);
        state.avail_out = outGiven;
        const int result = isal_inflate(&state);
        Step step;
        // igzip counts avail_in and avail_out down: 1000 bytes offered with 200 left over means
        // 800 taken. Both are set before the result is looked at, so a corrupt step still reports
        // the bytes decoded ahead of the fault.
        step.in = inGiven - state.avail_in;
        step.out = outGiven - state.avail_out;
        if (result != ISAL_DECOMP_OK)
            step.kind = Step::Kind::kCorrupt;
        else if (state.block_state == ISAL_BLOCK_FINISH)
            step.kind = Step::Kind::kUnitEnd;
        return step;
    }

private:
    std::unique_ptr<inflate_state> m_pState;
};

}  // namespace

std::unique_ptr<CCodec> MakeIsalGzipCodec() { return std::make_unique<CIsalGzipCodec>(); }
