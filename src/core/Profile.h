#pragma once
// The profile (INI) file: reading and writing rules, and the primitives every
// reader and writer uses. Each primitive opens and closes the file itself.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace jostl {

// "Unable to write to %s", with the profile name as the caller gave it.
class ProfileWriteError : public std::runtime_error {
public:
    explicit ProfileWriteError(const std::string& iniPath);
};

// A value may have at most this many characters when read.
constexpr std::size_t kValueLimit = 2047;

// The file a profile name designates. Trailing blanks are disregarded; a bare
// name lies in ProfileDirectory(); when the exact name does not exist, a file
// whose name differs only in letter case is used instead.
std::string ResolveProfilePath(std::string_view iniPath);
bool ProfileExists(std::string_view iniPath);

// One reading of the file, answering any number of lookups.
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(std::string_view iniPath);  // missing or unreadable: empty
    static ProfileSnapshot FromContent(std::string content);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadText(std::string_view section, std::string_view key, std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    // Every (section, key) that Find answers, in lower case.
    std::vector<std::pair<std::string, std::string>> Keys() const;

private:
    ProfileSnapshot() = default;
    void Index();

    std::string content_;
    // Folded section name -> folded key name -> raw value; first occurrences only.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string_view>> index_;
};

std::string ReadText(std::string_view iniPath, std::string_view section, std::string_view key,
                     std::string_view def);
std::int32_t ReadInteger(std::string_view iniPath, std::string_view section, std::string_view key,
                         std::int32_t def);

// Texts are written so that they read back as they were: a text with leading or
// trailing blanks, or wrapped in a pair of equal quotes, is wrapped in double quotes.
void WriteText(std::string_view iniPath, std::string_view section, std::string_view key,
               std::string_view value);
// Writes the value exactly as given, for files whose bytes are fixed in advance.
void WriteExactText(std::string_view iniPath, std::string_view section, std::string_view key,
                    std::string_view value);
void WriteInteger(std::string_view iniPath, std::string_view section, std::string_view key,
                  std::int32_t value);
void WriteBool(std::string_view iniPath, std::string_view section, std::string_view key, bool value);
void EraseSection(std::string_view iniPath, std::string_view section);

// The rules on file contents, without the file system.
namespace profile {
std::string ValueFromRaw(std::string_view raw);
std::optional<std::int32_t> ParseInteger(std::string_view text);
std::string EncodeText(std::string_view text);
std::string ApplyWrite(std::string_view content, std::string_view section, std::string_view key,
                       std::string_view encodedValue);
std::string ApplyErase(std::string_view content, std::string_view section);
}  // namespace profile

}  // namespace jostl
