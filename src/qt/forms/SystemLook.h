#pragma once
// The designed system colours as this toolkit's palette colours, and the
// looks that need a style sheet: a control's background and text colour and
// the 3-D look of edits. A control carries its look as the dynamic properties
// "color" and "fontColor" (the colours' design names, "clBtnFace", ...),
// "ctl3D" and "designedStyleSheet" (its font); ApplyLook turns them into its
// palette or style sheet.
#include <QColor>
#include <QString>

#include "forms/FormDesign.h"

class QWidget;

// The palette colour a system colour stands for; invalid for the kind's own.
QColor SystemColor(jostl::SystemColour colour);

// Records a control's designed look in its properties, without applying it:
// only where it departs from the kind's own look.
void SetDesignedLook(QWidget* control, const jostl::ControlDesign& design);
void SetDesignedColour(QWidget* window, jostl::SystemColour colour);

// A window's designed font as a style sheet rule; with `inherited`, only the
// parts in which a control's font differs from its window's.
QString FontRule(const jostl::FontDesign& font, const jostl::FontDesign* inherited = nullptr);

// Applies the look properties: to the palette of a window or of a control
// that fills its own background, else as the control's style sheet. Call
// again after changing them.
void ApplyLook(QWidget* control);

// Changes one look property and applies it.
void SetColor(QWidget* control, jostl::SystemColour colour);
void SetCtl3D(QWidget* control, bool on);
