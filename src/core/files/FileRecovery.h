#pragma once
// The undo record of a rewrite in place, shared by every platform's file layer.
// A file that must keep its identity (hard links, an owner a new file could
// not get) is rewritten through its own handle; a kill in the middle would
// leave the new bytes followed by the old tail. So before the first byte is
// written, the old and the new content go to a record file, flushed; the next
// read or save of the file that finds the record puts the old content back
// unless the rewrite had finished.
//
// The record is named after the file's identity (its disk and file number),
// not after any of its names, and lies in the file owner's per-user folder: a
// file with names in several folders is found by whichever name it is read
// through. Its head also holds the file's birth, so a later file given the
// same number is never rewritten from it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace jostl::files::recovery {

// A file's identity: its disk and its number on that disk.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    bool operator==(const FileId&) const = default;
};

// The name of the record of the file with this identity.
std::string RecordName(FileId id);
// Whether a name is one of a record.
bool IsRecordName(std::string_view name);

// What ties a record to its file beyond the identity, which a file system
// hands out again once a file is gone. Times are in the platform's own units.
struct FileMark {
    std::uint64_t birth = 0;   // when the file was made; 0 where the system cannot tell
    std::uint64_t changed = 0; // the file's last change (of content or attributes)
};

// The head of a record: the file it belongs to (its identity, its birth, how
// many names it had, and the path it was written through, for a person
// reading it and for telling whether it is still needed), the time until
// which the save may change the file, and the sizes; the old and then the new
// content follow it.
struct Head {
    FileId id;
    std::uint64_t birth = 0;
    std::uint64_t until = 0;
    std::uint64_t links = 0;
    std::string target;
    std::uint64_t oldSize = 0, freshSize = 0;
    std::uint64_t untilAt = 0;  // where `until` lies in the record, kUntilWidth bytes
    std::uint64_t targetAt = 0, targetSize = 0;  // `target` is read whole only where the first bytes hold it
    std::uint64_t oldAt = 0, freshAt = 0;
};
std::string Header(const Head& head);

// `until` is written in a field of fixed width, so that the save can move it
// on in place before each of its writes to the file.
inline constexpr std::size_t kUntilWidth = 20;
std::string UntilField(std::uint64_t until);

// The largest content a record holds on either side; a bigger file is not
// rewritten in place, and a head that claims more is no record.
inline constexpr std::uint64_t kLargestContent = std::uint64_t{1} << 32;

// The bytes to read first: enough for the head up to the recorded path.
inline constexpr std::size_t kHeadBytes = 256;

// The head of a record, from its first bytes (kHeadBytes, or all of a shorter
// record) and its size; the path is read by the caller when wanted. Nothing
// for bytes that are no record, or one whose parts do not add up to its size
// or are beyond kLargestContent: such a file is never read on.
std::optional<Head> ReadHead(std::string_view first, std::uint64_t recordSize);
// The same, and nothing for a record of another file than `id`.
std::optional<Head> ReadHead(std::string_view first, std::uint64_t recordSize, FileId id);

enum class Verdict {
    Finished,  // the file holds the old or the new content whole: drop the record
    Restore,   // a cut-short rewrite of the old content by the new: put the old content back
    Changed,   // another file, or this one changed since: the record is out of date
};

// Reads `size` bytes of the record at `at`; nothing when reading fails.
using ReadAt = std::function<std::optional<std::string>(std::uint64_t at, std::size_t size)>;

// Compares the file, its content and its mark, with the record: a file born
// at another time, or changed after the save's last write could have, is not
// the one the record was made for. Then piece by piece: no more of the record
// is read than the file is long, and none of it when the file's size rules
// the record out. Nothing when reading the record fails.
std::optional<Verdict> Judge(const Head& head, std::string_view current, FileMark mark, const ReadAt& read);

// The old content, for a Restore verdict (never longer than the file then).
std::optional<std::string> OldContent(const Head& head, const ReadAt& read);

// Whether a record can no longer be needed, by what its recorded path now
// names (`named`: the identity and birth found there; nothing for no file): a
// record of a file that had one name, where that name gives another file or
// none (deleted, moved to another disk, replaced by another program's save).
// A file with several names may still need it through another.
struct Named {
    FileId id;
    std::uint64_t birth = 0;
};
bool NoLongerNeeded(const Head& head, const std::optional<Named>& named);

// How long a save's writes to the file may take from the moment it moves
// `until` on: a file changed later than that was changed by someone else.
inline constexpr std::chrono::seconds kWriteWindow{30};

// A rewrite in place under its record, in the order every platform follows:
// before each piece of the new content, and before the cut to size, `until`
// is moved on (`moveUntil`), so a kill at any moment leaves a file whose
// change time lies within it. False at the first failing step.
bool RewriteUnderRecord(std::string_view content, const std::function<bool()>& moveUntil,
                        const std::function<bool(std::string_view piece, std::uint64_t at)>& write,
                        const std::function<bool(std::uint64_t size)>& cut);

// Our temporary files: ".jostl-" and six letters or digits.
bool IsTemporaryName(std::string_view name);

// Where a temporary file's name must tell what it is for (Windows, where a
// replace that went wrong may leave it the only copy): the first four of its
// six letters, from the name of the file it is to become (in any letter case).
std::string TemporaryTag(std::string_view forName);
// A temporary file meant to become the file named `forName`.
bool IsTemporaryOf(std::string_view name, std::string_view forName);
// The name the tag of a record's temporary file is made from: one for every
// record, since such a file is never the only copy of anything.
inline constexpr std::string_view kRecordTagName = ".jostl-undo";

// How long any wait for a file's lock may last.
inline constexpr std::chrono::milliseconds kLockWait{3000};

}  // namespace jostl::files::recovery
