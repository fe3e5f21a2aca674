/*
 * Compresses whole buffers in memory, with one helper for each format. A helper makes room for the
 * worst case, compresses in a single call and cuts the string to the size written; it gives an
 * empty string when the library fails or is not built in. Compress picks the helper, and
 * CompressUnits and PzstdLayout join the results of several calls. Nothing is kept between calls.
 */
#include "test_support/compressor.h"

#include <cstdint>

#if MOVETRACE_WITH_ZSTD
#include <zstd.h>
#endif
#if MOVETRACE_WITH_ZLIB
#include <zlib.h>
#endif
#if MOVETRACE_WITH_BZIP2
#include <bzlib.h>
#endif
#if MOVETRACE_WITH_XZ
#include <lzma.h>
#endif

namespace {

std::string Little32(std::uint32_t value) {
    std::string bytes(4, '\0');
    // The lowest byte comes first: 0x184D2A50 is stored as 50 2A 4D 18.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i) & 0xff);
    return bytes;
}

std::string Zstd(std::string_view text) {
#if MOVETRACE_WITH_ZSTD
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // libzstd leaves the checksum out unless asked; with it, a decoder can notice damaged content.
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    std::string out(ZSTD_compressBound(text.size()), '\0');
    const std::size_t size = ZSTD_compress2(context, out.data(), out.size(), text.data(), text.size());
    ZSTD_freeCCtx(context);
    out.resize(ZSTD_isError(size) ? 0 : size);
    return out;
#else
    (void)text;
    return "";
#endif
}

std::string Gzip(std::string_view text) {
#if MOVETRACE_WITH_ZLIB
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return "";
    // deflateBound depends on the stream's settings, wrapper included, so it must come after
    // deflateInit2.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Z_FINISH gives Z_STREAM_END only once the whole member is written; anything else becomes an
    // empty string. total_out is read before deflateEnd takes the stream down.
    out.resize(result == Z_STREAM_END ? stream.total_out : 0);
    deflateEnd(&stream);
    return out;
#else
    (void)text;
    return "";
#endif
}

std::string Bzip2(std::string_view text) {
#if MOVETRACE_WITH_BZIP2
    // bzip2 asks for room of 1% more than the input plus 600 bytes: a text of 1000 bytes gets
    // 1610.
    unsigned size = static_cast<unsigned>(text.size() + text.size() / 100 + 600);
    std::string out(size, '\0');
    // size goes in as the room in out and comes back as the bytes written.
    const int result = BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                                                static_cast<unsigned>(text.size()), 9, 0, 30);
    out.resize(result == BZ_OK ? size : 0);
    return out;
#else
    (void)text;
    return "";
#endif
}

std::string Xz(std::string_view text) {
#if MOVETRACE_WITH_XZ
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    // The encoder takes this as its write position in out and moves it on, so it must start at 0
    // and ends as the stream's size.
    std::size_t size = 0;
    const lzma_ret result =
        lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(text.data()),
                                text.size(), reinterpret_cast<std::uint8_t*>(out.data()), &size, out.size());
    out.resize(result == LZMA_OK ? size : 0);
    return out;
#else
    (void)text;
    return "";
#endif
}

}  // namespace

bool CanCompress(Compression format) {
    switch (format) {
        case Compression::kZstd:
            // The macro is used as a value here, so the build must define it even when the library
            // is absent; an undefined name would do only in the #if lines.
            return MOVETRACE_WITH_ZSTD;
        case Compression::kGzip:
            return MOVETRACE_WITH_ZLIB;
        case Compression::kBzip2:
            return MOVETRACE_WITH_BZIP2;
        case Compression::kXz:
            return MOVETRACE_WITH_XZ;
        case Compression::kNone:
            break;
    }
    return false;
}

std::string Compress(Compression format, std::string_view text) {
    switch (format) {
        case Compression::kZstd:
            return Zstd(text);
        case Compression::kGzip:
            return Gzip(text);
        case Compression::kBzip2:
            return Bzip2(text);
        case Compression::kXz:
            return Xz(text);
        case Compression::kNone:
            break;
    }
    // kNone gives the text back unchanged, though CanCompress says false for it.
    return std::string(text);
}

std::string CompressUnits(Compression format, const std::vector<std::string>& pieces) {
    std::string out;
    for (const std::string& piece : pieces) out += Compress(format, piece);
    return out;
}

std::string SkippableFrame(std::string_view payload, unsigned variant) {
    // Only the low four bits of variant count, which keeps the magic within the sixteen that zstd
    // sets aside: 17 gives the same frame as 1.
    return Little32(0x184D2A50u + (variant & 0xf)) + Little32(static_cast<std::uint32_t>(payload.size())) +
           std::string(payload);
}

std::string PzstdLayout(const std::vector<std::string>& pieces) {
    std::string out;
    for (const std::string& piece : pieces) {
        const std::string frame = Zstd(piece);
        // The frame is compressed first because its size goes before it. For a frame of 300 bytes
        // the skippable frame is 12 bytes long: magic, length 4, then 2C 01 00 00.
        out += SkippableFrame(Little32(static_cast<std::uint32_t>(frame.size()))) + frame;
    }
    return out;
}
