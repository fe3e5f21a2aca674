// IsNameFree: only a name of which nothing exists is free.
#include "platform/file_presence.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_dir.h"

namespace {

class FilePresence : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir.Path() + "/" + name; }

    ScratchDir m_dir;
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
