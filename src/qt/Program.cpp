#include "Program.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <memory>

#include "app/Application.h"
#include "capture/ScreenCapture.h"
#include "forms/QtText.h"
#include "process/ProcessStart.h"
#include "windows/AnnoyBG.h"
#include "windows/AnnoyUnit.h"
#include "windows/ConfigUnit.h"
#include "windows/GetTitle.h"
#include "x11/WindowDecorations.h"

Program::Program(jostl::JokeSettings& settings, std::unique_ptr<ScreenCapture> capture,
                 std::unique_ptr<ProcessStarter> starter)
    : settings_(settings), capture_(std::move(capture)), starter_(std::move(starter)) {}

Program::~Program() = default;

void Program::Start() {
    const bool photographed = capture_->PhotographsDialogWindow();
    QScreen* const dialogScreen = capture_->DialogScreen();
    annoy_ = std::make_unique<TAnnoyForm>();
    backdrop_ = std::make_unique<TBackgroundForm>(std::move(capture_), *annoy_);
    joke_ = std::make_unique<jostl::JokeScreen>(settings_, *this, *annoy_, *backdrop_);
    annoy_->Attach(*joke_);
    backdrop_->Attach(*joke_);

    // The creation handlers run in the design's order, each window complete
    // before the next one's: the dialog, the editor, the backdrop, the title
    // dialog. In the joke way nothing shows the editor's two windows: they
    // are made once the frozen screen stands (FrozenScreenShown), and the
    // dialog's paint, the photograph and the backdrop wait for nothing the
    // user cannot see. Only the order of those unseen steps changes.
    JostlApplication::Guarded([&] {
        annoy_->FormCreate();
        // Shown at the end of its creation: its first paint starts the rest.
        if (photographed) annoy_->ShowOnScreen();
        else annoy_->PlaceUnshown(dialogScreen);
    });
    if (settings_.ConfigMode) MakeEditor();
    JostlApplication::Guarded([&] { backdrop_->FormCreate(); });
    if (settings_.ConfigMode) MakeTitleDialog();
    if (!photographed)
        QMetaObject::invokeMethod(annoy_.get(), [this] { joke_->DialogDrawnOnPicture(); }, Qt::QueuedConnection);
}

// The editor's window and the title dialog's object, which the editor drives
// with it; the title dialog's creation handler runs after the backdrop's.
void Program::MakeEditor() {
    config_ = std::make_unique<TConfigForm>();
    title_ = std::make_unique<TTitleForm>();
    editor_ = std::make_unique<jostl::ConfigEditor>(settings_, *this, *annoy_, *config_, *title_);
    config_->Attach(*editor_);
    title_->Attach(*editor_);
    JostlApplication::Guarded([&] { config_->FormCreate(); });
}

void Program::MakeTitleDialog() {
    JostlApplication::Guarded([&] { title_->FormCreate(); });
}

void Program::FrozenScreenShown() {
    // Once the event loop has nothing left to do: the buttons' paints are
    // through and sent, and only then do the editor's windows take their time.
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, annoy_.get(), [this, once] {
        QObject::disconnect(*once);
        QMetaObject::invokeMethod(annoy_.get(), [this] {
            MakeEditor();
            MakeTitleDialog();
        }, Qt::QueuedConnection);
    });
}

void Program::SetTitle(std::string_view title) {
    JostlApplication::SetTitle(Qs(title));
}

void Program::Minimise() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        // Also in ICCCM's own words, for a manager that ignores the
        // toolkit's request on a full-screen window (IceWM).
        w->showMinimized();
        AskToIconify(*w);
    }
}

void Program::StartCommand(std::string_view commandLine) {
    StartCommandLine(*starter_, Qs(commandLine));
}

void Program::Terminate() { JostlApplication::Terminate(); }

void Program::ShowEditor() { config_->show(); }
