/*
 * These tests cover the save path from editor values. SavePlan turns EditorValues into a fixed
 * list of ProfileSteps, SavePrompt builds the question asked before saving, and WritePlan applies
 * a plan to a file. The file tests load the result back with LoadSettings and compare fields, so a
 * plan that writes what the loader reads differently shows up. The last test makes the write fail
 * part way and checks that the old file stays and no other file is left in the directory.
 */
#include "editor/SavePlan.h"

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include "startup/Generator.h"
#include "settings/LoadSettings.h"
#include "profile/Profile.h"
#include "TempDir.h"

using namespace jostl;

namespace {

// Title and lines are fixed, so the rows differ only in the exit caption and in the three joke
// buttons with their check states.
EditorValues Values(std::string exit, std::string first, bool firstOn, std::string second, bool secondOn,
                    std::string third, bool thirdOn) {
    EditorValues v;
    v.Title = "Brain Test";
    for (int n = 0; n < kLineCount; ++n) v.Lines[n] = "Line " + std::to_string(n + 1);
    v.ExitCaption = std::move(exit);
    v.JokeButtons = {{{std::move(first), firstOn}, {std::move(second), secondOn}, {std::move(third), thirdOn}}};
    return v;
}

// "key=value" of every write into [Buttons].
std::vector<std::string> ButtonWrites(const std::vector<ProfileStep>& plan) {
    std::vector<std::string> out;
    for (const ProfileStep& s : plan)
        if (s.action == ProfileStep::Action::WriteText && s.section == "Buttons") out.push_back(s.key + "=" + s.value);
    return out;
}

EditorValues FromSettings(const JokeSettings& s) {
    EditorValues v;
    v.Title = s.Title;
    v.Lines = s.Lines;
    v.ExitCaption = s.ExitCaption;
    // A button counts as checked when its caption is not empty, since a loaded file without the
    // key gives an empty caption.
    v.JokeButtons = {{{s.FirstCaption, !s.FirstCaption.empty()},
                      {s.SecondCaption, !s.SecondCaption.empty()},
                      {s.ThirdCaption, !s.ThirdCaption.empty()}}};
    return v;
}

}  // namespace

TEST(SavePlan, ButtonsAreWrittenOnlyWhenCheckedAndNotEmpty) {
    using V = std::vector<std::string>;
    struct Row { const char* what; EditorValues values; V expected; };
    // Exit is written whenever its caption is not empty. A joke button needs both its check and a
    // caption. Captions go out untrimmed and uncut, even the 30-character one that loading would
    // cut to 21.
    const Row rows[] = {
        {"all on", Values("NO", "Yes!", true, "Unsure", true, "Duh!", true),
         V{"Exit=NO", "First=Yes!", "Second=Unsure", "Third=Duh!"}},
        {"third unchecked", Values("NO", "Yes!", true, "Unsure", true, "Duh!", false),
         V{"Exit=NO", "First=Yes!", "Second=Unsure"}},
        {"first unchecked", Values("NO", "Yes!", false, "Unsure", true, "", true), V{"Exit=NO", "Second=Unsure"}},
        {"empty captions, checked or not", Values("", "", true, "", false, "", true), V{}},
        {"texts go out whole, blanks kept",
         Values(" Quit ", "a caption of thirty characters", true, "x", true, "y", false),
         V{"Exit= Quit ", "First=a caption of thirty characters", "Second=x"}},
    };
    for (const Row& r : rows) EXPECT_EQ(ButtonWrites(SavePlan(r.values)), r.expected) << r.what;
}

TEST(SavePlan, StepsComeInTheirFixedOrder) {
    // Second is checked but empty, so it is missing from the expected steps.
    const auto plan = SavePlan(Values("NO", "Yes!", true, "", true, "Duh!", true));
    std::vector<std::string> steps;
    for (const ProfileStep& s : plan)
        steps.push_back(s.action == ProfileStep::Action::EraseSection ? "erase " + s.section : s.section + "/" + s.key);
    // Buttons and Notes are erased before being written, so old keys in them vanish, while the
    // Application keys are written one by one and the rest of that section stays.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "Application/Title", "Application/Line1", "Application/Line2", "Application/Line3",
                         "Application/Line4", "Application/Line5", "Application/Line6", "Application/Line7",
                         "erase Buttons", "Buttons/Exit", "Buttons/First", "Buttons/Third", "erase Notes", "Notes/1",
                         "Notes/2", "Notes/3", "Notes/4", "Notes/***", "Notes/Version 2.0", "Comments/Suggestions/Email"}));
    EXPECT_EQ(plan[0].value, "Brain Test");
    EXPECT_EQ(plan.back().value, kContactEmail);
}

TEST(SavePrompt, NamesTheWholePathOrOnlyTheFileAndIsCutAt44) {
    struct Row { std::string iniPath, prompt; };
    // The whole path is shown when it has at most 25 characters, otherwise only the file name, and
    // the prompt is cut at 44 characters. Example: "/home/jo/abcdefghijklmnopqrstuvwxyz.ini" is
    // over 25, so its 30-character name is used; 17 + 30 + 1 = 48 is cut to 44, which drops
    // "ini?". Lengths count characters, not bytes.
    const Row rows[] = {
        {"Prank.ini", "Save settings to Prank.ini?"},
        {"/home/jo/Prank.ini", "Save settings to /home/jo/Prank.ini?"},                 // 18 characters
        {"/home/jo/jokes/x/Prank.ini", "Save settings to Prank.ini?"},                  // 26: file name only
        {"/home/jo/jokes/Prank12.ini", "Save settings to Prank12.ini?"},
        {"/tmp/jokes/012345678901.ini", "Save settings to 012345678901.ini?"},
        {"/a/b/c/d/e/f/g/h/i/j/k/long", "Save settings to long?"},
        {"/home/jo/abcdefghijklmnopqrstuvwxyz.ini", "Save settings to abcdefghijklmnopqrstuvwxyz."},  // 30: cut at 44
        {"/x/defghijklmnopqrstuvwxy", "Save settings to /x/defghijklmnopqrstuvwxy?"},    // 25 exactly: whole
        {"/j/abcdefghijklmnopqrstuvwxyz", "Save settings to abcdefghijklmnopqrstuvwxyz?"},  // 44 exactly
        {"a-bare-name-of-thirty-chars.ini", "Save settings to a-bare-name-of-thirty-chars"},
        {"/tmp/Öl-Ärger-Größe12.ini", "Save settings to /tmp/Öl-Ärger-Größe12.ini?"},  // 25 characters, 30 bytes
    };
    for (const Row& r : rows) EXPECT_EQ(SavePrompt(r.iniPath), r.prompt) << r.iniPath;
}

class SaveFileTest : public TempDirTest {};

TEST_F(SaveFileTest, ExitAndFontStayButtonsAndNotesMoveToTheEnd) {
    const std::string file = Path("Prank.ini");
    WriteFile(file,
              "[Application]\nTitle=Old\nLine1=one\n"
              "[Buttons]\nExit=NO\nFirst=Yes!\nSecond=Unsure\nThird=Duh!\n"
              "[Exit]\nRun=xmessage hi\n"
              "[Notes]\nVersion 3.0=June 1999\n"
              "[Font]\nName1=Sans\nSize1=10\nStyle1=bold\n"
              "[Comments/Suggestions]\nEmail=old@example.org\n");
    // Third is unchecked, so it vanishes. Exit and Font keep their place and contents, the Email
    // value is replaced in place, and the erased Buttons and Notes are appended at the end in plan
    // order, without the old Notes key.
    WritePlan(file, SavePlan(Values("NO", "Yes!", true, "Unsure", true, "Duh!", false)));
    EXPECT_EQ(ReadFile(file),
              "[Application]\nTitle=Brain Test\nLine1=Line 1\n"
              "Line2=Line 2\nLine3=Line 3\nLine4=Line 4\nLine5=Line 5\nLine6=Line 6\nLine7=Line 7\n"
              "[Exit]\nRun=xmessage hi\n"
              "[Font]\nName1=Sans\nSize1=10\nStyle1=bold\n"
              "[Comments/Suggestions]\nEmail=" + std::string(kContactEmail) + "\n"
              "[Buttons]\nExit=NO\nFirst=Yes!\nSecond=Unsure\n"
              "[Notes]\n"
              "1=The EXIT and FIRST button will always appear (with default values if you omit those entries)\n"
              "2=All others buttons are optional\n"
              "3=For blank lines, just omit that entry\n"
              "4=By creating an INI file like this one and making the name match the EXE, you can easily create "
              "several different jokes!\n"
              "***=The INI file can reside in the same directory as the EXE or in the WINDOWS directory.\n"
              "Version 2.0=You can interactively edit this INI file by using the command: JOSTL /Config\n");
    JokeSettings s;
    LoadSettings(file, s);
    EXPECT_EQ(s.ThirdCaption, "");  // the removed key reads back as no third button
    EXPECT_EQ(s.RunCommand, "xmessage hi");
}

TEST_F(SaveFileTest, ASavedSampleReadsBackFieldForField) {
    // The sample is loaded, turned back into editor values and saved, and must then load to the
    // same fields.
    WriteSampleFile();
    JokeSettings before;
    LoadSettings(kSampleFileName, before);
    WritePlan(kSampleFileName, SavePlan(FromSettings(before)));
    JokeSettings after;
    LoadSettings(kSampleFileName, after);

    EXPECT_EQ(after.Title, before.Title);
    EXPECT_EQ(after.Lines, before.Lines);
    EXPECT_EQ(after.Lines[4], "     Choose your answer carefully");
    EXPECT_EQ(after.ExitCaption, before.ExitCaption);
    EXPECT_EQ(after.FirstCaption, before.FirstCaption);
    EXPECT_EQ(after.SecondCaption, before.SecondCaption);
    EXPECT_EQ(after.ThirdCaption, before.ThirdCaption);
    EXPECT_EQ(after.RunCommand, before.RunCommand);
    for (int n = 0; n < kLineCount; ++n) {
        EXPECT_EQ(after.Fonts[n].Name, before.Fonts[n].Name) << n;
        EXPECT_EQ(after.Fonts[n].Size, before.Fonts[n].Size) << n;
        EXPECT_EQ(after.Fonts[n].Style, before.Fonts[n].Style) << n;
    }
    // Line5's leading blanks must be stored inside quotes, since reading trims blanks around an
    // unquoted value.
    EXPECT_NE(ReadFile(ProfileDir() + "/" + std::string(kSampleFileName))
                  .find("Line5=\"     Choose your answer carefully\"\n"),
              std::string::npos);
}

TEST_F(SaveFileTest, AFullDiskLeavesTheFileAsItWas) {
    // A file-size limit makes the write fail part way, as a full disk would.
    const std::string file = Path("Prank.ini");
    const std::string before = "[Application]\nTitle=Old\n[Buttons]\nFirst=Yes!\n";
    WriteFile(file, before);

    // The old limit and the SIGXFSZ handler are saved for restoring. Ignoring SIGXFSZ makes
    // writing past the limit fail with an error instead of killing the process.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 200;  // far too small for the notes
    setrlimit(RLIMIT_FSIZE, &limited);
    std::string error;
    try {
        WritePlan(file, SavePlan(Values("NO", "Yes!", true, "", true, "", true)));
    } catch (const ProfileWriteError& e) {
        error = e.what();
    }
    // The limit is restored right after the write, so nothing else in the process runs under 200
    // bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, "Unable to write to " + file);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1);  // no temporary file left
}
