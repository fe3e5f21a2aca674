// The pieces that FEN text is written from, for the writers of whole lines
// (CPosition and CFenWriter). Each writes at p and returns the end; none
// writes a terminating NUL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CPosition;

// The layout of one rank's text for each pattern of occupied squares (bit f
// for file f): the digits of its runs of empty squares, already in their
// places in the text; for each occupied file the bit offset of its letter in
// the text; for each place of the text the file whose letter stands there
// (0x80 for a digit's place and past the end, as a byte shuffle takes it);
// and the length.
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
            if (run > 0) layout.digits |= uint64_t{static_cast<uint8_t>('0' + run)} << (8 * n++);
            run = 0;
            layout.shift[file] = static_cast<uint8_t>(8 * n);
            layout.files[n++] = static_cast<uint8_t>(file);
        }
        if (run > 0) layout.digits |= uint64_t{static_cast<uint8_t>('0' + run)} << (8 * n++);
        layout.length = static_cast<uint8_t>(n);
    }
    return layouts;
}();

// The longest text: 64 letters and 7 slashes, " w KQkq e3", two counters;
// room for the rank writer's stores past the end of the last rank.
inline constexpr std::size_t kMaxFenLength = 71 + 10 + 2 * 12 + 8;

// One rank of the placement field: eight squares, the a-file first. Always
// stores eight bytes at p, of which the text is the first one to eight.
char* WriteFenRank(const int32_t* squares, char* p);
// The same text as eight bytes in memory order (the text, then filler), and
// its length; `occupied` has bit f set when file f holds a piece.
uint64_t FenRankText(const int32_t* squares, unsigned occupied, int& length);
// The side, castling and en-passant fields, each after a blank.
char* WriteFenState(const CPosition& position, char* p);
// The half-move clock and the full-move number, each after a blank.
char* WriteFenCounters(const CPosition& position, char* p);
