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
// The content with section/key set to the value, written exactly as given.
std::string ApplyWrite(std::string_view content, std::string_view section, std::string_view key,
                       std::string_view encodedValue);
// The content without the section's header line and keys.
std::string ApplyErase(std::string_view content, std::string_view section);
}  // namespace profile

}  // namespace jostl
