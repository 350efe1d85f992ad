/*
 * Tests how the generator mode writes the sample INI file and fills the instruction screen. With
 * no sample present, GeneratorMode writes one whose text must match the expected entries exactly.
 * A sample that already exists in any letter case is left untouched and gets no second file beside
 * it. FillInstructionScreen sets every caption, and SampleFolderWords picks how the sample's
 * folder is named on screen.
 */
#include "startup/Generator.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/PlatformPaths.h"
#include "TempDir.h"

using namespace jostl;

// The tests below use the helpers ProfileDir, ReadFile and WriteFile that come from TempDirTest.
class GeneratorTest : public TempDirTest {};

TEST_F(GeneratorTest, SampleFileIsTheDocumentedOneByteForByte) {
    JokeSettings s;
    // The program name "Prank" is passed in, and with no sample in the profile folder a new
    // JOSTL.ini is written there.
    GeneratorMode(s, "Prank");
    // Fonts 3 to 7 differ from fonts 1 and 2: each has only a name and size 8, with no Style key.
    const std::string font3to7 =
        "Name3=MS San Serif\nSize3=8\nName4=MS San Serif\nSize4=8\nName5=MS San Serif\nSize5=8\n"
        "Name6=MS San Serif\nSize6=8\nName7=MS San Serif\nSize7=8\n";
    // The expected text also goes through NewFileText, so the comparison holds in whatever form
    // NewFileText gives newly written files.
    EXPECT_EQ(ReadFile(ProfileDir() + "/JOSTL.ini"),
              NewFileText("[Application]\n"
              "Title=Intelligence Test\n"
              "Line1=Question 1.\n"
              "Line2= \n"
              "Line3=Can you operate a WINDOWS mouse?\n"
              "Line4= \n"
              "Line5=\"     Choose your answer carefully\"\n"
              "Line6= \n"
              "Line7= \n"
              "[Buttons]\n"
              "Exit=NO\n"
              "First=Yes!\n"
              "Second=Unsure\n"
              "Third=Duh!\n"
              "[Notes]\n"
              "Version 3.0=June 1999\n"
              "1=You can interactively edit this INI file by using the command: JOSTL /Config\n"
              "2=The EXIT and FIRST button will always appear (with default values if you omit those entries)\n"
              "3=All others buttons are optional\n"
              "4=For blank lines, just omit that entry\n"
              "5=By creating an INI file like this one and making the name match the EXE, you can easily create "
              "several different jokes!\n"
              "***=The INI file can reside in the same directory as the EXE or in the WINDOWS [WINNT] directory.\n"
              "[Advanced]\n"
              "Below is for Advanced users only=1\n"
              "[Exit]\n"
              "Run=\n"
              "[Font]\n"
              "Name1=MS San Serif\n"
              "Size1=10\n"
              "Style1=bold italic\n"
              "Name2=MS San Serif\n"
              "Size2=8\n"
              "Style2=\n" +
                  font3to7));
    // 37 = 8 Application + 4 Buttons + 7 Notes + 1 Advanced + 1 Exit + 6 for fonts 1 and 2 + 10
    // for fonts 3 to 7.
    EXPECT_EQ(SampleFileEntries().size(), 37u);
}

TEST_F(GeneratorTest, InstructionScreenNamesTheExecutable) {
    JokeSettings s;
    // A stale value proves that FillInstructionScreen clears the captions it leaves unused instead
    // of keeping them.
    s.SecondCaption = "left over";
    FillInstructionScreen(s, "Prank");
    EXPECT_EQ(s.Title, "Jostlemaker");
    EXPECT_EQ(s.Lines[0], "This program allows you to build your VERY OWN \"Dodgeknob\" joke program.");
    EXPECT_EQ(s.Lines[1], "");
    // The executable's own suffix is added, so the expected text holds on each platform.
    EXPECT_EQ(s.Lines[2], "    Easy as:   1) Rename this Executable [Prank" + std::string(ExecutableSuffix()) + "]");
    EXPECT_EQ(s.Lines[3], std::string(22, ' ') + "2) Build an INI file (with a name matching that in step 1).");
    // Line 5 names the platform's folder (PlatformPosixTest, PlatformWin32Test).
    EXPECT_EQ(s.Lines[4].rfind(std::string(28, ' ') + "[look for a sample file in ", 0), 0u) << s.Lines[4];
    EXPECT_TRUE(s.Lines[4].ends_with(", called JOSTL.INI]")) << s.Lines[4];
    // The platform folder replaces the sample's note about the WINDOWS directory.
    EXPECT_EQ(s.Lines[4].find("WINDOWS"), std::string::npos) << s.Lines[4];
    EXPECT_EQ(s.Lines[6], std::string(22, ' ') + "3) Send the EXE and INI files to an unsuspecting friend");
    EXPECT_EQ(s.ExitCaption, "Exit");
    EXPECT_EQ(s.FirstCaption, "Version 3.0");
    EXPECT_EQ(s.SecondCaption, "");
    EXPECT_EQ(s.ThirdCaption, "");
    EXPECT_EQ(s.RunCommand, "");
}

// A name is chosen only if it is no longer than the designed 21 characters.
// "/srv/config/of/ann/jostl" has 24, so the 21-character "XDG_CONFIG_HOME/jostl" is shown instead.
// A lone 32-character path still shows, because no shorter name is offered.
TEST(SampleFolderWords, TheFirstNameNoLongerThanTheDesignedWords) {
    struct Case { std::vector<std::string> names; const char* shown; };
    const Case cases[] = {
        {{"~/.config/jostl"}, "~/.config/jostl"},
        {{"%APPDATA%\\JOSTL"}, "%APPDATA%\\JOSTL"},
        {{"~/.local/config/jostl", "XDG_CONFIG_HOME/jostl"}, "~/.local/config/jostl"},  // 21: as designed
        {{"/srv/config/of/ann/jostl", "XDG_CONFIG_HOME/jostl"}, "XDG_CONFIG_HOME/jostl"},
        {{"/a/very/long/folder/indeed/jostl"}, "/a/very/long/folder/indeed/jostl"},  // no shorter name: the path
    };
    for (const Case& c : cases) EXPECT_EQ(SampleFolderWords(c.names), c.shown);
}

TEST_F(GeneratorTest, AnExistingSampleIsLeftByteForByte) {
    // Found in any letter case, as lookups find it.
    const std::string mine = "; mine\r\n[Exit]\r\nRun=xterm\r\n[Application]\r\nTitle=Old\r\n";
    // The name is lower case with CRLF endings and an extra comment line, so any rewrite or
    // renaming would change the bytes.
    WriteFile(ProfileDir() + "/jostl.ini", mine);
    JokeSettings s;
    GeneratorMode(s, "Prank");
    EXPECT_EQ(ReadFile(ProfileDir() + "/jostl.ini"), mine);
    // No second file beside it (on a file system that tells letter cases apart).
    std::vector<std::string> names;
    // Listing the folder catches a JOSTL.ini written beside the lower-case file.
    for (const auto& e : std::filesystem::directory_iterator(ProfileDir())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"jostl.ini"});
    // Finding an existing sample skips only the writing; the instruction screen is still filled.
    EXPECT_EQ(s.Title, "Jostlemaker");  // the instructions all the same
}
