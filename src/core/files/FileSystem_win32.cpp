// The file layer on Windows. Paths arrive as UTF-8 and go to the W calls as
// UTF-16, in their long form (\\?\) so names past MAX_PATH work too.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FileRecovery.h"
#include "FileSystem.h"
#include "platform/PlatformPaths.h"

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
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Reset(other.h_);
            other.h_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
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

// A new file in the folder with a short name of its own (".jostl-" and six
// letters or digits), opened exclusively: while it is open no other save
// takes it for a left-over.
Handle CreateTemporary(const std::wstring& dir, std::wstring& name) {
    static unsigned counter = 0;
    static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long n = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^ GetTickCount64() ^
                               (static_cast<unsigned long long>(++counter) * 0x9E3779B97F4A7C15ull);
        std::wstring suffix = L"\\.jostl-";
        for (int i = 0; i < 6; ++i, n /= 62) suffix += digits[n % 62];
        name = dir + suffix;
        if (StepFails()) return Handle();
        Handle h(CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (h || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return Handle();
}

std::uint64_t FileNumber(const BY_HANDLE_FILE_INFORMATION& info) {
    return (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && FileNumber(a) == FileNumber(b);
}

// What a path designates now, without holding it.
bool InfoOf(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr));
    return h && GetFileInformationByHandle(h.get(), &info);
}

// The folders an undo record may go to: the file's own, then the per-user one.
std::vector<std::wstring> RecordPlaces(const std::wstring& target) {
    std::vector<std::wstring> places{ParentOf(target)};
    if (const auto own = ProfileDirectory()) {
        const std::wstring mine = NativePath(*own);
        if (_wcsicmp(mine.c_str(), places[0].c_str()) != 0) places.push_back(mine);
    }
    return places;
}

std::wstring RecordPath(const std::wstring& place, const BY_HANDLE_FILE_INFORMATION& info) {
    return place + L"\\" + Wide(recovery::RecordName(FileNumber(info)));
}

bool PutBack(HANDLE h, std::string_view old) {
    const LARGE_INTEGER start{};
    return SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && WriteAll(h, old) && SetEndOfFile(h) &&
           FlushFileBuffers(h);
}

enum class Recovered { Nothing, Done, Failed };

// Undoes a rewrite in place of the file open as `h` that a killed save left
// unfinished, by its undo record. `content` is the file's content and
// becomes the content it ought to have. Where the file is not open for
// writing (`writable` false) the record stays, and only `content` is corrected.
Recovered RecoverRewrite(const std::wstring& target, HANDLE h, const BY_HANDLE_FILE_INFORMATION& info, bool writable,
                         std::string& content) {
    for (const std::wstring& place : RecordPlaces(target)) {
        const std::wstring path = RecordPath(place, info);
        if (StepFails()) return Recovered::Failed;
        // Not shared for writing or deleting: a save that still holds it is alive.
        Handle rec(CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!rec) continue;
        BY_HANDLE_FILE_INFORMATION ri{}, named{};
        if (!IsDiskFile(rec.get()) || !GetFileInformationByHandle(rec.get(), &ri) || ri.nNumberOfLinks != 1 ||
            (ri.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        auto bytes = ReadAll(rec.get(), true);
        if (!bytes) return Recovered::Failed;
        auto record = recovery::Decode(std::move(*bytes));
        // The record of another file that has the same number on another disk.
        if (!record || !InfoOf(NativePath(record->target), named) || !SameFile(named, info)) continue;
        const recovery::Verdict verdict = recovery::Judge(*record, content);
        if (!writable) {
            if (verdict == recovery::Verdict::Restore) content = std::move(record->old);
            return Recovered::Done;
        }
        if (verdict == recovery::Verdict::Restore) {
            if (StepFails() || !PutBack(h, record->old)) return Recovered::Failed;  // the record stays
            content = std::move(record->old);
        }
        FILE_DISPOSITION_INFO gone{TRUE};
        if (StepFails() || !SetFileInformationByHandle(rec.get(), FileDispositionInfo, &gone, sizeof gone))
            return Recovered::Failed;
        return Recovered::Done;
    }
    return Recovered::Nothing;
}

// Removes what saves killed earlier left in the folder: temporary files and
// undo records whose file is gone; never one a live save holds open.
void RemoveLeftovers(const std::wstring& dir) {
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileExW((dir + L"\\.jostl-*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = Utf8(found.cFileName);
        const auto number = recovery::RecordNumber(name);
        if (!number && !recovery::IsTemporaryName(name)) continue;
        const std::wstring path = dir + L"\\" + found.cFileName;
        // Not shared at all: fails while anyone holds it open.
        Handle h(CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{}, named{};
        if (!h || !IsDiskFile(h.get()) || !GetFileInformationByHandle(h.get(), &info) || info.nNumberOfLinks != 1 ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (number) {
            // A record whose file is still there waits for that file's next read or save.
            std::string head(recovery::kHeadBytes, '\0');
            DWORD n = 0;
            if (!ReadFile(h.get(), head.data(), DWORD(head.size()), &n, nullptr)) continue;
            const auto target = recovery::TargetOf(head.substr(0, n));
            if (!target || (InfoOf(NativePath(*target), named) && FileNumber(named) == *number)) continue;
        }
        FILE_DISPOSITION_INFO gone{TRUE};
        SetFileInformationByHandle(h.get(), FileDispositionInfo, &gone, sizeof gone);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Rewrites the file through its own handle, keeping its identity and with it
// the hard links; an undo record of the old and new content, written first,
// makes it all or nothing. On a failure the old bytes are put back.
bool RewriteInPlace(const std::wstring& target, HANDLE h, const BY_HANDLE_FILE_INFORMATION& info,
                    std::string_view content, std::string_view old) {
    Handle held;
    for (const std::wstring& place : RecordPlaces(target)) {
        const std::wstring record = RecordPath(place, info);
        std::wstring tmp;
        Handle fresh = CreateTemporary(place, tmp);
        if (!fresh && GetLastError() == ERROR_PATH_NOT_FOUND && place != ParentOf(target)) {
            CreateDirectoryW(place.c_str(), nullptr);
            fresh = CreateTemporary(place, tmp);
        }
        if (!fresh) {
            if (GetLastError() == ERROR_ACCESS_DENIED) continue;  // try the next place
            return false;
        }
        const std::string header = recovery::Header(Utf8(target), old.size(), content.size());
        if (!WriteAll(fresh.get(), header) || !WriteAll(fresh.get(), old) || !WriteAll(fresh.get(), content) ||
            StepFails() || !FlushFileBuffers(fresh.get()) || !fresh.Close() || StepFails() ||
            !MoveFileExW(tmp.c_str(), record.c_str(), MOVEFILE_WRITE_THROUGH)) {
            fresh.Reset();
            DeleteFileW(tmp.c_str());
            return false;
        }
        // Held open, unshared for deleting, until the rewrite is over.
        held.Reset(CreateFileW(record.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!held) {
            DeleteFileW(record.c_str());
            return false;
        }
        break;
    }
    if (!held) return false;
    FILE_DISPOSITION_INFO gone{TRUE};
    const LARGE_INTEGER start{};
    if (!StepFails() && SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && WriteAll(h, content) && !StepFails() &&
        SetEndOfFile(h) && !StepFails() && FlushFileBuffers(h)) {
        // Done, whatever follows: a record a kill leaves now is dropped by the
        // next read or save.
        faults::KillPoint();
        SetFileInformationByHandle(held.get(), FileDispositionInfo, &gone, sizeof gone);
        faults::KillPoint();
        return true;
    }
    // The old bytes lie in space the file already has; otherwise the record
    // repairs it later.
    if (PutBack(h, old)) SetFileInformationByHandle(held.get(), FileDispositionInfo, &gone, sizeof gone);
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

std::string LargeBuffer(std::size_t capacity) {
    std::string text;
    text.reserve(capacity);
    return text;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const std::wstring native = NativePath(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    Handle h(CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h || !IsDiskFile(h.get()) || !GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    const std::wstring target = AsSpelledOnDisk(native);
    bool pending = false;
    for (const std::wstring& place : RecordPlaces(target))
        pending = pending || GetFileAttributesW(RecordPath(place, info).c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!pending) return ReadAll(h.get(), false);
    // A rewrite was cut short, or one is under way: opened as a save opens it,
    // no save is, and the record tells what the file should hold.
    Handle rw(CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION now{};
    const bool writable = rw && GetFileInformationByHandle(rw.get(), &now) && SameFile(now, info);
    auto content = ReadAll(writable ? rw.get() : h.get(), false);
    if (!content) return std::nullopt;
    (void)RecoverRewrite(target, writable ? rw.get() : h.get(), info, writable, *content);
    return content;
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
        if (RecoverRewrite(target, current.get(), info, true, content) == Recovered::Failed) return false;
    } else {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
        if (createDirectory) {
            if (StepFails()) return false;
            if (!CreateDirectoryW(ParentOf(target).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
    }
    for (const std::wstring& place : RecordPlaces(target)) RemoveLeftovers(place);
    const std::optional<std::string> changed = change(content);
    if (!changed) return true;

    // A replace gives the name a new file: where other names link to the old
    // one, they would keep the old content.
    if (current && info.nNumberOfLinks > 1) return RewriteInPlace(target, current.get(), info, *changed, content);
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
