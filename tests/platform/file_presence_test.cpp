// IsNameFree: only a name of which nothing exists is free.
#include "platform/file_presence.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class FilePresence : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "movetrace_presence_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strDir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_strDir, ignored);
    }
    std::string Path(const std::string& name) const { return m_strDir + "/" + name; }

    std::string m_strDir;
};

TEST_F(FilePresence, MissingNameIsFree) {
    EXPECT_TRUE(IsNameFree(Path("-")));
    EXPECT_TRUE(IsNameFree(Path("--help")));
}

TEST_F(FilePresence, EveryKindOfEntryTakesTheName) {
    std::ofstream(Path("file")) << "x";
    std::filesystem::create_directory(Path("dir"));
    ASSERT_EQ(::symlink("nowhere", Path("dangling").c_str()), 0);
    EXPECT_FALSE(IsNameFree(Path("file")));
    EXPECT_FALSE(IsNameFree(Path("dir")));
    EXPECT_FALSE(IsNameFree(Path("dangling")));
}

// A path through a regular file fails with ENOTDIR, not ENOENT: not free.
TEST_F(FilePresence, FailureOtherThanMissingTakesTheName) {
    std::ofstream(Path("file")) << "x";
    EXPECT_FALSE(IsNameFree(Path("file/-")));
    EXPECT_FALSE(IsNameFree(std::string(5000, 'a')));  // ENAMETOOLONG
}

}  // namespace
