#include "chess/fen_writer.h"

#include <bit>
#include <cstring>

#include "chess/board_scan.h"
#include "chess/fen_text.h"

namespace {

// No square holds this code, so every rank is written on first use.
constexpr int8_t kUnwritten = 0x7f;

// Packs the board's codes into bytes (saturating; every code fits), stores
// them in `packed`, and returns one bit per square whose byte differs from
// what `packed` held before; `occupied` gets one bit per square that holds a
// piece.
uint64_t PackAndCompare(const int32_t* board, int8_t* packed, uint64_t& occupied) {
#if defined(__SSE2__)
    uint64_t changed = 0;
    occupied = 0;
    for (int i = 0; i < 64; i += 16) {
        const __m128i bytes = PackSquares(board + i);
        __m128i* old = reinterpret_cast<__m128i*>(packed + i);
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_loadu_si128(old))));
        _mm_storeu_si128(old, bytes);
        changed |= static_cast<uint64_t>(~same & 0xffffu) << i;
        const unsigned empty = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        occupied |= static_cast<uint64_t>(~empty & 0xffffu) << i;
    }
    return changed;
#else
    uint64_t changed = 0;
    occupied = 0;
    for (int i = 0; i < 64; ++i) {
        occupied |= static_cast<uint64_t>(board[i] != 0) << i;
        const int32_t code = board[i] < -128 ? -128 : board[i] > 127 ? 127 : board[i];
        changed |= static_cast<uint64_t>(packed[i] != code) << i;
        packed[i] = static_cast<int8_t>(code);
    }
    return changed;
#endif
}

}  // namespace

CFenWriter::CFenWriter() : m_rankText{}, m_rankLength{} {
    for (int8_t& code : m_board) code = kUnwritten;
}

char* CFenWriter::WriteFenPosition(const CPosition& position, char* p) {
    uint64_t occupied;
    const uint64_t changed = PackAndCompare(position.board, m_board, occupied);
    // One bit per rank with a changed square: only those are written anew,
    // one loop turn each (most moves change one or two ranks).
    uint64_t ranks = (changed | changed >> 1 | changed >> 2 | changed >> 3 | changed >> 4 | changed >> 5 |
                      changed >> 6 | changed >> 7) & 0x0101010101010101u;
    for (; ranks != 0; ranks &= ranks - 1) {
        const int rank = std::countr_zero(ranks) >> 3;
        int length;
        m_rankText[rank] = FenRankText(position.board + rank * 8, static_cast<unsigned>(occupied >> (rank * 8)), length);
        m_rankLength[rank] = static_cast<uint8_t>(length);
    }
    for (int rank = 7; rank >= 0; --rank) {
        // A fixed-size copy; what lies past the rank's text is overwritten.
        std::memcpy(p, &m_rankText[rank], 8);
        p += m_rankLength[rank];
        // The slash is stored after every rank and kept after all but the last.
        *p = '/';
        p += rank > 0;
    }
    return WriteFenState(position, p);
}

static_assert(CFenWriter::kRoomNeeded >= kMaxFenLength + 16);

char* CFenWriter::WriteFen(const CPosition& position, char* p) {
    return WriteFenCounters(position, WriteFenPosition(position, p));
}

void CFenWriter::AppendFenPosition(const CPosition& position, std::string& out) {
    char text[kRoomNeeded];
    out.append(text, WriteFenPosition(position, text));
}

void CFenWriter::AppendFen(const CPosition& position, std::string& out) {
    char text[kRoomNeeded];
    out.append(text, WriteFen(position, text));
}
