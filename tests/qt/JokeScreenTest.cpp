// The joke screen's windows driven by simulated events on Qt's offscreen platform.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <climits>
#include <memory>

#include "TestProgram.h"
#include "WindowProbe.h"
#include "forms/LineLabel.h"
#include "joke/DialogLayout.h"
#include "windows/AnnoyBG.h"
#include "windows/AnnoyUnit.h"
#include "windows/ConfigUnit.h"

using namespace jostl;

namespace {

// Builds the settings each test starts from, numbered lines in an 8-point face and four captions
// whose letters Q, Y, U and D the key tests press; tests copy it and change only what they
// examine.
JokeSettings Sample() {
    JokeSettings s;
    s.Title = "Prank Test";
    for (int n = 0; n < kLineCount; ++n) {
        s.Lines[n] = "Line " + std::to_string(n + 1);
        s.Fonts[n] = FontSlot{"DejaVu Sans", 8, {}};
    }
    s.ExitCaption = "Quit";
    s.FirstCaption = "Yes!";
    s.SecondCaption = "Unsure";
    s.ThirdCaption = "Duh!";
    return s;
}

// The program as the main routine starts it, with the platform seams replaced.
struct JokeRun {
    // Starts the program before fetching any window, since the probes read the program's windows
    // and joke screen.
    explicit JokeRun(JokeSettings s)
        : settings(std::move(s)),
          program(settings, std::make_unique<PlainCapture>(), std::make_unique<RecordingStarter>(started)) {
        program.Start();
        annoy = &WindowProbe::Dialog(program);
        config = WindowProbe::Editor(program);  // null in the joke way
        backdrop = &WindowProbe::Backdrop(program);
    }
    // The buttons are looked up among the backdrop's children by object name, not the dialog's;
    // findChild gives null when no such name exists.
    QPushButton* Button(const char* name) const { return backdrop->findChild<QPushButton*>(name); }
    // Labels are numbered from 1 while Lines and Fonts count from 0, so Label(1) shows Lines[0].
    TLineLabel* Label(int n) const { return backdrop->findChild<TLineLabel*>(QStringLiteral("Label%1").arg(n)); }
    // Up once the first paint has placed and captioned the buttons.
    bool Up() const { return backdrop->isVisible() && Button("ButtonA")->isVisible(); }
    const JokeScreen& Joke() const { return WindowProbe::Joke(program); }
    const Rect& Dialog() const { return Joke().Dialog(); }
    const JumpTables& Tables() const { return Joke().Tables(); }
    // Copies only the left and top of the button's home place, so it compares directly with a
    // QPoint.
    QPoint Home(JokeButton b) const { return {Joke().HomePos().joke[b].left, Joke().HomePos().joke[b].top}; }

    // Declared before program, as is started, so both are built before the program's constructor
    // receives them.
    JokeSettings settings;
    QList<Started> started;
    Program program;
    TAnnoyForm* annoy = nullptr;
    TConfigForm* config = nullptr;
    TBackgroundForm* backdrop = nullptr;
};

// Sends a plain move with no button held straight to the widget, so a tracked button reacts
// without a press or the platform's cursor.
void MoveOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

}  // namespace

class JokeScreenTest : public QObject {
    Q_OBJECT
private slots:
    void backdropCoversTheScreenOverTheDialog() {
        JokeRun run(Sample());
        QTRY_VERIFY(run.Up());
        const QRect screen = run.annoy->screen()->geometry();
        // The dialog's frame is centred with integer division: a screen 800 wide gives left (800 -
        // 453) / 2 = 173.
        QCOMPARE(run.annoy->frameGeometry(), QRect(screen.x() + (screen.width() - 453) / 2,
                                                   screen.y() + (screen.height() - 188) / 2, 453, 188));
        QCOMPARE(run.backdrop->geometry(), screen);
        QVERIFY(run.backdrop->isFullScreen());
        // The captured desktop is the screen's size, as PlainCapture makes it.
        QCOMPARE(WindowProbe::DesktopImage(*run.backdrop).size(), screen.size());
        const Rect& d = run.Dialog();
        QCOMPARE(QRect(d.left, d.top, d.width, d.height), run.annoy->frameGeometry());
        // Buttons at home with their captions, Quit the default.
        QCOMPARE(run.Home(ButtonA), QPoint(d.left + 10, d.top + 148));
        QCOMPARE(run.Button("ButtonC")->pos(), QPoint(d.left + 220, d.top + 148));
        QCOMPARE(run.Button("ExitButton")->pos(), QPoint(d.left + 368, d.top + 148));
        // The ampersand is prefixed so the caption's first letter becomes the accelerator.
        QCOMPARE(run.Button("ExitButton")->text(), QStringLiteral("&Quit"));
        QCOMPARE(run.Button("ButtonB")->text(), QStringLiteral("&Unsure"));
        QVERIFY(run.Button("ExitButton")->isDefault());
        QVERIFY(!run.Button("ButtonA")->isDefault());
        // Lines stacked under the caption bar, as wide as the dialog less 16.
        QCOMPARE(run.Label(1)->geometry().topLeft(), QPoint(d.left + 8, d.top + 30));
        QCOMPARE(run.Label(1)->width(), 453 - 16);
        QCOMPARE(run.Label(2)->y(), run.Label(1)->geometry().bottom() + 1);
        // The picture is painted where nothing covers it.
        const QImage shown = run.backdrop->grab(QRect(0, 0, 4, 4)).toImage();
        // Pixel (1, 1) lies outside the centred dialog, so it shows PlainCapture's fill colour.
        QCOMPARE(shown.pixelColor(1, 1), QColor(10, 120, 30));
    }

    // An empty first caption leaves ButtonA shown blank, an empty second one hides ButtonB, and
    // the others keep their home places.
    void emptyCaptionsHideTheirButtons() {
        JokeSettings s = Sample();
        s.FirstCaption.clear();
        s.SecondCaption.clear();
        s.ThirdCaption = "Maybe";
        s.ExitCaption = "&Go";
        JokeRun run(s);
        QTRY_VERIFY(run.Up());
        QVERIFY(run.Button("ButtonA")->isVisible());  // shown blank
        QVERIFY(!run.Button("ButtonB")->isVisible());
        QVERIFY(run.Button("ButtonC")->isVisible());
        QCOMPARE(run.Button("ButtonC")->x(), run.Dialog().left + 220);
        QCOMPARE(run.Button("ExitButton")->text(), QStringLiteral("&&Go"));  // a literal ampersand, no accelerator
        // G would be the accelerator only if the ampersand had not been doubled; pressing it must
        // start nothing.
        QTest::keyClick(run.backdrop, Qt::Key_G);
        QVERIFY(run.started.isEmpty());
    }

    // A 24-point first line must move every later label down by exactly its own extra height,
    // measured against an otherwise equal run.
    void largeFontPushesLaterLinesDown() {
        JokeSettings plain = Sample();
        JokeSettings big = Sample();
        big.Fonts[0].Size = 24;
        big.Lines[3].clear();  // an empty line still takes its height
        JokeRun a(plain), b(big);
        QTRY_VERIFY(a.Up() && b.Up());
        const int extra = b.Label(1)->height() - a.Label(1)->height();
        QVERIFY(extra > 10);
        for (int n = 2; n <= 7; ++n) QCOMPARE(b.Label(n)->y() - b.Dialog().top,
                                              a.Label(n)->y() - a.Dialog().top + extra);
        // Label 4 shows the emptied Lines[3] yet is as tall as Label 3.
        QCOMPARE(b.Label(4)->height(), b.Label(3)->height());
    }

    void absurdFontSizesDoNotHang() {
        JokeSettings s = Sample();
        // Each line gets one extreme size, from zero and negatives to both ends of int.
        const std::int32_t sizes[] = {0, -12, INT_MAX, INT_MIN, 1, 100000, -1, 720};
        for (int n = 0; n < kLineCount; ++n) s.Fonts[n].Size = sizes[n];
        JokeRun run(s);
        QTRY_VERIFY(run.Up());
        for (int n = 1; n <= 7; ++n) QVERIFY(run.Label(n)->height() > 0);
        // Size -12 shows at 12 points, and INT_MAX is cut to kMaxLinePoints.
        QCOMPARE(run.Label(2)->font().pointSize(), 12);
        QCOMPARE(run.Label(3)->font().pointSize(), kMaxLinePoints);
    }

    void eachMouseMoveJumpsToTheNextPlace() {
        JokeRun run(Sample());
        QTRY_VERIFY(run.Up());
        QPushButton* a = run.Button("ButtonA");
        QPushButton* b = run.Button("ButtonB");
        QVERIFY(a->hasMouseTracking());
        const JumpTable& table = run.Tables()[ButtonA];
        // Moving over B first shows that each button keeps its own place in its own table.
        MoveOver(b);
        for (int move = 0; move < 33; ++move) {
            // The first move sends A to entry 0 of its table, not back home, and each later move
            // to the next entry.
            MoveOver(a);
            const Point expected = table[move % kJumpPlaces];  // after 32 places, the first again
            QCOMPARE(a->pos(), QPoint(expected.left, expected.top));
        }
        // B moved only once, so it still stands at its table's first entry.
        QCOMPARE(b->pos(), QPoint(run.Tables()[ButtonB][0].left, run.Tables()[ButtonB][0].top));
    }

    // Y, U and D are the first letters of Yes!, Unsure and Duh!; Alt and Shift still reach them,
    // Ctrl does not, and X matches no caption; an empty name hides nothing.
    void lettersClickTheirButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("plain letter") << int(Qt::Key_Y) << int(Qt::NoModifier) << "ButtonA";
        QTest::newRow("with Alt") << int(Qt::Key_U) << int(Qt::AltModifier) << "ButtonB";
        QTest::newRow("with Shift") << int(Qt::Key_D) << int(Qt::ShiftModifier) << "ButtonC";
        QTest::newRow("not an accelerator") << int(Qt::Key_X) << int(Qt::NoModifier) << "";
        QTest::newRow("with Ctrl") << int(Qt::Key_Y) << int(Qt::ControlModifier) << "";
    }
    void lettersClickTheirButtons() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, hidden);
        JokeRun run(Sample());
        QTRY_VERIFY(run.Up());
        // The key goes to the exit button, yet it clicks whichever button owns the letter.
        QTest::keyClick(run.Button("ExitButton"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        for (const char* name : {"ButtonA", "ButtonB", "ButtonC"}) QCOMPARE(run.Button(name)->isVisible(), name != hidden);
        // A second press on a hidden button neither shows it again nor starts the command.
        QTest::keyClick(run.Button("ExitButton"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));  // stays hidden
        QVERIFY(run.started.isEmpty());
    }

    // Words split on whitespace; only double quotes group words, single quotes stay in the text,
    // and shell syntax is passed on as is.
    void quitStartsTheCommandWithoutAShell_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("expected");  // program, then arguments; empty: nothing started
        QTest::newRow("program and argument") << "notepad.exe readme.txt" << QStringList{"notepad.exe", "readme.txt"};
        QTest::newRow("quoted words") << R"(touch "my file" 'a b')" << QStringList{"touch", "my file", "'a", "b'"};
        QTest::newRow("shell syntax is plain text") << "echo $(id);x" << QStringList{"echo", "$(id);x"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blank") << "   " << QStringList{};
    }
    void quitStartsTheCommandWithoutAShell() {
        QFETCH(QString, command);
        QFETCH(QStringList, expected);
        JokeSettings s = Sample();
        s.RunCommand = command.toStdString();
        JokeRun run(s);
        QTRY_VERIFY(run.Up());
        QTest::keyClick(run.Button("ExitButton"), Qt::Key_Return);  // Enter clicks the default button
        // At most one start: a blank command counts as no command.
        QCOMPARE(run.started.size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            QCOMPARE(run.started[0].program, expected[0]);
            QCOMPARE(run.started[0].arguments, expected.mid(1));
        }
    }

    void clickOutsideTheDialogMinimises_data() {
        QTest::addColumn<QPoint>("offset");  // from the dialog's top-left corner
        QTest::addColumn<bool>("minimised");
        // Offsets (1, 1) and (100, 5) are inside, while column 0, row 0 and column 453, the
        // dialog's width, all count as outside.
        QTest::newRow("caption bar") << QPoint(100, 5) << false;
        QTest::newRow("inside the corner") << QPoint(1, 1) << false;
        QTest::newRow("on the left edge") << QPoint(0, 50) << true;
        QTest::newRow("on the top edge") << QPoint(50, 0) << true;
        QTest::newRow("one pixel left") << QPoint(-1, 50) << true;
        QTest::newRow("on the right edge") << QPoint(453, 50) << true;
    }
    void clickOutsideTheDialogMinimises() {
        QFETCH(QPoint, offset);
        QFETCH(bool, minimised);
        JokeRun run(Sample());
        QTRY_VERIFY(run.Up());
        const Rect& d = run.Dialog();
        // The click lands on the backdrop at screen coordinates, since the backdrop fills the
        // screen.
        QTest::mouseClick(run.backdrop, Qt::LeftButton, Qt::NoModifier, QPoint(d.left, d.top) + offset);
        QCOMPARE(run.backdrop->isMinimized(), minimised);
    }

    void clickOnALineIsNotAClickOutside() {
        JokeSettings s = Sample();
        s.Fonts[6].Size = 60;  // the seventh line reaches below the dialog
        JokeRun run(s);
        QTRY_VERIFY(run.Up());
        TLineLabel* seventh = run.Label(7);
        // The seventh label's bottom must fall below the dialog's bottom, top + 188, or the click
        // would test nothing.
        QVERIFY(seventh->geometry().bottom() > run.Dialog().top + 188);
        // Clicked two pixels above its bottom, below the dialog, where the label rather than the
        // backdrop gets the click.
        QTest::mouseClick(seventh, Qt::LeftButton, Qt::NoModifier, QPoint(5, seventh->height() - 2));
        QVERIFY(!run.backdrop->isMinimized());
    }

    void restoringRepaintsWithoutSettingUpAgain() {
        JokeRun run(Sample());
        QTRY_VERIFY(run.Up());
        QVERIFY(!run.annoy->isVisible());  // withdrawn once photographed
        const QImage before = WindowProbe::DesktopImage(*run.backdrop);
        // Pressing Y hides ButtonA, which would show again if restoring rebuilt the buttons.
        QTest::keyClick(run.Button("ExitButton"), Qt::Key_Y);  // ButtonA hidden for the rest of the run
        run.backdrop->showMinimized();
        run.backdrop->showFullScreen();
        QTRY_VERIFY(run.backdrop->isFullScreen() && run.backdrop->isVisible());
        // A zero wait lets the restore's pending paints run before checking.
        QTest::qWait(0);
        QVERIFY(!run.Button("ButtonA")->isVisible());
        // The same pixel buffer proves the desktop was not photographed again.
        QVERIFY(WindowProbe::DesktopImage(*run.backdrop).constBits() == before.constBits());  // never captured again
    }

    // Nothing shows them in the joke way: the editor's windows are made once
    // the frozen screen stands, hidden, and never before the buttons.
    void theEditorsWindowsAreMadeHiddenOnceTheJokeStands() {
        JokeRun run(Sample());
        // Before the first paint the editor does not exist yet.
        QVERIFY(!WindowProbe::Editor(run.program));
        QTRY_VERIFY(run.Up());
        // They wait for the event loop to go idle and block, which QTest's
        // waits never let it.
        QTimer wake;
        // A repeating timer keeps WaitForMoreEvents returning, so the loop checks again every 10
        // ms and stops after 5 s.
        wake.start(10);
        QElapsedTimer waited;
        waited.start();
        while (!(WindowProbe::Editor(run.program) && WindowProbe::Title(run.program)) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(WindowProbe::Editor(run.program) && WindowProbe::Title(run.program));
        QVERIFY(!WindowProbe::Editor(run.program)->isVisible());
        QVERIFY(!WindowProbe::Title(run.program)->isVisible());
        // The editor's title comes from settings.Title, so it shows the window was set up and not
        // only allocated.
        QCOMPARE(WindowProbe::Editor(run.program)->windowTitle(), QStringLiteral("Prank Test"));  // its creation handler ran
    }

    // With ConfigMode set, the editor is shown and neither the dialog nor the backdrop.
    void configurationWaySwitchesAtTheFirstPaint() {
        JokeSettings s = Sample();
        s.ConfigMode = true;
        JokeRun run(s);
        QTRY_VERIFY(run.config->isVisible());
        QVERIFY(!run.annoy->isVisible());
        QVERIFY(!run.backdrop->isVisible());
    }
};

// QTEST_MAIN makes the application and runs each private slot, feeding every row of a matching
// _data slot to its test.
QTEST_MAIN(JokeScreenTest)
#include "JokeScreenTest.moc"
