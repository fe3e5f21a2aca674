// The decoding sources on the table of compressed cases (compressed_cases.h),
// for every format of the build: CDecodingSource as it decodes, over input
// read whole and in small pieces as from a pipe, with both gzip inflaters;
// CReadAheadSource, which reads a unit only once it is checked (so a fault
// leaves exactly the units before it), also with limits small enough that a
// unit is read before it is checked; and the failures of the input itself.
#include "platform/decoding_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compressed_cases.h"
#include "failing_source.h"
#include "platform/decoded_input.h"
#include "platform/read_ahead_source.h"
#include "test_support/memory_source.h"
#if MOVETRACE_WITH_GZIP
#include "platform/gzip_codec.h"
#endif

namespace {

using CodecMaker = std::function<std::unique_ptr<CCodec>()>;

struct CodecUnderTest {
    std::string name;
    Compression format;
    CodecMaker make;
};

std::vector<CodecUnderTest> Codecs() {
    std::vector<CodecUnderTest> codecs;
    for (const Compression format : {Compression::kZstd, Compression::kGzip, Compression::kBzip2, Compression::kXz}) {
        if (!BuiltInCompressions().Has(format) || !CanCompress(format)) continue;
        codecs.push_back({Name(format), format, [format] { return MakeCodec(format); }});
    }
#if MOVETRACE_WITH_GZIP
    // Both inflaters, where the build has both.
    if (CanCompress(Compression::kGzip) && HasGzipInflater(GzipInflater::kIsal) && HasGzipInflater(GzipInflater::kZlib))
        codecs.push_back({"gzip_zlib", Compression::kGzip, [] { return MakeGzipCodec(GzipInflater::kZlib); }});
#endif
#if MOVETRACE_WITH_XZ
    if (CanCompress(Compression::kXz))
        codecs.push_back({"xz_threads", Compression::kXz, [] { return MakeCodec(Compression::kXz, 3); }});
#endif
    return codecs;
}

struct Decoded {
    std::string bytes;
    std::string error;
};

Decoded ReadAll(CByteSource& source, std::size_t bufferSize) {
    Decoded run;
    std::string buffer(bufferSize, '\0');
    for (std::size_t n; (n = source.Read(buffer.data(), buffer.size())) != 0;) run.bytes.append(buffer.data(), n);
    run.error = source.GetError();
    EXPECT_EQ(source.HasError(), !run.error.empty());
    // The end, or the failure, is final.
    EXPECT_EQ(source.Read(buffer.data(), buffer.size()), 0u);
    EXPECT_EQ(source.GetError(), run.error);
    return run;
}

// What a source that gives bytes as they are decoded may give.
void ExpectDecodedAsItGoes(const Decoded& run, const CompressedCase& c) {
    EXPECT_EQ(run.error, c.error);
    EXPECT_TRUE(run.bytes.starts_with(c.whole)) << run.bytes.size() << " bytes, " << c.whole.size() << " whole";
    if (c.garbled) return;
    EXPECT_TRUE(c.upTo.starts_with(run.bytes)) << run.bytes.size() << " bytes, " << c.upTo.size() << " at most";
}

void PrintTo(const CodecUnderTest& codec, std::ostream* os) { *os << codec.name; }

// One test for each codec, over the whole table: the table is made once.
class DecodingTable : public testing::TestWithParam<CodecUnderTest> {
protected:
    const std::vector<CompressedCase>& Cases() const { return CompressedCases(GetParam().format); }
};

TEST_P(DecodingTable, DecodingSourceGivesWhatIsDecoded) {
    const CodecUnderTest& codec = GetParam();
    for (const CompressedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        for (const std::size_t chunk : {CMemorySource::kNoChunkLimit, std::size_t{7}, std::size_t{1}}) {
            // Byte by byte only on the smaller inputs, to keep the table quick.
            if (chunk == 1 && c.bytes.size() > 20000) continue;
            SCOPED_TRACE("input read " + std::to_string(chunk) + " bytes at a time");
            CMemorySource input(c.bytes, chunk);
            CDecodingSource source(&input, codec.make());
            ExpectDecodedAsItGoes(ReadAll(source, 64 * 1024), c);
        }
        CMemorySource input(c.bytes);
        CDecodingSource source(&input, codec.make());
        ExpectDecodedAsItGoes(ReadAll(source, 3), c);
    }
}

// Each unit is read once it is checked: a fault leaves exactly the bytes of
// the units before it, whatever the fault did to the unit's own bytes.
TEST_P(DecodingTable, ReadAheadReadsCheckedUnitsOnly) {
    for (const CompressedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CMemorySource input(c.bytes, 5000);
        CReadAheadSource source(std::make_unique<CDecodingSource>(&input, GetParam().make()));
        const Decoded run = ReadAll(source, 64 * 1024);
        EXPECT_TRUE(run.bytes == c.whole) << run.bytes.size() << " bytes, not " << c.whole.size();
        EXPECT_EQ(run.error, c.error);
        EXPECT_FALSE(source.Stop());
    }
}

// With a hold smaller than a unit, the unit is read as it is decoded, and a
// budget of a few blocks keeps the decoder waiting for the reader.
TEST_P(DecodingTable, ReadAheadWithSmallLimitsReadsLargeUnitsAsTheyCome) {
    for (const CompressedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CMemorySource input(c.bytes);
        CReadAheadSource source(std::make_unique<CDecodingSource>(&input, GetParam().make()),
                                CDecodedBlocks::Limits{1024, 4096, 8192});
        ExpectDecodedAsItGoes(ReadAll(source, 1000), c);
    }
}

// A build without any of the libraries has no codec to try.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DecodingTable);
INSTANTIATE_TEST_SUITE_P(Formats, DecodingTable, testing::ValuesIn(Codecs()),
                         [](const testing::TestParamInfo<CodecUnderTest>& info) { return info.param.name; });

// ReadUnit ends at every unit, also one that decodes to nothing.
TEST(DecodingSource, ReadUnitStopsAtEachUnit) {
    for (const CodecUnderTest& codec : Codecs()) {
        SCOPED_TRACE(codec.name);
        const std::vector<std::string> pieces = {"first", "", "third piece"};
        CMemorySource input(CompressUnits(codec.format, pieces));
        CDecodingSource source(&input, codec.make());
        std::vector<std::string> units(1);
        char buffer[4];
        for (;;) {
            bool unitEnded = false;
            const std::size_t n = source.ReadUnit(buffer, sizeof buffer, unitEnded);
            units.back().append(buffer, n);
            if (unitEnded)
                units.emplace_back();
            else if (n == 0)
                break;
        }
        EXPECT_EQ(units, (std::vector<std::string>{"first", "", "third piece", ""}));
        EXPECT_FALSE(source.HasError());
    }
}

// A failed read of the input is the source's failure, with the input's
// reason, after the bytes decoded before it; also between units.
TEST(DecodingSource, FailedReadOfTheInput) {
    for (const CodecUnderTest& codec : Codecs()) {
        SCOPED_TRACE(codec.name);
        const std::string unit = Compress(codec.format, "[Event \"A\"]\n\n1. e4 *\n");
        for (const std::string& bytes : {unit, unit.substr(0, unit.size() / 2)}) {
            FailingSource input(bytes, 3, "Input/output error");
            CDecodingSource source(&input, codec.make());
            const Decoded run = ReadAll(source, 100);
            EXPECT_EQ(run.error, "Input/output error");
            if (bytes == unit) {
                EXPECT_EQ(run.bytes, "[Event \"A\"]\n\n1. e4 *\n");
            }
        }
    }
}

// Offsets are those of the file where the decoded input begins inside it.
TEST(DecodingSource, PlacesCountFromTheStartOfTheFile) {
    for (const CodecUnderTest& codec : Codecs()) {
        SCOPED_TRACE(codec.name);
        CMemorySource input(Compress(codec.format, "abc") + "junk");
        CDecodingSource source(&input, codec.make(), 1000);
        const Decoded run = ReadAll(source, 100);
        EXPECT_EQ(run.bytes, "abc");
        EXPECT_EQ(run.error, Unexpected(codec.format, 1000 + Compress(codec.format, "abc").size()));
    }
}

// Restart reads another input with the same codec, from a clean state.
TEST(DecodingSource, RestartsOnAnotherInput) {
    for (const CodecUnderTest& codec : Codecs()) {
        SCOPED_TRACE(codec.name);
        const std::string unit = Compress(codec.format, "one");
        CMemorySource cut(unit.substr(0, unit.size() - 1));
        CDecodingSource source(&cut, codec.make());
        EXPECT_EQ(ReadAll(source, 100).error, Truncated(codec.format, 0));
        CMemorySource whole(Compress(codec.format, "two"));
        source.Restart(&whole, 50);
        const Decoded run = ReadAll(source, 100);
        EXPECT_EQ(run.bytes, "two");
        EXPECT_EQ(run.error, "");
    }
}

}  // namespace
