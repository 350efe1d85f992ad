/*
 * Builds the profile key table once, on first use, and finds a field's key in it by setting and
 * line. The order of insertion is the order loading reads: Application, Buttons, Exit, then the
 * Font keys line by line.
 */
#include "SettingKeys.h"

#include <stdexcept>

#include "JokeSettings.h"

namespace jostl {

const std::vector<SettingKey>& SettingKeys() {
    // A function-local static, so the references that KeyOf returns stay valid for the whole run.
    static const std::vector<SettingKey> keys = [] {
        std::vector<SettingKey> k;
        k.push_back({Setting::Title, 0, "Application", "Title", "JOSTL"});
        for (int n = 1; n <= kLineCount; ++n) {
            const std::string num = std::to_string(n);
            k.push_back({Setting::Line, n, "Application", "Line" + num, "Line " + num});
        }
        k.push_back({Setting::ExitCaption, 0, "Buttons", "Exit", "Quit"});
        k.push_back({Setting::FirstCaption, 0, "Buttons", "First", "No"});
        k.push_back({Setting::SecondCaption, 0, "Buttons", "Second", ""});
        k.push_back({Setting::ThirdCaption, 0, "Buttons", "Third", ""});
        k.push_back({Setting::RunCommand, 0, "Exit", "Run", ""});
        for (int n = 1; n <= kLineCount; ++n) {
            const std::string num = std::to_string(n);
            k.push_back({Setting::FontStyle, n, "Font", "Style" + num, ""});
            // FontSize keeps its default in defaultNumber and leaves defaultText empty.
            k.push_back({Setting::FontSize, n, "Font", "Size" + num, "", kDefaultFontSize});
            k.push_back({Setting::FontName, n, "Font", "Name" + num, std::string(kDefaultFontName)});
        }
        return k;
    }();
    return keys;
}

const SettingKey& KeyOf(Setting setting, int line) {
    for (const SettingKey& k : SettingKeys())
        if (k.setting == setting && k.line == line) return k;
    throw std::logic_error("no such profile key");
}

}  // namespace jostl
