/*
 * Sorts the first argument by its exact text, then lets an existing file of that name win.
 */
#include "app/first_argument.h"

#include "platform/file_presence.h"

namespace {

FirstArgument HabitOf(const std::string& argument) {
    if (argument == "-") return FirstArgument::kStandardInput;
    if (argument == "--help" || argument == "-h") return FirstArgument::kHelp;
    if (argument == "--version") return FirstArgument::kVersion;
    return FirstArgument::kFileName;
}

}  // namespace

FirstArgument ClassifyFirstArgument(const std::string& argument) {
    const FirstArgument habit = HabitOf(argument);
    // The left test comes first, so an ordinary name never reaches IsNameFree.
    if (habit == FirstArgument::kFileName || !IsNameFree(argument)) return FirstArgument::kFileName;
    return habit;
}
