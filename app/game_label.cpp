/*
 * Builds the c0 and c1 text of one game, passing each value through one quoting step so that no
 * tag can end its string early.
 */
#include "app/game_label.h"

namespace {

// A tag's value inside an EPD string, "?" when there is none.
void AppendQuotedValue(std::string& out, const std::string& value) {
    if (value.empty()) {
        out += '?';
        return;
    }
    for (const char c : value) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else {
            // Without the cast, bytes from 128 up would be negative where char is signed, and
            // UTF-8 names would turn into blanks.
            out += static_cast<unsigned char>(c) < 32 ? ' ' : c;
        }
    }
}

}  // namespace

std::string EpdGameLabels(const CGame& game) {
    std::string labels = " c0 \"";
    AppendQuotedValue(labels, game.GetGivenTag("White"));
    labels += '-';
    AppendQuotedValue(labels, game.GetGivenTag("Black"));
    for (const char* name : {"Event", "Site", "Date"}) {
        labels += ", ";
        AppendQuotedValue(labels, game.GetGivenTag(name));
    }
    labels += "\"; c1 \"";
    std::string result = game.GetGivenTag("Result");
    if (result.empty()) result = game.GetMovetextResult();
    // The "*" is chosen here because AppendQuotedValue would write an empty result as "?".
    AppendQuotedValue(labels, result.empty() ? std::string("*") : result);
    labels += "\";";
    return labels;
}
