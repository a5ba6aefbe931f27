/*
 * Holds the program's texts, starting in English and replaced entry by entry from a language file.
 * The included table is expanded twice, into rows and sections, and compile-time checks tie the
 * two together. LoadLanguage relies on that order to fill the shared text table, then calls the
 * registered applier. Lang reads the live table, while TLangTexts keeps copies that a later load
 * does not change. Nothing here locks the table.
 */
#include "core/ZANT_unit_Language.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Ini.h"

#include <algorithm>
#include <array>

namespace {

// A row's position is its TLang value, since LangInfo and Lang index by it. The entry name, made a
// string, is also the key looked up in the language file.
constexpr TLangInfo Infos[] = {
#define LANG_ENTRY(name, section, flags, text) {#name, TLangSection::section, static_cast<uint8_t>(flags), text},
#include "core/ZANT_unit_LanguageTable.inc"
};
static_assert(std::size(Infos) == LangEntryCount);

struct TSectionInfo {
    const char* Name;
    size_t Count;
};
constexpr TSectionInfo Sections[] = {
#define LANG_SECTION(name, count) {#name, count},
#include "core/ZANT_unit_LanguageTable.inc"
};

// Takes a plain function pointer so that the captureless lambdas below can be evaluated at compile
// time.
constexpr size_t CountEntries(bool (*pred)(const TLangInfo&)) {
    size_t n = 0;
    for (const TLangInfo& e : Infos)
        if (pred(e)) ++n;
    return n;
}

// Rows must come section by section in reading order, each section holding its declared count.
constexpr bool SectionsInOrder() {
    // The row index runs on across sections: with counts 2 and 3, rows 0 and 1 must belong to
    // section 0, rows 2 to 4 to section 1, and all later rows to None.
    size_t i = 0;
    for (size_t s = 0; s < std::size(Sections); ++s)
        for (size_t k = 0; k < Sections[s].Count; ++k, ++i)
            if (i >= std::size(Infos) || Infos[i].Section != static_cast<TLangSection>(s)) return false;
    for (; i < std::size(Infos); ++i)
        if (Infos[i].Section != TLangSection::None) return false;
    return true;
}

// The fixed totals make an accidental change to the table stop the build; adding or removing an
// entry means updating the matching figures here.
static_assert(std::size(Sections) == 42, "language sections");
static_assert(LangSectionCount == 42);
static_assert(CountEntries([](const TLangInfo& e) { return e.Section != TLangSection::None; }) == 1183,
              "keyed language entries");
static_assert(CountEntries([](const TLangInfo& e) { return e.Section == TLangSection::None; }) == 57,
              "language entries without a key");
static_assert(CountEntries([](const TLangInfo& e) { return (e.Flags & LF_FORMAT) != 0; }) == 35, "format entries");
static_assert(CountEntries([](const TLangInfo& e) { return (e.Flags & LF_ALWAYS) != 0; }) == 3,
              "always-assigned entries");
static_assert(CountEntries([](const TLangInfo& e) { return (e.Flags & LF_COMPOSED) != 0; }) == 10,
              "composed entries");
// LoadLanguage pairs keys with sections by counting alone, so a row out of order would be looked
// up in the wrong section.
static_assert(SectionsInOrder(), "rows follow the sections in reading order");

using TTable = std::array<std::wstring, LangEntryCount>;

// Built on first use, so code running before main may read it too.
TTable& Table() {
    static TTable table = [] {
        TTable t;
        for (size_t i = 0; i < LangEntryCount; ++i) t[i] = Infos[i].English;
        return t;
    }();
    return table;
}

TLanguageApplier Applier = nullptr;

}  // namespace

const TLangInfo& LangInfo(TLang id) { return Infos[static_cast<size_t>(id)]; }

const char* LangSectionName(TLangSection section) {
    size_t s = static_cast<size_t>(section);
    return s < std::size(Sections) ? Sections[s].Name : "";
}

// The reference is to the live entry: writing through it changes the text for everyone, and a
// later load shows through it.
std::wstring& Lang(TLang id) { return Table()[static_cast<size_t>(id)]; }

TLangTexts::TLangTexts(std::initializer_list<TLang> ids) {
    FTexts.reserve(ids.size());
    for (TLang id : ids) Add(id);
}

// Keeps the list sorted by id, which the binary search in operator[] needs. Adding an id again
// refreshes its copy from the live table.
void TLangTexts::Add(TLang id) {
    auto it = std::lower_bound(FTexts.begin(), FTexts.end(), id,
                               [](const std::pair<TLang, std::wstring>& p, TLang v) { return p.first < v; });
    if (it != FTexts.end() && it->first == id) it->second = Lang(id);
    else FTexts.emplace(it, id, Lang(id));
}

const std::wstring& TLangTexts::operator[](TLang id) const {
    // Static, so the reference returned for an id that was not added stays valid.
    static const std::wstring empty;
    auto it = std::lower_bound(FTexts.begin(), FTexts.end(), id,
                               [](const std::pair<TLang, std::wstring>& p, TLang v) { return p.first < v; });
    return (it != FTexts.end() && it->first == id) ? it->second : empty;
}

// Fills %s and %d alike, in order: "%s of %d, 100%%" with 3 and 7 gives "3 of 7, 100%". A
// placeholder without an argument vanishes, and spare arguments are ignored. Inserted text is not
// scanned again, so a percent sign in a file name is kept as it is.
std::wstring FormatLang(const std::wstring& text, std::initializer_list<TLangArg> args) {
    std::wstring out;
    out.reserve(text.size() + 16 * args.size());
    auto next = args.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'%' && i + 1 < text.size()) {
            wchar_t f = text[i + 1];
            if (f == L's' || f == L'd') {
                if (next != args.end()) out += (next++)->Text();
                ++i;
                continue;
            }
            if (f == L'%') {
                out += L'%';
                ++i;
                continue;
            }
        }
        // A percent sign at the very end, or before another character, is copied unchanged.
        out += c;
    }
    return out;
}

void ReplaceIntFormats(std::wstring& entry) {
    for (size_t p = entry.find(L"%d"); p != std::wstring::npos; p = entry.find(L"%d", p + 2)) entry[p + 1] = L's';
}

void ReplaceLanguageIntFormats() {
    for (size_t i = 0; i < LangEntryCount; ++i)
        if (Infos[i].Flags & LF_FORMAT) ReplaceIntFormats(Table()[i]);
}

void SetLanguageApplier(TLanguageApplier applier) { Applier = applier; }

void RunLanguageApplier() {
    if (Applier) Applier();
}

void LoadLanguage(const std::wstring& path, bool utf8) {
    {
        TBKMIni ini;
        ini.Utf8Values = utf8;
        // Zero means the file was read; otherwise the table keeps its present texts.
        if (ini.LoadFromFile(path) == 0) {
            TTable& table = Table();
            // Counts on through all sections. Rows of section None come after them and are not
            // reached, so no file changes those.
            size_t i = 0;
            for (size_t s = 0; s < std::size(Sections); ++s) {
                int sec = ini.FindSection(Utf8ToWide(Sections[s].Name));
                for (size_t k = 0; k < Sections[s].Count; ++k, ++i) {
                    std::wstring v = ini.ReadString(sec, Utf8ToWide(Infos[i].Key), L"");
                    // A missing or empty value leaves the entry's present text, except for
                    // LF_ALWAYS entries, where empty is taken over as well.
                    if (!v.empty() || (Infos[i].Flags & LF_ALWAYS)) table[i] = std::move(v);
                }
            }
        }
    }
    // Runs even when the file could not be read, and after the block above has released the parsed
    // file.
    if (Applier) Applier();
}
