// The run over input in a compressed format, as the entry puts it together:
// the input decoded where the build reads the format (the formats are a set
// that the decoding takes, so that a build without a library can be tried
// in this one), and otherwise read as it stands, where a failed load on
// line 1 ends the run, with -k too, and the hint names the command that
// decompresses it; a zstd file that begins with a skippable frame (pzstd's,
// the lichess database's) gets zstd's hint.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/compression_hint.h"
#include "app/export_options.h"
#include "app/game_loop.h"
#include "app/run_decider.h"
#include "app/test_sources.h"
#include "platform/console.h"
#include "platform/decoded_input.h"
#include "platform/head_source.h"
#include "test_support/compressor.h"
#include "test_support/memory_source.h"

namespace {

using namespace std::string_literals;

const std::string kGame = "[Event \"x\"]\n\n1. e4 e5 *\n\n";
const std::string kLines =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n";

struct Outcome {
    int code;
    std::string out;
    std::string messages;
    std::string hint;
};

// What the entry does with the input: decode it where the set has its
// format, run the games under the rules of the bytes read, and make the
// hint where the run ended at compressed input.
Outcome RunInput(const std::string& bytes, CompressionSet formats, int threads) {
    CMemorySource memory(bytes);
    CHeadSource input(&memory);
    CDecodedInput decoded(&input, threads, formats);
    CHeadSource& read = *decoded.Bytes();
    const std::string_view head = read.ReadHead();
    ExportOptions options;
    options.keepGoing = true;
    CapturedStream out, err;
    Outcome outcome;
    {
        CConsole console(out.Fd(), err.Fd());
        CRunDecider decider(RunRules(options, LooksCompressed(head)), console);
        outcome.code = RunGames(&read, &options, console, decider);
        if (decider.EndedAtCompressedInput()) outcome.hint = CompressionHint(head, {"games.x", false});
        console.Flush();
    }
    EXPECT_FALSE(decoded.Stop());
    outcome.out = out.Text();
    outcome.messages = err.Text();
    return outcome;
}

const char* HintOf(Compression format) {
    switch (format) {
        case Compression::kZstd:
            return "movetrace: games.x looks zstd-compressed; try: zstd -dc games.x | movetrace -";
        case Compression::kGzip:
            return "movetrace: games.x looks gzip-compressed; try: gzip -dc games.x | movetrace -";
        case Compression::kBzip2:
            return "movetrace: games.x looks bzip2-compressed; try: bzip2 -dc games.x | movetrace -";
        default:
            return "movetrace: games.x looks xz-compressed; try: xz -dc games.x | movetrace -";
    }
}

TEST(DecodedRun, FormatLeftOutGetsTheHint) {
    for (const Compression format : {Compression::kZstd, Compression::kGzip, Compression::kBzip2, Compression::kXz}) {
        if (!CanCompress(format)) continue;
        SCOPED_TRACE(std::string(CompressionName(format)));
        // A tag line after the compressed bytes: -k does not read on to it.
        const std::string bytes = Compress(format, kGame) + "\n" + kGame;
        for (const int threads : {1, 3}) {
            const Outcome left = RunInput(bytes, CompressionSet{}, threads);
            EXPECT_EQ(left.code, 4);
            EXPECT_EQ(left.out, "");
            EXPECT_EQ(left.messages, "Error loading PGN: Error: Line 1: No PGN Headers found\n");
            EXPECT_EQ(left.hint, HintOf(format));
            if (!BuiltInCompressions().Has(format)) continue;
            // Read where the set has it: the game, and the bytes after the
            // data are the input's fault.
            const Outcome read = RunInput(bytes, CompressionSet{format}, threads);
            EXPECT_EQ(read.code, 3);
            EXPECT_EQ(read.out, kLines);
            EXPECT_EQ(read.hint, "");
        }
    }
}

TEST(DecodedRun, SkippableFrameGetsZstdsHint) {
    const std::string pzstd = "\x50\x2a\x4d\x18\x04\0\0\0\x11\0\0\0\x28\xb5\x2f\xfd"s;
    EXPECT_TRUE(LooksCompressed(pzstd));
    EXPECT_EQ(CompressionHint(pzstd, {"games.x", false}), HintOf(Compression::kZstd));
    EXPECT_EQ(CompressionHint("\x5f\x2a\x4d\x18"s, {"-", true}),
              "movetrace: standard input looks zstd-compressed; try: zstd -dc FILE | movetrace -");
    for (const std::string& near : {"\x60\x2a\x4d\x18"s, "\x50\x2a\x4d\x19"s, "\x50\x2a\x4d"s})
        EXPECT_FALSE(LooksCompressed(near)) << testing::PrintToString(near);
}

}  // namespace
