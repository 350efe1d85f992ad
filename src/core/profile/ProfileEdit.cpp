// ApplySteps: all the steps of a save in two walks over the text, whatever
// their number.
//
// Each step is defined on the text the step before left (ProfileFormat.h).
// Instead of producing those texts, a first walk indexes what the steps can touch
// in the original, the steps then change a small model of it in order, and a
// second walk copies the original once into the result with the changes.
//
// What a step reads from the text before it, and how the model answers:
// - the line end: that of the first line, the first line of the preamble or of
//   the first section left (only sections of the names erased can go);
// - whether the text is UTF-8: per line, since every joint between kept pieces
//   has an ASCII byte (a line end, "=", "[") on one side, a text is UTF-8
//   exactly when each of its lines is; lines that are not are counted per
//   section name;
// - the first section of a name and, in it, the first line of a key, its last
//   non-blank line and what follows it;
// - the last line of the text, whose unfinished end a new section completes.
// Sections of the same name past the first matter only to erasing and to
// which section comes first or last, so the model keeps a few of them per
// name and its size does not grow with the file.
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "files/FileSystem.h"
#include "platform/PlatformPaths.h"
#include "ProfileFormat.h"
#include "ProfileLines.h"
#include "base/Text.h"

namespace jostl {

namespace {

using namespace profile::lines;

// A key line the steps add, or a key line of the original they write.
struct Entry {
    std::string key;    // as in the file
    std::string value;  // as in the file
    std::string end;    // its line end
    bool valid = true;  // the line is UTF-8
};

struct KeyLine {
    bool found = false;
    Line line{};
    std::size_t valueAt = 0;                // offset of the value in the file
    bool prefixValid = true;                // the line up to its value is UTF-8
    bool valid = true;                      // the line as it now stands is UTF-8
    std::optional<std::string> value;       // the value written, as in the file
};

// An original section, as far as the steps can see it.
struct Section {
    std::size_t ordinal = 0;
    int name = -1;  // index of its name among the steps' names; -1: none of them
    Line header{};
    Line lastNonBlank{};  // the header when it has no other non-blank line
    Line last{};
    bool restStartsLF = false;  // an empty LF line follows its last non-blank line
    bool TrailingBlanks() const { return last.begin != lastNonBlank.begin; }
};

// The first section of a name the steps use: the one they write to.
struct Primary {
    std::optional<Section> section;
    std::vector<KeyLine> keys;  // per key name written to it: its first line, if any
    std::vector<Entry> entries;  // keys added after its last non-blank line
};

// A section a step adds at the end.
struct NewSection {
    std::string header;  // "[name]"
    std::string name;    // as it reads back
    std::string end;
    std::vector<Entry> entries;
    std::size_t invalid = 0;
    bool alive = true;
};

// Where a line end lives, so that a later step can complete it.
struct EndRef {
    enum class Where { Nowhere, Original, Own, LoneMark } where = Where::Nowhere;
    Line line{};
    std::string* own = nullptr;
};

class StepModel {
public:
    StepModel(std::string_view c, const std::vector<ProfileStep>& steps, std::string_view newLineEnding);
    std::string Result(const std::vector<ProfileStep>& steps);

private:
    struct Prepared {
        int name = -1;
        int key = -1;
        std::string value;  // encoded, before the file's encoding
    };

    int MatchName(std::string_view raw) const;
    void Index();
    void CloseSection(const Section& s, std::size_t invalid, bool building);

    std::string_view CurrentEnd(const Line& l) const;
    void Complete(const EndRef& ref, std::string_view eol);
    std::optional<Section> FirstSection() const;
    EndRef LastLine();
    std::string_view Eol() const;
    bool Utf8() const;

    void Write(const ProfileStep& step, const Prepared& p);
    void Erase(int name);
    Entry NewEntry(std::string key, std::string value, std::string end) const;
    void SetValue(Entry& e, std::string value, std::size_t& invalid) const;

    void CopyOriginal(std::string& out, std::size_t from, std::size_t to);

    std::string_view c_;
    std::string_view newLineEnding_;
    bool fileValid_ = true;
    std::size_t bom_ = 0;

    std::vector<std::string> names_;                // folded section names of the steps
    std::vector<std::vector<std::string>> keys_;    // per name: folded key names written
    std::vector<bool> erasable_;                    // per name: some step erases it
    std::vector<Prepared> prepared_;

    // The original, indexed.
    std::optional<Line> preambleFirst_, preambleLast_;
    std::vector<Primary> primaries_;
    std::optional<Section> firstKept_;               // first section of a name never erased
    std::optional<Section> lastKept_;                // last one
    std::vector<std::optional<Section>> lastOf_;     // per erasable name: its last section
    std::size_t fixedInvalid_ = 0;                   // non-UTF-8 lines outside the steps' sections
    std::vector<std::size_t> nameInvalid_;           // in the sections of each name

    // The steps' changes.
    std::vector<bool> erased_;
    std::map<std::size_t, std::string> ends_;  // completed line ends of original lines, by line start
    std::optional<std::string> markLineEnd_;   // the line end a lone byte-order mark got
    std::vector<NewSection> added_;
    bool erasing_ = false;
};

StepModel::StepModel(std::string_view c, const std::vector<ProfileStep>& steps, std::string_view newLineEnding)
    : c_(c), newLineEnding_(newLineEnding) {
    auto indexOf = [](std::vector<std::string>& list, std::string folded) {
        const auto it = std::find(list.begin(), list.end(), folded);
        if (it != list.end()) return static_cast<int>(it - list.begin());
        list.push_back(std::move(folded));
        return static_cast<int>(list.size() - 1);
    };
    for (const ProfileStep& step : steps) {
        Prepared p;
        if (step.action != ProfileStep::Action::EraseSection) {
            p.value = step.action == ProfileStep::Action::WriteText ? profile::EncodeText(step.value) : step.value;
            CheckWrite(step.section, step.key, p.value);
        }
        p.name = indexOf(names_, LowerCase(step.section));
        keys_.resize(names_.size());
        erasable_.resize(names_.size());
        if (step.action == ProfileStep::Action::EraseSection) erasable_[p.name] = true;
        else p.key = indexOf(keys_[p.name], LowerCase(step.key));
        prepared_.push_back(std::move(p));
    }
    primaries_.resize(names_.size());
    for (std::size_t n = 0; n < names_.size(); ++n) primaries_[n].keys.resize(keys_[n].size());
    lastOf_.resize(names_.size());
    nameInvalid_.resize(names_.size());
    erased_.resize(names_.size());
    Index();
}

int StepModel::MatchName(std::string_view raw) const {
    for (std::size_t n = 0; n < names_.size(); ++n)
        if (NameIs(raw, names_[n])) return static_cast<int>(n);
    return -1;
}

// The first walk: every line once.
void StepModel::Index() {
    fileValid_ = IsValidUtf8(c_);
    bom_ = ContentStart(c_);
    std::optional<Section> current;
    std::size_t invalid = 0;
    bool building = false;  // the current section is its name's first
    LineScanner scan(c_);
    for (std::size_t pos = bom_; pos < c_.size();) {
        const Line line = scan.At(pos);
        pos = line.next;
        const std::string_view text = c_.substr(line.begin, line.end - line.begin);
        const Parsed p = Classify(text);
        const bool bad = !fileValid_ && !IsValidUtf8(text);
        if (p.kind == Kind::Header) {
            if (current) CloseSection(*current, invalid, building);
            Section s;
            s.ordinal = current ? current->ordinal + 1 : 0;
            s.name = MatchName(p.name);
            s.header = s.lastNonBlank = s.last = line;
            current = s;
            invalid = bad;
            building = s.name >= 0 && !primaries_[s.name].section;
            continue;
        }
        if (!current) {
            if (!preambleFirst_) preambleFirst_ = line;
            preambleLast_ = line;
            fixedInvalid_ += bad;
            continue;
        }
        invalid += bad;
        current->last = line;
        if (!TrimBlanks(text).empty()) current->lastNonBlank = line;
        if (building && p.kind == Kind::Key) {
            Primary& primary = primaries_[current->name];
            const auto& wanted = keys_[current->name];
            for (std::size_t k = 0; k < wanted.size(); ++k) {
                if (primary.keys[k].found || !NameIs(p.name, wanted[k])) continue;
                KeyLine& key = primary.keys[k];
                key.found = true;
                key.line = line;
                key.valueAt = line.begin + p.valueAt;
                key.prefixValid = fileValid_ || IsValidUtf8(text.substr(0, p.valueAt));
                key.valid = !bad;
                break;
            }
        }
    }
    if (current) CloseSection(*current, invalid, building);
}

void StepModel::CloseSection(const Section& closed, std::size_t invalid, bool building) {
    Section s = closed;
    s.restStartsLF = s.TrailingBlanks() && c_[s.lastNonBlank.next] == '\n';
    if (s.name < 0) fixedInvalid_ += invalid;
    else nameInvalid_[s.name] += invalid;
    if (building) primaries_[s.name].section = s;
    if (s.name < 0 || !erasable_[s.name]) {
        if (!firstKept_) firstKept_ = s;
        lastKept_ = s;
    } else {
        lastOf_[s.name] = s;
    }
}

std::string_view StepModel::CurrentEnd(const Line& l) const {
    const auto it = ends_.find(l.begin);
    return it != ends_.end() ? std::string_view(it->second) : c_.substr(l.end, l.next - l.end);
}

// What EndLastLine does to the line before new text.
void StepModel::Complete(const EndRef& ref, std::string_view eol) {
    auto completed = [&](std::string_view end) -> std::optional<std::string> {
        if (end.empty()) return std::string(eol);
        if (end == "\r" && eol == "\r\n") return std::string("\r\n");
        return std::nullopt;
    };
    switch (ref.where) {
        case EndRef::Where::Nowhere: break;
        case EndRef::Where::Original:
            if (auto end = completed(CurrentEnd(ref.line))) ends_[ref.line.begin] = std::move(*end);
            break;
        case EndRef::Where::Own:
            if (auto end = completed(*ref.own)) *ref.own = std::move(*end);
            break;
        case EndRef::Where::LoneMark: markLineEnd_ = std::string(eol); break;
    }
}

// The first original section still there: before the first one never erased
// only sections of erasable names lie, and the first of each is its primary.
std::optional<Section> StepModel::FirstSection() const {
    std::optional<Section> first = firstKept_;
    for (std::size_t n = 0; n < names_.size(); ++n) {
        const auto& s = primaries_[n].section;
        if (s && erasable_[n] && !erased_[n] && (!first || s->ordinal < first->ordinal)) first = s;
    }
    return first;
}

std::string_view StepModel::Eol() const {
    // An unfinished first line is the only line: the text has no line end.
    std::string_view end;
    if (preambleFirst_) end = CurrentEnd(*preambleFirst_);
    else if (markLineEnd_) end = *markLineEnd_;
    else if (const auto first = FirstSection()) end = CurrentEnd(first->header);
    else
        for (const NewSection& s : added_)
            if (s.alive) {
                end = s.end;
                break;
            }
    return end.empty() ? newLineEnding_ : end;
}

EndRef StepModel::LastLine() {
    for (auto it = added_.rbegin(); it != added_.rend(); ++it)
        if (it->alive) return {EndRef::Where::Own, {}, &it->entries.back().end};
    // The last section left: the last one never erased or a later one of an erasable name.
    std::optional<Section> last = lastKept_;
    for (std::size_t n = 0; n < names_.size(); ++n) {
        const auto& s = lastOf_[n];
        if (s && !erased_[n] && (!last || s->ordinal > last->ordinal)) last = s;
    }
    if (last) {
        if (last->name >= 0) {
            Primary& primary = primaries_[last->name];
            if (primary.section && primary.section->ordinal == last->ordinal && !primary.entries.empty() &&
                !last->TrailingBlanks())
                return {EndRef::Where::Own, {}, &primary.entries.back().end};
        }
        return {EndRef::Where::Original, last->last, nullptr};
    }
    if (preambleLast_) return {EndRef::Where::Original, *preambleLast_, nullptr};
    if (markLineEnd_) return {EndRef::Where::Own, {}, &*markLineEnd_};
    if (bom_ > 0) return {EndRef::Where::LoneMark, {}, nullptr};
    return {};
}

bool StepModel::Utf8() const {
    std::size_t invalid = fixedInvalid_;
    for (std::size_t n = 0; n < names_.size(); ++n)
        if (!erased_[n]) invalid += nameInvalid_[n];
    for (const NewSection& s : added_)
        if (s.alive) invalid += s.invalid;
    return invalid == 0;
}

Entry StepModel::NewEntry(std::string key, std::string value, std::string end) const {
    Entry e{std::move(key), std::move(value), std::move(end)};
    e.valid = IsValidUtf8(e.key) && IsValidUtf8(e.value);
    return e;
}

void StepModel::SetValue(Entry& e, std::string value, std::size_t& invalid) const {
    invalid -= !e.valid;
    e.value = std::move(value);
    e.valid = IsValidUtf8(e.key) && IsValidUtf8(e.value);
    invalid += !e.valid;
}

void StepModel::Write(const ProfileStep& step, const Prepared& p) {
    // A copy: completing a line end below may change the one it was read from.
    const std::string eol(Eol());
    // Only non-ASCII text depends on the file's encoding.
    const bool windows1252File = !(IsAscii(p.value) && IsAscii(step.key) && IsAscii(step.section)) && !Utf8();
    std::string value = InFileEncoding(p.value, windows1252File);
    const std::string& wantedKey = keys_[p.name][p.key];
    auto findEntry = [&](std::vector<Entry>& entries) -> Entry* {
        for (Entry& e : entries)
            if (NameIs(TrimBlanks(e.key), wantedKey)) return &e;
        return nullptr;
    };

    Primary& primary = primaries_[p.name];
    if (primary.section && !erased_[p.name]) {
        std::size_t& invalid = nameInvalid_[p.name];
        if (KeyLine& key = primary.keys[p.key]; key.found) {
            invalid -= !key.valid;
            key.valid = key.prefixValid && IsValidUtf8(value);
            invalid += !key.valid;
            key.value = std::move(value);
            return;
        }
        if (Entry* e = findEntry(primary.entries)) return SetValue(*e, std::move(value), invalid);
        if (primary.entries.empty()) Complete({EndRef::Where::Original, primary.section->lastNonBlank, nullptr}, eol);
        else Complete({EndRef::Where::Own, {}, &primary.entries.back().end}, eol);
        const std::string end = eol == "\r" && primary.section->restStartsLF ? std::string("\r\n") : eol;
        primary.entries.push_back(NewEntry(InFileEncoding(step.key, windows1252File), std::move(value), end));
        invalid += !primary.entries.back().valid;
        return;
    }
    for (NewSection& s : added_) {
        if (!s.alive || !NameIs(s.name, names_[p.name])) continue;
        if (Entry* e = findEntry(s.entries)) return SetValue(*e, std::move(value), s.invalid);
        Complete({EndRef::Where::Own, {}, &s.entries.back().end}, eol);
        s.entries.push_back(NewEntry(InFileEncoding(step.key, windows1252File), std::move(value), std::string(eol)));
        s.invalid += !s.entries.back().valid;
        return;
    }
    Complete(LastLine(), eol);
    NewSection s;
    s.header = "[";
    s.header += InFileEncoding(step.section, windows1252File);
    s.header += ']';
    s.name = std::string(Classify(s.header).name);
    s.end = std::string(eol);
    s.entries.push_back(NewEntry(InFileEncoding(step.key, windows1252File), std::move(value), std::string(eol)));
    s.invalid = !IsValidUtf8(s.header) + !s.entries.back().valid;
    added_.push_back(std::move(s));
}

void StepModel::Erase(int name) {
    erased_[name] = true;
    for (NewSection& s : added_)
        if (s.alive && NameIs(s.name, names_[name])) s.alive = false;
}

// Copies whole original lines [from, to), leaving out erased sections.
void StepModel::CopyOriginal(std::string& out, std::size_t from, std::size_t to) {
    if (std::none_of(erased_.begin(), erased_.end(), [](bool e) { return e; })) {
        out.append(c_, from, to - from);
        return;
    }
    std::size_t run = erasing_ ? std::string_view::npos : from;
    LineScanner scan(c_, from);
    for (std::size_t pos = from; pos < to;) {
        const Line line = scan.At(pos);
        pos = line.next;
        const Parsed p = Classify(c_.substr(line.begin, line.end - line.begin));
        if (p.kind != Kind::Header) continue;
        const int name = MatchName(p.name);
        const bool erase = name >= 0 && erased_[name];
        if (erase && !erasing_) out.append(c_, run, line.begin - run);
        if (!erase && erasing_) run = line.begin;
        erasing_ = erase;
    }
    if (!erasing_) out.append(c_, run, to - run);
}

std::string StepModel::Result(const std::vector<ProfileStep>& steps) {
    std::size_t bound = c_.size();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ProfileStep& step = steps[i];
        if (step.action == ProfileStep::Action::EraseSection) {
            Erase(prepared_[i].name);
            continue;
        }
        Write(step, prepared_[i]);
        // Brackets, "=", quotes and up to three line ends; encoding never lengthens.
        bound += step.section.size() + step.key.size() + prepared_[i].value.size() + 16;
    }

    // The changed lines of the original, in order: what replaces each.
    struct Change {
        const KeyLine* key = nullptr;
        const std::string* end = nullptr;
        const std::vector<Entry>* entries = nullptr;  // added after it
    };
    std::map<std::size_t, Change> changes;
    for (const auto& [begin, end] : ends_) changes[begin].end = &end;
    for (const Primary& primary : primaries_) {
        if (!primary.section) continue;
        for (const KeyLine& key : primary.keys)
            if (key.value) changes[key.line.begin].key = &key;
        if (!primary.entries.empty()) changes[primary.section->lastNonBlank.begin].entries = &primary.entries;
    }

    std::string out = files::LargeBuffer(bound);
    out.append(c_, 0, bom_);
    if (markLineEnd_) out += *markLineEnd_;
    auto appendEntry = [&out](const Entry& e) {
        out += e.key;
        out += '=';
        out += e.value;
        out += e.end;
    };
    std::size_t pos = bom_;
    for (const auto& [begin, change] : changes) {
        CopyOriginal(out, pos, begin);
        const Line line = LineAt(c_, begin);
        pos = line.next;
        const Parsed p = Classify(c_.substr(line.begin, line.end - line.begin));
        if (p.kind == Kind::Header) {
            const int name = MatchName(p.name);
            erasing_ = name >= 0 && erased_[name];
        }
        if (erasing_) continue;
        if (change.key) {
            out.append(c_, begin, change.key->valueAt - begin);
            out += *change.key->value;
        } else {
            out.append(c_, begin, line.end - begin);
        }
        if (change.end) out += *change.end;
        else out.append(c_, line.end, line.next - line.end);
        if (change.entries)
            for (const Entry& e : *change.entries) appendEntry(e);
    }
    CopyOriginal(out, pos, c_.size());
    for (const NewSection& s : added_) {
        if (!s.alive) continue;
        out += s.header;
        out += s.end;
        for (const Entry& e : s.entries) appendEntry(e);
    }
    return out;
}

}  // namespace

std::string ApplySteps(std::string_view content, const std::vector<ProfileStep>& steps) {
    return ApplySteps(content, steps, kNewFileLineEnding);
}

std::string ApplySteps(std::string_view content, const std::vector<ProfileStep>& steps, std::string_view newLineEnding) {
    return StepModel(content, steps, newLineEnding).Result(steps);
}

}  // namespace jostl
