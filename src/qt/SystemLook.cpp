#include "SystemLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

QColor SystemColor(const QString& name) {
    const QPalette palette = QApplication::palette();
    if (name == QLatin1String("clBtnFace")) return palette.color(QPalette::Button);
    if (name == QLatin1String("clInfoBk")) return palette.color(QPalette::ToolTipBase);
    // A scroll bar's track: a grey between the button face and its shadow.
    if (name == QLatin1String("clScrollBar")) return palette.color(QPalette::Mid);
    // Text of an inactive title bar: a muted grey.
    if (name == QLatin1String("clInactiveCaption")) return palette.color(QPalette::Dark);
    return {};
}

void ApplyLook(QWidget* w) {
    const QColor background = SystemColor(w->property("color").toString());
    const QColor text = SystemColor(w->property("fontColor").toString());

    if (w->isWindow()) {
        // A window's own sheet would reach every child; its background goes in the palette.
        if (background.isValid()) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, background);
            w->setPalette(p);
        }
        return;
    }

    // Leaf controls: the designed sheet (fonts) plus the look, kept apart so the
    // look can be applied again.
    QVariant designed = w->property("designedStyleSheet");
    if (!designed.isValid()) {
        designed = w->styleSheet();
        w->setProperty("designedStyleSheet", designed);
    }
    QString sheet = designed.toString();
    if (background.isValid()) sheet += QStringLiteral(" background-color: %1;").arg(background.name());
    if (text.isValid()) sheet += QStringLiteral(" color: %1;").arg(text.name());
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (edit && (!edit->hasFrame() || w->property("ctl3D").isValid())) {
        const QPalette p = QApplication::palette();
        if (!edit->hasFrame())
            sheet += QStringLiteral(" border: none;");
        else if (w->property("ctl3D").toBool())
            sheet += QStringLiteral(" border: 2px inset %1;").arg(p.color(QPalette::Mid).name());  // sunken
        else
            sheet += QStringLiteral(" border: 1px solid %1;").arg(p.color(QPalette::Shadow).name());  // flat
    }
    if (sheet != w->styleSheet()) w->setStyleSheet(sheet);
}

void SetColor(QWidget* w, const char* systemColor) {
    w->setProperty("color", QString::fromLatin1(systemColor));
    ApplyLook(w);
}

void SetCtl3D(QWidget* w, bool on) {
    w->setProperty("ctl3D", on);
    ApplyLook(w);
}
