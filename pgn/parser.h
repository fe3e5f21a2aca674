// CPgnParser: loads the games of a PGN file one at a time into CGame records.
//
// Every move is read as SAN in the position where it is played, so the tree
// holds only legal moves. Faults are reported in a message text with the line
// number; an invalid move cuts the game short but the load still succeeds.
#pragma once

#include <string>

#include "chess/position.h"
#include "pgn/game.h"
#include "pgn/lexer.h"
#include "tree/game_node.h"

class CPgnParser : public CPgnLexer {
public:
    // Variations nested deeper than this fail the load with a clear error
    // instead of growing memory without bound; real games stay far below it.
    static constexpr int kMaxVariationDepth = 10000;

    explicit CPgnParser(CPgnStream* stream) : CPgnLexer(stream) {}

    // Reads one game. False: no usable game, and the message says why. True:
    // the message is empty, or holds the warnings of the lines cut short at
    // an invalid move, one line each, in input order.
    bool LoadGame(CGame& game, std::string& message);

    // Reads the movetext of a line from its start position into the tree below
    // node, its variations included, making the new nodes in the pool. False
    // only after an error message.
    bool ParseLine(const CPosition& start, CGameNode* node, CNodePool* pool, std::string& message);

private:
    class CMovetextReader;

    void ReadTagPair(CGame& game);
    void SkipRestOfGame();
    void SkipRestOfVariation();
};
