// Real games and middlegame positions that the benchmarks replay.
//
// The games are master games from the corpus, movetext without numbers:
// Ljubojevic - Ivanovic, Bugojno 1982 (a long, quiet game), and
// Botvinnik - Capablanca, AVRO 1938 (a sharp one, with a run of checks).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "chess/position.h"

inline constexpr const char* kSampleGames[] = {
    "d4 d5 c4 e6 Nf3 Be7 g3 Nf6 Bg2 O-O O-O dxc4 Qc2 a6 a4 Bd7 Qxc4 Bc6 Bg5 Bd5 Qc2 Be4 Qd1 Nc6 "
    "Nbd2 Bg6 Rc1 h6 Bf4 Nd5 Nb3 Nxf4 gxf4 Be4 e3 Rb8 Nc5 Bxc5 Rxc5 Ne7 Ne5 Bxg2 Kxg2 f6 Nd3 b6 "
    "Rc3 a5 Qg4 Qd7 Rfc1 Rbc8 b3 Nf5 h3 h5 Qe2 g6 Kh2 Rf7 Qf3 Nd6 Rc6 Nf5 Qe4 Re7 Ne1 Kh7 Nf3 Nd6 "
    "Qc2 Ne8 Nh4 Rg7 Rxb6 cxb6 Qxc8 Qxc8 Rxc8 Nd6 Rc6 Ne4 Rxe6 Nd2 Rxb6 g5 Nf5 Rg6 Rb7+ Kh8 Ne7 "
    "Rg7 f5 Kh7 Rd7 Kh6 Kg2 g4 h4 g3 fxg3 Ne4 Kf3 Nd2+ Ke2 Nxb3 Rb7 Nxd4+ Kf2 Nc6 Rb6 Nxe7 Rxf6+ "
    "Kh7 e4 Ng8 Ra6 Rd7 Ke3 Rd1 Kf4 Rd4 Rxa5 Rb4 Ra7+ Kh8 a5 Nf6 Kg5 Nxe4+ Kg6 Rb8 Rh7+ Kg8 Ra7 "
    "Nd6 Rd7 Nc4 Rd5 Ra8 Rc5 Nd6 f6 Ra6 Rxh5 Ne4 Rf5 Nxg3 Re5 Kf8 h5",
    "d4 Nf6 c4 e6 Nc3 Bb4 e3 d5 a3 Bxc3+ bxc3 c5 cxd5 exd5 Bd3 O-O Ne2 b6 O-O Ba6 Bxa6 Nxa6 Bb2 "
    "Qd7 a4 Rfe8 Qd3 c4 Qc2 Nb8 Rae1 Nc6 Ng3 Na5 f3 Nb3 e4 Qxa4 e5 Nd7 Qf2 g6 f4 f5 exf6 Nxf6 f5 "
    "Rxe1 Rxe1 Re8 Re6 Rxe6 fxe6 Kg7 Qf4 Qe8 Qe5 Qe7 Ba3 Qxa3 Nh5+ gxh5 Qg5+ Kf8 Qxf6+ Kg8 e7 "
    "Qc1+ Kf2 Qc2+ Kg3 Qd3+ Kh4 Qe4+ Kxh5 Qe2+ Kh4 Qe4+ g4 Qe1+ Kh5",
};

// Standard test positions with many moves and every kind of special move.
inline constexpr const char* kMiddlegameFens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
};

// One move of a game: the position it is played in, its text and its code.
struct SamplePly {
    CPosition position;
    std::string san;
    Move move;
};

// Every ply of the sample games, read with the SAN reader.
inline std::vector<SamplePly> LoadSamplePlies() {
    std::vector<SamplePly> plies;
    for (const char* game : kSampleGames) {
        CPosition position;
        std::istringstream words(game);
        std::string san;
        while (words >> san) {
            Move move;
            if (!position.SanToMove(san, move)) {
                std::fprintf(stderr, "sample game move %s not read\n", san.c_str());
                std::abort();
            }
            plies.push_back(SamplePly{position, san, move});
            position.MakeMove(move);
        }
    }
    return plies;
}

// The middlegame positions plus every game position from move 10 to 40.
inline std::vector<CPosition> LoadMiddlegames() {
    std::vector<CPosition> positions;
    for (const char* fen : kMiddlegameFens) {
        CPosition position;
        if (!position.SetFromFen(fen)) std::abort();
        positions.push_back(position);
    }
    for (const SamplePly& ply : LoadSamplePlies()) {
        const int number = ply.position.GetFullMoveNumber();
        if (number >= 10 && number <= 40) positions.push_back(ply.position);
    }
    return positions;
}
