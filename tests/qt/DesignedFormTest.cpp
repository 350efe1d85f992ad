// The four windows as Qt makes them from their descriptions.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "forms/DesignedForm.h"
#include "forms/LineLabel.h"
#include "forms/SystemLook.h"

using namespace jostl;

namespace {

// All four forms, so each test below covers every design.
constexpr Form kAllForms[] = {Form::Dialog, Form::Backdrop, Form::Editor, Form::Title};

// Converts using the view's size, so no terminating null is needed.
QString Qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// True when the widget is of the class its kind is made as: labels are TLineLabel, the other kinds
// standard Qt widgets; a kind matching no case gives false.
bool MadeAs(const QWidget* w, ControlKind kind) {
    switch (kind) {
        case ControlKind::Label: return qobject_cast<const TLineLabel*>(w);
        case ControlKind::Button: return qobject_cast<const QPushButton*>(w);
        case ControlKind::Edit: return qobject_cast<const QLineEdit*>(w);
        case ControlKind::CheckBox: return qobject_cast<const QCheckBox*>(w);
    }
    return false;
}

// Text of a label, an edit or any button, check boxes included through QAbstractButton; any other
// widget gives an empty string.
QString TextOf(const QWidget* w) {
    if (auto* label = qobject_cast<const TLineLabel*>(w)) return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    return {};
}

}  // namespace

TEST(DesignedForm, EveryControlAsDescribed) {
    for (Form f : kAllForms) {
        QWidget window;
        // DesignedForm builds every control as a child of `window`, which lives for the loop
        // iteration along with `form`.
        DesignedForm form(window, f);
        for (const ControlDesign& d : DesignOf(f).controls) {
            SCOPED_TRACE(std::string(d.name));
            const QWidget* w = form.Control(d.id);
            EXPECT_EQ(w->parentWidget(), &window);
            // IdOf maps a widget back to its design id; for a widget that is not a control, such
            // as the window, it gives nullopt.
            EXPECT_EQ(form.IdOf(w), d.id);
            EXPECT_EQ(w->objectName(), Qs(d.name));
            EXPECT_TRUE(MadeAs(w, d.kind));
            EXPECT_EQ(w->geometry(), QRect(d.bounds.left, d.bounds.top, d.bounds.width, d.bounds.height));
            EXPECT_EQ(TextOf(w), Qs(d.text));
            EXPECT_EQ(w->toolTip(), d.hintShown ? Qs(d.hint) : QString());  // a hint not shown is no tooltip
            EXPECT_EQ(w->isEnabled(), d.enabled);
            EXPECT_EQ(w->isHidden(), !d.visible);
            if (auto* box = qobject_cast<const QCheckBox*>(w)) EXPECT_EQ(box->isChecked(), d.checked);
            if (auto* button = qobject_cast<const QPushButton*>(w)) EXPECT_EQ(button->isDefault(), d.isDefault);
            if (auto* edit = qobject_cast<const QLineEdit*>(w)) EXPECT_EQ(edit->hasFrame(), d.border);
            // A negative tabOrder marks a control that is no tab stop, so it must lack Tab focus;
            // any other value must have it.
            EXPECT_EQ(bool(w->focusPolicy() & Qt::TabFocus), d.tabOrder >= 0);
        }
        EXPECT_EQ(form.IdOf(&window), std::nullopt);
    }
}

TEST(DesignedForm, TheFirstListedLiesOnTopAndTabRunsInTheDesignedOrder) {
    for (Form f : kAllForms) {
        SCOPED_TRACE(std::string(DesignOf(f).className));
        QWidget window;
        DesignedForm form(window, f);
        const auto& controls = DesignOf(f).controls;
        // Qt's children are listed bottom first.
        QStringList stacked, designed, tabbed, stops;
        // Prepending reverses Qt's bottom-first list, so the top-most child comes first, as in the
        // design.
        for (const QObject* child : window.children()) stacked.prepend(child->objectName());
        for (const ControlDesign& d : controls) designed << Qs(d.name);
        EXPECT_EQ(stacked, designed);

        std::vector<const ControlDesign*> inOrder;
        for (const ControlDesign& d : controls) {
            if (d.tabOrder >= 0) inOrder.push_back(&d);
        }
        // Sorted by tabOrder, the tab stops give the order Tab should follow.
        std::ranges::sort(inOrder, {}, &ControlDesign::tabOrder);
        for (const ControlDesign* d : inOrder) stops << Qs(d->name);
        // A form without tab stops has no chain to walk.
        if (stops.isEmpty()) continue;
        // Around the focus chain once, from the first stop.
        QWidget* first = form.Control(inOrder.front()->id);
        QWidget* w = first;
        // Walks nextInFocusChain once around from the first stop, keeping only widgets that take
        // Tab focus, since the chain also passes other widgets.
        do {
            if (w->focusPolicy() & Qt::TabFocus) tabbed << w->objectName();
            w = w->nextInFocusChain();
        } while (w != first);
        EXPECT_EQ(tabbed, stops);
    }
}

TEST(DesignedForm, WindowsTakeTheirFrameSizeAndCaption) {
    struct Row {
        Form form;
        bool frameless, closeBox, fixed;
    };
    // One row per form: only Backdrop is frameless, only Editor has a close box, and only Title is
    // fixed in size.
    const Row rows[] = {
        {Form::Dialog, false, false, false},
        {Form::Backdrop, true, false, false},
        {Form::Editor, false, true, false},
        {Form::Title, false, false, true},
    };
    for (const Row& r : rows) {
        const FormDesign& design = DesignOf(r.form);
        SCOPED_TRACE(std::string(design.className));
        QWidget window;
        DesignedForm form(window, r.form);
        EXPECT_EQ(window.objectName(), Qs(design.className));
        EXPECT_EQ(window.size(), QSize(design.size.width, design.size.height));
        // A fixed size is a minimum equal to the maximum.
        EXPECT_EQ(window.minimumSize() == window.maximumSize(), r.fixed);
        EXPECT_EQ(window.windowTitle(), Qs(design.caption));
        EXPECT_EQ(bool(window.windowFlags() & Qt::FramelessWindowHint), r.frameless);
        EXPECT_EQ(bool(window.windowFlags() & Qt::WindowCloseButtonHint), r.closeBox);
        // No form has minimise or maximise buttons.
        EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    }
}

// Looks: the window's font and colour, a control's own font, and the font
// kept through a control's changes of look (Qt drops an inherited font when
// a control's style sheet changes).
TEST(DesignedForm, LooksAsDesignedAndKeptThroughChanges) {
    // Both ways of applying the fonts must give the same looks.
    for (auto fonts : {DesignedForm::Fonts::Direct, DesignedForm::Fonts::InStyleSheets}) {
        SCOPED_TRACE(int(fonts));
        QWidget window;
        DesignedForm form(window, Form::Editor);
        form.ApplyLooks(fonts);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.palette().color(QPalette::Window), SystemColor(SystemColour::BtnFace));
        QWidget* edit = form.Control(editor::eFirst);
        // Sinks, flattens and sinks again, changing the colour each time; after every change the
        // edit must keep its 11-pixel MS Sans Serif.
        for (bool sunken : {true, false, true}) {
            SetCtl3D(edit, sunken);
            SetColor(edit, sunken ? SystemColour::InfoBk : SystemColour::BtnFace);
            EXPECT_EQ(edit->font().pixelSize(), 11);
            EXPECT_EQ(edit->font().family(), "MS Sans Serif");
        }
        EXPECT_TRUE(form.Control(editor::bSave)->font().bold());
        EXPECT_EQ(form.Control(editor::bTitle)->font().pixelSize(), 8);
        EXPECT_EQ(form.Control(editor::eCaption(0))->font().pixelSize(), 11);
    }
}
