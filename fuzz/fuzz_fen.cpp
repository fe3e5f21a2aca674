// Fuzz target: the chess core on arbitrary FEN text.
//
// Input: the first line is the FEN text; every further line is a SAN text to
// try on the position. When the FEN text is accepted the target writes it
// back and reads it again (same text), generates the legal moves, writes each
// one as SAN and reads it back (same move), plays each one and writes the
// resulting position, and reads the SAN texts of the input. A rejected text
// must leave the position as it was. Any broken rule aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chess/move_list.h"
#include "chess/position.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& fen, const std::string& detail) {
    std::fprintf(stderr, "fuzz_fen: %s\n  position: %s\n  %s\n", what, fen.c_str(), detail.c_str());
    std::abort();
}

bool Contains(const CMoveFrame& moves, Move move) {
    for (int i = 0; i < moves.GetCount(); ++i)
        if (moves.GetAt(i) == move) return true;
    return false;
}

// The SAN text of every legal move reads back as that move.
void CheckSanRoundTrip(const CPosition& position, const CMoveFrame& legal, const std::string& fen) {
    for (int i = 0; i < legal.GetCount(); ++i) {
        const Move move = legal.GetAt(i);
        const std::string san = position.MoveToSan(move);
        Move back;
        if (!position.SanToMove(san, back)) Fail("SAN of a legal move is refused", fen, san);
        if (!(back == move)) Fail("SAN of a legal move reads as another move", fen, san);
    }
}

void CheckPosition(const CPosition& position, const std::vector<std::string>& sanTexts) {
    const std::string fen = position.GetFen();

    // Written text reads back as the same position.
    CPosition again;
    if (!again.SetFromFen(fen)) Fail("written FEN is refused", fen, "");
    if (again.GetFen() != fen) Fail("written FEN reads back differently", fen, again.GetFen());
    if (position.GetFenPosition() != fen.substr(0, position.GetFenPosition().size()))
        Fail("GetFenPosition is not the head of GetFen", fen, position.GetFenPosition());
    if (position.MoveToSan(Move(0)) != "(null)") Fail("null move not written as (null)", fen, "");

    CMoveList list(256, 2);
    CMoveFrame legal(list, 0);
    position.GenerateLegalMoves(legal);
    CheckSanRoundTrip(position, legal, fen);

    for (int i = 0; i < legal.GetCount(); ++i) {
        CPosition next(position);
        next.MakeMove(legal.GetAt(i));
        const std::string after = next.GetFen();
        // A position in which the side not to move stands in check lets a king
        // be taken; any other position after a move is valid FEN again.
        int kings = 0;
        for (int square = 0; square < 64; ++square) kings += next.board[square] == 6 || next.board[square] == -6;
        CPosition reread;
        if (kings == 2 && !reread.SetFromFen(after))
            Fail("position after a legal move is refused as FEN", fen, after);
        CMoveList replies(256, 2);
        CMoveFrame frame(replies, 0);
        next.GenerateLegalMoves(frame);
    }

    for (const std::string& text : sanTexts) {
        Move move;
        if (!position.SanToMove(text, move)) continue;
        if (!Contains(legal, move)) Fail("SAN text read as a move that is not legal", fen, text);
        const std::string san = position.MoveToSan(move);
        Move back;
        if (!position.SanToMove(san, back) || !(back == move))
            Fail("SAN of a move read from text does not read back", fen, text + " -> " + san);
        CPosition next(position);
        next.MakeMove(move);
        (void)next.GetFen();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t end = input.find('\n');
    const std::string fenText = input.substr(0, end);
    std::vector<std::string> sanTexts;
    while (end != std::string::npos && sanTexts.size() < 32) {
        const std::size_t begin = end + 1;
        end = input.find('\n', begin);
        sanTexts.push_back(input.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    }

    CPosition position;
    const std::string before = position.GetFen();
    if (!position.SetFromFen(fenText)) {
        if (position.GetFen() != before) Fail("refused FEN changed the position", fenText, position.GetFen());
        // The SAN texts still get a position to work on.
        CheckPosition(position, sanTexts);
        return 0;
    }
    CheckPosition(position, sanTexts);
    return 0;
}
