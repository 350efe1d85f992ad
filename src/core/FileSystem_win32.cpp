// The file layer on Windows. Paths arrive as UTF-8 and go to the W calls as
// UTF-16, in their long form (\\?\) so names past MAX_PATH work too.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FileSystem.h"

namespace jostl::files {

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string s(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// The full path in the form that lifts the MAX_PATH limit.
std::wstring NativePath(const std::string& path) {
    const std::wstring given = Wide(path.empty() ? std::string(".") : path);
    if (given.rfind(L"\\\\?\\", 0) == 0) return given;
    const DWORD n = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (n == 0) return given;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(given.c_str(), n, full.data(), nullptr);
    full.resize(got);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring ParentOf(const std::wstring& path) {
    const std::size_t sep = path.find_last_of(L"\\/");
    return sep == std::wstring::npos ? std::wstring(L".") : path.substr(0, sep);
}

// The name as its folder spells it. Names match in any letter case (and by
// their short form), but a replace gives the file the name it was asked for:
// saving to "Jostl.ini" would rename the person's "JOSTL.ini".
std::wstring AsSpelledOnDisk(const std::wstring& path) {
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep == std::wstring::npos || path.find_first_of(L"*?", sep) != std::wstring::npos) return path;
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return path;
    FindClose(find);
    return path.substr(0, sep + 1) + found.cFileName;
}

// One step of a write: the seam may fail it in place of the system.
bool StepFails() {
    if (!faults::StepFails()) return false;
    SetLastError(ERROR_IO_DEVICE);
    return true;
}

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Reset(); }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = h;
    }
    bool Close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        if (StepFails()) {
            CloseHandle(h);
            return false;
        }
        return CloseHandle(h) != 0;
    }

private:
    HANDLE h_;
};

std::optional<std::string> ReadAll(HANDLE h, bool steps) {
    LARGE_INTEGER size{};
    if ((steps && StepFails()) || !GetFileSizeEx(h, &size)) return std::nullopt;
    // The profile primitives read whole files; one beyond memory is unreadable.
    if (size.QuadPart > 0x3FFFFFFF) return std::nullopt;
    std::string bytes(std::size_t(size.QuadPart), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD n = 0;
        const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - got, 1u << 24));
        if ((steps && StepFails()) || !ReadFile(h, bytes.data() + got, want, &n, nullptr)) return std::nullopt;
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

bool WriteAll(HANDLE h, std::string_view data) {
    while (!data.empty()) {
        DWORD n = 0;
        const DWORD want = DWORD(std::min<std::size_t>(data.size(), 1u << 24));
        if (StepFails() || !WriteFile(h, data.data(), want, &n, nullptr)) return false;
        data.remove_prefix(n);
    }
    return true;
}

bool IsDiskFile(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A new file in the folder with a short name of its own, opened exclusively.
Handle CreateTemporary(const std::wstring& dir, std::wstring& name) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[40];
        swprintf(suffix, 40, L"\\.jostl-%08lx-%u.tmp", GetCurrentProcessId(), GetTickCount() + counter++);
        name = dir + suffix;
        if (StepFails()) return Handle();
        Handle h(CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (h || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return Handle();
}

// Rewrites the file through its own handle, keeping its identity and with it
// the hard links. On a failure the old bytes are put back.
bool RewriteInPlace(HANDLE h, std::string_view content, std::string_view old) {
    const LARGE_INTEGER start{};
    if (!StepFails() && SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && WriteAll(h, content) && !StepFails() &&
        SetEndOfFile(h) && !StepFails() && FlushFileBuffers(h))
        return true;
    // The old bytes lie in space the file already has.
    SetFilePointerEx(h, start, nullptr, FILE_BEGIN);
    DWORD n = 0;
    WriteFile(h, old.data(), DWORD(old.size()), &n, nullptr);
    SetEndOfFile(h);
    FlushFileBuffers(h);
    return false;
}

}  // namespace

// Windows keeps no planted-file danger of the POSIX kind in the user's own
// folders: every entry counts as trusted and as the user's.
void TrustOwnerOf(const std::string&) {}

EntryInfo Inspect(const std::string& path) {
    EntryInfo info;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::wstring native = NativePath(path);
    if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) return info;
    info.exists = true;
    info.ownedByUser = true;
    info.trusted = true;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return info;
    // Follows a link to what it names; devices and pipes are no regular files.
    Handle h(CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr));
    info.regularFile = h && IsDiskFile(h.get());
    return info;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileExW((NativePath(dir.empty() ? "." : dir) + L"\\*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(Utf8(name));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const std::wstring native = NativePath(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    Handle h(CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h || !IsDiskFile(h.get())) return std::nullopt;
    return ReadAll(h.get(), false);
}

bool UpdateFile(const std::string& path, const ContentChange& change, bool createDirectory) {
    std::wstring target = NativePath(path);
    // Opened for writing, so a read-only file, or one the user may not write, is refused.
    if (StepFails()) return false;
    Handle current(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr));
    std::string content;
    BY_HANDLE_FILE_INFORMATION info{};
    if (current) {
        if (!IsDiskFile(current.get()) || !GetFileInformationByHandle(current.get(), &info)) return false;
        // Through a link to the file it names, so the link stays a link.
        if (GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) {
            std::wstring real(32768, L'\0');
            const DWORD n = GetFinalPathNameByHandleW(current.get(), real.data(), DWORD(real.size()),
                                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (n == 0 || n >= real.size()) return false;
            real.resize(n);
            target = real;
        } else {
            target = AsSpelledOnDisk(target);
        }
        auto bytes = ReadAll(current.get(), true);
        if (!bytes) return false;
        content = std::move(*bytes);
    } else {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
        if (createDirectory) {
            if (StepFails()) return false;
            if (!CreateDirectoryW(ParentOf(target).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
    }
    const std::optional<std::string> changed = change(content);
    if (!changed) return true;

    // A replace gives the name a new file: where other names link to the old
    // one, they would keep the old content.
    if (current && info.nNumberOfLinks > 1) return RewriteInPlace(current.get(), *changed, content);
    current.Reset();

    std::wstring tmp;
    Handle fresh = CreateTemporary(ParentOf(target), tmp);
    if (!fresh) return false;
    auto fail = [&] {
        fresh.Reset();
        DeleteFileW(tmp.c_str());
        return false;
    };
    if (!WriteAll(fresh.get(), *changed) || StepFails() || !FlushFileBuffers(fresh.get()) || !fresh.Close()) return fail();
    if (StepFails()) return fail();
    // ReplaceFileW keeps the old file's security, attributes and creation time.
    const bool done = info.nNumberOfLinks > 0
                          ? ReplaceFileW(target.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                          : MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!done) return fail();
    return true;
}

}  // namespace jostl::files
