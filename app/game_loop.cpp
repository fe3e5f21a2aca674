#include "app/game_loop.h"

#include "app/export.h"
#include "pgn/game.h"
#include "pgn/parser.h"
#include "pgn/stream.h"

namespace {

bool ReportReadError(const CByteSource* input, CConsole& console) {
    if (!input->HasError()) return false;
    console.WriteError("Error reading file: " + input->GetError());
    return true;
}

}  // namespace

int RunGames(CByteSource* input, const ExportOptions* options, CConsole& console) {
    CPgnStream stream(input);
    CPgnParser parser(&stream);
    // One record for all games, so that the storage of their trees is reused.
    CGame game;
    bool failed = false;  // a game failed to load, and the run went on (-k)

    for (;;) {
        const bool more = parser.SkipBetweenGames();
        if (ReportReadError(input, console)) return 3;
        if (!more) return failed ? 4 : 0;

        game.Reset();
        std::string message;
        const LoadOutcome outcome = parser.LoadGame(game, message);
        // A game cut short by a failed read is not the file's game.
        if (ReportReadError(input, console)) return 3;
        if (outcome == LoadOutcome::kFailed) {
            console.WriteError("Error loading PGN: " + message);
            if (!options->keepGoing || !options->allGames) return 4;
            // Reading goes on at the next line that begins with a tag pair.
            failed = true;
            parser.SkipToTagLine();
            continue;
        }
        // The game was cut short at an invalid move: say so, and go on.
        if (outcome == LoadOutcome::kCutShort) console.WriteError(message);

        ExportPositions(0, game.GetStartPosition(), game.GetRoot(), options, console);
        if (!console.IsOk()) return failed ? 4 : 0;
        if (!options->allGames) return 0;
    }
}
