// CFenWriter: writes the FEN text of positions one after another, as the
// export does along the lines of a game.
//
// The text is exactly that of CPosition::AppendFen and AppendFenPosition.
// Where the processor has byte shuffles (SSSE3), the placement is gathered
// from the board's letters rank by rank with them. Elsewhere the writer uses
// that consecutive positions of a game differ in one to four squares: it
// keeps the text of each rank of the board it wrote last and writes anew
// only the ranks whose squares changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chess/position.h"

class CFenWriter {
public:
    // How the placement is written: the fastest way this processor has, or
    // always by the changed ranks (for the tests of both ways).
    enum class Method { kFastest, kChangedRanks };
    explicit CFenWriter(Method method = Method::kFastest);

    // The room WriteFen and WriteFenPosition need at p. Ranks and fields are
    // stored in blocks of up to 16 bytes, of which the text may be only one,
    // so they may store up to 15 bytes past the end they return, bytes that
    // mean nothing; kRoomNeeded holds the longest text and those bytes.
    static constexpr std::size_t kRoomNeeded = 160;

    // All six FEN fields, written at p; returns the end.
    char* WriteFen(const CPosition& position, char* p);
    // All six FEN fields, appended to out.
    void AppendFen(const CPosition& position, std::string& out);
    // The first four FEN fields, appended to out.
    void AppendFenPosition(const CPosition& position, std::string& out);

    // The first four FEN fields, written at p; returns the end.
    char* WriteFenPosition(const CPosition& position, char* p);

    // Where the first four fields of the text written last end (the
    // WriteFen and WriteFenPosition texts alike).
    const char* PositionEnd() const { return m_pPositionEnd; }

private:
    char* WritePosition(const CPosition& position, char* p);
    // The same by the changed ranks; out of line, so that the shuffles'
    // way needs no room for it.
    [[gnu::noinline]] char* WriteByChangedRanks(const CPosition& position, char* p);

    // Where the processor has byte shuffles (SSSE3), the placement is
    // written anew from the board each time, which is cheaper than finding
    // the changed ranks; else only the changed ranks are written anew.
    bool m_bShuffle = false;
    int8_t m_board[64];  // the codes of the squares the rank texts were written from
    // Per rank: the text's eight bytes (see FenRankText) and its length.
    uint64_t m_rankText[8];
    uint8_t m_rankLength[8];
    char* m_pPositionEnd = nullptr;
};
