/*
 * Picks a KDE index builder and runs it once, synchronously, with its output discarded. It reports
 * whether the builder exited normally with code 0 within kIndexWait.
 */
#include "process/ApplicationIndex.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <utility>

namespace {

// Bounded: a builder that hangs keeps no message away for long.
constexpr std::chrono::seconds kIndexWait{5};

}  // namespace

bool RebuildApplicationIndex() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const auto hasCache = [&](const char* prefix) {
        return !QDir(cache).entryList({QString::fromLatin1(prefix) + u'*'}, QDir::Files).isEmpty();
    };
    QString path;
    // The Plasma 6 builder is tried first, and the first one found is kept as a fallback. With
    // both installed but only ksycoca5 files cached, path becomes kbuildsycoca6, then
    // kbuildsycoca5, and the loop stops there.
    for (const auto& [builder, prefix] : {std::pair{"kbuildsycoca6", "ksycoca6"}, std::pair{"kbuildsycoca5", "ksycoca5"}}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(builder));
        if (found.isEmpty()) continue;
        if (path.isEmpty() || hasCache(prefix)) path = found;
        if (hasCache(prefix)) break;
    }
    if (path.isEmpty()) return false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, {});
    if (process.waitForFinished(int(std::chrono::milliseconds(kIndexWait).count())) &&
        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    // On a timeout or a failure the builder is killed and waited for before returning.
    process.kill();
    process.waitForFinished();
    return false;
}
