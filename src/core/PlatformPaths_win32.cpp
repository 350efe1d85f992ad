#include "PlatformPaths.h"

#include <string>
#include <vector>

#include <windows.h>
#include <shlobj.h>

namespace jostl {

namespace {

std::string Narrow(const wchar_t* wide, int length) {
    if (length <= 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

// %APPDATA%\JOSTL: the Windows directory itself is not writable without elevation.
std::string ProfileDirectory() {
    PWSTR folder = nullptr;
    std::string dir;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)))
        dir = Narrow(folder, int(wcslen(folder)));
    CoTaskMemFree(folder);
    return dir.empty() ? std::string("JOSTL") : dir + "\\JOSTL";
}

// The module's own path: Windows knows it whatever the command line says.
std::string ExecutablePath(std::string_view) {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return "JOSTL.exe";
        if (n < buffer.size()) return Narrow(buffer.data(), int(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string_view ExecutableSuffix() { return ".exe"; }

}  // namespace jostl
