#pragma once
// The file system as the core uses it for the joke's files: every
// operating-system call on a profile, its undo records and the temporary files
// of its saves is made behind these functions; each platform has one file of
// system calls (FileSystem_posix.cpp, FileSystem_win32.cpp). Finding the
// program's own executable (PlatformPaths.h) asks the system directly. Paths
// are UTF-8 text.
// None of these functions throws for a failure of the system: reads answer
// nothing, writes answer false.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jostl::files {

// Entries owned by the owner of this file (the program's executable) are
// trusted like the user's own. Called once at start-up, before any lookup.
void TrustOwnerOf(const std::string& path);

// One directory entry, as profile lookup sees it. An entry is untrusted when it
// lies in a directory that others may write to and belongs to someone other
// than the user, the executable's owner or the system administrator.
struct EntryInfo {
    bool exists = false;       // the name is present (a dangling link counts)
    bool regularFile = false;  // it is, or a link leads to, a regular file
    bool trusted = true;       // may be read as a joke and followed for a write
    bool ownedByUser = false;  // the running user's own entry
};
EntryInfo Inspect(const std::string& path);

// The names in a directory, without "." and ".."; empty when it cannot be listed.
std::vector<std::string> ListDirectory(const std::string& dir);

// The whole content of a trusted regular file; nothing when the file is
// missing, not a regular file, untrusted or unreadable. Never blocks on a
// FIFO or a device. Read under a shared lock, so never half rewritten by a
// save; the lock is waited for a few seconds at most, and a file read without
// it is judged by the undo record of a rewrite under way. A rewrite in place
// that a killed save left half done is undone first (where the user may not
// write the file, the content from before it is answered).
std::optional<std::string> ReadWholeFile(const std::string& path);

// An empty text with room for `capacity` bytes, for a whole file's text:
// where the system can, its fresh memory comes in large pages, so filling it
// costs a few page faults instead of one per 4 KiB.
std::string LargeBuffer(std::size_t capacity);

// The new content computed from the current one ("" for a missing file);
// nothing: leave the file alone.
using ContentChange = std::function<std::optional<std::string>(const std::string& current)>;

// Reads the file under an exclusive lock (waited for a few seconds at most,
// else a failure), applies `change` once and stores the result in one step: a
// new file beside it (short name, created exclusively, mode no wider than the
// file's), flushed to disk, renamed over it, the directory flushed. Where a
// rename could not keep the file's owner, group or hard links, the file is
// rewritten in place instead: its old and new content first go to an undo
// record named after the file's disk and number, in the file owner's
// per-user folder (beside the file where that cannot be written and the file
// has one name), so that a rewrite cut short, even by a kill, is undone by
// the next read or save of the file by any user through any of its names. A
// link is followed and stays a link, but no link of another user leads a
// save into what that user could not write. A missing file is created (and
// its directory, when createDirectory: the per-user folder; the new file and
// folders then get the owner of the folder they are made in). False on any
// failure, and then the file is byte-identical and nothing is left beside
// it. A file that cannot be read, is not a regular file, is untrusted, or
// that the user may not write is a failure, never overwritten. Temporary
// files of saves killed earlier, and records no longer needed, are removed
// where they are the user's and no save holds them (by reads too).
bool UpdateFile(const std::string& path, const ContentChange& change, bool createDirectory);

// The test seam: every system call that UpdateFile makes is one step.
namespace faults {
// The k-th step from now fails as the system would (an I/O error); 0 disarms.
void FailStep(std::size_t k);
// Steps counted since the last FailStep.
std::size_t StepsTaken();
// For implementations: called before each step; true means fail this step.
bool StepFails();
// The process kills itself (SIGKILL) at the k-th kill point from now: every
// step is one, and so is every call after a save has succeeded; 0 disarms.
void KillAtStep(std::size_t k);
// For implementations: a point where a kill may come but nothing can fail.
void KillPoint();
// Each platform's own: the process ends on the spot, as a kill from outside
// would: no handler, no flush, no destructor runs.
[[noreturn]] void KillProcessNow();
}  // namespace faults

}  // namespace jostl::files
