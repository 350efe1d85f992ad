/*
 * One table links each design colour to its resource name and palette role. The Set functions only
 * write names or the ctl3D flag into dynamic properties. ApplyLook later reads them back and
 * resolves each name against the application palette. It sets the palette of windows and
 * self-filling widgets, and gives other controls a style sheet. SetColor and SetCtl3D do both
 * steps at once.
 */
#include "forms/SystemLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <iterator>

#include "forms/QtText.h"

using jostl::SystemColour;

namespace {

// One row of kColours: a design colour, the name stored in the properties, and the palette role it
// is read from.
struct Named {
    SystemColour colour;
    const char* name;  // as the window resources name it
    QPalette::ColorRole role;
};

// The one map from the design's system colours to the palette's.
constexpr Named kColours[] = {
    {SystemColour::BtnFace, "clBtnFace", QPalette::Button},
    {SystemColour::WindowText, "clWindowText", QPalette::WindowText},
    // A scroll bar's track: a grey between the button face and its shadow.
    {SystemColour::ScrollBar, "clScrollBar", QPalette::Mid},
    {SystemColour::InfoBk, "clInfoBk", QPalette::ToolTipBase},
    // Text of an inactive title bar: a muted grey.
    {SystemColour::InactiveCaption, "clInactiveCaption", QPalette::Dark},
};

// A linear search of kColours; null for a colour without a row.
const Named* ByColour(SystemColour colour) {
    for (const Named& n : kColours) {
        if (n.colour == colour) return &n;
    }
    return nullptr;
}

// Properties hold names rather than colours, so the palette is read at apply time. An unset
// property or an unknown name gives an invalid QColor, which ApplyLook treats as no change.
QColor ColorNamed(const QVariant& name) {
    if (!name.isValid()) return {};
    for (const Named& n : kColours) {
        if (name.toString() == QLatin1String(n.name)) return QApplication::palette().color(n.role);
    }
    return {};
}

void SetColourProperty(QWidget* w, const char* property, SystemColour colour) {
    // A colour without a row writes nothing, so any earlier value of the property stays.
    if (const Named* n = ByColour(colour)) w->setProperty(property, QString::fromLatin1(n->name));
}

}  // namespace

QColor SystemColor(SystemColour colour) {
    const Named* n = ByColour(colour);
    return n ? QApplication::palette().color(n->role) : QColor();
}

void SetDesignedLook(QWidget* w, const jostl::ControlDesign& d) {
    SetColourProperty(w, "color", d.colour);
    SetColourProperty(w, "fontColor", d.textColour);
    // A bordered edit's own frame is the sunken 3-D look.
    if (d.kind == jostl::ControlKind::Edit && d.border && !d.ctl3D) w->setProperty("ctl3D", false);
}

void SetDesignedColour(QWidget* window, SystemColour colour) { SetColourProperty(window, "color", colour); }

QString FontRule(const jostl::FontDesign& font, const jostl::FontDesign* inherited) {
    // Without inherited, the result is one shorthand rule: bold, 13 pixels and face F give font:
    // bold 13px "F";.
    if (!inherited)
        return QStringLiteral("font: %1%2px \"%3\";")
            .arg(font.bold ? QStringLiteral("bold ") : QString())
            .arg(font.pixels)
            .arg(Qs(font.face));
    // With inherited, only the differing parts are written. The same face and size, bold where the
    // window is not, gives just font-weight: bold;. Identical fonts give an empty string.
    QStringList rules;
    if (font.face != inherited->face) rules << QStringLiteral("font-family: \"%1\";").arg(Qs(font.face));
    if (font.pixels != inherited->pixels) rules << QStringLiteral("font-size: %1px;").arg(font.pixels);
    if (font.bold != inherited->bold) rules << (font.bold ? QStringLiteral("font-weight: bold;") : QStringLiteral("font-weight: normal;"));
    return rules.join(QLatin1Char(' '));
}

void ApplyLook(QWidget* w) {
    const QColor background = ColorNamed(w->property("color"));
    const QColor text = ColorNamed(w->property("fontColor"));

    // A window's own sheet would reach every child, and a control that fills
    // its own background paints from its palette: their colours go there.
    if (w->isWindow() || w->autoFillBackground()) {
        if (!background.isValid() && !text.isValid()) return;
        QPalette p = w->palette();
        if (background.isValid()) p.setColor(QPalette::Window, background);
        if (text.isValid()) p.setColor(QPalette::WindowText, text);
        w->setPalette(p);
        return;
    }

    // The sheet is rebuilt from the stored font rule on each call, so repeated calls do not pile
    // up rules.
    QString sheet = w->property("designedStyleSheet").toString();
    if (background.isValid()) sheet += QStringLiteral(" background-color: %1;").arg(background.name());
    if (text.isValid()) sheet += QStringLiteral(" color: %1;").arg(text.name());
    auto* edit = qobject_cast<QLineEdit*>(w);
    // An edit gets a border rule only when it is frameless or when ctl3D was set at all. A framed
    // edit without the property keeps the style's own frame.
    if (edit && (!edit->hasFrame() || w->property("ctl3D").isValid())) {
        const QPalette p = QApplication::palette();
        if (!edit->hasFrame())
            sheet += QStringLiteral(" border: none;");
        else if (w->property("ctl3D").toBool())
            sheet += QStringLiteral(" border: 2px inset %1;").arg(p.color(QPalette::Mid).name());  // sunken
        else
            sheet += QStringLiteral(" border: 1px solid %1;").arg(p.color(QPalette::Shadow).name());  // flat
    }
    // Setting a style sheet re-polishes the widget, so an unchanged sheet is not set again.
    if (sheet != w->styleSheet()) w->setStyleSheet(sheet);
}

void SetColor(QWidget* w, SystemColour colour) {
    SetColourProperty(w, "color", colour);
    ApplyLook(w);
}

void SetCtl3D(QWidget* w, bool on) {
    w->setProperty("ctl3D", on);
    ApplyLook(w);
}
