/*
 * Picks a gzip codec by what MOVETRACE_WITH_ISAL and MOVETRACE_WITH_ZLIB compiled in. Asking for
 * an inflater left out of the build breaks out of the switch to a null codec.
 */
#include "platform/gzip_codec.h"

bool HasGzipInflater(GzipInflater inflater) {
    switch (inflater) {
        case GzipInflater::kIsal:
            return MOVETRACE_WITH_ISAL;
        case GzipInflater::kZlib:
            return MOVETRACE_WITH_ZLIB;
    }
    return false;
}

std::unique_ptr<CCodec> MakeGzipCodec(GzipInflater inflater) {
    switch (inflater) {
        case GzipInflater::kIsal:
#if MOVETRACE_WITH_ISAL
            return MakeIsalGzipCodec();
#else
            break;
#endif
        case GzipInflater::kZlib:
#if MOVETRACE_WITH_ZLIB
            return MakeZlibGzipCodec();
#else
            break;
#endif
    }
    return nullptr;
}

std::unique_ptr<CCodec> MakeGzipCodec() {
    // With neither library this still asks for zlib, and so gives null.
    return MakeGzipCodec(HasGzipInflater(GzipInflater::kIsal) ? GzipInflater::kIsal : GzipInflater::kZlib);
}
