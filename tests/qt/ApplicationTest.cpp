#include "app/Application.h"
#include "process/SureEnd.h"

#include <QMessageBox>
#include <QTimer>

#include <unistd.h>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

class Throwing : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("Unable to write to joke.ini");
        return QObject::event(e);
    }
};

struct SeenBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs `action`, closing the message box it opens; tells what the box showed.
template <class Action>
SeenBox WithMessageBox(Action action) {
    SeenBox seen;
    QTimer::singleShot(0, [&seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = {box->windowTitle(), box->text(), box->icon()};
            box->accept();
        }
    });
    action();
    return seen;
}

}  // namespace

TEST(CentralErrorHandler, ShowsTheMessageCaptionedWithTheTitleAndGoesOn) {
    JostlApplication::SetTitle("Brain Test");
    Throwing target;
    const SeenBox seen = WithMessageBox([&] {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&target, &event);  // returns: the program goes on
    });
    EXPECT_EQ(seen.caption, "Brain Test");
    EXPECT_EQ(seen.text, "Unable to write to joke.ini.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);

    bool ok = true;
    const SeenBox stopped = WithMessageBox([&] { ok = JostlApplication::Guarded([] { throw std::runtime_error("Done."); }); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(stopped.text, "Done.");  // one full stop, not two
}

// Its work done, the program ends even where the toolkit's teardown hangs
// (a display connection's thread that never stops): here, for real, a
// process stuck for good after its end was asked for.
TEST(Application, EndsWhenTheTeardownHangs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EndWithin(std::chrono::milliseconds(100), 7);
            for (;;) pause();
        },
        testing::ExitedWithCode(7), "");
}
