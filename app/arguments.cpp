#include "app/arguments.h"

#include <unistd.h>
#include <algorithm>

namespace {

int OnlineCores() {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return cores < 1 ? 1 : static_cast<int>(std::min<long>(cores, kMaxThreads));
}

// The count after "-j": its digits, saturating at kMaxThreads; no digits or
// 0 mean every online core.
int ThreadCount(const char* digits) {
    int count = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) count = std::min(count * 10 + (*digits - '0'), kMaxThreads);
    return count == 0 ? OnlineCores() : count;
}

// One switch into the arguments; unknown letters change nothing.
void ReadSwitch(const char* arg, Arguments& arguments) {
    ExportOptions& options = arguments.options;
    // Only the second character counts, deliberately: "-ev" is "-e" alone, "-west" is "-w".
    switch (arg[1]) {
        case 'e':
        case 'E':
            options.epdOutput = true;
            break;
        case 'w':
        case 'W':
            options.showWhiteToMove = true;
            options.showBlackToMove = false;
            break;
        case 'b':
        case 'B':
            options.showWhiteToMove = false;
            options.showBlackToMove = true;
            break;
        case 'v':
        case 'V':
            options.includeVariations = true;
            break;
        case 'l':
        case 'L':
            options.includeLeaves = true;
            break;
        case 's':
        case 'S':
            options.allGames = false;
            break;
        case 'k':
        case 'K':
            options.keepGoing = true;
            break;
        case 'j':
        case 'J':
            arguments.threads = ThreadCount(arg + 2);
            break;
        case 'g':
        case 'G':
            // The labels are EPD operations: -g writes EPD lines, with -e or without.
            options.gameLabels = true;
            options.epdOutput = true;
            break;
        default:
            break;  // ignored without a message, as is '-' alone
    }
}

}  // namespace

Arguments ReadArguments(int argc, char* argv[]) {
    Arguments arguments;
    if (argc < 2) return arguments;

    // --help and --version act before the switches are looked at.
    const FirstArgument first = ClassifyFirstArgument(argv[1]);
    if (first == FirstArgument::kHelp || first == FirstArgument::kVersion) {
        arguments.action = first == FirstArgument::kHelp ? Arguments::Action::kHelp : Arguments::Action::kVersion;
        return arguments;
    }
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        // A switch may begin with "/" (deliberate), so "/work/b.pgn" here reads as "-w".
        if (arg[0] != '-' && arg[0] != '/') {
            arguments.action = Arguments::Action::kBadArgument;
            return arguments;
        }
        ReadSwitch(arg, arguments);
    }
    arguments.action = Arguments::Action::kConvert;
    arguments.fileName = argv[1];
    arguments.standardInput = first == FirstArgument::kStandardInput;
    return arguments;
}
