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

// Whether the input begins with the signature of a gzip, bzip2, xz, zstd or
// zip file.
bool LooksCompressed(std::string_view head);

// For input that begins with such a signature:
//   movetrace: games.pgn.gz looks gzip-compressed; try: gzip -dc games.pgn.gz | movetrace -
//   movetrace: standard input looks gzip-compressed; try: gzip -dc FILE | movetrace -
// The name is written as one shell word (see ShellWord), with "./" before a
// name that begins with '-' so that the tool does not take it for an option.
// Empty when head begins with none of the signatures.
std::string CompressionHint(std::string_view head, const HintedInput& input);

// For input that begins as UTF-16 text does (a byte-order mark FF FE or
// FE FF, or a NUL in every other byte of the head, and in no byte between):
//   movetrace: games.pgn looks like UTF-16 text; try: iconv -f UTF-16 -t UTF-8 games.pgn | movetrace -
// Without a byte-order mark the byte order is named (UTF-16LE, UTF-16BE),
// which iconv cannot tell then. The input is named as by CompressionHint.
// Empty for any other head.
std::string Utf16Hint(std::string_view head, const HintedInput& input);
