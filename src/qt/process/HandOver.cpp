/*
 * Works out how the process was started from the kernel's record of its command line, and lets it
 * replace itself with another program. StartedAs and HandOverTo both read that command line
 * through OwnCommandLine. RunsExecutable compares the running executable with a given path.
 * HandOverTo keeps the original arguments and returns only when the exec does not happen.
 */
#include "process/HandOver.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/PlatformPaths.h"

namespace {

// The command line the process was started with, as the kernel keeps it.
std::vector<std::string> OwnCommandLine() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    std::vector<std::string> args;
    // The kernel ends each argument with a NUL, so "a\0b\0" (size 4) gives "a" (0 to 1), then "b"
    // (2 to 3), then start reaches 4 and stops, with no empty last word.
    for (qsizetype start = 0; start < all.size();) {
        const qsizetype end = all.indexOf('\0', start);
        const qsizetype stop = end < 0 ? all.size() : end;
        args.emplace_back(all.constData() + start, size_t(stop - start));
        start = stop + 1;
    }
    return args;
}

}  // namespace

std::string StartedAs() {
    const std::vector<std::string> args = OwnCommandLine();
    // The name "jostl" stands in when the command line cannot be read or is empty; otherwise the
    // first word goes through jostl::ExecutablePath.
    return args.empty() ? std::string("jostl") : jostl::ExecutablePath(args[0]);
}

bool RunsExecutable(const QString& granted) {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString target = QFileInfo(granted).canonicalFilePath();
    // An empty self means the link could not be read. canonicalFilePath resolves links and gives
    // an empty string for a missing file, so a link to the running file matches and a missing file
    // never does.
    return !self.isEmpty() && self == target;
}

void HandOverTo(const QString& granted) {
    const QByteArray target = QFile::encodeName(granted);
    // A file this user may not execute is refused before any work, and the process goes on as it
    // was.
    if (access(target.constData(), X_OK) != 0) return;
    std::vector<std::string> args = OwnCommandLine();
    if (args.empty()) return;
    args[0] = jostl::ExecutablePath(args[0]);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Exec discards unwritten stdio buffers, so anything printed so far would be lost without this
    // flush.
    std::fflush(nullptr);
    // argv points into args, which must live until here; execv comes back only on failure.
    execv(target.constData(), argv.data());
}
