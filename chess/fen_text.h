// The pieces that FEN text is written from, for the writers of whole lines
// (CPosition and CFenWriter). Each writes at p and returns the end; none
// writes a terminating NUL.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chess/position.h"
#include "text/decimal.h"

// The layout of one rank's text for each pattern of occupied squares (bit f
// for file f): the digits of its runs of empty squares, already in their
// places in the text; for each occupied file the bit offset of its letter in
// the text; for each place of the text the byte of a shuffle's source that
// stands there, where the source holds the rank's eight letters and then the
// digits '1' to '8' (the file of a letter, 7 plus the length of a run of
// empty squares, 0x80 past the end); and the length.
struct FenRankLayout {
    uint64_t digits;
    uint8_t shift[8];
    uint8_t files[8];
    uint8_t length;
};

inline constexpr auto kFenRankLayouts = [] {
    std::array<FenRankLayout, 256> layouts{};
    for (int mask = 0; mask < 256; ++mask) {
        FenRankLayout& layout = layouts[static_cast<std::size_t>(mask)];
        for (uint8_t& file : layout.files) file = 0x80;
        int run = 0, n = 0;
        for (int file = 0; file < 8; ++file) {
            if ((mask >> file & 1) == 0) {
                ++run;
                continue;
            }
            if (run > 0) {
                layout.digits |= uint64_t{static_cast<uint8_t>('0' + run)} << (8 * n);
                layout.files[n++] = static_cast<uint8_t>(7 + run);
            }
            run = 0;
            layout.shift[file] = static_cast<uint8_t>(8 * n);
            layout.files[n++] = static_cast<uint8_t>(file);
        }
        if (run > 0) {
            layout.digits |= uint64_t{static_cast<uint8_t>('0' + run)} << (8 * n);
            layout.files[n++] = static_cast<uint8_t>(7 + run);
        }
        layout.length = static_cast<uint8_t>(n);
    }
    return layouts;
}();

// The longest text: 64 letters and 7 slashes, " w KQkq e3", two counters;
// and room for the stores of up to 16 bytes that the writers make, which
// may reach past the end of the text.
inline constexpr std::size_t kMaxFenLength = 71 + 10 + 2 * 12 + 16;

// One rank of the placement field: eight squares, the a-file first. Always
// stores eight bytes at p, of which the text is the first one to eight.
char* WriteFenRank(const int32_t* squares, char* p);
// The same text as eight bytes in memory order (the text, then filler), and
// its length; `occupied` has bit f set when file f holds a piece.
uint64_t FenRankText(const int32_t* squares, unsigned occupied, int& length);
// The side, castling and en-passant fields, each after a blank. The fields
// of standard chess are one text for each side and set of rights, stored in
// one piece (16 bytes), with "-" in the en-passant field, which a square
// then overwrites; Chess960 writes its castling field by WriteChess960State.
struct FenStateText {
    char text[15];
    uint8_t length;
};

// Indexed by 16 for White to move plus bit i for castling[i].
inline constexpr auto kFenStateTexts = [] {
    std::array<FenStateText, 32> texts{};
    for (int state = 0; state < 32; ++state) {
        FenStateText& field = texts[static_cast<std::size_t>(state)];
        auto put = [&field](char c) { field.text[field.length++] = c; };
        put(' ');
        put(state >= 16 ? 'w' : 'b');
        put(' ');
        for (int i = 0; i < 4; ++i)
            if ((state >> i & 1) != 0) put("KQkq"[i]);
        if ((state & 15) == 0) put('-');
        put(' ');
        put('-');
    }
    return texts;
}();

char* WriteChess960State(const CPosition& position, char* p);

inline char* WriteFenState(const CPosition& position, char* p) {
    if (position.chess960) [[unlikely]]
        return WriteChess960State(position, p);
    uint32_t rights;
    if constexpr (std::endian::native == std::endian::little) {
        // The four flags as one word, each byte 0 or 1, gathered into four bits.
        uint32_t flags;
        std::memcpy(&flags, position.castling, 4);
        rights = (flags * 0x01020408u) >> 24;
    } else {
        rights = static_cast<uint32_t>(position.castling[0]) | static_cast<uint32_t>(position.castling[1]) << 1 |
                 static_cast<uint32_t>(position.castling[2]) << 2 | static_cast<uint32_t>(position.castling[3]) << 3;
    }
    const FenStateText& state = kFenStateTexts[(position.whiteToMove ? 16u : 0u) | rights];
    std::memcpy(p, state.text, 16);
    p += state.length;
    const int ep = position.epSquare;
    if (ep >= 0 && ep <= 63) [[unlikely]] {
        p[-1] = static_cast<char>('a' + (ep & 7));
        *p++ = static_cast<char>('1' + (ep >> 3));
    }
    return p;
}

// The text of each small counter value after its blank, stored in one piece
// (8 bytes); other values are written digit by digit.
struct FenCounterText {
    char text[7];
    uint8_t length;
};

inline constexpr auto kFenCounterTexts = [] {
    std::array<FenCounterText, 1000> texts{};
    for (int value = 0; value < 1000; ++value) {
        FenCounterText& field = texts[static_cast<std::size_t>(value)];
        field.text[field.length++] = ' ';
        if (value >= 100) field.text[field.length++] = static_cast<char>('0' + value / 100);
        if (value >= 10) field.text[field.length++] = static_cast<char>('0' + value / 10 % 10);
        field.text[field.length++] = static_cast<char>('0' + value % 10);
    }
    return texts;
}();

inline char* WriteFenCounter(char* p, int32_t value) {
    if (value >= 0 && value < static_cast<int32_t>(kFenCounterTexts.size())) [[likely]] {
        const FenCounterText& field = kFenCounterTexts[static_cast<std::size_t>(value)];
        std::memcpy(p, field.text, 8);
        return p + field.length;
    }
    *p++ = ' ';
    return WriteDecimal(p, value);
}

// The half-move clock and the full-move number, each after a blank.
inline char* WriteFenCounters(const CPosition& position, char* p) {
    return WriteFenCounter(WriteFenCounter(p, position.halfMoveClock), position.fullMoveNumber);
}
