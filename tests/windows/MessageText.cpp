// Prints the text of the visible message box with the given caption, as UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
struct Search {
    std::wstring caption;
    HWND found = nullptr;
};
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    Search search{argv[1]};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t text[512], cls[64];
            GetWindowTextW(hwnd, text, 512);
            GetClassNameW(hwnd, cls, 64);
            // A message box is a dialog whose text is the static 0xFFFF.
            if (IsWindowVisible(hwnd) && s->caption == text && std::wstring(cls) == L"#32770" &&
                GetDlgItem(hwnd, 0xFFFF)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) return 1;
    wchar_t text[4096];
    const int n = GetDlgItemTextW(search.found, 0xFFFF, text, 4096);
    char utf8[16384];
    const int m = WideCharToMultiByte(CP_UTF8, 0, text, n, utf8, sizeof utf8, nullptr, nullptr);
    fwrite(utf8, 1, std::size_t(m), stdout);
    return 0;
}
