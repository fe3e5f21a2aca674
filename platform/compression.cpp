/*
 * Tells a compressed format from the first bytes of the input, names it, and lists the formats
 * whose support was compiled in. Recognising a format does not depend on its support being built
 * in.
 */
#include "platform/compression.h"

namespace {

using namespace std::string_view_literals;

bool IsZstdStart(std::string_view head) {
    if (head.starts_with("\x28\xb5\x2f\xfd"sv)) return true;
    // A skippable frame: any of the 16 magic numbers 0x184D2A50..5F.
    return head.size() >= 4 && (static_cast<unsigned char>(head[0]) & 0xf0) == 0x50 &&
           head.substr(1, 3) == "\x2a\x4d\x18"sv;
}

}  // namespace

Compression CompressionOf(std::string_view head) {
    if (IsZstdStart(head)) return Compression::kZstd;
    if (head.starts_with("\x1f\x8b"sv)) return Compression::kGzip;
    if (head.starts_with("BZh"sv)) return Compression::kBzip2;
    // The literal is split because the hex escape would otherwise take the 7 as another digit. The
    // sv suffix keeps the final zero byte in the comparison.
    if (head.starts_with("\xfd"
                         "7zXZ\0"sv))
        return Compression::kXz;
    return Compression::kNone;
}

std::string_view CompressionName(Compression format) {
    switch (format) {
        case Compression::kZstd:
            return "zstd";
        case Compression::kGzip:
            return "gzip";
        case Compression::kBzip2:
            return "bzip2";
        case Compression::kXz:
            return "xz";
        case Compression::kNone:
            break;
    }
    return "";
}

CompressionSet BuiltInCompressions() {
    CompressionSet formats;
#if MOVETRACE_WITH_ZSTD
    formats = formats.With(Compression::kZstd);
#endif
#if MOVETRACE_WITH_GZIP
    formats = formats.With(Compression::kGzip);
#endif
#if MOVETRACE_WITH_BZIP2
    formats = formats.With(Compression::kBzip2);
#endif
#if MOVETRACE_WITH_XZ
    formats = formats.With(Compression::kXz);
#endif
    return formats;
}
