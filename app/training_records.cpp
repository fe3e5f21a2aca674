/*
 * Turns chess positions into training records, as plain text or csv rows, and completes csv rows
 * written before their game's number was known. For csv with labels, CsvGameLabels builds a suffix
 * from the game's tags, which WriteCsv copies behind the row's own six fields. A suffix built
 * without a number starts with two commas, and CCsvGameNumbers later counts commas to find that
 * gap and inserts the digits. So a change to the leading columns must be made in CsvHeader,
 * WriteCsv and GameColumn alike.
 */
#include "app/training_records.h"

#include <cstring>

#include "app/position_filter.h"
#include "chess/uci.h"
#include "text/decimal.h"

namespace {

std::optional<int> ResultOfText(const std::string& text) {
    if (text == "1-0") return 1;
    if (text == "0-1") return -1;
    if (text == "1/2-1/2") return 0;
    // Other text, such as "*" or an absent tag's empty one, is no result, which lets GameResult go
    // on from the tag to the movetext.
    return std::nullopt;
}

// A text of the record's own, of a size known where it is written.
template <std::size_t N>
char* Put(char* p, const char (&text)[N]) {
    // N counts the literal's terminating null, which must not get into the record: "fen " has N =
    // 5 and 4 bytes are copied.
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

}  // namespace

std::optional<int> GameResult(const CGame& game) {
    if (const std::optional<int> tagged = ResultOfText(game.GetGivenTag("Result"))) return tagged;
    return ResultOfText(game.GetMovetextResult());
}

void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        // A quote inside the field is doubled: a "b" becomes "a ""b""".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string_view CsvHeader(bool labels) {
    return labels ? "fen,ply,move,uci,score,result,game,white,black,event,site,date" : "fen,ply,move,uci,score,result";
}

std::string CsvGameLabels(std::optional<std::int64_t> gameNumber, const CGame& game) {
    char number[24];
    std::string labels = ",";
    // Without a number the next comma follows at once, so the labels start ",,"; with game 12 they
    // start ",12,".
    if (gameNumber) labels.append(number, WriteDecimal64(number, *gameNumber));
    for (const char* name : {"White", "Black", "Event", "Site", "Date"}) {
        labels += ',';
        const std::string value = game.GetGivenTag(name);
        AppendCsvField(labels, value.empty() ? std::string_view("?") : std::string_view(value));
    }
    return labels;
}

namespace {

// Where the game's number goes in a row: after its sixth comma; npos for a
// line without six. The first field, the FEN text, is the long one.
std::size_t GameColumn(std::string_view line) {
    std::size_t at = line.find(',');
    if (at == std::string_view::npos) return at;
    for (int comma = 1; comma < 6; ++comma) {
        // The step comes before the test, so the search leaves the comma found last. A quoted
        // comma would be counted too, which is why the free-text tags must stay behind the sixth
        // comma.
        do
            if (++at == line.size()) return std::string_view::npos;
        while (line[at] != ',');
    }
    return at + 1;
}

// The line with the game's number in its place.
std::string_view NumberedLine(std::string_view line, std::string_view number, std::string& out) {
    const std::size_t at = GameColumn(line);
    if (at == std::string_view::npos) return line;
    // The returned view points into `out`, so it holds until the next call with the same string.
    out.assign(line.substr(0, at));
    out.append(number);
    out.append(line.substr(at));
    return out;
}

}  // namespace

void CCsvGameNumbers::WriteLines(std::string_view lines, std::int64_t game, CConsole& console) {
    char digits[24];
    const std::string_view number(digits, static_cast<std::size_t>(WriteDecimal64(digits, game) - digits));
    std::string numbered;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        // The last line may lack its line feed; then everything left is taken, and the loop ends.
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        const std::size_t at = GameColumn(line);
        const std::size_t length = line.size() + number.size();
        // In the console's buffer, as the walk writes a row, where it fits.
        if (at == std::string_view::npos || length >= CConsole::kLongLine) {
            console.WriteLine(NumberedLine(line, number, numbered));
            continue;
        }
        char* p = console.BeginLine(length);
        // The number goes between the two parts of the row: "...,1,,A,B" with game 12 becomes
        // "...,1,12,A,B".
        std::memcpy(p, line.data(), at);
        std::memcpy(p + at, number.data(), number.size());
        std::memcpy(p + at + number.size(), line.data() + at, line.size() - at);
        console.EndLine(p + length);
    }
}

void CCsvGameNumbers::WriteLongLine(std::string_view line, std::int64_t game, CConsole& console) {
    char digits[24];
    const std::string_view number(digits, static_cast<std::size_t>(WriteDecimal64(digits, game) - digits));
    std::string numbered;
    console.WriteLine(NumberedLine(line, number, numbered));
}

std::unique_ptr<CLineResolver> LineResolverFor(const ExportOptions& options) {
    if (options.training == TrainingFormat::kCsv && options.gameLabels) return std::make_unique<CCsvGameNumbers>();
    return nullptr;
}

char* CRecordWriter::WritePlain(char* p, const Position& record) {
    p = Put(p, "fen ");
    p = m_fen.WriteFen(record.shown, p);
    p = Put(p, "\nmove ");
    p = WriteUciMove(record.position, record.played, p);
    p = Put(p, "\nscore ");
    p = WriteDecimal(p, record.score.value_or(0));
    p = Put(p, "\nply ");
    p = WriteDecimal64(p, GamePly(record.position));
    p = Put(p, "\nresult ");
    p = WriteDecimal(p, record.result.value_or(0));
    return Put(p, "\ne");
}

char* CRecordWriter::WriteCsv(char* p, const Position& record, std::string_view labels) {
    p = m_fen.WriteFen(record.shown, p);
    *p++ = ',';
    p = WriteDecimal64(p, GamePly(record.position));
    *p++ = ',';
    // With the null move both move fields stay empty, but their commas are still written, so the
    // later columns keep their places.
    if (!record.played.IsNull())
        p = record.position.WriteSan(record.played, p, record.check, SanFacts{record.playedGivesCheck});
    *p++ = ',';
    if (!record.played.IsNull()) p = WriteUciMove(record.position, record.played, p);
    *p++ = ',';
    if (record.score) p = WriteDecimal(p, *record.score);
    *p++ = ',';
    if (record.result) p = WriteDecimal(p, *record.result);
    // Without labels the row ends after five commas, matching the six-column header; the sixth
    // comma is the first byte of the labels.
    if (labels.empty()) return p;
    std::memcpy(p, labels.data(), labels.size());
    return p + labels.size();
}
