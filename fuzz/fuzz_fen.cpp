// Fuzz target: the chess core on arbitrary FEN text and SAN texts. The rules
// checked are those of fen_checks.h; any broken rule aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fen_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string failure = fen_checks::CheckInput(std::string(reinterpret_cast<const char*>(data), size));
    if (!failure.empty()) {
        std::fprintf(stderr, "fuzz_fen: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
