#pragma once
// What saving a joke writes: the confirmation prompt and the ordered writes
// built from the editor's values. The editor window only carries them out.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "settings/JokeSettings.h"
#include "profile/Profile.h"

namespace jostl {

inline constexpr std::string_view kSavePromptCaption = "Exit and Save";
// Written under [Comments/Suggestions] Email.
inline constexpr std::string_view kContactEmail = "jostl-feedback@example.org";

// The editor's state as saving sees it.
struct EditorValues {
    struct JokeButton {
        std::string Caption;  // text of the caption edit
        bool Checked = true;  // the button's check box
    };
    std::string Title;
    std::array<std::string, kLineCount> Lines;
    std::string ExitCaption;
    std::array<JokeButton, 3> JokeButtons;  // First, Second, Third
};

// "Save settings to <name>?", cut to 44 characters; the name is the whole
// path when it has at most 25 characters, otherwise its file-name part.
std::string SavePrompt(std::string_view iniPath);

// The writes in order; texts are written whole, buttons that are unchecked or
// empty are left out. [Exit] and [Font] are never touched.
std::vector<ProfileStep> SavePlan(const EditorValues& values);

// Carries the steps out with one store of the file: all of them or, on a
// failure (ProfileWriteError), none.
void WritePlan(const ProfileFile& file, const std::vector<ProfileStep>& plan);
void WritePlan(std::string_view iniPath, const std::vector<ProfileStep>& plan);

}  // namespace jostl
