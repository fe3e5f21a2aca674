// Text written as one word of a POSIX shell command line, for commands that
// the program suggests and the user may paste.
#pragma once

#include <string>
#include <string_view>

// The text unchanged when it is made only of letters, digits and
// _ . / - + , : @ % (none of which means anything to a shell), else quoted:
// in single quotes, an embedded single quote written as '\'', or, when the
// text holds a control character (a line feed, say), in $'...' with every
// control character, backslash and single quote escaped, so that the word
// stays on one line. The empty text is ''.
std::string ShellWord(std::string_view text);
