#include "chess/fen_writer.h"

#include <array>
#include <bit>
#include <cstring>

#include "chess/fen_text.h"
#include "chess/piece_letters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(MOVETRACE_RANK_SHUFFLE)
#include <tmmintrin.h>
#endif

CFenWriter::CFenWriter(Method method) : m_pieceSets{}, m_rankText{}, m_rankLength{} {
    // Every square empty: each rank is "8".
    for (int rank = 0; rank < 8; ++rank) {
        m_rankText[rank][0] = '8';
        m_rankText[rank][1] = '/';
        m_rankLength[rank] = 1;
    }
#if defined(MOVETRACE_RANK_SHUFFLE)
    m_bShuffle = method == Method::kFastest && __builtin_cpu_supports("ssse3");
#else
    (void)method;
#endif
}

// A square changed when it joined or left the set of some piece code. The
// empty squares need no set of their own here: a square that holds no
// piece in either position is in no set of either.
[[gnu::always_inline]] inline unsigned CFenWriter::ChangedRanks(const CPosition& position) {
    const uint64_t* sets = position.squareSets;
#if defined(__SSE2__)
    __m128i changed = _mm_setzero_si128();
    for (int i = 0; i < 12; i += 2) {
        // Codes -6..-1 at 0..5 in both; 1..6 at 7..12 in the position's.
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sets + (i < 6 ? i : i + 1)));
        __m128i* before = reinterpret_cast<__m128i*>(m_pieceSets + i);
        changed = _mm_or_si128(changed, _mm_xor_si128(now, _mm_load_si128(before)));
        _mm_store_si128(before, now);
    }
    changed = _mm_or_si128(changed, _mm_srli_si128(changed, 8));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(changed, _mm_setzero_si128()))) & 0xffu;
#else
    uint64_t changed = 0;
    for (int i = 0; i < 12; ++i) {
        const uint64_t now = sets[i < 6 ? i : i + 1];
        changed |= now ^ m_pieceSets[i];
        m_pieceSets[i] = now;
    }
    unsigned ranks = 0;
    for (int rank = 0; rank < 8; ++rank) ranks |= static_cast<unsigned>((changed >> (rank * 8) & 0xff) != 0) << rank;
    return ranks;
#endif
}

[[gnu::always_inline]] inline char* CFenWriter::CopyRanks(char* p) const {
    for (int rank = 7; rank > 0; --rank) {
        // A fixed-size copy; what lies past the rank's text and its slash is
        // overwritten.
        std::memcpy(p, m_rankText[rank], 16);
        p += m_rankLength[rank] + 1;
    }
    std::memcpy(p, m_rankText[0], 16);
    return p + m_rankLength[0];
}

char* CFenWriter::WritePlacementSquareBySquare(const CPosition& position, char* p) {
    const uint64_t occupied = position.Occupied();
    // Most moves change one or two ranks.
    for (unsigned ranks = ChangedRanks(position); ranks != 0; ranks &= ranks - 1) {
        const int rank = std::countr_zero(ranks);
        int length;
        const uint64_t text =
            FenRankText(position.board + rank * 8, static_cast<unsigned>(occupied >> (rank * 8)) & 0xff, length);
        std::memcpy(m_rankText[rank], &text, 8);
        m_rankText[rank][length] = '/';
        m_rankLength[rank] = static_cast<uint8_t>(length);
    }
    return CopyRanks(p);
}

#if defined(MOVETRACE_RANK_SHUFFLE)
// A rank's text with byte shuffles (SSSE3): the letters of its eight
// squares from one table, gathered into the places its layout gives, over
// the layout's digits.
char* CFenWriter::WritePlacementByShuffle(const CPosition& position, char* p) {
    alignas(16) static constexpr auto kLetterTable = [] {
        std::array<uint8_t, 16> letters{};
        for (int code = -6; code <= 6; ++code)
            letters[static_cast<std::size_t>(code + 6)] =
                code == EMPTY ? 0 : static_cast<uint8_t>(PieceCodeLetter(code));
        return letters;
    }();
    // The occupied squares of each rank, a byte a rank.
    uint8_t occupied[8];
    const uint64_t squares = position.Occupied();
    std::memcpy(occupied, &squares, 8);
    const __m128i table = _mm_load_si128(reinterpret_cast<const __m128i*>(kLetterTable.data()));
    for (unsigned ranks = ChangedRanks(position); ranks != 0; ranks &= ranks - 1) {
        const auto rank = static_cast<std::size_t>(std::countr_zero(ranks));
        const __m128i* codes = reinterpret_cast<const __m128i*>(position.board) + 2 * rank;
        // The packs saturate, so every code of -6..6 stays itself.
        const __m128i words = _mm_packs_epi32(_mm_loadu_si128(codes), _mm_loadu_si128(codes + 1));
        const __m128i letters = _mm_shuffle_epi8(table, _mm_add_epi8(_mm_packs_epi16(words, words), _mm_set1_epi8(6)));
        const FenRankLayout& layout = kFenRankLayouts[occupied[rank]];
        const __m128i places = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(layout.files));
        const __m128i digits = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&layout.digits));
        char* slot = m_rankText[rank];
        _mm_store_si128(reinterpret_cast<__m128i*>(slot), _mm_or_si128(_mm_shuffle_epi8(letters, places), digits));
        const std::size_t length = layout.length;
        slot[length] = '/';
        m_rankLength[rank] = static_cast<uint8_t>(length);
    }
    return CopyRanks(p);
}
#endif

char* CFenWriter::WriteFenPosition(const CPosition& position, char* p) {
#if defined(MOVETRACE_RANK_SHUFFLE)
    if (m_bShuffle) return WriteFenState(position, WritePlacementByShuffle(position, p));
#endif
    return WriteFenState(position, WritePlacementSquareBySquare(position, p));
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
