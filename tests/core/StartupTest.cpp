/*
 * Checks how a start is decided from the executable's name and arguments. It covers the default
 * title, which arguments ask for configuration, and how arguments join into a file name. It also
 * covers the exact --help and --version questions, and SettingsStartup's choice between joke,
 * configuration and instructions together with the file it settles on. StartupWay puts files
 * beside a fake executable under bin and in the profile directory that TempDirTest points into its
 * fresh folder, then reads the way back from the filled settings.
 */
#include "startup/Startup.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/PlatformPaths.h"
#include "profile/Profile.h"
#include "TempDir.h"

using namespace jostl;
namespace fs = std::filesystem;

TEST(Startup, DefaultTitleAndCommandLineRules) {
    EXPECT_EQ(DefaultTitle("/opt/JOKE.EXE"), "Joke");
    // The title stops at the first dot, so a second extension goes too; JOKE.EXE above gives Joke
    // while lower-case names keep their case.
    EXPECT_EQ(DefaultTitle("/opt/joke.old.exe"), "joke");
    EXPECT_EQ(DefaultTitle("/opt/jostl"), "jostl");
    EXPECT_EQ(DefaultTitle("/opt/.hidden"), "");
    EXPECT_EQ(ExeDirOf("/opt/games/prank"), "/opt/games/");

    for (const char* arg : {"/Config", "/c", "-c", "crazy.ini", "C:\\jokes\\fun.ini", "x/y"}) EXPECT_TRUE(IsConfigArgument(arg)) << arg;
    for (const char* arg : {"D:\\jokes\\fun.ini", "joke.ini", "", "-x"}) EXPECT_FALSE(IsConfigArgument(arg)) << arg;
    // A c at position 256 lies past the part that is looked at, so it does not make a
    // configuration argument.
    EXPECT_FALSE(IsConfigArgument(std::string(255, 'x') + "c"));  // only the first 255 characters count

    // Each argument is followed by one blank, the last one included, so a name the shell split at
    // a blank reads whole again.
    EXPECT_EQ(IniNameFromArguments({"my", "joke.ini"}), "my joke.ini ");
    // Joined names are cut to 255 characters: 1000 arguments of ten characters each, blank
    // included, give 255, as does one argument of 100000.
    EXPECT_EQ(IniNameFromArguments(std::vector<std::string>(1000, "abcdefghi")).size(), 255u);
    EXPECT_EQ(IniNameFromArguments({std::string(100000, 'q')}), std::string(255, 'q'));
}

TEST(Startup, OnlyTheOneExactHelpOrVersionArgumentIsAQuestion) {
    using Q = CommandLineQuestion;
    const std::vector<std::pair<std::vector<std::string>, Q>> cases = {
        {{"--help"}, Q::Help},
        {{"--version"}, Q::Version},
        {{}, Q::None},
        // Anything else is a file name or the configuration argument, as ever.
        {{"--help", "x"}, Q::None},
        {{"--version", "--help"}, Q::None},
        {{"x", "--help"}, Q::None},
        {{"--HELP"}, Q::None},
        {{"-h"}, Q::None},
        {{"--help "}, Q::None},
        {{"--help=x"}, Q::None},
        {{"--vers"}, Q::None},
        {{"/Config"}, Q::None},
    };
    for (const auto& [args, question] : cases) {
        std::string shown;
        for (const auto& arg : args) shown += "[" + arg + "]";
        EXPECT_EQ(QuestionAsked(args), question) << shown;
    }
}

enum class Way { Joke, Configuration, Generator };

class StartupWay : public TempDirTest {
protected:
    // The way is told by what the settings were filled with.
    Way Start(const std::string& exeName, std::vector<std::string> args) {
        // Fresh settings for each start, so values from an earlier start never carry over.
        settings_ = JokeSettings{};
        SettingsStartup(Path("bin/" + exeName), args, settings_);
        if (settings_.ConfigMode) return Way::Configuration;
        // A start that is not configuration counts as the instructions when the title and first
        // caption are the generator's, otherwise as a joke.
        return settings_.Title == "Jostlemaker" && settings_.FirstCaption == "Version 3.0" ? Way::Generator : Way::Joke;
    }
    void Joke(const std::string& path, const std::string& title) {
        // The title is the file's own name, so the title read back tells which file the start
        // loaded.
        WriteFile(path, "[Application]\nTitle=" + title + "\n");
    }
    JokeSettings settings_;
};

TEST_F(StartupWay, EachStartChoosesItsWayAndFile) {
    fs::create_directories(Path("bin"));
    struct Row {
        const char* what;
        std::vector<std::string> besideExe, inProfileDir;  // joke files present
        std::vector<std::string> args;
        Way way;
        std::string iniPath;  // "@" stands for the executable's directory
        std::string title;
    };
    const Row rows[] = {
        {"beside the executable", {"Prank.ini"}, {}, {}, Way::Joke, "@Prank.ini", "Prank.ini"},
        {"only in the profile directory", {}, {"Prank.ini"}, {}, Way::Joke, "Prank.ini", "Prank.ini"},
        {"beside wins", {"Prank.ini"}, {"Prank.ini"}, {}, Way::Joke, "@Prank.ini", "Prank.ini"},
        {"name in another case", {"PRANK.INI"}, {}, {}, Way::Joke, "@Prank.ini", "PRANK.INI"},
        {"no file", {}, {}, {}, Way::Generator, "Prank.ini", "Jostlemaker"},
        {"/Config without a file", {}, {}, {"/Config"}, Way::Configuration, "Prank.ini", "JOSTL"},
        {"/Config with a file", {"Prank.ini"}, {}, {"/Config"}, Way::Configuration, "@Prank.ini", "Prank.ini"},
        {"crazy.ini edits the executable's file", {}, {"crazy.ini"}, {"crazy.ini"}, Way::Configuration, "Prank.ini", "JOSTL"},
        {"a name split at a blank", {}, {"my joke.ini"}, {"my", "joke.ini"}, Way::Joke, "my joke.ini ", "my joke.ini"},
        {"a named file that does not exist", {}, {}, {"D:\\jokes\\fun.ini"}, Way::Generator, "D:\\jokes\\fun.ini ", "Jostlemaker"},
        {"a named file beside the executable", {"fun.ini"}, {}, {"fun.ini"}, Way::Joke, "@fun.ini ", "fun.ini"},
        {"a drive letter C is a configuration argument", {}, {}, {"C:\\jokes\\fun.ini"}, Way::Configuration, "Prank.ini", "JOSTL"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Both places are emptied for each row, so files from an earlier row never count.
        fs::remove_all(Path("bin"));
        fs::remove_all(ProfileDir());
        fs::create_directories(Path("bin"));
        for (const auto& f : r.besideExe) Joke(Path("bin/" + f), f);
        for (const auto& f : r.inProfileDir) Joke(ProfileDir() + "/" + f, f);
        EXPECT_EQ(Start("Prank", r.args), r.way);
        std::string expectedPath = r.iniPath;
        if (expectedPath.front() == '@') expectedPath = Path("bin/") + expectedPath.substr(1);
        // A found file keeps the name the executable asked for: PRANK.INI beside Prank gives the
        // path Prank.ini, while the title shows the file read; joined arguments keep their
        // trailing blank.
        EXPECT_EQ(settings_.IniPath, expectedPath);
        // Loading and the editor's save use the name as found at the start.
        const ProfileFile later = ResolveProfile(settings_.IniPath);
        // The file resolved at the start matches a fresh resolution of the same name, so later
        // loading and saving reach the same read and write paths.
        EXPECT_EQ(settings_.IniFile.name, settings_.IniPath);
        EXPECT_EQ(settings_.IniFile.readPath, later.readPath);
        EXPECT_EQ(settings_.IniFile.writePath, later.writePath);
        EXPECT_EQ(settings_.ConfigMode, r.way == Way::Configuration);
        EXPECT_EQ(settings_.Title, r.title);
    }
}

// The first start finds no JOSTL.ini, writes the sample into the profile directory and shows the
// instructions; the second finds that sample and runs it as a joke.
TEST_F(StartupWay, JostlStartedTwiceFindsItsOwnSample) {
    EXPECT_EQ(Start("JOSTL", {}), Way::Generator);
    EXPECT_EQ(settings_.Lines[2], "    Easy as:   1) Rename this Executable [Jostl]");
    EXPECT_EQ(Start("JOSTL", {}), Way::Joke);
    EXPECT_EQ(settings_.Title, "Intelligence Test");
    EXPECT_EQ(settings_.Lines[1], "");
    EXPECT_EQ(settings_.Lines[4], "     Choose your answer carefully");
}

TEST_F(StartupWay, AnyOtherNameShowsTheInstructionsAndLeavesAnEditedSample) {
    EXPECT_EQ(Start("Prank", {}), Way::Generator);
    EXPECT_NE(ReadFile(ProfileDir() + "/JOSTL.ini").find("Title=Intelligence Test"), std::string::npos);
    // The user edits the sample as the instructions say; the next start keeps the edit.
    const std::string edited = "; my joke\n[Application]\nTitle=Mine\n[Exit]\nRun=xmessage hi\n";
    WriteFile(ProfileDir() + "/JOSTL.ini", edited);
    // The sample exists now, but Prank still has no Prank.ini, so the instructions show again and
    // the edited sample is left as it is.
    EXPECT_EQ(Start("Prank", {}), Way::Generator);
    EXPECT_EQ(ReadFile(ProfileDir() + "/JOSTL.ini"), edited);
}

TEST_F(StartupWay, AnUnwritableProfileDirectoryIsAStartupError) {
    // A regular file where the profile directory belongs makes the start throw rather than go on.
    WriteFile(ProfileDir(), "a file where the directory should be");
    EXPECT_THROW(Start("Prank", {}), std::runtime_error);
}

TEST(ExecutablePath, MadeAbsoluteButLinksKept) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Dot-dot parts are removed from the text alone; no file under /opt is needed.
    EXPECT_EQ(ExecutablePath("/opt/x/../prank"), "/opt/prank");
    EXPECT_EQ(ExecutablePath("./sub/prank"), std::string(cwd) + "/sub/prank");

    char tmpl[] = "/tmp/jostl-exe-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    fs::copy_file("/bin/true", dir / "jostl");
    // The search answers the link's own path, prank, not the jostl copy it points at.
    fs::create_symlink(dir / "jostl", dir / "prank");
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // PATH holds a missing folder and an empty entry before the temporary folder.
    setenv("PATH", ("/nonexistent::" + dir.string()).c_str(), 1);
    EXPECT_EQ(ExecutablePath("prank"), (dir / "prank").string());
    setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(dir);
}
