// Whether a run shows the progress line (platform/progress_line.h), as the
// command line asks.
#pragma once

// kAuto, the default: only where standard output is a regular file or
// /dev/null, as in `movetrace big.pgn > big.fen`; never where it is a pipe,
// a socket or a terminal, whose reader (a pager, a program that draws a line
// of its own, the screen itself) the line would get in the way of. kAlways
// (--progress): whatever standard output is. kNever (--no-progress): never.
enum class ProgressChoice { kAuto, kAlways, kNever };
