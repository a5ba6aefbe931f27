/*
 * Keeps the list of entries behind the "open with" programs and turns an entry's parameter
 * template into the text handed to its program. Add and Update both go through Validate and store
 * only what it accepts, as trimmed texts. CheckPlaceholders and BuildCommandLine recognise
 * placeholders through the same PlaceholderAt, so a template is expanded by the rules it was
 * checked with. Entries are addressed by position, so Delete and Exchange change which entry an
 * index means.
 */
#include "core/ZANT_unit_OpenWith.h"

#include "base/BKM_BaseFunctions.h"

#include <utility>

namespace {

enum TPlaceholder { phNone, phLeft, phRight, phSingle };

// Folds a to z only and leaves other characters alone, so matching a placeholder does not depend
// on the locale.
wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// The placeholder that starts at text[at], if any.
TPlaceholder PlaceholderAt(const std::wstring& text, size_t at) {
    // The length test has to come first: it keeps the reads up to text[at + 3] inside the string.
    if (at + 4 > text.size() || text[at] != L'%' || AsciiUpper(text[at + 1]) != L'P' ||
        AsciiUpper(text[at + 2]) != L'F')
        return phNone;
    switch (AsciiUpper(text[at + 3])) {
        case L'L': return phLeft;
        case L'R': return phRight;
        case L'S': return phSingle;
        default: return phNone;
    }
}

TAppItem TrimmedItem(const std::wstring& desc, const std::wstring& app, int32_t shortcut, const std::wstring& params) {
    return TAppItem{TrimText(desc), TrimText(app), TrimText(params), shortcut};
}

}  // namespace

// "%PFL %PFR" is valid and "%PFS" alone is valid, but "%PFL %PFS" gives owSingleMixed.
int TOpenWith::CheckPlaceholders(const std::wstring& params) {
    bool pair = false, single = false;
    for (size_t i = 0; i < params.size(); ++i) {
        switch (PlaceholderAt(params, i)) {
            case phLeft:
            case phRight: pair = true; break;
            case phSingle: single = true; break;
            case phNone: break;
        }
    }
    if (!pair && !single) return owNoPlaceholder;
    if (pair && single) return owSingleMixed;
    return owValid;
}

// The first failed check decides the code. The shortcut is tested last, so owShortcutTaken means
// that the texts have already passed.
int TOpenWith::Validate(const std::wstring& desc, const std::wstring& app, int32_t shortcut, int selfIndex,
                        const std::wstring& params) const {
    if (TrimText(desc).empty()) return owNoDescription;
    if (TrimText(app).empty()) return owNoProgram;
    std::wstring p = TrimText(params);
    if (p.empty()) return owNoParameters;
    // owValid is 0, so any other code leaves here.
    if (int code = CheckPlaceholders(p)) return code;
    // Shortcut 0 means none, so several entries may have it. A selfIndex of -1 equals no position,
    // so a new entry is compared with the whole list.
    if (shortcut != 0)
        for (int i = 0; i < Count(); ++i)
            if (i != selfIndex && FItems[i].Short == shortcut) return owShortcutTaken;
    return owValid;
}

int TOpenWith::Add(const std::wstring& desc, const std::wstring& app, int32_t shortcut, const std::wstring& params) {
    int code = Validate(desc, app, shortcut, -1, params);
    if (code == owValid) FItems.push_back(TrimmedItem(desc, app, shortcut, params));
    return code;
}

int TOpenWith::Update(int index, const std::wstring& desc, const std::wstring& app, int32_t shortcut,
                      const std::wstring& params) {
    if (!InRange(index)) return -1;
    int code = Validate(desc, app, shortcut, index, params);
    if (code == owValid) FItems[index] = TrimmedItem(desc, app, shortcut, params);
    return code;
}

int TOpenWith::Delete(int index) {
    if (InRange(index)) FItems.erase(FItems.begin() + index);
    return 0;
}

void TOpenWith::Exchange(int a, int b) {
    if (InRange(a) && InRange(b)) std::swap(FItems[a], FItems[b]);
}

void TOpenWith::ClearShortcut(int32_t shortcut) {
    for (TAppItem& item : FItems)
        if (item.Short == shortcut) item.Short = 0;
}

std::wstring TOpenWith::Description(int index) const { return InRange(index) ? FItems[index].Desc : std::wstring(); }
std::wstring TOpenWith::ApplicationPath(int index) const { return InRange(index) ? FItems[index].App : std::wstring(); }
std::wstring TOpenWith::Parameters(int index) const { return InRange(index) ? FItems[index].Param : std::wstring(); }
int32_t TOpenWith::Shortcut(int index) const { return InRange(index) ? FItems[index].Short : 0; }

std::wstring TOpenWith::BuildCommandLine(int index, const std::wstring& left, const std::wstring& right,
                                         int& status) const {
    // The left path goes first; the right one is used only when the left is empty.
    const std::wstring& single = left.empty() ? right : left;
    // A bad index yields an empty template, and with it an empty result and owsOk.
    const std::wstring templ = Parameters(index);
    bool usesLeft = false, usesRight = false, usesSingle = false;
    std::wstring out;
    out.reserve(templ.size() + left.size() + right.size() + 8);
    size_t i = 0;
    while (i < templ.size()) {
        const std::wstring* path = nullptr;
        switch (PlaceholderAt(templ, i)) {
            case phLeft: path = &left; usesLeft = true; break;
            case phRight: path = &right; usesRight = true; break;
            case phSingle: path = &single; usesSingle = true; break;
            case phNone: break;
        }
        if (path) {
            // The quotes keep a path with spaces together: "/r %pfl" with C:\a b.txt becomes /r
            // "C:\a b.txt".
            out += L'"';
            out += *path;
            out += L'"';
            i += 4;
        } else {
            out += templ[i++];
        }
    }
    // The text is returned whatever the status, so the caller has to look at it. "%PFL %PFR" with
    // both paths empty ends as owsNoRight, because that test runs later.
    status = owsOk;
    if (usesLeft && left.empty()) status = owsNoLeft;
    if (usesRight && right.empty()) status = owsNoRight;
    if (usesSingle && !left.empty() && !right.empty()) status = owsBothForSingle;
    return out;
}
