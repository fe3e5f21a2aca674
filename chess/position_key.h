// The key of a position, by which runs tell positions apart (--unique,
// --sample): the text of its first four FEN fields, as --legal-ep writes
// them, joined by single blanks, without the counters:
//
//     rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -
//
// the placement, the side to move, the castling rights (Chess960 ones in
// X-FEN: "KQkq" for the outermost rook on its side, the rook's file letter
// for an inner one, so that the text tells each right's rook apart, and a
// Chess960 game's standard start has the key of the standard start) and the
// en-passant square only where a capture there is legal. Two positions that
// differ only in their clocks, or in an en-passant square on which no capture
// can be made, have the same key.
//
// The digest of a key is MurmurHash3_x64_128 (text/murmur3.h) of its bytes
// with seed 0; a sample's hash is the same function with the sample's seed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "chess/fen_writer.h"
#include "chess/position.h"
#include "text/murmur3.h"

// The room WritePositionKey needs at p (the writer may store a few bytes past
// the end it returns).
inline constexpr std::size_t kPositionKeyRoom = CFenWriter::kRoomNeeded;

// The key, written at p by `fen`; returns its end. `needlessEnPassant` says
// that the position names an en-passant square on which no capture is legal
// (HasLegalEnPassantCapture is false), which the key leaves out.
char* WritePositionKey(CFenWriter& fen, const CPosition& position, bool needlessEnPassant, char* p);
// The same, finding out about the en-passant square itself.
std::string PositionKey(const CPosition& position);

// The first four fields of a FEN text, as it begins `text` (the text of
// FEN and EPD lines and of the records of training sets, written by
// CFenWriter): the key, where the position's en-passant square is none or
// one on which a capture is legal.
inline std::string_view FenKeyText(std::string_view text) {
    // The placement, read eight bytes at a time (a blank is the one byte
    // that is zero in word ^ blanks, and the lowest byte found so is
    // right); the side, one letter; the castling field; the en-passant
    // field, "-" or a square.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* blank = nullptr;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        for (const char* p = begin; p + 8 <= end; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            word ^= kOnes * ' ';
            const std::uint64_t zero = (word - kOnes) & ~word & (kOnes << 7);
            if (zero != 0) {
                blank = p + std::countr_zero(zero) / 8;
                break;
            }
        }
    }
    if (blank == nullptr) {
        const std::size_t at = text.find(' ');
        if (at == std::string_view::npos) return text;
        blank = begin + at;
    }
    const char* p = blank + 3;
    while (p < end && *p != ' ') ++p;
    if (p + 2 > end) return text;
    return std::string_view(begin, static_cast<std::size_t>(p - begin) + (p[1] == '-' ? 2 : 3));
}

inline Hash128 KeyDigest(std::string_view key, std::uint32_t seed = 0) {
    return MurmurHash3_x64_128(key.data(), key.size(), seed);
}
