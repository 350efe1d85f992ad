// The main routine: settings start-up, then the program's windows and loop.
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "Application.h"
#include "startup/Messages.h"
#include "platform/PlatformPaths.h"
#include "Program.h"
#include "startup/Startup.h"
#include "Win32Text.h"

namespace {

std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    int count = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) args.push_back(Narrow(argv[i]));
        LocalFree(argv);
    }
    return args;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    static jostl::JokeSettings settings;  // the one record, alive for the whole run
    const std::string exePath = jostl::ExecutablePath("");
    Application::SetTitle(jostl::DefaultTitle(exePath));
    try {
        jostl::SettingsStartup(exePath, Arguments(), settings);
    } catch (const std::exception& e) {
        Application::ShowError(e.what());
        return 1;
    }
    Application::SetTitle("JOSTL");
    Program program(settings);
    return program.Run();
}
