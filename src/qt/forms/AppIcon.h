#pragma once
#include <QIcon>

// The program's icon, carried in the executable so that an uninstalled build
// shows it too: the sizes a window manager and a task bar pick from.
QIcon AppIcon();
