// ExportPositions: writes the positions of one game tree as FEN or EPD lines.
#pragma once

#include <string_view>

#include "app/export_options.h"
#include "chess/position.h"
#include "platform/console.h"
#include "tree/game_node.h"

// Walks the tree below node depth first, from the position at node: a node's
// line, then the variations that branch off there (each complete, in child
// order), then the main continuation. depth counts the variations the node
// lies inside (0 on the game's main line). The walk keeps its own stack, so a
// line of any length or nesting needs no deeper call stack. In EPD mode every
// line ends with `labels` (the game's, with -g: see game_label.h).
void ExportPositions(int depth, const CPosition& position, CGameNode* node, const ExportOptions* options,
                     CConsole& console, std::string_view labels = {});
