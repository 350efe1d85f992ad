#include "Program.h"

#include <QApplication>

#include "AnnoyBG.h"
#include "AnnoyUnit.h"
#include "Application.h"
#include "ConfigUnit.h"
#include "GetTitle.h"
#include "ProcessStart.h"
#include "ScreenCapture.h"

Program::Program(jostl::JokeSettings& settings, std::unique_ptr<ScreenCapture> capture,
                 std::unique_ptr<ProcessStarter> starter)
    : settings_(settings), capture_(std::move(capture)), starter_(std::move(starter)) {}

Program::~Program() = default;

void Program::Start() {
    const bool photographed = capture_->PhotographsDialogWindow();
    QScreen* const dialogScreen = capture_->DialogScreen();
    // The window objects first, then the objects that decide for them; the
    // creation handlers then run in the design's order, each window complete
    // before the next one's. The editor's windows are made in every way, but
    // their looks wait for their first showing: in the joke way nothing shows
    // them, and their style sheets and native window took a fifth of its start.
    annoy_ = std::make_unique<TAnnoyForm>();
    config_ = std::make_unique<TConfigForm>();
    backdrop_ = std::make_unique<TBackgroundForm>(std::move(capture_), *annoy_);
    title_ = std::make_unique<TTitleForm>();
    joke_ = std::make_unique<jostl::JokeScreen>(settings_, *this, *annoy_, *backdrop_);
    editor_ = std::make_unique<jostl::ConfigEditor>(settings_, *this, *annoy_, *config_, *title_);
    annoy_->Attach(*joke_);
    backdrop_->Attach(*joke_);
    config_->Attach(*editor_);
    title_->Attach(*editor_);

    JostlApplication::Guarded([&] {
        annoy_->FormCreate();
        // Shown at the end of its creation: its first paint starts the rest.
        if (photographed) annoy_->ShowOnScreen();
        else annoy_->PlaceUnshown(dialogScreen);
    });
    JostlApplication::Guarded([&] { config_->FormCreate(); });
    JostlApplication::Guarded([&] { backdrop_->FormCreate(); });
    JostlApplication::Guarded([&] { title_->FormCreate(); });
    if (!photographed)
        QMetaObject::invokeMethod(annoy_.get(), [this] { joke_->DialogDrawnOnPicture(); }, Qt::QueuedConnection);
}

void Program::SetTitle(std::string_view title) {
    JostlApplication::SetTitle(QString::fromUtf8(title.data(), qsizetype(title.size())));
}

void Program::Minimise() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) w->showMinimized();
    }
}

void Program::StartCommand(std::string_view commandLine) {
    StartCommandLine(*starter_, QString::fromUtf8(commandLine.data(), qsizetype(commandLine.size())));
}

void Program::Terminate() { JostlApplication::Terminate(); }

void Program::ShowEditor() { config_->show(); }
