// Writes that lose nothing: failures at every step, racing saves, other users'
// files, owners and links, read errors.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "files/FileRecovery.h"
#include "files/FileSystem.h"
#include "startup/Generator.h"
#include "settings/LoadSettings.h"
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
        fs::create_directories(ProfileDir());  // where the undo record goes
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
            EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{}) << "step " << k;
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
    // 64 GB (sparse) behind a joke's head: far more than memory holds.
    const std::string head = "[Application]\nTitle=Huge\n";
    WriteFile(Path("huge.ini"), head);
    fs::resize_file(Path("huge.ini"), std::uintmax_t{64} << 30);
    for (const char* name : {"pagemap.ini", "mem.ini", "huge.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadProfile(Path(name)).ReadText("Application", "Title", "JOSTL"), "JOSTL");
        EXPECT_EQ(WriteError([&] { EditProfile(Path(name), {{ProfileStep::Action::WriteText, "Application", "Title", "x"}}); }),
                  "Unable to write to " + Path(name));
    }
    EXPECT_EQ(fs::file_size(Path("huge.ini")), std::uintmax_t{64} << 30);
    {
        std::ifstream in(Path("huge.ini"), std::ios::binary);
        std::string first(head.size(), '\0');
        in.read(first.data(), static_cast<std::streamsize>(first.size()));
        EXPECT_EQ(first, head);
    }
    fs::remove(Path("huge.ini"));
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
    // The ways a save stores a file, each with the names the file has (the
    // one saved through first) and the user who saves it.
    struct SavePath {
        const char* what;
        std::vector<std::string> names;
        uid_t user;
        std::string locked;  // a folder the user may not write, or ""
    };
    std::vector<SavePath> SavePaths() const {
        const std::string home = Path("home");
        return {
            {"replaced", {home + "/Prank.ini"}, kUser, ""},
            {"same-folder hard link: rewritten in place", {home + "/Prank.ini", home + "/Other.ini"}, kUser, ""},
            {"hard link in another folder: rewritten in place",
             {home + "/bin/prank.ini", ProfileDir() + "/prank.ini"}, kUser, ""},
            {"folder the user may not write: rewritten in place", {home + "/locked/Prank.ini"}, kUser,
             home + "/locked"},
        };
    }
    // Makes the file anew with `content` under all its names; answers the
    // names in every folder concerned, to compare with after a save.
    std::map<std::string, std::vector<std::string>> Prepare(const SavePath& c, const std::string& content) {
        // What an earlier attempt's kill left (records, temporary files) goes
        // too: a record of an inode the file system hands out again would
        // otherwise be found by this attempt, and shift its steps.
        for (const std::string& dir : {Path("home"), Path("home/bin"), Path("home/locked"), ProfileDir()}) {
            fs::create_directories(dir);
            Own(dir, kUser);
            chmod(dir.c_str(), 0755);
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.path().filename().string().rfind(".jostl-", 0) == 0) fs::remove(entry.path());
        }
        for (const std::string& name : c.names) fs::remove(name);
        File(c.names[0], content, c.user, 0640);
        for (std::size_t i = 1; i < c.names.size(); ++i) fs::create_hard_link(c.names[0], c.names[i]);
        if (!c.locked.empty()) chmod(c.locked.c_str(), 0555);
        std::map<std::string, std::vector<std::string>> names;
        for (const std::string& name : c.names) {
            const std::string dir = fs::path(name).parent_path().string();
            names[dir] = Names(dir);
        }
        names[ProfileDir()] = Names(ProfileDir());
        return names;
    }
    // What is wrong after the next save: the file is not one of `whole`
    // under every name, not the user's with its mode, or something was left.
    std::string Check(const SavePath& c, const std::map<std::string, std::vector<std::string>>& names,
                      const std::set<std::string>& whole) {
        std::string problems;
        const std::string now = ReadFile(c.names[0]);
        if (!whole.count(now)) problems += "not a whole version: " + now.substr(0, 80) + "; ";
        for (const std::string& name : c.names)
            if (ReadFile(name) != now) problems += name + " differs; ";
        for (const auto& [dir, before] : names)
            if (Names(dir) != before) problems += "left in " + dir + "; ";
        struct stat st {};
        if (stat(c.names[0].c_str(), &st) != 0 || st.st_uid != c.user || (st.st_mode & 07777) != 0640)
            problems += "owner or mode changed; ";
        return problems;
    }
    // "" when the file read through `name` is one of `whole`.
    static std::string ReadsWhole(const std::string& name, const std::set<std::string>& whole) {
        const auto read = files::ReadWholeFile(name);
        if (!read) return "nothing read through " + name + "; ";
        if (!whole.count(*read)) return "a mix read through " + name + ": " + read->substr(0, 80) + "; ";
        return "";
    }

    // In a child as `user`: the next start reads the file through every name,
    // the first name last, and finds one of `whole` (unless `start` is
    // false); then the next save, through the last name, writes `next`. ""
    // when every read was whole.
    static std::string StartThenSave(const std::vector<std::string>& names, uid_t user,
                                     const std::set<std::string>& whole, const std::vector<ProfileStep>& next,
                                     bool start = true) {
        return InChild(
            [&] {
                std::string problems;
                if (start)
                    for (auto name = names.rbegin(); name != names.rend(); ++name) problems += ReadsWhole(*name, whole);
                WritePlan(names.back(), next);
                return problems;
            },
            user, 65534);
    }

    // Makes the file anew with `before` and kills a save of it inside its
    // rewrite, where the file holds a mix of old and new; false when no kill did.
    bool Tear(const SavePath& c, const std::string& before, const std::vector<ProfileStep>& plan) {
        const std::string after = ApplySteps(before, plan);
        for (std::size_t k = 1;; ++k) {
            Prepare(c, before);
            if (RunKilledAt(k, [&] { WritePlan(c.names[0], plan); }, c.user)) return false;
            const std::string now = ReadFile(c.names[0]);
            if (now != before && now != after) return true;
        }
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
    const auto next = SavePlan(Values("Next"));
    for (const SavePath& c : SavePaths()) {
        for (const bool startFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (startFirst ? ", then a start" : ", then a save"));
            std::size_t k = 1;
            for (;; ++k) {
                const auto names = Prepare(c, before);
                if (RunKilledAt(k, [&] { WritePlan(c.names[0], plan); }, c.user)) {
                    EXPECT_EQ(ReadFile(c.names[0]), after);
                    break;
                }
                // The next start reads the old or the new file whole through
                // every name, the first name last (the other one comes first
                // to the record); the next save, through the other name,
                // starts from it and leaves nothing behind.
                ASSERT_EQ(StartThenSave(c.names, c.user, {before, after}, next, startFirst), "")
                    << "step " << k;
                EXPECT_EQ(Check(c, names, {ApplySteps(before, next), ApplySteps(after, next)}), "") << "step " << k;
            }
            EXPECT_GT(k, 15u);
            std::printf("  %s, %s: %zu kill points\n", c.what, startFirst ? "then a start" : "then a save", k - 1);
        }
    }
}

// The child half of the table below: one save, as the user JOSTL_KILL_UID,
// of the file JOSTL_KILL_FILE, which strace kills at a system call.
TEST(KillTableChild, Save) {
    const char* file = getenv("JOSTL_KILL_FILE");
    const char* uid = getenv("JOSTL_KILL_UID");
    if (!file || !uid) GTEST_SKIP() << "run by ASaveKilledAtAnySystemCallIsReadWholeThroughEveryName";
    ASSERT_EQ(setgroups(0, nullptr), 0);
    ASSERT_EQ(setgid(65534), 0);
    ASSERT_EQ(setuid(static_cast<uid_t>(std::stoul(uid))), 0);
    WritePlan(file, SavePlan(Values("New")));
}

TEST_F(KilledSaves, ASaveKilledAtAnySystemCallIsReadWholeThroughEveryName) {
    if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace injects the kills";
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    // Every call of these, one after another, is where the kill comes: the
    // record's and the file's writes, the cut to size, the flushes, the renames.
    const std::pair<const char*, const char*> calls[] = {
        {"write", "pwrite64"}, {"truncate", "ftruncate"}, {"flush", "fsync,fdatasync"},
        {"rename", "rename,renameat,renameat2"}};
    const std::string small = "[Application]\nTitle=Old\n[Buttons]\nFirst=Yes!\n[Exit]\nRun=true\n";
    const std::pair<const char*, std::string> lengths[] = {
        {"new content longer", small},
        {"new content shorter", small + "[Notes]\n1=" + std::string(20000, '-') + "\n"}};
    const auto plan = SavePlan(Values("New"));
    const auto next = SavePlan(Values("Next"));
    std::size_t kills = 0;
    for (const SavePath& c : SavePaths())
        for (const auto& [call, syscalls] : calls)
            for (const auto& [length, original] : lengths) {
                const std::string row = std::string(c.what) + " / " + call + " / " + length;
                const std::string& before = original;
                SCOPED_TRACE(row);
                const std::string after = ApplySteps(before, plan);
                ASSERT_NE(after.size(), before.size());
                std::size_t when = 1;
                for (;; ++when) {
                    const auto names = Prepare(c, before);
                    const pid_t pid = fork();
                    if (pid == 0) {
                        setenv("JOSTL_KILL_FILE", c.names[0].c_str(), 1);
                        setenv("JOSTL_KILL_UID", std::to_string(c.user).c_str(), 1);
                        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // no leak check under a tracer
                        const std::string inject = std::string("inject=") + syscalls +
                                                   ":signal=SIGKILL:when=" + std::to_string(when);
                        const std::string trace = std::string("trace=") + syscalls;
                        const int null = open("/dev/null", O_WRONLY);
                        dup2(null, 1);
                        dup2(null, 2);
                        execlp("strace", "strace", "-f", "-qq", "-o", "/dev/null", "-e", trace.c_str(), "-e",
                               inject.c_str(), self, "--gtest_filter=KillTableChild.Save", nullptr);
                        _exit(127);
                    }
                    int status = 0;
                    waitpid(pid, &status, 0);
                    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                        EXPECT_EQ(ReadFile(c.names[0]), after);
                        break;
                    }
                    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                        << call << " #" << when << ": status " << status;
                    ++kills;
                    // Read through every name, the others first, then saved.
                    EXPECT_EQ(StartThenSave(c.names, c.user, {before, after}, next), "")
                        << call << " #" << when;
                    EXPECT_EQ(Check(c, names, {ApplySteps(before, next), ApplySteps(after, next)}), "")
                        << call << " #" << when;
                }
                std::printf("  %s: %zu kill point(s)\n", row.c_str(), when - 1);
            }
    EXPECT_GT(kills, 50u);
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

TEST_F(OtherUsers, TheAdministratorFollowsNoLinkOfTheUserIntoAFolderNotTheirs) {
    // ~/.config a link of the user's to another folder: root writing the
    // sample with the user's HOME makes it only where the user could.
    const std::string home = Path("home");
    struct Case {
        const char* what;
        std::string folder;
        uid_t owner;
        bool written;
    };
    const Case cases[] = {
        {"root's folder", Path("system"), 0, false},
        {"another user's folder", Path("others"), kOther, false},
        {"the user's own folder elsewhere", Path("elsewhere"), kUser, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::create_directories(home);
        Own(home, kUser);
        fs::create_directories(c.folder);
        Own(c.folder, c.owner);
        chmod(c.folder.c_str(), 0755);
        fs::create_symlink(c.folder, home + "/.config");
        Own(home + "/.config", kUser);
        const std::string error = InChild([&] {
            unsetenv("XDG_CONFIG_HOME");
            setenv("HOME", home.c_str(), 1);
            return WriteError([] { WriteSampleFile(); });
        });
        struct stat st {};
        if (c.written) {
            EXPECT_EQ(error, "");
            ASSERT_EQ(stat((c.folder + "/jostl/JOSTL.ini").c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kUser);
        } else {
            EXPECT_EQ(error, "Unable to write to JOSTL.ini");
            EXPECT_EQ(Names(c.folder), std::vector<std::string>{});
        }
        fs::remove_all(c.folder);
    }
}

namespace {

// A command that runs until the object ends; then it is killed, with what it
// started (its own process group).
class Running {
public:
    explicit Running(std::vector<std::string> argv) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> args;
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Running() {
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

// Another user (kOther of the tests) holding the file's lock with flock(1),
// as any user who may read the file can; the lock is held when this returns.
std::unique_ptr<Running> LockAsAnotherUser(const std::string& file, const char* how) {
    auto holder = std::make_unique<Running>(std::vector<std::string>{
        "setpriv", "--reuid=65533", "--regid=65534", "--clear-groups", "flock", how, file, "sleep", "60"});
    const int fd = open(file.c_str(), O_RDONLY);
    for (int i = 0; i < 500 && flock(fd, LOCK_EX | LOCK_NB) == 0; ++i) {
        flock(fd, LOCK_UN);
        usleep(10000);
    }
    close(fd);
    return holder;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(OtherUsers, ASaveWaitsAFewSecondsForALockAnotherUserHoldsThenFails) {
    const std::string file = ProfileDir() + "/Prank.ini";
    const std::string before = "[Application]\nTitle=Old\n";
    File(file, before, kUser, 0644);
    const auto holder = LockAsAnotherUser(file, "-s");
    EXPECT_EQ(AsUser([&] {
                  std::string problems;
                  // A shared lock lets the joke read at once.
                  auto start = std::chrono::steady_clock::now();
                  problems += Expect(files::ReadWholeFile(file) == before, "the file was not read");
                  problems += Expect(SecondsSince(start) < 2, "the read waited");
                  // A save waits its few seconds, then says so.
                  start = std::chrono::steady_clock::now();
                  const std::string error = WriteError([&] { WritePlan(file, SavePlan(Values("New"))); });
                  const double waited = SecondsSince(start);
                  problems += Expect(error == "Unable to write to " + file, "error: " + error);
                  problems += Expect(waited > 2.5 && waited < 15, "waited " + std::to_string(waited) + " s");
                  return problems;
              }),
              "");
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{"Prank.ini"});
}

TEST_F(KilledSaves, AReaderNeverSeesARewriteInPlaceHalfDone) {
    // Saves of two lengths, one after another, through one name; a reader
    // through the other all the while.
    const std::string before = "[Application]\nTitle=Old\n[Buttons]\nFirst=Yes!\n";
    const auto longer = SavePlan(Values("A much longer title, " + std::string(3000, 'a')));
    const auto shorter = SavePlan(Values("B"));
    std::set<std::string> whole{before};
    for (int round = 0; round < 3; ++round)
        for (const std::string& v : std::set<std::string>(whole)) {
            whole.insert(ApplySteps(v, longer));
            whole.insert(ApplySteps(v, shorter));
        }
    for (const SavePath& c : {SavePaths()[1], SavePaths()[2]}) {
        SCOPED_TRACE(c.what);
        Prepare(c, before);
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t saver = fork();
        if (saver == 0) {
            close(done[0]);
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(c.user) != 0) _exit(3);
            for (int i = 0; i < 40; ++i) WritePlan(c.names[0], i % 2 ? shorter : longer);
            _exit(0);  // the pipe closes: the reader stops
        }
        close(done[1]);
        EXPECT_EQ(AsUser([&] {
                      std::size_t reads = 0, mixes = 0;
                      fcntl(done[0], F_SETFL, O_NONBLOCK);
                      char c1;
                      while (read(done[0], &c1, 1) < 0 && errno == EAGAIN) {
                          ++reads;
                          const auto got = files::ReadWholeFile(c.names.back());
                          if (!got || !whole.count(*got)) ++mixes;
                      }
                      std::printf("  %s: %zu reads during 40 saves\n", c.what, reads);
                      std::fflush(stdout);
                      return Expect(mixes == 0, std::to_string(mixes) + " of " + std::to_string(reads) +
                                                    " reads were no whole version") +
                             Expect(reads > 20, "only " + std::to_string(reads) + " reads");
                  }),
                  "");
        close(done[0]);
        int status = 0;
        waitpid(saver, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saver failed";
        EXPECT_TRUE(whole.count(ReadFile(c.names[0])));
    }
}

TEST_F(KilledSaves, AReadThatCannotHaveTheLockInTimeNeverShowsAHalfRewrite) {
    // A save killed inside its rewrite, while another user holds the lock:
    // the start waits a few seconds, then takes the old content from the
    // record, through either name.
    const SavePath c = SavePaths()[2];
    const std::string before = "[Application]\nTitle=Old\n[Notes]\n1=" + std::string(20000, '-') + "\n";
    const auto plan = SavePlan(Values("New"));
    const std::string after = ApplySteps(before, plan);
    ASSERT_TRUE(Tear(c, before, plan));
    const std::string torn = ReadFile(c.names[0]);
    {
        const auto holder = LockAsAnotherUser(c.names[0], "-x");
        EXPECT_EQ(AsUser([&] {
                      std::string problems;
                      for (const std::string& name : c.names) {
                          const auto start = std::chrono::steady_clock::now();
                          problems += ReadsWhole(name, {before});
                          const double waited = SecondsSince(start);
                          problems += Expect(waited > 2.5 && waited < 15, "waited " + std::to_string(waited) + " s");
                      }
                      return problems;
                  }),
                  "");
        // Not repaired without the lock.
        EXPECT_EQ(ReadFile(c.names[0]), torn);
    }
    // With the lock free the next start repairs it.
    EXPECT_EQ(AsUser([&] { return ReadsWhole(c.names[1], {before}); }), "");
    EXPECT_EQ(ReadFile(c.names[0]), before);
    EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{"prank.ini"});
    // A file held locked with no rewrite of it: read as it is, after the wait.
    const auto holder = LockAsAnotherUser(c.names[0], "-x");
    EXPECT_EQ(AsUser([&] { return ReadsWhole(c.names[0], {before}); }), "");
}

TEST_F(KilledSaves, AHugeRecordIsPassedOverUnread) {
    // Records of 30 GB (sparse) under the file's record name, one with a head
    // whose sizes add up, one of zeros; and one under the name records once had.
    const SavePath c = SavePaths()[2];
    const std::string before = "[Application]\nTitle=Old\n";
    Prepare(c, before);
    struct stat st {};
    ASSERT_EQ(stat(c.names[0].c_str(), &st), 0);
    const std::string name = ".jostl-undo-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    constexpr off_t kSize = off_t{30} << 30;
    const auto plant = [&](const std::string& path, const std::string& head) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        ASSERT_EQ(ftruncate(fd, kSize), 0);
        close(fd);
        Own(path, kUser);
    };
    const std::string head = "JOSTL undo record 2 " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " 0 ";
    std::string line;
    for (std::size_t digits = 0; line.size() != digits;) {  // the head's length counts in the sizes
        digits = line.size();
        const std::size_t rest = static_cast<std::size_t>(kSize) - digits;
        line = head + std::to_string(rest / 2) + " " + std::to_string(rest - rest / 2) + "\n";
    }
    plant(ProfileDir() + "/" + name, line);
    plant(Path("home/bin/") + name, "");
    plant(Path("home/bin/.jostl-undo-") + std::to_string(st.st_ino), "");
    EXPECT_EQ(AsUser([&] {
                  const auto start = std::chrono::steady_clock::now();
                  JokeSettings s;
                  LoadSettings(c.names[1], s);
                  std::string problems = Expect(s.Title == "Old", "title " + s.Title);
                  problems += Expect(SecondsSince(start) < 10, "the start took " + std::to_string(SecondsSince(start)));
                  problems += ReadsWhole(c.names[0], {before});
                  // A save in place replaces the record of the same name with its own.
                  WritePlan(c.names[0], SavePlan(Values("New")));
                  return problems;
              }),
              "");
    EXPECT_EQ(ReadFile(c.names[1]), ApplySteps(before, SavePlan(Values("New"))));
    EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{"prank.ini"});
}

TEST_F(KilledSaves, ARecordOfAFileEditedSinceIsDroppedNotApplied) {
    // After the kill the person edits the file in place (a text editor's
    // save may keep the file): the record is out of date and the edit stays.
    const SavePath c = SavePaths()[2];
    const std::string before = "[Application]\nTitle=Old\n[Notes]\n1=" + std::string(20000, '-') + "\n";
    ASSERT_TRUE(Tear(c, before, SavePlan(Values("New"))));
    // The mix itself, its title edited: as long, but not made of the two.
    std::string edited = ReadFile(c.names[0]);
    ASSERT_EQ(edited.compare(0, 24, "[Application]\nTitle=New\n"), 0);
    edited.replace(20, 3, "Own");
    {
        std::ofstream out(c.names[0], std::ios::binary | std::ios::in | std::ios::trunc);
        out << edited;
    }
    EXPECT_EQ(AsUser([&] { return ReadsWhole(c.names[1], {edited}); }), "");
    EXPECT_EQ(ReadFile(c.names[0]), edited);
    EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{"prank.ini"});
}

TEST_F(OtherUsers, NoSaveFollowsAnotherUsersLinkIntoWhatTheyCannotWrite) {
    // A link of another user leads a save only into what that user could
    // write themselves: otherwise root's save (or anyone's) would be the link
    // owner's way to change a file not theirs.
    const std::string home = Path("home");
    const std::string before = "[Application]\nTitle=Victim\n";
    struct Case {
        const char* what;
        uid_t saver;      // 0: root
        uid_t linkOwner;
        uid_t fileOwner;  // of the file the link leads to
        bool folderLink;  // ~/.config is the link, not the file
        bool saved;
    };
    const Case cases[] = {
        {"root, the user's link to root's file", 0, kUser, 0, false, false},
        {"root, the user's ~/.config linked to root's folder", 0, kUser, 0, true, false},
        {"root, the user's link to the user's own file", 0, kUser, kUser, false, true},
        {"the user, another user's link to the user's own file", kUser, kOther, kUser, false, false},
        {"the user, their own link to their own file", kUser, kUser, kUser, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::remove_all(Path("elsewhere"));
        fs::create_directories(home + "/bin");
        Own(home, c.linkOwner);
        Own(home + "/bin", c.linkOwner);
        const std::string folder = Path("elsewhere");  // the link's folder target
        fs::create_directories(folder + "/jostl");
        Own(folder, c.fileOwner);
        Own(folder + "/jostl", c.fileOwner);
        const std::string victim = folder + "/jostl/prank.ini";
        File(victim, before, c.fileOwner, 0644);
        std::string through;
        if (c.folderLink) {
            fs::create_symlink(folder, home + "/.config");
            Own(home + "/.config", c.linkOwner);
            through = home + "/.config/jostl/prank.ini";
        } else {
            fs::create_symlink(victim, home + "/bin/prank.ini");
            Own(home + "/bin/prank.ini", c.linkOwner);
            through = home + "/bin/prank.ini";
        }
        const auto save = [&] { return WriteError([&] { WritePlan(through, SavePlan(Values("New"))); }); };
        const std::string error = c.saver == 0 ? InChild(save) : AsUser(save);
        if (c.saved) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(ReadProfile(victim).ReadText("Application", "Title", ""), "New");
            EXPECT_TRUE(fs::is_symlink(through) || c.folderLink);
        } else {
            EXPECT_EQ(error, "Unable to write to " + through);
            EXPECT_EQ(ReadFile(victim), before);
            EXPECT_EQ(Names(folder + "/jostl"), std::vector<std::string>{"prank.ini"});
        }
    }
}

TEST_F(KilledSaves, AnotherUsersSaveKilledAtAnyStepHealsForTheOwner) {
    // The save of a file the saver does not own, killed at each step: the
    // owner's next start reads the old or the new file whole through every
    // name, and the owner's next save starts from it.
    const std::string before = "[Application]\nTitle=Old\n[Notes]\n1=" + std::string(20000, '-') + "\n";
    const auto plan = SavePlan(Values("New"));
    const auto next = SavePlan(Values("Next"));
    const std::string after = ApplySteps(before, plan);
    struct Case {
        const char* what;
        uid_t saver, owner;
        std::vector<std::string> names;
    };
    const std::string team = Path("team");
    const Case cases[] = {
        {"a member's save of another member's file in the group's folder", kUser, kOther, {team + "/Prank.ini"}},
        {"root's save of the user's hard-linked file", 0, kUser, {Path("home/bin/prank.ini"), ProfileDir() + "/prank.ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t k = 1;
        for (;; ++k) {
            for (const std::string& dir : {team, Path("home"), Path("home/bin"), ProfileDir()}) {
                fs::remove_all(dir);
                fs::create_directories(dir);
            }
            Own(team, kOther);
            chmod(team.c_str(), 02775);
            for (const std::string& dir : {Path("home"), Path("home/bin"), ProfileDir()}) Own(dir, kUser);
            File(c.names[0], before, c.owner, 0664);
            for (std::size_t i = 1; i < c.names.size(); ++i) fs::create_hard_link(c.names[0], c.names[i]);
            if (RunKilledAt(k, [&] { WritePlan(c.names[0], plan); }, c.saver)) {
                EXPECT_EQ(ReadFile(c.names[0]), after);
                break;
            }
            ASSERT_EQ(StartThenSave(c.names, c.owner, {before, after}, next), "")
                << "step " << k;
            const std::string now = ReadFile(c.names[0]);
            EXPECT_TRUE(now == ApplySteps(before, next) || now == ApplySteps(after, next)) << "step " << k;
            // The saver's temporary files wait for the saver's next save.
            for (const std::string& dir : {team, Path("home/bin"), ProfileDir()})
                for (const std::string& name : Names(dir))
                    EXPECT_NE(name.rfind(".jostl-undo", 0), 0u) << dir << "/" << name << " left, step " << k;
        }
        EXPECT_GT(k, 10u);
    }
}

namespace {

// A small ext4 file system of 64 inodes, mounted for the test: a file made
// after one is deleted gets its number at once.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& root) : image_(root + "/disk.img"), dir_(root + "/disk") {
        fs::create_directories(dir_);
        const std::string make = "truncate -s 4M '" + image_ + "' && mkfs.ext4 -q -N 64 -F '" + image_ +
                                 "' >/dev/null 2>&1 && mount -o loop '" + image_ + "' '" + dir_ + "' 2>/dev/null";
        mounted_ = std::system(make.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) (void)!std::system(("umount '" + dir_ + "'").c_str());
    }
    bool mounted() const { return mounted_; }
    const std::string& dir() const { return dir_; }

private:
    std::string image_, dir_;
    bool mounted_ = false;
};

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST_F(KilledSaves, ARecordIsNeverAppliedToAnotherFileOrToOneChangedSince) {
    const std::string before = "[Application]\nTitle=Old\n[Notes]\n1=" + std::string(20000, '-') + "\n";
    const auto plan = SavePlan(Values("New"));
    {
        // A new file given the number of the torn one, holding the torn bytes.
        SmallDisk disk(root_.string());
        if (!disk.mounted()) GTEST_SKIP() << "no loop mount here";
        Own(disk.dir(), kUser);
        const SavePath c{"hard link on a small disk", {disk.dir() + "/prank.ini", disk.dir() + "/other.ini"}, kUser, ""};
        ASSERT_TRUE(Tear(c, before, plan));
        const std::string torn = ReadFile(c.names[0]);
        const ino_t number = InodeOf(c.names[0]);
        for (const std::string& name : c.names) fs::remove(name);
        File(c.names[0], torn, kUser, 0640);
        ASSERT_EQ(InodeOf(c.names[0]), number) << "the disk gave the new file another number";
        EXPECT_EQ(AsUser([&] { return ReadsWhole(c.names[0], {torn}); }), "");
        EXPECT_EQ(ReadFile(c.names[0]), torn);
        EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{});
    }
    // The torn file itself, changed by hand later than the save could have
    // written: part of the old text typed back, so it is again a mix of the
    // two. The record's time is moved into the past, as a later edit sees it.
    const SavePath c = SavePaths()[2];
    ASSERT_TRUE(Tear(c, before, plan));
    struct stat st {};
    ASSERT_EQ(stat(c.names[0].c_str(), &st), 0);
    const std::string record =
        ProfileDir() + "/.jostl-undo-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    const std::string bytes = ReadFile(record);
    const auto head = files::recovery::ReadHead(bytes, bytes.size());
    ASSERT_TRUE(head);
    {
        const int fd = open(record.c_str(), O_WRONLY);
        const std::string past = files::recovery::UntilField(head->until - 1000000000ull * 60);
        ASSERT_EQ(pwrite(fd, past.data(), past.size(), static_cast<off_t>(head->untilAt)), 20);
        close(fd);
    }
    std::string edited = ReadFile(c.names[0]);
    const std::size_t title = edited.find("Title=New");
    ASSERT_NE(title, std::string::npos);
    edited.replace(title, 9, "Title=Old");  // still byte for byte old or new
    {
        std::ofstream out(c.names[0], std::ios::binary | std::ios::in | std::ios::trunc);
        out << edited;
    }
    EXPECT_EQ(AsUser([&] { return ReadsWhole(c.names[1], {edited}); }), "");
    EXPECT_EQ(ReadFile(c.names[0]), edited);
    EXPECT_EQ(Names(ProfileDir()), std::vector<std::string>{"prank.ini"});
}

TEST_F(KilledSaves, RecordsOfFilesGoneOrMovedAwayAreRemovedByTheNextStart) {
    const std::string before = "[Application]\nTitle=Old\n[Notes]\n1=" + std::string(20000, '-') + "\n";
    const auto plan = SavePlan(Values("New"));
    const std::string other = ProfileDir() + "/other.ini";
    const auto records = [&] {
        std::size_t n = 0;
        for (const std::string& name : Names(ProfileDir())) n += name.rfind(".jostl-undo-", 0) == 0;
        return n;
    };
    // One name, rewritten in place (its folder takes no new file), torn, then
    // moved to another disk: the record can never be needed again.
    // The other joke is there first, so that it cannot take the number of the
    // moved file.
    File(other, before, kUser);
    const SavePath single = SavePaths()[3];
    ASSERT_TRUE(Tear(single, before, plan));
    ASSERT_EQ(records(), 1u);
    chmod(single.locked.c_str(), 0755);
    const std::string moved = "/dev/shm/" + fs::path(root_).filename().string() + "-moved.ini";
    ASSERT_EQ(std::system(("mv '" + single.names[0] + "' '" + moved + "'").c_str()), 0);
    EXPECT_EQ(AsUser([&] { return ReadsWhole(other, {before}); }), "");  // the start of another joke
    EXPECT_EQ(records(), 0u);
    fs::remove(moved);
    // Two names, the one saved through deleted: the other may still need it.
    const SavePath linked = SavePaths()[2];
    ASSERT_TRUE(Tear(linked, before, plan));
    fs::remove(linked.names[0]);
    EXPECT_EQ(AsUser([&] { return ReadsWhole(other, {before}); }), "");
    EXPECT_EQ(records(), 1u);
    EXPECT_EQ(AsUser([&] { return ReadsWhole(linked.names[1], {before}); }), "");
    EXPECT_EQ(records(), 0u);
}
