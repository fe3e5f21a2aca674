// Which positions are written by their keys (chess/position_key.h): each
// key once (--unique), and a sample of the keys (--sample, --seed). Both
// apply after every other test of a position, to every output format.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/murmur3.h"

struct KeySelection {
    // --unique: a position is written the first time its key comes in the
    // run's output, and never again.
    bool unique = false;
    // --sample=P: a position is written when the first half (h1) of its
    // key's hash under `seed` (--seed) is below `sampleBelow`, the least
    // whole number not below P x 2^64; none for a P that keeps every key.
    std::optional<std::uint64_t> sampleBelow;
    std::uint32_t seed = 0;

    bool IsEmpty() const { return !unique && !sampleBelow; }
    // Whether the sample keeps the key whose hash under the seed is `hash`.
    bool SampleKeeps(const Hash128& hash) const { return !sampleBelow || hash.h1 < *sampleBelow; }
};

// The bound of --sample for P, a decimal text of digits with at most one
// point ("0.1", ".25", "1"), 0 < P <= 1: the least whole number not below
// P x 2^64, computed exactly; none when every 64-bit number is below
// P x 2^64 (P = 1, or a P that close to it).
std::optional<std::uint64_t> SampleBound(std::string_view decimal);
