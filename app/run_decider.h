// The decisions of a run, in one place.
//
// The game loop (game_loop.h) tells what happens in its run, in input order
// and at the place of the output where it happens, through CRunEvents, and
// is told whether to read on. CRunDecider is the one that decides: whether
// the run goes on after a failed load, -s, the end once standard output is
// closed, and the exit code. The plain run hands it the events as they
// happen; the threaded run (parallel_run.h) records the events of each
// segment among its output (segment_record.h) and its merge hands them to
// the same decider in input order, as it writes the segments out, until a
// segment is where the run is: that one then hands the decider its events
// itself, as they happen, as the plain run does.
//
// A new rule of the run goes into CRunDecider and nowhere else: "stop after
// N games", say, into GameEnded, which -s uses already.
#pragma once

#include <cstdint>
#include <optional>

#include "app/export_options.h"
#include "platform/console.h"

// A game that failed to load; its message has been written.
struct FailedLoad {
    int line;  // the line that the loader's message names
};

// What the run decides by, fixed before it starts: the switches, and what
// the first bytes of the input showed. A plain value, which the threads of
// a threaded run read as they like.
struct RunRules {
    RunRules(const ExportOptions& options, bool looksCompressed)
        : keepGoing(options.keepGoing), singleGame(!options.allGames), inputLooksCompressed(looksCompressed) {}

    bool keepGoing;             // -k
    bool singleGame;            // -s
    bool inputLooksCompressed;  // it begins with the signature of a compressed file

    // The failure shows that the input is no PGN text but a compressed
    // file: it is on line 1 of input that begins with a signature. Such
    // input fails on line 1 in its first game, which is not one.
    bool ShowsCompressedInput(const FailedLoad& failure) const { return inputLooksCompressed && failure.line == 1; }
    // Whether the run can go on after this failed load, whatever came
    // before it: with -k, unless nothing after it can be PGN. A segment of
    // the threaded run, which knows nothing of what came before it, reads
    // on past a failure exactly where this holds.
    bool MayGoOnAfter(const FailedLoad& failure) const { return keepGoing && !ShowsCompressedInput(failure); }
};

// What the game loop tells of its run, in input order; the answers say
// whether it reads on.
class CRunEvents {
public:
    virtual ~CRunEvents() = default;

    // A game begins. freshStart: its offset in the input, when the reader's
    // state there is one that a fresh read from that offset shares (the
    // game's "[" is the next thing read, and no token is pushed back that a
    // fresh read would not have). False: the game is not read.
    virtual bool GameStarts(std::optional<std::int64_t> freshStart) = 0;
    // A game failed to load. True: reading goes on at the next line that
    // begins with a tag pair.
    virtual bool LoadFailed(const FailedLoad& failure) = 0;
    // A game's lines are written; cutShort: its main line was cut short at
    // an invalid move (CGame::IsCutShort).
    virtual bool GameWritten(bool cutShort) = 0;
    // Reading the input failed, and its message is written; the loop ends.
    virtual void ReadFailed() = 0;
    // The input holds no more games; the loop ends.
    virtual void InputEnded() = 0;
    // The input ended inside a comment, tag pair or string, and its warning
    // is written: what was read before stands, and the loop goes on, but
    // the run does not end as a success.
    virtual void EndedUnclosed() = 0;
};

// Told of the games of a run as its decider takes them: in input order and,
// on several threads too, as their output is written. What a display of the
// run's progress counts.
class CRunObserver {
public:
    virtual ~CRunObserver() = default;
    // A game's lines went to standard output while it was usable.
    virtual void GameWritten(bool cutShort) = 0;
    // A game failed to load; its message has been written.
    virtual void LoadFailed() = 0;
};

class CRunDecider : public CRunEvents {
public:
    // The console is the one that the run's output goes to, asked whether
    // standard output is still usable.
    CRunDecider(const RunRules& rules, const CConsole& console) : m_rules(rules), m_console(console) {}

    const RunRules& Rules() const { return m_rules; }
    // The observer (not owned) is told of the games from now on; null for none.
    void SetObserver(CRunObserver* observer) { m_pObserver = observer; }

    bool GameStarts(std::optional<std::int64_t> freshStart) override;
    bool LoadFailed(const FailedLoad& failure) override;
    bool GameWritten(bool cutShort) override;
    void ReadFailed() override;
    void InputEnded() override;
    void EndedUnclosed() override;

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
    bool m_bEnded = false;
    int m_nExitCode = 0;
    bool m_bEndedAtCompressedInput = false;
};
