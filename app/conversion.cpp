#include "app/conversion.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/compression_hint.h"
#include "app/export_options.h"
#include "app/first_argument.h"
#include "app/game_loop.h"
#include "platform/head_source.h"
#include "platform/input_file.h"

#ifndef MOVETRACE_VERSION
#error "MOVETRACE_VERSION must be defined by the build (the project version)"
#endif

namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;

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

// "Version 1.0.4.  Compiled at HH:MM:SS on D Mon YYYY." from the project's
// version and the build's own time and date ("Feb 12 2002" becomes
// "12 Feb 2002").
std::string VersionLine() {
    char month[16] = "";
    int day = 0, year = 0;
    std::sscanf(__DATE__, "%15s %d %d", month, &day, &year);
    char line[128];
    std::snprintf(line, sizeof line, "Version %s.  Compiled at %s on %d %s %d.", MOVETRACE_VERSION, __TIME__, day,
                  month, year);
    return line;
}

// The start of the game loop's message when a game fails to load on line 1.
constexpr std::string_view kLoadErrorOnFirstLine = "Error loading PGN: Error: Line 1: ";

void Write(CConsole& console, Channel channel, std::string_view line) {
    if (channel == Channel::kOutput)
        console.WriteLine(line);
    else
        console.WriteError(line);
}

// Writes out what is pending on standard output; a failure to write it
// outranks the code of the run.
int FinishOutput(CConsole& console, int code) {
    console.Flush();
    if (console.HasFailed()) {
        console.WriteError("Error writing output: " + console.GetFailure());
        return 5;
    }
    return code;
}

// Switches after the file name into options; false at an argument that begins
// with neither '-' nor '/'.
bool ReadSwitches(int argc, char* argv[], ExportOptions& options) {
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-' && arg[0] != '/') return false;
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
    return true;
}

// The names of standard input as a file.
bool IsStandardInputPath(std::string_view name) {
    return name == "/dev/stdin" || name == "/dev/fd/0" || name == "/proc/self/fd/0";
}

// A run that failed on the first line of input that looks compressed gets one
// more line, the command that would decompress it.
void HintAtCompression(CConsole& console, std::string_view head, const HintedInput& input) {
    if (!console.GetLastMessage().starts_with(kLoadErrorOnFirstLine)) return;
    const std::string hint = CompressionHint(head, input);
    if (!hint.empty()) console.WriteError(hint);
}

int Convert(const char* name, bool standardInput, const ExportOptions& options) {
    CConsole console(kStdout, kStderr);
    CInputFile file;
    if (!file.Open(standardInput ? "/dev/stdin" : name)) {
        console.WriteError(std::string("Failed to open file: ") + name);
        return 3;
    }
    CHeadSource input(&file);
    const int code = RunGames(&input, &options, console);
    if (code == 4) HintAtCompression(console, input.GetHead(), {name, standardInput || IsStandardInputPath(name)});
    return FinishOutput(console, code);
}

int ShowHelp() {
    CConsole console(kStdout, kStderr);
    PrintUsage(console, Channel::kOutput);
    return FinishOutput(console, 0);
}

int ShowVersion() {
    CConsole console(kStdout, kStderr);
    console.WriteLine(VersionLine());
    return FinishOutput(console, 0);
}

}  // namespace

void PrintBanner(CConsole& console, Channel channel) {
    Write(console, channel, "movetrace -- A utility to convert from PGN to a series of FEN/EPD lines");
    Write(console, channel, "Free software; reads one PGN file and writes its positions to standard output.");
    Write(console, channel, VersionLine());
}

void PrintUsage(CConsole& console, Channel channel) {
    PrintBanner(console, channel);
    for (const char* line : kUsageLines) Write(console, channel, line);
}

int RunConversion(int argc, char* argv[]) {
    if (argc < 2) {
        CConsole console(kStdout, kStderr);
        PrintUsage(console, Channel::kError);
        return 1;
    }

    // --help and --version act before the switches are looked at.
    const FirstArgument first = ClassifyFirstArgument(argv[1]);
    if (first == FirstArgument::kHelp) return ShowHelp();
    if (first == FirstArgument::kVersion) return ShowVersion();

    ExportOptions options;
    if (!ReadSwitches(argc, argv, options)) {
        CConsole console(kStdout, kStderr);
        PrintUsage(console, Channel::kError);
        return 2;
    }
    return Convert(argv[1], first == FirstArgument::kStandardInput, options);
}
