#pragma once
// How a whole file is read and stored safely, once for every platform: the
// order of the locks, the looks at the file and its undo record, the repair of
// a rewrite a kill cut short, and the choice between a replace and a rewrite
// in place. Each platform's file (FileSystem_posix.cpp, FileSystem_win32.cpp)
// gives the system calls as a struct `P` of static functions and types:
//
//   File, Info            an open file (closed with it) and what a look at it tells
//   FoundRecord           a record found for a file: .file, .head
//   Record                a record this process holds while it rewrites: .held, .untilAt
//   Places, Reading       where records lie; a file opened for reading: .file, .info, .places
//   Target, Current       what a save writes to; the file opened for it: .file, .info, .content
//
// and the calls each function below names as P::..., each described where
// the platform defines it. P::FindRecord's `forRepair` also asks for the
// rights to change and drop the record, where the platform has such rights.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "FileRecovery.h"
#include "FileSystem.h"

namespace jostl::files {

// The words the algorithm and each platform's calls answer each other in.
using Clock = std::chrono::steady_clock;
enum class Found { None, Record, Failed };
enum class Recovered { Nothing, Done, Failed };
enum class Opened { Ok, Missing, Failed };
// CannotKeep: the new file could not get what the old one had (its owner and
// group); nothing was changed.
enum class Replaced { Done, CannotKeep, Failed };

}  // namespace jostl::files

namespace jostl::files::safety {

// What the file ought to hold by its record: the content from before a
// rewrite that was cut short, else what it holds.
template <class P>
std::optional<std::string> Corrected(const typename P::FoundRecord& rec, std::string content, recovery::FileMark mark) {
    const auto read = P::ReaderOf(rec.file);
    const auto verdict = recovery::Judge(rec.head, content, mark, read);
    if (!verdict) return std::nullopt;
    if (*verdict == recovery::Verdict::Restore) return recovery::OldContent(rec.head, read);
    return content;
}

// Reads without the lock, which someone held past the wait: a long save, or
// anyone who may read the file. The file is read between two looks at it and
// at its record. A save rewrites a file only while its record is there, and
// any write shows in the file's times and size; so a reading that saw no
// record and no change is whole, and one that saw a record is judged by it.
template <class P>
std::optional<std::string> ReadUnlocked(const typename P::File& file, const typename P::Places& places) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        typename P::Info before{}, after{};
        typename P::FoundRecord first, second;
        if (!P::Look(file, before)) return std::nullopt;
        const Found one = P::FindRecord(places, before, false, first);
        auto content = P::ReadContent(file, before);
        if (!content || !P::Look(file, after)) return std::nullopt;
        const Found two = P::FindRecord(places, after, false, second);
        if (one == Found::Failed || two == Found::Failed) return std::nullopt;
        if (!P::Unchanged(before, after)) continue;
        if (one == Found::None && two == Found::None) return content;
        if (one == Found::Record && two == Found::Record && !P::SameRecord(first, second)) continue;
        return Corrected<P>(two == Found::Record ? second : first, std::move(*content), P::MarkOf(file));
    }
    return std::nullopt;  // rewritten again and again while being read
}

// Writes the content over the file from its start and cuts it to size, moving
// the `until` of the record held as `record` on before each write.
template <class P>
bool WriteOver(const typename P::File& file, std::string_view content, const typename P::Record& record) {
    const auto moveUntil = [&] {
        return P::WriteAt(record.held, recovery::UntilField(P::TimeAfter(recovery::kWriteWindow)), record.untilAt) &&
               P::FlushData(record.held);
    };
    return recovery::RewriteUnderRecord(
        content, moveUntil, [&](std::string_view piece, std::uint64_t at) { return P::WriteAt(file, piece, at); },
        [&](std::uint64_t size) { return P::Cut(file, size); });
}

// Undoes a rewrite in place of `file` (locked alone, open for writing) that a
// killed save left unfinished, by its undo record, and drops the record.
// `content` is the file's content and becomes the content it ought to have.
template <class P>
Recovered RecoverRewrite(const typename P::Places& places, const typename P::File& file,
                         const typename P::Info& info, std::string& content) {
    typename P::FoundRecord rec;
    switch (P::FindRecord(places, info, true, rec)) {
        case Found::None: return Recovered::Nothing;
        case Found::Failed: return Recovered::Failed;
        case Found::Record: break;
    }
    const auto read = P::ReaderOf(rec.file);
    const auto verdict = recovery::Judge(rec.head, content, P::MarkOf(file), read);
    if (!verdict) return Recovered::Failed;
    typename P::Record mine;
    if (*verdict == recovery::Verdict::Restore) {
        // Putting the old content back is a rewrite too, guarded the same way:
        // a kill in it leaves a mix that the record still repairs.
        auto old = recovery::OldContent(rec.head, read);
        if (!old || !P::TakeRecord(rec, info, mine) || !WriteOver<P>(file, *old, mine) || !P::Flush(file))
            return Recovered::Failed;  // the record stays for the next try
        content = std::move(*old);
    }
    return P::DropFound(rec, mine) ? Recovered::Done : Recovered::Failed;
}

// Rewrites the file through its own handle, keeping its identity and with it
// owner, group and hard links; the undo record, written first, makes it all
// or nothing. On a failure the old bytes are put back.
template <class P>
bool RewriteInPlace(const typename P::Target& target, typename P::Current& cur, std::string_view content) {
    typename P::Record record;
    if (!P::WriteRecord(target, cur, content, record)) return false;
    if (WriteOver<P>(cur.file, content, record) && P::Flush(cur.file)) {
        // Done, whatever follows: a record a kill leaves now is dropped by the
        // next read or save.
        faults::KillPoint();
        P::DropDone(record);
        return true;
    }
    // The old bytes lie in space the file already has, so putting them back
    // needs no new space; otherwise the record repairs it later.
    const typename P::KeptError kept;
    if (WriteOver<P>(cur.file, cur.content, record) && P::FlushQuietly(cur.file)) P::Drop(record);
    return false;
}

template <class P>
std::optional<std::string> ReadWholeFile(const std::string& path) {
    typename P::Reading r;
    if (!P::OpenToRead(path, r)) return std::nullopt;
    // While the lock is shared no save is under way.
    const auto deadline = Clock::now() + recovery::kLockWait;
    if (!P::Lock(r.file, false, deadline)) return ReadUnlocked<P>(r.file, r.places);
    auto content = P::ReadLocked(r.file, r.info);
    if (!content) return std::nullopt;
    typename P::FoundRecord rec;
    switch (P::FindRecord(r.places, r.info, false, rec)) {
        case Found::None: return content;
        case Found::Failed: return std::nullopt;
        case Found::Record: break;
    }
    // A save was killed in its rewrite. What the file ought to hold, judged
    // while no save can begin...
    auto answer = Corrected<P>(rec, std::move(*content), P::MarkOf(r.file));
    if (!answer) return std::nullopt;
    rec.file.Reset();
    // ...then the file put right and the record dropped, where the user may
    // write the file.
    const typename P::File rw = P::OpenToRepair(r);
    if (!rw) return answer;
    P::Unlock(r.file);
    typename P::Info now{};
    if (!P::Lock(rw, true, deadline)) return answer;
    auto repaired = P::ReadLocked(rw, now);
    if (!repaired || RecoverRewrite<P>(r.places, rw, now, *repaired) == Recovered::Failed) return answer;
    return repaired;
}

template <class P>
bool UpdateFile(const std::string& path, const ContentChange& change, bool createDirectory) {
    const auto deadline = Clock::now() + recovery::kLockWait;
    typename P::Target target;
    if (!P::SaveTarget(path, target)) return false;
    typename P::Current cur;
    switch (P::OpenCurrent(target, cur, deadline)) {
        case Opened::Ok: {
            auto bytes = P::ReadForSave(cur);
            if (!bytes) return false;
            cur.content = std::move(*bytes);
            if (RecoverRewrite<P>(P::PlacesToRead(target, cur), cur.file, cur.info, cur.content) ==
                Recovered::Failed)
                return false;
            break;
        }
        case Opened::Failed: return false;
        case Opened::Missing:
            if (createDirectory && !P::CreateFolders(target, cur)) return false;
            break;
    }
    P::Tidy(target, cur);
    const std::optional<std::string> changed = change(cur.content);
    if (!changed) return true;
    if (P::KeepsIdentity(target, cur)) return RewriteInPlace<P>(target, cur, *changed);
    switch (P::Replace(target, *changed, cur, deadline)) {
        case Replaced::Done: return true;
        case Replaced::Failed: return false;
        case Replaced::CannotKeep: break;
    }
    return RewriteInPlace<P>(target, cur, *changed);
}

}  // namespace jostl::files::safety
