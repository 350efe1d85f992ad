#pragma once
#include <QProcessEnvironment>

// Where the user has no D-Bus session bus, the program starts none. Asked for
// the session bus (by Qt itself or by a way of photographing the screen), the
// D-Bus library would otherwise autolaunch one: a dbus-launch and a
// dbus-daemon of the user's that keep running after the joke has ended.
// Call before the application object exists.
void StartNoSessionBus();

// The environment the program was started with, for the commands it starts:
// they find the session (or its absence) as the user left it.
QProcessEnvironment EnvironmentAsStarted();
