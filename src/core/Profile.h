#pragma once
// The profile primitives: the format's rules (ProfileFormat.h) applied to the
// file that a profile name designates. Each primitive opens and closes the file.
#include <cstdint>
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

std::string ReadText(std::string_view iniPath, std::string_view section, std::string_view key,
                     std::string_view def);
std::int32_t ReadInteger(std::string_view iniPath, std::string_view section, std::string_view key,
                         std::int32_t def);

// One change of a profile's text.
struct ProfileStep {
    enum class Action {
        WriteText,     // written so that it reads back as it was (profile::EncodeText)
        WriteExact,    // written exactly as given
        EraseSection,  // the section's header and keys removed
    };
    Action action;
    std::string section;
    std::string key;    // writes only
    std::string value;  // writes only
    bool operator==(const ProfileStep&) const = default;
};

// The steps applied in order to a profile's text.
std::string ApplySteps(std::string content, const std::vector<ProfileStep>& steps);

// Applies every step to the file's text and stores the result in one step. On
// a failure ("Unable to write to %s") the file is as it was.
void EditProfile(std::string_view iniPath, const std::vector<ProfileStep>& steps);

// Single steps, each one EditProfile.
// Texts are written so that they read back as they were (profile::EncodeText).
void WriteText(std::string_view iniPath, std::string_view section, std::string_view key,
               std::string_view value);
// Writes the value exactly as given, for files whose bytes are fixed in advance.
void WriteExactText(std::string_view iniPath, std::string_view section, std::string_view key,
                    std::string_view value);
void WriteInteger(std::string_view iniPath, std::string_view section, std::string_view key,
                  std::int32_t value);
void WriteBool(std::string_view iniPath, std::string_view section, std::string_view key, bool value);
void EraseSection(std::string_view iniPath, std::string_view section);

}  // namespace jostl
