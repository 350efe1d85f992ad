#include "process/ProcessStart.h"

#include <string>

#include <windows.h>

#include "base/Text.h"
#include "base/Win32Text.h"

void StartCommandLine(std::string_view commandLine) {
    if (jostl::TrimBlanks(commandLine).empty()) return;
    std::wstring line = Widen(commandLine);  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // A program that cannot be started is no concern of the joke's ending.
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}
