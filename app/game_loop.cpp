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

    for (;;) {
        const bool more = parser.SkipBetweenGames();
        if (ReportReadError(input, console)) return 3;
        if (!more) return 0;

        game.Reset();
        std::string message;
        const bool loaded = parser.LoadGame(game, message);
        // A game cut short by a failed read is not the file's game.
        if (ReportReadError(input, console)) return 3;
        if (!loaded) {
            console.WriteError("Error loading PGN: " + message);
            return 4;
        }
        // The game was cut short at an invalid move: say so, and go on.
        if (!message.empty()) console.WriteError(message);

        ExportPositions(0, game.GetStartPosition(), game.GetRoot(), options, console);
        if (!console.IsOk()) return 0;
        if (!options->allGames) return 0;
    }
}
