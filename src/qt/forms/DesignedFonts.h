#pragma once
#include <QString>

// The windows are designed in "MS Sans Serif", and jokes name it (or its
// misspelling "MS San Serif"). Where Wine's free look-alike faces are
// installed they are loaded for this process only, and the designed names
// stand for the one whose widths come closest to the design's.
void LoadDesignedFonts(const QString& directory = QStringLiteral("/usr/share/wine/fonts"));

// The family a joke names when it is installed or stands for an installed
// one; otherwise the window's own family, as the dialog's platform falls back.
QString InstalledFamilyOr(const QString& family, const QString& windowFamily);
