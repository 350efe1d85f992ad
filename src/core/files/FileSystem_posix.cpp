// The file layer's system calls on POSIX systems, under the reading and
// saving that FileSafety.h writes once for every platform.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "FileRecovery.h"
#include "FileSafety.h"
#include "FileSystem.h"
#include "platform/PlatformPaths.h"

namespace fs = std::filesystem;

namespace jostl::files {

namespace {

// The owner of the program's executable; -1 until known.
uid_t g_exeOwner = static_cast<uid_t>(-1);

// One step of a write: the seam may fail it in place of the system.
template <class Call>
auto Step(Call call) -> decltype(call()) {
    if (faults::StepFails()) {
        errno = EIO;
        return static_cast<decltype(call())>(-1);
    }
    return call();
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Fd() { Reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, reporting the result (a deferred write error shows here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return Step([&] { return ::close(fd); }) == 0;
    }

private:
    int fd_;
};

std::string ParentOf(const std::string& path) {
    const std::size_t sep = path.rfind('/');
    if (sep == std::string::npos) return ".";
    return sep == 0 ? "/" : path.substr(0, sep);
}

bool TrustedOwner(uid_t uid) { return uid == ::geteuid() || uid == 0 || uid == g_exeOwner; }

// A directory every user may write to, such as /tmp. A group's shared folder
// is not one: its members edit each other's files.
bool OthersMayWrite(const std::string& dir) {
    struct stat st {};
    return ::stat(dir.c_str(), &st) != 0 || (st.st_mode & S_IWOTH) != 0;
}

// An entry someone else may have planted: in a folder others may write to,
// owned by neither the user, the executable's owner nor root. A link is judged
// itself (`st`, its lstat) and by the file it leads to.
bool Planted(const std::string& path, struct stat st) {
    if (!TrustedOwner(st.st_uid) && OthersMayWrite(ParentOf(path))) return true;
    if (!S_ISLNK(st.st_mode)) return false;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;  // a dangling link leads nowhere to judge
    const std::string target = real;
    std::free(real);
    return ::stat(target.c_str(), &st) == 0 && !TrustedOwner(st.st_uid) && OthersMayWrite(ParentOf(target));
}

bool Planted(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && Planted(path, st);
}

bool WriteAll(int fd, std::string_view data, off_t at) {
    while (!data.empty()) {
        const ssize_t n = Step([&] { return ::pwrite(fd, data.data(), data.size(), at); });
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
    return true;
}

// Fills `bytes` from the file at `at`, as far as the file goes: shorter where
// it ends first.
bool ReadInto(int fd, std::uint64_t at, std::string& bytes) {
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = Step(
            [&] { return ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(at + got)); });
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

// Reads up to `size` bytes from the start: the size the file had when opened,
// so files that report no size (as in /proc) read as empty.
std::optional<std::string> ReadAll(int fd, std::size_t size) {
    // The profile routines read whole files: one past what a record can hold
    // is no profile, and read as none rather than tried in memory.
    if (size > recovery::kLargestContent) {
        errno = EFBIG;
        return std::nullopt;
    }
    std::string bytes = LargeBuffer(size);
    bytes.resize(size);
    if (!ReadInto(fd, 0, bytes)) return std::nullopt;
    return bytes;
}

bool SyncDirectory(const std::string& dir) {
    Fd fd(Step([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    return fd && Step([&] { return ::fsync(fd.get()); }) == 0 && fd.Close();
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A new file with a short name in the folder, created exclusively and locked
// for as long as the descriptor (or a duplicate) stays open: the lock tells a
// later save that the file is not left over from a killed one. Fails with
// errno set.
Fd CreateTemporary(const std::string& dir, std::string& name) {
    for (;;) {
        // A short name: the target's own name may already be as long as a name can be.
        name = dir + "/.jostl-XXXXXX";
        Fd fd(Step([&] { return ::mkostemp(name.data(), O_CLOEXEC); }));
        if (!fd) return fd;
        struct stat mine {}, named {};
        if (Step([&] { return ::flock(fd.get(), LOCK_EX); }) != 0 ||
            Step([&] { return ::fstat(fd.get(), &mine); }) != 0) {
            const int saved = errno;
            ::unlink(name.c_str());
            errno = saved;
            return Fd();
        }
        // Another save may have taken it for a left-over before the lock was held.
        if (Step([&] { return ::lstat(name.c_str(), &named); }) == 0) {
            if (SameFile(mine, named)) return fd;
        } else if (errno != ENOENT) {
            const int saved = errno;
            ::unlink(name.c_str());
            errno = saved;
            return Fd();
        }
    }
}

// ---- locks ----

// The signal that ends a wait for a lock. Its default is to be ignored, so one
// that arrives after the wait does no harm.
constexpr int kWakeSignal = SIGURG;

// Takes the lock (LOCK_SH or LOCK_EX) the moment it is free, waiting until
// `deadline` at most; false with errno EWOULDBLOCK when the deadline came first.
bool LockBy(int fd, int how, Clock::time_point deadline) {
    if (::flock(fd, how | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK || Clock::now() >= deadline) return false;
    // A blocking wait, so a lock that is released is taken at once (a polling
    // one could miss every moment between two saves); a timer of this thread,
    // repeating until deleted, interrupts it.
    struct sigaction wake {}, before {};
    wake.sa_handler = [](int) {};
    sigemptyset(&wake.sa_mask);
    if (::sigaction(kWakeSignal, &wake, &before) != 0) return false;
    sigset_t only {}, mask {};
    sigemptyset(&only);
    sigaddset(&only, kWakeSignal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, &mask);
    sigevent ev {};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = kWakeSignal;
    ev._sigev_un._tid = ::gettid();
    timer_t timer {};
    bool locked = false;
    int error = EWOULDBLOCK;
    if (::timer_create(CLOCK_MONOTONIC, &ev, &timer) == 0) {
        const auto left = std::max<std::chrono::nanoseconds>(deadline - Clock::now(), std::chrono::milliseconds(1));
        itimerspec when {};
        when.it_value.tv_sec = static_cast<time_t>(left.count() / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(left.count() % 1000000000);
        when.it_interval.tv_nsec = 20000000;
        if (::timer_settime(timer, 0, &when, nullptr) == 0) {
            for (;;) {
                if (::flock(fd, how) == 0) {
                    locked = true;
                    break;
                }
                if (errno != EINTR) {
                    error = errno;
                    break;
                }
                if (Clock::now() >= deadline) break;
            }
        }
        ::timer_delete(timer);
    }
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::sigaction(kWakeSignal, &before, nullptr);
    errno = error;
    return locked;
}

// ---- users ----

// Whether the user `uid` may write the file or folder `st` by its mode: as
// its owner, as a member of its group, or as anyone.
bool MayWrite(uid_t uid, const struct stat& st) {
    if (uid == 0) return true;
    if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
    bool member = false;
    if (const passwd* pw = ::getpwuid(uid)) {
        int count = 64;
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) {
            groups.resize(static_cast<std::size_t>(count));
            ::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count);
        }
        groups.resize(static_cast<std::size_t>(std::max(count, 0)));
        member = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    }
    return (st.st_mode & (member ? S_IWGRP : S_IWOTH)) != 0;
}

// The per-user folder of another user, where their own saves keep records:
// ~/.config/jostl by their home.
std::optional<std::string> FolderOfUser(uid_t uid) {
    const passwd* pw = ::getpwuid(uid);
    if (!pw || !pw->pw_dir || pw->pw_dir[0] != '/') return std::nullopt;
    return std::string(pw->pw_dir) + "/.config/jostl";
}

// Follows no link of another user into what that user could not write
// themselves, wherever it lies on the path: a save by root, or by anyone,
// must not become the link owner's way to change someone else's file (the
// kernel's rule for links in shared folders, taken to every save). `lands`
// is what the path leads to: the file, or for a new file the folder it is
// made in.
bool FollowsForeignLink(const std::string& path, const struct stat& lands) {
    std::error_code ec;
    const std::string whole = fs::absolute(path, ec).string();
    if (ec) return true;
    std::string at;
    for (std::size_t from = 1; from <= whole.size();) {
        std::size_t end = whole.find('/', from);
        if (end == std::string::npos) end = whole.size();
        if (end > from) {
            at += "/" + whole.substr(from, end - from);
            struct stat st {};
            if (::lstat(at.c_str(), &st) != 0) break;  // the rest is still to be made
            if (S_ISLNK(st.st_mode) && st.st_uid != ::geteuid() && st.st_uid != 0 && !MayWrite(st.st_uid, lands))
                return true;
        }
        from = end + 1;
    }
    return false;
}

// ---- undo records ----

recovery::FileId IdOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::uint64_t Nanoseconds(std::int64_t sec, std::int64_t nsec) {
    return static_cast<std::uint64_t>(sec) * 1000000000u + static_cast<std::uint64_t>(nsec);
}

// The file's birth (where the file system keeps one) and last change.
recovery::FileMark MarkOf(int fd) {
    recovery::FileMark mark;
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_CTIME, &sx) != 0) return mark;
    if (sx.stx_mask & STATX_BTIME) mark.birth = Nanoseconds(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    mark.changed = Nanoseconds(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec);
    return mark;
}

std::uint64_t Now() {
    timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return Nanoseconds(ts.tv_sec, ts.tv_nsec);
}

// Where the undo record of a file's rewrite lies, so that every reader and
// saver of the file finds it through any of its names: in the file owner's
// per-user folder (the user's own, for the user's own file; for another
// user's, the one their home gives, or the running one where it is theirs),
// else beside the file. Readers also look in their own per-user folder. `forWriting` gives
// the places a save may put it: a save of another user's file puts it into
// that user's folder, or beside the file only where the file has no other
// name, which readers in other folders would not find it by.
std::vector<std::string> RecordPlaces(const std::string& target, const struct stat& file, bool forWriting) {
    std::vector<std::string> places;
    const auto add = [&](const std::optional<std::string>& place) {
        if (place && std::find(places.begin(), places.end(), *place) == places.end()) places.push_back(*place);
    };
    const bool own = file.st_uid == ::geteuid();
    const auto mine = ProfileDirectory();
    struct stat folder {};
    // The administrator started with the file owner's home has that user's folder.
    const bool ownersToo = mine && ::stat(mine->c_str(), &folder) == 0 && folder.st_uid == file.st_uid;
    if (own || !forWriting || ownersToo) add(mine);
    if (!own) add(FolderOfUser(file.st_uid));
    if (!forWriting || own || file.st_nlink <= 1) add(ParentOf(target));
    return places;
}

// A record the file may take its content from: made by someone who may write
// the file (the user, the system administrator, the file's owner, a member of
// its group where the group may write it), and not linked elsewhere.
bool TrustedRecord(const struct stat& rec, const struct stat& file) {
    return S_ISREG(rec.st_mode) && rec.st_nlink == 1 &&
           (rec.st_uid == ::geteuid() || rec.st_uid == 0 || rec.st_uid == file.st_uid || MayWrite(rec.st_uid, file));
}

// The first bytes of a record and its head, checked before any of its content
// is read; nothing for what is no record, whatever its size.
std::optional<recovery::Head> HeadOf(int fd, const struct stat& rs) {
    std::string first(recovery::kHeadBytes, '\0');
    const ssize_t n = Step([&] { return ::pread(fd, first.data(), first.size(), 0); });
    if (n < 0) return std::nullopt;
    first.resize(static_cast<std::size_t>(n));
    auto head = recovery::ReadHead(first, static_cast<std::uint64_t>(rs.st_size));
    if (head && head->target.size() != head->targetSize) {
        std::string path(static_cast<std::size_t>(head->targetSize), '\0');
        if (::pread(fd, path.data(), path.size(), static_cast<off_t>(head->targetAt)) != static_cast<ssize_t>(path.size()))
            return std::nullopt;
        head->target = std::move(path);
    }
    return head;
}

struct FoundRecord {
    Fd file;
    std::string path;
    std::string place;
    recovery::Head head;
};

// The undo record of the file `st`, checked before any of its content is
// read: its owner, its head naming this file, its parts adding up to its size.
// One that fails is passed over, whatever its size.
Found FindRecord(const std::vector<std::string>& places, const struct stat& st, FoundRecord& found) {
    const std::string name = recovery::RecordName(IdOf(st));
    for (const std::string& place : places) {
        const std::string path = place + "/" + name;
        Fd rec(Step([&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
        if (!rec) {
            if (errno == EIO) return Found::Failed;  // whether there is one cannot be told
            continue;
        }
        struct stat rs {};
        if (Step([&] { return ::fstat(rec.get(), &rs); }) != 0) return Found::Failed;
        if (!TrustedRecord(rs, st)) continue;
        errno = 0;
        const auto head = HeadOf(rec.get(), rs);
        if (!head && errno == EIO) return Found::Failed;
        if (!head || head->id != IdOf(st)) continue;
        found = FoundRecord{std::move(rec), path, place, *head};
        return Found::Record;
    }
    return Found::None;
}

recovery::ReadAt ReaderOf(int fd) {
    return [fd](std::uint64_t at, std::size_t size) -> std::optional<std::string> {
        std::string bytes(size, '\0');
        if (!ReadInto(fd, at, bytes)) return std::nullopt;
        return bytes;
    };
}

// Removes what saves killed earlier left in the folder: their temporary
// files, and undo records no longer needed: of a file that had one name and
// that name now gives another file or none (deleted, moved to another disk,
// replaced by another program's save). Only the user's own, and only those
// no live save holds locked; never anything else. A record of a file with
// several names stays until that file is read or saved: another name may
// still need it.
void Tidy(const std::string& dir) {
    for (const std::string& name : ListDirectory(dir)) {
        const bool record = recovery::IsRecordName(name);
        if (!record && !recovery::IsTemporaryName(name)) continue;
        const std::string path = dir + "/" + name;
        Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {}, named {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::lstat(path.c_str(), &named) != 0 || !SameFile(st, named)) continue;
        if (record) {
            const auto head = HeadOf(fd.get(), st);
            if (!head || recovery::RecordName(head->id) != name) continue;
            Fd file(::open(head->target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat now {};
            std::optional<recovery::Named> named;
            if (file && ::fstat(file.get(), &now) == 0) named = recovery::Named{IdOf(now), MarkOf(file.get()).birth};
            else if (file || (errno != ENOENT && errno != ENOTDIR)) continue;  // cannot be told
            if (!recovery::NoLongerNeeded(*head, named)) continue;  // judged when its file is read or saved
        }
        ::unlink(path.c_str());
    }
}

// The folders a user's reads and saves tidy: the per-user one and the file's.
std::vector<std::string> TidyPlaces(const std::string& target) {
    std::vector<std::string> places;
    if (const auto own = ProfileDirectory()) places.push_back(*own);
    if (const std::string beside = ParentOf(target); places.empty() || places[0] != beside) places.push_back(beside);
    return places;
}

// ---- reading ----

bool Unchanged(const struct stat& a, const struct stat& b) {
    return SameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// ---- saving ----

// The file being changed, opened, locked and read.
struct Current {
    Fd file;                 // no descriptor: the file does not exist yet
    struct stat info {};
    std::string content;
    // The owner and group the stored file gets: the file's own, or, for a new
    // file in a folder of another user that the system administrator writes
    // into, that user's.
    bool giveOwner = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Opens the file for reading and writing (so a file the user may not write is
// refused) and locks it against other readers and writers, waiting no later
// than `deadline`. The lock is taken on what the name still designates once the lock is held;
// each new try means another writer has finished meanwhile.
Opened OpenCurrent(const std::string& path, Current& cur, Clock::time_point deadline) {
    for (;;) {
        // Non-blocking: opening a FIFO must not wait for a writer.
        cur.file.Reset(Step([&] { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
        if (!cur.file) return errno == ENOENT ? Opened::Missing : Opened::Failed;
        if (Step([&] { return ::fstat(cur.file.get(), &cur.info); }) != 0 || !S_ISREG(cur.info.st_mode))
            return Opened::Failed;
        if (Step([&] { return LockBy(cur.file.get(), LOCK_EX, deadline) ? 0 : -1; }) != 0) return Opened::Failed;
        struct stat now {};
        if (Step([&] { return ::stat(path.c_str(), &now); }) != 0) {
            if (errno == ENOENT) continue;
            return Opened::Failed;
        }
        if (!SameFile(now, cur.info)) continue;  // replaced meanwhile
        // The size now: a save may have changed it while this one waited.
        cur.info = now;
        cur.giveOwner = true;
        cur.uid = cur.info.st_uid;
        cur.gid = cur.info.st_gid;
        return Opened::Ok;
    }
}

// The nearest folder of `dir` that exists, and the missing ones below it.
struct stat NearestFolder(const std::string& dir, std::vector<std::string>& missing, bool& found) {
    std::string at = dir;
    struct stat st {};
    found = false;
    while (::stat(at.c_str(), &st) != 0) {
        if (errno != ENOENT || at == "/" || at == ".") return st;
        missing.push_back(at);
        at = ParentOf(at);
    }
    found = true;
    return st;
}

// Creates the missing folders of `dir`. Where the nearest existing one belongs
// to another user and the system administrator is writing, the new folders
// and the new file get that user and group: the user's own per-user folder
// must stay the user's.
void CreateFolders(const std::string& dir, Current& cur) {
    std::vector<std::string> missing;
    bool found = false;
    const struct stat st = NearestFolder(dir, missing, found);
    if (!found) return;
    if (::geteuid() == 0 && st.st_uid != 0) {
        cur.giveOwner = true;
        cur.uid = st.st_uid;
        cur.gid = st.st_gid;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // A new per-user folder is the user's alone.
        const mode_t mode = *it == dir ? 0700 : 0777;
        if (::mkdir(it->c_str(), mode) != 0 && errno != EEXIST) return;
        if (*it == dir) ::chmod(it->c_str(), 0700);
        if (cur.giveOwner) (void)!::lchown(it->c_str(), cur.uid, cur.gid);
    }
}

// Writes the content to a new file beside the target and renames it over the
// target. CannotKeep: the new file could not get the target's owner and group,
// or the folder takes no new file; nothing was changed.
Replaced ReplaceFile(const std::string& target, std::string_view content, const Current& cur) {
    const bool exists = static_cast<bool>(cur.file);
    const mode_t mode = exists ? (cur.info.st_mode & 07777) : NewFileMode();
    std::string tmp;
    Fd fd = CreateTemporary(ParentOf(target), tmp);
    if (!fd) return (exists && (errno == EACCES || errno == EPERM)) ? Replaced::CannotKeep : Replaced::Failed;
    // Keeps the temporary file locked until it has become the target.
    Fd hold(::dup(fd.get()));
    auto fail = [&](Replaced how) {
        fd.Reset();
        ::unlink(tmp.c_str());
        return how;
    };
    if (!hold) return fail(Replaced::Failed);
    // No wider than the target while being written.
    if (Step([&] { return ::fchmod(fd.get(), mode & 0600); }) != 0) return fail(Replaced::Failed);
    if (cur.giveOwner) {
        struct stat st {};
        if (Step([&] { return ::fstat(fd.get(), &st); }) != 0) return fail(Replaced::Failed);
        if (st.st_uid != cur.uid || st.st_gid != cur.gid) {
            if (Step([&] { return ::fchown(fd.get(), cur.uid, cur.gid); }) != 0)
                return fail(exists && errno == EPERM ? Replaced::CannotKeep : Replaced::Failed);
        }
    }
    if (!WriteAll(fd.get(), content, 0) || Step([&] { return ::fchmod(fd.get(), mode); }) != 0 ||
        Step([&] { return ::fsync(fd.get()); }) != 0 || !fd.Close())
        return fail(Replaced::Failed);
    if (Step([&] { return ::rename(tmp.c_str(), target.c_str()); }) != 0) return fail(Replaced::Failed);
    return Replaced::Done;
}

// Whether a save may make the missing per-user folder `place` for a record
// of the file `file`: the user's own, or the file owner's where that user's
// home is there and theirs.
bool MayMakeRecordFolder(const std::string& place, const struct stat& file) {
    if (place == ProfileDirectory()) return true;
    const passwd* pw = ::getpwuid(file.st_uid);
    struct stat home {};
    return pw && pw->pw_dir && FolderOfUser(file.st_uid) == place && ::stat(pw->pw_dir, &home) == 0 &&
           S_ISDIR(home.st_mode) && home.st_uid == file.st_uid;
}

// A record as written: where it is, held open (and locked) while the rewrite
// it guards lasts, and where its `until` lies.
struct Record {
    std::string path;
    Fd held;
    std::uint64_t untilAt = 0;
};

// Writes an undo record of a rewrite in place of `target` (the file `file`):
// the old and the new content, flushed, under the name that the file's
// identity gives, in the first place of `places` that can take it; `birth`
// is the file's.
bool WriteRecord(const std::string& target, const struct stat& file, std::uint64_t birth, std::string_view old,
                 std::string_view fresh, const std::vector<std::string>& places, Record& record) {
    if (old.size() > recovery::kLargestContent || fresh.size() > recovery::kLargestContent) {
        errno = EFBIG;
        return false;
    }
    const std::string name = recovery::RecordName(IdOf(file));
    for (const std::string& place : places) {
        std::vector<std::string> missing;
        bool found = false;
        const struct stat folder = NearestFolder(place, missing, found);
        if (!found || FollowsForeignLink(place + "/" + name, folder)) continue;
        std::string tmp;
        Fd fd = CreateTemporary(place, tmp);
        if (!fd && errno == ENOENT && place != ParentOf(target) && MayMakeRecordFolder(place, file)) {
            Current ignored;
            CreateFolders(place, ignored);
            fd = CreateTemporary(place, tmp);
        }
        if (!fd) {
            if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT) continue;  // the next place
            return false;
        }
        auto fail = [&] {
            fd.Reset();
            ::unlink(tmp.c_str());
            return false;
        };
        record.path = place + "/" + name;
        // The old content is the file's: whoever may read the file may read
        // the record, and so repair the file. The administrator gives it to
        // the file's owner; another user, to the file's group where they can.
        if (file.st_uid != ::geteuid()) {
            const bool root = ::geteuid() == 0;
            if (Step([&] { return ::fchown(fd.get(), root ? file.st_uid : static_cast<uid_t>(-1), file.st_gid); }) != 0 &&
                root)
                return fail();
        }
        if ((file.st_mode & 0044) != 0 && Step([&] { return ::fchmod(fd.get(), 0600 | (file.st_mode & 0044)); }) != 0)
            return fail();
        std::error_code ec;
        recovery::Head head;
        head.id = IdOf(file);
        head.birth = birth;
        head.links = static_cast<std::uint64_t>(file.st_nlink);
        head.until = 0;  // moved on before the first write to the file
        head.target = fs::absolute(target, ec).string();
        head.oldSize = old.size();
        head.freshSize = fresh.size();
        const std::string header = recovery::Header(head);
        const auto parsed = recovery::ReadHead(header, header.size() + old.size() + fresh.size());
        if (!parsed) return fail();
        record.untilAt = parsed->untilAt;
        const off_t oldAt = static_cast<off_t>(header.size());
        const off_t newAt = oldAt + static_cast<off_t>(old.size());
        // The name may hold a record of this file that failed its checks: it
        // is replaced.
        if (!WriteAll(fd.get(), header, 0) || !WriteAll(fd.get(), old, oldAt) || !WriteAll(fd.get(), fresh, newAt) ||
            Step([&] { return ::fsync(fd.get()); }) != 0 ||
            Step([&] { return ::rename(tmp.c_str(), record.path.c_str()); }) != 0)
            return fail();
        if (!SyncDirectory(place)) {
            ::unlink(record.path.c_str());
            return false;
        }
        record.held = std::move(fd);
        return true;
    }
    errno = EACCES;
    return false;
}
// The found record as one this process may move `until` of: opened for
// writing, or where it is another user's, replaced in its place by a copy of
// this user's own.
bool TakeRecord(const FoundRecord& rec, const struct stat& file, Record& mine) {
    Fd rw(::open(rec.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat a {}, b {};
    if (rw && ::fstat(rw.get(), &a) == 0 && ::fstat(rec.file.get(), &b) == 0 && SameFile(a, b)) {
        mine.path = rec.path;
        mine.held = std::move(rw);
        mine.untilAt = rec.head.untilAt;
        return true;
    }
    const auto read = ReaderOf(rec.file.get());
    const auto old = recovery::OldContent(rec.head, read);
    const auto fresh = old ? read(rec.head.freshAt, static_cast<std::size_t>(rec.head.freshSize)) : std::nullopt;
    return fresh && fresh->size() == rec.head.freshSize &&
           WriteRecord(rec.head.target, file, rec.head.birth, *old, *fresh, {rec.place}, mine);
}

// The system calls under the reading and saving of FileSafety.h.
struct Posix {
    using File = Fd;
    using Info = struct stat;
    using FoundRecord = files::FoundRecord;
    using Record = files::Record;
    using Places = std::vector<std::string>;
    using Current = files::Current;
    using Target = std::string;  // the file a save writes: a link's own target

    struct Reading {
        std::string path;
        Fd file;
        struct stat info {};
        Places places;
    };

    // A trusted regular file, opened for reading; the record places and the
    // folders to tidy are where the file's folder is, through a link.
    static bool OpenToRead(const std::string& path, Reading& r) {
        r.path = path;
        // Checked before opening, so a FIFO or device is never opened at all.
        if (::stat(path.c_str(), &r.info) != 0 || !S_ISREG(r.info.st_mode) || Planted(path)) return false;
        r.file.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!r.file || ::fstat(r.file.get(), &r.info) != 0 || !S_ISREG(r.info.st_mode)) return false;
        std::string target = path;
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        r.places = RecordPlaces(target, r.info, false);
        for (const std::string& place : TidyPlaces(target)) files::Tidy(place);
        return true;
    }
    // The file read opened anew for writing, where it is still the same file.
    static Fd OpenToRepair(const Reading& r) {
        Fd rw(::open(r.path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat now {};
        if (!rw || ::fstat(rw.get(), &now) != 0 || !SameFile(now, r.info)) return Fd();
        return rw;
    }
    static bool Lock(const Fd& file, bool exclusive, Clock::time_point deadline) {
        return LockBy(file.get(), exclusive ? LOCK_EX : LOCK_SH, deadline);
    }
    static void Unlock(const Fd& file) { ::flock(file.get(), LOCK_UN); }
    static bool Look(const Fd& file, struct stat& info) { return ::fstat(file.get(), &info) == 0; }
    // The whole file as `info` sizes it.
    static std::optional<std::string> ReadContent(const Fd& file, const struct stat& info) {
        return ReadAll(file.get(), static_cast<std::size_t>(info.st_size));
    }
    // Under a lock: a look at the file, then all of it.
    static std::optional<std::string> ReadLocked(const Fd& file, struct stat& info) {
        if (!Look(file, info)) return std::nullopt;
        return ReadContent(file, info);
    }
    static bool Unchanged(const struct stat& a, const struct stat& b) { return files::Unchanged(a, b); }
    static recovery::FileMark MarkOf(const Fd& file) { return files::MarkOf(file.get()); }
    static Found FindRecord(const Places& places, const struct stat& info, bool, FoundRecord& found) {
        return files::FindRecord(places, info, found);
    }
    static bool SameRecord(const FoundRecord& a, const FoundRecord& b) {
        struct stat x {}, y {};
        return ::fstat(a.file.get(), &x) == 0 && ::fstat(b.file.get(), &y) == 0 && SameFile(x, y);
    }
    static recovery::ReadAt ReaderOf(const Fd& file) { return files::ReaderOf(file.get()); }
    static bool TakeRecord(const FoundRecord& rec, const struct stat& info, Record& mine) {
        return files::TakeRecord(rec, info, mine);
    }
    // The found record removed for good, the one taken first closed.
    static bool DropFound(const FoundRecord& rec, Record& taken) {
        taken.held.Reset();
        return Step([&] { return ::unlink(rec.path.c_str()); }) == 0 && SyncDirectory(rec.place);
    }

    static bool WriteAt(const Fd& file, std::string_view data, std::uint64_t at) {
        return WriteAll(file.get(), data, static_cast<off_t>(at));
    }
    static bool Cut(const Fd& file, std::uint64_t size) {
        return Step([&] { return ::ftruncate(file.get(), static_cast<off_t>(size)); }) == 0;
    }
    static bool Flush(const Fd& file) { return Step([&] { return ::fsync(file.get()); }) == 0; }
    static bool FlushData(const Fd& file) { return Step([&] { return ::fdatasync(file.get()); }) == 0; }
    // Outside the test seam: putting the old bytes back after a failed step.
    static bool FlushQuietly(const Fd& file) { return ::fsync(file.get()) == 0; }
    static std::uint64_t TimeAfter(std::chrono::seconds wait) {
        return Now() + static_cast<std::uint64_t>(std::chrono::nanoseconds(wait).count());
    }
    // The error of the step that failed, kept for the caller past the put-back.
    struct KeptError {
        int error = errno;
        ~KeptError() { errno = error; }
    };

    static bool WriteRecord(const std::string& target, const Current& cur, std::string_view content, Record& record) {
        return files::WriteRecord(target, cur.info, files::MarkOf(cur.file.get()).birth, cur.content, content,
                                  RecordPlaces(target, cur.info, true), record);
    }
    // A record whose rewrite has finished; every call is a point a kill may come at.
    static void DropDone(const Record& record) {
        ::unlink(record.path.c_str());
        faults::KillPoint();
        Fd dir(::open(ParentOf(record.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        faults::KillPoint();
        if (dir) (void)::fsync(dir.get());
    }
    static void Drop(const Record& record) { ::unlink(record.path.c_str()); }

    // Where a save of `path` writes: through a link to the file it names, so
    // the link stays; refused where the path may have been planted or leads
    // through another user's link.
    static bool SaveTarget(const std::string& path, std::string& target) {
        // Past a file-size limit a write fails with an error instead of ending the program.
        std::signal(SIGXFSZ, SIG_IGN);
        struct stat st {};
        const bool there = ::lstat(path.c_str(), &st) == 0;
        if (there && Planted(path, st)) return false;
        target = path;
        if (there && S_ISLNK(st.st_mode)) {
            std::error_code ec;
            const fs::path real = fs::weakly_canonical(path, ec);
            if (ec) return false;
            target = real.string();
        }
        // What the path leads to: the file, or the folder a new one is made in.
        struct stat lands {};
        if (::stat(target.c_str(), &lands) != 0) {
            std::vector<std::string> missing;
            bool found = false;
            lands = NearestFolder(ParentOf(target), missing, found);
            if (!found) return false;
        }
        return !FollowsForeignLink(path, lands);
    }
    static Opened OpenCurrent(const std::string& target, Current& cur, Clock::time_point deadline) {
        return files::OpenCurrent(target, cur, deadline);
    }
    static std::optional<std::string> ReadForSave(const Current& cur) { return ReadContent(cur.file, cur.info); }
    static Places PlacesToRead(const std::string& target, const Current& cur) {
        return RecordPlaces(target, cur.info, false);
    }
    static bool CreateFolders(const std::string& target, Current& cur) {
        files::CreateFolders(ParentOf(target), cur);
        return true;  // where it could not, making the file fails
    }
    static void Tidy(const std::string& target, const Current&) {
        for (const std::string& place : TidyPlaces(target)) files::Tidy(place);
    }
    // A rename gives the name a new file: where other names link to the old
    // one, they would keep the old content.
    static bool KeepsIdentity(const std::string&, const Current& cur) { return cur.file && cur.info.st_nlink != 1; }
    static Replaced Replace(const std::string& target, std::string_view content, const Current& cur,
                            Clock::time_point) {
        const Replaced done = ReplaceFile(target, content, cur);
        if (done != Replaced::Done || SyncDirectory(ParentOf(target))) return done;
        // The rename may not last: put the old content back the same way.
        if (cur.file) (void)ReplaceFile(target, cur.content, cur);
        else ::unlink(target.c_str());
        return Replaced::Failed;
    }
};

}  // namespace

void TrustOwnerOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) g_exeOwner = st.st_uid;
}

EntryInfo Inspect(const std::string& path) {
    EntryInfo info;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return info;
    info.exists = true;
    info.ownedByUser = st.st_uid == ::geteuid();
    info.trusted = !Planted(path, st);
    info.regularFile = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return info;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(d);
    return names;
}

std::string LargeBuffer(std::size_t capacity) {
    std::string text;
    text.reserve(capacity);
    // Below a huge page there is nothing to gain. The advice may be refused
    // (transparent huge pages switched off): the buffer then works as it is.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (capacity >= kHugePage) {
        const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const std::uintptr_t aligned = begin & ~(page - 1);
        ::madvise(reinterpret_cast<void*>(aligned), capacity + (begin - aligned), MADV_HUGEPAGE);
    }
    return text;
}

std::optional<std::string> ReadWholeFile(const std::string& path) { return safety::ReadWholeFile<Posix>(path); }

bool UpdateFile(const std::string& path, const ContentChange& change, bool createDirectory) {
    return safety::UpdateFile<Posix>(path, change, createDirectory);
}

void faults::KillProcessNow() {
    std::raise(SIGKILL);
    std::abort();  // not reached: SIGKILL cannot be caught
}

}  // namespace jostl::files
