// The file layer on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "FileSystem.h"

namespace fs = std::filesystem;

namespace jostl::files {

namespace {

// One step of a write: the seam may fail it in place of the system.
template <class Call>
auto Step(Call call) -> decltype(call()) {
    if (faults::StepFails()) {
        errno = EIO;
        return static_cast<decltype(call())>(-1);
    }
    return call();
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = Step([&] { return ::write(fd, data.data(), data.size()); });
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Replaces the file in one step: a temporary file beside it, flushed, renamed
// over it. A failure leaves the file as it was.
bool ReplaceFile(const fs::path& target, std::string_view content, mode_t mode) {
    std::string tmp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = Step([&] { return ::mkstemp(tmp.data()); });
    if (fd < 0) return false;
    bool ok = WriteAll(fd, content) && Step([&] { return ::fchmod(fd, mode); }) == 0 &&
              Step([&] { return ::fsync(fd); }) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = Step([&] { return ::rename(tmp.c_str(), target.c_str()); }) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

void TrustOwnerOf(const std::string&) {}

EntryInfo Inspect(const std::string& path) {
    EntryInfo info;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return info;
    info.exists = true;
    info.ownedByUser = st.st_uid == ::geteuid();
    info.regularFile = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return info;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;  // also keeps FIFOs from blocking
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool UpdateFile(const std::string& path, const ContentChange& change, bool createDirectory) {
    fs::path target = path;
    std::error_code ec;
    // Write through a link to the file it names, so the link stays.
    if (fs::is_symlink(target, ec)) {
        fs::path real = fs::weakly_canonical(target, ec);
        if (ec) return false;
        target = real;
    }
    std::string content;
    mode_t mode = NewFileMode();
    const auto status = fs::status(target, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) return false;
        auto bytes = ReadWholeFile(target.string());
        if (!bytes) return false;  // unreadable: never overwrite blindly
        content = std::move(*bytes);
        mode = static_cast<mode_t>(status.permissions()) & 07777;
    }
    std::optional<std::string> changed = change(content);
    if (!changed) return true;
    if (createDirectory) fs::create_directories(target.parent_path(), ec);
    return ReplaceFile(target, *changed, mode);
}

}  // namespace jostl::files
