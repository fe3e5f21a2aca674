// Helpers of the hostile-input tests: the binary run on an input that the test
// writes into a scratch directory (scratch_dir.h) at run time, and line-wise
// comparison of outputs too large to print whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "scratch_dir.h"

// The sanitizer build runs the largest cases at a smaller size.
inline constexpr bool kSanitized = MOVETRACE_SANITIZED;

inline constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline constexpr const char* kAfterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

// Writes the file into the directory and runs the binary on it there with the
// switches.
inline RunResult RunOn(const ScratchDir& dir, const std::string& name, const std::string& data,
                       const std::vector<std::string>& switches = {}) {
    dir.Write(name, data);
    std::vector<std::string> args{name};
    args.insert(args.end(), switches.begin(), switches.end());
    return RunMovetrace(args, dir.Path());
}

// The lines of a text whose every line ends with a line feed; a missing last
// line feed shows as a last line "<no newline>".
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            lines.push_back(text.substr(begin));
            lines.push_back("<no newline>");
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// Compares an output with the expected lines; on a difference reports the
// line count or the first line that differs, not the whole text.
inline ::testing::AssertionResult LinesAre(const std::string& output, const std::vector<std::string>& expected) {
    const std::vector<std::string> lines = SplitLines(output);
    const std::size_t common = std::min(lines.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (lines[i] != expected[i])
            return ::testing::AssertionFailure() << "line " << i + 1 << " is\n  " << lines[i].substr(0, 300)
                                                 << "\nexpected\n  " << expected[i].substr(0, 300);
    }
    if (lines.size() != expected.size())
        return ::testing::AssertionFailure() << lines.size() << " lines, expected " << expected.size();
    return ::testing::AssertionSuccess();
}

// A text of `size` bytes cycling through every byte value 0..255 except the
// given ones.
inline std::string EveryByteExcept(std::size_t size, const std::string& excluded) {
    std::string alphabet;
    for (int b = 0; b < 256; ++b)
        if (excluded.find(static_cast<char>(b)) == std::string::npos) alphabet += static_cast<char>(b);
    std::string text;
    text.reserve(size);
    while (text.size() + alphabet.size() <= size) text += alphabet;
    text.append(alphabet, 0, size - text.size());
    return text;
}
