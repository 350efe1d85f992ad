// The file layer on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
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
// itself and by the file it leads to.
bool Planted(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!TrustedOwner(st.st_uid) && OthersMayWrite(ParentOf(path))) return true;
    if (!S_ISLNK(st.st_mode)) return false;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;  // a dangling link leads nowhere to judge
    const std::string target = real;
    std::free(real);
    return ::stat(target.c_str(), &st) == 0 && !TrustedOwner(st.st_uid) && OthersMayWrite(ParentOf(target));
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

// Reads up to `size` bytes from the start: the size the file had when opened,
// so files that report no size (as in /proc) read as empty.
std::optional<std::string> ReadAll(int fd, std::size_t size) {
    std::string bytes = LargeBuffer(size);
    bytes.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = Step([&] { return ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(got)); });
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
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

using Clock = std::chrono::steady_clock;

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

// ---- undo records ----

recovery::FileId IdOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Where the undo record of a file's rewrite lies: the per-user folder, which
// every reading and saving of the user looks in, whatever name the file has
// there. Beside the file only for a user without a per-user folder or who
// cannot write there; names in other folders do not find it then.
std::vector<std::string> RecordPlaces(const std::string& target) {
    std::vector<std::string> places;
    if (const auto own = ProfileDirectory()) places.push_back(*own);
    if (const std::string beside = ParentOf(target); places.empty() || places[0] != beside) places.push_back(beside);
    return places;
}

// A record the file may take its content from: made by the user, the
// system administrator or the file's owner, and not linked elsewhere.
bool TrustedRecord(const struct stat& rec, const struct stat& file) {
    return S_ISREG(rec.st_mode) && rec.st_nlink == 1 &&
           (rec.st_uid == ::geteuid() || rec.st_uid == 0 || rec.st_uid == file.st_uid);
}

struct FoundRecord {
    Fd fd;
    std::string path;
    std::string place;
    recovery::Head head;
};

enum class Found { None, Record, Failed };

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
        std::string first(recovery::kHeadBytes, '\0');
        const ssize_t n = Step([&] { return ::pread(rec.get(), first.data(), first.size(), 0); });
        if (n < 0) return Found::Failed;
        first.resize(static_cast<std::size_t>(n));
        const auto head = recovery::ReadHead(first, static_cast<std::uint64_t>(rs.st_size), IdOf(st));
        if (!head) continue;
        found = FoundRecord{std::move(rec), path, place, *head};
        return Found::Record;
    }
    return Found::None;
}

recovery::ReadAt ReaderOf(int fd) {
    return [fd](std::uint64_t at, std::size_t size) -> std::optional<std::string> {
        std::string bytes(size, '\0');
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n =
                Step([&] { return ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(at + got)); });
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    };
}

// What the file ought to hold by its record: the content from before a
// rewrite that was cut short, else what it holds.
std::optional<std::string> Corrected(const FoundRecord& rec, std::string content) {
    const auto read = ReaderOf(rec.fd.get());
    const auto verdict = recovery::Judge(rec.head, content, read);
    if (!verdict) return std::nullopt;
    if (*verdict == recovery::Verdict::Restore) return recovery::OldContent(rec.head, read);
    return content;
}

enum class Recovered { Nothing, Done, Failed };

// Undoes a rewrite in place of the file `fd` (locked alone, open for
// writing) that a killed save left unfinished, by its undo record, and drops
// the record. `content` is the file's content and becomes the content it
// ought to have.
Recovered RecoverRewrite(const std::vector<std::string>& places, int fd, const struct stat& st, std::string& content) {
    FoundRecord rec;
    switch (FindRecord(places, st, rec)) {
        case Found::None: return Recovered::Nothing;
        case Found::Failed: return Recovered::Failed;
        case Found::Record: break;
    }
    const auto read = ReaderOf(rec.fd.get());
    const auto verdict = recovery::Judge(rec.head, content, read);
    if (!verdict) return Recovered::Failed;
    if (*verdict == recovery::Verdict::Restore) {
        auto old = recovery::OldContent(rec.head, read);
        if (!old || !WriteAll(fd, *old, 0) ||
            Step([&] { return ::ftruncate(fd, static_cast<off_t>(old->size())); }) != 0 ||
            Step([&] { return ::fsync(fd); }) != 0)
            return Recovered::Failed;  // the record stays for the next try
        content = std::move(*old);
    }
    if (Step([&] { return ::unlink(rec.path.c_str()); }) != 0 || !SyncDirectory(rec.place)) return Recovered::Failed;
    return Recovered::Done;
}

// Removes what saves killed earlier left in the folder: their temporary
// files. Only the user's own, and only those no live save holds locked;
// never anything else. Undo records stay until their file is read or saved:
// only then can it be told whether they are needed.
void RemoveLeftovers(const std::string& dir) {
    for (const std::string& name : ListDirectory(dir)) {
        if (!recovery::IsTemporaryName(name)) continue;
        const std::string path = dir + "/" + name;
        Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {}, named {};
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::lstat(path.c_str(), &named) != 0 || !SameFile(st, named)) continue;
        ::unlink(path.c_str());
    }
}

// ---- reading ----

bool Unchanged(const struct stat& a, const struct stat& b) {
    return SameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Reads without the lock, which someone held past the wait: a long save, or
// anyone who may read the file. The file is read between two looks at it and
// at its record. A save rewrites a file only while its record is there, and
// any write shows in the file's times and size; so a reading that saw no
// record and no change is whole, and one that saw a record is judged by it.
std::optional<std::string> ReadUnlocked(int fd, const std::vector<std::string>& places) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat before {}, after {};
        FoundRecord first, second;
        if (::fstat(fd, &before) != 0) return std::nullopt;
        const Found one = FindRecord(places, before, first);
        auto content = ReadAll(fd, static_cast<std::size_t>(before.st_size));
        if (!content || ::fstat(fd, &after) != 0) return std::nullopt;
        const Found two = FindRecord(places, after, second);
        if (one == Found::Failed || two == Found::Failed) return std::nullopt;
        if (!Unchanged(before, after)) continue;
        if (one == Found::None && two == Found::None) return content;
        if (one == Found::Record && two == Found::Record) {
            struct stat a {}, b {};
            if (::fstat(first.fd.get(), &a) != 0 || ::fstat(second.fd.get(), &b) != 0 || !SameFile(a, b)) continue;
        }
        return Corrected(two == Found::Record ? second : first, std::move(*content));
    }
    return std::nullopt;  // rewritten again and again while being read
}

// ---- saving ----

// The file being changed, opened, locked and read.
struct Current {
    Fd fd;                 // no descriptor: the file does not exist yet
    struct stat st {};
    std::string content;
    // The owner and group the stored file gets: the file's own, or, for a new
    // file in a folder of another user that the system administrator writes
    // into, that user's.
    bool giveOwner = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

enum class Opened { Ok, Missing, Failed };

// Opens the file for reading and writing (so a file the user may not write is
// refused), locks it against other readers and writers, waiting no later than
// `deadline`, and reads it, undoing a rewrite a killed save left half done.
// The lock is taken on what the name still designates once the lock is held;
// each new try means another writer has finished meanwhile.
Opened OpenCurrent(const std::string& path, Current& cur, Clock::time_point deadline) {
    for (;;) {
        // Non-blocking: opening a FIFO must not wait for a writer.
        cur.fd.Reset(Step([&] { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
        if (!cur.fd) return errno == ENOENT ? Opened::Missing : Opened::Failed;
        if (Step([&] { return ::fstat(cur.fd.get(), &cur.st); }) != 0 || !S_ISREG(cur.st.st_mode))
            return Opened::Failed;
        if (Step([&] { return LockBy(cur.fd.get(), LOCK_EX, deadline) ? 0 : -1; }) != 0) return Opened::Failed;
        struct stat now {};
        if (Step([&] { return ::stat(path.c_str(), &now); }) != 0) {
            if (errno == ENOENT) continue;
            return Opened::Failed;
        }
        if (!SameFile(now, cur.st)) continue;  // replaced meanwhile
        // The size now: a save may have changed it while this one waited.
        cur.st = now;
        auto bytes = ReadAll(cur.fd.get(), static_cast<std::size_t>(cur.st.st_size));
        if (!bytes) return Opened::Failed;
        cur.content = std::move(*bytes);
        if (RecoverRewrite(RecordPlaces(path), cur.fd.get(), cur.st, cur.content) == Recovered::Failed)
            return Opened::Failed;
        cur.giveOwner = true;
        cur.uid = cur.st.st_uid;
        cur.gid = cur.st.st_gid;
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

// The system administrator making a file through a link of another user: that
// user chose where it goes, so it is made only in a folder of theirs, never in
// one of the administrator or of a third user. `folderOwner` owns the nearest
// existing folder of the new file.
bool LinkedAway(const std::string& path, uid_t folderOwner) {
    if (::geteuid() != 0) return false;
    std::string at = path.empty() || path[0] != '/' ? std::string(".") : std::string();
    std::size_t from = 0;
    while (from < path.size()) {
        std::size_t end = path.find('/', from);
        if (end == std::string::npos) end = path.size();
        if (end > from) {
            at += "/" + path.substr(from, end - from);
            struct stat st {};
            if (::lstat(at.c_str(), &st) != 0) break;  // the rest is still to be made
            if (S_ISLNK(st.st_mode) && st.st_uid != 0 && st.st_uid != folderOwner) return true;
        }
        from = end + 1;
    }
    return false;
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

enum class Replaced { Done, CannotKeep, Failed };

// Writes the content to a new file beside the target and renames it over the
// target. CannotKeep: the new file could not get the target's owner and group,
// or the folder takes no new file; nothing was changed.
Replaced ReplaceFile(const std::string& target, std::string_view content, const Current& cur) {
    const bool exists = static_cast<bool>(cur.fd);
    const mode_t mode = exists ? (cur.st.st_mode & 07777) : NewFileMode();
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

// Writes the undo record of a rewrite in place of `target`: the old and the
// new content, flushed, under the name that the file's identity gives, in the
// per-user folder (or beside the file, where that cannot be written). On
// success `record` is its path and `held` keeps it locked.
bool WriteRecord(const std::string& target, const Current& cur, std::string_view content, std::string& record,
                 Fd& held) {
    if (cur.content.size() > recovery::kLargestContent || content.size() > recovery::kLargestContent) {
        errno = EFBIG;
        return false;
    }
    const std::string name = recovery::RecordName(IdOf(cur.st));
    for (const std::string& place : RecordPlaces(target)) {
        std::string tmp;
        Fd fd = CreateTemporary(place, tmp);
        if (!fd && errno == ENOENT && place != ParentOf(target)) {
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
        record = place + "/" + name;
        // The old content is the file's: whoever may read the file may read it.
        if (cur.st.st_uid != ::geteuid() && ::geteuid() == 0 &&
            Step([&] { return ::fchown(fd.get(), cur.st.st_uid, cur.st.st_gid); }) != 0)
            return fail();
        std::error_code ec;
        const std::string header = recovery::Header(IdOf(cur.st), fs::absolute(target, ec).string(),
                                                    cur.content.size(), content.size());
        const off_t oldAt = static_cast<off_t>(header.size());
        const off_t newAt = oldAt + static_cast<off_t>(cur.content.size());
        // The name may hold a record of this file that failed its checks: it
        // is replaced.
        if (!WriteAll(fd.get(), header, 0) || !WriteAll(fd.get(), cur.content, oldAt) ||
            !WriteAll(fd.get(), content, newAt) || Step([&] { return ::fsync(fd.get()); }) != 0 ||
            Step([&] { return ::rename(tmp.c_str(), record.c_str()); }) != 0)
            return fail();
        if (!SyncDirectory(place)) {
            ::unlink(record.c_str());
            return false;
        }
        held = std::move(fd);
        return true;
    }
    errno = EACCES;
    return false;
}

// Rewrites the file through its own descriptor, keeping its inode and with it
// owner, group and hard links; the undo record makes it all or nothing. On a
// failure the old bytes are put back.
bool RewriteInPlace(const std::string& target, Current& cur, std::string_view content) {
    std::string record;
    Fd held;
    if (!WriteRecord(target, cur, content, record, held)) return false;
    const int fd = cur.fd.get();
    if (WriteAll(fd, content, 0) && Step([&] { return ::ftruncate(fd, static_cast<off_t>(content.size())); }) == 0 &&
        Step([&] { return ::fsync(fd); }) == 0) {
        // Done, whatever follows: a record a kill leaves now is dropped by the
        // next read or save.
        faults::KillPoint();
        ::unlink(record.c_str());
        faults::KillPoint();
        Fd dir(::open(ParentOf(record).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        faults::KillPoint();
        if (dir) (void)::fsync(dir.get());
        return true;
    }
    // The old bytes lie in blocks the file already has, so putting them back
    // needs no new space.
    const int saved = errno;
    if (WriteAll(fd, cur.content, 0) && ::ftruncate(fd, static_cast<off_t>(cur.content.size())) == 0 &&
        ::fsync(fd) == 0)
        ::unlink(record.c_str());  // otherwise the record repairs it later
    errno = saved;
    return false;
}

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
    info.trusted = !Planted(path);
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

std::optional<std::string> ReadWholeFile(const std::string& path) {
    struct stat st {};
    // Checked before opening, so a FIFO or device is never opened at all.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || Planted(path)) return std::nullopt;
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Where the file's folder is, through a link.
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    const auto places = RecordPlaces(target);
    // While the lock is shared no save is under way.
    const auto deadline = Clock::now() + recovery::kLockWait;
    if (!LockBy(fd.get(), LOCK_SH, deadline)) return ReadUnlocked(fd.get(), places);
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    auto content = ReadAll(fd.get(), static_cast<std::size_t>(st.st_size));
    if (!content) return std::nullopt;
    FoundRecord rec;
    switch (FindRecord(places, st, rec)) {
        case Found::None: return content;
        case Found::Failed: return std::nullopt;
        case Found::Record: break;
    }
    // A save was killed in its rewrite. What the file ought to hold, judged
    // while no save can begin...
    auto answer = Corrected(rec, std::move(*content));
    if (!answer) return std::nullopt;
    rec.fd.Reset();
    // ...then the file put right and the record dropped, where the user may
    // write the file.
    Fd rw(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now {};
    if (!rw || ::fstat(rw.get(), &now) != 0 || !SameFile(now, st)) return answer;
    ::flock(fd.get(), LOCK_UN);
    if (!LockBy(rw.get(), LOCK_EX, deadline) || ::fstat(rw.get(), &now) != 0) return answer;
    auto repaired = ReadAll(rw.get(), static_cast<std::size_t>(now.st_size));
    if (!repaired || RecoverRewrite(places, rw.get(), now, *repaired) == Recovered::Failed) return answer;
    return repaired;
}

bool UpdateFile(const std::string& path, const ContentChange& change, bool createDirectory) {
    // Past a file-size limit a write fails with an error instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (Planted(path)) return false;
    std::string target = path;
    struct stat st {};
    // Write through a link to the file it names, so the link stays.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(path, ec);
        if (ec) return false;
        target = real.string();
    }
    Current cur;
    switch (OpenCurrent(target, cur, Clock::now() + recovery::kLockWait)) {
        case Opened::Ok: break;
        case Opened::Failed: return false;
        case Opened::Missing: {
            std::vector<std::string> missing;
            bool found = false;
            const struct stat folder = NearestFolder(ParentOf(target), missing, found);
            if (found && LinkedAway(path, folder.st_uid)) return false;
            if (createDirectory) CreateFolders(ParentOf(target), cur);
            break;
        }
    }
    for (const std::string& place : RecordPlaces(target)) RemoveLeftovers(place);
    const std::optional<std::string> changed = change(cur.content);
    if (!changed) return true;
    // A rename gives the name a new file: where other names link to the old
    // one, they would keep the old content.
    const bool replace = !cur.fd || cur.st.st_nlink == 1;
    if (replace) {
        switch (ReplaceFile(target, *changed, cur)) {
            case Replaced::Done: break;
            case Replaced::Failed: return false;
            case Replaced::CannotKeep: return RewriteInPlace(target, cur, *changed);
        }
        if (SyncDirectory(ParentOf(target))) return true;
        // The rename may not last: put the old content back the same way.
        if (cur.fd) (void)ReplaceFile(target, cur.content, cur);
        else ::unlink(target.c_str());
        return false;
    }
    return RewriteInPlace(target, cur, *changed);
}

void faults::KillProcessNow() {
    std::raise(SIGKILL);
    std::abort();  // not reached: SIGKILL cannot be caught
}

}  // namespace jostl::files
