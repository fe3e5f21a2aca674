// RunGames: loads the games of the open input one after another and has each
// one's positions written; a decider (run_decider.h) is told what happens
// and says when the run ends.
#pragma once

#include <cstdint>

#include "app/export_options.h"
#include "app/run_decider.h"
#include "pgn/game.h"
#include "platform/byte_source.h"
#include "platform/console.h"

// Returns the decider's exit code (app/exit_codes.h). A game cut short at
// an invalid move is written as far as it was read, after its warnings.
int RunGames(CByteSource* input, const ExportOptions* options, CConsole& console, CRunDecider& decider);

// The loop of RunGames over input that begins at `offset` of the whole input
// (at 0 it is the whole input, read from its very start), on line `line`,
// telling `events` what happens (run_decider.h): a segment of a threaded run
// reads its part of the input with it. `game` holds each game in turn, and
// keeps the storage of the largest for the next (also for the next call).
void RunGamesFrom(CByteSource* input, std::int64_t offset, std::int64_t line, const ExportOptions* options,
                  CConsole& console, CRunEvents& events, CGame& game);
// The same with a game record of its own.
void RunGamesFrom(CByteSource* input, std::int64_t offset, std::int64_t line, const ExportOptions* options,
                  CConsole& console, CRunEvents& events);
