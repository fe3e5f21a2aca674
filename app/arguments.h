// ReadArguments: what the command line asks for, read before anything runs.
//
// The file name is the first argument that is neither a long option nor the
// value of one; the first argument is also read as one of the habits of
// ClassifyFirstArgument, and one that names something that exists is always
// the file name. Long options ("--min-elo=2400", "--min-elo 2400") stand
// anywhere, before or after the file name; every other argument after the
// file name is a short switch: '-' or '/', then a letter of either case, of
// which only that second character counts, so "-ev" is -e and "/E" is -e
// too. Unknown letters and a lone "-" or "--" are passed over without a
// message. -j is the one switch with more: digits after the letter ("-j4")
// give the number of threads. An argument that begins with '/' and holds a
// second '/', or that names something that exists, is a path, not a switch.
// The options themselves are the rows of option_table.h.
#pragma once

#include <optional>
#include <string>

#include "app/export_options.h"
#include "app/first_argument.h"
#include "platform/progress_choice.h"

struct Arguments {
    enum class Action {
        kUsageError,   // no file name: exit 1
        kBadArgument,  // an argument that is no option, or an option's bad value: exit 2
        kHelp,
        kVersion,
        kConvert,
    };
    Action action = Action::kUsageError;
    // Why the command line is wrong, one line ("movetrace: unknown option
    // --x"); empty for a command line without arguments.
    std::string reason;
    std::string fileName;
    bool standardInput = false;  // the file name stands for standard input
    ExportOptions options;
    // -j: threads for the run; 1 is the single-thread run. -j alone is every
    // online core.
    int threads = 1;

    // What the command line says of the output's format, as given, for the
    // checks of what goes together: --format (none when it is not given),
    // and -e (--epd). The options take it from there once every argument is
    // read.
    enum class Format { kFen, kEpd, kPlain, kCsv };
    std::optional<Format> format;
    bool epdSwitch = false;
    // --progress, --no-progress: the later of the two given.
    ProgressChoice progress = ProgressChoice::kAuto;
};

// The most threads that -jN gives.
constexpr int kMaxThreads = 256;

Arguments ReadArguments(int argc, char* argv[]);
