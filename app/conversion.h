// The driver of a run: the first argument, switches, the input file, then the
// game loop.
#pragma once

#include "platform/console.h"

// Returns the exit code of the run (app/exit_codes.h).
int RunConversion(int argc, char* argv[]);

// Where a text of the program goes: standard output when it was asked for
// (--help, --version), standard error when it comes with an error.
enum class Channel { kOutput, kError };

// Banner, an empty line and the usage lines.
void PrintUsage(CConsole& console, Channel channel);
// The text of --help on standard output: the usage, then every option.
void PrintHelp(CConsole& console);
// The three banner lines; the third is the version line, which --version
// writes alone.
void PrintBanner(CConsole& console, Channel channel);
