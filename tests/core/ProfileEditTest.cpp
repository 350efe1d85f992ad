// All the steps of a save in one walk give, byte for byte, what applying them
// one by one gives: over the fuzzer's corpus and a table of awkward files.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "startup/Generator.h"
#include "profile/ProfileFormat.h"
#include "editor/SavePlan.h"
#include "StepByStep.h"
#include "base/Text.h"

using namespace jostl;
namespace fs = std::filesystem;

namespace {

// Write, Exact and Erase build one ProfileStep each; Erase leaves key and value empty, since a
// section erase needs neither.
ProfileStep Write(std::string section, std::string key, std::string value) {
    return {ProfileStep::Action::WriteText, std::move(section), std::move(key), std::move(value)};
}
ProfileStep Exact(std::string section, std::string key, std::string value) {
    return {ProfileStep::Action::WriteExact, std::move(section), std::move(key), std::move(value)};
}
ProfileStep Erase(std::string section) { return {ProfileStep::Action::EraseSection, std::move(section), {}, {}}; }

// A UTF-8 name with non-ASCII letters; some awkward files hold the same section in Windows-1252
// bytes, so steps on kGrosse must find it there.
const std::string kGrosse = "Gr\xC3\xB6\xC3\x9F" "e";

// Files as editors and people leave them.
std::vector<std::string> AwkwardFiles() {
    // The table covers empty files, a lone byte-order mark, lone and mixed CR line ends, duplicate
    // sections, malformed headers and Windows-1252 bytes. The std::string constructor with a
    // length keeps the embedded NUL, where a plain literal would stop at it.
    std::vector<std::string> files = {
        "",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF[A]",
        "\xEF\xBB\xBF\n",
        "x",
        "[A]",
        "[A]\r",
        "\r",
        "\n\n",
        "; only a comment\r\n",
        "k=1\n[A]\nk=2\n",
        "[A]\nK=1\n\n[B]\nX=2\n",
        "[A]\r\nk=1\r[B]\r\ny=2\r\n",          // a lone CR before a section
        "[a]\rk=1\r\n\n[b]\r",                  // an empty LF line after the last key
        "[A]\rk=1\r\n\n",
        "[s]\nk=old\rj=1\n",
        "[A]\nk=1\n[Exit]\nCaption=NO\n[A]\nk=2\n[Exit]\nRun=x\n",  // duplicate sections
        "[Exit]\r\nRun=x\r\n[Notes]\n1=a\n",   // the first line end goes with the section
        "[Notes]\r1=a\r[A]\nk=1\n",
        "[Notes]\n1=\xFC\n[A]\nk=1\n",           // Windows-1252 only in an erased section
        "[A]\nk=\xFC\nj=1\n",                     // ... only in a replaced value
        "[Gr\xF6\xDF" "e]\nk=1\nMa\xDF=s\xFC\xDF\n[Buttons]\nExit=NO\n",
        "[A] tail\n  k  = 1\n[A\n=x\n[]\n=e\n",
        "[A]\n  \n\t\n[B]\n",                     // trailing blank lines
        "[A]\nk=1\n  ",                           // an unfinished blank last line
        "[Application]\nTitle=T\n[Notes]\n1=a\n2=b\n\n[Font]\nSize1=10",
        "[A]\nk=1\r\n[B]\rj=2\n[Exit]\r\n",
        std::string("[A]\nk=a\0b\n", 10),
        "[Exit]\r[A]\r\nk=1\r\n",                 // erasing the first section changes the line end
        "[A]\nMa\xDF=1\n",                         // Windows-1252 only in a key's name
    };
    return files;
}

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    // Every corpus file is read whole in binary mode, so CRs and NULs reach the test unchanged;
    // directory order is not sorted, which does not matter since every file meets the same fixed
    // plans.
    for (const auto& entry : fs::directory_iterator(fs::u8path(JOSTL_FUZZ_CORPUS))) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

std::vector<std::vector<ProfileStep>> Plans() {
    EditorValues plain;
    plain.Title = "Brain Test";
    plain.Lines = {"one", "", " two", "\"three\"", "", "", "seven"};
    plain.ExitCaption = "NO";
    plain.JokeButtons = {{{"Yes!", true}, {"", true}, {"Duh!", false}}};
    // accents starts as a copy of plain, so the two plans differ only in the title's and a line's
    // encodings and in an empty exit caption.
    EditorValues accents = plain;
    accents.Title = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";  // in Windows-1252
    accents.Lines[1] = "\xCE\xA9";                          // not in it
    accents.ExitCaption.clear();
    // Besides the real save plans and the sample file, the hand-made plans erase and rewrite the
    // same section, use names that differ only in case or blanks, write bytes that are not valid
    // UTF-8 with WriteExact, and erase sections that are absent.
    return {
        SavePlan(plain),
        SavePlan(accents),
        SampleFileSteps(),
        {Erase("A"), Write("A", "k", "new"), Erase("a"), Write("A", "j", "again"), Write("B", "x", "1")},
        {Write("A", "k", "1"), Write("A", "new", "2"), Write("A", "newer", "3"), Erase("B"), Write("Z", "z", "4")},
        {Write(" A ", " k ", "v"), Write(" A ", " k ", "w"), Write("A", "k", "x"), Write("", "", "e"), Erase("")},
        {Exact("A", "k", "x\xFFy"), Write("A", "j", kGrosse), Erase("A"), Write("A", "k", kGrosse)},
        {Write(kGrosse, "Ma\xC3\x9F", "s\xC3\xBC\xC3\x9F"), Write("GR\xC3\x96\xC3\x9F" "E", "k", "\xC3\x83\xC2\xA9"),
         Erase("Notes"), Write("Notes", "1", "\xCE\xA9")},
        {Erase("Exit"), Erase("Notes"), Erase("Missing")},
        {Write("A", "new", "1"), Erase("Exit"), Write("B", "x", "2")},
        {Write("A", "Ma\xC3\x9F", "v"), Write("A", "k", "\xC3\xBC")},
    };
}

// Random plans over a small pool of names, so that steps meet each other.
std::vector<ProfileStep> RandomPlan(std::mt19937& random) {
    static const std::vector<std::string> sections = {"A", "a", "B", "Exit", "Notes", kGrosse,
                                                      "GR\xC3\x96\xC3\x9F" "E", " A ", "", "[x", "\xCE\xA9", "s"};
    static const std::vector<std::string> keys = {"k", "K", " k ", "", "Ma\xC3\x9F", "j", "a]b", ";c", "1"};
    static const std::vector<std::string> values = {"v", "", " blank ", "\"q\"", "s\xC3\xBC\xC3\x9F", "\xCE\xA9",
                                                    "\xE2\x82\xAC", "\xC3\x83\xC2\xA9", "x\xFFy", "\xFC"};
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    std::vector<ProfileStep> plan;
    // random() % 9 gives 0 to 8, so each plan has 1 to 9 steps.
    for (std::size_t n = random() % 9 + 1; n > 0; --n) {
        // Of the four outcomes one erases, one writes exact and two write text, so text writes
        // make up about half the steps.
        switch (random() % 4) {
            case 0: plan.push_back(Erase(pick(sections))); break;
            case 1: plan.push_back(Exact(pick(sections), pick(keys), pick(values))); break;
            default: plan.push_back(Write(pick(sections), pick(keys), pick(values))); break;
        }
    }
    return plan;
}

std::string Show(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        char buf[8];
        // Printable ASCII stays as it is and any other byte becomes \xNN, so failure messages show
        // CRs, NULs and high bytes. c is unsigned, so a byte above 127 prints as two hex digits,
        // and buf fits the four characters plus the NUL.
        std::snprintf(buf, sizeof buf, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
        out += buf;
    }
    return out;
}

std::string Show(const std::vector<ProfileStep>& plan) {
    std::string out;
    for (const ProfileStep& s : plan)
        out += s.action == ProfileStep::Action::EraseSection
                   ? "erase [" + Show(s.section) + "]; "
                   : "[" + Show(s.section) + "] " + Show(s.key) + "=" + Show(s.value) + "; ";
    return out;
}

void ExpectSameAsStepByStep(const std::string& file, const std::vector<ProfileStep>& plan) {
    // Comparing the Show forms rather than raw bytes keeps a mismatch readable, and the file and
    // plan are printed so the case can be rebuilt.
    EXPECT_EQ(Show(ApplySteps(file, plan)), Show(stepbystep::ApplySteps(file, plan)))
        << "file: " << Show(file) << "\nsteps: " << Show(plan);
}

}  // namespace

TEST(ProfileOnePass, GivesWhatTheStepsGiveOneByOne) {
    std::vector<std::string> files = AwkwardFiles();
    const std::vector<std::string> corpus = CorpusFiles();
    // Stops the test if the corpus directory is empty or nearly so, rather than letting it pass on
    // the table alone.
    ASSERT_GE(corpus.size(), 3u);
    files.insert(files.end(), corpus.begin(), corpus.end());
    // Each file also with CR-only line ends, and in Windows-1252.
    for (std::size_t i = 0, n = files.size(); i < n; ++i) {
        std::string cr = files[i];
        for (char& c : cr)
            if (c == '\n') c = '\r';
        files.push_back(cr);
        // A Windows-1252 copy is added only when the file can be encoded and the encoding changes
        // some byte, so ASCII-only files are not tested twice.
        if (auto w = EncodeWindows1252(files[i]); w && *w != files[i]) files.push_back(*w);
    }
    // A fixed seed gives the same random plans on every run, so a failure repeats.
    std::mt19937 random(20240611);
    for (const std::string& file : files) {
        for (const auto& plan : Plans()) ExpectSameAsStepByStep(file, plan);
        // The engine runs on across files, so each file meets 40 different random plans besides
        // all fixed ones.
        for (int round = 0; round < 40; ++round) ExpectSameAsStepByStep(file, RandomPlan(random));
    }
}

TEST(ProfileOnePass, RefusesWhatNoStepMayWrite) {
    // A section with ']' or a line break, a key with '=' or one starting with '[' after blanks,
    // and exact values with a line break or a CR must all make both versions throw. The last plan
    // checks that an earlier erase of the section does not skip the check.
    for (const auto& plan : std::vector<std::vector<ProfileStep>>{
             {Write("a]b", "k", "v")}, {Write("A", "k=j", "v")}, {Write("A\n", "k", "v")}, {Write("A", " [k", "v")},
             {Exact("A", "k", "two\nlines")}, {Erase("A"), Exact("A", "k", "\r")}}) {
        EXPECT_THROW(ApplySteps("[A]\nk=1\n", plan), std::logic_error) << Show(plan);
        EXPECT_THROW(stepbystep::ApplySteps("[A]\nk=1\n", plan), std::logic_error) << Show(plan);
    }
}
