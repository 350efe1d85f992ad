// The Wayland way on Qt's offscreen platform: the photograph taken through a
// portal on a private session bus, and the dialog drawn on it.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "PrivateBus.h"
#include "Program.h"
#include "WindowProbe.h"
#include "capture/ScreenCapturePicture.h"
#include "capture/photographers/PortalScreenshot.h"
#include "joke/DialogFrame.h"
#include "process/ProcessStart.h"
#include "process/PhotographRefusals.h"
#include "windows/AnnoyBG.h"
#include "windows/AnnoyUnit.h"
#include "windows/ConfigUnit.h"

using namespace jostl;
using namespace std::chrono_literals;

namespace {

const QColor kDesktop(10, 120, 30);

JokeSettings Sample(bool configMode = false) {
    JokeSettings s;
    s.Title = "Prank Test";
    s.ExitCaption = "Quit";
    s.FirstCaption = "Yes!";
    s.ConfigMode = configMode;
    return s;
}

class NoStarter : public ProcessStarter {
public:
    void StartDetached(const QString&, const QStringList&) override {}
};

std::unique_ptr<ScreenCapture> PhotographedFirst(const JokeSettings& s, const QImage& desktop) {
    auto capture = MakePictureCapture([desktop] { return desktop; });
    if (!s.ConfigMode) capture->PhotographBeforeWindows();
    return capture;
}

// The program as the main routine starts it in a session whose desktop was
// photographed first.
struct DrawnRun {
    DrawnRun(JokeSettings s, const QImage& desktop)
        : settings(std::move(s)), program(settings, PhotographedFirst(settings, desktop), std::make_unique<NoStarter>()) {
        program.Start();
        annoy = &WindowProbe::Dialog(program);
        config = WindowProbe::Editor(program);  // null in the joke way
        backdrop = &WindowProbe::Backdrop(program);
    }
    JokeSettings settings;
    Program program;
    TAnnoyForm* annoy = nullptr;
    TConfigForm* config = nullptr;
    TBackgroundForm* backdrop = nullptr;
};

QImage PlainDesktop(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kDesktop);
    return image;
}

// A flatpak of the test's own on the PATH while it lives: the remedy names
// the tool at hand.
struct FakeFlatpak {
    FakeFlatpak() : path(qgetenv("PATH")) {
        QFile flatpak(tools.filePath("flatpak"));
        flatpak.open(QIODevice::WriteOnly);
        flatpak.write("#!/bin/sh\nexit 0\n");
        flatpak.close();
        flatpak.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", tools.path().toUtf8() + ":" + path);
    }
    ~FakeFlatpak() { qputenv("PATH", path); }
    QTemporaryDir tools;
    QByteArray path;
};

constexpr const char* kFakeFlatpakCommand = "flatpak permission-remove screenshot screenshot";
const QString kStore = "org.freedesktop.impl.portal.PermissionStore";
const QString kStorePath = "/org/freedesktop/impl/portal/PermissionStore";
using Permissions = QMap<QString, QStringList>;
const QString kQuestionShower = "org.freedesktop.impl.portal.desktop.fake";

// The portal's permission store as far as the screenshot entry goes: the
// answer kept for the desktop's own programs (the application "").
class FakeStore : public QDBusVirtualObject {
public:
    QString kept;  // "yes", "no", or empty: nothing kept

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        if (call.member() != QLatin1String("Lookup")) return false;
        if (kept.isEmpty() || call.arguments().value(0) != "screenshot" || call.arguments().value(1) != "screenshot") {
            bus.send(call.createErrorReply("org.freedesktop.portal.Error.NotFound", "No entry for screenshot"));
            return true;
        }
        bus.send(call.createReply({QVariant::fromValue(Permissions{{QString(), {kept}}}),
                                   QVariant::fromValue(QDBusVariant(QVariant(0u)))}));
        return true;
    }
    // The user's answer to the question, kept as the portal keeps it.
    void Keep(const QString& answer, const QDBusConnection& bus) {
        kept = answer;
        QDBusMessage changed = QDBusMessage::createSignal(kStorePath, kStore, "Changed");
        changed << "screenshot" << "screenshot" << false << QVariant::fromValue(QDBusVariant(QVariant(0u)))
                << QVariant::fromValue(Permissions{{QString(), {answer}}});
        bus.send(changed);
    }
};

// org.freedesktop.portal.Desktop as far as screenshots go, answering as told.
// With nothing kept in the store it first asks its question, which the user
// answers after `answerAfterMs`; the answer is then kept. Where it gives up
// on its question after `giveUpAfterMs`, as the real one does after its own
// time-out, the question stays on the screen, but an answer to it reaches
// nobody: the user then answers the next question that appears.
class FakePortal : public QDBusVirtualObject {
public:
    enum class Answer { Picture, Refusal, Silence, NoInterface, AllowedThenSilence };
    Answer answer = Answer::Picture;
    QString file;  // the picture's file for Answer::Picture
    int answerAfterMs = 0;
    int giveUpAfterMs = 0;      // 0: it waits for the user as long as they take
    bool givingUpSays = false;  // its give-up answers 2 (later portals), or nothing
    FakeStore* store = nullptr;
    int requests = 0;

    // The questions shown, each open until answered or closed, and live until
    // the portal gave up on it or it was answered.
    struct Question {
        QString path;
        bool open = true, live = true;
    };
    QList<Question> questions;
    int mostOpen = 0;         // questions on the screen at once
    int closedWhileLive = 0;  // closed under a portal still waiting: a Deny

    QString introspect(const QString&) const override { return {}; }

    QString asked, closed;  // the request's path, and the one closed

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        if (call.member() == QLatin1String("Close") && call.interface() == QLatin1String("org.freedesktop.portal.Request")) {
            closed = call.path();
            bus.send(call.createReply());
            return true;
        }
        // The question's own close, at the desktop's program that shows it.
        if (call.member() == QLatin1String("Close") && call.interface() == QLatin1String("org.freedesktop.impl.portal.Request")) {
            for (Question& q : questions)
                if (q.path == call.path() && q.open) {
                    q.open = false;
                    closedWhileLive += q.live ? 1 : 0;
                }
            bus.send(call.createReply());
            return true;
        }
        if (call.member() != QLatin1String("Screenshot")) return false;
        ++requests;
        if (answer == Answer::NoInterface) {
            bus.send(call.createErrorReply(QDBusError::UnknownInterface, "No such interface"));
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(call.arguments().value(1));
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                                options.value("handle_token").toString();
        asked = request;
        bus.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        const QString caller = call.service();
        if (giveUpAfterMs > 0 && store && store->kept.isEmpty()) {
            Ask(caller, request, bus);
            return true;
        }
        QTimer::singleShot(answerAfterMs, this, [this, caller, request, bus] {
            if (store && store->kept.isEmpty() && answer != Answer::Silence)
                store->Keep(answer == Answer::Refusal ? "no" : "yes", bus);
            if (answer == Answer::Silence || answer == Answer::AllowedThenSilence) return;
            Respond(caller, request, bus);
        });
        return true;
    }

private:
    void Respond(const QString& caller, const QString& request, const QDBusConnection& bus, bool gaveUp = false) {
        QDBusMessage response = QDBusMessage::createTargetedSignal(caller, request, "org.freedesktop.portal.Request", "Response");
        QVariantMap results;
        const bool picture = answer == Answer::Picture && !gaveUp;
        if (picture) results.insert("uri", QUrl::fromLocalFile(file).toString());
        // Declined, the portal answers 2 ("other"), as it does after a Deny.
        response << uint(picture ? 0 : 2) << results;
        bus.send(response);
    }

    void Ask(const QString& caller, const QString& request, const QDBusConnection& bus) {
        questions.append({request});
        mostOpen = std::max(mostOpen, int(std::count_if(questions.begin(), questions.end(), [](const Question& q) { return q.open; })));
        const qsizetype index = questions.size() - 1;
        QTimer::singleShot(giveUpAfterMs, this, [this, index, caller, request, bus] {
            Question& q = questions[index];
            if (!q.live) return;
            q.live = false;
            if (givingUpSays) Respond(caller, request, bus, true);
        });
        if (index == 0) QTimer::singleShot(answerAfterMs, this, [this, caller, bus] { UserAnswers(caller, bus); });
        else if (userWaits_) QTimer::singleShot(100, this, [this, caller, bus] { UserAnswers(caller, bus); });
    }

    // The user answers the question on top.
    void UserAnswers(const QString& caller, const QDBusConnection& bus) {
        userWaits_ = true;
        auto open = std::find_if(questions.rbegin(), questions.rend(), [](const Question& q) { return q.open; });
        if (open == questions.rend()) return;
        open->open = false;
        if (!open->live) return;  // lost: the user will answer the next one
        open->live = false;
        userWaits_ = false;
        store->Keep(answer == Answer::Refusal ? "no" : "yes", bus);
        Respond(caller, open->path, bus);
    }

    bool userWaits_ = false;
};

}  // namespace

class DrawnDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A private session bus for the whole run: Qt connects to it once. It
        // starts no services: an installed portal would answer in the fake one's place.
        QVERIFY(busDir_.isValid());
        const QByteArray address = StartPrivateBus(bus_, busDir_.path());
        if (address.isEmpty()) {
            QVERIFY2(QStandardPaths::findExecutable("dbus-daemon").isEmpty(), "the private bus did not start");
            return;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qDBusRegisterMetaType<Permissions>();
        // The desktop's program that shows the portal's question, as the
        // portal's description files name it.
        QFile description(busDir_.filePath("fake.portal"));
        QVERIFY(description.open(QIODevice::WriteOnly));
        description.write("[portal]\nDBusName=" + kQuestionShower.toUtf8() +
                          "\nInterfaces=org.freedesktop.impl.portal.Access;org.freedesktop.impl.portal.Email;\n");
        description.close();
        qputenv("XDG_DESKTOP_PORTAL_DIR", busDir_.path().toUtf8());
        portalBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString(address), "portal"));
    }

    void cleanupTestCase() {
        portalBus_.reset();
        QDBusConnection::disconnectFromBus("portal");
        bus_.kill();
        bus_.waitForFinished();
    }

    void theDialogIsDrawnWhereTheRealOneWouldStand() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        DrawnRun run(Sample(), PlainDesktop(screen.size()));
        QTRY_VERIFY(run.backdrop->isVisible() && run.backdrop->findChild<QPushButton*>("ButtonA")->isVisible());
        QVERIFY(!run.annoy->isVisible());
        QVERIFY(run.backdrop->isFullScreen());
        const Rect expected = CentredDialog({screen.x(), screen.y(), screen.width(), screen.height()});
        const Rect& d = WindowProbe::Joke(run.program).Dialog();
        QCOMPARE(QRect(d.left, d.top, d.width, d.height), QRect(expected.left, expected.top, 453, 188));
        // The controls stand where the same arithmetic puts them on X11.
        QCOMPARE(run.backdrop->findChild<QPushButton*>("ButtonA")->pos(), QPoint(d.left + 10, d.top + 148));
        QCOMPARE(run.backdrop->findChild<QPushButton*>("ExitButton")->pos(), QPoint(d.left + 368, d.top + 148));
        QCOMPARE(run.backdrop->findChild<QWidget*>("Label1")->pos(), QPoint(d.left + 8, d.top + 30));
        // The picture: the desktop outside the dialog, the dialog's parts inside.
        const QImage& picture = WindowProbe::DesktopImage(*run.backdrop);
        QCOMPARE(picture.size(), screen.size());
        const DrawnFrame f = DrawDialogFrame(d);
        QCOMPARE(picture.pixelColor(d.left - 1, d.top + 50), kDesktop);
        QCOMPARE(picture.pixelColor(d.left + d.width, d.top + 50), kDesktop);
        QCOMPARE(picture.pixelColor(f.client.left + 200, f.client.top + 100), run.annoy->palette().color(QPalette::Window));
        QCOMPARE(picture.pixelColor(f.caption.left, f.caption.top + 1),
                 run.annoy->palette().color(QPalette::Active, QPalette::Highlight));
        QVERIFY(picture.pixelColor(f.outer.left, f.outer.top) != kDesktop);  // the frame's edge
    }

    void theEditorNeedsNoPicture() {
        DrawnRun run(Sample(true), QImage());
        QTRY_VERIFY(run.config->isVisible());
        QVERIFY(!run.backdrop->isVisible());
        QVERIFY(!run.annoy->isVisible());
        QCOMPARE(run.config->size(), QSize(453, 188));
    }

    void thePortalsPictureIsReadAndItsFileDeleted() {
        if (!portalBus_) QSKIP("no dbus-daemon: no session bus to serve a portal on");
        FakePortal* portal = Serve();
        QTemporaryDir dir;
        portal->file = dir.filePath("out.png");
        QImage shot(320, 200, QImage::Format_ARGB32);
        shot.fill(Qt::magenta);
        shot.setPixelColor(3, 4, Qt::yellow);
        shot.setPixelColor(5, 6, Qt::transparent);
        QVERIFY(shot.save(portal->file));
        const QImage picture = PhotographThroughPortal(5s);
        QCOMPARE(picture.size(), shot.size());
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(picture.pixelColor(3, 4), QColor(Qt::yellow));
        QCOMPARE(picture.pixelColor(5, 6).alpha(), 255);  // the live desktop must not show through
        QVERIFY(!QFile::exists(portal->file));
    }

    void noPictureIsAnError_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("served");
        QTest::addColumn<int>("patienceMs");  // short only where nothing will answer
        QTest::newRow("no portal on the bus") << int(FakePortal::Answer::Picture) << false << 10000;
        QTest::newRow("no screenshot interface") << int(FakePortal::Answer::NoInterface) << true << 10000;
        QTest::newRow("refused") << int(FakePortal::Answer::Refusal) << true << 10000;
        QTest::newRow("never answers") << int(FakePortal::Answer::Silence) << true << 800;
        QTest::newRow("a file that is no picture") << int(FakePortal::Answer::Picture) << true << 10000;
    }
    void noPictureIsAnError() {
        QFETCH(int, answer);
        QFETCH(bool, served);
        QFETCH(int, patienceMs);
        if (!portalBus_) QSKIP("no dbus-daemon: no session bus to serve a portal on");
        QTemporaryDir dir;
        const QString file = dir.filePath("out.png");
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG not really");
        broken.close();
        FakePortal* portal = nullptr;
        if (served) {
            portal = Serve("yes");  // allowed before: no question stands
            portal->answer = FakePortal::Answer(answer);
            portal->file = file;
        } else {
            Unserve();
        }
        QElapsedTimer waited;
        waited.start();
        QVERIFY_THROWS_EXCEPTION(ScreenPhotographError, PhotographThroughPortal(std::chrono::milliseconds(patienceMs)));
        // An answer ends the wait at once; silence, at the patience's end.
        QVERIFY(waited.elapsed() < 8000);
        // Only a file the portal named is the program's to delete.
        QCOMPARE(QFile::exists(file), answer != int(FakePortal::Answer::Picture) || !served);
        // A backend that hangs is closed; an answered request is left alone.
        if (portal) QCOMPARE(portal->closed, answer == int(FakePortal::Answer::Silence) ? portal->asked : QString());
    }

    // While the desktop's question stands the program waits, however long the
    // user takes: its message would open under the question, out of reach.
    // The message comes only after a Deny (saying how to allow it again) or
    // an error.
    void theQuestionIsWaitedFor_data() {
        QTest::addColumn<QString>("kept");    // the store's answer before the request
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("answerAfterMs");
        QTest::addColumn<QString>("outcome");  // "picture", or the message's tail
        QTest::addColumn<bool>("closed");
        using A = FakePortal::Answer;
        const QString remedy = "To allow it again, run \u201c" + QString(kFakeFlatpakCommand) + "\u201d in a terminal.";
        QTest::newRow("asked, allowed long after the patience") << "" << int(A::Picture) << 1500 << "picture" << false;
        QTest::newRow("asked, denied") << "" << int(A::Refusal) << 1200 << remedy << false;
        QTest::newRow("denied before: no question") << "no" << int(A::Refusal) << 0 << remedy << false;
        QTest::newRow("allowed before, the backend hangs") << "yes" << int(A::Silence) << 0 << "screen." << true;
        QTest::newRow("asked and allowed, then the backend hangs") << "" << int(A::AllowedThenSilence) << 300 << "screen."
                                                                     << true;
    }
    void theQuestionIsWaitedFor() {
        QFETCH(QString, kept);
        QFETCH(int, answer);
        QFETCH(int, answerAfterMs);
        QFETCH(QString, outcome);
        QFETCH(bool, closed);
        if (!portalBus_) QSKIP("no dbus-daemon: no session bus to serve a portal on");
        FakeFlatpak flatpak;

        QTemporaryDir dir;
        FakePortal* portal = Serve(kept);
        portal->answer = FakePortal::Answer(answer);
        portal->answerAfterMs = answerAfterMs;
        portal->file = dir.filePath("out.png");
        QImage shot(32, 24, QImage::Format_RGB32);
        shot.fill(Qt::magenta);
        QVERIFY(shot.save(portal->file));
        const int patienceMs = 500;
        QElapsedTimer waited;
        waited.start();
        QString got;
        try {
            const QImage picture = PhotographThroughPortal(std::chrono::milliseconds(patienceMs));
            got = picture.size() == shot.size() ? "picture" : "a wrong picture";
        } catch (const ScreenPhotographError& e) {
            got = QString::fromUtf8(e.what());
        }
        QVERIFY2(got.endsWith(outcome), qPrintable(got));
        // Not a moment before the user answered.
        QVERIFY(waited.elapsed() >= answerAfterMs);
        if (outcome != "picture") QVERIFY(got.startsWith("This desktop does not let programs photograph the screen."));
        QCOMPARE(portal->closed, closed ? portal->asked : QString());
    }

    // The portal gives up on its question after a while (its own call to the
    // desktop's dialog times out), though the desktop may keep it on the
    // screen: the program takes the stale question off and asks anew, so the
    // user's answer, however late, still ends in the picture or the message.
    void anAnswerLongAfterThePortalGaveUpStillCounts_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("givingUpSays");  // the give-up answers 2, or nothing
        QTest::addColumn<QString>("outcome");
        using A = FakePortal::Answer;
        QTest::newRow("allowed; the portal gives up silently") << int(A::Picture) << false << "picture";
        QTest::newRow("denied; the portal gives up silently") << int(A::Refusal) << false << "terminal.";
        QTest::newRow("allowed; the portal says it gave up") << int(A::Picture) << true << "picture";
    }
    void anAnswerLongAfterThePortalGaveUpStillCounts() {
        QFETCH(int, answer);
        QFETCH(bool, givingUpSays);
        QFETCH(QString, outcome);
        if (!portalBus_) QSKIP("no dbus-daemon: no session bus to serve a portal on");
        FakeFlatpak flatpak;
        QTemporaryDir dir;
        FakePortal* portal = Serve("");
        portal->answer = FakePortal::Answer(answer);
        portal->giveUpAfterMs = 300;
        portal->givingUpSays = givingUpSays;
        portal->answerAfterMs = 1000;  // past a few of the portal's give-ups
        portal->file = dir.filePath("out.png");
        QImage shot(32, 24, QImage::Format_RGB32);
        shot.fill(Qt::magenta);
        QVERIFY(shot.save(portal->file));
        QElapsedTimer waited;
        waited.start();
        QString got;
        try {
            got = PhotographThroughPortal(500ms, 300ms, 250ms).size() == shot.size() ? "picture" : "a wrong picture";
        } catch (const ScreenPhotographError& e) {
            got = QString::fromUtf8(e.what());
        }
        QVERIFY2(got.endsWith(outcome), qPrintable(got));
        QVERIFY(waited.elapsed() >= portal->answerAfterMs);
        QVERIFY2(portal->questions.size() >= 3, "the portal did not give up on the first questions");
        // Never two questions on the screen, and none closed while the portal
        // still waited for it (the portal would keep that as a Deny).
        QCOMPARE(portal->mostOpen, 1);
        QCOMPARE(portal->closedWhileLive, 0);
    }

private:
    FakePortal* Serve(const QString& kept = "yes") {
        Unserve();
        portal_ = std::make_unique<FakePortal>();
        store_ = std::make_unique<FakeStore>();
        store_->kept = kept;
        portal_->store = store_.get();
        // Its requests live below it.
        portalBus_->registerVirtualObject("/org/freedesktop/portal/desktop", portal_.get(), QDBusConnection::SubPath);
        portalBus_->registerService("org.freedesktop.portal.Desktop");
        portalBus_->registerService(kQuestionShower);
        portalBus_->registerVirtualObject(kStorePath, store_.get());
        portalBus_->registerService(kStore);
        return portal_.get();
    }
    void Unserve() {
        portalBus_->unregisterService("org.freedesktop.portal.Desktop");
        portalBus_->unregisterService(kQuestionShower);
        portalBus_->unregisterObject("/org/freedesktop/portal/desktop");
        portalBus_->unregisterService(kStore);
        portalBus_->unregisterObject(kStorePath);
        portal_.reset();
        store_.reset();
    }

    QTemporaryDir busDir_;
    QProcess bus_;
    std::unique_ptr<QDBusConnection> portalBus_;
    std::unique_ptr<FakePortal> portal_;
    std::unique_ptr<FakeStore> store_;
};

QTEST_MAIN(DrawnDialogTest)
#include "DrawnDialogTest.moc"
