// The exit codes of a run.
#pragma once

enum ExitCode : int {
    kExitOk = 0,
    kExitNoFileName = 1,    // no argument at all: the usage text on standard error
    kExitBadArgument = 2,   // an argument after the file name is not a switch
    kExitReadFailed = 3,    // the input cannot be opened or read
    kExitLoadFailed = 4,    // a game failed to load
    kExitWriteFailed = 5,   // standard output cannot be written
};
