// The driver of a run: switches, the input file, then the game loop.
#pragma once

// Returns the exit code: 0 success, 1 no file name, 2 bad argument, 3 the file
// cannot be opened or read, 4 a game failed to load, 5 standard output failed.
int RunConversion(int argc, char* argv[]);

// Banner, an empty line and the usage lines, on standard error.
void PrintUsage();
// The three banner lines, on standard error.
void PrintBanner();
