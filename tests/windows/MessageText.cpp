// Prints the text of the visible message box with the given caption, as UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>

#include "TopLevelWindow.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const HWND found = FindTopLevelWindow(argv[1], [](HWND hwnd) {
        wchar_t cls[64];
        GetClassNameW(hwnd, cls, 64);
        // A message box is a dialog whose text is the static 0xFFFF.
        return IsWindowVisible(hwnd) && std::wstring(cls) == L"#32770" && GetDlgItem(hwnd, 0xFFFF);
    });
    if (!found) return 1;
    wchar_t text[4096];
    const int n = GetDlgItemTextW(found, 0xFFFF, text, 4096);
    char utf8[16384];
    const int m = WideCharToMultiByte(CP_UTF8, 0, text, n, utf8, sizeof utf8, nullptr, nullptr);
    fwrite(utf8, 1, std::size_t(m), stdout);
    return 0;
}
