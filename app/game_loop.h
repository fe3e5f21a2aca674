// RunGames: loads the games of the open input one after another and has each
// one's positions written. Returns the exit code of the run.
#pragma once

#include "app/export_options.h"
#include "platform/console.h"
#include "platform/input_file.h"

// 0 at the end of the input (or after the first game with allGames false),
// 3 when reading the input fails, 4 when a game fails to load: at once, or
// with keepGoing at the end of the input, the games after the failure read
// and written. Stops early once standard output can no longer be written
// (returning 0, or 4 after a failure with keepGoing); the caller tells a
// failed output from a closed one.
int RunGames(CByteSource* input, const ExportOptions* options, CConsole& console);
