// The line that follows a failed load when the input looks like a compressed
// file rather than PGN text, suggesting the command that decompresses it.
#pragma once

#include <string>
#include <string_view>

// The input as the hint names it: a file by its name as given, or standard
// input.
struct HintedInput {
    std::string_view name;
    bool standardInput = false;
};

// Whether the input begins with the signature of a gzip, bzip2, xz, zstd
// (also a skippable frame) or zip file.
bool LooksCompressed(std::string_view head);

// For input that begins with such a signature:
//   movetrace: games.pgn.gz looks gzip-compressed; try: gzip -dc games.pgn.gz | movetrace -
//   movetrace: standard input looks gzip-compressed; try: gzip -dc FILE | movetrace -
// The name is written as one shell word (see ShellWord), with "./" before a
// name that begins with '-' so that the tool does not take it for an option.
// Empty when head begins with none of the signatures.
std::string CompressionHint(std::string_view head, const HintedInput& input);
