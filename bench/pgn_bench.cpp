// Micro-benchmarks of reading PGN text: the tokenizer alone, and whole games
// loaded into trees (tokens, SAN reading, moves made, nodes built). The input
// is the two sample games written out as a PGN file of many games, with tags,
// move numbers, a comment, a variation and results; throughput is per byte.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "pgn/game.h"
#include "pgn/lexer.h"
#include "pgn/parser.h"
#include "pgn/stream.h"
#include "sample_games.h"
#include "test_support/memory_source.h"

namespace {

std::string GameText(const char* moves, int round) {
    std::string text = "[Event \"Sample\"]\n[Site \"Corpus\"]\n[Date \"1938.11.22\"]\n[Round \"" +
                       std::to_string(round) + "\"]\n[White \"White, A.\"]\n[Black \"Black, B.\"]\n" +
                       "[Result \"*\"]\n[ECO \"E40\"]\n\n";
    int ply = 0;
    std::size_t column = 0;
    std::istringstream words(moves);
    for (std::string san; words >> san;) {
        std::string word;
        if (ply % 2 == 0) word = std::to_string(ply / 2 + 1) + ". ";
        word += san;
        if (ply == 6) word += " {the usual development} (4. a3 a6)";
        if (column + word.size() > 79) {
            text += '\n';
            column = 0;
        } else if (column > 0) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        ++ply;
    }
    return text + " *\n\n";
}

const std::string& PgnText() {
    static const std::string text = [] {
        std::string all;
        for (int round = 0; round < 50; ++round)
            for (const char* game : kSampleGames) all += GameText(game, round);
        return all;
    }();
    return text;
}

// The tokenizer over the whole text: every token as NextToken gives it, or
// the movetext as the movetext reader reads it, move numbers passed over
// (the tag pairs read as tokens too).
template <bool kMovetext>
void BM_Tokenize(benchmark::State& state) {
    const std::string& text = PgnText();
    for (auto _ : state) {
        CMemorySource source(text.data(), text.size());
        CPgnStream stream(&source);
        CPgnLexer lexer(&stream);
        int tokens = 0;
        while ((kMovetext ? lexer.NextMovetextToken() : lexer.NextToken(true)) != tokEndOfInput) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Tokenize<false>)->Name("BM_Tokenize");
BENCHMARK(BM_Tokenize<true>)->Name("BM_TokenizeMovetext");

void BM_LoadGames(benchmark::State& state) {
    const std::string& text = PgnText();
    for (auto _ : state) {
        CMemorySource source(text.data(), text.size());
        CPgnStream stream(&source);
        CPgnParser parser(&stream);
        std::string message;
        for (;;) {
            CGame game;
            if (parser.LoadGame(game, message) == LoadOutcome::kFailed) break;
            benchmark::DoNotOptimize(game.GetRoot());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadGames);

}  // namespace
