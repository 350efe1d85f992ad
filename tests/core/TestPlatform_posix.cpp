/*
 * Makes a fresh folder under /tmp with mkdtemp and points XDG_CONFIG_HOME at a given root.
 */
#include "TestPlatform.h"

#include <cstdlib>
#include <string>

namespace jostl::test {

std::filesystem::path MakeTempDir() {
    char tmpl[] = "/tmp/jostl-test-XXXXXX";
    return mkdtemp(tmpl);
}

void SetProfileHome(const std::filesystem::path& root) { setenv("XDG_CONFIG_HOME", root.c_str(), 1); }

}  // namespace jostl::test
