// What the first argument of the command line asks for.
//
// The first argument is the name of the file to read. Four words are read as
// the habits of other command-line tools instead, but only where no file,
// directory or link of that name exists in the working directory, so that
// every name that exists is still opened as a file:
//   -             standard input, read as the file /dev/stdin
//   --help, -h    the banner and the usage text on standard output
//   --version     the version line on standard output
#pragma once

#include <string>

enum class FirstArgument { kFileName, kStandardInput, kHelp, kVersion };

FirstArgument ClassifyFirstArgument(const std::string& argument);
