// ExportOptions: the switches and options of a run, filled once from the
// command line and only read afterwards.
#pragma once

#include "app/game_selection.h"

struct ExportOptions {
    bool showWhiteToMove = true;     // -w sets, -b clears
    bool showBlackToMove = true;     // -b sets, -w clears
    bool epdOutput = false;          // -e
    bool includeVariations = false;  // -v
    bool includeLeaves = false;      // -l
    bool allGames = true;            // -s clears
    bool keepGoing = false;          // -k: a game that fails to load does not end the run
    bool gameLabels = false;         // -g: EPD lines, each ending with its game's labels (c0, c1)
    // The games written: those that it selects (--min-elo and the others).
    GameSelection selection;
};
