// The file layer on Windows. Paths arrive as UTF-8 and go to the W calls as
// UTF-16, in their long form (\\?\) so names past MAX_PATH work too.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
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

bool WriteAt(HANDLE h, std::string_view data, std::uint64_t at) {
    LARGE_INTEGER where{};
    where.QuadPart = LONGLONG(at);
    return !StepFails() && SetFilePointerEx(h, where, nullptr, FILE_BEGIN) && WriteAll(h, data);
}

bool IsDiskFile(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A new file in the folder with a short name of its own: ".jostl-", four
// letters from the name of the file it is to become, and two of its own;
// opened exclusively, so while it is open no other save takes it for a
// left-over.
Handle CreateTemporary(const std::wstring& dir, const std::wstring& forName, std::wstring& name) {
    static unsigned counter = 0;
    static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::wstring tag = Wide(recovery::TemporaryTag(Utf8(forName)));
    for (int attempt = 0; attempt < 200; ++attempt) {
        unsigned long long n = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^ GetTickCount64() ^
                               (static_cast<unsigned long long>(++counter) * 0x9E3779B97F4A7C15ull);
        std::wstring suffix = L"\\.jostl-" + tag;
        for (int i = 0; i < 2; ++i, n /= 62) suffix += digits[n % 62];
        name = dir + suffix;
        if (StepFails()) return Handle();
        Handle h(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (h || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return Handle();
}

std::wstring NameOf(const std::wstring& path) {
    const std::size_t sep = path.find_last_of(L"\\/");
    return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

std::uint64_t FileNumber(const BY_HANDLE_FILE_INFORMATION& info) {
    return (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

recovery::FileId IdOf(const BY_HANDLE_FILE_INFORMATION& info) { return {info.dwVolumeSerialNumber, FileNumber(info)}; }

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && FileNumber(a) == FileNumber(b);
}

// The file's last change, in the system's 100 ns units. No birth: NTFS
// counts how often a file number was used in the number itself, and Wine's
// creation time moves with every write.
recovery::FileMark MarkOf(HANDLE h) {
    recovery::FileMark mark;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return mark;
    mark.changed = std::uint64_t(std::max(basic.ChangeTime.QuadPart, basic.LastWriteTime.QuadPart));
    return mark;
}

std::uint64_t Now() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

bool WriteAt(HANDLE h, std::string_view data, std::uint64_t at);

// Writes the content over the file from its start and cuts it to size, moving
// the `until` of the record held as `record` on before each write.
bool WriteOver(HANDLE h, std::string_view content, HANDLE record, std::uint64_t untilAt) {
    const auto moveUntil = [&] {
        const std::uint64_t window = std::uint64_t(std::chrono::seconds(recovery::kWriteWindow).count()) * 10000000u;
        return WriteAt(record, recovery::UntilField(Now() + window), untilAt) && !StepFails() &&
               FlushFileBuffers(record);
    };
    return recovery::RewriteUnderRecord(
        content, moveUntil, [&](std::string_view piece, std::uint64_t at) { return WriteAt(h, piece, at); },
        [&](std::uint64_t size) {
            LARGE_INTEGER end{};
            end.QuadPart = LONGLONG(size);
            return !StepFails() && SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
        });
}

// ---- locks ----

using Clock = std::chrono::steady_clock;

// The lock is one byte far beyond any file's end: Windows' locks keep other
// handles from reading what they cover, and readers must read the file.
constexpr DWORD kLockAtHigh = 0x7FFFFFFF;

bool LockBy(HANDLE h, bool exclusive, Clock::time_point deadline) {
    for (int pause = 1;; pause = std::min(pause * 2, 50)) {
        OVERLAPPED at{};
        at.OffsetHigh = kLockAtHigh;
        if (LockFileEx(h, (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION || Clock::now() >= deadline) return false;
        Sleep(DWORD(pause));
    }
}

void Unlock(HANDLE h) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockAtHigh;
    UnlockFileEx(h, 0, 1, 0, &at);
}

// Opens the file as a save does: for reading and writing, shared with readers
// only. Another writer's handle keeps it from opening; it is waited for until
// `deadline`.
Handle OpenForWriting(const std::wstring& path, Clock::time_point deadline) {
    for (int pause = 1;; pause = std::min(pause * 2, 50)) {
        Handle h(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
        if (h || GetLastError() != ERROR_SHARING_VIOLATION || Clock::now() >= deadline) return h;
        Sleep(DWORD(pause));
    }
}

// ---- undo records ----

// Where the undo record of a file's rewrite lies: the per-user folder, which
// every reading and saving of the user looks in, whatever name the file has
// there. Beside the file only where that cannot be written.
std::vector<std::wstring> RecordPlaces(const std::wstring& target) {
    std::vector<std::wstring> places;
    if (const auto own = ProfileDirectory()) places.push_back(NativePath(*own));
    const std::wstring beside = ParentOf(target);
    if (places.empty() || _wcsicmp(places[0].c_str(), beside.c_str()) != 0) places.push_back(beside);
    return places;
}

recovery::ReadAt ReaderOf(HANDLE h) {
    return [h](std::uint64_t at, std::size_t size) -> std::optional<std::string> {
        std::string bytes(size, '\0');
        std::size_t got = 0;
        while (got < size) {
            OVERLAPPED where{};
            where.Offset = DWORD(at + got);
            where.OffsetHigh = DWORD((at + got) >> 32);
            DWORD n = 0;
            const DWORD want = DWORD(std::min<std::size_t>(size - got, 1u << 24));
            if (StepFails() || !ReadFile(h, bytes.data() + got, want, &n, &where)) {
                if (GetLastError() == ERROR_HANDLE_EOF) break;
                return std::nullopt;
            }
            if (n == 0) break;
            got += n;
        }
        bytes.resize(got);
        return bytes;
    };
}

struct FoundRecord {
    Handle h;
    recovery::Head head;
};

enum class Found { None, Record, Failed };

// The undo record of the file `info`, checked before any of its content is
// read: a plain file with one name, whose head names this file and whose
// parts add up to its size. One that fails is passed over, whatever its size.
// `forDeleting` also asks for the rights to change and delete it, which a
// save that holds its record does not share.
Found FindRecord(const std::vector<std::wstring>& places, const BY_HANDLE_FILE_INFORMATION& info, bool forDeleting,
                 FoundRecord& found) {
    const std::wstring name = Wide(recovery::RecordName(IdOf(info)));
    for (const std::wstring& place : places) {
        if (StepFails()) return Found::Failed;
        Handle rec(CreateFileW((place + L"\\" + name).c_str(), GENERIC_READ | (forDeleting ? GENERIC_WRITE | DELETE : 0),
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!rec) continue;
        BY_HANDLE_FILE_INFORMATION ri{};
        if (!IsDiskFile(rec.get()) || !GetFileInformationByHandle(rec.get(), &ri) || ri.nNumberOfLinks != 1 ||
            (ri.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const auto first = ReaderOf(rec.get())(0, recovery::kHeadBytes);
        if (!first) return Found::Failed;
        const std::uint64_t size = (std::uint64_t(ri.nFileSizeHigh) << 32) | ri.nFileSizeLow;
        const auto head = recovery::ReadHead(*first, size, IdOf(info));
        if (!head) continue;
        found = FoundRecord{std::move(rec), *head};
        return Found::Record;
    }
    return Found::None;
}

// What the file ought to hold by its record: the content from before a
// rewrite that was cut short, else what it holds.
std::optional<std::string> Corrected(const FoundRecord& rec, std::string content, recovery::FileMark mark) {
    const auto read = ReaderOf(rec.h.get());
    const auto verdict = recovery::Judge(rec.head, content, mark, read);
    if (!verdict) return std::nullopt;
    if (*verdict == recovery::Verdict::Restore) return recovery::OldContent(rec.head, read);
    return content;
}

bool Delete(HANDLE h) {
    FILE_DISPOSITION_INFO gone{TRUE};
    return SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone) != 0;
}

enum class Recovered { Nothing, Done, Failed };

// Undoes a rewrite in place of the file open as `h` (locked alone, open for
// writing) that a killed save left unfinished, by its undo record, and drops
// the record. `content` is the file's content and becomes the content it
// ought to have.
Recovered RecoverRewrite(const std::vector<std::wstring>& places, HANDLE h, const BY_HANDLE_FILE_INFORMATION& info,
                         std::string& content) {
    FoundRecord rec;
    switch (FindRecord(places, info, true, rec)) {
        case Found::None: return Recovered::Nothing;
        case Found::Failed: return Recovered::Failed;
        case Found::Record: break;
    }
    const auto read = ReaderOf(rec.h.get());
    const auto verdict = recovery::Judge(rec.head, content, MarkOf(h), read);
    if (!verdict) return Recovered::Failed;
    if (*verdict == recovery::Verdict::Restore) {
        // Putting the old content back is a rewrite too, guarded the same way.
        auto old = recovery::OldContent(rec.head, read);
        if (!old || !WriteOver(h, *old, rec.h.get(), rec.head.untilAt) || StepFails() || !FlushFileBuffers(h))
            return Recovered::Failed;  // the record stays
        content = std::move(*old);
    }
    if (StepFails() || !Delete(rec.h.get())) return Recovered::Failed;
    return Recovered::Done;
}

// Removes the temporary files that saves of `target` killed earlier left
// beside it, and that no running save holds open. Only while the target is
// there: a replace that went wrong before this program replaced in one step
// could leave the temporary file the only copy. Temporary files of other
// names are left alone.
void RemoveLeftovers(const std::wstring& dir, const std::wstring& forName) {
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileExW((dir + L"\\.jostl-*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!recovery::IsTemporaryOf(Utf8(found.cFileName), Utf8(forName))) continue;
        // Not shared at all: fails while anyone holds it open.
        Handle h(CreateFileW((dir + L"\\" + found.cFileName).c_str(), GENERIC_READ | DELETE, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!h || !IsDiskFile(h.get()) || !GetFileInformationByHandle(h.get(), &info) || info.nNumberOfLinks != 1 ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        Delete(h.get());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Removes the undo records in `place` that can no longer be needed: of a
// file that had one name, where that name now gives another file or none.
// Not one a running save holds (it shares no deletion).
void RemoveStaleRecords(const std::wstring& place) {
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileExW((place + L"\\.jostl-undo-*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        Handle rec(CreateFileW((place + L"\\" + found.cFileName).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION ri{};
        if (!rec || !IsDiskFile(rec.get()) || !GetFileInformationByHandle(rec.get(), &ri) || ri.nNumberOfLinks != 1 ||
            (ri.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const auto first = ReaderOf(rec.get())(0, recovery::kHeadBytes);
        const std::uint64_t size = (std::uint64_t(ri.nFileSizeHigh) << 32) | ri.nFileSizeLow;
        auto head = first ? recovery::ReadHead(*first, size) : std::nullopt;
        if (!head || Wide(recovery::RecordName(head->id)) != found.cFileName) continue;
        if (head->target.size() != head->targetSize) {
            const auto path = ReaderOf(rec.get())(head->targetAt, std::size_t(head->targetSize));
            if (!path || path->size() != head->targetSize) continue;
            head->target = *path;
        }
        Handle file(CreateFileW(Wide(head->target).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION now{};
        std::optional<recovery::Named> named;
        if (file && GetFileInformationByHandle(file.get(), &now)) named = recovery::Named{IdOf(now), 0};
        else if (file || (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)) continue;
        if (recovery::NoLongerNeeded(*head, named)) Delete(rec.get());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Writes the undo record of a rewrite in place: the old and the new content,
// flushed, under the name that the file's identity gives, in the per-user
// folder (or beside the file). On success `held` keeps it open, unshared for
// deleting, until the rewrite is over.
bool WriteRecord(const std::wstring& target, const BY_HANDLE_FILE_INFORMATION& info,
                 std::string_view content, std::string_view old, Handle& held, std::uint64_t& untilAt) {
    if (old.size() > recovery::kLargestContent || content.size() > recovery::kLargestContent) return false;
    const std::wstring name = Wide(recovery::RecordName(IdOf(info)));
    recovery::Head head;
    head.id = IdOf(info);
    head.links = info.nNumberOfLinks;
    head.target = Utf8(target);
    head.oldSize = old.size();
    head.freshSize = content.size();
    const std::string header = recovery::Header(head);
    const auto parsed = recovery::ReadHead(header, header.size() + old.size() + content.size());
    if (!parsed) return false;
    untilAt = parsed->untilAt;
    for (const std::wstring& place : RecordPlaces(target)) {
        const std::wstring record = place + L"\\" + name;
        std::wstring tmp;
        // Every record's temporary file has the same tag: it is never the only
        // copy of anything, so any of them that no save holds is removed.
        const std::wstring tag = Wide(std::string(recovery::kRecordTagName));
        Handle fresh = CreateTemporary(place, tag, tmp);
        if (!fresh && GetLastError() == ERROR_PATH_NOT_FOUND && place != ParentOf(target)) {
            CreateDirectoryW(place.c_str(), nullptr);
            fresh = CreateTemporary(place, tag, tmp);
        }
        if (!fresh) {
            const DWORD error = GetLastError();
            if (error == ERROR_ACCESS_DENIED || error == ERROR_PATH_NOT_FOUND) continue;  // the next place
            return false;
        }
        // Over a record of this file that failed its checks, if any.
        if (!WriteAll(fresh.get(), header) || !WriteAll(fresh.get(), old) || !WriteAll(fresh.get(), content) ||
            StepFails() || !FlushFileBuffers(fresh.get()) || !fresh.Close() || StepFails() ||
            !MoveFileExW(tmp.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            fresh.Reset();
            DeleteFileW(tmp.c_str());
            return false;
        }
        held.Reset(CreateFileW(record.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr));
        if (!held) {
            DeleteFileW(record.c_str());
            return false;
        }
        return true;
    }
    return false;
}

// Rewrites the file through its own handle, keeping its identity and with it
// the hard links; an undo record of the old and new content, written first,
// makes it all or nothing. On a failure the old bytes are put back.
bool RewriteInPlace(const std::wstring& target, HANDLE h, const BY_HANDLE_FILE_INFORMATION& info,
                    std::string_view content, std::string_view old) {
    Handle held;
    std::uint64_t untilAt = 0;
    if (!WriteRecord(target, info, content, old, held, untilAt)) return false;
    if (WriteOver(h, content, held.get(), untilAt) && !StepFails() && FlushFileBuffers(h)) {
        // Done, whatever follows: a record a kill leaves now is dropped by the
        // next read or save.
        faults::KillPoint();
        Delete(held.get());
        faults::KillPoint();
        return true;
    }
    // The old bytes lie in space the file already has; otherwise the record
    // repairs it later.
    if (WriteOver(h, old, held.get(), untilAt) && FlushFileBuffers(h)) Delete(held.get());
    return false;
}

// Gives the new file what a replace must keep of the old one: its
// attributes, its security (the access list, as set or inherited) and its
// creation time.
bool TakeOver(HANDLE from, HANDLE to, const BY_HANDLE_FILE_INFORMATION& info) {
    // Only where the disk keeps access lists (not FAT, say).
    DWORD flags = 0;
    if (StepFails() || !GetVolumeInformationByHandleW(from, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return false;
    if (flags & FILE_PERSISTENT_ACLS) {
        const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
        DWORD needed = 0;
        GetKernelObjectSecurity(from, what, nullptr, 0, &needed);
        std::vector<BYTE> descriptor(needed);
        if (needed == 0 || !GetKernelObjectSecurity(from, what, descriptor.data(), needed, &needed) ||
            !SetKernelObjectSecurity(to, what, descriptor.data()))
            return false;
    }
    FILE_BASIC_INFO basic{};
    if (StepFails() || !GetFileInformationByHandleEx(to, FileBasicInfo, &basic, sizeof basic)) return false;
    basic.CreationTime.LowPart = info.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = LONG(info.ftCreationTime.dwHighDateTime);
    basic.FileAttributes = info.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Puts the new file in the target's place in one step that never leaves the
// name empty. A reader that has the old file open may hold the step off a
// moment; that is waited for until `deadline`.
bool MoveInto(const std::wstring& tmp, const std::wstring& target, Clock::time_point deadline) {
    for (int pause = 1;; pause = std::min(pause * 2, 50)) {
        if (StepFails()) return false;
        if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || Clock::now() >= deadline)
            return false;
        Sleep(DWORD(pause));
    }
}

// Whether another program holds the file open without sharing its deletion,
// which a replace needs.
bool HeldWithoutDeleteSharing(const std::wstring& target) {
    Handle probe(CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

// Wine runs the program on a Unix file system.
bool UnderWine() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// ---- reading ----

bool Unchanged(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return SameFile(a, b) && a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0;
}

// Reads without the lock, which someone held past the wait: a long save, or
// anyone who may read the file. The file is read between two looks at it and
// at its record. A save rewrites a file only while its record is there, and
// any write shows in the file's time and size; so a reading that saw no
// record and no change is whole, and one that saw a record is judged by it.
std::optional<std::string> ReadUnlocked(HANDLE h, const std::vector<std::wstring>& places) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        BY_HANDLE_FILE_INFORMATION before{}, after{};
        FoundRecord first, second;
        if (!GetFileInformationByHandle(h, &before)) return std::nullopt;
        const Found one = FindRecord(places, before, false, first);
        const LARGE_INTEGER start{};
        auto content = SetFilePointerEx(h, start, nullptr, FILE_BEGIN) ? ReadAll(h, false) : std::nullopt;
        if (!content || !GetFileInformationByHandle(h, &after)) return std::nullopt;
        const Found two = FindRecord(places, after, false, second);
        if (one == Found::Failed || two == Found::Failed) return std::nullopt;
        if (!Unchanged(before, after)) continue;
        if (one == Found::None && two == Found::None) return content;
        if (one == Found::Record && two == Found::Record) {
            BY_HANDLE_FILE_INFORMATION a{}, b{};
            if (!GetFileInformationByHandle(first.h.get(), &a) || !GetFileInformationByHandle(second.h.get(), &b) ||
                !SameFile(a, b))
                continue;
        }
        return Corrected(two == Found::Record ? second : first, std::move(*content), MarkOf(h));
    }
    return std::nullopt;  // rewritten again and again while being read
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
    const auto places = RecordPlaces(AsSpelledOnDisk(native));
    // While the lock is shared no save is under way.
    const auto deadline = Clock::now() + recovery::kLockWait;
    if (!LockBy(h.get(), false, deadline)) return ReadUnlocked(h.get(), places);
    auto content = ReadAll(h.get(), false);
    if (!content || !GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    FoundRecord rec;
    switch (FindRecord(places, info, false, rec)) {
        case Found::None: return content;
        case Found::Failed: return std::nullopt;
        case Found::Record: break;
    }
    // A save was killed in its rewrite. What the file ought to hold, judged
    // while no save can begin...
    auto answer = Corrected(rec, std::move(*content), MarkOf(h.get()));
    if (!answer) return std::nullopt;
    rec.h.Reset();
    // ...then the file put right and the record dropped, where the user may
    // write the file.
    Handle rw(CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION now{};
    if (!rw || !GetFileInformationByHandle(rw.get(), &now) || !SameFile(now, info)) return answer;
    Unlock(h.get());
    if (!LockBy(rw.get(), true, deadline)) return answer;
    auto repaired = ReadAll(rw.get(), false);
    if (!repaired || !GetFileInformationByHandle(rw.get(), &now) ||
        RecoverRewrite(places, rw.get(), now, *repaired) == Recovered::Failed)
        return answer;
    return repaired;
}

bool UpdateFile(const std::string& path, const ContentChange& change, bool createDirectory) {
    std::wstring target = NativePath(path);
    const auto deadline = Clock::now() + recovery::kLockWait;
    // Opened for writing, so a read-only file, or one the user may not write, is refused.
    if (StepFails()) return false;
    Handle current = OpenForWriting(target, deadline);
    std::string content;
    BY_HANDLE_FILE_INFORMATION info{};
    if (current) {
        if (!IsDiskFile(current.get())) return false;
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
        if (StepFails() || !LockBy(current.get(), true, deadline) ||
            !GetFileInformationByHandle(current.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
            return false;
        auto bytes = ReadAll(current.get(), true);
        if (!bytes) return false;
        content = std::move(*bytes);
        if (RecoverRewrite(RecordPlaces(target), current.get(), info, content) == Recovered::Failed) return false;
    } else {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
        if (createDirectory) {
            if (StepFails()) return false;
            if (!CreateDirectoryW(ParentOf(target).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
    }
    if (current) {
        RemoveLeftovers(ParentOf(target), NameOf(target));
        for (const std::wstring& place : RecordPlaces(target)) {
            RemoveLeftovers(place, Wide(std::string(recovery::kRecordTagName)));
            RemoveStaleRecords(place);
        }
    }
    const std::optional<std::string> changed = change(content);
    if (!changed) return true;

    // A replace gives the name a new file: where other names link to the old
    // one, they would keep the old content. A program holding the file open
    // without sharing its deletion (only reading and writing, as many
    // editors and scanners do) keeps any new file off the name, but not a
    // rewrite. Under Wine a new file would lose the Unix mode (the access
    // list comes back as other bits) and replace a symbolic link.
    if (current && (info.nNumberOfLinks > 1 || HeldWithoutDeleteSharing(target) || UnderWine()))
        return RewriteInPlace(target, current.get(), info, *changed, content);

    std::wstring tmp;
    Handle fresh = CreateTemporary(ParentOf(target), NameOf(target), tmp);
    if (!fresh) return false;
    auto fail = [&] {
        fresh.Reset();
        DeleteFileW(tmp.c_str());
        return false;
    };
    if (!WriteAll(fresh.get(), *changed) || StepFails() || !FlushFileBuffers(fresh.get()) ||
        (current && !TakeOver(current.get(), fresh.get(), info)) || !fresh.Close())
        return fail();
    // The old file's handle, and with it the lock, go just before the step:
    // a file held open cannot be replaced.
    current.Reset();
    if (!MoveInto(tmp, target, deadline)) return fail();
    return true;
}

void faults::KillProcessNow() {
    TerminateProcess(GetCurrentProcess(), 137);
    std::abort();  // not reached
}

}  // namespace jostl::files
