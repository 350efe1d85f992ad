#pragma once
// The profile primitives: the format's rules (ProfileFormat.h) applied to the
// file that a profile name designates. Each primitive opens and closes the file.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ProfileFormat.h"

namespace jostl {

// "Unable to write to %s", with the profile name as the caller gave it.
class ProfileWriteError : public std::runtime_error {
public:
    explicit ProfileWriteError(const std::string& iniPath);
};

// The file a profile name designates. Trailing blanks are disregarded; a bare
// name lies in ProfileDirectory() (nothing when there is none). Among the names
// that differ only in letter case the user's own file wins, then the exact
// name, then the first in byte order; a file someone else may have planted in
// a shared folder is passed over.
std::optional<std::string> ResolveProfilePath(std::string_view iniPath);
bool ProfileExists(std::string_view iniPath);

// One reading of the file; a missing or unreadable file reads as empty.
ProfileSnapshot ReadProfile(std::string_view iniPath);

// Applies every step to the file's text (ApplySteps) and stores the result in
// one step. On a failure ("Unable to write to %s") the file is as it was.
void EditProfile(std::string_view iniPath, const std::vector<ProfileStep>& steps);

}  // namespace jostl
