// ExportOptions: the switches and options of a run, filled once from the
// command line and only read afterwards.
#pragma once

#include <cstdint>

#include "app/game_selection.h"
#include "app/key_selection.h"
#include "app/position_filter.h"

// The records for training sets that --format writes instead of FEN or EPD
// lines (training_records.h).
enum class TrainingFormat : std::uint8_t {
    kNone,   // FEN or EPD lines, as epdOutput says
    kPlain,  // --format=plain
    kCsv,    // --format=csv
};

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

    // Which positions are written beyond -w, -b and -l, what as, and how
    // their en-passant field is written.
    PositionFilter filter;                            // --min-ply, --max-ply, --quiet-positions
    TrainingFormat training = TrainingFormat::kNone;  // --format=plain, --format=csv
    bool legalEnPassant = false;                      // --legal-ep: the square only where a capture there is legal
    // Which of those positions are written by their keys, after every test
    // above: each once, a sample.
    KeySelection keys;  // --unique, --sample, --seed
};
