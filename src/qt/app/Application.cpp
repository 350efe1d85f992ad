#include "app/Application.h"

#include <QMessageBox>

#include "forms/AppIcon.h"
#include "startup/Messages.h"

namespace {
QString g_title;
}

JostlApplication::JostlApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // A native control does not drag its siblings into native windows of
    // their own: the backdrop gives windows only to the controls that need one.
    setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // Every window's icon; a Wayland desktop finds it, and the menu entry the
    // task bar groups under, through the installed desktop entry's name.
    setWindowIcon(AppIcon());
    setDesktopFileName(QStringLiteral("jostl"));
}

void JostlApplication::SetTitle(const QString& title) {
    g_title = title;
    QCoreApplication::setApplicationName(title);
}

QString JostlApplication::Title() { return g_title; }

void JostlApplication::ShowError(const QString& message) {
    const QString text = QString::fromStdString(jostl::WithFullStop(message.toStdString()));
    QMessageBox::critical(nullptr, g_title, text);
}

void JostlApplication::Terminate() { QCoreApplication::exit(0); }

bool JostlApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
