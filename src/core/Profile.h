#pragma once
// The profile primitives: the format's rules (ProfileFormat.h) applied to the
// file that a profile name designates. Each primitive opens and closes the file.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ProfileFormat.h"

namespace jostl {

// "Unable to write to %s", with the profile name as the caller gave it.
class ProfileWriteError : public std::runtime_error {
public:
    explicit ProfileWriteError(const std::string& iniPath);
};

// The file a profile name designates. Trailing blanks are disregarded; a bare
// name lies in ProfileDirectory(); when the exact name does not exist, a file
// whose name differs only in letter case is used instead.
std::string ResolveProfilePath(std::string_view iniPath);
bool ProfileExists(std::string_view iniPath);

// One reading of the file; a missing or unreadable file reads as empty.
ProfileSnapshot ReadProfile(std::string_view iniPath);

std::string ReadText(std::string_view iniPath, std::string_view section, std::string_view key,
                     std::string_view def);
std::int32_t ReadInteger(std::string_view iniPath, std::string_view section, std::string_view key,
                         std::int32_t def);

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
