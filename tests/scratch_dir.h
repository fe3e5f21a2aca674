// ScratchDir: a fresh directory under the test temporary directory for the
// files a test makes itself, removed with everything in it when the object
// goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = ::testing::TempDir() + "movetrace_scratch_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
        m_strPath = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_strPath, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_strPath; }

    // Writes the bytes to the file `name` in the directory; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = m_strPath + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        out.close();
        EXPECT_TRUE(static_cast<bool>(out)) << "cannot write " << path;
        return path;
    }

private:
    std::string m_strPath;
};
