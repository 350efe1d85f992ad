#include "ProcessStart.h"

#include <QProcess>

namespace {
class QtProcessStarter : public ProcessStarter {
public:
    void StartDetached(const QString& program, const QStringList& arguments) override {
        // A program that cannot be started is no concern of the joke's ending.
        (void)QProcess::startDetached(program, arguments);
    }
};
}  // namespace

std::unique_ptr<ProcessStarter> MakeProcessStarter() { return std::make_unique<QtProcessStarter>(); }

void StartCommandLine(ProcessStarter& starter, const QString& commandLine) {
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty()) return;
    const QString program = words.takeFirst();
    starter.StartDetached(program, words);
}
