// Fuzz target: arbitrary bytes as compressed input, through the decoder of
// the format that their first bytes tell (where the build has it). Every
// decoder ends cleanly, never by a crash or a hang, with the bytes it gave
// and the end or one of its own failures (the input's is not possible:
// memory never fails to read). The source that decodes ahead of the reader
// gives what the plain decoding source gives and the same failure (less
// the bytes it kept back for a check that failed); for zstd the source that
// decodes frames on several threads gives what the source that decodes
// ahead gives, by the same rule. The bytes decoded are bounded, so that a
// small input that decodes to gigabytes stays quick.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/compression.h"
#include "platform/decoded_input.h"
#include "platform/decoding_source.h"
#include "platform/read_ahead_source.h"
#include "test_support/memory_source.h"
#if MOVETRACE_WITH_ZSTD
#include "platform/zstd_frames_source.h"
#endif

namespace {

constexpr std::size_t kMostDecoded = 4 << 20;

struct Decoded {
    std::string bytes;
    std::string error;
    bool whole = true;  // read to the end, under the bound
};

Decoded ReadAll(CByteSource& source) {
    Decoded run;
    char buffer[16384];
    for (std::size_t n; (n = source.Read(buffer, sizeof buffer)) != 0;) {
        run.bytes.append(buffer, n);
        if (run.bytes.size() > kMostDecoded) {
            run.whole = false;
            return run;
        }
    }
    run.error = source.GetError();
    if (source.HasError() == run.error.empty()) std::abort();
    return run;
}

// One of the decoder's own failures, for the format and unit.
bool IsDecoderFailure(const std::string& error, Compression format) {
    const std::string name(CompressionName(format));
    for (const char* unit : {"frame", "member", "stream"}) {
        const std::string u = unit;
        if (error.starts_with("corrupt " + name + " data in the " + u + " at byte ") ||
            error.starts_with("truncated " + name + " data: the file ends inside the " + u + " at byte ") ||
            error.starts_with("unexpected data after the " + name + " " + u + "s at byte ") ||
            error.starts_with("the " + name + " " + u + " at byte "))
            return true;
    }
    return false;
}

const CDecodedBlocks::Limits kSmallLimits{512, 2048, 4096};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Compression format = CompressionOf(std::string_view(bytes).substr(0, 8));
    if (format == Compression::kNone || !BuiltInCompressions().Has(format)) return 0;
    const std::size_t chunk = size > 0 ? 1 + data[size - 1] % 64 : 1;

    CMemorySource plainInput(bytes, chunk);
    CDecodingSource plain(&plainInput, MakeCodec(format));
    const Decoded expected = ReadAll(plain);
    if (!expected.error.empty() && !IsDecoderFailure(expected.error, format)) std::abort();

    for (const CDecodedBlocks::Limits& limits : {CReadAheadSource::DefaultLimits(), kSmallLimits}) {
        CMemorySource input(bytes, chunk);
        CReadAheadSource ahead(std::make_unique<CDecodingSource>(&input, MakeCodec(format)), limits);
        const Decoded run = ReadAll(ahead);
        if (ahead.Stop()) std::abort();
        if (!run.whole || !expected.whole) continue;
        // The same decoder's bytes. Where a check fails, the bytes before
        // the fault, less those kept back; beyond the hold, the corrupt
        // data's bytes decoded before the fault was seen, as many as the
        // reads made then (so one is a prefix of the other).
        if (run.error != expected.error) std::abort();
        if (run.error.empty() && run.bytes != expected.bytes) std::abort();
        if (!expected.bytes.starts_with(run.bytes) && !run.bytes.starts_with(expected.bytes)) std::abort();
#if MOVETRACE_WITH_ZSTD
        if (format == Compression::kZstd) {
            CZstdFramesSource::Settings settings = CZstdFramesSource::SettingsFor(2);
            settings.limits = limits;
            settings.maxFrame = size % 2 == 0 ? 1024 : settings.maxFrame;
            CMemorySource framesInput(bytes, chunk);
            CZstdFramesSource frames(&framesInput, settings);
            const Decoded parallel = ReadAll(frames);
            if (frames.Stop()) std::abort();
            if (!parallel.whole) continue;
            // The same fault. Of a frame larger than the hold that fails, the
            // bytes given before the fault are those libzstd had reported by
            // then: it drops what it wrote in the call that finds the fault,
            // and the calls are cut otherwise here (a frame cut from the
            // input is decoded from memory whole, the rest as it is read).
            if (parallel.error != run.error) std::abort();
            if (run.error.empty() && parallel.bytes != run.bytes) std::abort();
            if (!parallel.bytes.starts_with(run.bytes) && !run.bytes.starts_with(parallel.bytes)) std::abort();
        }
#endif
    }
    return 0;
}
