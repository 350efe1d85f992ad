// The main routine: settings start-up, then the program's windows, then the
// event loop.
#include <QMessageBox>

#include <exception>
#include <string>
#include <vector>

#include "Application.h"
#include "DesignedFonts.h"
#include "DisplayCheck.h"
#include "startup/Messages.h"
#include "platform/PlatformPaths.h"
#include "ProcessStart.h"
#include "Program.h"
#include "MakeScreenCapture.h"
#include "startup/Startup.h"
#include "SureEnd.h"

int main(int argc, char** argv) {
    // The command line is the joke's alone: Qt sees only the program name, so
    // an argument such as "-style" or "-display" is a file name, not an option.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string exePath = jostl::ExecutablePath(argc > 0 && argv[0] ? argv[0] : "");
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : const_cast<char*>("jostl"), nullptr};
    DisplayGuard display;  // without a display: one plain line and exit code 1, not the toolkit's abort
    JostlApplication app(qtArgc, qtArgv);
    display.Opened();
    LoadDesignedFonts();

    static jostl::JokeSettings settings;  // the one record, alive for the whole run
    JostlApplication::SetTitle(QString::fromStdString(jostl::DefaultTitle(exePath)));
    auto capture = MakeScreenCapture();
    try {
        jostl::SettingsStartup(exePath, args, settings);
        // Before any window: none of the program's may be in the picture.
        if (!settings.ConfigMode) capture->PhotographBeforeWindows();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, JostlApplication::Title(), QString::fromStdString(jostl::WithFullStop(e.what())));
        EndWithin(kTeardownGrace, 1);
        return 1;
    }
    JostlApplication::SetTitle(QStringLiteral("JOSTL"));
    Program program(settings, std::move(capture), MakeProcessStarter());
    program.Start();
    const int code = app.exec();
    EndWithin(kTeardownGrace, code);
    return code;
}
