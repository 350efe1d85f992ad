/*
 * Starts programs detached through QProcess, giving them the environment this program was started
 * with. StartCommandLine splits a command line and passes the program and its arguments to any
 * ProcessStarter, and MakeProcessStarter supplies the QProcess one.
 */
#include "process/ProcessStart.h"

#include <QProcess>

#include "process/SessionBus.h"

namespace {
class QtProcessStarter : public ProcessStarter {
public:
    void StartDetached(const QString& program, const QStringList& arguments) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // EnvironmentAsStarted drops the D-Bus address that StartNoSessionBus may have set, so
        // started programs see the session as the user left it.
        process.setProcessEnvironment(EnvironmentAsStarted());
        // A program that cannot be started is no concern of the joke's ending.
        (void)process.startDetached();
    }
};
}  // namespace

std::unique_ptr<ProcessStarter> MakeProcessStarter() { return std::make_unique<QtProcessStarter>(); }

void StartCommandLine(ProcessStarter& starter, const QString& commandLine) {
    // For example, `foo "a b" c` gives the program foo and the arguments "a b" and "c".
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty()) return;
    const QString program = words.takeFirst();
    starter.StartDetached(program, words);
}
