// RunGamesParallel: the game loop of RunGames on several threads, with the
// same output to the byte, the same messages in the same places among the
// lines, and the same exit code.
//
// The input is cut into segments at places where a game probably begins.
// Each segment is read and exported on a worker thread into a record of its
// own (segment_record.h) and stops at the first game it can prove to begin
// at or after the segment's end. The records are written out in input order,
// each from the game at which the one before it really ended, and the
// events recorded in them go to the run's decider as they are written; where
// a segment could not be read to its end, the run reads on itself from the
// last game that begins freshly in its record, as the single-thread run
// does. See parallel_run.cpp for why that gives the bytes of the
// single-thread run, and for why memory is bounded by the number of threads.
#pragma once

#include <cstddef>

#include "app/export_options.h"
#include "app/run_decider.h"
#include "platform/byte_source.h"
#include "platform/console.h"

struct ParallelSettings {
    int threads = 2;                       // worker threads, 2 or more
    std::size_t segmentSize = 128 * 1024;  // the input bytes of a segment, at least
    std::size_t chunkSize = 256 * 1024;    // the unit in which the input is read and kept
    // The bytes of storage that the records of the segments ahead of the
    // one being written may hold, for each thread, in blocks of
    // `recordBlock` bytes (CRecordStore::kMinBlockSize at least).
    std::size_t recordBudget = 4 << 20;
    std::size_t recordBlock = 64 << 10;
    // The input bytes of one game that a segment reads, at most (from where
    // the game begins, or the segment before its first game): what a worker
    // holds of a game is bounded by it.
    std::size_t gameReadLimit = 256 << 10;
    // The merge waits for the oldest segment to be read, but not while that
    // is in a game that has gone on for more than this: the merge reads on
    // from that game itself.
    std::size_t longGame = 64 << 10;
};

// Returns the exit code of RunGames on the same input with the same decider,
// which is told the same events in the same order. `leftReaderBehind` is set
// when the run ended early while the thread that reads the input was still
// blocked in a read: the input must then stay as it is until the process
// ends, which should be soon (std::_Exit after writing out).
int RunGamesParallel(CByteSource* input, const ExportOptions* options, CConsole& console,
                     const ParallelSettings& settings, CRunDecider& decider, bool& leftReaderBehind);
