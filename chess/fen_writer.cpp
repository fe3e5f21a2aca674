#include "chess/fen_writer.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chess/fen_text.h"

namespace {

// No square holds this code, so every rank is written on first use.
constexpr int32_t kUnwritten = 0x7f;

// One bit per square whose codes differ between the two boards.
uint64_t ChangedSquares(const int32_t* a, const int32_t* b) {
#if defined(__SSE2__)
    uint64_t changed = 0;
    for (int i = 0; i < 64; i += 16) {
        const __m128i* pa = reinterpret_cast<const __m128i*>(a + i);
        const __m128i* pb = reinterpret_cast<const __m128i*>(b + i);
        for (int k = 0; k < 4; ++k) {
            const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(pa + k), _mm_loadu_si128(pb + k));
            const unsigned bits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same)));
            changed |= static_cast<uint64_t>(~bits & 0xfu) << (i + 4 * k);
        }
    }
    return changed;
#else
    uint64_t changed = 0;
    for (int i = 0; i < 64; ++i) changed |= static_cast<uint64_t>(a[i] != b[i]) << i;
    return changed;
#endif
}

}  // namespace

CFenWriter::CFenWriter() : m_rankText{}, m_rankLength{} {
    for (int32_t& code : m_board) code = kUnwritten;
}

char* CFenWriter::WriteFenPosition(const CPosition& position, char* p) {
    const uint64_t changed = ChangedSquares(position.board, m_board);
    for (int rank = 7; rank >= 0; --rank) {
        if ((changed >> (rank * 8) & 0xff) != 0) {
            const int32_t* squares = position.board + rank * 8;
            std::memcpy(m_board + rank * 8, squares, 8 * sizeof(int32_t));
            int length;
            m_rankText[rank] = FenRankText(squares, length);
            m_rankLength[rank] = static_cast<uint8_t>(length);
        }
        // A fixed-size copy; what lies past the rank's text is overwritten.
        std::memcpy(p, &m_rankText[rank], 8);
        p += m_rankLength[rank];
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
