#pragma once
// The one owner of the program's windows: creates them in their order, ties
// each to the core object it forwards to, and runs the start-up sequence.
#include <memory>

#include "editor/ConfigEditor.h"
#include "joke/JokeScreen.h"

class ProcessStarter;
class ScreenCapture;
class TAnnoyForm;
class TBackgroundForm;
class TConfigForm;
class TTitleForm;

class Program : public jostl::ProgramView {
public:
    // `capture` is the way of taking the screen chosen for this session.
    Program(jostl::JokeSettings& settings, std::unique_ptr<ScreenCapture> capture,
            std::unique_ptr<ProcessStarter> starter);
    ~Program() override;

    // Creates the windows and runs their creation handlers in the design's
    // order (in the joke way the editor's two once the frozen screen stands);
    // the event loop then does the rest.
    void Start();

    // jostl::ProgramView
    void SetTitle(std::string_view title) override;
    void Minimise() override;
    void StartCommand(std::string_view commandLine) override;
    void Terminate() override;
    void ShowEditor() override;
    void FrozenScreenShown() override;

private:
    void MakeEditor();
    void MakeTitleDialog();

    friend struct WindowProbe;  // the window tests' look inside

    jostl::JokeSettings& settings_;
    std::unique_ptr<ScreenCapture> capture_;
    std::unique_ptr<ProcessStarter> starter_;
    std::unique_ptr<TAnnoyForm> annoy_;
    std::unique_ptr<TConfigForm> config_;
    std::unique_ptr<TBackgroundForm> backdrop_;
    std::unique_ptr<TTitleForm> title_;
    std::unique_ptr<jostl::JokeScreen> joke_;
    std::unique_ptr<jostl::ConfigEditor> editor_;
};
