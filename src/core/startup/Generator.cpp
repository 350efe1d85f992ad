/*
 * Builds the sample joke file and the instruction screen for a start that finds no joke file. The
 * entry table is made once and turned into exact-write profile steps, which are applied in one
 * edit. GeneratorMode writes the sample only when it is missing, then fills the settings with the
 * instructions. Where a setting exists, section and key names come from the setting key table, so
 * the sample matches what loading reads.
 */
#include "Generator.h"

#include "settings/SettingKeys.h"
#include "platform/PlatformPaths.h"
#include "profile/Profile.h"

namespace jostl {

const std::vector<SampleEntry>& SampleFileEntries() {
    using K = SampleEntry::Kind;
    // Built on the first call. The string_views point at literals and at the static key table, so
    // they stay valid for the whole run.
    static const std::vector<SampleEntry> entries = [] {
        const auto text = [](const SettingKey& k, std::string_view value) {
            return SampleEntry{k.section, k.key, K::Text, value};
        };
        const auto number = [](const SettingKey& k, std::int32_t value) {
            return SampleEntry{k.section, k.key, K::Integer, {}, value};
        };
        std::vector<SampleEntry> e = {
            text(KeyOf(Setting::Title), "Intelligence Test"),
            text(KeyOf(Setting::Line, 1), "Question 1."),
            text(KeyOf(Setting::Line, 2), " "),
            text(KeyOf(Setting::Line, 3), "Can you operate a WINDOWS mouse?"),
            text(KeyOf(Setting::Line, 4), " "),
            text(KeyOf(Setting::Line, 5), "\"     Choose your answer carefully\""),
            text(KeyOf(Setting::Line, 6), " "),
            text(KeyOf(Setting::Line, 7), " "),
            text(KeyOf(Setting::ExitCaption), "NO"),
            text(KeyOf(Setting::FirstCaption), "Yes!"),
            text(KeyOf(Setting::SecondCaption), "Unsure"),
            text(KeyOf(Setting::ThirdCaption), "Duh!"),
            {"Notes", "Version 3.0", K::Text, "June 1999"},
            {"Notes", "1", K::Text, "You can interactively edit this INI file by using the command: JOSTL /Config"},
            {"Notes", "2", K::Text,
             "The EXIT and FIRST button will always appear (with default values if you omit those entries)"},
            {"Notes", "3", K::Text, "All others buttons are optional"},
            {"Notes", "4", K::Text, "For blank lines, just omit that entry"},
            {"Notes", "5", K::Text,
             "By creating an INI file like this one and making the name match the EXE, you can easily create "
             "several different jokes!"},
            {"Notes", "***", K::Text,
             "The INI file can reside in the same directory as the EXE or in the WINDOWS [WINNT] directory."},
            {"Advanced", "Below is for Advanced users only", K::Boolean, {}, 1},
            text(KeyOf(Setting::RunCommand), ""),
            text(KeyOf(Setting::FontName, 1), kDefaultFontName),
            number(KeyOf(Setting::FontSize, 1), 10),
            text(KeyOf(Setting::FontStyle, 1), "bold italic"),
            text(KeyOf(Setting::FontName, 2), kDefaultFontName),
            number(KeyOf(Setting::FontSize, 2), 8),
            text(KeyOf(Setting::FontStyle, 2), ""),
        };
        for (int n = 3; n <= kLineCount; ++n) {
            e.push_back(text(KeyOf(Setting::FontName, n), kDefaultFontName));
            e.push_back(number(KeyOf(Setting::FontSize, n), kDefaultFontSize));
        }
        return e;
    }();
    return entries;
}

std::vector<ProfileStep> SampleFileSteps() {
    std::vector<ProfileStep> steps;
    for (const SampleEntry& e : SampleFileEntries()) {
        std::string value;
        switch (e.kind) {
            case SampleEntry::Kind::Text: value = e.text; break;
            case SampleEntry::Kind::Integer: value = std::to_string(e.number); break;
            // Booleans collapse to "1" or "0", so any nonzero number is written as 1.
            case SampleEntry::Kind::Boolean: value = e.number != 0 ? "1" : "0"; break;
        }
        steps.push_back({ProfileStep::Action::WriteExact, std::string(e.section), std::string(e.key), std::move(value)});
    }
    return steps;
}

void WriteSampleFile(const ProfileFile& file) { EditProfile(file, SampleFileSteps()); }

void WriteSampleFile(std::string_view iniPath) { WriteSampleFile(ResolveProfile(iniPath)); }

std::string SampleFolderWords(const std::vector<std::string>& names) {
    constexpr std::size_t kDesignedWords = std::string_view("the WINDOWS directory").size();
    for (const std::string& name : names) {
        // The first name that fits wins. For example, with names of 30 and 12 characters, the
        // 12-character one is returned.
        if (name.size() <= kDesignedWords) return name;
    }
    // When no name fits, the last one is used however long it is. An empty list gives an empty
    // text.
    return names.empty() ? std::string() : names.back();
}

void FillInstructionScreen(JokeSettings& s, std::string_view defaultTitle) {
    const std::string indent22(22, ' ');
    const std::string indent28(28, ' ');
    Store(s.Title, "Jostlemaker");
    Store(s.Lines[0], "This program allows you to build your VERY OWN \"Dodgeknob\" joke program.");
    Store(s.Lines[1], "");
    // Names the file the user has: the platform's own executable suffix.
    Store(s.Lines[2], "    Easy as:   1) Rename this Executable [" + std::string(defaultTitle) +
                          std::string(ExecutableSuffix()) + "]");
    Store(s.Lines[3], indent22 + "2) Build an INI file (with a name matching that in step 1).");
    // Says where the sample really is: the per-user folder, not the Windows directory.
    Store(s.Lines[4], indent28 + "[look for a sample file in " + SampleFolderWords(ProfileDirectoryNames()) +
                          ", called JOSTL.INI]");
    Store(s.Lines[5], indent28 + "OPTIONAL: Use the built-in configuration tool to alter the INI file");
    Store(s.Lines[6], indent22 + "3) Send the EXE and INI files to an unsuspecting friend");
    Store(s.ExitCaption, "Exit");
    Store(s.FirstCaption, "Version 3.0", kJokeCaptionLimit);
    // Cleared, so only the exit and first buttons show and Quit starts nothing, whatever was
    // loaded before.
    s.SecondCaption.clear();
    s.ThirdCaption.clear();
    s.RunCommand.clear();
    // Every slot gets the default font and size with no style, replacing anything a file set.
    for (FontSlot& f : s.Fonts) f = FontSlot{std::string(kDefaultFontName), kDefaultFontSize, {}};
}

void GeneratorMode(JokeSettings& settings, std::string_view defaultTitle) {
    // The instructions tell the user to edit the sample: an existing one is theirs.
    if (const ProfileFile sample = ResolveProfile(kSampleFileName); !ProfileExists(sample)) WriteSampleFile(sample);
    FillInstructionScreen(settings, defaultTitle);
}

}  // namespace jostl
