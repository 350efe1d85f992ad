#include "Program.h"

#include "Application.h"
#include "ProcessStart.h"

Program::Program(jostl::JokeSettings& settings)
    : joke_(settings, *this, annoyForm_, backgroundForm_),
      editor_(settings, *this, annoyForm_, configForm_, titleForm_) {}

int Program::Run() {
    // Each window is made, its creation handler included, before the next.
    annoyForm_.Create(joke_);
    Application::Guarded([&] { annoyForm_.FormCreate(); });
    configForm_.Create(editor_);
    Application::Guarded([&] { configForm_.FormCreate(); });
    backgroundForm_.Create(joke_, desktopImage_);
    Application::Guarded([&] { backgroundForm_.FormCreate(); });
    titleForm_.Create(editor_, configForm_.Handle());
    Application::Guarded([&] { titleForm_.FormCreate(); });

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

bool Program::PreTranslate(MSG& msg) { return backgroundForm_.PreTranslate(msg) || configForm_.PreTranslate(msg); }

void Program::SetTitle(std::string_view title) { Application::SetTitle(title); }

void Program::Minimise() { Application::Minimize(); }

void Program::StartCommand(std::string_view commandLine) { StartCommandLine(commandLine); }

void Program::Terminate() { Application::Terminate(); }

void Program::ShowEditor() { configForm_.Show(); }
