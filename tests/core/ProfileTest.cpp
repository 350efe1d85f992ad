#include "Profile.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "LoadSettings.h"
#include "TempDir.h"

using namespace jostl;
namespace fs = std::filesystem;

namespace {

const char* const kFile =
    "[Application]\n"
    "Title=  Brain Test  \n"
    "Line1=\n"
    "Line3=   \n"
    "Line5=\"     Choose your answer carefully\"\n"
    "Line6='single'\n"
    "Line7=\"unbalanced\n"
    "key with blanks = a = b\n"
    "[BUTTONS]\n"
    "first=" "abcdefghijklmnopqrstuvwxyz0123\n"
    "Exit=NO\r\n"
    "[Font]\n"
    "Size1=0x0C\n"
    "Size2=12pt\n"
    "Size3=\n"
    "Size4=$10\n"
    "Size5=-7\n"
    "Size6=0x\n"
    "Size7=99999999999\n"
    "[Application]\n"
    "Line2=from a second section of the same name\n";

}  // namespace

TEST(ProfileRead, ValuesFollowTheFormatsRules) {
    const auto file = ProfileSnapshot::FromContent(kFile);
    struct Row { const char* section; const char* key; std::string expected; };
    const Row rows[] = {
        {"Application", "Title", "Brain Test"},                                // blanks trimmed
        {"application", "TITLE", "Brain Test"},                                // names without case
        {"Application", "Line1", ""},                                         // empty, not the default
        {"Application", "Line2", "DEFAULT"},                                  // only the first section counts
        {"Application", "Line3", ""},                                         // only blanks: empty
        {"Application", "Line4", "DEFAULT"},                                  // missing key
        {"Application", "Line5", "     Choose your answer carefully"},        // quotes keep blanks
        {"Application", "Line6", "single"},
        {"Application", "Line7", "\"unbalanced"},
        {"Application", "key with blanks", "a = b"},                          // text after the first "="
        {"Buttons", "First", "abcdefghijklmnopqrstuvwxyz0123"},
        {"Buttons", "Exit", "NO"},                                            // CRLF line
        {"Missing", "Title", "DEFAULT"},
    };
    for (const Row& r : rows) EXPECT_EQ(file.ReadText(r.section, r.key, "DEFAULT"), r.expected) << r.key;
}

TEST(ProfileRead, IntegersAreDecimalOrHexElseTheDefault) {
    const auto file = ProfileSnapshot::FromContent(kFile);
    const std::pair<const char*, std::int32_t> rows[] = {
        {"Size1", 12}, {"Size2", 8}, {"Size3", 8}, {"Size4", 16}, {"Size5", -7}, {"Size6", 8}, {"Size7", 8}, {"Size8", 8},
    };
    for (const auto& [key, value] : rows) EXPECT_EQ(file.ReadInteger("Font", key, 8), value) << key;
    EXPECT_EQ(profile::ParseInteger("0xFFFFFFFF"), -1);
    EXPECT_EQ(profile::ParseInteger("-2147483648"), INT32_MIN);
    EXPECT_EQ(profile::ParseInteger("2147483648"), std::nullopt);
    EXPECT_EQ(profile::ParseInteger(" 5"), std::nullopt);
}

TEST(ProfileRead, LongValuesNulBytesAndByteOrderMark) {
    const std::string longLine = "[A]\nK=" + std::string(5000, 'x') + "\nN=ab\0cd\n";
    const auto file = ProfileSnapshot::FromContent(longLine);
    EXPECT_EQ(file.ReadText("A", "K", "").size(), kValueLimit);
    EXPECT_EQ(file.ReadText("A", "N", ""), "ab");
    EXPECT_EQ(ProfileSnapshot::FromContent("\xEF\xBB\xBF[A]\nK=v\n").ReadText("A", "K", ""), "v");
    EXPECT_EQ(ProfileSnapshot::FromContent("[A]\nK=Gr\xFC\xDF" "e\n").ReadText("A", "K", ""), "Gr\xC3\xBC\xC3\x9F" "e");
}

TEST(ProfileWrite, EditsTouchOnlyTheirLine) {
    struct Row { const char* what; std::string before, section, key, value, after; };
    const Row rows[] = {
        {"replace in place", "[A]\nK=old\nL=1\n", "A", "K", "new", "[A]\nK=new\nL=1\n"},
        {"keeps the key's spelling and CRLF", "[a]\r\n k =old\r\n", "A", "K", "new", "[a]\r\n k =new\r\n"},
        {"append key at the end of its section", "[A]\nK=1\n\n[B]\nX=2\n", "A", "L", "v", "[A]\nK=1\nL=v\n\n[B]\nX=2\n"},
        {"append section", "[A]\nK=1\n", "B", "X", "2", "[A]\nK=1\n[B]\nX=2\n"},
        {"append after a last line without end", "[A]\nK=1", "B", "X", "2", "[A]\nK=1\n[B]\nX=2\n"},
        {"new file", "", "A", "K", "v", "[A]\nK=v\n"},
        {"a bare CR at the end is half a line end", "[A]\r\nK=1\r", "B", "X", "2", "[A]\r\nK=1\r\n[B]\r\nX=2\r\n"},
        {"new key keeps CRLF", "[A]\r\nK=1\r\n", "A", "L", "2", "[A]\r\nK=1\r\nL=2\r\n"},
        {"byte-order mark stays", "\xEF\xBB\xBF[A]\nK=1\n", "A", "K", "2", "\xEF\xBB\xBF[A]\nK=2\n"},
        {"comments survive", "; note\n[A]\n;K=x\nK=1 ; tail\n", "A", "K", "2", "; note\n[A]\n;K=x\nK=2\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(profile::ApplyWrite(r.before, r.section, r.key, r.value), r.after) << r.what;
}

TEST(ProfileWrite, EraseRemovesHeaderAndKeys) {
    EXPECT_EQ(profile::ApplyErase("[A]\nK=1\n[Buttons]\nExit=NO\nFirst=Yes\n[B]\nX=2\n", "buttons"), "[A]\nK=1\n[B]\nX=2\n");
    EXPECT_EQ(profile::ApplyErase("[A]\nK=1\n", "Missing"), "[A]\nK=1\n");
}

TEST(ProfileWrite, TextsReadBackAsTheyWereWritten) {
    const std::string texts[] = {
        "plain", "", "     five leading blanks", "trailing ", "\"quoted\"", "'single'", "\"", "\"half",
        "a = b", "  \"both\"  ", "[not a section]", "tab\tinside",
    };
    for (const std::string& text : texts) {
        const std::string content = profile::ApplyWrite("", "A", "K", profile::EncodeText(text));
        EXPECT_EQ(ProfileSnapshot::FromContent(content).ReadText("A", "K", "DEFAULT"), text) << content;
    }
    EXPECT_EQ(profile::EncodeText("plain"), "plain");  // other texts stay exactly as they are
    EXPECT_EQ(profile::EncodeText("two\nlines"), "two lines");
}

// Files as other editors leave them: CR-only line ends, stray CRs, and names
// in Windows-1252 (a file that is not UTF-8).
TEST(ProfileLineEndsAndEncodings, ReadWriteAndEraseKeepEveryLine) {
    const std::string grosse = "Gr\xC3\xB6\xC3\x9F" "e";  // "Größe" as the program names it
    struct Read { const char* what; std::string file, section, key, expected; };
    const Read reads[] = {
        {"CR-only file", "[s]\rk=v\rj=w\r", "s", "j", "w"},
        {"CR-only file, first key", "[s]\rk=v\rj=w\r", "s", "k", "v"},
        {"a stray CR ends its line", "[s]\nk=old\rj=1\n", "s", "j", "1"},
        {"CR then CRLF are two line ends", "[s]\r\r\nk=v\r\n", "s", "k", "v"},
        {"Windows-1252 section", "[Gr\xF6\xDF" "e]\nk=1\n", grosse, "k", "1"},
        {"Windows-1252 key, any case", "[s]\nGR\xD6\xDF" "E=2\n", "s", grosse, "2"},
    };
    for (const Read& r : reads)
        EXPECT_EQ(ProfileSnapshot::FromContent(r.file).ReadText(r.section, r.key, "DEFAULT"), r.expected) << r.what;

    struct Write { const char* what; std::string before, section, key, value, after; };
    const Write writes[] = {
        {"replacing keeps what follows a stray CR", "[s]\nk=old\rj=1\n", "s", "k", "new", "[s]\nk=new\rj=1\n"},
        {"new key in a CR-only file", "[s]\rk=v\r", "s", "j", "w", "[s]\rk=v\rj=w\r"},
        {"new section in a CR-only file", "[s]\rk=v\r", "t", "x", "1", "[s]\rk=v\r[t]\rx=1\r"},
        {"a CR never swallows the LF of an empty line", "[a]\rk=1\r\n\n[b]\r", "a", "j", "2",
         "[a]\rk=1\r\nj=2\r\n\n[b]\r"},
        {"Windows-1252 section found and replaced", "[Gr\xF6\xDF" "e]\nk=1\n", grosse, "k", "2",
         "[Gr\xF6\xDF" "e]\nk=2\n"},
        {"new text goes in as Windows-1252", "[Gr\xF6\xDF" "e]\nk=1\n", grosse, "Ma\xC3\x9F", "s\xC3\xBC\xC3\x9F",
         "[Gr\xF6\xDF" "e]\nk=1\nMa\xDF=s\xFC\xDF\n"},
        {"a character Windows-1252 lacks stays UTF-8", "[\xF6]\nk=1\n", "\xC3\xB6", "k", "\xCE\xA9",
         "[\xF6]\nk=\xCE\xA9\n"},
        {"bytes that would read as other UTF-8 stay UTF-8", "[\xF6]\nk=1\n", "\xC3\xB6", "k", "\xC3\x83\xC2\xA9",
         "[\xF6]\nk=\xC3\x83\xC2\xA9\n"},
        {"a UTF-8 file gets UTF-8", "[a]\nk=1\n", grosse, "k", "1", "[a]\nk=1\n[" + grosse + "]\nk=1\n"},
    };
    for (const Write& w : writes) {
        const std::string after = profile::ApplyWrite(w.before, w.section, w.key, w.value);
        EXPECT_EQ(after, w.after) << w.what;
        EXPECT_EQ(ProfileSnapshot::FromContent(after).ReadText(w.section, w.key, "DEFAULT"), w.value) << w.what;
    }

    EXPECT_EQ(profile::ApplyErase("[a]\rk=1\r[b]\rj=2\r", "a"), "[b]\rj=2\r");
    EXPECT_EQ(profile::ApplyErase("[Gr\xF6\xDF" "e]\nk=1\n[b]\nj=2\n", "GR\xC3\x96\xC3\x9F" "E"), "[b]\nj=2\n");
}

class ProfileFileTest : public TempDirTest {};

TEST_F(ProfileFileTest, BareNamesLiveInTheProfileDirectoryFoundWithoutCase) {
    WriteText("JOSTL.ini", "Application", "Title", "T");
    EXPECT_TRUE(fs::exists(ProfileDir() + "/JOSTL.ini"));
    EXPECT_TRUE(ProfileExists("jostl.ini"));
    EXPECT_TRUE(ProfileExists("jostl.ini  "));  // trailing blanks disregarded
    EXPECT_EQ(ReadText("jostl.ini", "application", "title", ""), "T");
    WriteText("jostl.ini", "Application", "Title", "U");  // updates the file, no twin
    EXPECT_FALSE(fs::exists(ProfileDir() + "/jostl.ini"));
    EXPECT_EQ(ReadText("JOSTL.ini", "Application", "Title", ""), "U");
}

TEST_F(ProfileFileTest, MissingDirectoryOrBinaryFilesReadAsDefaults) {
    fs::create_directories(Path("adir.ini"));
    WriteFile(Path("binary.ini"), std::string("\0\xFF\x01[\n=\0\n", 8));
    for (const std::string& path : {Path("nothing.ini"), Path("adir.ini"), Path("binary.ini"), std::string("/dev/zero")})
        EXPECT_EQ(ReadText(path, "Application", "Title", "JOSTL"), "JOSTL") << path;
}

TEST_F(ProfileFileTest, AFailedWriteLeavesTheFileAsItWas) {
    // A path below a regular file can never be written, whoever runs the test.
    WriteFile(Path("plain"), "x");
    const std::string below = Path("plain/joke.ini");
    try {
        WriteText(below, "A", "K", "v");
        FAIL() << "no error";
    } catch (const ProfileWriteError& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + below).c_str());
    }
    fs::create_directories(Path("dir.ini"));
    EXPECT_THROW(WriteText(Path("dir.ini"), "A", "K", "v"), ProfileWriteError);
    EXPECT_THROW(EraseSection(Path("dir.ini"), "A"), ProfileWriteError);

}

TEST_F(ProfileFileTest, ReplacingKeepsPermissionsAndLinks) {
    const std::string target = Path("real.ini");
    WriteFile(target, "[A]\nK=1\n");
    chmod(target.c_str(), 0640);
    fs::create_symlink(target, Path("link.ini"));
    WriteText(Path("link.ini"), "A", "K", "2");
    EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
    EXPECT_EQ(ReadFile(target), "[A]\nK=2\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EraseSection(target, "A");
    EXPECT_EQ(ReadFile(target), "");
    EraseSection(Path("never.ini"), "A");  // erasing in no file creates none
    EXPECT_FALSE(fs::exists(Path("never.ini")));
}

class LoadSettingsTest : public TempDirTest {};

TEST_F(LoadSettingsTest, AMissingFileGivesTheDefaults) {
    JokeSettings s;
    s.ConfigMode = true;
    s.IniPath = "kept";
    LoadSettings(Path("none.ini"), s);
    EXPECT_EQ(s.Title, "JOSTL");
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(s.Lines[n - 1], "Line " + std::to_string(n));
    EXPECT_EQ(s.ExitCaption, "Quit");
    EXPECT_EQ(s.FirstCaption, "No");
    EXPECT_EQ(s.SecondCaption, "");
    EXPECT_EQ(s.ThirdCaption, "");
    EXPECT_EQ(s.RunCommand, "");
    for (const FontSlot& f : s.Fonts) {
        EXPECT_EQ(f.Name, "MS San Serif");
        EXPECT_EQ(f.Size, 8);
        EXPECT_EQ(f.Style.bits, 0);
    }
    EXPECT_TRUE(s.ConfigMode);
    EXPECT_EQ(s.IniPath, "kept");
}

TEST_F(LoadSettingsTest, FileValuesAreCutToTheFieldLimits) {
    WriteFile(Path("j.ini"),
              "[application]\nTITLE=" + std::string(300, 't') + "\nLine2=\n[BUTTONS]\nfirst=" + std::string(30, 'f') +
                  "\nSecond=Unsure\n[Exit]\nRun=xterm -e top\n[Font]\nStyle3=Bold Italic\nSize1=0x0C\nSize2=12pt\nName7=Courier\n");
    JokeSettings s;
    LoadSettings(Path("j.ini"), s);
    EXPECT_EQ(s.Title, std::string(255, 't'));
    EXPECT_EQ(s.Lines[0], "Line 1");
    EXPECT_EQ(s.Lines[1], "");
    EXPECT_EQ(s.FirstCaption, std::string(21, 'f'));
    EXPECT_EQ(s.SecondCaption, "Unsure");
    EXPECT_EQ(s.RunCommand, "xterm -e top");
    EXPECT_EQ(s.Fonts[2].Style.bits, FontStyleSet::Bold | FontStyleSet::Italic);
    EXPECT_EQ(s.Fonts[0].Size, 12);
    EXPECT_EQ(s.Fonts[1].Size, 8);
    EXPECT_EQ(s.Fonts[6].Name, "Courier");
}

TEST_F(LoadSettingsTest, ACommandThatDoesNotFitWholeIsNeverStartedCut) {
    // Cut at 255 characters, "rm -r <folder>/cache/old" would remove the folder.
    const std::string folder = "/home/jo/" + std::string(240, 'd');
    struct Row { std::string run, expected; };
    const Row rows[] = {
        {"/bin/rm -r " + folder + "/cache/old", ""},
        {std::string(255, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + "\xC3\xA9", std::string(254, 'x') + "\xC3\xA9"},  // 255 characters, 256 bytes
        {std::string(5000, 'x'), ""},
    };
    for (const Row& r : rows) {
        WriteFile(Path("j.ini"), "[Exit]\nRun=" + r.run + "\n");
        JokeSettings s;
        LoadSettings(Path("j.ini"), s);
        EXPECT_EQ(s.RunCommand, r.expected) << r.run.size();
    }
}
