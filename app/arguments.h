// ReadArguments: what the command line asks for, read before anything runs.
//
// The first argument is the file name (or one of the habits of
// ClassifyFirstArgument); every later one is a switch: '-' or '/', then a
// letter of either case, of which only that second character counts, so
// "-ev" is -e and "/E" is -e too. Unknown letters and a lone "-" are passed
// over without a message. -j is the one switch with more: digits after the
// letter ("-j4") give the number of threads.
#pragma once

#include <string>

#include "app/export_options.h"
#include "app/first_argument.h"

struct Arguments {
    enum class Action {
        kUsageError,   // no file name: exit 1
        kBadArgument,  // an argument after the file name is no switch: exit 2
        kHelp,
        kVersion,
        kConvert,
    };
    Action action = Action::kUsageError;
    std::string fileName;
    bool standardInput = false;  // the file name stands for standard input
    ExportOptions options;
    // -j: threads for the run; 1 is the single-thread run. -j alone (or with
    // a count of 0) is every online core.
    int threads = 1;
};

// The most threads that -jN gives.
constexpr int kMaxThreads = 256;

Arguments ReadArguments(int argc, char* argv[]);
