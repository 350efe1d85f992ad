// The file layer on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "FileSystem.h"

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
    std::string bytes(size, '\0');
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

// The file being changed, opened, locked and read.
struct Current {
    Fd fd;                 // no descriptor: the file does not exist yet
    struct stat st {};
    std::string content;
};

enum class Opened { Ok, Missing, Failed };

// Opens the file for reading and writing (so a file the user may not write is
// refused), locks it against other writers and reads it. The lock is taken on
// what the name still designates once the lock is held; each new try means
// another writer has finished meanwhile.
Opened OpenCurrent(const std::string& path, Current& cur) {
    for (;;) {
        // Non-blocking: opening a FIFO must not wait for a writer.
        cur.fd.Reset(Step([&] { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
        if (!cur.fd) return errno == ENOENT ? Opened::Missing : Opened::Failed;
        if (Step([&] { return ::fstat(cur.fd.get(), &cur.st); }) != 0 || !S_ISREG(cur.st.st_mode))
            return Opened::Failed;
        if (Step([&] { return ::flock(cur.fd.get(), LOCK_EX); }) != 0) return Opened::Failed;
        struct stat now {};
        if (Step([&] { return ::stat(path.c_str(), &now); }) != 0) {
            if (errno == ENOENT) continue;
            return Opened::Failed;
        }
        if (now.st_dev != cur.st.st_dev || now.st_ino != cur.st.st_ino) continue;  // replaced meanwhile
        auto bytes = ReadAll(cur.fd.get(), static_cast<std::size_t>(cur.st.st_size));
        if (!bytes) return Opened::Failed;
        cur.content = std::move(*bytes);
        return Opened::Ok;
    }
}

enum class Replaced { Done, CannotKeep, Failed };

// Writes the content to a new file beside the target and renames it over the
// target. CannotKeep: the new file could not get the target's owner and group,
// or the folder takes no new file; nothing was changed.
Replaced ReplaceFile(const std::string& target, std::string_view content, const Current& cur) {
    const bool exists = static_cast<bool>(cur.fd);
    const mode_t mode = exists ? (cur.st.st_mode & 07777) : NewFileMode();
    const std::string dir = ParentOf(target);
    // A short name: the target's own name may already be as long as a name can be.
    std::string tmp = dir + "/.jostl-XXXXXX";
    Fd fd(Step([&] { return ::mkostemp(tmp.data(), O_CLOEXEC); }));
    if (!fd) return (exists && (errno == EACCES || errno == EPERM)) ? Replaced::CannotKeep : Replaced::Failed;
    auto fail = [&](Replaced how) {
        fd.Reset();
        ::unlink(tmp.c_str());
        return how;
    };
    // No wider than the target while being written.
    if (Step([&] { return ::fchmod(fd.get(), mode & 0600); }) != 0) return fail(Replaced::Failed);
    if (exists) {
        struct stat st {};
        if (Step([&] { return ::fstat(fd.get(), &st); }) != 0) return fail(Replaced::Failed);
        if (st.st_uid != cur.st.st_uid || st.st_gid != cur.st.st_gid) {
            if (Step([&] { return ::fchown(fd.get(), cur.st.st_uid, cur.st.st_gid); }) != 0)
                return fail(errno == EPERM ? Replaced::CannotKeep : Replaced::Failed);
        }
    }
    if (!WriteAll(fd.get(), content, 0) || Step([&] { return ::fchmod(fd.get(), mode); }) != 0 ||
        Step([&] { return ::fsync(fd.get()); }) != 0 || !fd.Close())
        return fail(Replaced::Failed);
    if (Step([&] { return ::rename(tmp.c_str(), target.c_str()); }) != 0) return fail(Replaced::Failed);
    return Replaced::Done;
}

// Rewrites the file through its own descriptor, keeping its inode and with it
// owner, group and hard links. On a failure the old bytes are put back.
bool RewriteInPlace(Current& cur, std::string_view content) {
    const int fd = cur.fd.get();
    if (WriteAll(fd, content, 0) && Step([&] { return ::ftruncate(fd, static_cast<off_t>(content.size())); }) == 0 &&
        Step([&] { return ::fsync(fd); }) == 0)
        return true;
    // The old bytes lie in blocks the file already has, so putting them back
    // needs no new space.
    const int saved = errno;
    if (WriteAll(fd, cur.content, 0)) (void)::ftruncate(fd, static_cast<off_t>(cur.content.size()));
    (void)::fsync(fd);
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

std::optional<std::string> ReadWholeFile(const std::string& path) {
    struct stat st {};
    // Checked before opening, so a FIFO or device is never opened at all.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || Planted(path)) return std::nullopt;
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return ReadAll(fd.get(), static_cast<std::size_t>(st.st_size));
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
    switch (OpenCurrent(target, cur)) {
        case Opened::Ok: break;
        case Opened::Failed: return false;
        case Opened::Missing:
            if (createDirectory) {
                std::error_code ec;
                // A new per-user folder is the user's alone.
                if (fs::create_directories(ParentOf(target), ec)) ::chmod(ParentOf(target).c_str(), 0700);
            }
            break;
    }
    const std::optional<std::string> changed = change(cur.content);
    if (!changed) return true;
    // A rename gives the name a new file: where other names link to the old
    // one, they would keep the old content.
    const bool replace = !cur.fd || cur.st.st_nlink == 1;
    if (replace) {
        switch (ReplaceFile(target, *changed, cur)) {
            case Replaced::Done: break;
            case Replaced::Failed: return false;
            case Replaced::CannotKeep: return RewriteInPlace(cur, *changed);
        }
        if (SyncDirectory(ParentOf(target))) return true;
        // The rename may not last: put the old content back the same way.
        if (cur.fd) (void)ReplaceFile(target, cur.content, cur);
        else ::unlink(target.c_str());
        return false;
    }
    return RewriteInPlace(cur, *changed);
}

}  // namespace jostl::files
