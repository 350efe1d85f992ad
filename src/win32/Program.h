#pragma once
// The program as a whole: makes the four windows in their fixed order, owns
// them with the joke and the editor that drive them, and runs the event loop.
#include <string_view>

#include <windows.h>

#include "capture/ScreenCapture.h"
#include "editor/ConfigEditor.h"
#include "forms/Views.h"
#include "joke/JokeScreen.h"
#include "settings/JokeSettings.h"
#include "windows/AnnoyBG.h"
#include "windows/AnnoyUnit.h"
#include "windows/ConfigUnit.h"
#include "windows/GetTitle.h"

class Program : public jostl::ProgramView {
public:
    explicit Program(jostl::JokeSettings& settings);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Creates the windows (in the joke way the editor's two once the frozen
    // screen stands) and runs the event loop; the exit code.
    int Run();

    void SetTitle(std::string_view title) override;
    void Minimise() override;
    void StartCommand(std::string_view commandLine) override;
    void Terminate() override;
    void ShowEditor() override;
    void FrozenScreenShown() override;

private:
    bool PreTranslate(MSG& msg);
    void MakeEditor();
    void MakeTitleDialog();

    const jostl::JokeSettings& settings_;
    UINT_PTR editorTimer_ = 0;  // the editor's windows are due

    // The windows come first: the joke and the editor are made over them.
    ScreenCapture desktopImage_;
    TAnnoyForm annoyForm_;
    TConfigForm configForm_;
    TBackgroundForm backgroundForm_;
    TTitleForm titleForm_;
    jostl::JokeScreen joke_;
    jostl::ConfigEditor editor_;
};
