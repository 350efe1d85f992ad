#pragma once
#include <QString>
#include <QStringList>

#include <memory>

// Starts a program and forgets it: no shell, no waiting, no result.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    virtual void StartDetached(const QString& program, const QStringList& arguments) = 0;
};

std::unique_ptr<ProcessStarter> MakeProcessStarter();

// A command line split by the platform's rules (double quotes group words)
// into the program and its arguments; a blank line starts nothing.
void StartCommandLine(ProcessStarter& starter, const QString& commandLine);
