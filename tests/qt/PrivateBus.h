#pragma once
// A private D-Bus daemon for a test run: it starts no installed services, so
// only the test's own fakes answer on it.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Starts the daemon with its socket in `dir`; its address, or empty where
// there is no dbus-daemon or it did not come up.
inline QByteArray StartPrivateBus(QProcess& bus, const QString& dir) {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) return {};
    QFile config(dir + "/bus.conf");
    if (!config.open(QIODevice::WriteOnly)) return {};
    config.write("<busconfig><type>session</type><listen>unix:dir=" + dir.toUtf8() +
                 "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                 "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>");
    config.close();
    bus.start("dbus-daemon", {"--config-file", config.fileName(), "--nofork", "--print-address"});
    if (!bus.waitForReadyRead(10000)) return {};
    return bus.readLine().trimmed();
}
