#pragma once
// The profile (INI) format's reading and editing rules, on text alone: no file
// is opened here. The file-level primitives in Profile.h apply these rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace jostl {

// A value may have at most this many characters when read.
constexpr std::size_t kValueLimit = 2047;

// One file's content, indexed once to answer any number of lookups.
class ProfileSnapshot {
public:
    ProfileSnapshot() = default;  // an empty file
    static ProfileSnapshot FromContent(std::string content);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadText(std::string_view section, std::string_view key, std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    // Every (section, key) that Find answers, in lower case.
    std::vector<std::pair<std::string, std::string>> Keys() const;

private:
    void Index();

    // Offsets, not views, so that a snapshot stays valid when moved.
    struct ValueSpan {
        std::size_t at;
        std::size_t size;
    };
    std::string content_;
    // Folded section name -> folded key name -> raw value; first occurrences only.
    std::unordered_map<std::string, std::unordered_map<std::string, ValueSpan>> index_;
};

namespace profile {
std::string ValueFromRaw(std::string_view raw);
std::optional<std::int32_t> ParseInteger(std::string_view text);
// A text made to read back as it was: one with leading or trailing blanks, or
// wrapped in a pair of equal quotes, is wrapped in double quotes.
std::string EncodeText(std::string_view text);
}  // namespace profile

// One change of a profile's text.
struct ProfileStep {
    enum class Action {
        WriteText,     // written so that it reads back as it was (profile::EncodeText)
        WriteExact,    // written exactly as given
        EraseSection,  // every section of the name removed, header and keys
    };
    Action action;
    std::string section;
    std::string key;    // writes only
    std::string value;  // writes only
    bool operator==(const ProfileStep&) const = default;
};

// The text after the steps, each applied in order to the text the one before
// left: a write replaces the value of the first such key in the first section
// of the name, or adds the key after the section's last non-blank line, or
// adds the section at the end; an erase removes every section of the name.
// Computed in two walks over the text (one indexes it, one copies it with the
// changes), whatever the number of steps. A text
// without a line end gets `newLineEnding`, by default the platform's for new files.
std::string ApplySteps(std::string_view content, const std::vector<ProfileStep>& steps);
std::string ApplySteps(std::string_view content, const std::vector<ProfileStep>& steps, std::string_view newLineEnding);

}  // namespace jostl
