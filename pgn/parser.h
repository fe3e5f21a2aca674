// CPgnParser: loads the games of a PGN file one at a time into CGame records.
//
// Every move is read as SAN in the position where it is played, so the tree
// holds only legal moves. Faults are reported in a message text with the line
// number; an invalid move cuts the game short but the load still succeeds.
//
// Words, here and in the rest of pgn/: a *line* is a line of text (line
// numbers, line ends, escape lines); a line of play is a *branch*: the game's
// main branch (its main line, as chess players say) or a variation.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "chess/position.h"
#include "pgn/game.h"
#include "pgn/lexer.h"
#include "tree/game_node.h"

// How the load of a game ended, and what its message holds.
enum class LoadOutcome {
    kLoaded,    // the whole game; no message
    kCutShort,  // branches cut at an invalid move; a warning for each, one line of text
                // each, in input order
    kFailed,    // no usable game; the message says why
};

// Writes the lines of a game's main branch while the game loads, in place of
// the tree that the export would walk (app/export.h). The loader tells it
// the positions of the main branch in order: each from which a move is
// played, then the last one. At the first variation, or when it asks to,
// the rest of the game is read into the tree instead, from the position
// reached; the loader tells it where that is.
class CMainBranchWriter {
public:
    virtual ~CMainBranchWriter() = default;

    // A position of the main branch from which the legal `move` is played,
    // what is known about check in it, what the loader found of the move
    // where it read it (nothing yet of whether it mates), and with
    // WantsComments the comments right after the move that led to the
    // position and right after `move` (each the first one there). The
    // position's line may wait until the next call tells whether `move`
    // has a reply. False when the rest of the game is to go into the tree.
    virtual bool Played(const CPosition& position, const CheckFacts& check, Move move, const SanFacts& facts,
                        std::string_view reached, std::string_view played) = 0;
    // The main branch ends at this position, after its last move (if any):
    // no move is played from it.
    virtual void Ended(const CPosition& position, const CheckFacts& check, std::string_view reached) = 0;
    // The rest of the game is read into the tree, whose lines are those of
    // the export walk from `node` at `position` on (at depth 0): the move
    // played from there is legal. `node` is the game's root, or a node below
    // it whose move is the one that led to `position`.
    virtual void TreeFollows(const CPosition& position, CGameNode* node) = 0;
    // Whether the loader keeps the comments for Played and Ended.
    virtual bool WantsComments() const = 0;
    // Whether the lines hold the moves' SAN: the loader then finds out for
    // Played what the text of each move tells of its SAN.
    virtual bool WritesSan() const = 0;
};

class CPgnParser : public CPgnLexer {
public:
    // Variations nested deeper than this fail the load with a clear error
    // instead of growing memory without bound; real games stay far below it.
    static constexpr int kMaxVariationDepth = 10000;

    explicit CPgnParser(CPgnStream* stream) : CPgnLexer(stream) {}

    // Reads one game; the message is set as the outcome says. LoadTags, then
    // LoadMovetext unless the tags failed. When memory runs out, the game
    // fails to load: what it held is dropped, and the reading can go on from
    // the line the message names.
    LoadOutcome LoadGame(CGame& game, std::string& message);

    // The two halves of LoadGame. LoadTags reads the tag section into the
    // game (kLoaded), or fails with the message where the game has none.
    // After it, LoadMovetext reads the start position and the movetext.
    LoadOutcome LoadTags(CGame& game, std::string& message);
    LoadOutcome LoadMovetext(CGame& game, std::string& message);
    // The same with the main branch told to `writer` as it is read, and
    // only the rest of the game, if anything, read into the tree.
    LoadOutcome LoadMovetext(CGame& game, std::string& message, CMainBranchWriter* writer);

    // After LoadTags, in place of LoadMovetext: passes over the rest of the
    // game without reading its moves, and leaves the reader exactly where
    // LoadMovetext would leave it, or, where LoadMovetext would fail, where
    // SkipToTagLine goes on after that failure. Nothing of the game is
    // reported but a comment, tag pair or string left open at the end of the
    // input (TakeInputEndWarning), which swallowed whatever came after it;
    // what the game record holds afterwards is of no use.
    void SkipMovetext(CGame& game);

    // What the end of the input cut off in what was read since the last call
    // (a game, or the part of the input skipped after one), as its warning;
    // "" when it cut nothing. A comment, tag pair or string left open
    // (`unclosed` true): "Warning: Line N: Comment opened on line M is not
    // closed at the end of the input", "Tag pair ..." or "String ..."; else
    // the result of a game that loaded, whose main branch the end of the input
    // ended: "Warning: Line N: The input ends before the game's result". N
    // is the last line of the input.
    std::string TakeInputEndWarning(bool& unclosed);
    bool HasInputEndWarning() const { return m_bResultCut || GetUnclosed().what != OpenAtEnd::kNone; }

private:
    // Reads the movetext of one game, from the tokens of `Tokens` (the
    // parser itself, or CSkippedTokens), into the game's tree.
    template <typename Tokens>
    class CMovetextReader;
    // After an invalid move: the rest of the game, or of the variation,
    // passed over, the text of its tokens not kept.
    template <typename Tokens>
    static void SkipRestOfGame(Tokens& tokens, CGame& game);
    template <typename Tokens>
    static void SkipRestOfVariation(Tokens& tokens);
    // The tokenizer of the tokens, for the skips above.
    CPgnLexer& Lexer() { return *this; }

    // LoadTags and LoadMovetext, up to memory running out, and what is done
    // when it does.
    LoadOutcome ReadTags(CGame& game, std::string& message);
    LoadOutcome ReadMovetext(CGame& game, std::string& message, CMainBranchWriter* writer);
    // The comments of the main branch that a CMainBranchWriter is told:
    // right after the move that led to the current position, and right
    // after the move played from there (kept for their storage).
    std::string m_strReachedComment;
    std::string m_strPlayedComment;
    LoadOutcome OutOfMemory(CGame& game, std::string& message);
    // The main branch of the game loaded last ended at the end of the input,
    // with no result.
    bool m_bResultCut = false;

    void ReadTagPair(CGame& game);
    // The common form of the rest of a tag pair's line, `Name "Value"]` and
    // the line end, read straight from the stream's buffer when the whole
    // line stands there: the same tag as the tokens give. False, with
    // nothing read, for any other form.
    bool ReadPlainTagPair(CGame& game);
    // The same for a whole tag line after a tag pair: what NextToken(true)
    // passes over, the "[" and the plain rest. False, with nothing read, when
    // the next token is no "[" that begins such a line, or one is pushed
    // back.
    bool ReadBufferedTagLine(CGame& game);
    // The name and value of the tag pair being read, kept for their storage.
    std::string m_strTagName;
    std::string m_strTagValue;

    // The tokens that SkipMovetext has passed over in the game, with the
    // texts of those that the movetext reader reads as moves, so that they
    // can be read again as moves where the end of the game depends on
    // whether the moves are legal (see parser.cpp).
    struct SkippedToken {
        PgnTokenType type;
        std::size_t textBegin;
        std::size_t textSize;
    };
    std::vector<SkippedToken> m_aSkipped;
    std::string m_strSkippedText;
    // The common case of SkipMovetext: the whole movetext in the stream's
    // buffer, passed over byte by byte as the tokenizer would split it.
    enum class BufferedSkip {
        kSkipped,      // passed over to the end of the game
        kReadMoves,    // nothing passed over: the end depends on the moves
        kNotBuffered,  // nothing passed over: the game goes on past the buffer
    };
    BufferedSkip SkipBufferedMovetext();
    // Records the current token among the skipped ones.
    void RecordSkipped(PgnTokenType type);
    // Reads the game on from its start with the moves played: the tokens
    // skipped so far, then the rest of the input.
    void ReadSkippedAsMoves(CGame& game);
    // SkipMovetext, up to memory running out.
    void PassOverMovetext(CGame& game);
    class CSkippedTokens;
};
