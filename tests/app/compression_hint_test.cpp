// CompressionHint: the five signatures, the wording for a file and for
// standard input, and no hint for input that only resembles them.
#include "app/compression_hint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct HintCase {
    std::string head;
    std::string hint;  // for the file games.pgn.x
};

TEST(CompressionHint, EachSignatureNamesItsTool) {
    const HintCase cases[] = {
        {"\x1f\x8b\x08\x08\0\0\0\0"s, "movetrace: g.x looks gzip-compressed; try: gzip -dc g.x | movetrace -"},
        {"BZh91AY&"s, "movetrace: g.x looks bzip2-compressed; try: bzip2 -dc g.x | movetrace -"},
        {"\xfd"
         "7zXZ\0\0\x04"s,
         "movetrace: g.x looks xz-compressed; try: xz -dc g.x | movetrace -"},
        {"\x28\xb5\x2f\xfd\x64\xc6\0\x9d"s, "movetrace: g.x looks zstd-compressed; try: zstd -dc g.x | movetrace -"},
        {"PK\x03\x04\x14\0\0\0"s, "movetrace: g.x looks like a zip archive; try: unzip -p g.x | movetrace -"},
        // The signature alone is enough.
        {"\x1f\x8b"s, "movetrace: g.x looks gzip-compressed; try: gzip -dc g.x | movetrace -"},
        {"\xfd"
         "7zXZ\0"s,
         "movetrace: g.x looks xz-compressed; try: xz -dc g.x | movetrace -"},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(CompressionHint(c.head, {"g.x", false}), c.hint);
    }
}

TEST(CompressionHint, StandardInputIsNotNamed) {
    EXPECT_EQ(CompressionHint("\x1f\x8b\x08"s, {"-", true}),
              "movetrace: standard input looks gzip-compressed; try: gzip -dc FILE | movetrace -");
    EXPECT_EQ(CompressionHint("PK\x03\x04"s, {"/dev/stdin", true}),
              "movetrace: standard input looks like a zip archive; try: unzip -p FILE | movetrace -");
}

// The name as one shell word, and "./" before a leading '-' so that the tool
// reads it as a file.
TEST(CompressionHint, NameIsSafeToPaste) {
    EXPECT_EQ(CompressionHint("BZh9"s, {"my games.bz2", false}),
              "movetrace: 'my games.bz2' looks bzip2-compressed; try: bzip2 -dc 'my games.bz2' | movetrace -");
    EXPECT_EQ(CompressionHint("BZh9"s, {"-", false}),
              "movetrace: ./- looks bzip2-compressed; try: bzip2 -dc ./- | movetrace -");
    EXPECT_EQ(CompressionHint("BZh9"s, {"--x'y", false}),
              "movetrace: './--x'\\''y' looks bzip2-compressed; try: bzip2 -dc './--x'\\''y' | movetrace -");
}

TEST(CompressionHint, NoSignatureNoHint) {
    for (const std::string& head :
         {""s, "[Event \""s, "\xef\xbb\xbf\x1f\x8b\x08\0"s, "\x1f"s, "\x8b\x1f"s, "BZ"s, "bZh9"s,
          "\xfd"
          "7zXZ"s,
          "\xfd"
          "7zXZ\x01"s,
          "\x28\xb5\x2f"s, "PK"s, "PK\x03"s, "PK\x05\x06"s, " \x1f\x8b"s}) {
        SCOPED_TRACE(testing::PrintToString(head));
        EXPECT_EQ(CompressionHint(head, {"g.x", false}), "");
    }
}

}  // namespace
