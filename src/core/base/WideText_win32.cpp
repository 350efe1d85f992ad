/*
 * Converts between UTF-8 and UTF-16 with the Win32 code-page calls, each in two passes: the first
 * call, with no buffer, returns the length needed, and the second fills a string of exactly that
 * length.
 */
#include "WideText.h"

#include <windows.h>

namespace jostl {

std::wstring Widen(std::string_view utf8) {
    // An empty input returns at once, because the Win32 calls fail when given a zero length.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

}  // namespace jostl
