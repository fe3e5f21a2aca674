#include "app/conversion.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/arguments.h"
#include "app/compression_hint.h"
#include "app/exit_codes.h"
#include "app/export_options.h"
#include "app/game_loop.h"
#include "app/option_table.h"
#include "app/parallel_run.h"
#include "app/run_decider.h"
#include "app/run_progress.h"
#include "app/training_records.h"
#include "platform/counting_source.h"
#include "platform/decoded_input.h"
#include "platform/head_source.h"
#include "platform/input_file.h"
#include "platform/progress_line.h"

#ifndef MOVETRACE_VERSION
#error "MOVETRACE_VERSION must be defined by the build (the project version)"
#endif

namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;

// After the usage text for a wrong command line.
constexpr const char* kHelpPointer = "More options, game selection among them: movetrace --help";

// "Version X.Y.Z.  Compiled at HH:MM:SS on D Mon YYYY." from the project's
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
        return kExitWriteFailed;
    }
    return code;
}

// The names of standard input as a file.
bool IsStandardInputPath(std::string_view name) {
    return name == "/dev/stdin" || name == "/dev/fd/0" || name == "/proc/self/fd/0";
}

// The games of the input, on one thread or on several.
int RunGamesOn(CByteSource* input, const Arguments& arguments, CConsole& console, CRunDecider& decider,
               bool& leftReaderBehind) {
    // A single game gains nothing from threads.
    if (arguments.threads <= 1 || !arguments.options.allGames)
        return RunGames(input, &arguments.options, console, decider);
    ParallelSettings settings;
    settings.threads = arguments.threads;
    return RunGamesParallel(input, &arguments.options, console, settings, decider, leftReaderBehind);
}

int Convert(const Arguments& arguments) {
    const std::string& name = arguments.fileName;
    const std::string path = arguments.standardInput ? "/dev/stdin" : name;
    const bool readsStandardInput = arguments.standardInput || IsStandardInputPath(name);
    CConsole console(kStdout, kStderr);
    CInputFile file;
    if (!file.Open(path)) {
        console.WriteError("Failed to open file: " + name);
        // The reason, in the words of the system.
        console.WriteError("movetrace: " + name + ": " + file.GetError());
        return kExitReadFailed;
    }
    CCountingSource counted(&file);
    CHeadSource input(&counted);
    // A long run shows how far it has come on the terminal of standard
    // error (by default only while standard output goes to a file); its
    // clock starts here, before the first bytes are waited for.
    std::optional<CRunProgress> progress;
    if (WantsProgressLine(arguments.progress, kStdout, kStderr, readsStandardInput)) {
        progress.emplace(console, counted, !arguments.options.selection.IsEmpty());
        progress->ShowOn(kStderr, RegularFileSize(path), OnSameTerminal(kStdout, kStderr));
    }
    // Compressed input in a format of the build is read as the bytes it
    // stands for (decoded on threads of its own, more of them with -j).
    CDecodedInput decoded(&input, arguments.options.allGames ? arguments.threads : 1);
    CHeadSource& bytes = *decoded.Bytes();
    const std::string_view head = bytes.ReadHead();
    CRunDecider decider(RunRules(arguments.options, LooksCompressed(head)), console);
    if (progress) decider.SetObserver(&*progress);
    bool leftReaderBehind = false;
    // A csv file begins with the names of its columns, whatever follows.
    if (arguments.options.training == TrainingFormat::kCsv) console.WriteLine(CsvHeader(arguments.options.gameLabels));
    if (progress && arguments.options.training != TrainingFormat::kNone)
        progress->CountPositionsAs(arguments.options.training == TrainingFormat::kCsv ? 1 : 0,
                                   arguments.options.training == TrainingFormat::kPlain ? kPlainRecordLines : 1);
    const int code = RunGamesOn(&bytes, arguments, console, decider, leftReaderBehind);
    // Input that is a compressed file gets one more line, the command that
    // would decompress it.
    if (decider.EndedAtCompressedInput()) console.WriteError(CompressionHint(head, {name, readsStandardInput}));
    // Input in UTF-16 reads as no PGN at all: one more line, the command that
    // would make UTF-8 of it.
    if (const std::string hint = Utf16Hint(head, {name, readsStandardInput}); !hint.empty()) console.WriteError(hint);
    const int exitCode = FinishOutput(console, code);
    // The summary comes after every message of the run.
    if (progress) progress->Finish();
    if (decoded.Stop()) leftReaderBehind = true;
    // A thread still blocked reading the input (a pipe that gives nothing
    // more) reads into `input` and `file`: the process ends before they do.
    if (leftReaderBehind) std::_Exit(exitCode);
    return exitCode;
}

int ShowHelp() {
    CConsole console(kStdout, kStderr);
    PrintHelp(console);
    return FinishOutput(console, kExitOk);
}

int ShowVersion() {
    CConsole console(kStdout, kStderr);
    console.WriteLine(VersionLine());
    return FinishOutput(console, kExitOk);
}

}  // namespace

void PrintBanner(CConsole& console, Channel channel) {
    Write(console, channel, "movetrace -- A utility to convert from PGN to a series of FEN/EPD lines");
    Write(console, channel, "Free software; reads one PGN file and writes its positions to standard output.");
    Write(console, channel, VersionLine());
}

void PrintUsage(CConsole& console, Channel channel) {
    PrintBanner(console, channel);
    Write(console, channel, "");
    Write(console, channel, "Usage: movetrace <pgn-file-name> [-e] [-w|-b] [-v] [-l]");
    for (const std::string& line : SwitchLines()) Write(console, channel, line);
}

void PrintHelp(CConsole& console) {
    PrintUsage(console, Channel::kOutput);
    console.WriteLine("");
    for (const std::string& line : OptionLines()) console.WriteLine(line);
}

int RunConversion(int argc, char* argv[]) {
    const Arguments arguments = ReadArguments(argc, argv);
    switch (arguments.action) {
        case Arguments::Action::kHelp:
            return ShowHelp();
        case Arguments::Action::kVersion:
            return ShowVersion();
        case Arguments::Action::kConvert:
            return Convert(arguments);
        case Arguments::Action::kUsageError:
        case Arguments::Action::kBadArgument:
            break;
    }
    CConsole console(kStdout, kStderr);
    if (!arguments.reason.empty()) console.WriteError(arguments.reason);
    PrintUsage(console, Channel::kError);
    console.WriteError(kHelpPointer);
    return arguments.action == Arguments::Action::kUsageError ? kExitNoFileName : kExitBadArgument;
}
