// The options of the command line: one row each, read by ReadArguments
// (arguments.h) and listed by the usage text and --help from the same rows.
//
// A row with a letter is also a short switch ("-e", "/E": the letter in
// either case as the argument's second character, the characters after it
// ignored, or for a row that takes a value, its value). Every row has a long
// name ("--epd"), whose value, if it takes one, follows "=" or comes as the
// next argument; an optional value only after "=".
//
// A new option is one row of kOptionRows (option_table.cpp): its name, the
// kind of its value and what the value sets in the Arguments.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Arguments;

// What an option takes after its name.
enum class ValueKind {
    kFlag,         // nothing
    kWholeNumber,  // digits, within the row's range
    kDecimal,      // digits with at most one point ("0.25", ".5", "1"), within the row's range
    kWordList,     // words of the row's list, joined by commas, in any order
    kWord,         // one word of the row's list
    kText,         // any text but the empty one; each time the option is given
};

// An option's value as read, for its row's `set`.
struct OptionValue {
    bool given = false;       // false for a flag, or an optional value left out
    std::int64_t number = 0;  // kWholeNumber
    unsigned words = 0;       // kWordList, kWord: bit i for the row's word i
    std::string_view text;    // kText, and kDecimal: its text as given, exact
};

struct OptionRow {
    char letter = 0;  // of the short switch, lower case; 0 for none
    const char* name = "";
    ValueKind kind = ValueKind::kFlag;
    const char* valueName = "";  // in the help: "N", "LIST", "NAME"
    bool optionalValue = false;
    // kWholeNumber, kDecimal: the range; with `capped`, a number above `max`
    // is read as `max`; with `minExcluded`, `min` itself is out of it.
    std::int64_t min = 0;
    std::int64_t max = 0;
    bool capped = false;
    bool minExcluded = false;
    std::span<const char* const> words = {};  // kWordList, kWord
    const char* help = "";                    // what it does, for the usage text and --help
    const char* heading = nullptr;            // a line of --help before the row
    void (*set)(Arguments& arguments, const OptionValue& value) = nullptr;
};

std::span<const OptionRow> OptionRows();
// The row of this long name, or null.
const OptionRow* FindLongOption(std::string_view name);
// The row of the short switch with this letter, either case, or null.
const OptionRow* FindShortSwitch(char letter);

// Reads `text` as the row's value (kWholeNumber, kDecimal, kWordList, kWord,
// kText). False, with the reason in `error` ("needs a whole number, not
// \"abc\"", without the option's name), when it is no value of the row.
bool ReadOptionValue(const OptionRow& row, std::string_view text, OptionValue& value, std::string& error);

// The lines of the usage text that list the short switches ("Options: -e
// ...").
std::vector<std::string> SwitchLines();
// The lines of --help that list every option, its value and what it does.
std::vector<std::string> OptionLines();
