// The designed face names and the fallback of a face that is not installed.
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "forms/DesignedFonts.h"

namespace {

QFontInfo Resolved(const char* family, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPointSize(8);
    font.setBold(bold);
    return QFontInfo(font);
}

}  // namespace

// Each test runs in a process of its own: substitutions last for the process.
// Wine's Tahoma Bold is no heavier than its regular face: bold is the
// regular face emboldened.
TEST(DesignedFonts, DesignedNamesStandForWinesTahomaInBothWeights) {
    LoadDesignedFonts();
    for (const char* name : {"MS Sans Serif", "MS San Serif", "MS Shell Dlg"}) {
        for (const bool bold : {false, true}) {
            const QFontInfo info = Resolved(name, bold);
            EXPECT_EQ(info.family(), QStringLiteral("Tahoma")) << name;
            EXPECT_EQ(info.styleName(), QStringLiteral("Regular")) << name;
            EXPECT_EQ(info.bold(), bold) << name;
        }
        EXPECT_EQ(InstalledFamilyOr(QString::fromLatin1(name), QStringLiteral("Window")), QString::fromLatin1(name));
    }
    EXPECT_EQ(InstalledFamilyOr(QStringLiteral("DejaVu Sans"), QStringLiteral("Window")), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(InstalledFamilyOr(QStringLiteral("No Such Face Anywhere"), QStringLiteral("Window")),
              QStringLiteral("Window"));
    EXPECT_EQ(InstalledFamilyOr(QString(), QStringLiteral("Window")), QStringLiteral("Window"));
}

TEST(DesignedFonts, WithoutTheFacesTheNamesAreNotInstalled) {
    QTemporaryDir empty;
    LoadDesignedFonts(empty.path());
    EXPECT_TRUE(QFont::substitutes(QStringLiteral("MS San Serif")).isEmpty());
    EXPECT_EQ(InstalledFamilyOr(QStringLiteral("MS San Serif"), QStringLiteral("Window")), QStringLiteral("Window"));
}
