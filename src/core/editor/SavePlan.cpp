/*
 * Builds a save. SavePrompt shortens the path for the confirmation box. SavePlan turns
 * EditorValues into an ordered list of ProfileSteps, which are writes and section erasures.
 * WritePlan passes that list to EditProfile. Title and lines are always written. The exit
 * caption's section is erased before the captions are written, and [Notes] and the contact entry
 * are rewritten whole every time.
 */
#include "SavePlan.h"

#include "platform/PlatformPaths.h"
#include "settings/SettingKeys.h"
#include "base/Text.h"

namespace jostl {

namespace {

// These are character counts, applied with CountChars and CutChars.
constexpr std::size_t kPromptLimit = 44;
constexpr std::size_t kWholePathLimit = 25;

ProfileStep Write(std::string_view section, std::string_view key, std::string_view value) {
    return {ProfileStep::Action::WriteText, std::string(section), std::string(key), std::string(value)};
}

ProfileStep Write(const SettingKey& key, std::string_view value) { return Write(key.section, key.key, value); }

ProfileStep Erase(std::string_view section) { return {ProfileStep::Action::EraseSection, std::string(section), {}, {}}; }

}  // namespace

std::string SavePrompt(std::string_view iniPath) {
    std::string_view name = iniPath;
    // Worked example: "D:\data\settings\joke\funny.ini" has 31 characters, so the prompt names
    // only "funny.ini". A long path with no separator stays whole.
    if (CountChars(iniPath) > kWholePathLimit) {
        const std::size_t sep = LastSeparator(iniPath);
        if (sep != std::string_view::npos) name = iniPath.substr(sep + 1);
    }
    // The name is cut to kTextLimit first, and then the whole prompt is cut to 44.
    return CutChars("Save settings to " + CutChars(name, kTextLimit) + "?", kPromptLimit);
}

std::vector<ProfileStep> SavePlan(const EditorValues& v) {
    static constexpr Setting kJokeSettings[3] = {Setting::FirstCaption, Setting::SecondCaption, Setting::ThirdCaption};

    std::vector<ProfileStep> plan;
    plan.push_back(Write(KeyOf(Setting::Title), v.Title));
    // Lines use keys 1 to kLineCount and are written even when empty.
    for (int n = 1; n <= kLineCount; ++n) plan.push_back(Write(KeyOf(Setting::Line, n), v.Lines[n - 1]));

    // Erasing first means an empty exit caption leaves no entry from an earlier save.
    plan.push_back(Erase(KeyOf(Setting::ExitCaption).section));
    if (!v.ExitCaption.empty()) plan.push_back(Write(KeyOf(Setting::ExitCaption), v.ExitCaption));
    for (int b = 0; b < 3; ++b) {
        const auto& button = v.JokeButtons[b];
        // A joke caption is written only when it is non-empty and its box is checked.
        if (!button.Caption.empty() && button.Checked) plan.push_back(Write(KeyOf(kJokeSettings[b]), button.Caption));
    }

    plan.push_back(Erase("Notes"));
    plan.push_back(Write("Notes", "1",
                         "The EXIT and FIRST button will always appear (with default values if you omit those entries)"));
    plan.push_back(Write("Notes", "2", "All others buttons are optional"));
    plan.push_back(Write("Notes", "3", "For blank lines, just omit that entry"));
    plan.push_back(Write("Notes", "4",
                         "By creating an INI file like this one and making the name match the EXE, you can easily "
                         "create several different jokes!"));
    plan.push_back(Write("Notes", "***",
                         "The INI file can reside in the same directory as the EXE or in the WINDOWS directory."));
    plan.push_back(Write("Notes", "Version 2.0",
                         "You can interactively edit this INI file by using the command: JOSTL /Config"));
    plan.push_back(Write("Comments/Suggestions", "Email", kContactEmail));
    return plan;
}

void WritePlan(const ProfileFile& file, const std::vector<ProfileStep>& plan) { EditProfile(file, plan); }

void WritePlan(std::string_view iniPath, const std::vector<ProfileStep>& plan) { EditProfile(iniPath, plan); }

}  // namespace jostl
