// The cases of compressed input that the decoding sources are tried on, for
// each format: units one after the other, empty ones, the input cut short at
// several places, a check that fails, corrupt data, bytes after the last
// unit, and for zstd skippable frames. Each case says what a reader may get:
// the bytes of the whole units before the fault at least (exactly, where
// every unit is checked before it is read), the faulty unit's bytes at most,
// and the exact message of the fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/compression.h"
#include "test_support/compressor.h"

struct CompressedCase {
    std::string name;
    std::string bytes;  // the compressed input
    std::string whole;  // the decoded bytes of the units before the fault (all of them, without one)
    std::string upTo;   // the most that may be given before the fault
    std::string error;  // the reason of the fault, "" for none
    // The faulty unit's bytes may be wrong where they are given before it
    // is checked (corrupt data decodes to other bytes before the fault is
    // seen): upTo holds for their length only.
    bool garbled = false;
};

inline void PrintTo(const CompressedCase& c, std::ostream* os) { *os << c.name; }

// The pieces that the units hold: a game, bytes of every value, and a piece
// larger than the buffers of the decoders (a few hundred kilobytes).
inline std::vector<std::string> CasePieces() {
    std::string bytes;
    for (int round = 0; round < 4; ++round)
        for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
    std::string large;
    std::uint32_t seed = 12345;
    for (int game = 0; large.size() < 600 * 1024; ++game) {
        large += "[Event \"Game " + std::to_string(game) + "\"]\n[White \"A\"]\n[Black \"B\"]\n\n";
        for (int move = 1; move <= 30; ++move) {
            seed = seed * 1103515245u + 12345u;
            large +=
                std::to_string(move) + ". e" + std::to_string(2 + seed % 3) + " {" + std::to_string(seed >> 8) + "} ";
        }
        large += "*\n\n";
    }
    return {"[Event \"A\"]\n\n1. e4 e5 2. Nf3 *\n\n", bytes, large};
}

inline std::string Name(Compression format) { return std::string(CompressionName(format)); }

// The byte of a unit that its check covers: flipping it fails the check
// (the zstd frame's checksum, the gzip CRC-32, bzip2's combined CRC, the CRC
// of the xz stream footer).
inline std::size_t CheckedByte(Compression format, std::size_t unitEnd) {
    switch (format) {
        case Compression::kZstd:
            return unitEnd - 1;
        case Compression::kGzip:
            return unitEnd - 8;
        case Compression::kBzip2:
            return unitEnd - 2;
        case Compression::kXz:
            return unitEnd - 12;
        case Compression::kNone:
            break;
    }
    return unitEnd;
}

inline std::string UnitName(Compression format) {
    switch (format) {
        case Compression::kZstd:
            return "frame";
        case Compression::kGzip:
            return "member";
        default:
            return "stream";
    }
}

inline std::string Corrupt(Compression format, std::size_t at) {
    return "corrupt " + Name(format) + " data in the " + UnitName(format) + " at byte " + std::to_string(at) +
           " of the file";
}
inline std::string Truncated(Compression format, std::size_t at) {
    return "truncated " + Name(format) + " data: the file ends inside the " + UnitName(format) + " at byte " +
           std::to_string(at);
}
inline std::string Unexpected(Compression format, std::size_t at) {
    return "unexpected data after the " + Name(format) + " " + UnitName(format) + "s at byte " + std::to_string(at) +
           " of the file";
}

inline std::string Flipped(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

inline std::vector<CompressedCase> MakeCompressedCases(Compression format) {
    const std::vector<std::string> p = CasePieces();
    const std::vector<std::string> u = {Compress(format, p[0]), Compress(format, p[1]), Compress(format, p[2])};
    const std::string all = u[0] + u[1] + u[2];
    const std::string plain = p[0] + p[1] + p[2];
    const std::size_t o1 = u[0].size(), o2 = o1 + u[1].size(), end = all.size();
    const std::string a = p[0], ab = p[0] + p[1];
    std::vector<CompressedCase> cases = {
        {"OneUnit", u[0], a, a, ""},
        {"ThreeUnits", all, plain, plain, ""},
        {"Empty", Compress(format, ""), "", "", ""},
        {"EmptyBetween", u[0] + Compress(format, "") + u[1], ab, ab, ""},
        {"CutInTheSignature", all.substr(0, 2), "", a, Truncated(format, 0)},
        {"CutBeforeTheFirstEnds", all.substr(0, o1 - 1), "", a, Truncated(format, 0)},
        {"CutInTheNextSignature", all.substr(0, o1 + 1), a, ab, Truncated(format, o1)},
        {"CutInTheSecond", all.substr(0, o1 + u[1].size() / 2), a, ab, Truncated(format, o1)},
        {"CutBetweenUnits", all.substr(0, o2), ab, ab, ""},
        {"CutBeforeTheLastEnds", all.substr(0, end - 1), ab, plain, Truncated(format, o2)},
        {"CheckFails", Flipped(all, CheckedByte(format, o2)), a, ab, Corrupt(format, o1)},
        {"CorruptInTheLarge", Flipped(all, o2 + u[2].size() / 2), ab, plain, Corrupt(format, o2), true},
        {"JunkAfter", all + "junk\n", plain, plain, Unexpected(format, end)},
        {"NewlineAfter", all + "\n", plain, plain, Unexpected(format, end)},
    };
    if (format == Compression::kXz) {
        // The stream padding of the format: null bytes, four at a time.
        cases.push_back({"PaddingBetween", u[0] + std::string(8, '\0') + u[1], ab, ab, ""});
        cases.push_back({"PaddingAfter", all + std::string(4, '\0'), plain, plain, ""});
        cases.push_back({"PaddingShort", all + std::string(3, '\0'), plain, plain, Unexpected(format, end)});
        cases.push_back(
            {"PaddingThenJunk", all + std::string(4, '\0') + "x", plain, plain, Unexpected(format, end + 4)});
    } else {
        cases.push_back({"NullsAfter", all + std::string(4, '\0'), plain, plain, Unexpected(format, end)});
    }
    if (format == Compression::kZstd) {
        const std::string skip = SkippableFrame("payload");
        cases.push_back({"SkippableOnly", skip, "", "", ""});
        cases.push_back({"SkippableOfEachMagic", SkippableFrame("", 0xf) + u[0] + SkippableFrame("xy", 7) + u[1] + skip,
                         ab, ab, ""});
        cases.push_back({"PzstdLayout", PzstdLayout(p), plain, plain, ""});
        cases.push_back({"CutInASkippable", u[0] + skip.substr(0, 9), a, a, Truncated(format, o1)});
        cases.push_back({"CutInASkippableMagic", u[0] + skip.substr(0, 2), a, a, Truncated(format, o1)});
    }
    return cases;
}

// The cases of the format, made once.
inline const std::vector<CompressedCase>& CompressedCases(Compression format) {
    static std::map<Compression, std::vector<CompressedCase>> made;
    auto it = made.find(format);
    if (it == made.end()) it = made.emplace(format, MakeCompressedCases(format)).first;
    return it->second;
}
