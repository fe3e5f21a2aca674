// What the codecs refuse: a zstd frame that asks for a window of more than
// 128 MiB (and one of exactly 128 MiB is read), and an xz stream that needs
// more than 128 MiB of memory; so that no input can make the decoder take
// more than that.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/decoded_input.h"
#include "platform/decoding_source.h"
#include "test_support/compressor.h"
#include "test_support/memory_source.h"
#if MOVETRACE_WITH_XZ
#include <lzma.h>
#endif

namespace {

using namespace std::string_literals;

struct Decoded {
    std::string bytes;
    std::string error;
};

Decoded Decode(Compression format, const std::string& bytes) {
    CMemorySource input(bytes);
    CDecodingSource source(&input, MakeCodec(format));
    Decoded run;
    char buffer[4096];
    for (std::size_t n; (n = source.Read(buffer, sizeof buffer)) != 0;) run.bytes.append(buffer, n);
    run.error = source.GetError();
    return run;
}

// A zstd frame with the window of this descriptor byte (exponent << 3:
// 2^(10 + exponent) bytes) and one raw block of "x".
std::string FrameWithWindow(unsigned char descriptor) {
    return "\x28\xb5\x2f\xfd"s + '\0' + static_cast<char>(descriptor) + "\x09\0\0x"s;
}

TEST(CodecLimits, ZstdWindowAbove128MiBRefused) {
    if (!BuiltInCompressions().Has(Compression::kZstd)) GTEST_SKIP() << "zstd is not built in";
    EXPECT_EQ(Decode(Compression::kZstd, FrameWithWindow(17 << 3)).bytes, "x");
    const std::string frame = FrameWithWindow(18 << 3);
    const Decoded run = Decode(Compression::kZstd, FrameWithWindow(17 << 3) + frame);
    EXPECT_EQ(run.bytes, "x");
    EXPECT_EQ(run.error, "the zstd frame at byte 10 of the file needs a window of more than 128 MiB");
}

TEST(CodecLimits, XzStreamNeedingMoreThan128MiBRefused) {
#if MOVETRACE_WITH_XZ
    if (!CanCompress(Compression::kXz)) GTEST_SKIP() << "no xz encoder";
    // The dictionary size in the block header of a small stream raised to
    // 512 MiB (code 34), its CRC-32 made again: liblzma would need that much.
    std::string stream = Compress(Compression::kXz, "some text");
    const std::size_t header = 12, headerSize = (static_cast<unsigned char>(stream[header]) + 1) * 4;
    const auto flags = static_cast<unsigned char>(stream[header + 1]);
    std::size_t at = header + 2;
    const auto skipNumber = [&] {
        while (static_cast<unsigned char>(stream[at++]) & 0x80) {
        }
    };
    if (flags & 0x40) skipNumber();                // the compressed size
    if (flags & 0x80) skipNumber();                // the uncompressed size
    ASSERT_EQ(stream.substr(at, 2), "\x21\x01"s);  // LZMA2, one byte of properties
    stream[at + 2] = 34;
    const std::uint32_t crc =
        lzma_crc32(reinterpret_cast<const std::uint8_t*>(stream.data() + header), headerSize - 4, 0);
    for (int i = 0; i < 4; ++i) stream[header + headerSize - 4 + i] = static_cast<char>(crc >> (8 * i));
    const std::string ok = Compress(Compression::kXz, "ok");
    const Decoded run = Decode(Compression::kXz, ok + stream);
    EXPECT_EQ(run.bytes, "ok");
    EXPECT_EQ(run.error,
              "the xz stream at byte " + std::to_string(ok.size()) + " of the file needs more than 128 MiB of memory");
#else
    GTEST_SKIP() << "xz is not built in";
#endif
}

}  // namespace
