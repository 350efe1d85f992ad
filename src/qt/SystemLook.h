#pragma once
// The designed looks of controls, named as the window resources name them:
// system colours ("clBtnFace", ...) and the 3-D look of edits. A control
// carries them as the dynamic properties "color", "fontColor" and "ctl3D".
#include <QColor>
#include <QString>

class QWidget;

// The palette colour a system colour name stands for; invalid for an unknown name.
QColor SystemColor(const QString& name);

// Applies the control's look properties. Call again after changing them.
void ApplyLook(QWidget* control);

// Changes one look property and applies it.
void SetColor(QWidget* control, const char* systemColor);
void SetCtl3D(QWidget* control, bool on);
