// RunGames: loads the games of the open input one after another and has each
// one's positions written. Returns the exit code of the run.
#pragma once

#include <cstdint>

#include "app/export_options.h"
#include "platform/byte_source.h"
#include "platform/console.h"

// 0 at the end of the input (or after the first game with allGames false),
// 3 when reading the input fails, 4 when a game fails to load: at once, or
// with keepGoing at the end of the input, the games after the failure read
// and written. Stops early once standard output can no longer be written
// (returning 0, or 4 after a failure with keepGoing); the caller tells a
// failed output from a closed one.
int RunGames(CByteSource* input, const ExportOptions* options, CConsole& console);

// The marks that a piece of a parallel run leaves in its console's record
// (CConsoleRecord), at the places of the output where the plain run makes
// its decisions.
enum GameLoopMark : int {
    // A game begins. Value: its offset in the input when the reader's state
    // there is one that a fresh read from that offset shares (the game's
    // "[" is the next thing read, and no token is pushed back that a fresh
    // read would not have), else -1.
    kMarkGameStart = CConsoleRecord::kFirstMark,
    // A game's lines are written: here the run ends when standard output is
    // no longer usable.
    kMarkOutputCheck,
    // A game failed to load and the run goes on (keepGoing).
    kMarkLoadFailed,
    // The piece ends. Value: one of the kEnd... codes below, or the offset
    // of the game at which the piece stopped.
    kMarkEnd,
};
constexpr std::int64_t kEndOfInput = -1;  // with exit code 0, or 4 after a failure with keepGoing
constexpr std::int64_t kEndReadError = -3;
constexpr std::int64_t kEndLoadFailed = -4;

// A piece of a parallel run: the loop of RunGames over input that begins at
// `offset` of the whole input (at 0 it is the whole input, read from its very
// start), on line `line`, with the console recording. The piece stops at the
// first game whose start offset (see kMarkGameStart) is `stop` or beyond, or
// where RunGames would end. allGames is taken as true.
void RunGamesPiece(CByteSource* input, std::int64_t offset, std::int64_t line, std::int64_t stop,
                   const ExportOptions* options, CConsole& console);
