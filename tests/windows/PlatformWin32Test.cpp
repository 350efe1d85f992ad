// The Windows side of the platform layer: paths, the per-user folder, the
// Windows directory read only, and the one-replace write.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "files/FileRecovery.h"
#include "files/FileSystem.h"
#include "startup/Generator.h"
#include "settings/LoadSettings.h"
#include "platform/PlatformPaths.h"
#include "profile/Profile.h"
#include "profile/ProfileFormat.h"
#include "editor/SavePlan.h"
#include "startup/CommandLineWords.h"
#include "startup/Startup.h"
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
    // The per-user folder, where a rewrite's record goes, is there from the
    // start: its making is no step of the later saves.
    fs::create_directories(fs::path(ProfileDir()));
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
    for (const auto& e : fs::directory_iterator(root_))
        if (e.path().filename() != "JOSTL") names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"JOSTL.ini"});
    EXPECT_EQ(ReadFile(Path("JOSTL.ini")), "[Application]\r\nTitle=New\r\n");
}

namespace {

std::wstring Wide(std::string_view utf8) {
    std::wstring out(utf8.size(), L'\0');
    out.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), int(out.size())));
    return out;
}

std::string Utf16LE(std::wstring_view text) {
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

}  // namespace

// The platform's own profile functions, side by side with the program: they
// read a file in UTF-16 LE with its mark (Notepad's "Unicode") and keep it so
// when they write; a UTF-8 mark makes a UTF-8 file. A save leaves the bytes
// their writer leaves, and they read back what the editor held.
TEST_F(WindowsProfile, AUnicodeFileIsSavedAsThePlatformsOwnProfileFunctionsSaveIt) {
    EditorValues values;
    values.Title = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x98\xBA \xF0\x9F\x98\x80";  // Latin-1, past the code page, past 16 bits
    for (int n = 0; n < kLineCount; ++n) values.Lines[n] = "Line " + std::to_string(n + 1);
    values.Lines[4] = "     \xCE\xA9 leading blanks";
    values.ExitCaption = "NO";
    values.JokeButtons = {{{"Yes", true}, {"Unsure", true}, {"", false}}};
    const std::vector<ProfileStep> plan = SavePlan(values);
    const std::wstring issue = L"[Application]\r\nTitle=Hi\r\nLine1=Joke\r\n[Buttons]\r\nExit=NO\r\nFirst=Yes\r\n";
    const std::string files[] = {
        Utf16LE(issue),
        Utf16LE(L""),  // the mark alone
        "\xEF\xBB\xBF[Application]\r\nTitle=Gr\xC3\xB6\xC3\x9F" "e\r\n[Exit]\r\nRun=notepad\r\n",
    };
    for (const std::string& file : files) {
        const std::string ours = Path("ours.ini"), theirs = Path("theirs.ini");
        WriteFile(ours, file);
        WriteFile(theirs, file);
        JokeSettings before;
        LoadSettings(ours, before);
        wchar_t title[256];
        GetPrivateProfileStringW(L"Application", L"Title", L"JOSTL", title, 256, Wide(theirs).c_str());
        EXPECT_EQ(Wide(before.Title), title);

        WritePlan(ours, plan);
        for (const ProfileStep& step : plan) {
            if (step.action == ProfileStep::Action::EraseSection) {
                WritePrivateProfileStringW(Wide(step.section).c_str(), nullptr, nullptr, Wide(theirs).c_str());
                continue;
            }
            const std::string value = step.action == ProfileStep::Action::WriteText ? profile::EncodeText(step.value) : step.value;
            WritePrivateProfileStringW(Wide(step.section).c_str(), Wide(step.key).c_str(), Wide(value).c_str(), Wide(theirs).c_str());
        }
        EXPECT_EQ(ReadFile(ours), ReadFile(theirs)) << file.substr(0, 3);

        GetPrivateProfileStringW(L"Application", L"Title", L"", title, 256, Wide(ours).c_str());
        EXPECT_EQ(Wide(values.Title), title);
        GetPrivateProfileStringW(L"Application", L"Line5", L"", title, 256, Wide(ours).c_str());
        EXPECT_EQ(Wide(values.Lines[4]), title);
        JokeSettings after;
        LoadSettings(ours, after);
        EXPECT_EQ(after.Title, values.Title);
        EXPECT_EQ(after.Lines[4], values.Lines[4]);
        fs::remove(ours);
        fs::remove(theirs);
    }
}

// What the program cannot read back it never writes into: no second encoding
// is appended to the file.
TEST_F(WindowsProfile, AFileInAnEncodingTheProgramCannotReadIsRefused) {
    const std::string path = Path("joke.ini");
    const std::string big = "\xFE\xFF" + std::string("\0[\0A\0]\0\r\0\n", 10);
    WriteFile(path, big);
    EXPECT_THROW(WritePlan(path, {{ProfileStep::Action::WriteText, "Application", "Title", "New"}}), ProfileWriteError);
    EXPECT_EQ(ReadFile(path), big);
}


namespace {

const std::vector<ProfileStep> kKilledSave = {{ProfileStep::Action::EraseSection, "Notes", {}, {}},
                                              {ProfileStep::Action::WriteText, "Application", "Title", "New and longer"}};

std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != "JOSTL") found.push_back(it->path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Runs the save of JOSTL_KILL_FILE in a child process killed at its k-th
// kill point; true when it ran to its end.
bool RunKilledAt(std::size_t k, const std::string& file) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SetEnvironmentVariableA("JOSTL_KILL_FILE", file.c_str());
    SetEnvironmentVariableA("JOSTL_KILL_AT", std::to_string(k).c_str());
    std::wstring command = L"core_tests.exe --gtest_filter=WindowsKilledSave.Child";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    SetEnvironmentVariableA("JOSTL_KILL_AT", nullptr);
    if (code == 0) return true;
    EXPECT_EQ(code, 137u) << "step " << k;
    return false;
}

}  // namespace

// The child half of the tests below: the save, killed at the step JOSTL_KILL_AT names.
TEST(WindowsKilledSave, Child) {
    char at[32], file[4096];
    if (!GetEnvironmentVariableA("JOSTL_KILL_AT", at, sizeof at) ||
        !GetEnvironmentVariableA("JOSTL_KILL_FILE", file, sizeof file))
        GTEST_SKIP() << "run by the killed saves' tests";
    files::faults::KillAtStep(std::stoul(at));
    EditProfile(file, kKilledSave);
}

TEST_F(WindowsProfile, AKillAtAnyStepOfASaveLeavesTheOldOrTheNewFileUnderEveryName) {
    // The save replaces the file, or, hard-linked (in its folder or another),
    // rewrites it in place; its new content is longer or shorter.
    const std::string small = "[Application]\r\nTitle=Old\r\n";
    const std::pair<const char*, std::string> lengths[] = {
        {"new content longer", small},
        {"new content shorter", small + "[Notes]\r\n1=" + std::string(5000, '-') + "\r\n"}};
    const std::string home = Path("home");
    const std::pair<const char*, std::vector<std::string>> paths[] = {
        {"replaced", {home + "\\joke.ini"}},
        {"same-folder hard link", {home + "\\joke.ini", home + "\\link.ini"}},
        {"hard link in another folder", {home + "\\joke.ini", ProfileDir() + "\\joke.ini"}},
    };
    fs::create_directories(fs::path(home));
    fs::create_directories(fs::path(ProfileDir()));
    for (const auto& [what, names] : paths)
        for (const auto& [length, original] : lengths) {
            const std::string& before = original;
            SCOPED_TRACE(std::string(what) + " / " + length);
            const std::string after = ApplySteps(before, kKilledSave);
            ASSERT_NE(after.size(), before.size());
            std::size_t k = 1;
            for (;; ++k) {
                for (const std::string& name : names) fs::remove(fs::path(name));
                WriteFile(names[0], before);
                for (std::size_t i = 1; i < names.size(); ++i)
                    ASSERT_TRUE(CreateHardLinkW(fs::path(names[i]).c_str(), fs::path(names[0]).c_str(), nullptr));
                const auto inHome = NamesIn(home), inProfile = NamesIn(ProfileDir());
                if (RunKilledAt(k, names[0])) {
                    EXPECT_EQ(ReadFile(names[0]), after);
                    break;
                }
                // Never no file; the next start reads the old or the new file
                // whole through every name, the other names first.
                for (auto name = names.rbegin(); name != names.rend(); ++name) {
                    const std::string read = files::ReadWholeFile(*name).value_or("(nothing)");
                    EXPECT_TRUE(read == before || read == after) << "step " << k << ": " << read.substr(0, 60);
                }
                // The next save, through the last name, starts from it, keeps
                // the one copy and leaves nothing behind.
                EditProfile(names.back(), {{ProfileStep::Action::WriteText, "Application", "Title", "Next"}});
                const std::string now = ReadFile(names[0]);
                EXPECT_TRUE(now == ApplySteps(before, {{ProfileStep::Action::WriteText, "Application", "Title", "Next"}}) ||
                            now == ApplySteps(after, {{ProfileStep::Action::WriteText, "Application", "Title", "Next"}}))
                    << "step " << k << ": " << now.substr(0, 60);
                for (const std::string& name : names) EXPECT_EQ(ReadFile(name), now) << "step " << k;
                EXPECT_EQ(NamesIn(home), inHome) << "step " << k;
                EXPECT_EQ(NamesIn(ProfileDir()), inProfile) << "step " << k;
            }
            EXPECT_GT(k, names.size() > 1 ? 8u : 5u);
            std::printf("  %s / %s: %zu kill points\n", what, length, k - 1);
        }
}

TEST_F(WindowsProfile, ASaveKilledAtAnyMomentNeverLeavesTheNameEmpty) {
    // Killed from outside while it stores a large file: the kills fall all
    // over the save, the replace among it.
    const std::string path = Path("Prank.ini");
    const std::string before = "[Application]\r\nTitle=Old\r\n[Notes]\r\n1=" + std::string(8 << 20, '-') + "\r\n";
    const std::string after = ApplySteps(before, kKilledSave);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SetEnvironmentVariableA("JOSTL_KILL_FILE", path.c_str());
    SetEnvironmentVariableA("JOSTL_KILL_AT", "0");  // no kill from inside
    const auto save = [&](DWORD killAfter) {
        std::wstring command = L"core_tests.exe --gtest_filter=WindowsKilledSave.Child";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        const ULONGLONG start = GetTickCount64();
        if (WaitForSingleObject(pi.hProcess, killAfter) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 137);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        return DWORD(GetTickCount64() - start);
    };
    WriteFile(path, before);
    const DWORD whole = save(INFINITE);
    ASSERT_EQ(ReadFile(path), after);
    std::size_t olds = 0, news = 0;
    for (DWORD i = 0; i < 20; ++i) {
        WriteFile(path, before);
        save(whole * (6 + i) / 20);
        const std::string now = ReadFile(path);
        ASSERT_TRUE(fs::exists(fs::path(path))) << "kill " << i;
        EXPECT_TRUE(now == before || now == after) << "kill " << i << ": " << now.size() << " bytes";
        (now == before ? olds : news) += 1;
    }
    std::printf("  a whole save %lu ms; of 20 kills %zu left the old file, %zu the new\n", whole, olds, news);
    SetEnvironmentVariableA("JOSTL_KILL_AT", nullptr);
    // The next save keeps the file and clears what the killed ones left.
    EditProfile(path, {{ProfileStep::Action::WriteText, "Application", "Title", "Next"}});
    EXPECT_EQ(NamesIn(root_), std::vector<std::string>{"Prank.ini"});
}

TEST_F(WindowsProfile, ATemporaryFileWhoseFileIsMissingIsKept) {
    // What a replace that went wrong once left: the new content under a
    // temporary name of the file, and no file. Saves keep it: of the missing
    // file, of another file of the folder.
    const std::string orphan = Path(".jostl-" + files::recovery::TemporaryTag("Prank.ini") + "x1");
    const std::string stale = Path(".jostl-" + files::recovery::TemporaryTag("Other.ini") + "y2");
    WriteFile(orphan, "[Application]\r\nTitle=The only copy\r\n");
    WriteFile(stale, "[Application]\r\nTitle=Half a sa");
    WriteFile(Path("Other.ini"), "[Application]\r\nTitle=Other\r\n");
    EditProfile(Path("Prank.ini"), {{ProfileStep::Action::WriteText, "Application", "Title", "New"}});
    EditProfile(Path("Other.ini"), {{ProfileStep::Action::WriteText, "Application", "Title", "Next"}});
    EXPECT_EQ(ReadFile(orphan), "[Application]\r\nTitle=The only copy\r\n");
    // The temporary file of a file that is there is a save's left-over.
    EXPECT_FALSE(fs::exists(fs::path(stale)));
}

TEST_F(WindowsProfile, ASaveWaitsAFewSecondsForAnotherSavesLockThenFails) {
    const std::string path = Path("joke.ini");
    WriteFile(path, "[Application]\r\nTitle=Old\r\n");
    // Another save's lock, as that save takes it.
    HANDLE other = CreateFileW(fs::path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    OVERLAPPED at{};
    at.OffsetHigh = 0x7FFFFFFF;
    ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
    auto start = GetTickCount64();
    EXPECT_THROW(EditProfile(path, {{ProfileStep::Action::WriteText, "Application", "Title", "New"}}), ProfileWriteError);
    const double waited = double(GetTickCount64() - start) / 1000;
    EXPECT_TRUE(waited > 2.5 && waited < 15) << waited << " s";
    // A start waits as long, then reads the file as it is.
    start = GetTickCount64();
    EXPECT_EQ(ReadProfile(path).ReadText("Application", "Title", ""), "Old");
    EXPECT_LT(double(GetTickCount64() - start) / 1000, 15);
    CloseHandle(other);
    EXPECT_EQ(ReadFile(path), "[Application]\r\nTitle=Old\r\n");
    EditProfile(path, {{ProfileStep::Action::WriteText, "Application", "Title", "New"}});
    EXPECT_EQ(ReadFile(path), "[Application]\r\nTitle=New\r\n");
}

namespace {
std::wstring Widen(const std::string& s) {
    std::wstring out(s.size() + 1, L'\0');
    out.resize(std::size_t(MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), out.data(), int(out.size()))));
    return out;
}
std::string NarrowW(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
    return out;
}
}  // namespace

// The program reads its arguments without the shell: its words must be the
// shell's, quotes, backslashes and blanks in every mix.
TEST(WindowsCommandLine, SplitAsTheShellSplitsIt) {
    const char* const lines[] = {
        "", "JOSTL.exe", "JOSTL.exe Prank.ini", "\"C:\\Program Files\\JOSTL.exe\" My Joke.ini",
        "\"C:\\a b\\JOSTL.exe\"\"x\" y", "  JOSTL.exe a", "JOSTL.exe   a \t b  ", "JOSTL.exe \"\"",
        "JOSTL.exe \"My Joke.ini\"", "JOSTL.exe a\\\\\\b d\"e f\"g h", "JOSTL.exe a\\\\\\\"b c d",
        "JOSTL.exe a\\\\\\\\\"b c\" d e", "JOSTL.exe a\"b\"\" c d", "JOSTL.exe \"a\"\"\"b c",
        "JOSTL.exe \"\"\"\"\"\" x", "JOSTL.exe \"\"\" a", "JOSTL.exe \"unclosed quote  ", "JOSTL.exe C:\\dir\\",
        "JOSTL.exe \"C:\\dir\\\\\" next", "JOSTL.exe \\\"x\\\\\"y z\" w", "JOSTL.exe ab\"\"cd", "JOSTL.exe /Config",
        "JOSTL.exe Grüße \"日本 語.ini\"",
    };
    for (const char* utf8 : lines) {
        const std::wstring wide = Widen(utf8);
        int count = 0;
        LPWSTR* shell = CommandLineToArgvW(wide.c_str(), &count);
        ASSERT_NE(shell, nullptr);
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) expected.push_back(NarrowW(shell[i]));
        LocalFree(shell);
        std::vector<std::string> words = CommandLineWords(utf8);
        // For an empty line the shell names the program itself.
        if (!*utf8) words[0] = expected.empty() ? "" : expected[0];
        EXPECT_EQ(words, expected) << utf8;
    }
}

namespace {

// Starts the test program itself on one of its child tests, with `env` set
// for it; the child is returned running.
PROCESS_INFORMATION StartChild(const char* test, const std::vector<std::pair<const char*, std::string>>& env) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    for (const auto& [name, value] : env) SetEnvironmentVariableA(name, value.c_str());
    std::wstring command = L"core_tests.exe --gtest_filter=" + fs::path(test).wstring();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    for (const auto& [name, value] : env) SetEnvironmentVariableA(name, nullptr);
    return pi;
}

void WaitFor(const fs::path& file) {
    for (int i = 0; i < 1000 && !fs::exists(file); ++i) Sleep(10);
}

// Runs a Unix shell command (Wine starts Unix programs too, though it cannot
// wait for them): its exit code, which it writes to `done` (given as the
// Windows and the Unix path of one file).
DWORD Unix(const std::string& command, const std::string& done, const std::string& unixDone) {
    fs::remove(fs::path(done));
    const std::string script = "(" + command + "); echo $? > '" + unixDone + ".part' && mv '" + unixDone + ".part' '" +
                               unixDone + "'";
    std::wstring line = L"Z:\\bin\\sh -c \"" + fs::path(script).wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 255;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    WaitFor(done);
    DWORD code = 255;
    std::ifstream{fs::path(done)} >> code;
    fs::remove(fs::path(done));
    return code;
}

// The Unix path of a file under Wine; empty elsewhere.
std::string UnixPath(const std::string& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!toUnix) return {};
    char* unix = toUnix(fs::path(path).c_str());
    if (!unix) return {};
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

}  // namespace

// The child half of the holder test: another program holding the file open
// for reading, sharing what JOSTL_HOLD_SHARE says, until told to let go.
TEST(WindowsHolder, Child) {
    char file[4096], share[8];
    if (!GetEnvironmentVariableA("JOSTL_HOLD_FILE", file, sizeof file) ||
        !GetEnvironmentVariableA("JOSTL_HOLD_SHARE", share, sizeof share))
        GTEST_SKIP() << "run by AProgramHoldingTheFileOpenBlocksASaveOnlyWhereItDeniesWriting";
    const DWORD mode = FILE_SHARE_READ | (std::string(share) == "rw" ? FILE_SHARE_WRITE : 0);
    HANDLE h = CreateFileW(fs::path(file).c_str(), GENERIC_READ, mode, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::ofstream(std::string(file) + ".held") << "held";
    WaitFor(std::string(file) + ".release");
    CloseHandle(h);
}

TEST_F(WindowsProfile, AProgramHoldingTheFileOpenBlocksASaveOnlyWhereItDeniesWriting) {
    // Editors, viewers and scanners keep a file open sharing reading and
    // writing but not its deletion, which a replace needs: the save rewrites
    // in place under its record, as the profile functions would write.
    const std::string path = Path("Prank.ini");
    const std::string before = "[Application]\r\nTitle=Old\r\n";
    for (const bool sharesWriting : {true, false}) {
        SCOPED_TRACE(sharesWriting ? "sharing reading and writing" : "sharing reading only");
        WriteFile(path, before);
        fs::remove(path + ".held");
        fs::remove(path + ".release");
        const PROCESS_INFORMATION holder =
            StartChild("WindowsHolder.Child", {{"JOSTL_HOLD_FILE", path}, {"JOSTL_HOLD_SHARE", sharesWriting ? "rw" : "r"}});
        WaitFor(path + ".held");
        ASSERT_TRUE(fs::exists(path + ".held"));
        std::string error;
        try {
            EditProfile(path, {{ProfileStep::Action::WriteText, "Application", "Title", "New"}});
        } catch (const ProfileWriteError& e) {
            error = e.what();
        }
        std::ofstream(path + ".release") << "go";
        WaitForSingleObject(holder.hProcess, 30000);
        CloseHandle(holder.hProcess);
        CloseHandle(holder.hThread);
        if (sharesWriting) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(ReadFile(path), "[Application]\r\nTitle=New\r\n");
        } else {
            EXPECT_EQ(error, "Unable to write to " + path);
            EXPECT_EQ(ReadFile(path), before);
        }
        fs::remove(path + ".held");
        fs::remove(path + ".release");
        EXPECT_EQ(NamesIn(root_), std::vector<std::string>{"Prank.ini"});
    }
}

TEST_F(WindowsProfile, UnderWineASaveKeepsTheUnixModeAndWritesThroughASymlink) {
    const std::string unixRoot = UnixPath(root_.string());
    if (unixRoot.empty()) GTEST_SKIP() << "Wine only";
    const std::string before = "[Application]\r\nTitle=Old\r\n";
    const auto sh = [&](const std::string& command) { return Unix(command, Path("done"), unixRoot + "/done"); };
    for (const char* mode : {"600", "644", "666"}) {
        SCOPED_TRACE(mode);
        WriteFile(Path("Prank.ini"), before);
        ASSERT_EQ(sh("chmod " + std::string(mode) + " '" + unixRoot + "/Prank.ini'"), 0u);
        EditProfile(Path("Prank.ini"), {{ProfileStep::Action::WriteText, "Application", "Title", "New"}});
        EXPECT_EQ(ReadFile(Path("Prank.ini")), "[Application]\r\nTitle=New\r\n");
        ASSERT_EQ(sh("stat -c %a '" + unixRoot + "/Prank.ini' > '" + unixRoot + "/mode'"), 0u);
        EXPECT_EQ(ReadFile(Path("mode")), std::string(mode) + "\n");
        fs::remove(Path("mode"));
    }
    // A link to the joke kept elsewhere: the file it names is saved, the link stays.
    WriteFile(Path("kept/Joke.ini"), before);
    ASSERT_EQ(sh("ln -s kept/Joke.ini '" + unixRoot + "/Link.ini'"), 0u);
    EditProfile(Path("Link.ini"), {{ProfileStep::Action::WriteText, "Application", "Title", "New"}});
    EXPECT_EQ(ReadFile(Path("kept/Joke.ini")), "[Application]\r\nTitle=New\r\n");
    EXPECT_EQ(sh("test -L '" + unixRoot + "/Link.ini'"), 0u);
    sh("rm '" + unixRoot + "/Link.ini'");  // the clean-up after the test takes no Unix link
}

TEST_F(WindowsProfile, ARecordWriteKilledBeforeAnOutsideRenameLeavesNothingAfterTheNextSave) {
    // A save killed while it wrote its undo record (a hard-linked file), or
    // with the record written (under Wine, where every save rewrites in
    // place, a file of one name); then another program saves the file by
    // rename, so it has a new identity: the next save clears what was left.
    const std::string path = Path("Prank.ini");
    const std::string before = "[Application]\r\nTitle=Old\r\n[Notes]\r\n1=" + std::string(5000, '-') + "\r\n";
    fs::create_directories(fs::path(ProfileDir()));
    const auto left = [&](bool records) {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(fs::path(ProfileDir()))) {
            const std::string name = e.path().filename().string();
            n += name.rfind(".jostl-", 0) == 0 && (name.rfind(".jostl-undo-", 0) == 0) == records;
        }
        return n;
    };
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    for (const bool record : {false, true}) {
        SCOPED_TRACE(record ? "the record written" : "killed writing the record");
        if (record && !wine) continue;  // a file of one name is replaced there, without a record
        std::size_t k = 1;
        for (;; ++k) {
            fs::remove(fs::path(path));
            fs::remove(fs::path(Path("Other.ini")));
            for (const auto& e : fs::directory_iterator(fs::path(ProfileDir()))) fs::remove(e.path());
            WriteFile(path, before);
            if (!record) ASSERT_TRUE(CreateHardLinkW(fs::path(Path("Other.ini")).c_str(), fs::path(path).c_str(), nullptr));
            ASSERT_FALSE(RunKilledAt(k, path)) << "no kill left it";
            if (left(record) > 0) break;
        }
        WriteFile(Path("theirs.tmp"), "[Application]\r\nTitle=Theirs\r\n");
        ASSERT_TRUE(MoveFileExW(fs::path(Path("theirs.tmp")).c_str(), fs::path(path).c_str(), MOVEFILE_REPLACE_EXISTING));
        EditProfile(path, {{ProfileStep::Action::WriteText, "Application", "Title", "Next"}});
        EXPECT_EQ(ReadFile(path), "[Application]\r\nTitle=Next\r\n");
        EXPECT_EQ(left(false) + left(true), 0u) << "killed at step " << k;
    }
}
