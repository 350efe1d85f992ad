#pragma once
#include <QApplication>
#include <QString>

#include <exception>
#include <utility>

// The application object: its title, termination, and the one place where
// errors raised in window handlers are shown.
class JostlApplication : public QApplication {
public:
    JostlApplication(int& argc, char** argv);

    // The program's own title (what the task bar would show). Kept apart from
    // Qt's display name, which X11 would append to every window caption.
    static void SetTitle(const QString& title);
    static QString Title();

    // Message box captioned with the application title; a full stop is
    // appended to the message when it has none.
    static void ShowError(const QString& message);

    // Ends the event loop with exit code 0.
    static void Terminate();

    // Runs a handler; an error it raises is shown and the program goes on.
    template <class Handler>
    static bool Guarded(Handler&& handler) {
        try {
            std::forward<Handler>(handler)();
            return true;
        } catch (const std::exception& e) {
            ShowError(QString::fromStdString(e.what()));
        }
        return false;
    }

    bool notify(QObject* receiver, QEvent* event) override;
};
