// What a click on the task-bar button does to a minimised program: restores
// its minimised window with the given title. Wine has no task bar of its own.
#include <windows.h>

#include "TopLevelWindow.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const HWND found = FindTopLevelWindow(argv[1], [](HWND hwnd) { return IsIconic(hwnd) != FALSE; });
    if (!found) return 1;
    PostMessageW(found, WM_SYSCOMMAND, SC_RESTORE, 0);
    return 0;
}
