#pragma once
// What the core tests need from the platform: a fresh directory, and pointing
// the per-user profile directory into it. One implementation per platform.
#include <filesystem>

namespace jostl::test {

std::filesystem::path MakeTempDir();

// Makes ProfileDirectory() answer a directory under `root`.
void SetProfileHome(const std::filesystem::path& root);

}  // namespace jostl::test
