/*
 * Turns the text of command-line options into settings and lists the same options for the help,
 * all from one constant table of rows. A caller finds a row by its long name or its letter, has
 * ReadOptionValue check the text against the row's kind and range, and passes the result to the
 * row's `set`, which writes it into the Arguments. The readers return false with a reason in
 * `error` when the text does not fit, and store the number, words or text only on success.
 * SwitchLines and OptionLines walk the table in its own order, so moving a row also moves it in
 * the help.
 */
#include "app/option_table.h"

#include <unistd.h>
#include <algorithm>
#include <bit>

#include "app/arguments.h"
#include "app/game_selection.h"
#include "app/key_selection.h"
#include "text/ascii.h"
#include "text/decimal.h"

namespace {

// sysconf returns -1 when it cannot tell, which counts as one core here. The upper bound is
// applied while the number is still a long, so the cast to int cannot cut it short.
int OnlineCores() {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return cores < 1 ? 1 : static_cast<int>(std::min<long>(cores, kMaxThreads));
}

// The rating rows are not capped, so --min-elo=100000 is refused instead of being read as 99999.
// The bound also keeps their casts to 32 bits exact.
constexpr std::int64_t kMaxRating = 99999;
// Above every ply that a position can have (2 x (2^31 - 2) + 1), so that a
// larger bound, read as this one, keeps the same positions.
constexpr std::int64_t kMaxPly = (std::int64_t{1} << 32) - 1;

// The seed of MurmurHash3 is a 32-bit number.
constexpr std::int64_t kMaxSeed = 0xffffffff;

// The words of --format, in the order of Arguments::Format.
constexpr const char* kFormatNames[] = {"fen", "epd", "plain", "csv"};

// The rows, in the order of the usage text and of --help.
const OptionRow kOptionRows[] = {
    {.letter = 'e',
     .name = "epd",
     .help = "Output as EPD (default is as FEN)",
     .heading = "Every option, before or after the file name (a value after \"=\" or as the next argument):",
     .set =
         [](Arguments& a, const OptionValue&) {
             a.options.epdOutput = true;
             // Set by this row alone, whereas epdOutput is also set by -g: the two together tell
             // an explicit -e from EPD output that follows from the labels.
             a.epdSwitch = true;
         }},
    {.letter = 'w',
     .name = "white",
     .help = "Only output positions with white to move",
     .set =
         [](Arguments& a, const OptionValue&) {
             // This row and the next each set both flags, so the one applied last wins: -w
             // followed by -b leaves only black to move, not both sides.
             a.options.showWhiteToMove = true;
             a.options.showBlackToMove = false;
         }},
    {.letter = 'b',
     .name = "black",
     .help = "Only output positions with black to move",
     .set =
         [](Arguments& a, const OptionValue&) {
             a.options.showWhiteToMove = false;
             a.options.showBlackToMove = true;
         }},
    {.letter = 'v',
     .name = "variations",
     .help = "Include variations in output (default is main line only)",
     .set = [](Arguments& a, const OptionValue&) { a.options.includeVariations = true; }},
    {.letter = 'l',
     .name = "leaves",
     .help = "Include leaf nodes (no pm or bm in EPD)",
     .set = [](Arguments& a, const OptionValue&) { a.options.includeLeaves = true; }},
    {.letter = 's',
     .name = "single",
     .help = "Only parse a single game from the pgn file",
     .set = [](Arguments& a, const OptionValue&) { a.options.allGames = false; }},
    {.letter = 'k',
     .name = "keep-going",
     .help = "Keep going after a game that fails to load",
     .set = [](Arguments& a, const OptionValue&) { a.options.keepGoing = true; }},
    {.letter = 'j',
     .name = "threads",
     .kind = ValueKind::kWholeNumber,
     .valueName = "N",
     .optionalValue = true,
     .min = 1,
     .max = kMaxThreads,
     .capped = true,
     .help = "Use all cores (-jN: N threads)",
     .set = [](Arguments& a,
               const OptionValue& v) { a.threads = v.given ? static_cast<int>(v.number) : OnlineCores(); }},
    {.letter = 'g',
     .name = "labels",
     .help = "Label each line with its game (EPD c0, c1)",
     // The labels are EPD operations: -g writes EPD lines, with -e or without.
     .set =
         [](Arguments& a, const OptionValue&) {
             // Leaves epdSwitch alone, since -e itself was not given.
             a.options.gameLabels = true;
             a.options.epdOutput = true;
         }},
    {.name = "progress",
     .help = "Show the progress line whenever standard error is a terminal",
     .set = [](Arguments& a, const OptionValue&) { a.progress = ProgressChoice::kAlways; }},
    {.name = "no-progress",
     .help = "Never show the progress line",
     .set = [](Arguments& a, const OptionValue&) { a.progress = ProgressChoice::kNever; }},
    {.name = "help",
     .help = "Write this text to standard output",
     .set = [](Arguments& a, const OptionValue&) { a.action = Arguments::Action::kHelp; }},
    {.name = "version",
     .help = "Write the version line to standard output",
     .set = [](Arguments& a, const OptionValue&) { a.action = Arguments::Action::kVersion; }},

    {.name = "min-elo",
     .kind = ValueKind::kWholeNumber,
     .valueName = "N",
     .max = kMaxRating,
     .help = "Only games whose WhiteElo and BlackElo are both N or more (0 to 99999)",
     .heading = "Game selection: a game is written only when it passes every test given.",
     .set = [](Arguments& a,
               const OptionValue& v) { a.options.selection.minElo = static_cast<std::int32_t>(v.number); }},
    {.name = "max-elo",
     .kind = ValueKind::kWholeNumber,
     .valueName = "N",
     .max = kMaxRating,
     .help = "Only games whose WhiteElo and BlackElo are both N or less (0 to 99999)",
     .set = [](Arguments& a,
               const OptionValue& v) { a.options.selection.maxElo = static_cast<std::int32_t>(v.number); }},
    {.name = "max-elo-diff",
     .kind = ValueKind::kWholeNumber,
     .valueName = "N",
     .max = kMaxRating,
     .help = "Only games whose WhiteElo and BlackElo differ by N or less (0 to 99999)",
     .set = [](Arguments& a,
               const OptionValue& v) { a.options.selection.maxEloDiff = static_cast<std::int32_t>(v.number); }},
    {.name = "time-control",
     .kind = ValueKind::kWordList,
     .valueName = "LIST",
     .words = kTimeClassNames,
     .help = "Only games whose TimeControl is of a class in LIST:\n"
             "ultrabullet, bullet, blitz, rapid, classical, correspondence",
     .set = [](Arguments& a, const OptionValue& v) { a.options.selection.timeClasses = v.words; }},
    {.name = "result",
     .kind = ValueKind::kWordList,
     .valueName = "LIST",
     .words = kResultNames,
     .help = "Only games whose Result is in LIST: 1-0, 0-1, 1/2-1/2, *\n(an absent or empty Result counts as *)",
     .set = [](Arguments& a, const OptionValue& v) { a.options.selection.results = v.words; }},
    {.name = "player",
     .kind = ValueKind::kText,
     .valueName = "NAME",
     .help = "Only games with White or Black NAME, in any case; given again, any of the names",
     .set = [](Arguments& a, const OptionValue& v) { a.options.selection.players.emplace_back(v.text); }},
    {.name = "no-bots",
     .help = "Only games in which neither WhiteTitle nor BlackTitle is BOT",
     .set = [](Arguments& a, const OptionValue&) { a.options.selection.noBots = true; }},

    {.name = "min-ply",
     .kind = ValueKind::kWholeNumber,
     .valueName = "N",
     .max = kMaxPly,
     .capped = true,
     .help = "Only positions whose ply is N or more (the start position is ply 0)",
     .heading = "Training data: which positions are written, and as what.",
     .set = [](Arguments& a, const OptionValue& v) { a.options.filter.minPly = v.number; }},
    {.name = "max-ply",
     .kind = ValueKind::kWholeNumber,
     .valueName = "N",
     .max = kMaxPly,
     .capped = true,
     .help = "Only positions whose ply is N or less",
     .set = [](Arguments& a, const OptionValue& v) { a.options.filter.maxPly = v.number; }},
    {.name = "quiet-positions",
     .help = "Only positions not in check whose move played neither captures nor promotes",
     .set = [](Arguments& a, const OptionValue&) { a.options.filter.quietOnly = true; }},
    {.name = "format",
     .kind = ValueKind::kWord,
     .valueName = "FORMAT",
     .words = kFormatNames,
     .help = "fen, epd (as -e), plain (Stockfish's training text: fen, move,\n"
             "score, ply, result, e) or csv (fen,ply,move,uci,score,result)",
     .set = [](Arguments& a,
               const OptionValue& v) { a.format = static_cast<Arguments::Format>(std::countr_zero(v.words)); }},
    {.name = "legal-ep",
     .help = "Name the en-passant square only where a capture there is legal",
     .set = [](Arguments& a, const OptionValue&) { a.options.legalEnPassant = true; }},

    {.name = "unique",
     .help = "Write each position once: only the first time its key comes",
     .heading = "Repeats and samples, by a position's key: its FEN text without the clocks, as --legal-ep writes it.",
     .set = [](Arguments& a, const OptionValue&) { a.options.keys.unique = true; }},
    {.name = "sample",
     .kind = ValueKind::kDecimal,
     .valueName = "P",
     .max = 1,
     .minExcluded = true,
     .help = "Only the positions whose key's hash falls in a share P of its range (0 < P <= 1),\n"
             "the same positions in every run",
     .set = [](Arguments& a, const OptionValue& v) { a.options.keys.sampleBelow = SampleBound(v.text); }},
    {.name = "seed",
     .kind = ValueKind::kWholeNumber,
     .valueName = "N",
     .max = kMaxSeed,
     .help = "The seed of the sample's hash: another sample for each N (0 to 4294967295; default 0)",
     .set = [](Arguments& a, const OptionValue& v) { a.options.keys.seed = static_cast<std::uint32_t>(v.number); }},
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The words of a list as a sentence: "a, b or c".
std::string Alternatives(std::span<const char* const> words) {
    // For three words, the second is preceded by ", " and the third, where i + 1 equals the size,
    // by " or ". A single word comes out as it is, and an empty list gives an empty text.
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

// Accepts digits only, so a sign, a space or a point makes the text fail, while leading zeros do
// no harm: "007" is 7.
bool ReadWholeNumber(const OptionRow& row, std::string_view text, OptionValue& value, std::string& error) {
    // The test for empty text is needed because all_of is true for an empty range.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), IsDecimalDigit);
    if (!digits) {
        error = "needs a whole number, not " + Quoted(text);
        return false;
    }
    // Saturated past every range.
    std::int64_t number = 0;
    // Holding the number at 2^40 after each digit keeps the next multiplication by ten far inside
    // 64 bits, however long the text is. A text of twenty nines ends as 1099511627776, still too
    // large for a range such as kMaxPly.
    for (const char c : text) number = std::min<std::int64_t>(number * 10 + (c - '0'), std::int64_t{1} << 40);
    // Must come before the range check: --max-ply=5000000000 becomes 4294967295 here and then
    // passes.
    if (row.capped) number = std::min(number, row.max);
    if (number < row.min || number > row.max) {
        // A capped row can fail only at its lower end, so its message names no maximum:
        // --threads=0 gets "needs a whole number of 1 or more".
        error = row.capped ? "needs a whole number of " + std::to_string(row.min) + " or more, not " + Quoted(text)
                           : "needs a whole number from " + std::to_string(row.min) + " to " + std::to_string(row.max) +
                                 ", not " + Quoted(text);
        return false;
    }
    value.number = number;
    return true;
}

// Digits with at most one point, compared with the range exactly, and kept
// as the text given.
bool ReadDecimalNumber(const OptionRow& row, std::string_view text, OptionValue& value, std::string& error) {
    // Without a point, `whole` is the entire text and `fraction` is empty. A second point stays in
    // the fraction and fails the digit test there, as in "1.2.3".
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) { return std::all_of(part.begin(), part.end(), IsDecimalDigit); };
    // One side of the point may be empty, so ".5" and "5." are both numbers, but "." alone and the
    // empty text are not.
    if (whole.size() + fraction.size() == 0 || !digits(whole) || !digits(fraction)) {
        error = "needs a decimal number, not " + Quoted(text);
        return false;
    }
    std::int64_t number = 0;
    for (const char c : whole) number = std::min<std::int64_t>(number * 10 + (c - '0'), std::int64_t{1} << 40);
    // The whole part and this one flag are enough to compare with integer bounds. No floating
    // point is involved, so a tiny excess such as "1.00000000000000000001" is not rounded down to
    // 1.
    const bool above = fraction.find_first_not_of('0') != std::string_view::npos;  // above `number`
    // For --sample, whose range is above 0 and up to 1: "0.25" has number 0 with `above` true, so
    // it passes both tests; "0.000" fails here, as the minimum is excluded; "1.0" equals the
    // maximum and passes; "1.01" fails the next test.
    const bool overMin = number > row.min || (number == row.min && (above || !row.minExcluded));
    const bool underMax = number < row.max || (number == row.max && !above);
    if (!overMin || !underMax) {
        error = "needs a decimal number " +
                (row.minExcluded ? "above " + std::to_string(row.min) + " and at most "
                                 : "from " + std::to_string(row.min) + " to ") +
                std::to_string(row.max) + ", not " + Quoted(text);
        return false;
    }
    // This is a view into the caller's characters, not a copy, so they must outlive the use of the
    // value by `set`.
    value.text = text;
    return true;
}

// Looks up the pieces between commas one at a time and collects them in a bit mask, so their order
// does not matter and a repeated word changes nothing.
bool ReadWordList(const OptionRow& row, std::string_view text, OptionValue& value, std::string& error) {
    unsigned words = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view word = text.substr(0, comma);
        const auto found = std::find_if(row.words.begin(), row.words.end(),
                                        [word](const char* w) { return EqualsIgnoringAsciiCase(word, w); });
        if (found == row.words.end()) {
            // Names only the piece that failed, not the whole list.
            error = "takes " + Alternatives(row.words) + ", not " + Quoted(word);
            return false;
        }
        // The bit is the word's position in the row's list: the first and third words together
        // give 1 + 4 = 5. With a 32-bit unsigned, a list can have at most 32 words, and reordering
        // it changes what the bits mean.
        words |= 1u << (found - row.words.begin());
        // Has to leave before the prefix is removed: npos + 1 wraps to 0, so nothing would be
        // removed and the last word would be read forever.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    value.words = words;
    return true;
}

// Takes the whole text as one word, so a comma does not separate here and "fen,csv" is refused.
bool ReadWord(const OptionRow& row, std::string_view text, OptionValue& value, std::string& error) {
    const auto found = std::find_if(row.words.begin(), row.words.end(),
                                    [text](const char* w) { return EqualsIgnoringAsciiCase(text, w); });
    if (found == row.words.end()) {
        error = "takes " + Alternatives(row.words) + ", not " + Quoted(text);
        return false;
    }
    // Exactly one bit is set, which lets the --format row get the index back by counting trailing
    // zeros: "csv" is word 3, stored as 8, and countr_zero(8) is 3 again.
    value.words = 1u << (found - row.words.begin());
    return true;
}

// "-e, --epd", "-j[N], --threads[=N]", "--min-elo=N": how --help shows the row.
std::string Synopsis(const OptionRow& row) {
    const bool takesValue = row.kind != ValueKind::kFlag;
    std::string text;
    if (row.letter != 0) {
        text = std::string("-") + row.letter;
        // The value follows the letter directly, without "=", unlike in the long form below.
        if (takesValue) text += row.optionalValue ? std::string("[") + row.valueName + "]" : row.valueName;
        text += ", ";
    }
    text += std::string("--") + row.name;
    if (takesValue)
        text += row.optionalValue ? std::string("[=") + row.valueName + "]" : std::string("=") + row.valueName;
    return text;
}

}  // namespace

// The span refers to a table that lives as long as the program, so callers may keep it and
// pointers to its rows.
std::span<const OptionRow> OptionRows() { return kOptionRows; }

// The name comes without its dashes and must match in full and in case: "epd" finds its row, "EPD"
// or "ep" does not.
const OptionRow* FindLongOption(std::string_view name) {
    for (const OptionRow& row : kOptionRows)
        if (name == row.name) return &row;
    return nullptr;
}

const OptionRow* FindShortSwitch(char letter) {
    // Rows without a switch hold letter 0 and are passed over, so that a null character cannot
    // match one of them. Only the argument's letter is lowered, so a row with an upper-case letter
    // would never be found.
    for (const OptionRow& row : kOptionRows)
        if (row.letter != 0 && ToLowerAscii(letter) == row.letter) return &row;
    return nullptr;
}

bool ReadOptionValue(const OptionRow& row, std::string_view text, OptionValue& value, std::string& error) {
    // Set before the text is checked, so it says that a value was present, not that it was good.
    // The --threads row relies on it: when it is false, the number is ignored and all online cores
    // are used.
    value.given = true;
    switch (row.kind) {
        case ValueKind::kWholeNumber:
            return ReadWholeNumber(row, text, value, error);
        case ValueKind::kDecimal:
            return ReadDecimalNumber(row, text, value, error);
        case ValueKind::kWordList:
            return ReadWordList(row, text, value, error);
        case ValueKind::kWord:
            return ReadWord(row, text, value, error);
        case ValueKind::kText:
            // An empty text is refused here, where the message can show the form expected, as in
            // "needs a value (--player=NAME)".
            if (text.empty()) {
                error = std::string("needs a value (--") + row.name + "=" + row.valueName + ")";
                return false;
            }
            value.text = text;
            return true;
        // A flag given a value, such as --epd=1, leaves the switch and gets the message below.
        // There is no default label, so a compiler that checks switches over enums can point out a
        // new kind left unhandled.
        case ValueKind::kFlag:
            break;
    }
    error = "takes no value, not " + Quoted(text);
    return false;
}

// The first line carries the "Options: " label and the others nine spaces in its place, so the
// dashes line up. The help text is not split here, so a row with a letter needs a help of one line
// to stay one entry.
std::vector<std::string> SwitchLines() {
    std::vector<std::string> lines;
    for (const OptionRow& row : kOptionRows)
        if (row.letter != 0)
            lines.push_back(std::string(lines.empty() ? "Options: -" : "         -") + row.letter + "  " + row.help);
    return lines;
}

// Works in two passes, because the column where the help texts begin depends on the longest
// synopsis of all the rows.
std::vector<std::string> OptionLines() {
    // Long names line up whether or not a short switch comes first.
    std::vector<std::string> synopses;
    std::size_t width = 0;
    for (const OptionRow& row : kOptionRows) {
        // Four spaces take the place of "-e, " in a row without a letter.
        synopses.push_back((row.letter == 0 ? "    " : "") + Synopsis(row));
        width = std::max(width, synopses.back().size());
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < std::size(kOptionRows); ++i) {
        const OptionRow& row = kOptionRows[i];
        // A heading is tied to its row, not to a group: a row put above the first one of a section
        // lands under the previous heading.
        if (row.heading != nullptr) lines.push_back(row.heading);
        // The widest synopsis, "--time-control=LIST" with its four leading spaces, has 23
        // characters, so each is padded to 25; with the two spaces added below, the help starts
        // after 27.
        synopses[i].resize(width + 2, ' ');
        // A help of two lines goes on below the first.
        std::string_view help = row.help;
        // `left` is the padded synopsis for the first line and then blanks of the same width,
        // which puts continued help under its beginning.
        for (std::string left = synopses[i];; left.assign(width + 2, ' ')) {
            const std::size_t end = help.find('\n');
            lines.push_back("  " + left + std::string(help.substr(0, end)));
            // As in ReadWordList, the loop must end before the removal, since npos + 1 would
            // remove nothing.
            if (end == std::string_view::npos) break;
            help.remove_prefix(end + 1);
        }
    }
    return lines;
}
