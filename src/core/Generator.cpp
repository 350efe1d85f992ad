/*
 * Writes the sample profile file and fills a settings object with the generator's instruction
 * screen. SampleFileEntries builds the sample table once and hands it to WriteSampleFile, which
 * writes the entries in table order. GeneratorMode runs that write first, then overwrites the
 * passed settings with fixed instruction text.
 */
#include "Generator.h"

#include "LoadSettings.h"
#include "PlatformPaths.h"
#include "Profile.h"

namespace jostl {

const std::vector<SampleEntry>& SampleFileEntries() {
    using K = SampleEntry::Kind;
    // The table is built on the first call only and kept for the program's life, so every later
    // call returns the same vector.
    static const std::vector<SampleEntry> entries = [] {
        std::vector<SampleEntry> e = {
            {"Application", "Title", K::Text, "Intelligence Test"},
            {"Application", "Line1", K::Text, "Question 1."},
            {"Application", "Line2", K::Text, " "},
            {"Application", "Line3", K::Text, "Can you operate a WINDOWS mouse?"},
            {"Application", "Line4", K::Text, " "},
            {"Application", "Line5", K::Text, "\"     Choose your answer carefully\""},
            {"Application", "Line6", K::Text, " "},
            {"Application", "Line7", K::Text, " "},
            {"Buttons", "Exit", K::Text, "NO"},
            {"Buttons", "First", K::Text, "Yes!"},
            {"Buttons", "Second", K::Text, "Unsure"},
            {"Buttons", "Third", K::Text, "Duh!"},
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
            {"Exit", "Run", K::Text, ""},
            {"Font", "Name1", K::Text, kDefaultFontName},
            {"Font", "Size1", K::Integer, {}, 10},
            {"Font", "Style1", K::Text, "bold italic"},
            {"Font", "Name2", K::Text, kDefaultFontName},
            {"Font", "Size2", K::Integer, {}, 8},
            {"Font", "Style2", K::Text, ""},
        };
        // Font slots 3 to 7 get only a name and a size of 8. Unlike slots 1 and 2, they carry no
        // Style key.
        static const char* const names[] = {"Name3", "Name4", "Name5", "Name6", "Name7"};
        static const char* const sizes[] = {"Size3", "Size4", "Size5", "Size6", "Size7"};
        for (int i = 0; i < 5; ++i) {
            e.push_back({"Font", names[i], K::Text, kDefaultFontName});
            e.push_back({"Font", sizes[i], K::Integer, {}, 8});
        }
        return e;
    }();
    return entries;
}

void WriteSampleFile(std::string_view iniPath) {
    // Each entry is written according to its kind. A Boolean entry writes true for any nonzero
    // number, so the Advanced entry's 1 goes out as true. Integer and Boolean entries leave their
    // text unused.
    for (const SampleEntry& e : SampleFileEntries()) {
        switch (e.kind) {
            case SampleEntry::Kind::Text: WriteExactText(iniPath, e.section, e.key, e.text); break;
            case SampleEntry::Kind::Integer: WriteInteger(iniPath, e.section, e.key, e.number); break;
            case SampleEntry::Kind::Boolean: WriteBool(iniPath, e.section, e.key, e.number != 0); break;
        }
    }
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
    Store(s.Lines[4], indent28 + "[look for a sample file in the WINDOWS directory, called JOSTL.INI]");
    Store(s.Lines[5], indent28 + "OPTIONAL: Use the built-in configuration tool to alter the INI file");
    Store(s.Lines[6], indent22 + "3) Send the EXE and INI files to an unsuspecting friend");
    Store(s.ExitCaption, "Exit");
    // The first joke button shows the version, stored under the same joke-caption limit that
    // LoadSettings applies to loaded captions.
    Store(s.FirstCaption, "Version 3.0", kJokeCaptionLimit);
    // With the second and third captions empty, CaptionsFor marks only the first joke button as
    // shown. The exit command is emptied as well.
    s.SecondCaption.clear();
    s.ThirdCaption.clear();
    s.RunCommand.clear();
    // Every font slot goes back to the default name and size with an empty style, whatever the
    // settings held before.
    for (FontSlot& f : s.Fonts) f = FontSlot{std::string(kDefaultFontName), kDefaultFontSize, {}};
}

void GeneratorMode(JokeSettings& settings, std::string_view defaultTitle) {
    // The sample file is written before the instruction screen replaces the settings. Filling the
    // screen reads nothing from that file.
    WriteSampleFile();
    FillInstructionScreen(settings, defaultTitle);
}

}  // namespace jostl
