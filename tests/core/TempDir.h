#pragma once
// A fresh directory per test, also serving as the profile directory's parent
// (XDG_CONFIG_HOME, or %APPDATA% on Windows), so bare profile names land inside it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/PlatformPaths.h"
#include "TestPlatform.h"

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = jostl::test::MakeTempDir();
        jostl::test::SetProfileHome(root_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root_, ec);
    }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    std::string ProfileDir() const { return jostl::ProfileDirectory().value_or(""); }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file's expected text with the platform's line endings for new files.
    static std::string NewFileText(std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (c == '\n') out += jostl::kNewFileLineEnding;
            else out += c;
        }
        return out;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path root_;
};
