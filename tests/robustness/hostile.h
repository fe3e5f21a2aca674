// Helpers of the hostile-input tests: a scratch directory for the inputs that
// the tests make at run time, the binary run on such an input, and line-wise
// comparison of outputs too large to print whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_binary.h"

// The sanitizer build runs the largest cases at a smaller size.
inline constexpr bool kSanitized = MOVETRACE_SANITIZED;

inline constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline constexpr const char* kAfterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class CScratchDir {
public:
    CScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "movetrace-hostile-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
        m_strPath = pattern;
    }
    ~CScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_strPath, ignored);
    }
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    const std::string& Path() const { return m_strPath; }

    // Writes the file and runs the binary on it with the switches.
    RunResult Run(const std::string& name, const std::string& data,
                  const std::vector<std::string>& switches = {}) const {
        WriteFile(m_strPath + "/" + name, data);
        std::vector<std::string> args{name};
        args.insert(args.end(), switches.begin(), switches.end());
        return RunMovetrace(args, m_strPath);
    }

private:
    std::string m_strPath;
};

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
