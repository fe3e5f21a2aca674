#include "app/game_loop.h"

#include <memory>

#include "app/exit_codes.h"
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

// Where the game about to be loaded begins, if a fresh read from there would
// read it the same way; else -1. `before` is the offset before the white
// space between the games was skipped. A fresh read begins with nothing
// pushed back and reads the game's "[" first; from then on only what follows
// counts. The same holds when the last game ended at this game's "[", pushed
// back as a token, if nothing was skipped after it.
std::int64_t FreshStart(CPgnParser& parser, CPgnStream& stream, std::int64_t before) {
    if (!parser.HasTokenPushedBack()) return stream.PeekChar() == '[' ? stream.GetOffset() : -1;
    if (parser.HasBracketPushedBack() && stream.GetOffset() == before) return before - 1;
    return -1;
}

// The loop of the run. With a piece, the console records: the loop leaves its
// marks, and stops at the piece's end.
struct Piece {
    std::int64_t stop;
};

int RunLoop(CPgnStream& stream, CByteSource* input, const ExportOptions* options, CConsole& console,
            const Piece* piece) {
    CPgnParser parser(&stream);
    // One record for all games, so that the storage of their trees is reused.
    CGame game;
    bool failed = false;  // a game failed to load, and the run went on (-k)
    auto end = [&](std::int64_t how, int code) {
        if (piece != nullptr) console.Mark(kMarkEnd, how);
        return code;
    };

    for (;;) {
        const std::int64_t before = piece != nullptr ? stream.GetOffset() : 0;
        const bool more = parser.SkipBetweenGames();
        if (ReportReadError(input, console)) return end(kEndReadError, kExitReadFailed);
        if (!more) return end(kEndOfInput, failed ? kExitLoadFailed : kExitOk);
        if (piece != nullptr) {
            const std::int64_t start = FreshStart(parser, stream, before);
            if (start >= piece->stop) return end(start, kExitOk);
            console.Mark(kMarkGameStart, start);
        }

        game.Reset();
        std::string message;
        const LoadOutcome outcome = parser.LoadGame(game, message);
        // A game cut short by a failed read is not the file's game.
        if (ReportReadError(input, console)) return end(kEndReadError, kExitReadFailed);
        if (outcome == LoadOutcome::kFailed) {
            console.WriteError("Error loading PGN: " + message);
            if (!options->keepGoing || !options->allGames) return end(kEndLoadFailed, kExitLoadFailed);
            // Reading goes on at the next line that begins with a tag pair.
            failed = true;
            if (piece != nullptr) console.Mark(kMarkLoadFailed, 0);
            parser.SkipToTagLine();
            continue;
        }
        // The game was cut short at an invalid move: say so, and go on.
        if (outcome == LoadOutcome::kCutShort) console.WriteError(message);

        ExportPositions(0, game.GetStartPosition(), game.GetRoot(), options, console);
        if (piece != nullptr) console.Mark(kMarkOutputCheck, 0);
        if (!console.IsOk()) return failed ? kExitLoadFailed : kExitOk;
        if (!options->allGames) return kExitOk;
    }
}

}  // namespace

int RunGames(CByteSource* input, const ExportOptions* options, CConsole& console) {
    CPgnStream stream(input);
    return RunLoop(stream, input, options, console, nullptr);
}

void RunGamesPiece(CByteSource* input, std::int64_t offset, std::int64_t line, std::int64_t stop,
                   const ExportOptions* options, CConsole& console) {
    ExportOptions pieceOptions = *options;
    pieceOptions.allGames = true;
    const Piece piece{stop};
    // At offset 0 the piece is the start of the input, byte-order mark and all.
    std::unique_ptr<CPgnStream> stream =
        offset == 0 ? std::make_unique<CPgnStream>(input) : std::make_unique<CPgnStream>(input, offset, line);
    RunLoop(*stream, input, &pieceOptions, console, &piece);
}
