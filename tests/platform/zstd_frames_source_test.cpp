// CZstdFramesSource: the frames of a zstd input decoded on several threads
// give exactly what CReadAheadSource gives on the same input, bytes and
// fault, on the table of compressed cases; also with frames larger than it
// cuts (the rest is decoded as it is read), with small limits, with many
// frames, and when the reader stops early.
#include <gtest/gtest.h>

#if MOVETRACE_WITH_ZSTD

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compressed_cases.h"
#include "platform/read_ahead_source.h"
#include "platform/zstd_codec.h"
#include "platform/zstd_frames_source.h"
#include "test_support/compressor.h"
#include "test_support/memory_source.h"

namespace {

struct Decoded {
    std::string bytes;
    std::string error;
};

Decoded ReadAll(CByteSource& source, std::size_t bufferSize = 64 * 1024) {
    Decoded run;
    std::string buffer(bufferSize, '\0');
    for (std::size_t n; (n = source.Read(buffer.data(), buffer.size())) != 0;) run.bytes.append(buffer.data(), n);
    run.error = source.GetError();
    return run;
}

Decoded ReadAhead(const std::string& bytes, const CDecodedBlocks::Limits& limits) {
    CMemorySource input(bytes);
    CReadAheadSource source(std::make_unique<CDecodingSource>(&input, std::make_unique<CZstdCodec>()), limits);
    return ReadAll(source);
}

Decoded Frames(const std::string& bytes, const CZstdFramesSource::Settings& settings, std::size_t chunk) {
    CMemorySource input(bytes, chunk);
    CZstdFramesSource source(&input, settings);
    Decoded run = ReadAll(source);
    EXPECT_FALSE(source.Stop());
    return run;
}

struct SettingsCase {
    std::string name;
    CZstdFramesSource::Settings settings;
};

std::vector<SettingsCase> SettingsCases() {
    std::vector<SettingsCase> cases;
    cases.push_back({"Usual", CZstdFramesSource::SettingsFor(3)});
    // The large frame is more than the source cuts: the rest is decoded
    // on the thread that reads.
    CZstdFramesSource::Settings small = CZstdFramesSource::SettingsFor(2);
    small.maxFrame = 4096;
    cases.push_back({"SmallFrames", small});
    // Room for a few blocks only, and a unit read before it is checked.
    CZstdFramesSource::Settings tight = CZstdFramesSource::SettingsFor(4);
    tight.limits = CDecodedBlocks::Limits{1024, 4096, 8192};
    tight.framesAhead = 2;
    tight.compressedBudget = 1;
    cases.push_back({"TightLimits", tight});
    return cases;
}

TEST(ZstdFramesSource, SameAsOneThreadOnTheTable) {
    for (const SettingsCase& s : SettingsCases()) {
        for (const CompressedCase& c : CompressedCases(Compression::kZstd)) {
            SCOPED_TRACE(s.name + " " + c.name);
            const Decoded expected = ReadAhead(c.bytes, s.settings.limits);
            EXPECT_EQ(expected.error, c.error);
            for (const std::size_t chunk : {CMemorySource::kNoChunkLimit, std::size_t{1000}}) {
                const Decoded run = Frames(c.bytes, s.settings, chunk);
                EXPECT_EQ(run.error, expected.error);
                EXPECT_TRUE(run.bytes == expected.bytes) << run.bytes.size() << " bytes, not " << expected.bytes.size();
            }
        }
    }
}

// Many small frames, in both layouts, with faults among them: every frame
// in its place.
TEST(ZstdFramesSource, ManyFramesInOrder) {
    std::vector<std::string> pieces;
    std::string plain;
    for (int i = 0; i < 300; ++i) {
        pieces.push_back("[Event \"" + std::to_string(i) + "\"]\n\n1. e4 *\n\n" + std::string(i * 37 % 5000, 'x'));
        plain += pieces.back();
    }
    const std::string concatenated = CompressUnits(Compression::kZstd, pieces);
    const std::string pzstd = PzstdLayout(pieces);
    for (const SettingsCase& s : SettingsCases()) {
        SCOPED_TRACE(s.name);
        for (const std::string& bytes : {concatenated, pzstd}) {
            const Decoded run = Frames(bytes, s.settings, 777);
            EXPECT_EQ(run.error, "");
            EXPECT_TRUE(run.bytes == plain);
            // A check that fails in the 200th frame: the 199 before it.
            std::string broken = CompressUnits(Compression::kZstd, std::vector(pieces.begin(), pieces.begin() + 199));
            const std::size_t at = broken.size();
            std::string frame = Compress(Compression::kZstd, pieces[199]);
            frame.back() = static_cast<char>(frame.back() ^ 1);
            broken += frame + CompressUnits(Compression::kZstd, std::vector(pieces.begin() + 200, pieces.end()));
            const Decoded cut = Frames(broken, s.settings, CMemorySource::kNoChunkLimit);
            EXPECT_EQ(cut.error, Corrupt(Compression::kZstd, at));
            const Decoded expected = ReadAhead(broken, s.settings.limits);
            EXPECT_TRUE(cut.bytes == expected.bytes);
        }
    }
}

// The reader stops early: the threads end, none is left behind.
TEST(ZstdFramesSource, StopsEarly) {
    std::vector<std::string> pieces(200, std::string(100000, 'a'));
    const std::string bytes = PzstdLayout(pieces);
    for (const SettingsCase& s : SettingsCases()) {
        SCOPED_TRACE(s.name);
        CMemorySource input(bytes);
        CZstdFramesSource source(&input, s.settings);
        char buffer[1000];
        EXPECT_EQ(source.Read(buffer, sizeof buffer), sizeof buffer);
        EXPECT_FALSE(source.Stop());
        EXPECT_EQ(source.Read(buffer, sizeof buffer), 0u);
    }
}

// Bytes in memory that come as from a pipe that trickles: from byte `from`
// on, one at a time, each after a pause.
class CTricklingSource : public CByteSource {
public:
    CTricklingSource(std::string bytes, std::size_t from) : m_strBytes(std::move(bytes)), m_nFrom(from) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        std::size_t n = std::min(size, m_strBytes.size() - m_nPos);
        if (m_nPos >= m_nFrom) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            n = std::min<std::size_t>(n, 1);
        } else {
            n = std::min(n, m_nFrom - m_nPos);
        }
        std::memcpy(buffer, m_strBytes.data() + m_nPos, n);
        m_nPos += n;
        return n;
    }

private:
    std::string m_strBytes;
    std::size_t m_nFrom;
    std::size_t m_nPos = 0;
};

// The reader stops at a fault while the next frame is still coming: the
// thread that cuts the frames reads no more of it, and ends.
TEST(ZstdFramesSource, StopsWhileAFrameComes) {
    std::string broken = Compress(Compression::kZstd, "[Event \"1\"]\n\n1. e4 *\n\n");
    broken.back() = static_cast<char>(broken.back() ^ 1);
    std::string text;
    for (std::uint32_t x = 1; text.size() < 3000;) {
        x = x * 1103515245 + 12345;
        text += static_cast<char>('a' + (x >> 16) % 26);
    }
    const std::string next = Compress(Compression::kZstd, text);
    // Each after a skippable frame that tells its size, as pzstd writes them.
    const auto told = [&](const std::string& frame) {
        std::string size(4, '\0');
        for (int i = 0; i < 4; ++i) size[i] = static_cast<char>(frame.size() >> (8 * i));
        return SkippableFrame(size) + frame;
    };
    const std::string first = told(broken);
    auto input = std::make_unique<CTricklingSource>(first + told(next), first.size() + 12);
    CZstdFramesSource source(input.get(), CZstdFramesSource::SettingsFor(2));
    const Decoded run = ReadAll(source);
    EXPECT_EQ(run.error, Corrupt(Compression::kZstd, 12));
    const bool leftBehind = source.Stop();
    EXPECT_FALSE(leftBehind);
    // A thread left behind still reads the input.
    if (leftBehind) (void)input.release();
}

}  // namespace

#endif
