// The main routine: settings start-up, then the four windows in their fixed
// order, then the event loop.
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "AnnoyBG.h"
#include "AnnoyUnit.h"
#include "Application.h"
#include "ConfigUnit.h"
#include "DesignedFonts.h"
#include "DisplayCheck.h"
#include "GetTitle.h"
#include "Messages.h"
#include "PlatformPaths.h"
#include "DesktopPhotograph.h"
#include "ScreenCapturePortal.h"
#include "Startup.h"

namespace {

// Each window is fully created, its creation handler included, before the next.
template <class Form>
std::unique_ptr<Form> CreateForm(jostl::JokeSettings& settings, Forms& forms, Form*& slot) {
    auto form = std::make_unique<Form>(settings, forms);
    slot = form.get();
    JostlApplication::Guarded([&] { form->FormCreate(); });
    return form;
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is the joke's alone: Qt sees only the program name, so
    // an argument such as "-style" or "-display" is a file name, not an option.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string exePath = jostl::ExecutablePath(argc > 0 && argv[0] ? argv[0] : "");
    // Without a display the toolkit would abort; say so plainly instead.
    if (const auto problem = DisplayProblem()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : const_cast<char*>("jostl"), nullptr};
    JostlApplication app(qtArgc, qtArgv);
    LoadDesignedFonts();

    static jostl::JokeSettings settings;  // the one record, alive for the whole run
    JostlApplication::SetTitle(QString::fromStdString(jostl::DefaultTitle(exePath)));
    const bool portal = SessionScreenAccess() == jostl::ScreenAccess::Portal;
    QImage desktop;
    try {
        jostl::SettingsStartup(exePath, args, settings);
        // Before any window: none of the program's may be in the picture.
        if (portal && !settings.ConfigMode) desktop = PhotographDesktop();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, JostlApplication::Title(), QString::fromStdString(jostl::WithFullStop(e.what())));
        return 1;
    }
    JostlApplication::SetTitle(QStringLiteral("JOSTL"));
    Forms forms;
    forms.DrawnDialog = portal;
    auto annoy = CreateForm<TAnnoyForm>(settings, forms, forms.AnnoyForm);
    auto config = CreateForm<TConfigForm>(settings, forms, forms.ConfigForm);
    auto background = CreateForm<TBackgroundForm>(settings, forms, forms.BackgroundForm);
    if (!desktop.isNull()) background->SetScreenCapture(MakePictureCapture(std::move(desktop)));
    auto title = CreateForm<TTitleForm>(settings, forms, forms.TitleForm);

    return app.exec();
}
