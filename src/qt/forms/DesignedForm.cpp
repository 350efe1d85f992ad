#include "forms/DesignedForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <algorithm>

#include "forms/LineLabel.h"
#include "forms/QtText.h"
#include "forms/SystemLook.h"
#include "x11/WindowDecorations.h"

using namespace jostl;

namespace {

// One maker per control kind.

QWidget* MakeLabel(const ControlDesign& d, QWidget* parent) {
    auto* label = new TLineLabel(parent);
    if (!d.text.empty()) label->setText(Qs(d.text));
    return label;
}

QWidget* MakeButton(const ControlDesign& d, QWidget* parent) {
    auto* button = new QPushButton(Qs(d.text), parent);
    if (d.isDefault) button->setDefault(true);
    // The cancel button: its window swallows Escape itself.
    return button;
}

QWidget* MakeEdit(const ControlDesign& d, QWidget* parent) {
    auto* edit = new QLineEdit(Qs(d.text), parent);
    if (!d.border) edit->setFrame(false);
    return edit;
}

QWidget* MakeCheckBox(const ControlDesign& d, QWidget* parent) {
    auto* box = new QCheckBox(parent);  // no caption
    box->setChecked(d.checked);
    return box;
}

QWidget* Make(const ControlDesign& d, QWidget* parent) {
    switch (d.kind) {
        case ControlKind::Label: return MakeLabel(d, parent);
        case ControlKind::Button: return MakeButton(d, parent);
        case ControlKind::Edit: return MakeEdit(d, parent);
        case ControlKind::CheckBox: return MakeCheckBox(d, parent);
    }
    return nullptr;
}

// What every kind takes alike.
void SetCommon(QWidget* w, const ControlDesign& d) {
    w->setObjectName(Qs(d.name));
    w->setGeometry(d.bounds.left, d.bounds.top, d.bounds.width, d.bounds.height);
    if (d.hintShown) w->setToolTip(Qs(d.hint));
    // A control that is no tab stop still takes the keyboard when clicked; a
    // line takes none.
    if (d.kind != ControlKind::Label) w->setFocusPolicy(d.tabOrder >= 0 ? Qt::StrongFocus : Qt::ClickFocus);
    if (!d.enabled) w->setEnabled(false);
    if (!d.visible) w->setVisible(false);
    SetDesignedLook(w, d);
}

Qt::WindowFlags FlagsOf(const FormDesign& d) {
    if (d.frame == FrameKind::None) return Qt::Window | Qt::FramelessWindowHint;
    const Qt::WindowFlags type = d.frame == FrameKind::Single ? Qt::Dialog : Qt::Window;
    if (d.closeBox) return type | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A caption bar without system menu, minimise, maximise or close box.
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

// The designed font; what it leaves open follows the application's.
QFont FontOf(const FontDesign& font) {
    QFont f;
    f.setFamilies({Qs(font.face)});
    f.setPixelSize(font.pixels);
    if (font.bold) f.setBold(true);
    return f;
}

}  // namespace

DesignedForm::DesignedForm(QWidget& window, Form form) : window_(window), design_(DesignOf(form)) {
    window.setObjectName(Qs(design_.className));
    window.setWindowFlags(FlagsOf(design_));
    const QSize size(design_.size.width, design_.size.height);
    // A fixed border keeps its size; an outer size loses the frame once the
    // window manager tells it.
    if (design_.frame == FrameKind::Single) window.setFixedSize(size);
    else window.resize(size);
    if (!design_.caption.empty()) window.setWindowTitle(Qs(design_.caption));
    SetDesignedColour(&window, design_.colour);

    controls_.reserve(design_.controls.size());
    for (const ControlDesign& d : design_.controls) {
        QWidget* w = Make(d, &window);
        SetCommon(w, d);
        controls_.push_back(w);
    }
    // Qt stacks a later child over an earlier one: raised from the last, the
    // first in the list ends on top.
    for (auto c = controls_.rbegin(); c != controls_.rend(); ++c) (*c)->raise();

    std::vector<const ControlDesign*> stops;
    for (const ControlDesign& d : design_.controls) {
        if (d.tabOrder >= 0) stops.push_back(&d);
    }
    std::ranges::sort(stops, {}, &ControlDesign::tabOrder);
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(Control(stops[i - 1]->id), Control(stops[i]->id));
}

std::optional<ControlId> DesignedForm::IdOf(const QObject* widget) const {
    const auto found = std::ranges::find(controls_, widget);
    if (found == controls_.end()) return std::nullopt;
    return ControlId{design_.form, std::uint8_t(found - controls_.begin())};
}

QWidget* DesignedForm::ActiveControl() const {
    return design_.activeControl < 0 ? nullptr : controls_[std::size_t(design_.activeControl)];
}

void DesignedForm::ApplyLooks(Fonts fonts) {
    if (fonts == Fonts::InStyleSheets) window_.setStyleSheet(FontRule(design_.font));
    else window_.setFont(FontOf(design_.font));
    ApplyLook(&window_);
    for (const ControlDesign& d : design_.controls) {
        QWidget* w = Control(d.id);
        // Each control's own font: one it only inherited would be lost to a
        // later change of its style sheet.
        if (fonts == Fonts::Direct) w->setFont(FontOf(d.font));
        else if (d.font != design_.font) w->setProperty("designedStyleSheet", FontRule(d.font, &design_.font));
        ApplyLook(w);
    }
}

void DesignedForm::AskForDecorations() {
    if (design_.frame != FrameKind::None && !design_.closeBox)
        ShowCaptionOnly(window_, design_.frame == FrameKind::Sizeable);
}
