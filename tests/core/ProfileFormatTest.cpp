// The format's reading and editing rules, on text alone.
#include "profile/ProfileFormat.h"
#include "profile/ProfileEncoding.h"

#include "platform/PlatformPaths.h"

#include <gtest/gtest.h>

using namespace jostl;

namespace {

std::string WriteExact(std::string_view content, std::string section, std::string key, std::string value) {
    // Each helper runs a single step through ApplySteps, the same entry point a whole save plan
    // uses. WriteExact stores the value as given, with no EncodeText applied.
    return ApplySteps(content, {{ProfileStep::Action::WriteExact, std::move(section), std::move(key), std::move(value)}});
}

std::string Erase(std::string_view content, std::string section) {
    return ApplySteps(content, {{ProfileStep::Action::EraseSection, std::move(section), {}, {}}});
}

// kFile packs the reading cases: blanks and quotes around values, empty values, a key with blanks
// and a second '=', a CRLF line, integers in several forms, and a second [Application] section
// whose Line2 the reader must not see.
const char* const kFile =
    "[Application]\n"
    "Title=  Brain Test  \n"
    "Line1=\n"
    "Line3=   \n"
    "Line5=\"     Choose your answer carefully\"\n"
    "Line6='single'\n"
    "Line7=\"unbalanced\n"
    "key with blanks = a = b\n"
    "[BUTTONS]\n"
    "first=" "abcdefghijklmnopqrstuvwxyz0123\n"
    "Exit=NO\r\n"
    "[Font]\n"
    "Size1=0x0C\n"
    "Size2=12pt\n"
    "Size3=\n"
    "Size4=$10\n"
    "Size5=-7\n"
    "Size6=0x\n"
    "Size7=99999999999\n"
    "[Application]\n"
    "Line2=from a second section of the same name\n";

}  // namespace

TEST(ProfileRead, ValuesFollowTheFormatsRules) {
    const auto file = ProfileSnapshot::FromContent(kFile);
    struct Row { const char* section; const char* key; std::string expected; };
    // The default "DEFAULT" tells a value that reads as empty apart from a key that is not found.
    const Row rows[] = {
        {"Application", "Title", "Brain Test"},                                // blanks trimmed
        {"application", "TITLE", "Brain Test"},                                // names without case
        {"Application", "Line1", ""},                                         // empty, not the default
        {"Application", "Line2", "DEFAULT"},                                  // only the first section counts
        {"Application", "Line3", ""},                                         // only blanks: empty
        {"Application", "Line4", "DEFAULT"},                                  // missing key
        {"Application", "Line5", "     Choose your answer carefully"},        // quotes keep blanks
        {"Application", "Line6", "single"},
        {"Application", "Line7", "\"unbalanced"},
        {"Application", "key with blanks", "a = b"},                          // text after the first "="
        {"Buttons", "First", "abcdefghijklmnopqrstuvwxyz0123"},
        {"Buttons", "Exit", "NO"},                                            // CRLF line
        {"Missing", "Title", "DEFAULT"},
    };
    for (const Row& r : rows) EXPECT_EQ(file.ReadText(r.section, r.key, "DEFAULT"), r.expected) << r.key;
}

TEST(ProfileRead, IntegersAreDecimalOrHexElseTheDefault) {
    const auto file = ProfileSnapshot::FromContent(kFile);
    // From the rows, decimal and 0x hex parse. A trailing unit, a $ prefix, a bare 0x, an empty
    // value, a number past the int32 range and a missing key all give the default 8.
    const std::pair<const char*, std::int32_t> rows[] = {
        {"Size1", 12}, {"Size2", 8}, {"Size3", 8}, {"Size4", 16}, {"Size5", -7}, {"Size6", 8}, {"Size7", 8}, {"Size8", 8},
    };
    for (const auto& [key, value] : rows) EXPECT_EQ(file.ReadInteger("Font", key, 8), value) << key;
    // Hex is taken as 32 bits and read as signed, so 0xFFFFFFFF is -1. INT32_MIN fits but
    // 2147483648, one past INT32_MAX, does not, and a leading blank is refused rather than
    // skipped.
    EXPECT_EQ(profile::ParseInteger("0xFFFFFFFF"), -1);
    EXPECT_EQ(profile::ParseInteger("-2147483648"), INT32_MIN);
    EXPECT_EQ(profile::ParseInteger("2147483648"), std::nullopt);
    EXPECT_EQ(profile::ParseInteger(" 5"), std::nullopt);
}

TEST(ProfileRead, LongValuesNulBytesAndByteOrderMark) {
    const std::string longLine = "[A]\nK=" + std::string(5000, 'x') + "\nN=ab\0cd\n";
    const auto file = ProfileSnapshot::FromContent(longLine);
    // A 5000-character value reads back cut to exactly kValueLimit bytes.
    EXPECT_EQ(file.ReadText("A", "K", "").size(), kValueLimit);
    EXPECT_EQ(file.ReadText("A", "N", ""), "ab");
    // A leading UTF-8 byte-order mark is not taken as part of the first section's name.
    EXPECT_EQ(ProfileSnapshot::FromContent("\xEF\xBB\xBF[A]\nK=v\n").ReadText("A", "K", ""), "v");
    // A value that is not valid UTF-8 is read as Windows-1252 and comes back in UTF-8.
    EXPECT_EQ(ProfileSnapshot::FromContent("[A]\nK=Gr\xFC\xDF" "e\n").ReadText("A", "K", ""), "Gr\xC3\xBC\xC3\x9F" "e");
}

TEST(ProfileWrite, EditsTouchOnlyTheirLine) {
    struct Row { const char* what; std::string before, section, key, value, after; };
    // Each row writes one key and expects every other byte to stay: names' spelling and case,
    // blanks around '=', line ends, a byte-order mark and comment lines. Only the replaced line's
    // own "; tail" goes with its old value. A new key goes after its section's last key, before
    // any blank line. A last line without an end, or ending in a bare CR, is completed before
    // anything is appended.
    const Row rows[] = {
        {"replace in place", "[A]\nK=old\nL=1\n", "A", "K", "new", "[A]\nK=new\nL=1\n"},
        {"keeps the key's spelling and CRLF", "[a]\r\n k =old\r\n", "A", "K", "new", "[a]\r\n k =new\r\n"},
        {"append key at the end of its section", "[A]\nK=1\n\n[B]\nX=2\n", "A", "L", "v", "[A]\nK=1\nL=v\n\n[B]\nX=2\n"},
        {"append section", "[A]\nK=1\n", "B", "X", "2", "[A]\nK=1\n[B]\nX=2\n"},
        {"append after a last line without end", "[A]\nK=1", "B", "X", "2", "[A]\nK=1\n[B]\nX=2\n"},
        {"new file, in the platform's own line ends", "", "A", "K", "v",
         "[A]" + std::string(kNewFileLineEnding) + "K=v" + std::string(kNewFileLineEnding)},
        {"a bare CR at the end is half a line end", "[A]\r\nK=1\r", "B", "X", "2", "[A]\r\nK=1\r\n[B]\r\nX=2\r\n"},
        {"new key keeps CRLF", "[A]\r\nK=1\r\n", "A", "L", "2", "[A]\r\nK=1\r\nL=2\r\n"},
        {"byte-order mark stays", "\xEF\xBB\xBF[A]\nK=1\n", "A", "K", "2", "\xEF\xBB\xBF[A]\nK=2\n"},
        {"comments survive", "; note\n[A]\n;K=x\nK=1 ; tail\n", "A", "K", "2", "; note\n[A]\n;K=x\nK=2\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(WriteExact(r.before, r.section, r.key, r.value), r.after) << r.what;
}

TEST(ProfileWrite, EraseRemovesHeaderAndKeys) {
    // The section is matched without case, and its header goes with all its keys; erasing a
    // section that is not there returns the text unchanged.
    EXPECT_EQ(Erase("[A]\nK=1\n[Buttons]\nExit=NO\nFirst=Yes\n[B]\nX=2\n", "buttons"), "[A]\nK=1\n[B]\nX=2\n");
    EXPECT_EQ(Erase("[A]\nK=1\n", "Missing"), "[A]\nK=1\n");
}

TEST(ProfileWrite, TextsReadBackAsTheyWereWritten) {
    const std::string texts[] = {
        "plain", "", "     five leading blanks", "trailing ", "\"quoted\"", "'single'", "\"", "\"half",
        "a = b", "  \"both\"  ", "[not a section]", "tab\tinside",
    };
    for (const std::string& text : texts) {
        // Each text is encoded, written as is and read back. Reading must undo EncodeText, so
        // leading and trailing blanks, quotes, '=' and brackets all survive.
        const std::string content = WriteExact("", "A", "K", profile::EncodeText(text));
        EXPECT_EQ(ProfileSnapshot::FromContent(content).ReadText("A", "K", "DEFAULT"), text) << content;
    }
    EXPECT_EQ(profile::EncodeText("plain"), "plain");  // other texts stay exactly as they are
    // A line break cannot live in a one-line value, so EncodeText turns it into a blank; this is
    // the one text here that does not read back as written.
    EXPECT_EQ(profile::EncodeText("two\nlines"), "two lines");
}

// Files as other editors leave them: CR-only line ends, stray CRs, and names
// in Windows-1252 (a file that is not UTF-8).
TEST(ProfileLineEndsAndEncodings, ReadWriteAndEraseKeepEveryLine) {
    const std::string grosse = "Gr\xC3\xB6\xC3\x9F" "e";  // "Größe" as the program names it
    struct Read { const char* what; std::string file, section, key, expected; };
    // A CR alone ends a line, and a CR followed by CRLF counts as two ends with an empty line
    // between. Windows-1252 names match the program's UTF-8 names, also in another case.
    const Read reads[] = {
        {"CR-only file", "[s]\rk=v\rj=w\r", "s", "j", "w"},
        {"CR-only file, first key", "[s]\rk=v\rj=w\r", "s", "k", "v"},
        {"a stray CR ends its line", "[s]\nk=old\rj=1\n", "s", "j", "1"},
        {"CR then CRLF are two line ends", "[s]\r\r\nk=v\r\n", "s", "k", "v"},
        {"Windows-1252 section", "[Gr\xF6\xDF" "e]\nk=1\n", grosse, "k", "1"},
        {"Windows-1252 key, any case", "[s]\nGR\xD6\xDF" "E=2\n", "s", grosse, "2"},
    };
    for (const Read& r : reads)
        EXPECT_EQ(ProfileSnapshot::FromContent(r.file).ReadText(r.section, r.key, "DEFAULT"), r.expected) << r.what;

    struct Write { const char* what; std::string before, section, key, value, after; };
    // A write keeps the file's own line ends and encoding. New lines copy the ending used around
    // them, and new text goes in as Windows-1252 when the file already is. Text stays UTF-8 when
    // Windows-1252 lacks a character, when its Windows-1252 bytes would read back as different
    // UTF-8, or when the file has no Windows-1252 bytes.
    const Write writes[] = {
        {"replacing keeps what follows a stray CR", "[s]\nk=old\rj=1\n", "s", "k", "new", "[s]\nk=new\rj=1\n"},
        {"new key in a CR-only file", "[s]\rk=v\r", "s", "j", "w", "[s]\rk=v\rj=w\r"},
        {"new section in a CR-only file", "[s]\rk=v\r", "t", "x", "1", "[s]\rk=v\r[t]\rx=1\r"},
        {"a CR never swallows the LF of an empty line", "[a]\rk=1\r\n\n[b]\r", "a", "j", "2",
         "[a]\rk=1\r\nj=2\r\n\n[b]\r"},
        {"Windows-1252 section found and replaced", "[Gr\xF6\xDF" "e]\nk=1\n", grosse, "k", "2",
         "[Gr\xF6\xDF" "e]\nk=2\n"},
        {"new text goes in as Windows-1252", "[Gr\xF6\xDF" "e]\nk=1\n", grosse, "Ma\xC3\x9F", "s\xC3\xBC\xC3\x9F",
         "[Gr\xF6\xDF" "e]\nk=1\nMa\xDF=s\xFC\xDF\n"},
        {"a character Windows-1252 lacks stays UTF-8", "[\xF6]\nk=1\n", "\xC3\xB6", "k", "\xCE\xA9",
         "[\xF6]\nk=\xCE\xA9\n"},
        {"bytes that would read as other UTF-8 stay UTF-8", "[\xF6]\nk=1\n", "\xC3\xB6", "k", "\xC3\x83\xC2\xA9",
         "[\xF6]\nk=\xC3\x83\xC2\xA9\n"},
        {"a UTF-8 file gets UTF-8", "[a]\nk=1\n", grosse, "k", "1", "[a]\nk=1\n[" + grosse + "]\nk=1\n"},
    };
    for (const Write& w : writes) {
        const std::string after = WriteExact(w.before, w.section, w.key, w.value);
        EXPECT_EQ(after, w.after) << w.what;
        // Each write must also read back as the value written, whichever encoding it was stored
        // in.
        EXPECT_EQ(ProfileSnapshot::FromContent(after).ReadText(w.section, w.key, "DEFAULT"), w.value) << w.what;
    }

    // In a CR-only file the erased section leaves with its CRs. The Windows-1252 section is found
    // by an upper-case UTF-8 name.
    EXPECT_EQ(Erase("[a]\rk=1\r[b]\rj=2\r", "a"), "[b]\rj=2\r");
    EXPECT_EQ(Erase("[Gr\xF6\xDF" "e]\nk=1\n[b]\nj=2\n", "GR\xC3\x96\xC3\x9F" "E"), "[b]\nj=2\n");
}

// The platform's profile functions read UTF-16 LE behind its mark; other
// marks they do not know, and the program never writes into such a file.
TEST(ProfileEncodings, TheMarkDecidesAndUtf16ComesBackByteForByte) {
    using namespace std::string_literals;
    using profile::FileEncoding;
    // rewritable is what CanRewrite must say: whether the program may write into a file with these
    // bytes.
    struct Row { const char* what; std::string file; FileEncoding encoding; bool rewritable; };
    // Only the UTF-16 LE mark is known; FF FE followed by two zero bytes is taken as UTF-32, which
    // is Unknown. Without a mark the bytes decide, not the length alone: even-length 8-bit text
    // stays EightBit, and odd length rules out UTF-16. A UTF-16 file cut inside a code unit is
    // recognised but may not be rewritten.
    const Row rows[] = {
        {"no mark", "[A]\r\n", FileEncoding::EightBit, true},
        {"empty", "", FileEncoding::EightBit, true},
        {"UTF-8 mark", "\xEF\xBB\xBF[A]\r\n", FileEncoding::EightBit, true},
        {"UTF-16 LE", "\xFF\xFE[\0A\0]\0"s, FileEncoding::Utf16LE, true},
        {"UTF-16 LE, the mark alone", "\xFF\xFE", FileEncoding::Utf16LE, true},
        {"UTF-16 LE cut in a code unit", "\xFF\xFE[\0A"s, FileEncoding::Utf16LE, false},
        {"UTF-16 LE without a mark", "[\0A\0]\0\xE4\0"s, FileEncoding::Utf16LEBare, true},
        {"UTF-16 LE without a mark, odd length", "[\0A\0]"s, FileEncoding::EightBit, true},
        {"8-bit text of even length", "[AB]\r\n", FileEncoding::EightBit, true},
        {"UTF-16 BE without a mark", "\0[\0A\0]"s, FileEncoding::Unknown, false},
        {"UTF-16 BE", "\xFE\xFF\0[\0A"s, FileEncoding::Unknown, false},
        {"UTF-32 LE", "\xFF\xFE\0\0[\0\0\0"s, FileEncoding::Unknown, false},
        {"UTF-32 BE", "\0\0\xFE\xFF\0\0\0["s, FileEncoding::Unknown, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(profile::EncodingOf(r.file), r.encoding) << r.what;
        EXPECT_EQ(profile::CanRewrite(r.file), r.rewritable) << r.what;
    }

    // A pair, an unpaired high and low surrogate, a NUL: every unit comes back.
    const std::string file = "\xFF\xFE" "A\0" "\x3D\xD8\x00\xDE" "\x3D\xD8" "B\0" "\x00\xDC" "\0\0"s;
    const std::string text = profile::TextOfUtf16(file);
    EXPECT_EQ(text, "A" "\xF0\x9F\x98\x80" "\xED\xA0\xBD" "B" "\xED\xB0\x80" "\0"s);
    EXPECT_EQ(profile::Utf16File(text), file);
    // Utf16File adds the mark and TextOfFile strips it again, so the snapshot reads the text as it
    // would any 8-bit file.
    EXPECT_EQ(ProfileSnapshot::FromContent(profile::TextOfFile(profile::Utf16File("[A]\r\nK=\xC3\xA4\r\n")))
                  .ReadText("A", "K", ""), "\xC3\xA4");
    // A byte that is no part of a UTF-8 character is the Windows-1252 one it reads as.
    EXPECT_EQ(profile::Utf16File("\x80\xFC"), "\xFF\xFE\xAC\x20\xFC\x00"s);
}
