// The Windows side of the platform layer: paths, the per-user folder, the
// Windows directory read only, and the one-replace write.
#include <windows.h>

#include <gtest/gtest.h>

#include "FileSystem.h"
#include "Generator.h"
#include "LoadSettings.h"
#include "PlatformPaths.h"
#include "Profile.h"
#include "SavePlan.h"
#include "Startup.h"
#include "TempDir.h"

using namespace jostl;
namespace fs = std::filesystem;

TEST(WindowsPaths, BothSeparatorsDriveLettersAndUncNames) {
    struct Case { const char* path; std::size_t sep; };
    const Case cases[] = {
        {"C:\\jokes\\fun.ini", 8}, {"C:/jokes/fun.ini", 8}, {"D:\\jokes/April\\fun.ini", 14},
        {"\\\\server\\share\\fun.ini", 14}, {"C:fun.ini", 1}, {"fun.ini", std::string_view::npos},
        {"my joke.ini ", std::string_view::npos},
    };
    for (const Case& c : cases) EXPECT_EQ(LastSeparator(c.path), c.sep) << c.path;
    EXPECT_EQ(kPathSeparator, '\\');
    EXPECT_EQ(DefaultTitle("C:\\Program Files\\PRANK.EXE"), "Prank");
    EXPECT_EQ(DefaultTitle("C:/Users/me/joke.old.exe"), "joke");
    EXPECT_EQ(ExeDirOf("C:\\Users\\me\\Prank.exe"), "C:\\Users\\me\\");
    EXPECT_EQ(SavePrompt("D:\\Jokes\\April\\Office\\Prank.ini"), "Save settings to Prank.ini?");
    EXPECT_EQ(SavePrompt("C:\\JOKES\\Prank.ini"), "Save settings to C:\\JOKES\\Prank.ini?");
}

TEST(WindowsPaths, ExecutableIsTheModuleItself) {
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    const std::string path = ExecutablePath("ignored.exe");
    EXPECT_EQ(fs::path(module).filename().string(), path.substr(LastSeparator(path) + 1));
    EXPECT_EQ(ExecutableSuffix(), ".exe");
}

class WindowsProfile : public TempDirTest {};

TEST_F(WindowsProfile, TheInstructionScreenNamesTheFolderWhereTheSampleIs) {
    JokeSettings s;
    FillInstructionScreen(s, "Prank");
    EXPECT_EQ(s.Lines[4], std::string(28, ' ') + "[look for a sample file in %APPDATA%\\JOSTL, called JOSTL.INI]");
}

TEST_F(WindowsProfile, BareNamesLiveInAppDataAndTheFolderIsMadeOnTheFirstWrite) {
    EXPECT_EQ(ProfileDir(), root_.string() + "\\JOSTL");
    EXPECT_FALSE(fs::exists(ProfileDir()));
    EditProfile("Prank.ini", {{ProfileStep::Action::WriteText, "Application", "Title", "Brain Test"}});
    EXPECT_EQ(ReadFile(ProfileDir() + "\\Prank.ini"), "[Application]\r\nTitle=Brain Test\r\n");
    // Letter case does not matter on Windows.
    EXPECT_EQ(ReadProfile("PRANK.INI").ReadText("application", "TITLE", ""), "Brain Test");
}

TEST_F(WindowsProfile, TheWindowsDirectoryIsReadButNeverWritten) {
    const auto windows = ReadOnlyProfileDirectory();
    ASSERT_TRUE(windows);
    const std::string name = "jostl-test-" + std::to_string(GetCurrentProcessId()) + ".ini";
    const std::string inWindows = *windows + "\\" + name;
    WriteFile(inWindows, "[Application]\r\nTitle=From Windows\r\n[Font]\r\nSize1=12\r\n");
    EXPECT_TRUE(ProfileExists(name));
    EXPECT_EQ(ReadProfile(name).ReadText("Application", "Title", ""), "From Windows");
    // A write goes to the per-user folder, starting from the file that was read.
    EditProfile(name, {{ProfileStep::Action::WriteText, "Application", "Title", "Mine"}});
    EXPECT_EQ(ReadFile(inWindows), "[Application]\r\nTitle=From Windows\r\n[Font]\r\nSize1=12\r\n");
    EXPECT_EQ(ReadFile(ProfileDir() + "\\" + name), "[Application]\r\nTitle=Mine\r\n[Font]\r\nSize1=12\r\n");
    EXPECT_EQ(ReadProfile(name).ReadText("Font", "Size1", ""), "12");
    fs::remove(inWindows);
}

TEST_F(WindowsProfile, ReadOnlyFilesAreRefusedAndKept) {
    const std::string path = Path("locked.ini");
    WriteFile(path, "[Application]\r\nTitle=Old\r\n");
    SetFileAttributesW(fs::path(path).c_str(), FILE_ATTRIBUTE_READONLY);
    try {
        EditProfile(path, {{ProfileStep::Action::WriteText, "Application", "Title", "New"}});
        ADD_FAILURE() << "a read-only file was written";
    } catch (const ProfileWriteError& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
    }
    SetFileAttributesW(fs::path(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFile(path), "[Application]\r\nTitle=Old\r\n");
}

TEST_F(WindowsProfile, EveryFailingStepLeavesTheFileAsItWasAndNothingBesideIt) {
    const std::string path = Path("joke.ini");
    const std::string before = "\xEF\xBB\xBF[Application]\r\nTitle=Before\r\n";
    WriteFile(path, before);
    files::faults::FailStep(0);
    EditProfile(path, {{ProfileStep::Action::WriteText, "Application", "Title", "After"}});
    const std::size_t steps = files::faults::StepsTaken();
    ASSERT_GT(steps, 3u);
    for (std::size_t k = 1; k <= steps; ++k) {
        WriteFile(path, before);
        files::faults::FailStep(k);
        EXPECT_THROW(EditProfile(path, {{ProfileStep::Action::WriteText, "Application", "Title", "After"}}), ProfileWriteError) << "step " << k;
        files::faults::FailStep(0);
        EXPECT_EQ(ReadFile(path), before) << "step " << k;
        std::size_t entries = 0;
        for (const auto& e : fs::directory_iterator(root_)) entries += e.path().filename() != "JOSTL";
        EXPECT_EQ(entries, 1u) << "step " << k;
    }
    EditProfile(path, {{ProfileStep::Action::WriteText, "Application", "Title", "After"}});
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[Application]\r\nTitle=After\r\n");  // byte-order mark kept
}

TEST_F(WindowsProfile, FullPathsWithForwardSlashesAndLongNames) {
    const std::string dir = root_.generic_string() + "/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    fs::create_directories(fs::path(dir));
    const std::string path = dir + "/" + std::string(60, 'n') + ".ini";  // past MAX_PATH
    EditProfile(path, {{ProfileStep::Action::WriteText, "Buttons", "First", "Yes!"}});
    EXPECT_EQ(ReadProfile(path).ReadText("Buttons", "First", ""), "Yes!");
    EXPECT_TRUE(ProfileExists(path));
}

TEST_F(WindowsProfile, AWriteKeepsTheNameAsTheFolderSpellsIt) {
    // The exe JOSTL.exe names its joke "Jostl.ini"; the person's file is JOSTL.ini.
    WriteFile(Path("JOSTL.ini"), "[Application]\r\nTitle=Old\r\n");
    EditProfile(Path("Jostl.ini"), {{ProfileStep::Action::WriteText, "Application", "Title", "New"}});
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"JOSTL.ini"});
    EXPECT_EQ(ReadFile(Path("JOSTL.ini")), "[Application]\r\nTitle=New\r\n");
}
