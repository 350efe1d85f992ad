// The editor window driven with simulated input on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "../core/TempDir.h"
#include "TestProgram.h"
#include "WindowProbe.h"
#include "app/Application.h"
#include "profile/Profile.h"
#include "settings/LoadSettings.h"
#include "windows/AnnoyUnit.h"
#include "windows/ConfigUnit.h"
#include "windows/GetTitle.h"

namespace {

// Fixture for the editor tests: SetUp fills `settings`, a test may change fields, and then it
// calls Create, which builds and starts the program from them. Until Create runs, `program`,
// `form` and `title` are empty.
class ConfigFormTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        settings.Title = "Intelligence Test";
        for (int n = 0; n < jostl::kLineCount; ++n) settings.Lines[n] = "Line " + std::to_string(n + 1);
        settings.ExitCaption = "NO";
        settings.FirstCaption = "Yes!";
        // The empty Second caption is the case the editor must show as a switched-off button:
        // cbSecond unchecked and eSecond hidden.
        settings.SecondCaption = "";
        settings.ThirdCaption = "Duh!";
        settings.IniPath = "Prank.ini";
        // IniFile is derived from IniPath. A test that changes IniPath must resolve it again
        // before Create, as the failing-write test does.
        settings.IniFile = jostl::ResolveProfile(settings.IniPath);
    }
    // Started in the configuration way, as the program is: the editor is
    // created hidden and shown once the joke's windows have handed over.
    void Create() {
        // ConfigMode is set before the program is built, so Start takes the configuration way
        // rather than playing the joke.
        settings.ConfigMode = true;
        program = std::make_unique<TestProgram>(settings, started);
        program->Start();
        // The editor and title dialog are looked up only after Start, from the running program.
        form = WindowProbe::Editor(*program);
        title = WindowProbe::Title(*program);
    }
    void ShowActive() {
        // Waits up to 5 seconds for the hand-over to show the editor, then activates it so
        // simulated clicks and keys reach its widgets.
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->isVisible(); }, 5000));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    template <class T = QWidget>
    T* Child(const char* name) const {
        // A missing child records a failure naming it, but the null is still returned to the
        // caller.
        T* w = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Gives an empty name when nothing has focus, so the comparisons fail plainly instead of
    // dereferencing null.
    QString FocusName() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
    // The file Save is expected to write for IniPath "Prank.ini".
    std::string Saved() const { return ReadFile(ProfileDir() + "/Prank.ini"); }

    jostl::JokeSettings settings;
    // Passed by reference into the TestProgram, so it lives in the fixture alongside the program.
    QList<Started> started;
    std::unique_ptr<TestProgram> program;
    TConfigForm* form = nullptr;
    TTitleForm* title = nullptr;
    // Answers the message boxes the editor opens and records each one in `seen` as "caption:
    // text". `answers` queues the replies; with none queued the box is accepted, as the second
    // Save click shows.
    BoxAnswerer boxes;
};

TEST_F(ConfigFormTest, CreationMirrorsTheDialogAndGreysAnEmptyButton) {
    Create();
    EXPECT_EQ(form->windowTitle(), "Intelligence Test");
    for (int n = 1; n <= 7; ++n) {
        auto* line = Child<QLineEdit>(("eCaption" + std::to_string(n)).c_str());
        // The lines are 16 pixels apart from y 14, so eCaption3, for example, sits at 14 + 16·2 =
        // 46.
        EXPECT_EQ(line->geometry(), QRect(8, 14 + 16 * (n - 1), 390, 16)) << n;
        EXPECT_EQ(line->text(), QString("Line %1").arg(n));
    }
    EXPECT_EQ(Child("bTitle")->geometry(), QRect(8, 0, 75, 14));
    EXPECT_EQ(Child("cbFirst")->geometry(), QRect(27, 138, 15, 17));
    EXPECT_EQ(Child("eExit")->geometry(), QRect(373, 136, 48, 21));

    struct Row { const char* check; const char* edit; const char* button; bool on; QString caption; };
    // Each row pairs a check box with its edit and button. The buttons keep their design captions
    // and stay disabled in the editor, while the edit holds the joke's caption.
    const Row rows[] = {
        {"cbFirst", "eFirst", "ButtonA", true, "First"},
        {"cbSecond", "eSecond", "ButtonB", false, "invisible"},  // empty Second: switched off
        {"cbThird", "eThird", "ButtonC", true, "Third"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Child<QCheckBox>(r.check)->isChecked(), r.on) << r.check;
        EXPECT_EQ(Child(r.edit)->isHidden(), !r.on) << r.edit;
        EXPECT_EQ(Child<QPushButton>(r.button)->text(), r.caption) << r.button;
        EXPECT_FALSE(Child(r.button)->isEnabled()) << r.button;
    }
    EXPECT_EQ(Child<QLineEdit>("eFirst")->text(), "Yes!");
    EXPECT_EQ(Child<QLineEdit>("eExit")->text(), "NO");

    // Hints only where they are shown.
    EXPECT_EQ(Child("eCaption1")->toolTip(), "Enter the text you wish to display here");
    EXPECT_EQ(Child("eCaption7")->toolTip(), "Press the TITLE button to set the Window Title bar");
    EXPECT_EQ(Child("bTitle")->toolTip(), "Click to program a Title for the Window Title Bar");
    // These controls must carry no tooltip at all.
    for (const char* silent : {"eCaption3", "eCaption6", "bSave", "ButtonA", "ExitButton"})
        EXPECT_TRUE(Child(silent)->toolTip().isEmpty()) << silent;
}

TEST_F(ConfigFormTest, SwitchingAButtonOffShowsTheCaptionThatWouldBeLost) {
    Create();
    ShowActive();
    auto* check = Child<QCheckBox>("cbFirst");
    auto* edit = Child<QLineEdit>("eFirst");
    auto* button = Child<QPushButton>("ButtonA");
    // Unchecking hides the edit and puts its text on the still-disabled button, so the caption
    // that would be lost stays on view.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(button->text(), "Yes!");
    EXPECT_FALSE(button->isEnabled());

    // Checking again shows the edit and enables the button, whose text stays "Yes!".
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Yes!");

    // Switching on a button that had no caption keeps "invisible" under the edit.
    QTest::mouseClick(Child("cbSecond"), Qt::LeftButton);
    EXPECT_TRUE(Child("eSecond")->isVisible());
    EXPECT_EQ(Child<QPushButton>("ButtonB")->text(), "invisible");
}

TEST_F(ConfigFormTest, HoverSinksTheEditUnderThePointerAndFlattensTheOthers) {
    Create();
    ShowActive();
    // The pointer over an edit sinks it: its ctl3D property turns true and its style sheet gets an
    // inset border.
    QTest::mouseMove(Child("eFirst"), QPoint(10, 5));
    EXPECT_TRUE(Child("eFirst")->property("ctl3D").toBool());
    EXPECT_TRUE(Child("eFirst")->styleSheet().contains("inset"));
    // Moving to another edit flattens the first, giving it a solid border, and sinks the new one;
    // the remaining edits stay flat.
    QTest::mouseMove(Child("eExit"), QPoint(10, 5));
    EXPECT_FALSE(Child("eFirst")->property("ctl3D").toBool());
    EXPECT_TRUE(Child("eFirst")->styleSheet().contains("solid"));
    EXPECT_TRUE(Child("eExit")->property("ctl3D").toBool());
    for (const char* flat : {"eSecond", "eThird"}) EXPECT_FALSE(Child(flat)->property("ctl3D").toBool()) << flat;
}

TEST_F(ConfigFormTest, ClickingACaptionHighlightsAndSelectsItLeavingUnhighlights) {
    Create();
    ShowActive();
    auto* edit = Child<QLineEdit>("eThird");
    // The highlight is the palette's tooltip background, which the color property names clInfoBk.
    const QString tipColour = QApplication::palette().color(QPalette::ToolTipBase).name();
    QTest::mouseMove(edit, QPoint(10, 5));
    // The click lands at the hover point, so focus and selection come from the click alone.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 5));
    // Lets the focus-in handling run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(FocusName(), "eThird");
    EXPECT_EQ(edit->property("color").toString(), "clInfoBk");
    EXPECT_TRUE(edit->styleSheet().contains(tipColour));
    // Entering by a click selects the whole caption.
    EXPECT_EQ(edit->selectedText(), "Duh!");

    // Tab from eThird goes to eExit in the designed order, and the edit it left goes back to
    // clBtnFace.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "eExit");
    EXPECT_EQ(edit->property("color").toString(), "clBtnFace");
    EXPECT_FALSE(edit->property("ctl3D").toBool());  // also flat after the hover
    EXPECT_EQ(Child("eExit")->property("color").toString(), "clInfoBk");  // gained by Tab
}

TEST_F(ConfigFormTest, TabFollowsTheDesignedOrder) {
    // A non-empty Second caption keeps cbSecond checked and eSecond shown, so both are tab stops
    // in the expected order.
    settings.SecondCaption = "Unsure";
    Create();
    ShowActive();
    Child("eCaption1")->setFocus();
    QStringList order{FocusName()};
    // Fifteen presses over fifteen stops come back to eCaption1, which shows the chain wraps
    // around.
    for (int i = 0; i < 15; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << FocusName();
    }
    EXPECT_EQ(order, (QStringList{"eCaption1", "eCaption2", "eCaption3", "eCaption4", "eCaption5", "eCaption6",
                                  "eCaption7", "cbFirst", "eFirst", "cbSecond", "eSecond", "cbThird", "eThird",
                                  "eExit", "bTitle", "eCaption1"}));
}

TEST_F(ConfigFormTest, ShiftEnterMovesDownPlainEnterAndEscapeChangeNothing) {
    Create();
    ShowActive();
    struct Row { const char* from; Qt::Key key; Qt::KeyboardModifiers mods; const char* to; };
    // Only Shift with Return, or with keypad Enter, moves down a caption line. eCaption7 and eExit
    // have no line below, and plain Return, Control+Return and Escape leave the focus where it is.
    const Row rows[] = {
        {"eCaption1", Qt::Key_Return, Qt::ShiftModifier, "eCaption2"},
        {"eCaption6", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, "eCaption7"},
        {"eCaption7", Qt::Key_Return, Qt::ShiftModifier, "eCaption7"},  // the last line has no next
        {"eCaption3", Qt::Key_Return, Qt::NoModifier, "eCaption3"},
        {"eCaption3", Qt::Key_Return, Qt::ControlModifier, "eCaption3"},
        {"eCaption3", Qt::Key_Escape, Qt::NoModifier, "eCaption3"},
        {"eExit", Qt::Key_Return, Qt::ShiftModifier, "eExit"},
    };
    for (const Row& r : rows) {
        Child(r.from)->setFocus();
        QTest::keyClick(Child(r.from), r.key, r.mods);
        EXPECT_EQ(FocusName(), r.to) << r.from;
    }
    // No key closed the editor, changed a text, opened a box or ended the program.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Child<QLineEdit>("eCaption3")->text(), "Line 3");
    EXPECT_TRUE(boxes.seen.isEmpty());
    EXPECT_EQ(program->terminated, 0);
}

TEST_F(ConfigFormTest, ShowingTakesTheDialogsPlaceWithSaveTenPixelsFromTheRight) {
    Create();
    ShowActive();
    const QWidget& dialog = WindowProbe::Dialog(*program);
    EXPECT_FALSE(dialog.isVisible());  // hidden once the editor took over
    // The editor takes the dialog's geometry exactly.
    EXPECT_EQ(form->geometry(), dialog.geometry());
    EXPECT_EQ(form->frameGeometry().size(), QSize(453, 188));
    // bSave's left edge is its 41-pixel width plus a 10-pixel gap in from the right edge: form
    // width − 51.
    EXPECT_EQ(Child("bSave")->geometry(), QRect(form->width() - 41 - 10, 24, 41, 81));
}

TEST_F(ConfigFormTest, TheTitleDialogRenamesTheJokeAndIsFilledOnce) {
    Create();
    // The title dialog comes filled with the joke's title before it is ever shown.
    auto* edit = title->findChild<QLineEdit*>("eGetTitle");
    EXPECT_EQ(edit->text(), "Intelligence Test");
    // The dialog has no close box.
    EXPECT_FALSE(title->windowFlags() & Qt::WindowCloseButtonHint);

    title->show();
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape does not hide the title dialog.
    EXPECT_TRUE(title->isVisible());  // nothing to cancel

    // 300 characters, each two bytes in UTF-8.
    const QString long300 = QString(300, QChar(u'é'));
    struct Row { QString typed; std::string stored; };
    const Row rows[] = {
        {"Brain Test", "Brain Test"},
        {long300, std::string(255, '\0')},  // filled below: the first 255 characters
        {"", ""},
    };
    for (const Row& r : rows) {
        edit->setText(r.typed);
        QTest::keyClick(edit, Qt::Key_Return);  // the default button OK
        EXPECT_FALSE(title->isVisible());
        // For the 300-character row the stored title is expected to be its first 255 characters;
        // the other rows store exactly what was typed.
        const std::string expected = r.typed == long300 ? QString(255, QChar(u'é')).toStdString() : r.stored;
        EXPECT_EQ(settings.Title, expected);
        // The window caption takes the typed text unshortened, all 300 characters in the long row.
        EXPECT_EQ(form->windowTitle(), r.typed);  // the caption gets the whole text
        // Shown again so the next row starts from a visible dialog.
        title->show();
    }
    title->hide();

    // Opened from the Title button: the modal dialog keeps its last text, and the
    // first line has the focus afterwards.
    edit->setText("Brain Test");
    // Clicking OK hides the dialog again before the editor is brought forward.
    QTest::mouseClick(title->findChild<QPushButton*>("bOK"), Qt::LeftButton);
    ShowActive();
    // The Title button opens the dialog modally, so the click does not return until it closes.
    // This timer runs inside that modal loop, checks the kept text and presses OK to end it.
    QTimer::singleShot(0, title, [this, edit] {
        EXPECT_EQ(edit->text(), "Brain Test");
        title->findChild<QPushButton*>("bOK")->click();
    });
    QTest::mouseClick(Child("bTitle"), Qt::LeftButton);
    // After the dialog closes, the focus is back on the first caption line.
    EXPECT_EQ(form->focusWidget()->objectName(), "eCaption1");
}

TEST_F(ConfigFormTest, SavingAsksThenWritesTheEditsAndEnds) {
    Create();
    // The leading blanks must survive the save.
    Child<QLineEdit>("eCaption2")->setText("     five blanks");
    Child<QLineEdit>("eExit")->setText("Nope");
    // Unchecking Third makes its saved caption empty.
    Child<QCheckBox>("cbThird")->click();
    title->findChild<QLineEdit*>("eGetTitle")->setText("Brain Test");
    title->findChild<QPushButton*>("bOK")->click();

    // The first box is answered No, so this Save must write nothing and not end the program.
    boxes.answers = {false};
    QTest::mouseClick(Child("bSave"), Qt::LeftButton);
    EXPECT_EQ(boxes.seen, QStringList{"Exit and Save: Save settings to Prank.ini?"});
    EXPECT_EQ(Saved(), "");  // Cancel writes nothing
    EXPECT_EQ(program->terminated, 0);

    // With no answer left, the box is accepted: the file is written and the program ends once.
    QTest::mouseClick(Child("bSave"), Qt::LeftButton);
    EXPECT_EQ(program->terminated, 1);
    jostl::JokeSettings back;
    // Reads the file back through the program's own loader to compare field by field.
    jostl::LoadSettings("Prank.ini", back);
    EXPECT_EQ(back.Title, "Brain Test");
    EXPECT_EQ(back.Lines[1], "     five blanks");
    EXPECT_EQ(back.ExitCaption, "Nope");
    EXPECT_EQ(back.FirstCaption, "Yes!");
    EXPECT_EQ(back.SecondCaption, "");
    EXPECT_EQ(back.ThirdCaption, "");  // switched off
}

TEST_F(ConfigFormTest, AFailingWriteIsShownAndTheEditorStays) {
    // A regular file named "plain" makes plain/joke.ini impossible to create.
    WriteFile(Path("plain"), "x");
    settings.IniPath = Path("plain/joke.ini");  // below a regular file: never writable
    settings.IniFile = jostl::ResolveProfile(settings.IniPath);
    Create();
    ShowActive();
    // The application title becomes the caption of the error box.
    JostlApplication::SetTitle("Intelligence Test");
    QTest::mouseClick(Child("bSave"), Qt::LeftButton);
    // Two boxes are expected: first the save question, then the error.
    ASSERT_EQ(boxes.seen.size(), 2);
    EXPECT_EQ(boxes.seen[1], QString::fromStdString("Intelligence Test: Unable to write to " + settings.IniPath + "."));
    EXPECT_EQ(program->terminated, 0);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ConfigFormTest, ClosingEndsWithoutWriting) {
    Create();
    ShowActive();
    // Closing the window ends the program without asking and without a file.
    form->close();
    EXPECT_EQ(program->terminated, 1);
    EXPECT_FALSE(std::filesystem::exists(ProfileDir() + "/Prank.ini"));
}

}  // namespace
