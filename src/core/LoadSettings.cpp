/*
 * Fills a JokeSettings from one snapshot of the profile file, giving each missing key its fixed
 * default.
 */
#include "LoadSettings.h"

#include <string>

#include "Profile.h"

namespace jostl {

void LoadSettings(std::string_view iniPath, JokeSettings& s) {
    // One reading of the file serves every key; each value stays independent.
    const ProfileSnapshot file = ReadProfile(iniPath);
    Store(s.Title, file.ReadText("Application", "Title", "JOSTL"));
    for (int n = 1; n <= kLineCount; ++n) {
        const std::string num = std::to_string(n);
        Store(s.Lines[n - 1], file.ReadText("Application", "Line" + num, "Line " + num));
    }
    Store(s.ExitCaption, file.ReadText("Buttons", "Exit", "Quit"));
    Store(s.FirstCaption, file.ReadText("Buttons", "First", "No"), kJokeCaptionLimit);
    Store(s.SecondCaption, file.ReadText("Buttons", "Second", ""), kJokeCaptionLimit);
    Store(s.ThirdCaption, file.ReadText("Buttons", "Third", ""), kJokeCaptionLimit);
    Store(s.RunCommand, file.ReadText("Exit", "Run", ""));
    // Font slots are numbered like the lines, one per line, with keys "Style"+n, "Size"+n and
    // "Name"+n.
    for (int n = 1; n <= kLineCount; ++n) {
        const std::string num = std::to_string(n);
        FontSlot& font = s.Fonts[n - 1];
        font.Style = StyleFromText(file.ReadText("Font", "Style" + num, ""));
        font.Size = file.ReadInteger("Font", "Size" + num, kDefaultFontSize);
        Store(font.Name, file.ReadText("Font", "Name" + num, kDefaultFontName));
    }
}

}  // namespace jostl
