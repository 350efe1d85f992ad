/*
 * Converts between the UTF-16 text Windows keeps for a window and the program's UTF-8 strings, in
 * both directions.
 */
#include "base/Win32Text.h"

#include <vector>

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::vector<wchar_t> buffer(std::size_t(length) + 1);
    const int got = GetWindowTextW(hwnd, buffer.data(), length + 1);
    return Narrow(std::wstring_view(buffer.data(), std::size_t(got)));
}

void SetWindowTextUtf8(HWND hwnd, std::string_view utf8) { SetWindowTextW(hwnd, Widen(utf8).c_str()); }
