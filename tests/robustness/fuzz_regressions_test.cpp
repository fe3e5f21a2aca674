// Replays the inputs kept in fuzz/regressions/: each once made a fuzz target
// fail. The FEN inputs go through the same rules as fuzz_fen, in process; the
// PGN inputs run through the binary in FEN and in EPD mode, with variations
// and leaves, and must end with a loader's result, not a crash.
#include <algorithm>
#include <filesystem>

#include "fuzz/fen_checks.h"
#include "robustness/hostile.h"

namespace {

const std::filesystem::path kRegressions = std::filesystem::path(MOVETRACE_SOURCE_DIR) / "fuzz" / "regressions";

std::vector<std::filesystem::path> InputsOf(const char* target) {
    std::vector<std::filesystem::path> inputs;
    const std::filesystem::path dir = kRegressions / target;
    if (!std::filesystem::is_directory(dir)) return inputs;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

TEST(FuzzRegressions, FenInputsKeepTheRules) {
    for (const auto& input : InputsOf("fen")) {
        SCOPED_TRACE(input.filename().string());
        EXPECT_EQ(fen_checks::CheckInput(ReadFile(input.string())), "");
    }
}

// Every line of standard error is a loader's message.
bool OnlyLoaderMessages(const std::string& err) {
    for (const std::string& line : SplitLines(err))
        if (line.rfind("Error loading PGN: Error: Line ", 0) != 0 && line.rfind("Warning: Line ", 0) != 0) return false;
    return true;
}

TEST(FuzzRegressions, PgnInputsEndWithALoaderResult) {
    for (const auto& input : InputsOf("pipeline")) {
        for (const std::vector<std::string>& switches :
             {std::vector<std::string>{"-v", "-l"}, std::vector<std::string>{"-e", "-v", "-l"}}) {
            SCOPED_TRACE(input.filename().string() + (switches.size() == 3 ? " -e -v -l" : " -v -l"));
            std::vector<std::string> args{input.string()};
            args.insert(args.end(), switches.begin(), switches.end());
            const RunResult r = RunMovetrace(args, kRegressions.string());
            EXPECT_TRUE(r.code == 0 || r.code == 4) << "exit code " << r.code;
            EXPECT_TRUE(OnlyLoaderMessages(r.err)) << r.err.substr(0, 500);
        }
    }
}

}  // namespace
