// The main routine: settings start-up, then the program's windows, then the
// event loop.
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Program.h"
#include "app/Application.h"
#include "base/StartupMarks.h"
#include "capture/MakeScreenCapture.h"
#include "forms/DesignedFonts.h"
#include "platform/PlatformPaths.h"
#include "process/DisplayCheck.h"
#include "process/ProcessStart.h"
#include "process/SessionBus.h"
#include "process/SureEnd.h"
#include "startup/Messages.h"
#include "startup/Startup.h"
#include "startup/TerminalAnswers.h"

namespace {

// A terminal user's answer, in the terminal: no display is opened and no file
// written. The names are this executable's own (a joke's link says prank.ini).
int AnswerQuestion(jostl::CommandLineQuestion question, const std::string& exePath) {
    std::string text;
    if (question == jostl::CommandLineQuestion::Version) {
        text = jostl::VersionText(JOSTL_VERSION, JOSTL_COPYRIGHT);
    } else {
        std::string folder = jostl::ExeDirOf(exePath);
        if (folder.size() > 1) folder.pop_back();
        text = jostl::HelpText({.program = exePath.substr(exePath.rfind('/') + 1),
                                .ini = jostl::DefaultTitle(exePath) + ".ini",
                                .exeFolder = folder,
                                .profileFolder = jostl::ProfileDirectoryNames().front()},
                               JOSTL_CONTACT);
    }
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is the joke's alone: Qt sees only the program name, so
    // an argument such as "-style" or "-display" is a file name, not an option.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string exePath = jostl::ExecutablePath(argc > 0 && argv[0] ? argv[0] : "");
    if (const auto question = jostl::QuestionAsked(args); question != jostl::CommandLineQuestion::None)
        return AnswerQuestion(question, exePath);
    StartNoSessionBus();
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : const_cast<char*>("jostl"), nullptr};
    DisplayGuard display(argc, argv);  // without a display: one plain line and exit code 1, not the toolkit's abort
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
        if (!capture->PhotographsDialogWindow()) startup_marks::Mark("photographed");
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
