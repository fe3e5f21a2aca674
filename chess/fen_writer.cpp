#include "chess/fen_writer.h"

#include <cstring>

#include "chess/fen_text.h"

namespace {

// No square holds this code, so every rank is written on first use.
constexpr int32_t kUnwritten = 0x7f;

}  // namespace

CFenWriter::CFenWriter() : m_rankText{}, m_rankLength{} {
    for (int32_t& code : m_board) code = kUnwritten;
}

char* CFenWriter::WriteFenPosition(const CPosition& position, char* p) {
    for (int rank = 7; rank >= 0; --rank) {
        const int32_t* squares = position.board + rank * 8;
        int32_t* written = m_board + rank * 8;
        if (std::memcmp(squares, written, 8 * sizeof(int32_t)) != 0) {
            std::memcpy(written, squares, 8 * sizeof(int32_t));
            char* text = m_rankText[rank];
            char* end = WriteFenRank(squares, text);
            if (rank > 0) *end++ = '/';
            m_rankLength[rank] = static_cast<uint8_t>(end - text);
        }
        // A fixed-size copy; what lies past the rank's text is overwritten.
        std::memcpy(p, m_rankText[rank], sizeof m_rankText[rank]);
        p += m_rankLength[rank];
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
