#include "PlatformPaths.h"

#include <string>
#include <vector>

#include <windows.h>
#include <shlobj.h>

#include "base/WideText.h"

namespace jostl {

// %APPDATA%\JOSTL: the Windows directory itself is not writable without
// elevation, so the sample would fail on every first start. The shell is
// asked only where the environment does not say: loaded at every start, it
// and COM with it cost more than the rest of the program's libraries.
std::optional<std::string> ProfileDirectory() {
    wchar_t set[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"APPDATA", set, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return Narrow({set, n}) + "\\JOSTL";
    HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shell) return std::nullopt;
    using FolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    const auto folderPath = reinterpret_cast<FolderPath>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHGetFolderPathW")));
    wchar_t folder[MAX_PATH];
    std::optional<std::string> dir;
    if (folderPath && SUCCEEDED(folderPath(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) && *folder)
        dir = Narrow(folder) + "\\JOSTL";
    FreeLibrary(shell);
    return dir;
}

// As Explorer's address bar and the command prompt take it.
std::vector<std::string> ProfileDirectoryNames() { return {"%APPDATA%\\JOSTL"}; }

// Files a person put into the Windows directory, as the sample's note says, are still found.
std::optional<std::string> ReadOnlyProfileDirectory() {
    wchar_t dir[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::nullopt;
    return Narrow({dir, n});
}

// The module's own path: Windows knows it whatever the command line says.
std::string ExecutablePath(std::string_view) {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0) break;
        if (n < buffer.size()) return Narrow({buffer.data(), n});
        buffer.resize(buffer.size() * 2);
    }
    return "JOSTL.exe";
}

std::string_view ExecutableSuffix() { return ".exe"; }

const char kPathSeparator = '\\';
const std::string_view kNewFileLineEnding = "\r\n";

std::size_t LastSeparator(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\/");
    if (sep != std::string_view::npos) return sep;
    // "C:x.ini" names a file in the current directory of drive C.
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive ? 1 : std::string_view::npos;
}

}  // namespace jostl
