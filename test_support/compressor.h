// Compressed bytes made in memory, for the tests, the fuzz targets and the
// benchmarks, by the libraries that the program decodes with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/compression.h"

// Whether this build can make data of the format (its library is there;
// gzip needs zlib).
bool CanCompress(Compression format);

// The text as one unit of the format (a zstd frame with its checksum, a
// gzip member, a bzip2 or xz stream); empty where CanCompress is false.
std::string Compress(Compression format, std::string_view text);

// Each piece as a unit of its own, one after the other.
std::string CompressUnits(Compression format, const std::vector<std::string>& pieces);

// A zstd skippable frame holding the payload (magic 0x184D2A50 + variant).
std::string SkippableFrame(std::string_view payload, unsigned variant = 0);

// Zstd frames as pzstd writes them: each after a skippable frame that holds
// its compressed size.
std::string PzstdLayout(const std::vector<std::string>& pieces);
