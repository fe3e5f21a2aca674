#include "chess/fen_writer.h"

#include <bit>
#include <cstring>

#include "chess/board_scan.h"
#include "chess/fen_text.h"
#include "chess/piece_letters.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define MOVETRACE_RANK_SHUFFLE 1
#endif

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

#if defined(MOVETRACE_RANK_SHUFFLE)
// The whole placement field from the board's codes, with byte shuffles
// (SSSE3): the letters of 16 squares at a time from one table, and each rank's text
// gathered from its letters and the digits '1' to '8' after them into the
// places its layout gives; the layout is that of the rank's occupied squares.
// Stores eight bytes for each rank, as the rank texts do.
[[gnu::target("ssse3")]] char* WritePlacementByShuffle(const CPosition& position, char* p) {
    alignas(16) static constexpr auto kLetterTable = [] {
        std::array<uint8_t, 16> letters{};
        for (int code = -6; code <= 6; ++code)
            letters[static_cast<std::size_t>(code + 6)] =
                code == EMPTY ? 0 : static_cast<uint8_t>(PieceCodeLetter(code));
        return letters;
    }();
    const __m128i table = _mm_load_si128(reinterpret_cast<const __m128i*>(kLetterTable.data()));
    const __m128i six = _mm_set1_epi8(6);
    const __m128i digits = _mm_set1_epi64x(0x3837363534333231);  // "12345678"
    __m128i letters[4];
    for (int i = 0; i < 4; ++i) {
        const __m128i codes = _mm_load_si128(reinterpret_cast<const __m128i*>(position.squareCodes + 16 * i));
        letters[i] = _mm_shuffle_epi8(table, _mm_add_epi8(codes, six));
    }
    const uint64_t occupied = position.Occupied();
    for (int rank = 7; rank >= 0; --rank) {
        const int block = rank >> 1;
        const __m128i source =
            (rank & 1) != 0 ? _mm_unpackhi_epi64(letters[block], digits) : _mm_unpacklo_epi64(letters[block], digits);
        const FenRankLayout& layout = kFenRankLayouts[occupied >> (rank * 8) & 0xffu];
        const __m128i places = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(layout.files));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(source, places));
        p += layout.length;
        // The slash is stored after every rank and kept after all but the last.
        *p = '/';
        p += rank > 0;
    }
    return p;
}
#endif

}  // namespace

CFenWriter::CFenWriter(Method method) : m_rankText{}, m_rankLength{} {
    for (int8_t& code : m_board) code = kUnwritten;
#if defined(MOVETRACE_RANK_SHUFFLE)
    m_bShuffle = method == Method::kFastest && __builtin_cpu_supports("ssse3");
#else
    (void)method;
#endif
}

char* CFenWriter::WriteFenPosition(const CPosition& position, char* p) {
    m_pPositionEnd = WritePosition(position, p);
    return m_pPositionEnd;
}

char* CFenWriter::WritePosition(const CPosition& position, char* p) {
#if defined(MOVETRACE_RANK_SHUFFLE)
    if (m_bShuffle) return WriteFenState(position, WritePlacementByShuffle(position, p));
#endif
    return WriteByChangedRanks(position, p);
}

char* CFenWriter::WriteByChangedRanks(const CPosition& position, char* p) {
    uint64_t occupied;
    const uint64_t changed = PackAndCompare(position.board, m_board, occupied);
    // One bit per rank with a changed square: only those are written anew,
    // one loop turn each (most moves change one or two ranks).
    uint64_t ranks = (changed | changed >> 1 | changed >> 2 | changed >> 3 | changed >> 4 | changed >> 5 |
                      changed >> 6 | changed >> 7) &
                     0x0101010101010101u;
    for (; ranks != 0; ranks &= ranks - 1) {
        const int rank = std::countr_zero(ranks) >> 3;
        int length;
        m_rankText[rank] =
            FenRankText(position.board + rank * 8, static_cast<unsigned>(occupied >> (rank * 8)), length);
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
