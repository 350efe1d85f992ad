// What a click on the task-bar button does to a minimised program: restores
// its minimised window with the given title. Wine has no task bar of its own.
#include <windows.h>

#include <string>

namespace {
struct Search {
    std::wstring title;
    HWND found = nullptr;
};
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    Search search{argv[1]};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t text[512];
            GetWindowTextW(hwnd, text, 512);
            if (IsIconic(hwnd) && s->title == text) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) return 1;
    PostMessageW(search.found, WM_SYSCOMMAND, SC_RESTORE, 0);
    return 0;
}
