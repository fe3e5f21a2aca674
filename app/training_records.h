// The records of training sets: --format=plain, Stockfish's training text,
// and --format=csv, one row per position for a dataframe.
//
// plain, six lines per position that has a move played and a score, in a
// game whose result is known:
//
//    fen <the six FEN fields>
//    move <the move played, in UCI>
//    score <centipawns, from the side to move's view>
//    ply <the game ply>
//    result <1, 0 or -1: the game's result from the side to move's view>
//    e
//
// csv, a header line, then one row per position:
//
//    fen,ply,move,uci,score,result
//
// the move in SAN and in UCI (both empty when none is played), the score
// and the result empty when there is none. With -g six more columns:
// game,white,black,event,site,date: the game's number in the input, every
// game read counted from 1, and its tags ("?" when absent or empty). A field
// that holds a comma, a double quote or a line break is quoted as RFC 4180
// says: in double quotes, each double quote doubled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/export_options.h"
#include "app/segment_record.h"
#include "chess/fen_writer.h"
#include "chess/move.h"
#include "chess/position.h"
#include "pgn/game.h"

// The lines of a plain record.
inline constexpr int kPlainRecordLines = 6;

// The game's result from White's view, 1, 0 or -1: its Result tag when that
// is 1-0, 0-1 or 1/2-1/2, else the result token that ended its movetext;
// none when neither says.
std::optional<int> GameResult(const CGame& game);
// A result from White's view, seen by the side to move.
inline int ResultForSideToMove(int whiteResult, bool whiteToMove) { return whiteToMove ? whiteResult : -whiteResult; }

// The field as RFC 4180 writes it, appended to out.
void AppendCsvField(std::string& out, std::string_view field);

// The header line, with the label columns or without.
std::string_view CsvHeader(bool labels);
// What -g adds to each row of the game: ",<game>,<white>,<black>,<event>,<site>,<date>",
// with the game's number left out where it is not known (a segment of a
// threaded run: CCsvGameNumbers then puts it in).
std::string CsvGameLabels(std::optional<std::int64_t> gameNumber, const CGame& game);

// The lines of csv rows with -g, completed where a threaded run writes them
// out: the game's number goes after the sixth comma of each line, the end
// of the `result` column (none of the six columns before holds a comma).
class CCsvGameNumbers final : public CLineResolver {
public:
    void WriteLines(std::string_view lines, std::int64_t game, CConsole& console) override;
    void WriteLongLine(std::string_view line, std::int64_t game, CConsole& console) override;
};
// What the lines of a run with these options lack where a threaded run
// writes them out; null for nothing.
std::unique_ptr<CLineResolver> LineResolverFor(const ExportOptions& options);

// The writer of the records, position by position, each at p, which has
// kRoom bytes and, for a csv row, the size of its labels more; each returns
// the end, the newline of the record's last line not written.
class CRecordWriter {
public:
    static constexpr std::size_t kRoom = CFenWriter::kRoomNeeded + 96;

    // The FEN texts come from `fen`, which the caller may use for its own
    // lines too.
    explicit CRecordWriter(CFenWriter& fen) : m_fen(fen) {}

    // One position: as its FEN text is written (`shown`: the position, or a
    // copy that differs in its en-passant square only), the position itself
    // with what is known about check in it, the move played from it (the
    // null move for none), its score and the game's result from its side to
    // move's view.
    struct Position {
        const CPosition& shown;
        const CPosition& position;
        const CheckFacts& check;
        Move played;
        std::optional<int> score;
        std::optional<int> result;
        // Whether `played` gives check, when that is known.
        CheckFacts::Known playedGivesCheck = CheckFacts::kUnknown;
    };

    // The plain record, for a position with a move played, a score and a
    // result.
    char* WritePlain(char* p, const Position& record);
    char* WriteCsv(char* p, const Position& record, std::string_view labels);

private:
    CFenWriter& m_fen;
};
