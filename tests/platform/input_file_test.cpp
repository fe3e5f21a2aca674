#include "platform/input_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "scratch_dir.h"

namespace {

// Everything the source gives, read with a small buffer.
std::string ReadAll(CByteSource& source) {
    std::string all;
    char buffer[1000];
    while (std::size_t n = source.Read(buffer, sizeof buffer)) all.append(buffer, n);
    return all;
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

}  // namespace

TEST(InputFile, ReadsARegularFileToItsEndWithEveryByteValue) {
    ScratchDir dir;
    const std::string bytes = Pattern(10'000);
    CInputFile file;
    ASSERT_TRUE(file.Open(dir.Write("all.pgn", bytes)));
    EXPECT_EQ(ReadAll(file), bytes);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
    EXPECT_FALSE(file.HasError());
}

TEST(InputFile, EmptyFileEndsAtOnce) {
    ScratchDir dir;
    CInputFile file;
    ASSERT_TRUE(file.Open(dir.Write("empty.pgn", "")));
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
    EXPECT_FALSE(file.HasError());
}

// The file opened before is closed: nothing more is read.
TEST(InputFile, DirectoryIsRefused) {
    ScratchDir dir;
    CInputFile file;
    ASSERT_TRUE(file.Open(dir.Write("before.pgn", "abc")));
    EXPECT_FALSE(file.Open(dir.Path()));
    EXPECT_EQ(file.GetError(), std::system_category().message(EISDIR));
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
}

TEST(InputFile, MissingFileIsRefused) {
    ScratchDir dir;
    CInputFile file;
    EXPECT_FALSE(file.Open(dir.Path() + "/missing.pgn"));
    EXPECT_EQ(file.GetError(), std::system_category().message(ENOENT));
}

// As with <(zcat games.pgn.gz): a pipe named by /dev/fd, written in writes of
// many sizes by another process (here a thread), more than the pipe holds at once.
TEST(InputFile, PipeIsReadToItsEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    CInputFile file;
    const bool opened = file.Open("/dev/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    if (!opened) {
        ::close(ends[1]);
        FAIL() << file.GetError();
    }
    const std::string bytes = Pattern(1 << 20);
    std::thread writer([&] {
        std::size_t done = 0;
        for (std::size_t step = 1; done < bytes.size(); step = step * 3 % 9973 + 1) {
            const std::size_t n = std::min(step, bytes.size() - done);
            const ssize_t written = ::write(ends[1], bytes.data() + done, n);
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        ::close(ends[1]);
    });
    const std::string read = ReadAll(file);
    writer.join();
    EXPECT_EQ(read.size(), bytes.size());
    EXPECT_TRUE(read == bytes);
    EXPECT_FALSE(file.HasError());
}

// Reading /proc/self/mem from offset 0 fails with EIO: a real read error,
// which must be told apart from the end of the file.
TEST(InputFile, FailedReadIsAnErrorNotTheEnd) {
    CInputFile file;
    if (!file.Open("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem: " << file.GetError();
    char buffer[64];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    ASSERT_TRUE(file.HasError());
    EXPECT_EQ(file.GetError(), std::system_category().message(EIO));
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(file.HasError());
}

TEST(InputFile, OpeningAgainForgetsTheOldFileAndItsError) {
    ScratchDir dir;
    CInputFile file;
    EXPECT_FALSE(file.Open(dir.Path()));
    ASSERT_TRUE(file.Open(dir.Write("b.pgn", "b")));
    EXPECT_FALSE(file.HasError());
    EXPECT_EQ(ReadAll(file), "b");
}
