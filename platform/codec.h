// CCodec: the decoder of one compressed format, as CDecodingSource
// (decoding_source.h) drives it: a compressed input is a sequence of units
// (zstd frames, gzip members, bzip2 or xz streams), each decoded from its
// beginning to its end, where it is checked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/compression.h"

class CCodec {
public:
    CCodec() = default;
    virtual ~CCodec() = default;
    CCodec(const CCodec&) = delete;
    CCodec& operator=(const CCodec&) = delete;

    virtual Compression Format() const = 0;
    // What the format calls a unit: "frame", "member", "stream".
    virtual std::string_view UnitName() const = 0;

    // What the bytes that follow a unit (or begin the input) are. kNeedMore
    // asks for more of them, unless the input ends (atEnd), which never
    // gives kNeedMore. kPadding: `padding` bytes that stand between units
    // and are skipped. An input that ends inside a unit's signature ends
    // inside a unit (kUnit, which then fails as cut short).
    enum class Next { kUnit, kPadding, kOther, kNeedMore };
    virtual Next LookAt(std::string_view bytes, bool atEnd, std::size_t& padding) const = 0;

    // LookAt for a unit that begins with `signature`.
    static Next LookAtSignature(std::string_view bytes, bool atEnd, std::string_view signature) {
        if (bytes.size() >= signature.size()) return bytes.starts_with(signature) ? Next::kUnit : Next::kOther;
        if (!signature.starts_with(bytes)) return Next::kOther;
        return atEnd ? Next::kUnit : Next::kNeedMore;
    }

    // Begins a unit at the bytes that LookAt took for one.
    virtual void Begin() = 0;

    // Whether the codec wants input whenever it has taken what it had, also
    // while it still has decoded bytes to give (a decoder on threads of its
    // own, whose threads wait for input else).
    virtual bool WantsInputAhead() const { return false; }

    struct Step {
        enum class Kind {
            kGoing,    // the unit goes on (no progress at all: it needs more input)
            kUnitEnd,  // the unit is decoded to its end and checked; the bytes after it are not taken
            kCorrupt,  // the data are not what the format allows, or fail its check
            kRefused,  // a unit that asks for more than is allowed (`refusal` says what)
        };
        Kind kind = Kind::kGoing;
        std::size_t in = 0;   // the input bytes taken
        std::size_t out = 0;  // the bytes written to the output
        std::string refusal;  // for kRefused: "needs ...", after "the zstd frame at byte N of the file "
    };
    // Decodes from the input into the output, as much as either allows.
    // `inputEnds`: the input given is all there is (a decoder on threads of
    // its own then finishes what it holds).
    virtual Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize, bool inputEnds) = 0;
};
