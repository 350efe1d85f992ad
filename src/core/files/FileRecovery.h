#pragma once
// The undo record of a rewrite in place, shared by every platform's file layer.
// A file that must keep its identity (hard links, an owner a new file could
// not get) is rewritten through its own handle; a kill in the middle would
// leave the new bytes followed by the old tail. So before the first byte is
// written, the old and the new content go to a record file, flushed; the next
// read or save of the file that finds the record puts the old content back
// unless the rewrite had finished.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jostl::files::recovery {

// What a record holds: the file it belongs to (its full path when written),
// its content before the rewrite and the content being written.
struct Record {
    std::string target;
    std::string old;
    std::string fresh;
};

// The head of a record; the old and then the new content follow it.
std::string Header(std::string_view target, std::size_t oldSize, std::size_t freshSize);

// The record in a file's bytes; nothing for bytes that are no whole record.
std::optional<Record> Decode(std::string bytes);

// The recorded target's path from the first bytes of a record (at least
// kHeadBytes, or the whole file when shorter).
std::optional<std::string> TargetOf(std::string_view head);
inline constexpr std::size_t kHeadBytes = 4200;

enum class Verdict {
    Finished,   // the file holds the old or the new content whole: drop the record
    Restore,    // a mix of the two: put the old content back
    Changed,    // something else since: the record is out of date
};
Verdict Judge(const Record& record, std::string_view current);

// Our temporary files: ".jostl-" and six letters or digits.
bool IsTemporaryName(std::string_view name);

// The name of the record of the file with this file number.
std::string RecordName(std::uint64_t fileNumber);
// The file number a record's name is for; nothing for other names.
std::optional<std::uint64_t> RecordNumber(std::string_view name);

}  // namespace jostl::files::recovery
