/*
 * Creates a fresh temporary directory for a test and points APPDATA at a chosen root, so the
 * program reads an isolated profile.
 */
#include "TestPlatform.h"

#include <windows.h>

#include <string>

namespace jostl::test {

std::filesystem::path MakeTempDir() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    static unsigned counter = 0;
    for (;;) {
        // The process id, tick count and a rising counter keep names distinct; if CreateDirectoryW
        // fails, for example because the name already exists, the loop tries again with the next
        // counter.
        const std::filesystem::path dir =
            std::filesystem::path(base) / (L"jostl-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                           std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(counter++));
        if (CreateDirectoryW(dir.c_str(), nullptr)) return dir;
    }
}

// %APPDATA% names the per-user folder, as the program reads it.
void SetProfileHome(const std::filesystem::path& root) { SetEnvironmentVariableW(L"APPDATA", root.c_str()); }

}  // namespace jostl::test
