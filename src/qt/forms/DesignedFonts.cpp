#include "forms/DesignedFonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>

#include "base/StartupMarks.h"

namespace {

// Tahoma. Its 8-point widths come closest to the designed face: the 26
// capitals and 26 small letters take 313 pixels against 323 in Wine's bitmap
// "MS Sans Serif" (DejaVu Sans: 353). That bitmap face itself is left out: it
// offers one 13-pixel strike in one style, whatever size or style a joke asks
// for.
constexpr const char* kRegularFile = "tahoma.ttf";
// Its bold only where it is bolder: Wine's has the regular face's stems (15
// pixels at 300 dpi, where DejaVu Sans Bold has 29), and without a bold face
// the font engine emboldens the regular one, as Windows does its bitmap face.
constexpr const char* kBoldFile = "tahomabd.ttf";

// The width of a small l at 100 pixels: a plain stem in a sans-serif face.
qreal StemWidth(const QString& path) {
    const QRawFont font(path, 100);
    const QList<quint32> glyphs = font.isValid() ? font.glyphIndexesForString(QStringLiteral("l")) : QList<quint32>();
    return glyphs.isEmpty() ? 0 : font.pathForGlyph(glyphs.first()).boundingRect().width();
}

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
    const QString regular = QDir(directory).filePath(QLatin1String(kRegularFile));
    const int id = QFile::exists(regular) ? QFontDatabase::addApplicationFont(regular) : -1;
    if (id >= 0) {
        family = QFontDatabase::applicationFontFamilies(id).value(0);
        const QString bold = QDir(directory).filePath(QLatin1String(kBoldFile));
        // A bold face a fifth heavier than the regular is visibly bold.
        if (QFile::exists(bold) && StemWidth(bold) > 1.2 * StemWidth(regular)) QFontDatabase::addApplicationFont(bold);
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
