// The exit codes of the program: the one list, to which the other headers
// refer.
#pragma once

enum ExitCode : int {
    // Success: every game read (or the first, with -s), or the text that
    // --help, -h or --version asked for written.
    kExitOk = 0,
    kExitNoFileName = 1,   // no argument at all: the usage text on standard error
    kExitBadArgument = 2,  // an argument after the file name is not a switch: the usage text
    kExitReadFailed = 3,   // the input cannot be opened, or reading it fails
    // A game failed to load: the run ends there, or with -k it goes on
    // and ends with this code.
    kExitLoadFailed = 4,
    // Standard output cannot be written; this outranks every other code.
    kExitWriteFailed = 5,
};
