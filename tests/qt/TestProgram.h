#pragma once
// The program with its platform seams replaced, for window tests on Qt's
// offscreen platform.
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "process/ProcessStart.h"
#include "Program.h"
#include "capture/ScreenCapture.h"

struct Started {
    QString program;
    QStringList arguments;
};

class RecordingStarter : public ProcessStarter {
public:
    explicit RecordingStarter(QList<Started>& log) : log_(log) {}
    void StartDetached(const QString& program, const QStringList& arguments) override { log_.append({program, arguments}); }

private:
    QList<Started>& log_;
};

// A desktop of one colour, the size of the screen in device pixels.
class PlainCapture : public ScreenCapture {
public:
    QImage Capture(const QWidget& onScreen) override {
        QImage image(onScreen.screen()->geometry().size(), QImage::Format_RGB32);
        image.fill(QColor(10, 120, 30));
        return image;
    }
};

// Counts the ends instead of ending the event loop.
class TestProgram : public Program {
public:
    TestProgram(jostl::JokeSettings& settings, QList<Started>& started)
        : Program(settings, std::make_unique<PlainCapture>(), std::make_unique<RecordingStarter>(started)) {}
    void Terminate() override { ++terminated; }
    int terminated = 0;
};

// Answers the message boxes as they come: "caption: text" of each is kept;
// a question gets the next answer queued (OK when none is), a message its OK.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            seen << box->windowTitle() + ": " + box->text();
            const bool ok = answers.isEmpty() || answers.takeFirst();
            QAbstractButton* cancel = box->button(QMessageBox::Cancel);
            if (!ok && cancel) cancel->click();
            else box->defaultButton() ? box->defaultButton()->click() : box->accept();
        });
        timer_.start();
    }
    QStringList seen;
    QList<bool> answers;

private:
    QTimer timer_;
};
