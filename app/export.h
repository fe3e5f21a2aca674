// The lines of a game: the positions that the switches select, as FEN or
// EPD lines or as the records of training sets.
//
// Two ways to the same lines. ExportPositions walks a game tree. A
// CLoadTimeLines is told the positions of a game's main branch while the
// game loads (pgn/parser.h), writes their lines into the game's buffer of
// lines and hands them out once the load is done; a game whose movetext
// holds variations has the rest of it, from the first one on, read into the
// tree and walked from where it begins.
#pragma once

#include <optional>
#include <string_view>

#include "app/export_options.h"
#include "app/keyed_lines.h"
#include "chess/position.h"
#include "pgn/game.h"
#include "pgn/parser.h"
#include "platform/console.h"
#include "platform/line_buffer.h"
#include "tree/game_node.h"

// What the lines of one game carry besides its positions.
struct ExportedGame {
    // At the end of every EPD line: the game's labels with -g (game_label.h).
    std::string_view labels;
    // For the training records (training_records.h): the game's result from
    // White's view, and what -g adds to each csv row.
    std::optional<int> result;
    std::string_view csvLabels;
    // With --unique, where the records go with their keys (keyed_lines.h):
    // the run's events say (CRunEvents::KeyedLines).
    CKeyedLines* keyedLines = nullptr;
};

// Walks the tree below node depth first, from the position at node: a node's
// line, then the variations that branch off there (each complete, in child
// order), then the main continuation. depth counts the variations the node
// lies inside (0 on the game's main line). The walk keeps its own stack, so a
// line of any length or nesting needs no deeper call stack.
void ExportPositions(int depth, const CPosition& position, CGameNode* node, const ExportOptions* options,
                     CConsole& console, const ExportedGame& game = {});

class CLoadTimeLines final : public CMainBranchWriter {
public:
    // The lines that a game's buffer holds, at most, before the rest of the
    // game is read into its tree: far more than the lines of any real game.
    static constexpr std::size_t kMaxHeld = 256 * 1024;

    explicit CLoadTimeLines(const ExportOptions* options);
    ~CLoadTimeLines() override;
    CLoadTimeLines(const CLoadTimeLines&) = delete;
    CLoadTimeLines& operator=(const CLoadTimeLines&) = delete;

    // Whether the game's lines are written while it loads: FEN and EPD
    // lines, whose labels with -g need the Result tag (they are made from
    // the tags before the movetext is read); the training records are
    // written from the tree. Asked after the game's tags.
    bool CanWrite(const CGame& game) const;

    // Before the game's movetext is loaded with this writer: the game, whose
    // buffer of lines is written, and what its lines carry (kept by the
    // caller until WriteOut).
    void BeginGame(CGame& game, const ExportedGame& exported);
    // After the load, unless it failed: the lines out to the console (with
    // --unique, through the keyed lines of what it carries, which keep or
    // drop each by its key), then those of the tree where one follows.
    void WriteOut(CConsole& console);

    bool Played(const CPosition& position, const CheckFacts& check, Move move, const SanFacts& facts,
                std::string_view reached, std::string_view played) override;
    void Ended(const CPosition& position, const CheckFacts& check, std::string_view reached) override;
    void TreeFollows(const CPosition& position, CGameNode* node) override;
    bool WantsComments() const override;
    bool WritesSan() const override;

private:
    class CWriting;
    std::unique_ptr<CWriting> m_pWriting;
};
