// The decisions of a run, in one place.
//
// The game loop (game_loop.h) tells what happens in its run, in input order
// and at the place of the output where it happens, through CRunEvents, and
// is told whether to read on. CRunDecider is the one that decides: whether
// the run goes on after a failed load, -s, the end once standard output is
// closed, and the exit code. The plain run hands it the events as they
// happen; the threaded run (parallel_run.h) records the events of each
// segment among its output (segment_record.h) and its merge hands them to
// the same decider in input order, as it writes the segments out, and where
// it reads on itself, as they happen, as the plain run does.
//
// A new rule of the run goes into CRunDecider and nowhere else: "stop after
// N games", say, into GameEnded, which -s uses already.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/export_options.h"
#include "platform/console.h"

class CKeyedLines;
class CUniqueLines;

// A game that failed to load; its message has been written.
struct FailedLoad {
    int line;  // the line that the loader's message names
};

// What the run decides by, fixed before it starts: the switches, and what
// the first bytes of the input showed. A plain value, which the threads of
// a threaded run read as they like.
struct RunRules {
    RunRules(const ExportOptions& options, bool looksCompressed)
        : keepGoing(options.keepGoing),
          singleGame(!options.allGames),
          uniquePositions(options.keys.unique),
          inputLooksCompressed(looksCompressed) {}

    bool keepGoing;             // -k
    bool singleGame;            // -s
    bool uniquePositions;       // --unique
    bool inputLooksCompressed;  // it begins with the signature of a compressed file

    // The failure shows that the input is no PGN text but a compressed
    // file: it is on line 1 of input that begins with a signature. Such
    // input fails on line 1 in its first game, which is not one.
    bool ShowsCompressedInput(const FailedLoad& failure) const { return inputLooksCompressed && failure.line == 1; }
    // Whether the run can go on after this failed load, whatever came
    // before it: with -k, unless nothing after it can be PGN. The
    // decider's rule (CRunDecider::GoesOnAfter); asked only there.
    bool MayGoOnAfter(const FailedLoad& failure) const { return keepGoing && !ShowsCompressedInput(failure); }
};

// What the game loop (RunGamesFrom) tells of its run, and the answers by
// which it goes on. The contract, for the loop and for whoever implements
// the events (the decider; a segment of the threaded run, which records
// them; the threaded run's own reader, which hands them to the decider):
//
//   GameStarts   a game begins, before it is loaded; false: it is not read,
//                and the loop ends
//   LoadFailed   the game failed to load, after its message; true: the loop
//                reads on at the next line that begins with a tag pair
//   GameWritten  the game is written, after its warnings and its lines;
//                true: the loop goes on to the next game
//   ReadFailed   reading the input failed, after its message; the loop ends
//   InputEnded   the input holds no more games; the loop ends
//   EndedUnclosed the input ended inside a comment, tag pair or string,
//                after its warning; the loop goes on as it would
//
// Order, in input order:
//   { GameStarts [EndedUnclosed] (LoadFailed [EndedUnclosed] | GameWritten | ReadFailed) }
//     [ReadFailed | InputEnded]
// (EndedUnclosed comes at most once in a run, where the end of the input is
// met: inside the game, or in the skip to the next tag line after it.)
// Each GameStarts answered true is followed by exactly one of LoadFailed,
// GameWritten and ReadFailed (a read that fails inside the game); nothing
// follows a false answer, ReadFailed or InputEnded.
// And two questions, which the loop asks after a GameStarts answered true:
//
//   GameNumber   the number of the game that began, every game begun in the
//                input counted from 1; nothing where the reader cannot know
//                it (a segment read ahead of the run), whose lines are then
//                completed where they are written out (CLineResolver,
//                segment_record.h)
//   KeyedLines   with --unique, where the records of the positions go with
//                their keys (keyed_lines.h): for the reader where the run is,
//                the run's record of the keys written, which writes a record
//                the first time its key comes only; for a segment read ahead
//                of the run, the notes of its records' keys, decided where
//                they are written out; null without --unique
//
// When: on the thread that runs the loop, once everything the loop wrote
// before the event has been given to its console (which may still hold it
// in its buffer), and before anything after it.
// What each may do: wait (the loop waits with it: a segment waits for room
// for its record); flush the loop's console (a segment does, so that the
// output before the event is handed over first); ask the run's console
// whether standard output is still usable (the decider does, at
// GameWritten); and end the loop by a false answer. None reads the loop's
// input. The answers of GameStarts and LoadFailed depend only on the run's
// rules and the event, never on what came before (CRunDecider::GoesOnAfter),
// so that a segment read ahead of the run gives them as the run will.
class CRunEvents {
public:
    virtual ~CRunEvents() = default;

    // freshStart: the game's offset in the input, when the reader's state
    // there is one that a fresh read from that offset shares (the game's
    // "[" is the next thing read, and no token is pushed back that a fresh
    // read would not have).
    virtual bool GameStarts(std::optional<std::int64_t> freshStart) = 0;
    // failure: the line that the loader's message names.
    virtual bool LoadFailed(const FailedLoad& failure) = 0;
    // cutShort: the game's main line was cut short at an invalid move
    // (CGame::IsCutShort).
    virtual bool GameWritten(bool cutShort) = 0;
    virtual void ReadFailed() = 0;
    virtual void InputEnded() = 0;
    // The input ended inside a comment, tag pair or string, and its warning
    // is written: what was read before stands, and the loop goes on, but
    // the run does not end as a success.
    virtual void EndedUnclosed() = 0;

    virtual std::optional<std::int64_t> GameNumber() const = 0;
    virtual CKeyedLines* KeyedLines() { return nullptr; }
};

// Told of the games of a run as its decider takes them: in input order and,
// on several threads too, as their output is written. What a display of the
// run's progress counts.
class CRunObserver {
public:
    virtual ~CRunObserver() = default;
    // A game begins: it is read, written or not (a game that the selection
    // rejects is read and told of by nothing else).
    virtual void GameStarts() = 0;
    // A game's lines went to standard output while it was usable.
    virtual void GameWritten(bool cutShort) = 0;
    // A game failed to load; its message has been written.
    virtual void LoadFailed() = 0;
    // With --unique: the distinct positions kept so far, told when the
    // observer is set (0) and after each game written.
    virtual void DistinctPositions(std::int64_t count) { (void)count; }
};

class CRunDecider : public CRunEvents {
public:
    // The console is the one that the run's output goes to, asked whether
    // standard output is still usable.
    CRunDecider(const RunRules& rules, const CConsole& console);
    ~CRunDecider() override;
    CRunDecider(const CRunDecider&) = delete;
    CRunDecider& operator=(const CRunDecider&) = delete;

    const RunRules& Rules() const { return m_rules; }
    // What LoadFailed answers to this failure, whatever came before it (the
    // answer does not depend on it): a segment of the threaded run, which
    // knows nothing of what came before it, reads on past a failure
    // exactly where this holds.
    bool GoesOnAfter(const FailedLoad& failure) const;
    // The observer (not owned) is told of the games from now on; null for none.
    void SetObserver(CRunObserver* observer);

    bool GameStarts(std::optional<std::int64_t> freshStart) override;
    bool LoadFailed(const FailedLoad& failure) override;
    bool GameWritten(bool cutShort) override;
    void ReadFailed() override;
    void InputEnded() override;
    void EndedUnclosed() override;
    // The games begun so far: every GameStarts it was told.
    std::optional<std::int64_t> GameNumber() const override { return m_nGamesBegun; }
    // With --unique, the run's record of the keys written; told in input
    // order, on the threaded run's merge.
    CKeyedLines* KeyedLines() override;
    CUniqueLines* UniqueLines() { return m_pUnique.get(); }
    const CUniqueLines* UniqueLines() const { return m_pUnique.get(); }

    // Whether the run has ended: some answer was false, or the loop ended.
    bool HasEnded() const { return m_bEnded; }
    // The exit code of the run, once it has ended (app/exit_codes.h).
    int GetExitCode() const { return m_nExitCode; }
    // The run ended at a failed load that shows the input to be compressed
    // (RunRules::ShowsCompressedInput).
    bool EndedAtCompressedInput() const { return m_bEndedAtCompressedInput; }

private:
    // A game was read to its end, loaded or not.
    bool GameEnded();
    // The code of a run that ends now without a fault of its own.
    int CodeSoFar() const;
    bool End(int exitCode);  // false, for the answer

    const RunRules m_rules;
    const CConsole& m_console;
    CRunObserver* m_pObserver = nullptr;
    bool m_bFailed = false;    // a game failed to load, and the run went on (-k)
    bool m_bUnclosed = false;  // the input ended inside a comment, tag pair or string
    std::int64_t m_nGamesBegun = 0;
    bool m_bEnded = false;
    int m_nExitCode = 0;
    bool m_bEndedAtCompressedInput = false;
    std::unique_ptr<CUniqueLines> m_pUnique;
};
