// The main routine: settings start-up, then the four windows in their fixed
// order, then the event loop.
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "AnnoyBG.h"
#include "AnnoyUnit.h"
#include "Application.h"
#include "ConfigUnit.h"
#include "GetTitle.h"
#include "Messages.h"
#include "PlatformPaths.h"
#include "Startup.h"
#include "Win32Text.h"

namespace {

// Each window is fully created, its creation handler included, before the next.
template <class Form>
std::unique_ptr<Form> CreateForm(jostl::JokeSettings& settings, Forms& forms, Form*& slot) {
    auto form = std::make_unique<Form>(settings, forms);
    slot = form.get();
    Application::Guarded([&] { form->FormCreate(); });
    return form;
}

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
    Forms forms;
    auto annoy = CreateForm<TAnnoyForm>(settings, forms, forms.AnnoyForm);
    auto config = CreateForm<TConfigForm>(settings, forms, forms.ConfigForm);
    auto background = CreateForm<TBackgroundForm>(settings, forms, forms.BackgroundForm);
    auto title = CreateForm<TTitleForm>(settings, forms, forms.TitleForm);

    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        bool taken = false;
        Application::Guarded([&] { taken = background->PreTranslate(msg) || config->PreTranslate(msg); });
        if (taken) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
