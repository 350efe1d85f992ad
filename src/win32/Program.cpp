#include "Program.h"

#include "app/Application.h"
#include "process/ProcessStart.h"

Program::Program(jostl::JokeSettings& settings)
    : settings_(settings),
      joke_(settings, *this, annoyForm_, backgroundForm_),
      editor_(settings, *this, annoyForm_, configForm_, titleForm_) {}

int Program::Run() {
    // Each window is made, its creation handler included, before the next, in
    // the design's order: the dialog, the editor, the backdrop, the title
    // dialog. In the joke way nothing shows the editor's two windows: they
    // are made once the frozen screen stands (FrozenScreenShown), and the
    // dialog's paint, the photograph and the backdrop wait for nothing the
    // user cannot see. Only the order of those unseen steps changes.
    annoyForm_.Create(joke_);
    Application::Guarded([&] { annoyForm_.FormCreate(); });
    if (settings_.ConfigMode) MakeEditor();
    backgroundForm_.Create(joke_, desktopImage_);
    Application::Guarded([&] { backgroundForm_.FormCreate(); });
    if (settings_.ConfigMode) MakeTitleDialog();

    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        bool taken = false;
        Application::Guarded([&] { taken = PreTranslate(msg); });
        if (taken) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

void Program::MakeEditor() {
    configForm_.Create(editor_);
    Application::Guarded([&] { configForm_.FormCreate(); });
}

void Program::MakeTitleDialog() {
    titleForm_.Create(editor_, configForm_.Handle());
    Application::Guarded([&] { titleForm_.FormCreate(); });
}

// A timer's message comes only when no paint is due: the buttons are drawn
// before the editor's windows take their time.
void Program::FrozenScreenShown() { editorTimer_ = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, nullptr); }

bool Program::PreTranslate(MSG& msg) {
    if (msg.message == WM_TIMER && !msg.hwnd && editorTimer_ && msg.wParam == editorTimer_) {
        KillTimer(nullptr, editorTimer_);
        editorTimer_ = 0;
        MakeEditor();
        MakeTitleDialog();
        return true;
    }
    return backgroundForm_.PreTranslate(msg) || (configForm_.Handle() && configForm_.PreTranslate(msg));
}

void Program::SetTitle(std::string_view title) { Application::SetTitle(title); }

void Program::Minimise() { Application::Minimize(); }

void Program::StartCommand(std::string_view commandLine) { StartCommandLine(commandLine); }

void Program::Terminate() { Application::Terminate(); }

void Program::ShowEditor() { configForm_.Show(); }
