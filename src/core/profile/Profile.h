#pragma once
// The profile primitives: the format's rules (ProfileFormat.h) applied to the
// file that a profile name designates. Each primitive opens and closes the file.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ProfileFile.h"
#include "ProfileFormat.h"

namespace jostl {

// "Unable to write to %s", with the profile name as the caller gave it.
class ProfileWriteError : public std::runtime_error {
public:
    explicit ProfileWriteError(const std::string& iniPath);
};

// The files a profile name designates. Trailing blanks are disregarded; a
// bare name lies in ProfileDirectory() (nothing when there is none), and is
// read from ReadOnlyProfileDirectory() where the per-user directory has no such
// file. Among the names that differ only in letter case the user's own file
// wins, then the exact name, then the first in byte order; a file someone else
// may have planted in a shared folder is passed over.
ProfileFile ResolveProfile(std::string_view iniPath);

// Whether the joke file was there when the name was resolved.
bool ProfileExists(const ProfileFile& file);
bool ProfileExists(std::string_view iniPath);

// One reading of the file; a missing or unreadable file reads as empty.
ProfileSnapshot ReadProfile(const ProfileFile& file);
ProfileSnapshot ReadProfile(std::string_view iniPath);

// Applies every step to the file's text (ApplySteps) and stores the result in
// one step. On a failure ("Unable to write to %s", with the name as given) the
// file is as it was.
void EditProfile(const ProfileFile& file, const std::vector<ProfileStep>& steps);
void EditProfile(std::string_view iniPath, const std::vector<ProfileStep>& steps);

}  // namespace jostl
