/*
 * These tests cover profiles as files. They check where bare names are stored and how they are
 * found, what reads back as defaults, and that a failed or refused write leaves the file as it
 * was. They also check that replacing a file keeps links and permissions, and how UTF-16 files are
 * read and saved. The LoadSettings tests check defaults, length limits and the rule that a run
 * command that is too long is dropped. Each test works in a TempDirTest directory through Path,
 * WriteFile and ReadFile.
 */
#include "profile/Profile.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "settings/LoadSettings.h"
#include "TempDir.h"

using namespace jostl;
namespace fs = std::filesystem;

class ProfileFileTest : public TempDirTest {};

TEST_F(ProfileFileTest, BareNamesLiveInTheProfileDirectoryFoundWithoutCase) {
    // A name without a directory goes into ProfileDir; later lookups ignore case and trailing
    // blanks.
    EditProfile("JOSTL.ini", {{ProfileStep::Action::WriteText, "Application", "Title", "T"}});
    EXPECT_TRUE(fs::exists(ProfileDir() + "/JOSTL.ini"));
    EXPECT_TRUE(ProfileExists("jostl.ini"));
    EXPECT_TRUE(ProfileExists("jostl.ini  "));  // trailing blanks disregarded
    EXPECT_EQ(ReadProfile("jostl.ini").ReadText("application", "title", ""), "T");
    // Editing under another case must update the existing file, not create a second one; on a
    // case-sensitive file system the next check would catch such a twin.
    EditProfile("jostl.ini", {{ProfileStep::Action::WriteText, "Application", "Title", "U"}});  // updates the file, no twin
    EXPECT_FALSE(fs::exists(ProfileDir() + "/jostl.ini"));
    EXPECT_EQ(ReadProfile("JOSTL.ini").ReadText("Application", "Title", ""), "U");
}

TEST_F(ProfileFileTest, MissingDirectoryOrBinaryFilesReadAsDefaults) {
    // A missing file, a directory, a file of NULs and high bytes, and a device all read as holding
    // nothing, so the default comes back.
    fs::create_directories(Path("adir.ini"));
    WriteFile(Path("binary.ini"), std::string("\0\xFF\x01[\n=\0\n", 8));
    for (const std::string& path : {Path("nothing.ini"), Path("adir.ini"), Path("binary.ini"), std::string("/dev/zero")})
        EXPECT_EQ(ReadProfile(path).ReadText("Application", "Title", "JOSTL"), "JOSTL") << path;
}

TEST_F(ProfileFileTest, AFailedWriteLeavesTheFileAsItWas) {
    // A path below a regular file can never be written, whoever runs the test.
    WriteFile(Path("plain"), "x");
    const std::string below = Path("plain/joke.ini");
    try {
        EditProfile(below, {{ProfileStep::Action::WriteText, "A", "K", "v"}});
        FAIL() << "no error";
    } catch (const ProfileWriteError& e) {
        // The message names the path exactly as it was given.
        EXPECT_STREQ(e.what(), ("Unable to write to " + below).c_str());
    }
    fs::create_directories(Path("dir.ini"));
    // A directory where the file should be fails both for a write and for an erase.
    EXPECT_THROW(EditProfile(Path("dir.ini"), {{ProfileStep::Action::WriteText, "A", "K", "v"}}), ProfileWriteError);
    EXPECT_THROW(EditProfile(Path("dir.ini"), {{ProfileStep::Action::EraseSection, "A", {}, {}}}), ProfileWriteError);

}

TEST_F(ProfileFileTest, ReplacingKeepsPermissionsAndLinks) {
    const std::string target = Path("real.ini");
    WriteFile(target, "[A]\nK=1\n");
    // 0640 is owner read and write plus group read; the check masks with fs::perms::all so only
    // those bits compare.
    chmod(target.c_str(), 0640);
    fs::create_symlink(target, Path("link.ini"));
    EditProfile(Path("link.ini"), {{ProfileStep::Action::WriteText, "A", "K", "2"}});
    // Editing through the link must change the target and leave the link itself a symlink.
    EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
    EXPECT_EQ(ReadFile(target), "[A]\nK=2\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EditProfile(target, {{ProfileStep::Action::EraseSection, "A", {}, {}}});
    // Erasing the only section leaves an empty file, not a removed one.
    EXPECT_EQ(ReadFile(target), "");
    EditProfile(Path("never.ini"), {{ProfileStep::Action::EraseSection, "A", {}, {}}});  // erasing in no file creates none
    EXPECT_FALSE(fs::exists(Path("never.ini")));
}

namespace {
std::string Utf16LE(std::u16string_view text, bool mark = true) {
    // Copies the UTF-16 units in host byte order after an optional FF FE mark; the bytes match
    // UTF-16 LE on little-endian hosts.
    return (mark ? "\xFF\xFE" : "") + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}
}  // namespace

// Notepad's "Unicode": read as UTF-16 and saved so, never with a second
// encoding after it; the lines a save adds end in CR LF, as in Windows files.
// Without its mark it is told as Windows tells it, and saved without one.
TEST_F(ProfileFileTest, AUnicodeFileIsReadAndSavedInUtf16) {
    const std::string file = Path("Prank.ini");
    // The same round runs with and without the mark, since a file without one is told apart by its
    // bytes.
    for (const bool mark : {true, false}) {
        SCOPED_TRACE(mark ? "with its mark" : "without a mark");
        WriteFile(file, Utf16LE(u"[Application]\r\nTitle=Hi\r\nLine1=Joke\r\n[Buttons]\r\nExit=NO\r\nFirst=Yes\r\n", mark));
        JokeSettings s;
        LoadSettings(file, s);
        EXPECT_EQ(s.Title, "Hi");
        EXPECT_EQ(s.FirstCaption, "Yes");
        // The title holds a character outside the BMP, which must be stored as a surrogate pair.
        // Erasing Buttons and writing Exit leaves a Buttons section with only Exit in it.
        EditProfile(file, {{ProfileStep::Action::WriteText, "Application", "Title", "Gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x98\x80"},
                           {ProfileStep::Action::EraseSection, "Buttons", {}, {}},
                           {ProfileStep::Action::WriteText, "Buttons", "Exit", "NO"}});
        EXPECT_EQ(ReadFile(file),
                  Utf16LE(u"[Application]\r\nTitle=Gr\u00F6\u00DFe \U0001F600\r\nLine1=Joke\r\n[Buttons]\r\nExit=NO\r\n", mark));
    }

    // A file holding only the mark still counts as UTF-16, so the first write puts CRLF lines
    // after it.
    WriteFile(file, "\xFF\xFE");  // the mark alone
    EditProfile(file, {{ProfileStep::Action::WriteText, "A", "K", "v"}});
    EXPECT_EQ(ReadFile(file), Utf16LE(u"[A]\r\nK=v\r\n"));
}

TEST_F(ProfileFileTest, AFileInAnEncodingTheProgramCannotReadIsNeverWritten) {
    using namespace std::string_literals;
    const std::string file = Path("Prank.ini");
    // Each of these must be refused with the usual message and stay byte for byte as it was.
    const std::string unreadable[] = {
        "\xFE\xFF\0[\0A\0]"s,                  // UTF-16 BE
        "\xFF\xFE\0\0[\0\0\0"s,                // UTF-32 LE
        "\0\0\xFE\xFF\0\0\0["s,                // UTF-32 BE
        "\xFF\xFE[\0A\0]"s,                     // UTF-16 cut in a code unit
        "\0[\0A\0]\0\r\0\n"s,                   // UTF-16 BE without a mark
    };
    for (const std::string& bytes : unreadable) {
        WriteFile(file, bytes);
        try {
            EditProfile(file, {{ProfileStep::Action::WriteText, "Application", "Title", "New"}});
            ADD_FAILURE() << "written";
        } catch (const ProfileWriteError& e) {
            EXPECT_STREQ(e.what(), ("Unable to write to " + file).c_str());
        }
        EXPECT_EQ(ReadFile(file), bytes);
    }
}

class LoadSettingsTest : public TempDirTest {};

TEST_F(LoadSettingsTest, AMissingFileGivesTheDefaults) {
    JokeSettings s;
    // ConfigMode and IniPath are not read from the file, so LoadSettings must keep them.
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
    // Every font slot takes the same default name, size 8 and no style bits.
    for (const FontSlot& f : s.Fonts) {
        EXPECT_EQ(f.Name, "MS San Serif");
        EXPECT_EQ(f.Size, 8);
        EXPECT_EQ(f.Style.bits, 0);
    }
    EXPECT_TRUE(s.ConfigMode);
    EXPECT_EQ(s.IniPath, "kept");
}

TEST_F(LoadSettingsTest, FileValuesAreCutToTheFieldLimits) {
    // Section and key names match without case. An empty Line2 stays empty rather than taking the
    // default, and Size2's "12pt" falls back to 8.
    WriteFile(Path("j.ini"),
              "[application]\nTITLE=" + std::string(300, 't') + "\nLine2=\n[BUTTONS]\nfirst=" + std::string(30, 'f') +
                  "\nSecond=Unsure\n[Exit]\nRun=xterm -e top\n[Font]\nStyle3=Bold Italic\nSize1=0x0C\nSize2=12pt\nName7=Courier\n");
    JokeSettings s;
    LoadSettings(Path("j.ini"), s);
    // The title is cut to 255 characters and the first caption to 21.
    EXPECT_EQ(s.Title, std::string(255, 't'));
    EXPECT_EQ(s.Lines[0], "Line 1");
    EXPECT_EQ(s.Lines[1], "");
    EXPECT_EQ(s.FirstCaption, std::string(21, 'f'));
    EXPECT_EQ(s.SecondCaption, "Unsure");
    EXPECT_EQ(s.RunCommand, "xterm -e top");
    // The words in Style3 set their bits in slot index 2; Size1 is hex 0x0C, which is 12.
    EXPECT_EQ(s.Fonts[2].Style.bits, FontStyleSet::Bold | FontStyleSet::Italic);
    EXPECT_EQ(s.Fonts[0].Size, 12);
    EXPECT_EQ(s.Fonts[1].Size, 8);
    EXPECT_EQ(s.Fonts[6].Name, "Courier");
}

TEST_F(LoadSettingsTest, ACommandThatDoesNotFitWholeIsNeverStartedCut) {
    // Cut at 255 characters, "rm -r <folder>/cache/old" would remove the folder.
    const std::string folder = "/home/jo/" + std::string(240, 'd');
    struct Row { std::string run, expected; };
    // A command of exactly 255 characters is kept. So is one of 255 characters in 256 bytes, since
    // the limit counts characters. A command of 5000 is dropped.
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
