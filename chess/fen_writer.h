// CFenWriter: writes the FEN text of positions one after another, as the
// export does along the lines of a game.
//
// The text is exactly that of CPosition::AppendFen and AppendFenPosition.
// The writer uses that consecutive positions of a game differ in one to four
// squares: it keeps the text of each rank of the position it wrote last, and
// the position's square sets (CPosition::squareSets), and writes anew only
// the ranks in which a square changed. Where the processor has byte shuffles
// (SSSE3), a rank's text is gathered from its squares' letters with them;
// elsewhere it is written square by square.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chess/position.h"

// The rank texts may be gathered with byte shuffles (SSSE3), where the
// processor has them (asked at run time).
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define MOVETRACE_RANK_SHUFFLE 1
#endif

class CFenWriter {
public:
    // How the text of a changed rank is written: the fastest way this
    // processor has, or always square by square (for the tests of both
    // ways).
    enum class Method { kFastest, kSquareBySquare };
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

private:
    // The placement field, from the rank texts, after the changed ones are
    // written anew; returns the end. The two ways of writing a rank's text.
    char* WritePlacementSquareBySquare(const CPosition& position, char* p);
#if defined(MOVETRACE_RANK_SHUFFLE)
    [[gnu::target("ssse3")]] char* WritePlacementByShuffle(const CPosition& position, char* p);
#endif
    // One bit per rank in which a square changed since the last position
    // written, and the position's square sets kept for the next.
    unsigned ChangedRanks(const CPosition& position);
    // The placement field from the rank texts.
    char* CopyRanks(char* p) const;

    // The rank texts are gathered with byte shuffles (SSSE3).
    bool m_bShuffle = false;
    // The square sets of the pieces of the position the rank texts were
    // written from (squareSets without the empty squares: codes -6..-1,
    // then 1..6); all empty before the first position.
    alignas(16) uint64_t m_pieceSets[12];
    // Per rank: its text followed by "/" (the filler after it means
    // nothing), and the length of the text without the slash.
    alignas(16) char m_rankText[8][16];
    uint8_t m_rankLength[8];
};
