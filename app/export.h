// ExportPositions: writes the positions of one game tree as FEN or EPD lines,
// or as the records of training sets.
#pragma once

#include <optional>
#include <string_view>

#include "app/export_options.h"
#include "app/keyed_lines.h"
#include "chess/position.h"
#include "platform/console.h"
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
