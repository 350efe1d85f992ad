// Arbitrary bytes as a profile file: reading never fails, a write or an erase
// changes exactly what it names, several steps in one walk give what applying
// them one by one gives, and the bytes as UTF-16 come back from their text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstdio>
#include <string>

#include "settings/JokeSettings.h"
#include "profile/ProfileEncoding.h"
#include "profile/ProfileFormat.h"
#include "StepByStep.h"
#include "base/Text.h"

using namespace jostl;

namespace {

// Abort makes the fuzzer record the input as a crash, with the broken property named on stderr.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "profile property broken: %s\n", what);
        std::abort();
    }
}

// Half the time it picks a fixed name, including non-ASCII UTF-8 ones. Otherwise it takes up to 12
// random bytes and keeps only ASCII letters and digits, using "K" if nothing is left, so the name
// is never empty.
std::string Name(FuzzedDataProvider& in) {
    static const char* const known[] = {"Application", "Buttons", "Exit", "Font", "Notes", "Title", "Line1", "a",
                                        "Gr\xC3\xB6\xC3\x9F\x65", "MA\xC3\x9F"};
    if (in.ConsumeBool()) return known[in.ConsumeIntegralInRange<int>(0, 9)];
    std::string name = in.ConsumeRandomLengthString(12);
    std::string clean;
    for (char c : name)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) clean += c;
    return clean.empty() ? "K" : clean;
}

// A few steps over the same small set of names, so that they meet.
std::vector<ProfileStep> Plan(FuzzedDataProvider& in) {
    std::vector<ProfileStep> plan;
    // Between zero and six steps.
    for (int n = in.ConsumeIntegralInRange<int>(0, 6); n > 0; --n) {
        // Each step starts as WriteText with a fresh section, key and value of up to 40 bytes.
        ProfileStep step{ProfileStep::Action::WriteText, Name(in), Name(in), in.ConsumeRandomLengthString(40)};
        // A leading space tests how section names with surrounding blanks are treated.
        if (in.ConsumeBool()) step.section = " " + step.section;
        // Case 0 erases the section and case 1 writes exactly. Cases 2 and 3 keep WriteText, so
        // about half the steps write text.
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
            case 0: step.action = ProfileStep::Action::EraseSection; break;
            case 1:
                step.action = ProfileStep::Action::WriteExact;
                for (char& c : step.value)
                    if (c == '\r' || c == '\n') c = '\xFF';
                break;
            default: break;
        }
        plan.push_back(std::move(step));
    }
    return plan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = Name(in);
    const std::string key = Name(in);
    // Erases in about one run out of five (0 out of 0..4).
    const bool erase = in.ConsumeIntegralInRange<int>(0, 4) == 0;
    const std::string value = in.ConsumeRandomLengthString(3000);
    const std::vector<ProfileStep> plan = Plan(in);
    const int dialect = in.ConsumeIntegralInRange<int>(0, 3);
    std::string content = in.ConsumeRemainingBytesAsString();
    // Files from other editors: CR-only line ends, and Windows-1252 text.
    if (dialect & 1)
        for (char& c : content)
            if (c == '\n') c = '\r';
    // When the text cannot be encoded as Windows-1252, the content is kept as it is.
    if (dialect & 2)
        if (auto windows1252 = EncodeWindows1252(content)) content = std::move(*windows1252);

    // Reading arbitrary content must work: every value stays within kValueLimit characters and can
    // also be parsed as an integer and as a style.
    const auto before = ProfileSnapshot::FromContent(content);
    for (const auto& [s, k] : before.Keys()) {
        const std::string v = before.ReadText(s, k, "");
        Check(CountChars(v) <= kValueLimit, "value longer than the limit");
        (void)before.ReadInteger(s, k, 8);
        (void)StyleFromText(v);
    }

    // The single-pass ApplySteps must give the same bytes as the reference that applies the plan
    // step by step.
    Check(ApplySteps(content, plan) == stepbystep::ApplySteps(content, plan), "one walk differs from step by step");

    // The same bytes as UTF-16 LE: its text is written back byte for byte.
    if (content.size() % 2 == 0) {
        // The BOM comes first, and the even length means the content is made of whole two-byte
        // code units.
        const std::string utf16 = "\xFF\xFE" + content;
        Check(profile::Utf16File(profile::TextOfUtf16(utf16)) == utf16, "a UTF-16 file does not come back");
    }

    const std::string changed =
        ApplySteps(content, {{erase ? ProfileStep::Action::EraseSection : ProfileStep::Action::WriteText, section, key, value}});
    const auto after = ProfileSnapshot::FromContent(changed);
    // Lower-cased so they can be compared with the names that Keys() yields below.
    const std::string foldedSection = LowerCase(section);
    const std::string foldedKey = LowerCase(key);

    if (erase) {
        // After erasing, any key of the erased section must be absent.
        Check(!after.Find(section, key), "erased section still answers");
    } else {
        // The written value must read back with CR, LF and NUL turned into spaces, decoded like
        // file text and cut to kValueLimit characters.
        std::string expected = value;
        for (char& c : expected)
            if (c == '\r' || c == '\n' || c == '\0') c = ' ';
        Check(after.Find(section, key) == CutChars(DecodeFileText(expected), kValueLimit), "written value reads back");
    }
    // Every earlier value outside what was changed must read the same. Erasing skips the whole
    // section, while writing skips only the written key. A mismatch prints the content with
    // non-printable bytes escaped.
    for (const auto& [s, k] : before.Keys()) {
        if (s == foldedSection && (erase || k == foldedKey)) continue;
        if (before.Find(s, k) != after.Find(s, k)) {
            std::fprintf(stderr, "[%s] %s changed by %s [%s] %s\n", s.c_str(), k.c_str(), erase ? "erasing" : "writing",
                         section.c_str(), key.c_str());
            for (unsigned char c : content) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
            std::fprintf(stderr, "\n");
            Check(false, "an untouched value changed");
        }
    }
    // The only entry allowed to be new is the one just written.
    for (const auto& [s, k] : after.Keys()) {
        if (s == foldedSection && k == foldedKey) continue;
        Check(before.Find(s, k).has_value(), "a value appeared from nowhere");
    }
    return 0;
}
