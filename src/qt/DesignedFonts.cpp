#include "DesignedFonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

#include "base/StartupMarks.h"

namespace {

// Tahoma, regular and bold. Its 8-point widths come closest to the designed
// face: the 26 capitals and 26 small letters take 313 pixels against 323 in
// Wine's bitmap "MS Sans Serif" (DejaVu Sans: 353). That bitmap face itself is
// left out: it offers one 13-pixel strike in one style, whatever size or style
// a joke asks for.
constexpr const char* kFaceFiles[] = {"tahoma.ttf", "tahomabd.ttf"};

constexpr const char* kDesignedNames[] = {"MS Sans Serif", "MS San Serif", "MS Shell Dlg"};

// Whether a face is installed or stands for an installed one, asked of the
// font database once a name: each question resolves the name's aliases
// through fontconfig, and a joke's seven lines mostly name one face.
QHash<QString, bool>& Known() {
    static QHash<QString, bool> known;
    return known;
}

bool IsInstalled(const QString& family) {
    if (QFontDatabase::hasFamily(family)) return true;
    const QStringList substitutes = QFont::substitutes(family);
    for (const QString& s : substitutes) {
        if (QFontDatabase::hasFamily(s)) return true;
    }
    return false;
}

}  // namespace

void LoadDesignedFonts(const QString& directory) {
    Known().clear();  // new faces and names
    QString family;
    for (const char* file : kFaceFiles) {
        const QString path = QDir(directory).filePath(QLatin1String(file));
        if (!QFile::exists(path)) continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0 && family.isEmpty()) family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    if (!family.isEmpty()) {
        for (const char* name : kDesignedNames) {
            QFont::insertSubstitution(QLatin1String(name), family);
            Known().insert(QLatin1String(name), true);  // the face just loaded
        }
    }
    startup_marks::Mark("fonts");
}

QString InstalledFamilyOr(const QString& family, const QString& windowFamily) {
    const auto known = Known().constFind(family);
    const bool installed = known != Known().cend() ? *known : *Known().insert(family, IsInstalled(family));
    return installed ? family : windowFamily;
}
