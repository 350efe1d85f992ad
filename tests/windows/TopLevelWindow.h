#pragma once
// The first top-level window with the given title that a test helper asks for.
#include <windows.h>

#include <string>

template <class Accept>
HWND FindTopLevelWindow(const std::wstring& title, Accept accept) {
    struct Search {
        const std::wstring& title;
        Accept& accept;
        HWND found = nullptr;
    } search{title, accept};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t text[512];
            GetWindowTextW(hwnd, text, 512);
            if (s->title == text && s->accept(hwnd)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
