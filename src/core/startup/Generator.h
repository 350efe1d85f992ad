#pragma once
// The sample joke file and the instruction screen, for a start that finds no file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/JokeSettings.h"
#include "profile/Profile.h"

namespace jostl {

inline constexpr std::string_view kSampleFileName = "JOSTL.ini";

struct SampleEntry {
    enum class Kind { Text, Integer, Boolean };
    std::string_view section;
    std::string_view key;
    Kind kind;
    std::string_view text;    // Kind::Text
    std::int32_t number = 0;  // Kind::Integer, or 1/0 for Kind::Boolean
};

// The sample's entries in the order they are written.
const std::vector<SampleEntry>& SampleFileEntries();

// The entries as profile steps, each written exactly as listed (the fifth line
// carries its own quotes).
std::vector<ProfileStep> SampleFileSteps();

// Writes every entry with one store of the file.
void WriteSampleFile(const ProfileFile& file);
void WriteSampleFile(std::string_view iniPath = kSampleFileName);

// The folder holding the sample as the instruction screen names it: the first
// of `names` (ProfileDirectoryNames) no longer than the 21 characters of "the
// WINDOWS directory" it stands in for, so that line is never longer than
// designed and stays within the dialog; the last of them otherwise.
std::string SampleFolderWords(const std::vector<std::string>& names);

void FillInstructionScreen(JokeSettings& settings, std::string_view defaultTitle);

// Writes the sample when there is none yet, then fills the settings with the
// instructions.
void GeneratorMode(JokeSettings& settings, std::string_view defaultTitle);

}  // namespace jostl
