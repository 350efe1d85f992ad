// The file layer's system calls on Windows, under the reading and saving that
// FileSafety.h writes once for every platform. Paths arrive as UTF-8 and go to
// the W calls as UTF-16, in their long form (\\?\) so names past MAX_PATH
// work too.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/WideText.h"
#include "FileRecovery.h"
#include "FileSafety.h"
#include "FileSystem.h"
#include "platform/PlatformPaths.h"

namespace jostl::files {

namespace {

// The full path in the form that lifts the MAX_PATH limit.
std::wstring NativePath(const std::string& path) {
    const std::wstring given = Widen(path.empty() ? std::string(".") : path);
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

// Fills `bytes` from the file at `at`, as far as the file goes: shorter where
// it ends first. `steps`: each read is a step of the test seam.
bool ReadInto(HANDLE h, std::uint64_t at, std::string& bytes, bool steps) {
    std::size_t got = 0;
    while (got < bytes.size()) {
        OVERLAPPED where{};
        where.Offset = DWORD(at + got);
        where.OffsetHigh = DWORD((at + got) >> 32);
        DWORD n = 0;
        const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - got, 1u << 24));
        if ((steps && StepFails()) || !ReadFile(h, bytes.data() + got, want, &n, &where)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return true;
}

std::optional<std::string> ReadAll(HANDLE h, bool steps) {
    LARGE_INTEGER size{};
    if ((steps && StepFails()) || !GetFileSizeEx(h, &size)) return std::nullopt;
    // The profile primitives read whole files; one beyond memory is unreadable.
    if (size.QuadPart > 0x3FFFFFFF) return std::nullopt;
    std::string bytes(std::size_t(size.QuadPart), '\0');
    if (!ReadInto(h, 0, bytes, steps)) return std::nullopt;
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
    const std::wstring tag = Widen(recovery::TemporaryTag(Narrow(forName)));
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

// ---- locks ----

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
        if (!ReadInto(h, at, bytes, true)) return std::nullopt;
        return bytes;
    };
}

struct FoundRecord {
    Handle file;
    recovery::Head head;
};

// The undo record of the file `info`, checked before any of its content is
// read: a plain file with one name, whose head names this file and whose
// parts add up to its size. One that fails is passed over, whatever its size.
// `forDeleting` also asks for the rights to change and delete it, which a
// save that holds its record does not share.
Found FindRecord(const std::vector<std::wstring>& places, const BY_HANDLE_FILE_INFORMATION& info, bool forDeleting,
                 FoundRecord& found) {
    const std::wstring name = Widen(recovery::RecordName(IdOf(info)));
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

bool Delete(HANDLE h) {
    FILE_DISPOSITION_INFO gone{TRUE};
    return SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone) != 0;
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
        if (!recovery::IsTemporaryOf(Narrow(found.cFileName), Narrow(forName))) continue;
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
        if (!head || Widen(recovery::RecordName(head->id)) != found.cFileName) continue;
        if (head->target.size() != head->targetSize) {
            const auto path = ReaderOf(rec.get())(head->targetAt, std::size_t(head->targetSize));
            if (!path || path->size() != head->targetSize) continue;
            head->target = *path;
        }
        Handle file(CreateFileW(Widen(head->target).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION now{};
        std::optional<recovery::Named> named;
        if (file && GetFileInformationByHandle(file.get(), &now)) named = recovery::Named{IdOf(now), 0};
        else if (file || (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)) continue;
        if (recovery::NoLongerNeeded(*head, named)) Delete(rec.get());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// A record as written: held open (unshared for deleting) while the rewrite it
// guards lasts, and where its `until` lies.
struct Record {
    Handle held;
    std::uint64_t untilAt = 0;
};

// Writes the undo record of a rewrite in place: the old and the new content,
// flushed, under the name that the file's identity gives, in the per-user
// folder (or beside the file).
bool WriteRecord(const std::wstring& target, const BY_HANDLE_FILE_INFORMATION& info,
                 std::string_view content, std::string_view old, Record& written) {
    Handle& held = written.held;
    std::uint64_t& untilAt = written.untilAt;
    if (old.size() > recovery::kLargestContent || content.size() > recovery::kLargestContent) return false;
    const std::wstring name = Widen(recovery::RecordName(IdOf(info)));
    recovery::Head head;
    head.id = IdOf(info);
    head.links = info.nNumberOfLinks;
    head.target = Narrow(target);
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
        const std::wstring tag = Widen(std::string(recovery::kRecordTagName));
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

// The file being changed, opened, locked and read.
struct Current {
    Handle file;  // none: the file does not exist yet
    BY_HANDLE_FILE_INFORMATION info{};
    std::string content;
};

// The system calls under the reading and saving of FileSafety.h.
struct Win32 {
    using File = Handle;
    using Info = BY_HANDLE_FILE_INFORMATION;
    using FoundRecord = files::FoundRecord;
    using Record = files::Record;
    using Places = std::vector<std::wstring>;
    using Current = files::Current;
    using Target = std::wstring;  // the long form of the path, as spelled on disk

    struct Reading {
        std::wstring native;
        Handle file;
        Info info{};
        Places places;
    };

    static bool OpenToRead(const std::string& path, Reading& r) {
        r.native = NativePath(path);
        const DWORD attributes = GetFileAttributesW(r.native.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
        r.file.Reset(CreateFileW(r.native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!r.file || !IsDiskFile(r.file.get()) || !Look(r.file, r.info)) return false;
        r.places = RecordPlaces(AsSpelledOnDisk(r.native));
        return true;
    }
    // The file read opened anew for writing, where it is still the same file.
    static Handle OpenToRepair(const Reading& r) {
        Handle rw(CreateFileW(r.native.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
        Info now{};
        if (!rw || !Look(rw, now) || !SameFile(now, r.info)) return Handle();
        return rw;
    }
    static bool Lock(const Handle& h, bool exclusive, Clock::time_point deadline) {
        return LockBy(h.get(), exclusive, deadline);
    }
    static void Unlock(const Handle& h) { files::Unlock(h.get()); }
    static bool Look(const Handle& h, Info& info) { return GetFileInformationByHandle(h.get(), &info) != 0; }
    static std::optional<std::string> ReadContent(const Handle& h, const Info&) { return ReadAll(h.get(), false); }
    // Under a lock: all of the file, then a look at it.
    static std::optional<std::string> ReadLocked(const Handle& h, Info& info) {
        auto content = ReadAll(h.get(), false);
        if (!content || !Look(h, info)) return std::nullopt;
        return content;
    }
    static bool Unchanged(const Info& a, const Info& b) { return files::Unchanged(a, b); }
    static recovery::FileMark MarkOf(const Handle& h) { return files::MarkOf(h.get()); }
    static Found FindRecord(const Places& places, const Info& info, bool forRepair, FoundRecord& found) {
        return files::FindRecord(places, info, forRepair, found);
    }
    static bool SameRecord(const FoundRecord& a, const FoundRecord& b) {
        Info x{}, y{};
        return Look(a.file, x) && Look(b.file, y) && SameFile(x, y);
    }
    static recovery::ReadAt ReaderOf(const Handle& h) { return files::ReaderOf(h.get()); }
    // A record found for a repair is held for writing already.
    static bool TakeRecord(FoundRecord& rec, const Info&, Record& mine) {
        mine.held = std::move(rec.file);
        mine.untilAt = rec.head.untilAt;
        return true;
    }
    static bool DropFound(const FoundRecord& rec, const Record& taken) {
        return !StepFails() && Delete(taken.held ? taken.held.get() : rec.file.get());
    }

    static bool WriteAt(const Handle& h, std::string_view data, std::uint64_t at) {
        return files::WriteAt(h.get(), data, at);
    }
    static bool Cut(const Handle& h, std::uint64_t size) {
        LARGE_INTEGER end{};
        end.QuadPart = LONGLONG(size);
        return !StepFails() && SetFilePointerEx(h.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(h.get());
    }
    static bool Flush(const Handle& h) { return !StepFails() && FlushFileBuffers(h.get()); }
    static bool FlushData(const Handle& h) { return Flush(h); }
    // Outside the test seam: putting the old bytes back after a failed step.
    static bool FlushQuietly(const Handle& h) { return FlushFileBuffers(h.get()) != 0; }
    static std::uint64_t TimeAfter(std::chrono::seconds wait) {
        return Now() + std::uint64_t(wait.count()) * 10000000u;  // in 100 ns
    }
    // The error of the step that failed, kept for the caller past the put-back.
    struct KeptError {
        DWORD error = GetLastError();
        ~KeptError() { SetLastError(error); }
    };

    static bool WriteRecord(const std::wstring& target, const Current& cur, std::string_view content, Record& record) {
        return files::WriteRecord(target, cur.info, content, cur.content, record);
    }
    // A record whose rewrite has finished; every call is a point a kill may come at.
    static void DropDone(const Record& record) {
        Delete(record.held.get());
        faults::KillPoint();
    }
    static void Drop(const Record& record) { Delete(record.held.get()); }

    static bool SaveTarget(const std::string& path, std::wstring& target) {
        target = NativePath(path);
        return true;
    }
    // Opened for writing, so a read-only file, or one the user may not write,
    // is refused; then locked alone. Through a link `target` becomes the file
    // it names, so the link stays a link.
    static Opened OpenCurrent(std::wstring& target, Current& cur, Clock::time_point deadline) {
        if (StepFails()) return Opened::Failed;
        cur.file = OpenForWriting(target, deadline);
        if (!cur.file) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Opened::Missing : Opened::Failed;
        }
        if (!IsDiskFile(cur.file.get())) return Opened::Failed;
        if (GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) {
            std::wstring real(32768, L'\0');
            const DWORD n = GetFinalPathNameByHandleW(cur.file.get(), real.data(), DWORD(real.size()),
                                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (n == 0 || n >= real.size()) return Opened::Failed;
            real.resize(n);
            target = real;
        } else {
            target = AsSpelledOnDisk(target);
        }
        if (StepFails() || !LockBy(cur.file.get(), true, deadline) || !Look(cur.file, cur.info) ||
            (cur.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
            return Opened::Failed;
        return Opened::Ok;
    }
    static std::optional<std::string> ReadForSave(const Current& cur) { return ReadAll(cur.file.get(), true); }
    static Places PlacesToRead(const std::wstring& target, const Current&) { return RecordPlaces(target); }
    static bool CreateFolders(const std::wstring& target, Current&) {
        if (StepFails()) return false;
        return CreateDirectoryW(ParentOf(target).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    }
    static void Tidy(const std::wstring& target, const Current& cur) {
        if (!cur.file) return;  // see RemoveLeftovers
        RemoveLeftovers(ParentOf(target), NameOf(target));
        for (const std::wstring& place : RecordPlaces(target)) {
            RemoveLeftovers(place, Widen(recovery::kRecordTagName));
            RemoveStaleRecords(place);
        }
    }
    // A replace gives the name a new file: where other names link to the old
    // one, they would keep the old content. A program holding the file open
    // without sharing its deletion (only reading and writing, as many
    // editors and scanners do) keeps any new file off the name, but not a
    // rewrite. Under Wine a new file would lose the Unix mode (the access
    // list comes back as other bits) and replace a symbolic link.
    static bool KeepsIdentity(const std::wstring& target, const Current& cur) {
        return cur.file && (cur.info.nNumberOfLinks > 1 || HeldWithoutDeleteSharing(target) || UnderWine());
    }
    static Replaced Replace(const std::wstring& target, std::string_view content, Current& cur,
                            Clock::time_point deadline) {
        std::wstring tmp;
        Handle fresh = CreateTemporary(ParentOf(target), NameOf(target), tmp);
        if (!fresh) return Replaced::Failed;
        auto fail = [&] {
            fresh.Reset();
            DeleteFileW(tmp.c_str());
            return Replaced::Failed;
        };
        if (!WriteAll(fresh.get(), content) || StepFails() || !FlushFileBuffers(fresh.get()) ||
            (cur.file && !TakeOver(cur.file.get(), fresh.get(), cur.info)) || !fresh.Close())
            return fail();
        // The old file's handle, and with it the lock, go just before the step:
        // a file held open cannot be replaced.
        cur.file.Reset();
        if (!MoveInto(tmp, target, deadline)) return fail();
        return Replaced::Done;
    }
};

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
        if (name != L"." && name != L"..") names.push_back(Narrow(name));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

std::string LargeBuffer(std::size_t capacity) {
    std::string text;
    text.reserve(capacity);
    return text;
}

std::optional<std::string> ReadWholeFile(const std::string& path) { return safety::ReadWholeFile<Win32>(path); }

bool UpdateFile(const std::string& path, const ContentChange& change, bool createDirectory) {
    return safety::UpdateFile<Win32>(path, change, createDirectory);
}

void faults::KillProcessNow() {
    TerminateProcess(GetCurrentProcess(), 137);
    std::abort();  // not reached
}

}  // namespace jostl::files
