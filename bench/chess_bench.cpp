// Micro-benchmarks of the chess operations that a conversion run calls for
// every move and every position. Each iteration is one call, cycling through
// real positions and moves, so the time shown is the time per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "chess/fen_writer.h"
#include "sample_games.h"

namespace {

const std::vector<SamplePly>& Plies() {
    static const std::vector<SamplePly> plies = LoadSamplePlies();
    return plies;
}

const std::vector<CPosition>& Middlegames() {
    static const std::vector<CPosition> positions = LoadMiddlegames();
    return positions;
}

void BM_GenerateLegalMoves(benchmark::State& state) {
    const auto& positions = Middlegames();
    std::size_t i = 0;
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    for (auto _ : state) {
        frame.Clear();
        positions[i].GenerateLegalMoves(frame);
        benchmark::DoNotOptimize(frame.GetCount());
        if (++i == positions.size()) i = 0;
    }
}
BENCHMARK(BM_GenerateLegalMoves);

void BM_MakeMove(benchmark::State& state) {
    const auto& plies = Plies();
    std::size_t i = 0;
    for (auto _ : state) {
        CPosition next(plies[i].position);
        next.MakeMove(plies[i].move);
        benchmark::DoNotOptimize(next);
        if (++i == plies.size()) i = 0;
    }
}
BENCHMARK(BM_MakeMove);

// As the export writes lines: appended to a buffer that is reused.
void BM_AppendFen(benchmark::State& state) {
    const auto& plies = Plies();
    std::size_t i = 0;
    std::string line;
    for (auto _ : state) {
        line.clear();
        plies[i].position.AppendFen(line);
        benchmark::DoNotOptimize(line.data());
        if (++i == plies.size()) i = 0;
    }
}
BENCHMARK(BM_AppendFen);

// The export's writer, along the games: the fastest way this processor has
// (byte shuffles where it has them), and the texts of unchanged ranks reused.
template <CFenWriter::Method kMethod>
void BM_FenWriter(benchmark::State& state) {
    const auto& plies = Plies();
    std::size_t i = 0;
    CFenWriter writer(kMethod);
    char line[CFenWriter::kRoomNeeded];
    for (auto _ : state) {
        benchmark::DoNotOptimize(writer.WriteFen(plies[i].position, line));
        if (++i == plies.size()) i = 0;
    }
}
BENCHMARK(BM_FenWriter<CFenWriter::Method::kFastest>)->Name("BM_FenWriter");
BENCHMARK(BM_FenWriter<CFenWriter::Method::kChangedRanks>)->Name("BM_FenWriterChangedRanks");

// The reader as the parser calls it (the common forms straight to their
// candidates), and its general form alone, which generates them.
template <bool kGeneral>
void BM_SanToMove(benchmark::State& state) {
    const auto& plies = Plies();
    std::size_t i = 0;
    for (auto _ : state) {
        Move move;
        const CPosition& position = plies[i].position;
        bool ok = kGeneral ? position.SanToMoveByGeneration(plies[i].san, move, CheckFacts())
                           : position.SanToMove(plies[i].san, move);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(move);
        if (++i == plies.size()) i = 0;
    }
}
BENCHMARK(BM_SanToMove<false>)->Name("BM_SanToMove");
BENCHMARK(BM_SanToMove<true>)->Name("BM_SanToMoveByGeneration");

void BM_MoveToSan(benchmark::State& state) {
    const auto& plies = Plies();
    std::size_t i = 0;
    for (auto _ : state) {
        std::string san = plies[i].position.MoveToSan(plies[i].move);
        benchmark::DoNotOptimize(san.data());
        if (++i == plies.size()) i = 0;
    }
}
BENCHMARK(BM_MoveToSan);

// Every legal move of the middlegame positions, as EPD output with many
// variations would name them.
void BM_MoveToSanAllMoves(benchmark::State& state) {
    struct Item {
        const CPosition* position;
        Move move;
    };
    std::vector<Item> items;
    for (const CPosition& position : Middlegames()) {
        CMoveList list(256, 2);
        CMoveFrame frame(list, 0);
        position.GenerateLegalMoves(frame);
        for (int k = 0; k < frame.GetCount(); ++k) items.push_back(Item{&position, frame.GetAt(k)});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        std::string san = items[i].position->MoveToSan(items[i].move);
        benchmark::DoNotOptimize(san.data());
        if (++i == items.size()) i = 0;
    }
}
BENCHMARK(BM_MoveToSanAllMoves);

}  // namespace

BENCHMARK_MAIN();
