// The other monitors' covers in the Wayland way, where the compositor has no
// overlays (GNOME): a full-screen window per monitor, each showing its part
// of the whole desktop's photograph. Two offscreen screens side by side.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

#include "Program.h"
#include "WindowProbe.h"
#include "capture/ScreenCapturePicture.h"
#include "process/ProcessStart.h"
#include "windows/AnnoyBG.h"
#include "windows/MonitorCover.h"

using namespace jostl;

namespace {

const QColor kFirst(200, 30, 30), kSecond(30, 30, 200);

class NoStarter : public ProcessStarter {
public:
    void StartDetached(const QString&, const QStringList&) override {}
};

// The photograph as the grabbers give it: the whole desktop (both screens
// side by side, at `scale`), or just one screen, as some portals take it.
QImage Desktop(bool whole, int scale) {
    const QSize size = whole ? QSize(1440, 600) * scale : QSize(800, 600) * scale;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kFirst);
    if (whole) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 800 * scale; x < image.width(); ++x) image.setPixelColor(x, y, kSecond);
    }
    return image;
}

struct PictureRun {
    explicit PictureRun(const QImage& desktop) : program(settings, Captured(desktop), std::make_unique<NoStarter>()) {
        settings.Title = "Prank Test";
        settings.ExitCaption = "Quit";
        settings.FirstCaption = "Yes!";
        program.Start();
    }
    static std::unique_ptr<ScreenCapture> Captured(const QImage& desktop) {
        auto capture = MakePictureCapture([desktop] { return desktop; });
        capture->PhotographBeforeWindows();
        return capture;
    }
    QList<TMonitorCover*> Covers() const {
        QList<TMonitorCover*> covers;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* cover = qobject_cast<TMonitorCover*>(w)) covers << cover;
        return covers;
    }
    bool Up() const {
        TBackgroundForm& b = WindowProbe::Backdrop(program);
        return b.isVisible() && b.findChild<QPushButton*>("ButtonA")->isVisible();
    }
    JokeSettings settings;
    Program program;
};

}  // namespace

class PictureCoversTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // No compositor to ask for overlays: the windows are the way.
        qunsetenv("WAYLAND_DISPLAY");
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    void theOtherScreenShowsItsOwnPart_data() {
        QTest::addColumn<int>("scale");
        QTest::newRow("the screens' pixels") << 1;
        QTest::newRow("device pixels at scale 2") << 2;
    }
    void theOtherScreenShowsItsOwnPart() {
        QFETCH(int, scale);
        PictureRun run(Desktop(true, scale));
        QTRY_VERIFY(run.Up());
        const QList<TMonitorCover*> covers = run.Covers();
        QCOMPARE(covers.size(), 1);
        TMonitorCover* cover = covers.first();
        QTRY_VERIFY(cover->isVisible());
        QCOMPARE(cover->geometry(), QRect(800, 0, 640, 480));
        // Its part, all of it and nothing of the first screen's, no dialog on it.
        const QImage shown = cover->grab().toImage();
        for (const QPoint p : {QPoint(0, 0), QPoint(639, 479), QPoint(320, 240)}) QCOMPARE(shown.pixelColor(p), kSecond);
        // The dialog's screen keeps its own part, with the dialog drawn.
        const QImage& backdrop = WindowProbe::DesktopImage(WindowProbe::Backdrop(run.program));
        QCOMPARE(backdrop.size(), QSize(800, 600));
        QCOMPARE(backdrop.pixelColor(5, 5), kFirst);
        QVERIFY(backdrop.pixelColor(400, 300) != kFirst);

        // The keyboard is the backdrop's, never the cover's.
        TBackgroundForm& backdropWindow = WindowProbe::Backdrop(run.program);
        QTRY_COMPARE(QApplication::activeWindow(), &backdropWindow);

        // A click on the cover is a click outside the dialog: the backdrop
        // minimised, the cover gone with it, and a paint of the backdrop
        // meanwhile brings nothing back.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), cover->mapToGlobal(QPointF(100, 100)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cover, &press);
        QTRY_VERIFY(backdropWindow.isMinimized());
        QVERIFY(!cover->isVisible());
        backdropWindow.repaint();
        QTest::qWait(50);
        QVERIFY(!cover->isVisible());
        // The user works in another window meanwhile; then the backdrop is
        // restored: the cover is back, with its picture, the keyboard the backdrop's.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        QVERIFY(!cover->isVisible());
        backdropWindow.showFullScreen();
        backdropWindow.activateWindow();
        QTRY_VERIFY(cover->isVisible() && !cover->isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), &backdropWindow);
        QCOMPARE(cover->grab().toImage().pixelColor(320, 240), kSecond);
    }

    // A photograph of one screen alone has nothing to show on the other.
    void aPictureOfOneScreenCoversNoOther() {
        PictureRun run(Desktop(false, 1));
        QTRY_VERIFY(run.Up());
        QVERIFY(run.Covers().isEmpty());
        QCOMPARE(WindowProbe::DesktopImage(WindowProbe::Backdrop(run.program)).pixelColor(5, 5), kFirst);
    }
};

QTEST_MAIN(PictureCoversTest)
#include "PictureCoversTest.moc"
