/*
 * Fills a JokeSettings from one profile file by walking the setting key table. Each key's text or
 * integer is read with its default, then stored under that field's limit. The path overload
 * resolves the file first.
 */
#include "LoadSettings.h"

#include <string>

#include "profile/Profile.h"
#include "base/Text.h"

namespace jostl {

void LoadSettings(const ProfileFile& iniFile, JokeSettings& s) {
    // One reading of the file serves every key; each value stays independent.
    const ProfileSnapshot file = ReadProfile(iniFile);
    for (const SettingKey& k : SettingKeys()) {
        const auto text = [&] { return file.ReadText(k.section, k.key, k.defaultText); };
        switch (k.setting) {
            case Setting::Title: Store(s.Title, text()); break;
            // Line and font keys carry k.line from 1 to 7, so line - 1 indexes the seven-slot
            // arrays.
            case Setting::Line: Store(s.Lines[k.line - 1], text()); break;
            case Setting::ExitCaption: Store(s.ExitCaption, text()); break;
            case Setting::FirstCaption: Store(s.FirstCaption, text(), kJokeCaptionLimit); break;
            case Setting::SecondCaption: Store(s.SecondCaption, text(), kJokeCaptionLimit); break;
            case Setting::ThirdCaption: Store(s.ThirdCaption, text(), kJokeCaptionLimit); break;
            case Setting::RunCommand: {
                std::string command = text();
                // A 256-character command leaves RunCommand empty, while 255 characters are kept
                // as read.
                s.RunCommand = CountChars(command) <= kTextLimit ? std::move(command) : std::string();
                break;
            }
            case Setting::FontStyle: s.Fonts[k.line - 1].Style = StyleFromText(text()); break;
            // FontSize is read as an integer with the key's numeric default, not through text(),
            // so a value that does not parse falls back to that default.
            case Setting::FontSize: s.Fonts[k.line - 1].Size = file.ReadInteger(k.section, k.key, k.defaultNumber); break;
            case Setting::FontName: Store(s.Fonts[k.line - 1].Name, text()); break;
        }
    }
}

void LoadSettings(std::string_view iniPath, JokeSettings& settings) { LoadSettings(ResolveProfile(iniPath), settings); }

}  // namespace jostl
