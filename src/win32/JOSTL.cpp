// The main routine: settings start-up, then the program's windows and loop.
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "Program.h"
#include "app/Application.h"
#include "base/Win32Text.h"
#include "platform/PlatformPaths.h"
#include "startup/CommandLineWords.h"
#include "startup/Messages.h"
#include "startup/Startup.h"

namespace {

// Read as the shell would split them, without loading the shell: under Wine
// that alone takes a tenth of the start.
std::vector<std::string> Arguments() {
    std::vector<std::string> words = jostl::CommandLineWords(Narrow(GetCommandLineW()));
    words.erase(words.begin());
    return words;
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
