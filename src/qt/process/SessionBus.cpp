#include "process/SessionBus.h"

#include <QFileInfo>

namespace {
constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
bool g_addressSet = false;
}  // namespace

void StartNoSessionBus() {
    if (!qEnvironmentVariableIsEmpty(kAddressVariable)) return;
    // The bus a systemd user session keeps in the runtime folder is found
    // without the variable, and is the user's own.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists()) return;
    // No transport of this name: every connection fails at once, none is launched.
    qputenv(kAddressVariable, "disabled:");
    g_addressSet = true;
}

QProcessEnvironment EnvironmentAsStarted() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (g_addressSet) environment.remove(QString::fromLatin1(kAddressVariable));
    return environment;
}
