// The main routine: settings start-up, then the four windows in their fixed
// order, then the event loop.
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "AnnoyBG.h"
#include "AnnoyUnit.h"
#include "Application.h"
#include "ConfigUnit.h"
#include "GetTitle.h"
#include "Messages.h"
#include "PlatformPaths.h"
#include "Startup.h"

int main(int argc, char** argv) {
    // The command line is the joke's alone: Qt sees only the program name, so
    // an argument such as "-style" or "-display" is a file name, not an option.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string exePath = jostl::ExecutablePath(argc > 0 && argv[0] ? argv[0] : "");
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : const_cast<char*>("jostl"), nullptr};
    JostlApplication app(qtArgc, qtArgv);

    static jostl::JokeSettings settings;  // the one record, alive for the whole run
    JostlApplication::SetTitle(QString::fromStdString(jostl::DefaultTitle(exePath)));
    try {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() : QSize();
        jostl::SettingsStartup(exePath, args, size.width(), size.height(), settings);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, JostlApplication::Title(), QString::fromStdString(jostl::WithFullStop(e.what())));
        return 1;
    }
    JostlApplication::SetTitle(QStringLiteral("JOSTL"));
    Forms forms;
    // Each window is fully created, its creation handler included, before the next.
    auto annoy = std::make_unique<TAnnoyForm>(settings, forms);
    forms.AnnoyForm = annoy.get();
    JostlApplication::Guarded([&] { annoy->FormCreate(); });
    auto config = std::make_unique<TConfigForm>(settings, forms);
    forms.ConfigForm = config.get();
    JostlApplication::Guarded([&] { config->FormCreate(); });
    auto background = std::make_unique<TBackgroundForm>(settings, forms);
    forms.BackgroundForm = background.get();
    JostlApplication::Guarded([&] { background->FormCreate(); });
    auto title = std::make_unique<TTitleForm>(settings, forms);
    forms.TitleForm = title.get();
    JostlApplication::Guarded([&] { title->FormCreate(); });

    return app.exec();
}
