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

// How the load of a game ended, and what its message holds.
enum class LoadOutcome {
    kLoaded,    // the whole game; no message
    kCutShort,  // lines cut at an invalid move; a warning for each, one line
                // each, in input order
    kFailed,    // no usable game; the message says why
};

class CPgnParser : public CPgnLexer {
public:
    // Variations nested deeper than this fail the load with a clear error
    // instead of growing memory without bound; real games stay far below it.
    static constexpr int kMaxVariationDepth = 10000;

    explicit CPgnParser(CPgnStream* stream) : CPgnLexer(stream) {}

    // Reads one game; the message is set as the outcome says. When memory
    // runs out, the game fails to load: what it held is dropped, and the
    // reading can go on from the line the message names.
    LoadOutcome LoadGame(CGame& game, std::string& message);

    // What the end of the input cut off in what was read since the last call
    // (a game, or the part of the input skipped after one), as its warning;
    // "" when it cut nothing. A comment, tag pair or string left open
    // (`unclosed` true): "Warning: Line N: Comment opened on line M is not
    // closed at the end of the input", "Tag pair ..." or "String ..."; else
    // the result of a game that loaded, whose main line the end of the input
    // ended: "Warning: Line N: The input ends before the game's result". N
    // is the last line of the input.
    std::string TakeInputEndWarning(bool& unclosed);
    bool HasInputEndWarning() const { return m_bResultCut || GetUnclosed().what != OpenAtEnd::kNone; }

private:
    class CMovetextReader;

    // LoadGame, up to memory running out.
    LoadOutcome ReadGame(CGame& game, std::string& message);

    // Reads the game's movetext from its start position into the tree below
    // its root, its variations included, making the new nodes in its pool;
    // the result token that ends the movetext is kept in the game.
    LoadOutcome ParseLine(const CPosition& start, CGame& game, std::string& message);

    void ReadTagPair(CGame& game);
    // The common form of the rest of a tag pair's line, `Name "Value"]` and
    // the line end, read straight from the stream's buffer when the whole
    // line stands there: the same tag as the tokens give. False, with
    // nothing read, for any other form.
    bool ReadPlainTagPair(CGame& game);
    // The main line of the game loaded last ended at the end of the input,
    // with no result.
    bool m_bResultCut = false;
    // The name and value of the tag pair being read, kept for their storage.
    std::string m_strTagName;
    std::string m_strTagValue;
    // Skips to the end of the game's movetext; a result token that ends it
    // is kept in the game.
    void SkipRestOfGame(CGame& game);
    void SkipRestOfVariation();
};
