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
// not after any of its names, and lies in the per-user folder: a file with
// names in several folders is found by whichever name it is read through.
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

// The head of a record: the file it belongs to (its identity, and the path it
// was written through, for a person reading it); the old and then the new
// content follow it.
std::string Header(FileId id, std::string_view target, std::uint64_t oldSize, std::uint64_t freshSize);

// The largest content a record holds on either side; a bigger file is not
// rewritten in place, and a head that claims more is no record.
inline constexpr std::uint64_t kLargestContent = std::uint64_t{1} << 32;

// What a record's head says, with where its parts lie in the record.
struct Head {
    FileId id;
    std::uint64_t oldSize = 0, freshSize = 0;
    std::uint64_t oldAt = 0, freshAt = 0;
};

// The bytes to read first: enough for the head up to the recorded path.
inline constexpr std::size_t kHeadBytes = 160;

// The head of the record for the file `id`, from the record's first bytes
// (kHeadBytes, or all of a shorter record) and its size. Nothing for bytes
// that are no record, a record of another file, or one whose parts do not add
// up to its size or are beyond kLargestContent: such a file is never read on.
std::optional<Head> ReadHead(std::string_view first, std::uint64_t recordSize, FileId id);

enum class Verdict {
    Finished,  // the file holds the old or the new content whole: drop the record
    Restore,   // a mix of the two: put the old content back
    Changed,   // something else since: the record is out of date
};

// Reads `size` bytes of the record at `at`; nothing when reading fails.
using ReadAt = std::function<std::optional<std::string>(std::uint64_t at, std::size_t size)>;

// Compares the file's current content with the record, piece by piece: no
// more of the record is read than the file is long, and none of it when the
// file's size rules the record out. Nothing when reading the record fails.
std::optional<Verdict> Judge(const Head& head, std::string_view current, const ReadAt& read);

// The old content, for a Restore verdict (never longer than the file then).
std::optional<std::string> OldContent(const Head& head, const ReadAt& read);

// Our temporary files: ".jostl-" and six letters or digits.
bool IsTemporaryName(std::string_view name);

// Where a temporary file's name must tell what it is for (Windows, where a
// replace that went wrong may leave it the only copy): the first four of its
// six letters, from the name of the file it is to become (in any letter case).
std::string TemporaryTag(std::string_view forName);
// A temporary file meant to become the file named `forName`.
bool IsTemporaryOf(std::string_view name, std::string_view forName);

// How long any wait for a file's lock may last.
inline constexpr std::chrono::milliseconds kLockWait{3000};

}  // namespace jostl::files::recovery
