// Writes that lose nothing: failures at every step, racing saves, other users'
// files, owners and links, read errors.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "files/FileSystem.h"
#include "startup/Generator.h"
#include "startup/LoadSettings.h"
#include "profile/Profile.h"
#include "editor/SavePlan.h"
#include "startup/Startup.h"
#include "TempDir.h"

using namespace jostl;
namespace fs = std::filesystem;

namespace {

EditorValues Values(const std::string& title) {
    EditorValues v;
    v.Title = title;
    for (int n = 0; n < kLineCount; ++n) v.Lines[n] = title + " line " + std::to_string(n + 1);
    v.ExitCaption = "Quit " + title;
    v.JokeButtons = {{{"Yes " + title, true}, {"Maybe", true}, {"No", false}}};
    return v;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in a child process, as another user when uid is given; its answer
// is "" when all was well, otherwise what went wrong.
std::string InChild(const std::function<std::string()>& body, uid_t uid = static_cast<uid_t>(-1), gid_t gid = 0) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string answer;
        if (uid != static_cast<uid_t>(-1) && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
            answer = "cannot switch user";
        } else {
            try {
                answer = body();
            } catch (const std::exception& e) {
                answer = std::string("exception: ") + e.what();
            }
        }
        (void)!write(pipeFds[1], answer.data(), answer.size());
        _exit(0);
    }
    close(pipeFds[1]);
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended abnormally";
    return answer;
}

std::string Expect(bool ok, const std::string& what) { return ok ? "" : what + "; "; }

std::string WriteError(const std::function<void()>& write) {
    try {
        write();
    } catch (const ProfileWriteError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

class WriteFaults : public TempDirTest {
protected:
    void TearDown() override {
        files::faults::FailStep(0);
        TempDirTest::TearDown();
    }
};

TEST_F(WriteFaults, AFailureAtAnyStepOfASaveLeavesTheFileAsItWas) {
    const std::string before = "; mine\n[Application]\nTitle=Old\n[Buttons]\nFirst=Yes!\n[Exit]\nRun=true\n";
    const auto plan = SavePlan(Values("New"));
    const std::string file = Path("Prank.ini");
    // Through a hard link the file is rewritten in place, otherwise replaced.
    for (const bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "rewritten in place" : "replaced");
        fs::remove_all(root_);
        fs::create_directories(root_);
        WriteFile(file, before);
        if (hardLink) fs::create_hard_link(file, Path("Other.ini"));
        const auto names = Names(root_);

        files::faults::FailStep(0);
        WritePlan(file, plan);
        const std::size_t steps = files::faults::StepsTaken();
        const std::string after = ReadFile(file);
        ASSERT_EQ(after, ApplySteps(before, plan));
        ASSERT_GE(steps, 8u);

        for (std::size_t k = 1; k <= steps; ++k) {
            WriteFile(file, before);
            files::faults::FailStep(k);
            EXPECT_EQ(WriteError([&] { WritePlan(file, plan); }), "Unable to write to " + file) << "step " << k;
            files::faults::FailStep(0);
            EXPECT_EQ(ReadFile(file), before) << "step " << k;
            EXPECT_EQ(Names(root_), names) << "step " << k;
            if (hardLink) EXPECT_EQ(ReadFile(Path("Other.ini")), before) << "step " << k;
        }
        WriteFile(file, before);
        WritePlan(file, plan);
        EXPECT_EQ(ReadFile(file), after);
        if (hardLink) EXPECT_EQ(ReadFile(Path("Other.ini")), after);
    }
}

TEST_F(WriteFaults, AFailureAtAnyStepOfTheSampleWriterLeavesNoFile) {
    files::faults::FailStep(0);
    WriteSampleFile();
    const std::size_t steps = files::faults::StepsTaken();
    const std::string sample = ReadFile(ProfileDir() + "/JOSTL.ini");
    ASSERT_EQ(sample, ApplySteps("", SampleFileSteps()));
    for (std::size_t k = 1; k <= steps; ++k) {
        fs::remove_all(ProfileDir());
        files::faults::FailStep(k);
        EXPECT_EQ(WriteError([] { WriteSampleFile(); }), "Unable to write to JOSTL.ini") << "step " << k;
        files::faults::FailStep(0);
        EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{}) << "step " << k;
    }
}

TEST_F(WriteFaults, TwoSavesAtOnceGiveOneWholeVersion) {
    const std::string file = Path("Prank.ini");
    const std::string before = "[Application]\nTitle=Old\n[Buttons]\nFirst=Yes!\n[Font]\nSize1=10\n";
    WriteFile(file, before);
    const auto planA = SavePlan(Values("A"));
    const auto planB = SavePlan(Values("B"));
    // Every version that whole saves, one after another, can leave.
    std::set<std::string> whole{before};
    for (int round = 0; round < 4; ++round)
        for (const std::string& v : std::set<std::string>(whole)) {
            whole.insert(ApplySteps(v, planA));
            whole.insert(ApplySteps(v, planB));
        }

    // Two savers and a reader in three processes at once.
    const auto start = [](const std::function<bool()>& body) {
        const pid_t pid = fork();
        if (pid == 0) {
            bool ok = false;
            try {
                ok = body();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what() << " (errno " << errno << ")";
            }
            _exit(ok ? 0 : 1);
        }
        return pid;
    };
    const auto saver = [&](const std::vector<ProfileStep>& plan) {
        return [&file, plan] {
            for (int i = 0; i < 40; ++i) WritePlan(file, plan);
            return true;
        };
    };
    const pid_t a = start(saver(planA));
    const pid_t b = start(saver(planB));
    const pid_t reader = start([&] {
        for (int i = 0; i < 300; ++i)
            if (!whole.count(ReadFile(file))) return false;
        return true;
    });
    for (const auto& [pid, what] : {std::pair{a, "saver A"}, {b, "saver B"}, {reader, "a reading of a whole version"}}) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what;
    }
    const std::string last = ReadFile(file);
    // The last save, whole, over the whole result of the ones before it.
    EXPECT_TRUE(last != before && whole.count(last)) << last;
    EXPECT_EQ(Names(root_), std::vector<std::string>{"Prank.ini"});
}

TEST_F(WriteFaults, LongFileNamesCanBeSaved) {
    // The longest name a folder takes: the temporary file must not add to it.
    const std::string file = Path(std::string(251, 'j') + ".ini");
    WritePlan(file, SavePlan(Values("Long")));
    EXPECT_EQ(ReadProfile(file).ReadText("Application", "Title", ""), "Long");
    EXPECT_EQ(Names(root_).size(), 1u);
}

TEST_F(WriteFaults, ReadErrorsGiveTheDefaultsAndFailAWrite) {
    fs::create_symlink("/proc/self/pagemap", Path("pagemap.ini"));
    fs::create_symlink("/proc/self/mem", Path("mem.ini"));
    for (const char* name : {"pagemap.ini", "mem.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadProfile(Path(name)).ReadText("Application", "Title", "JOSTL"), "JOSTL");
        EXPECT_EQ(WriteError([&] { EditProfile(Path(name), {{ProfileStep::Action::WriteText, "Application", "Title", "x"}}); }),
                  "Unable to write to " + Path(name));
    }
    // A read that fails inside a write is a failed write.
    const std::string file = Path("Prank.ini");
    WriteFile(file, "[Application]\nTitle=Old\n");
    files::faults::FailStep(5);  // open, fstat, lock, stat: the fifth step reads
    EXPECT_EQ(WriteError([&] { EditProfile(file, {{ProfileStep::Action::WriteText, "Application", "Title", "New"}}); }), "Unable to write to " + file);
    EXPECT_EQ(ReadFile(file), "[Application]\nTitle=Old\n");
}

// Files of several users. Switching users needs root, which CI has.
class OtherUsers : public WriteFaults {
protected:
    static constexpr uid_t kUser = 65534;   // the one who runs the joke
    static constexpr uid_t kOther = 65533;  // another user of the machine
    static constexpr uid_t kPlacer = 65532; // the one who placed the executable

    void SetUp() override {
        WriteFaults::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
        chmod(root_.c_str(), 0755);
        fs::create_directories(ProfileDir());
        Own(ProfileDir(), kUser);
    }
    static void Own(const std::string& path, uid_t uid, gid_t gid = 65534) { ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path; }
    void File(const std::string& path, const std::string& content, uid_t uid, mode_t mode = 0644, gid_t gid = 65534) {
        WriteFile(path, content);
        Own(path, uid, gid);
        chmod(path.c_str(), mode);
    }
    static std::string AsUser(const std::function<std::string()>& body) { return InChild(body, kUser, 65534); }
};

TEST_F(OtherUsers, AReadOnlyFileIsRefusedAWritableOneInAReadOnlyFolderIsSaved) {
    const std::string readOnly = ProfileDir() + "/Prank.ini";
    File(readOnly, "[Application]\nTitle=Old\n", kUser, 0444);
    const std::string folder = Path("locked");
    fs::create_directories(folder);
    Own(folder, kUser);
    const std::string writable = folder + "/Prank.ini";
    File(writable, "[Application]\nTitle=Old\n", kUser, 0644);
    chmod(folder.c_str(), 0555);
    EXPECT_EQ(AsUser([&] {
                  return Expect(WriteError([&] { WritePlan(readOnly, SavePlan(Values("New"))); }) ==
                                    "Unable to write to " + readOnly,
                                "the read-only file was not refused") +
                         Expect(WriteError([&] { WritePlan(writable, SavePlan(Values("New"))); }).empty(),
                                "the writable file was refused");
              }),
              "");
    EXPECT_EQ(ReadFile(readOnly), "[Application]\nTitle=Old\n");
    EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{"Prank.ini"});
    EXPECT_EQ(ReadProfile(writable).ReadText("Application", "Title", ""), "New");
}

TEST_F(OtherUsers, OwnerGroupModeAndLinksAreKept) {
    const auto plan = SavePlan(Values("New"));
    struct stat st {};
    // Root saving a user's file.
    const std::string users = Path("users.ini");
    File(users, "[Application]\nTitle=Old\n", kUser, 0640);
    WritePlan(users, plan);
    ASSERT_EQ(stat(users.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadProfile(users).ReadText("Application", "Title", ""), "New");

    // A group member saving another member's file in the group's folder.
    const std::string team = Path("team");
    fs::create_directories(team);
    Own(team, kOther);
    chmod(team.c_str(), 02775);
    const std::string shared = team + "/Prank.ini";
    File(shared, "[Application]\nTitle=Old\n", kOther, 0664);
    EXPECT_EQ(AsUser([&] {
                  WritePlan(shared, plan);
                  return std::string();
              }),
              "");
    ASSERT_EQ(stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadFile(shared), ApplySteps("[Application]\nTitle=Old\n", plan));
    EXPECT_EQ(Names(team), std::vector<std::string>{"Prank.ini"});

    // Hard links go on sharing the file.
    WriteFile(Path("a.ini"), "[Application]\nTitle=Old\n");
    fs::create_hard_link(Path("a.ini"), Path("b.ini"));
    WritePlan(Path("a.ini"), plan);
    EXPECT_EQ(ReadFile(Path("b.ini")), ReadFile(Path("a.ini")));
    EXPECT_EQ(fs::hard_link_count(Path("a.ini")), 2u);
}

TEST_F(OtherUsers, FilesPlantedInASharedFolderAreNotTrusted) {
    const std::string shared = Path("shared");  // like /tmp
    fs::create_directories(shared);
    chmod(shared.c_str(), 01777);
    const std::string privateFile = ProfileDir() + "/private.ini";
    File(privateFile, "[Application]\nTitle=Private\n", kUser, 0600);
    // Another user's link to the user's private file.
    fs::create_symlink(privateFile, shared + "/prank.ini");
    Own(shared + "/prank.ini", kOther);
    // Another user's file beside the user's own, differing only in case.
    File(shared + "/JOKE.INI", "[Application]\nTitle=Theirs\n[Exit]\nRun=rm -rf ~\n", kOther);
    File(shared + "/Joke.ini", "[Application]\nTitle=Mine\n[Exit]\nRun=true\n", kUser);
    // Another user's file alone.
    File(shared + "/other.ini", "[Application]\nTitle=Theirs\n", kOther);
    // The executable and a joke placed by the same user.
    File(shared + "/Placed", "", kPlacer, 0755);
    File(shared + "/Placed.ini", "[Application]\nTitle=Placed\n", kPlacer);

    EXPECT_EQ(AsUser([&] {
                  std::string problems;
                  problems += Expect(!ProfileExists(shared + "/prank.ini"), "the planted link counts");
                  problems += Expect(ReadProfile(shared + "/prank.ini").ReadText("Application", "Title", "-") == "-",
                                     "the planted link was read");
                  problems += Expect(!WriteError([&] { WritePlan(shared + "/prank.ini", SavePlan(Values("X"))); })
                                          .empty(),
                                     "the planted link was followed for a write");
                  JokeSettings s;
                  LoadSettings(shared + "/joke.ini", s);
                  problems += Expect(s.Title == "Mine" && s.RunCommand == "true", "the other user's variant won");
                  problems += Expect(!ProfileExists(shared + "/other.ini"), "another user's file counts");
                  JokeSettings placed;
                  SettingsStartup(shared + "/Placed", {}, placed);
                  problems += Expect(placed.Title == "Placed", "the executable's owner's file is not used");
                  return problems;
              }),
              "");
    EXPECT_EQ(ReadFile(privateFile), "[Application]\nTitle=Private\n");
}

TEST_F(OtherUsers, WithoutAHomeThereIsNoProfileDirectory) {
    // A user without home or password entry: never a shared place such as /tmp.
    const bool hadTmpSample = fs::exists("/tmp/.config/jostl/JOSTL.ini");
    EXPECT_EQ(InChild(
                  [&] {
                      unsetenv("XDG_CONFIG_HOME");
                      unsetenv("HOME");
                      JokeSettings s;
                      const std::string error = WriteError([&] { SettingsStartup(Path("Prank"), {}, s); });
                      return Expect(error == "Unable to write to JOSTL.ini", "error: " + error) +
                             Expect(!ProfileExists("JOSTL.ini"), "a bare name was found");
                  },
                  54321, 54321),
              "");
    if (!hadTmpSample) EXPECT_FALSE(fs::exists("/tmp/.config/jostl/JOSTL.ini"));
}

// Saves killed for real (SIGKILL) at each step, and what they leave behind.
class KilledSaves : public OtherUsers {
protected:
    // Runs `save` in a child killed at its k-th step; true when it ran to its end.
    static bool RunKilledAt(std::size_t k, const std::function<void()>& save, uid_t uid) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(uid) != 0)) _exit(3);
            files::faults::KillAtStep(k);
            try {
                save();
            } catch (const std::exception&) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return false;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << k << " status " << status;
        return true;
    }
    // A save holding its lock on a temporary file in `dir` until told to end.
    struct LiveSave {
        pid_t pid = -1;
        int release[2] = {-1, -1};
        std::string file;
        LiveSave(const std::string& dir) {
            int ready[2];
            if (pipe(ready) != 0 || pipe(release) != 0) return;
            pid = fork();
            if (pid == 0) {
                close(ready[0]);
                close(release[1]);
                char tmpl[4096];
                snprintf(tmpl, sizeof tmpl, "%s/.jostl-XXXXXX", dir.c_str());
                const int fd = mkstemp(tmpl);
                flock(fd, LOCK_EX);
                (void)!write(ready[1], tmpl, strlen(tmpl));
                close(ready[1]);
                char c;
                (void)!read(release[0], &c, 1);
                _exit(0);
            }
            close(ready[1]);
            close(release[0]);
            char buf[4096];
            const ssize_t n = read(ready[0], buf, sizeof buf);
            if (n > 0) file.assign(buf, static_cast<std::size_t>(n));
            close(ready[0]);
        }
        ~LiveSave() {
            close(release[1]);
            if (pid > 0) waitpid(pid, nullptr, 0);
        }
    };
};

TEST_F(KilledSaves, AKillAtAnyStepLeavesTheOldOrTheNewFileAfterTheNextStartOrSave) {
    // Longer than the new file (the save drops the old notes): a rewrite cut
    // short before the file is cut to size would leave the old tail.
    const std::string before = "; mine\n[Application]\nTitle=Old\n[Buttons]\nFirst=Yes!\n[Exit]\nRun=true\n[Notes]\n1=" +
                               std::string(20000, '-') + "\n";
    const auto plan = SavePlan(Values("New"));
    const std::string after = ApplySteps(before, plan);
    const std::string locked = Path("locked");
    fs::create_directories(locked);
    Own(locked, kUser);
    struct Case {
        const char* what;
        std::string file;
        std::string link;  // another name of the same file
        uid_t user;
    };
    const Case cases[] = {
        {"replaced", Path("Prank.ini"), "", 0},
        {"hard link: rewritten in place", Path("Prank.ini"), Path("Other.ini"), 0},
        {"folder the user may not write: rewritten in place", locked + "/Prank.ini", "", kUser},
    };
    for (const Case& c : cases) {
        for (const bool startFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (startFirst ? ", then a start" : ", then a save"));
            const std::string dir = fs::path(c.file).parent_path().string();
            std::size_t k = 1;
            for (;; ++k) {
                chmod(locked.c_str(), 0755);
                fs::remove(c.file);
                if (!c.link.empty()) fs::remove(c.link);
                File(c.file, before, c.user, 0640);
                if (!c.link.empty()) fs::create_hard_link(c.file, c.link);
                chmod(locked.c_str(), 0555);
                const auto names = Names(dir);
                if (RunKilledAt(k, [&] { WritePlan(c.file, plan); }, c.user)) {
                    EXPECT_EQ(ReadFile(c.file), after);
                    break;
                }
                const auto recovered = [&] {
                    return InChild(
                        [&] {
                            if (startFirst) {
                                const std::string read = files::ReadWholeFile(c.file).value_or("(nothing)");
                                if (read != before && read != after) return "read a mix: " + read.substr(0, 80);
                            }
                            WritePlan(c.file, SavePlan(Values("Next")));
                            return std::string();
                        },
                        c.user, 65534);
                };
                // The next start reads the old or the new file whole; the next save
                // starts from it and leaves nothing behind.
                ASSERT_EQ(recovered(), "") << "step " << k;
                const std::string now = ReadFile(c.file);
                EXPECT_TRUE(now == ApplySteps(before, SavePlan(Values("Next"))) ||
                            now == ApplySteps(after, SavePlan(Values("Next"))))
                    << "step " << k << ": " << now.substr(0, 80);
                if (!c.link.empty()) EXPECT_EQ(ReadFile(c.link), now) << "step " << k;
                EXPECT_EQ(Names(dir), names) << "step " << k;
                EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{}) << "step " << k;
                struct stat st {};
                ASSERT_EQ(stat(c.file.c_str(), &st), 0);
                EXPECT_EQ(st.st_uid, c.user);
                EXPECT_EQ(st.st_mode & 07777, 0640u);
            }
            EXPECT_GT(k, 15u);
        }
    }
}

TEST_F(KilledSaves, ASaveRemovesOnlyItsOwnLeftOversThatNoLiveSaveHolds) {
    const std::string file = ProfileDir() + "/Prank.ini";
    File(file, "[Application]\nTitle=Old\n", kUser);
    // A temporary file of a save killed before its rename, as the user.
    for (std::size_t k = 1; Names(ProfileDir()).size() == 1; ++k)
        ASSERT_FALSE(RunKilledAt(k, [&] { WritePlan(file, SavePlan(Values("Killed"))); }, kUser));
    const auto stale = Names(ProfileDir());
    ASSERT_EQ(stale.size(), 2u);
    ASSERT_TRUE(stale[0].rfind(".jostl-", 0) == 0) << stale[0];
    // Names that are not ours, another user's file of our kind, a link.
    File(ProfileDir() + "/.jostl-abc", "theirs", kUser);
    File(ProfileDir() + "/.jostl-abcdefg", "theirs", kUser);
    File(ProfileDir() + "/.jostl-Other1", "another user's", kOther);
    fs::create_symlink(file, ProfileDir() + "/.jostl-Link01");
    Own(ProfileDir() + "/.jostl-Link01", kUser);
    // A save under way in another process, holding its temporary file.
    const LiveSave live(ProfileDir());
    ASSERT_FALSE(live.file.empty());
    Own(live.file, kUser);

    EXPECT_EQ(AsUser([&] {
                  WritePlan(file, SavePlan(Values("New")));
                  return std::string();
              }),
              "");
    EXPECT_EQ(ReadProfile(file).ReadText("Application", "Title", ""), "New");
    std::vector<std::string> left{".jostl-Link01", ".jostl-Other1", ".jostl-abc", ".jostl-abcdefg",
                                  fs::path(live.file).filename().string(), "Prank.ini"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(ProfileDir()), left);
}

TEST_F(OtherUsers, TheAdministratorsSampleInAUsersHomeIsTheUsers) {
    // Root starting the program with the user's HOME: the user's per-user
    // folder, new or not, and the sample in it stay the user's.
    for (const bool folderExists : {true, false}) {
        SCOPED_TRACE(folderExists ? "per-user folder there" : "no per-user folder yet");
        fs::remove_all(root_);
        fs::create_directories(root_);
        Own(root_.string(), kUser);
        if (folderExists) {
            fs::create_directories(ProfileDir());
            Own(ProfileDir(), kUser);
        }
        WriteSampleFile();
        for (const std::string& path : {ProfileDir(), ProfileDir() + "/JOSTL.ini"}) {
            struct stat st {};
            ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
            EXPECT_EQ(st.st_uid, kUser) << path;
            EXPECT_EQ(st.st_gid, 65534u) << path;
        }
        // So the user can save over it.
        EXPECT_EQ(AsUser([&] {
                      return WriteError([&] { WritePlan(ProfileDir() + "/JOSTL.ini", SavePlan(Values("Mine"))); });
                  }),
                  "");
        EXPECT_EQ(ReadProfile(ProfileDir() + "/JOSTL.ini").ReadText("Application", "Title", ""), "Mine");
    }
}
