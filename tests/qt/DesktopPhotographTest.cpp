// The ways of photographing a Wayland desktop: their order, each one's
// failure falling through to the next, screencopy against a small compositor
// of the test's own, and KWin's interface served on a private bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>
#include <wayland-server.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PrivateBus.h"
#include "capture/photographers/DesktopPhotograph.h"
#include "capture/photographers/KWinScreenShot.h"
#include "capture/photographers/WlrScreenCopy.h"
#include "process/PhotographRefusals.h"
#include "wlr-screencopy-unstable-v1-server-protocol.h"

using namespace std::chrono_literals;

namespace {

// A way that says what it was asked and answers as told.
class FakeGrabber : public DesktopGrabber {
public:
    // Every grabber shares one log and writes "name?" when asked whether it can serve and "name"
    // when asked for a picture, so the log gives the order of the calls.
    FakeGrabber(std::string name, bool serves, QColor picture, std::vector<std::string>& log)
        : name_(std::move(name)), serves_(serves), picture_(picture), log_(log) {}
    bool CanServe() override {
        log_.push_back(name_ + "?");
        return serves_;
    }
    QImage Photograph() override {
        log_.push_back(name_);
        // An invalid colour makes a way that serves but fails, returning a null image.
        if (!picture_.isValid()) return {};
        // An 8 × 8 picture in the way's own colour, so pixel (0, 0) tells which way won.
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(picture_);
        return image;
    }

private:
    std::string name_;
    bool serves_;
    QColor picture_;
    std::vector<std::string>& log_;
};

// The smallest compositor: one 64 × 48 output, shared memory and, where told,
// screencopy that fails or copies a pattern into the client's buffer.
class FakeCompositor {
public:
    // Absent offers no screencopy global, Fails answers every copy with failed, and Pattern fills
    // the client's buffer.
    enum class Copy { Absent, Fails, Pattern };
    Copy copy = Copy::Absent;
    uint32_t format = WL_SHM_FORMAT_XRGB8888;
    bool yInvert = false;
    static constexpr int32_t kWidth = 64, kHeight = 48;

    // Sets up the display on construction and runs its event loop on a thread of its own until
    // destruction.
    explicit FakeCompositor(Copy how, uint32_t shmFormat = WL_SHM_FORMAT_XRGB8888, bool inverted = false)
        : copy(how), format(shmFormat), yInvert(inverted) {
        display_ = wl_display_create();
        // Picks a free socket name under XDG_RUNTIME_DIR, which initTestCase points at a temporary
        // directory; the test hands this name on as WAYLAND_DISPLAY.
        socket_ = wl_display_add_socket_auto(display_);
        wl_display_init_shm(display_);
        // Adds XBGR to the shared-memory formats, beside the ARGB and XRGB that
        // wl_display_init_shm offers.
        wl_display_add_shm_format(display_, WL_SHM_FORMAT_XBGR8888);
        // Offered at version 2, so clients that bind it get scale and done.
        wl_global_create(display_, &wl_output_interface, 2, this, BindOutput);
        if (copy != Copy::Absent)
            wl_global_create(display_, &zwlr_screencopy_manager_v1_interface, 1, this, BindScreenCopy);
        // wl_display_run blocks until wl_display_terminate, which only the destructor calls.
        thread_ = std::thread([this] { wl_display_run(display_); });
    }
    // The loop is stopped and its thread joined before clients and display are destroyed, so
    // nothing is torn down while the loop thread still uses it.
    ~FakeCompositor() {
        wl_display_terminate(display_);
        thread_.join();
        wl_display_destroy_clients(display_);
        wl_display_destroy(display_);
    }
    const char* Socket() const { return socket_; }

    // The pattern: the row in red, the column in green, blue 200.
    static QColor Expected(int x, int y) { return QColor(y, x, 200); }

private:
    static void BindOutput(wl_client* client, void*, uint32_t version, uint32_t id) {
        wl_resource* output = wl_resource_create(client, &wl_output_interface, int(version), id);
        wl_resource_set_implementation(output, &kOutputImpl, nullptr, nullptr);
        // Physical size 300 × 200 mm; the pixel size comes with the mode.
        wl_output_send_geometry(output, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "test", "test",
                                WL_OUTPUT_TRANSFORM_NORMAL);
        // Current mode 64 × 48 at 60000 mHz, that is 60 Hz.
        wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT, kWidth, kHeight, 60000);
        // scale and done exist only from version 2 of wl_output.
        if (version >= 2) {
            wl_output_send_scale(output, 1);
            wl_output_send_done(output);
        }
    }
    // The manager carries the compositor as user data, so Capture can reach its settings.
    static void BindScreenCopy(wl_client* client, void* data, uint32_t, uint32_t id) {
        wl_resource* manager = wl_resource_create(client, &zwlr_screencopy_manager_v1_interface, 1, id);
        wl_resource_set_implementation(manager, &kManagerImpl, data, nullptr);
    }
    // Each capture makes a frame and at once offers one buffer of the chosen format, 64 × 48 with
    // 64·4 = 256 bytes per row.
    static void Capture(wl_client* client, wl_resource* manager, uint32_t id, int32_t, wl_resource*) {
        auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(manager));
        wl_resource* frame = wl_resource_create(client, &zwlr_screencopy_frame_v1_interface, 1, id);
        wl_resource_set_implementation(frame, &kFrameImpl, self, nullptr);
        zwlr_screencopy_frame_v1_send_buffer(frame, self->format, kWidth, kHeight, kWidth * 4);
    }
    // Answers the client's copy request. A Fails compositor, or a buffer that is not shared
    // memory, gets the failed event.
    static void CopyFrame(wl_client*, wl_resource* frame, wl_resource* buffer) {
        auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(frame));
        wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
        if (self->copy == Copy::Fails || !shm) return zwlr_screencopy_frame_v1_send_failed(frame);
        wl_shm_buffer_begin_access(shm);
        auto* pixels = static_cast<uint32_t*>(wl_shm_buffer_get_data(shm));
        // In XBGR red and blue trade places in the 32-bit pixel.
        const bool swapped = self->format == WL_SHM_FORMAT_XBGR8888;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                // With yInvert the rows are written bottom up, so row 0 holds Expected(x, 47); a
                // client honouring the flag gets Expected(x, y) back at row y.
                const QColor c = Expected(x, self->yInvert ? kHeight - 1 - y : y);
                const uint32_t r = uint32_t(c.red()), g = uint32_t(c.green()), b = uint32_t(c.blue());
                // The unused byte left as garbage: the picture must still be opaque.
                pixels[y * kWidth + x] = 0x17000000u | (swapped ? (b << 16 | g << 8 | r) : (r << 16 | g << 8 | b));
            }
        wl_shm_buffer_end_access(shm);
        // The flags must come before ready, since ready ends the frame's events.
        zwlr_screencopy_frame_v1_send_flags(frame, self->yInvert ? ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT : 0);
        zwlr_screencopy_frame_v1_send_ready(frame, 0, 0, 0);
    }
    static void Destroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

    // Only the destroy-like requests are handled on outputs and frames.
    static constexpr struct wl_output_interface kOutputImpl{.release = Destroy};
    // The region request has no handler: only whole outputs are captured.
    static constexpr struct zwlr_screencopy_manager_v1_interface kManagerImpl{
        .capture_output = Capture, .capture_output_region = nullptr, .destroy = Destroy};
    static constexpr struct zwlr_screencopy_frame_v1_interface kFrameImpl{.copy = CopyFrame, .destroy = Destroy};

    wl_display* display_ = nullptr;
    const char* socket_ = nullptr;
    std::thread thread_;
};

// org.kde.KWin.ScreenShot2 as far as CaptureWorkspace goes, answering as told.
// Where `granted` is set it grants as KWin does: only a caller whose
// executable is that file, and where `index` is set, only once that file
// exists (KDE's application index rebuilt).
class FakeKWin : public QDBusVirtualObject {
public:
    enum class Answer { Picture, Refusal, ShortPicture };
    Answer answer = Answer::Picture;
    QVariantMap options;
    QString granted, index;
    int honourAfterMs = 0;  // KWin honours a new index only this long after it was written
    struct Call {
        uint pid;
        QString exe;
        bool granted;
    };
    // One entry per CaptureWorkspace call: the caller's pid, its executable and whether it was
    // granted.
    QList<Call> calls;

    QString introspect(const QString&) const override { return {}; }

    // Handles only CaptureWorkspace; any other member is left unhandled.
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        if (call.member() != QLatin1String("CaptureWorkspace")) return false;
        options = qdbus_cast<QVariantMap>(call.arguments().value(0));
        // The grant goes by the caller's real executable: the bus daemon gives its pid, and
        // /proc/<pid>/exe gives the file.
        const uint pid = bus.interface()->servicePid(call.service()).value();
        const QString exe = QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget();
        const QFileInfo listed(index);
        // An empty index always counts. Otherwise the file must exist and be at least
        // honourAfterMs old; with 600, a file written 0.2 s ago is not yet honoured.
        const bool indexed = index.isEmpty() || (listed.exists() && listed.lastModified().msecsTo(QDateTime::currentDateTime()) >= honourAfterMs);
        // An empty `granted` lets any caller through; otherwise the executable must match and the
        // index must count.
        const bool grants = granted.isEmpty() || (exe == granted && indexed);
        calls.append({pid, exe, grants});
        // A Refusal answer, or a caller without a grant, gets KWin's NoAuthorized error and no
        // picture.
        if (answer == Answer::Refusal || !grants) {
            bus.send(call.createErrorReply(QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized"),
                                           QStringLiteral("The process is not authorized to take a screenshot")));
            return true;
        }
        // The second argument is the pipe the picture is written into.
        const int fd = call.arguments().value(1).value<QDBusUnixFileDescriptor>().fileDescriptor();
        QImage shot(40, 30, QImage::Format_ARGB32);
        // Fully transparent blue with one yellow pixel, so the test can tell position and opacity.
        shot.fill(QColor(0, 0, 255, 0));  // transparent: the picture must still be opaque
        shot.setPixelColor(3, 4, Qt::yellow);
        // ShortPicture writes half the bytes, so the reader sees the pipe end early.
        const qsizetype bytes = answer == Answer::ShortPicture ? shot.sizeInBytes() / 2 : shot.sizeInBytes();
        // A short write returns false without a reply.
        if (write(fd, shot.constBits(), size_t(bytes)) != bytes) return false;
        // The reply describes the raw bytes; "format" is the QImage::Format number.
        bus.send(call.createReply(QVariantMap{{"type", "raw"},
                                              {"width", uint(shot.width())},
                                              {"height", uint(shot.height())},
                                              {"stride", uint(shot.bytesPerLine())},
                                              {"format", uint(shot.format())}}));
        return true;
    }
};

}  // namespace

// One private bus is started for all the tests in this object and stopped after the last.
class DesktopPhotographTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Both the bus and the fake compositors put their sockets in this runtime directory.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        const QByteArray address = StartPrivateBus(bus_, runtime_.path());
        // A bus that does not start is allowed only where dbus-daemon is missing; then serviceBus_
        // stays null and the D-Bus tests skip.
        if (address.isEmpty()) {
            QVERIFY2(QStandardPaths::findExecutable("dbus-daemon").isEmpty(), "the private bus did not start");
            return;
        }
        busAddress_ = QString(address);
        // Two named connections, so the fake KWin and the caller are distinct peers on the bus.
        serviceBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString(address), "kwin"));
        callerBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString(address), "caller"));
    }

    // The connections are dropped before disconnecting their names, and the daemon is killed last.
    void cleanupTestCase() {
        serviceBus_.reset();
        callerBus_.reset();
        QDBusConnection::disconnectFromBus("kwin");
        QDBusConnection::disconnectFromBus("caller");
        bus_.kill();
        bus_.waitForFinished();
    }

    // Each row: the three ways in their order, whether each can serve and
    // whether it gives a picture; the ways asked and the picture that wins.
    void theFirstWayWithAPictureWins_data() {
        QTest::addColumn<QString>("ways");  // per way: S serves and gives, F serves and fails, - cannot serve
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("winner");    // -1: none, an error
        QTest::newRow("sway: screencopy") << "SSS" << "wlr? wlr" << 0;
        QTest::newRow("KDE: no screencopy, KWin") << "-SS" << "wlr? kwin? kwin" << 1;
        QTest::newRow("GNOME: the portal") << "--S" << "wlr? kwin? portal? portal" << 2;
        QTest::newRow("screencopy fails") << "FSS" << "wlr? wlr kwin? kwin" << 1;
        QTest::newRow("KWin refuses") << "-FS" << "wlr? kwin? kwin portal? portal" << 2;
        QTest::newRow("no way gives one") << "FF-" << "wlr? wlr kwin? kwin portal?" << -1;
    }
    void theFirstWayWithAPictureWins() {
        QFETCH(QString, ways);
        QFETCH(QString, asked);
        QFETCH(int, winner);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        const char* names[] = {"wlr", "kwin", "portal"};
        std::vector<std::string> log;
        std::vector<std::unique_ptr<DesktopGrabber>> grabbers;
        // 'S' gives the way its colour, 'F' gives it an invalid colour so it serves but fails, and
        // '-' makes it unable to serve.
        for (int i = 0; i < 3; ++i)
            grabbers.push_back(std::make_unique<FakeGrabber>(names[i], ways[i] != '-',
                                                             ways[i] == 'S' ? colours[i] : QColor(), log));
        QImage picture;
        // Where no way gives a picture, PhotographDesktop must throw ScreenPhotographError rather
        // than return.
        if (winner < 0) {
            QVERIFY_THROWS_EXCEPTION(jostl::ScreenPhotographError, PhotographDesktop(grabbers));
        } else {
            picture = PhotographDesktop(grabbers);
            QCOMPARE(picture.pixelColor(0, 0), colours[winner]);
        }
        // The log joined with spaces must match the `asked` column exactly.
        QString said;
        for (const auto& entry : log) said += QString::fromStdString(entry) + ' ';
        QCOMPARE(said.trimmed(), asked);
    }

    void screencopy_data() {
        QTest::addColumn<int>("copy");
        QTest::addColumn<uint>("format");
        QTest::addColumn<bool>("yInvert");
        QTest::addColumn<bool>("serves");
        QTest::addColumn<bool>("picture");
        using C = FakeCompositor::Copy;
        QTest::newRow("no screencopy (weston)") << int(C::Absent) << uint(WL_SHM_FORMAT_XRGB8888) << false << false << false;
        QTest::newRow("the copy fails") << int(C::Fails) << uint(WL_SHM_FORMAT_XRGB8888) << false << true << false;
        QTest::newRow("XRGB") << int(C::Pattern) << uint(WL_SHM_FORMAT_XRGB8888) << false << true << true;
        QTest::newRow("XBGR, upside down") << int(C::Pattern) << uint(WL_SHM_FORMAT_XBGR8888) << true << true << true;
        // RGB565 is offered, but the grabber must give no picture in it.
        QTest::newRow("a format it cannot read") << int(C::Pattern) << uint(WL_SHM_FORMAT_RGB565) << false << true << false;
    }
    void screencopy() {
        QFETCH(int, copy);
        QFETCH(uint, format);
        QFETCH(bool, yInvert);
        QFETCH(bool, serves);
        QFETCH(bool, picture);
        FakeCompositor compositor(FakeCompositor::Copy(copy), format, yInvert);
        // Points the grabber at this compositor's socket.
        qputenv("WAYLAND_DISPLAY", compositor.Socket());
        WlrScreenCopy grabber(2s);
        QCOMPARE(grabber.CanServe(), serves);
        const QImage shot = grabber.Photograph();
        QCOMPARE(!shot.isNull(), picture);
        if (!picture) return;
        QCOMPARE(shot.size(), QSize(FakeCompositor::kWidth, FakeCompositor::kHeight));
        QCOMPARE(shot.format(), QImage::Format_ARGB32_Premultiplied);
        // Corners and middle; (5, 47) on the last row shows that the upside-down copy was turned
        // round.
        for (const QPoint p : {QPoint(0, 0), QPoint(63, 0), QPoint(5, 47), QPoint(30, 20)})
            QCOMPARE(shot.pixelColor(p), FakeCompositor::Expected(p.x(), p.y()));
        QVERIFY(grabber.Photograph().isNull());  // once: the connection is gone
    }

    // Neither an unset display nor a socket name with no compositor can serve.
    void screencopyNeedsTheSessionsCompositor() {
        qunsetenv("WAYLAND_DISPLAY");
        QVERIFY(!WlrScreenCopy(1s).CanServe());
        qputenv("WAYLAND_DISPLAY", "no-such-compositor");
        QVERIFY(!WlrScreenCopy(1s).CanServe());
    }

    void kwin_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("served");
        QTest::addColumn<bool>("picture");
        QTest::newRow("no KWin on the bus") << int(FakeKWin::Answer::Picture) << false << false;
        QTest::newRow("refused: no .desktop file grants it") << int(FakeKWin::Answer::Refusal) << true << false;
        QTest::newRow("the pipe ends early") << int(FakeKWin::Answer::ShortPicture) << true << false;
        QTest::newRow("the workspace") << int(FakeKWin::Answer::Picture) << true << true;
    }
    void kwin() {
        QFETCH(int, answer);
        QFETCH(bool, served);
        QFETCH(bool, picture);
        // Without a bus, every row is skipped.
        if (!serviceBus_) QSKIP("no dbus-daemon: no session bus to serve KWin on");
        FakeKWin kwin;
        kwin.answer = FakeKWin::Answer(answer);
        // The "no KWin" row leaves the name unregistered.
        if (served) {
            QVERIFY(serviceBus_->registerVirtualObject("/org/kde/KWin/ScreenShot2", &kwin));
            QVERIFY(serviceBus_->registerService("org.kde.KWin.ScreenShot2"));
        }
        // The guard runs however the row ends, so each row starts with the name free.
        auto unserve = qScopeGuard([&] {
            serviceBus_->unregisterService("org.kde.KWin.ScreenShot2");
            serviceBus_->unregisterObject("/org/kde/KWin/ScreenShot2");
        });
        // No granted program to hand over to: this test's process stays itself.
        KWinScreenShot grabber(*callerBus_, 3s, "/nonexistent/jostl");
        QCOMPARE(grabber.CanServe(), served);
        if (!served) return;
        if (answer == int(FakeKWin::Answer::Refusal)) {
            // The portal's picture on KDE holds the pointer: not the next way, but a message.
            try {
                grabber.Photograph();
                QFAIL("a refusal gave no message");
            } catch (const jostl::ScreenPhotographError& e) {
                // A refusal becomes a message naming the granted program, not a null picture.
                QVERIFY2(QString(e.what()).contains("On KDE Plasma only the installed /nonexistent/jostl"), e.what());
            }
            return;
        }
        const QImage shot = grabber.Photograph();
        QCOMPARE(!shot.isNull(), picture);
        // The call must ask for no cursor and native resolution.
        QCOMPARE(kwin.options.value("include-cursor"), QVariant(false));
        QCOMPARE(kwin.options.value("native-resolution"), QVariant(true));
        if (picture) {
            QCOMPARE(shot.size(), QSize(40, 30));
            QCOMPARE(shot.format(), QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shot.pixelColor(3, 4), QColor(Qt::yellow));
            // The transparent fill comes back opaque.
            QCOMPARE(shot.pixelColor(0, 0).alpha(), 255);
        }
    }

    // A joke is usually a renamed copy, which KWin never grants: refused, the
    // copy becomes the granted program (the same process) under the joke's
    // own path. Run for real: the probe, KWin's photograph alone, started
    // as a copy of itself or as itself.
    void aRenamedCopyHandsItselfOver_data() {
        QTest::addColumn<bool>("copy");        // started as the renamed copy
        QTest::addColumn<bool>("installed");   // the granted program is there
        QTest::addColumn<QString>("index");    // "": KWin grants at once; "stale": only once rebuilt; "late": only
                                               // 0.6 s after that; "hangs": the builder never ends; "none": never
        QTest::addColumn<QString>("calls");    // who asked KWin, in order: c(opy) or g(ranted), + granted, - refused
        QTest::addColumn<QString>("outcome");  // "picture", or the message's words after "may do so, and "
        QTest::newRow("the granted program itself") << false << true << "" << "^g\\+$" << "picture";
        QTest::newRow("a renamed copy") << true << true << "" << "^c- g\\+$" << "picture";
        QTest::newRow("a copy, nothing installed")
            << true << false << "" << "^c-$" << "it is not installed: install the jostl package, then make the joke a "
                                                 "link to it (ln -s %1 ~/bin/Gotcha).";
        QTest::newRow("a copy, KDE's index not yet rebuilt") << true << true << "stale" << "^c- g- g\\+$" << "picture";
        QTest::newRow("a copy, KWin honours the new index a moment later")
            << true << true << "late" << "^c- g- (g- )+g\\+$" << "picture";
        QTest::newRow("a copy, the granted program refused too")
            << true << true << "none" << "^c- g-$" << "KDE has not listed it yet: log out and back in, then start Gotcha again.";
        // The caller's own X server as the display: KWin is never asked, nothing is drawn there.
        QTest::newRow("the granted program on a display not KWin's")
            << false << true << "elsewhere" << "^$" << "elsewhere";
        QTest::newRow("the index builder hangs")
            << false << true << "hangs" << "^g-$" << "KDE has not listed it yet: log out and back in, then start Gotcha again.";
    }
    void aRenamedCopyHandsItselfOver() {
        QFETCH(bool, copy);
        QFETCH(bool, installed);
        QFETCH(QString, index);
        QFETCH(QString, calls);
        QFETCH(QString, outcome);
        if (!serviceBus_) QSKIP("no dbus-daemon: no session bus to serve KWin on");
        // Everything is made inside a temporary directory removed at the end of the row.
        QTemporaryDir dir;
        // The granted program, and a joke made of it as a renamed copy.
        const QString granted = dir.filePath("usr-bin-jostl");
        const QString joke = dir.filePath("Gotcha");
        // KWIN_GRANT_PROBE comes from the build: the probe is copied twice, once as the granted
        // program and once as the joke.
        QVERIFY(QFile::copy(KWIN_GRANT_PROBE, granted));
        QVERIFY(QFile::copy(KWIN_GRANT_PROBE, joke));
        // Where the program is not installed, the probe is given a path with no file.
        const QString grantedArg = installed ? granted : dir.filePath("not-installed");
        // A tool of the test's own as KDE's index builder, where there is one.
        const QString tools = dir.filePath("bin");
        QVERIFY(QDir().mkpath(tools));
        const QString rebuilt = dir.filePath("index-rebuilt");
        // Only these rows get an index builder. PATH holds only `tools`, so the other rows find
        // none.
        if (index == "stale" || index == "late" || index == "hangs") {
            QFile builder(tools + "/kbuildsycoca5");
            QVERIFY(builder.open(QIODevice::WriteOnly));
            // The hanging builder sleeps 60 s; the others create the rebuilt file and exit.
            builder.write(index == "hangs" ? QByteArray("#!/bin/sh\nexec /bin/sleep 60\n")
                                           : "#!/bin/sh\n: > '" + rebuilt.toUtf8() + "'\n");
            builder.close();
            QVERIFY(builder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        FakeKWin kwin;
        // Canonical, since the /proc link gives the resolved path.
        kwin.granted = QFileInfo(granted).canonicalFilePath();
        if (index == "stale" || index == "late") kwin.index = rebuilt;
        if (index == "late") kwin.honourAfterMs = 600;
        // "/nowhere" matches no executable, so every call is refused.
        if (index == "none" || index == "hangs") kwin.granted = "/nowhere";
        QVERIFY(serviceBus_->registerVirtualObject("/org/kde/KWin/ScreenShot2", &kwin));
        QVERIFY(serviceBus_->registerService("org.kde.KWin.ScreenShot2"));
        auto unserve = qScopeGuard([&] {
            serviceBus_->unregisterService("org.kde.KWin.ScreenShot2");
            serviceBus_->unregisterObject("/org/kde/KWin/ScreenShot2");
        });

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
        env.insert("PATH", tools);
        QStringList args{grantedArg};
        // On the caller's own X display, started with the "gui" argument.
        if (index == "elsewhere") {
            if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("no X display of the test's own");
            env.insert("QT_QPA_PLATFORM", "xcb");
            args << "gui";
        }
        probe.setProcessEnvironment(env);
        // The granted program itself is started as a link named after the joke.
        if (!copy) QVERIFY(QDir().mkpath(dir.filePath("link")) && QFile::link(granted, dir.filePath("link/Gotcha")));
        const QString started = copy ? joke : dir.filePath("link/Gotcha");
        QElapsedTimer took;
        took.start();
        probe.start(started, args);
        QVERIFY(probe.waitForStarted());
        // Kept to check that every call came from this one process.
        const qint64 pid = probe.processId();
        // The fake KWin answers on this thread: the loop runs meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(probe.state() == QProcess::NotRunning, 30000);
        // However the index builder behaves, the answer comes within seconds.
        QVERIFY2(took.elapsed() < 12000, qPrintable(QString::number(took.elapsed())));
        const QString said = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        // The joke's own path throughout, whichever program runs it.
        const QString lead = "message: This desktop does not let programs photograph the screen. On KDE Plasma ";
        // The expected line: a picture, the other-display message, or the not-granted message with
        // the granted path filled in where %1 appears.
        const QString expected = outcome == "picture"     ? "picture (not dumpable)"
                                 : outcome == "elsewhere" ? lead + "the picture is shown only on the display of "
                                                                   "KWin's own session, and this display is another."
                                                          : lead + "only the installed " + grantedArg + " may do so, and " +
                                                                outcome.arg(grantedArg);
        // The probe prints the path it was started as, then the outcome.
        QCOMPARE(said, started + " " + expected);
        QStringList who;
        for (const FakeKWin::Call& c : kwin.calls) {
            // One process throughout: the hand-over is an exec, no second program.
            QCOMPARE(qint64(c.pid), pid);
            // Each caller is named c for the copy, g for the granted program, or ? with the
            // executable's path.
            const QString as = c.exe == QFileInfo(joke).canonicalFilePath()      ? "c"
                               : c.exe == QFileInfo(granted).canonicalFilePath() ? "g"
                                                                                 : "?" + c.exe;
            who << as + (c.granted ? "+" : "-");
        }
        // The callers in order must match the row's pattern, such as "c- g+" for a refused copy
        // handing over.
        QVERIFY2(QRegularExpression(calls).match(who.join(' ')).hasMatch(), qPrintable(who.join(' ')));
    }

private:
    // Holds XDG_RUNTIME_DIR for the whole run.
    QTemporaryDir runtime_;
    // The private dbus-daemon process.
    QProcess bus_;
    QString busAddress_;
    // Null when no bus started.
    std::unique_ptr<QDBusConnection> serviceBus_, callerBus_;
};

QTEST_MAIN(DesktopPhotographTest)
#include "DesktopPhotographTest.moc"
