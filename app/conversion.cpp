#include "app/conversion.h"

#include <cstdio>
#include <string>

#include "app/export_options.h"
#include "app/game_loop.h"
#include "platform/console.h"
#include "platform/input_file.h"

namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;

// "Version 1.0.4.  Compiled at HH:MM:SS on D Mon YYYY." from the build's own
// time and date ("Feb 12 2002" becomes "12 Feb 2002").
std::string VersionLine() {
    char month[16] = "";
    int day = 0, year = 0;
    std::sscanf(__DATE__, "%15s %d %d", month, &day, &year);
    char line[96];
    std::snprintf(line, sizeof line, "Version 1.0.4.  Compiled at %s on %d %s %d.", __TIME__, day, month, year);
    return line;
}

constexpr const char* kUsageLines[] = {
    "",
    "Usage: movetrace <pgn-file-name> [-e] [-w|-b] [-v] [-l]",
    "Options: -e  Output as EPD (default is as FEN)",
    "         -w  Only output positions with white to move",
    "         -b  Only output positions with black to move",
    "         -v  Include variations in output (default is main line only)",
    "         -l  Include leaf nodes (no pm or bm in EPD)",
    "         -s  Only parse a single game from the pgn file",
    "         -k  Keep going after a game that fails to load",
};

}  // namespace

void PrintBanner() {
    CConsole console(kStdout, kStderr);
    console.WriteError("movetrace -- A utility to convert from PGN to a series of FEN/EPD lines");
    console.WriteError("Free software; reads one PGN file and writes its positions to standard output.");
    console.WriteError(VersionLine());
}

void PrintUsage() {
    PrintBanner();
    CConsole console(kStdout, kStderr);
    for (const char* line : kUsageLines) console.WriteError(line);
}

int RunConversion(int argc, char* argv[]) {
    if (argc < 2) {
        PrintUsage();
        return 1;
    }

    ExportOptions options;
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-' && arg[0] != '/') {
            PrintUsage();
            return 2;
        }
        switch (arg[1]) {
            case 'e': case 'E':
                options.epdOutput = true;
                break;
            case 'w': case 'W':
                options.showWhiteToMove = true;
                options.showBlackToMove = false;
                break;
            case 'b': case 'B':
                options.showWhiteToMove = false;
                options.showBlackToMove = true;
                break;
            case 'v': case 'V':
                options.includeVariations = true;
                break;
            case 'l': case 'L':
                options.includeLeaves = true;
                break;
            case 's': case 'S':
                options.allGames = false;
                break;
            case 'k': case 'K':
                options.keepGoing = true;
                break;
            default:
                break;  // ignored without a message, as is '-' alone
        }
    }

    CConsole console(kStdout, kStderr);
    CInputFile file;
    if (!file.Open(argv[1])) {
        console.WriteError(std::string("Failed to open file: ") + argv[1]);
        return 3;
    }

    int code = RunGames(&file, &options, console);
    console.Flush();
    if (console.HasFailed()) {
        console.WriteError("Error writing output: " + console.GetFailure());
        return 5;
    }
    return code;
}
