#include "app/game_loop.h"

#include <memory>
#include <optional>
#include <string>

#include "app/export.h"
#include "app/game_label.h"
#include "app/training_records.h"
#include "pgn/parser.h"
#include "pgn/stream.h"

namespace {

bool ReportReadError(const CByteSource* input, CConsole& console) {
    if (!input->HasError()) return false;
    console.WriteError("Error reading file: " + input->GetError());
    return true;
}

// Where the game about to be loaded begins, if a fresh read from there would
// read it the same way. `before` is the offset before the white space
// between the games was skipped. A fresh read begins with nothing pushed
// back and reads the game's "[" first; from then on only what follows
// counts. The same holds when the last game ended at this game's "[", pushed
// back as a token, if nothing was skipped after it.
std::optional<std::int64_t> FreshStart(CPgnParser& parser, CPgnStream& stream, std::int64_t before) {
    if (!parser.HasTokenPushedBack()) {
        if (stream.PeekChar() == '[') return stream.GetOffset();
        return std::nullopt;
    }
    if (parser.HasBracketPushedBack() && stream.GetOffset() == before) return before - 1;
    return std::nullopt;
}

// Writes the warning of what the end of the input cut off in what the parser
// read last, if it cut anything, and tells the events when that was a
// comment, tag pair or string left open. Nothing is said of input whose read
// failed: its end is not the input's.
void ReportInputEnd(CPgnParser& parser, const CByteSource* input, CConsole& console, CRunEvents& events) {
    if (!parser.HasInputEndWarning() || input->HasError()) return;
    bool unclosed = false;
    console.WriteError(parser.TakeInputEndWarning(unclosed));
    if (unclosed) events.EndedUnclosed();
}

// What the lines of the loaded game carry besides its positions; `labels`
// holds the text of the labels, `keyedLines` the run's (with --unique).
ExportedGame Exported(const ExportOptions* options, CRunEvents& events, const CGame& game, std::string& labels,
                      CKeyedLines* keyedLines) {
    ExportedGame exported;
    exported.keyedLines = keyedLines;
    const bool training = options->training != TrainingFormat::kNone;
    if (training) {
        exported.result = GameResult(game);
        if (options->gameLabels) labels = CsvGameLabels(events.GameNumber(), game);
    } else if (options->gameLabels) {
        labels = EpdGameLabels(game);
    }
    (training ? exported.csvLabels : exported.labels) = labels;
    return exported;
}

void RunLoop(CPgnStream& stream, CByteSource* input, const ExportOptions* options, CConsole& console,
             CRunEvents& events, CGame& game) {
    CPgnParser parser(&stream);
    std::string message;
    std::string labels;  // of the game, with -g
    const bool selecting = !options->selection.IsEmpty();
    CKeyedLines* const keyedLines = options->keys.unique ? events.KeyedLines() : nullptr;
    // The main line's lines are written while the game loads, where they can be.
    CLoadTimeLines loadTime(options);
    ExportedGame exported;
    for (;;) {
        const std::int64_t before = stream.GetOffset();
        const bool more = parser.SkipBetweenGames();
        if (ReportReadError(input, console)) return events.ReadFailed();
        if (!more) return events.InputEnded();
        if (!events.GameStarts(FreshStart(parser, stream, before))) return;

        game.Reset();
        bool writing = false;
        LoadOutcome outcome = parser.LoadTags(game, message);
        if (outcome != LoadOutcome::kFailed) {
            // A game that the selection rejects is passed over, and nothing
            // of it is told: the next game starts where it would.
            if (selecting && !options->selection.Selects(game)) {
                parser.SkipMovetext(game);
                if (ReportReadError(input, console)) return events.ReadFailed();
                // All the same, a comment that ran to the end of the input
                // took every game after it: that is said.
                ReportInputEnd(parser, input, console, events);
                continue;
            }
            if (loadTime.CanWrite(game)) {
                exported = Exported(options, events, game, labels, keyedLines);
                loadTime.BeginGame(game, exported);
                writing = true;
                outcome = parser.LoadMovetext(game, message, &loadTime);
            } else {
                outcome = parser.LoadMovetext(game, message);
            }
        }
        // A game cut short by a failed read is not the file's game.
        if (ReportReadError(input, console)) return events.ReadFailed();
        if (outcome == LoadOutcome::kFailed) {
            console.WriteError("Error loading PGN: " + message);
            // The loader stops reading where it fails, so the stream is
            // still on the line that its message names.
            const FailedLoad failure{parser.GetLine()};
            ReportInputEnd(parser, input, console, events);
            if (!events.LoadFailed(failure)) return;
            parser.SkipToTagLine();
            ReportInputEnd(parser, input, console, events);
            continue;
        }
        // The game was cut short at an invalid move: say so, and go on.
        if (outcome == LoadOutcome::kCutShort) console.WriteError(message);
        // The end of the input came inside the game: say what it cut off.
        ReportInputEnd(parser, input, console, events);

        if (writing) {
            loadTime.WriteOut(console);
        } else {
            exported = Exported(options, events, game, labels, keyedLines);
            ExportPositions(0, game.GetStartPosition(), game.GetRoot(), options, console, exported);
        }
        if (!events.GameWritten(game.IsCutShort())) return;
    }
}

}  // namespace

int RunGames(CByteSource* input, const ExportOptions* options, CConsole& console, CRunDecider& decider) {
    RunGamesFrom(input, 0, 1, options, console, decider);
    return decider.GetExitCode();
}

void RunGamesFrom(CByteSource* input, std::int64_t offset, std::int64_t line, const ExportOptions* options,
                  CConsole& console, CRunEvents& events, CGame& game) {
    // At offset 0 the stream is the start of the input, byte-order mark and all.
    std::unique_ptr<CPgnStream> stream =
        offset == 0 ? std::make_unique<CPgnStream>(input) : std::make_unique<CPgnStream>(input, offset, line);
    RunLoop(*stream, input, options, console, events, game);
}

void RunGamesFrom(CByteSource* input, std::int64_t offset, std::int64_t line, const ExportOptions* options,
                  CConsole& console, CRunEvents& events) {
    // One record for all games, so that the storage of their trees is reused.
    CGame game;
    RunGamesFrom(input, offset, line, options, console, events, game);
}
