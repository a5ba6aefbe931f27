// The settings file: one table of every section and key, walked by both the load and the save, so
// the two cannot drift apart. Records that are lists of several fields (toolbar buttons, "open
// with" entries, favourites, basket pairs, groups, predefined filters) have a row of their own
// whose reader and writer know the fields.
#include "app/ZANT_unit_Environment.h"

#include "base/BKM_unit_Ini.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "ui/ZUI_Dialogs.h"

#include <cwctype>
#include <algorithm>
#include <array>
#include <bit>
#include <cwchar>
#include <exception>
#include <new>
#include <string_view>
#include <variant>

// Moves the settings between these globals, plus a few long-lived objects, and an ini file held in
// a TBKMIni. LoadSettings picks the file, parses it and lets LoadAll walk the rows of SettingsKeys
// through a TReader; SaveSettings fills a new TBKMIni through a TWriter and writes it out only
// when every block of rows succeeded. Both set GProgramFolder before the walk, and GSectionName
// follows the section in hand, because some defaults are built from them. The rows dereference
// objects such as DoRun, ToolTrees and Basket, so these must exist before a load or save.
// SettingsReadFailure ties the two directions together: an unread file blocks saving until
// replacement is agreed.
TFormPlacement MainFormPlacement;
TFormPlacement VariablesFormPlacement;
TFormPlacement LogViewerFormPlacement;
int32_t VerticalPercentSplitter = 500;
int32_t HorizontalPercentSplitter = 400;
int32_t BasketVertPercentSplitter = 300;
int32_t BasketHorzPercentSplitter = 300;
// NavigatorSplitNotSet is a marker, not a position. Its row in the table sets Keep, so the marker
// passes the 0..1000 clamp unchanged in a load.
int32_t NavigatorVertPercentSplit = NavigatorSplitNotSet;
int32_t PieTreeSize = 350;
int32_t SyncFormContainer = 79;
int32_t CustomSyncContainer = 0;
int32_t MiscCheckContainer = 40;
// Bit 0x04 becomes DeleteToRecycleBin in TakeJobSettings, and the bits 0x18 are checked by
// TaskbarChoice when the value is loaded.
int32_t GeneralCheckContainer = 235;
// Written under two names, HistoryCount in General and MaxHistoryItems in FilterSection, but read
// back only from the first. The lists are cut by it, so a load must set it before it reads them.
int32_t HistoryCount = 30;
// Bit 0x200 decides whether ViewState is written at all. The default 911 (0x38F) has it set.
int32_t LayoutCheckContainer = 911;
std::wstring LastLeftDir;
TPidl LastLeftPIDL;
std::wstring LastRightDir;
TPidl LastRightPIDL;
int32_t ViewState = 1;
int32_t TreesCheckContainer = 0;
bool LogViewerUTF8 = false;
// The folder as the user stored it, possibly blank or with environment references.
// ResolveLogFolder reads it but never changes it, so a fallback chosen for one run is not saved.
std::wstring LogFolder;
// The folder worked out from LogFolder by ResolveLogFolder. TakeJobSettings hands this one to a
// job, and it has no row in the table.
std::wstring LogFolderInUse;
int32_t CompareCheckContainer = 895;
int32_t RecompareCheckContainer = 12;
// Bit 0x20 is the stored form of ContentComparison. The default 91 (0x5B) has that bit clear,
// which agrees with the default false below.
int32_t ComparisonRules = 91;
TTableSort TableSort;
int32_t TimezoneContainer = 1;
// Has no key of its own: LoadSettings takes it from bit 0x20 of ComparisonRules and SaveSettings
// folds it back before the table is walked.
bool ContentComparison = false;
int32_t ShadowGridFlag = 223;
int32_t VisibilityFilterIndex = 1;
int32_t CntVisibilityFilterIndex = 101;
int32_t PieContainer = 483;
std::wstring NameDelimiter = L"~";
int32_t QtyDirs = 6;
int32_t QtyFiles = 6;
int32_t LabelLength = 12;
int32_t LabelPos = 8;
int32_t clPieDir = 0x00FFFF;
int32_t clPieDirHidden = 0x0000FF;
int32_t clPieFiles = 0x00FF00;
int32_t clPieFilesHidden = 0x000080;
int32_t clPieFree = 0xFF0000;
int32_t clPieOtherDirs = 0xFF0AA0;
int32_t clPieOtherFiles = 0xFFA00A;
bool bLangUTF8 = true;
std::wstring LangBrowsePath;
std::wstring CurrentLangPath;
int32_t ConfirmationsContainer = 383;
int32_t ReportHeaderContainer = 15;
int32_t ReportCompareContainer = 127;
int32_t ReportGridFlags = 63;
TTableSort ReportSort;
int32_t ReportHeaderBgColor = 0x33CCFF;
int32_t ReportDirectoriesBgColor = 0x25D19E;
int32_t ReportFilesLBgColor = 0xFFFFFF;
int32_t ReportFilesRBgColor = 0xFFFFFF;
int32_t ReportEqualFilesBgColor = 0xFFFFFF;
int32_t FavoritesCheckContainer = 0;
int32_t BasketContainer = 7;
// Folder of the ini file chosen by the last load, with its closing separator.
std::wstring SettingsFolder;
// BeforeSave runs before any value is collected, so it can still change what is written; AfterLoad
// runs as the last step of a load.
TSettingsHooks SettingsHooks;
// A filled File means the settings file exists but could not be read. SaveSettings then refuses to
// write until ReplaceAgreed is set. Each load and each successful save resets the whole record.
TSettingsReadFailure SettingsReadFailure;
// Called with the name of each section just before the writer adds it. It runs inside the guarded
// part of a save, so a std::exception thrown here fails that block and with it the save.
std::function<void(const std::wstring& section)> SettingsSectionProbe;

namespace {

// ---------------------------------------------------------------- the run's context

std::wstring GProgramFolder;
// The section a row is read from or written to; the default name of a predefined filter.
std::wstring GSectionName;

// Cuts after the last separator and keeps it: "C:\Apps\zant.exe" gives "C:\Apps\". Callers append
// names directly and rely on that. A path without a separator gives an empty text, so such names
// become relative ones.
std::wstring ProgramFolderOf(const std::wstring& programPath) {
    const size_t slash = programPath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : programPath.substr(0, slash + 1);
}

// The program's data folder: no data folder reported gives the program folder, never a folder
// below the current one.
std::wstring DataFolderIn(const std::wstring& programFolder) {
    // LocalAppDataFolder must be filled in before this is called; while it is empty, settings and
    // default logs fall to the program folder.
    if (LocalAppDataFolder.empty()) return programFolder;
    return AppendPathDelim(LocalAppDataFolder) + L"Brockmyr\\ZANT\\";
}

// ---------------------------------------------------------------- numbered keys

// The numbers n in 1..count for which the section holds a key made from the pattern: a name with
// "%d" where the number stands (two "%d" give two numbers). Found by walking the keys that exist,
// so a damaged count of two billion costs nothing.
struct TNumberedKeys {
    std::string Prefix, Middle, Suffix;  // upper-cased; Middle only for two numbers
    // Set by the constructor when the pattern has a second mark; Match then fills both numbers,
    // otherwise it leaves the second untouched.
    bool TwoNumbers = false;

    // Splits the pattern around its marks: "L_Path%d_%d" gives Prefix "L_PATH", Middle "_" and an
    // empty Suffix, while "Button_%d" gives Prefix "BUTTON_" and nothing else.
    explicit TNumberedKeys(const std::wstring& pattern) {
        std::string p = WideToUtf8(pattern);
        // Raises ASCII letters only. Match compares bytes exactly, so names must reach it
        // upper-cased too. The mark itself turns into "%D", which is why the searches below look
        // for that form.
        for (char& c : p)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        size_t a = p.find("%D");
        Prefix = p.substr(0, a);
        std::string rest = a == std::string::npos ? std::string() : p.substr(a + 2);
        size_t b = rest.find("%D");
        if (b != std::string::npos) {
            TwoNumbers = true;
            Middle = rest.substr(0, b);
            Suffix = rest.substr(b + 2);
        } else {
            Suffix = rest;
        }
    }

    // Reads a canonical decimal number (no sign, no leading zero) at p; 0 when there is none.
    static int64_t Number(std::string_view s, size_t& p, size_t end) {
        // The caller compares p with end afterwards, so p must stop right behind the last digit
        // taken.
        size_t start = p;
        // Eleven digits at most fit easily into 64 bits, so v cannot overflow on a damaged name. A
        // twelfth digit stays unread, and the value is far above INT32_MAX by then anyway.
        int64_t v = 0;
        while (p < end && s[p] >= '0' && s[p] <= '9' && p - start < 11) v = v * 10 + (s[p++] - '0');
        // "0", "007" and "2147483648" all give 0, which callers take as no number. Since "Path1"
        // and "Path01" are not the same key, accepting both would give one item two names.
        if (p == start || s[start] == '0' || v > INT32_MAX) return 0;
        return v;
    }

    // With the pattern "L_Path%d_%d", the name "L_PATH3_12" gives first 3 and second 12. The
    // single pattern "L_Path%d" refuses the same name, because reading stops at the underscore and
    // not at the end.
    bool Match(std::string_view name, int64_t& first, int64_t& second) const {
        // The extra 1 is room for at least one digit. It also keeps prefix and suffix from sharing
        // characters in a short name, and makes the subtraction below unable to wrap.
        if (name.size() < Prefix.size() + Suffix.size() + 1) return false;
        if (name.compare(0, Prefix.size(), Prefix) != 0) return false;
        if (name.compare(name.size() - Suffix.size(), Suffix.size(), Suffix) != 0) return false;
        const size_t end = name.size() - Suffix.size();
        size_t p = Prefix.size();
        first = Number(name, p, end);
        if (first == 0) return false;
        // Anything left between the number and the suffix means a different key, such as
        // "BUTTON_3X" for "Button_%d".
        if (!TwoNumbers) return p == end;
        if (name.compare(p, Middle.size(), Middle) != 0) return false;
        p += Middle.size();
        second = Number(name, p, end);
        return second != 0 && p == end;
    }
};

// Key names are made by the thousand in a load and a save: each in one piece of memory.
void AppendNumber(std::wstring& s, int32_t n) {
    // The longest result is a sign and ten digits, 11 characters. The digits are filled from the
    // back, so no reversing is needed.
    wchar_t digits[12];
    int at = 12;
    // Negating in unsigned arithmetic keeps INT32_MIN right: 0 - 0x80000000 is 2147483648, where
    // negating the signed value would overflow.
    uint32_t v = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    // The body runs once even for 0, so zero comes out as "0" and not as an empty text.
    do {
        digits[--at] = static_cast<wchar_t>(L'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (n < 0) digits[--at] = L'-';
    s.append(digits + at, digits + 12);
}

// Into a buffer the caller keeps, so a run of keys reuses one piece of memory.
const std::wstring& NumberedInto(std::wstring& s, const wchar_t* pattern, int32_t n) {
    const std::wstring_view p(pattern);
    s.clear();
    const size_t at = p.find(L"%d");
    // A pattern without a mark is copied as it stands. With a mark, only the first one is
    // replaced.
    if (at == std::wstring_view::npos) return s.assign(p);
    s.append(p.substr(0, at));
    AppendNumber(s, n);
    s.append(p.substr(at + 2));
    return s;
}

// Takes the bare field name, not a pattern: "L_Path", 3 and 12 give "L_Path3_12". The reader finds
// that key with the pattern "L_Path%d_%d", so both spellings must be changed together.
const std::wstring& Numbered2Into(std::wstring& s, const wchar_t* field, int32_t g, int32_t p) {
    s.assign(field);
    AppendNumber(s, g);
    s.push_back(L'_');
    AppendNumber(s, p);
    return s;
}

// Returns a string of its own, used for section names that must outlive the next key name. The 11
// reserved characters cover the longest 32-bit number.
std::wstring Numbered(const wchar_t* pattern, int32_t n) {
    std::wstring s;
    s.reserve(std::wcslen(pattern) + 11);
    NumberedInto(s, pattern, n);
    return s;
}

// A row of numbered keys: its number or numbers and, for each pattern asked for, the key's place in
// the section, -1 where the section has none.
struct TNumberedRow {
    // M stays 0 for patterns with one number.
    int32_t N = 0, M = 0;
    // Indexed by the position of the pattern in the call to Rows. Five is the widest call, the
    // favourite pairs; a call with more patterns would write past the end unless this grows with
    // it.
    std::array<int32_t, 5> Key;
};

// Typed access to one section of an ini. It is cheap to make, so each section gets its own, and it
// keeps only a reference, so the TBKMIni must outlive it. Every read takes the default to use when
// the key is absent; texts also pass through Decoded.
class TReader {
public:
    TReader(TBKMIni& ini, int section) : FIni(ini), FSection(section) {}

    std::wstring Str(const std::wstring& key, const std::wstring& def) const {
        return Decoded([&] { return FIni.ReadString(FSection, key, def); });
    }
    // The key at a place that Rows gave.
    std::wstring StrAt(int32_t index, const std::wstring& def) const {
        return Decoded([&] { return FIni.ReadStringAt(FSection, index, def); });
    }
    int32_t Int(const std::wstring& key, int32_t def) const { return FIni.ReadInteger(FSection, key, def); }
    int32_t IntAt(int32_t index, int32_t def) const { return FIni.ReadIntegerAt(FSection, index, def); }
    double Float(const std::wstring& key, double def) const { return FIni.ReadFloat(FSection, key, def); }
    // 0 and 1 only; anything else is the default.
    bool Bool(const std::wstring& key, bool def) const { return AsBool(FIni.ReadInteger(FSection, key, INT32_MIN), def); }
    // INT32_MIN is neither 0 nor 1, so a missing key ends in the default by the same path as a
    // senseless value like 7.
    bool BoolAt(int32_t index, bool def) const { return AsBool(FIni.ReadIntegerAt(FSection, index, INT32_MIN), def); }

    // The numbers 1..count (the first number of two-number patterns) present under any of the
    // patterns, ascending, each with its keys. Found by walking the section once a pattern, so the
    // items of a list are read without making and looking up their names.
    std::vector<TNumberedRow> Rows(std::initializer_list<const wchar_t*> patterns, int32_t count) const {
        // One key of the section that fits one pattern; Key is its place in the section.
        struct THit {
            int32_t N, M, Key;
            uint8_t Pattern;
        };
        std::vector<THit> hits;
        std::vector<TNumberedRow> rows;
        const int keys = FIni.KeyCount(FSection);
        // A zero or negative count means an empty list, whatever numbered keys the section still
        // holds.
        if (count <= 0 || keys == 0) return rows;
        uint8_t pattern = 0;
        for (const wchar_t* text : patterns) {
            const TNumberedKeys k(text);
            for (int i = 0; i < keys; ++i) {
                int64_t n = 0, m = 0;
                // Only the first number is held against count. A limit on the second, such as the
                // pair count of a group, is the caller's work.
                if (k.Match(FIni.KeyNameAt(FSection, i), n, m) && n <= count)
                    hits.push_back({static_cast<int32_t>(n), static_cast<int32_t>(m), i, pattern});
            }
            ++pattern;
        }
        // Of two keys of one name, lookups find the first in the file, which sorts first.
        std::sort(hits.begin(), hits.end(), [](const THit& a, const THit& b) {
            // Puts all hits of one item next to each other, which the grouping below depends on,
            // and makes the rows come out in number order whatever the order in the file.
            if (a.N != b.N) return a.N < b.N;
            if (a.M != b.M) return a.M < b.M;
            return a.Key < b.Key;
        });
        // For the patterns DisplayName%d and Path%d and the keys Path2, DisplayName1, Path1 at
        // places 0, 1, 2, the hits become two rows: N 1 with Key {1, 2} and N 2 with Key {-1, 0},
        // the rest -1.
        for (const THit& h : hits) {
            if (rows.empty() || rows.back().N != h.N || rows.back().M != h.M) {
                rows.emplace_back();
                rows.back().N = h.N;
                rows.back().M = h.M;
                // The array has no initial values, so each place must be set here. Readers pass
                // the -1 on to StrAt or IntAt without a test and count on getting the default.
                rows.back().Key.fill(-1);
            }
            int32_t& key = rows.back().Key[h.Pattern];
            // A later key with the same name does not replace the first one.
            if (key < 0) key = h.Key;
        }
        return rows;
    }

    // For a reader of records that must open other sections, as LoadDefinedFilters does.
    TBKMIni& Ini() const { return FIni; }

private:
    static bool AsBool(int32_t v, bool def) { return v == 0 ? false : v == 1 ? true : def; }

    // A value that is no UTF-8 was written in the ANSI code page (a hand-edited or older file)
    // and is read that way rather than lost.
    template <class TRead>
    std::wstring Decoded(TRead read) const {
        // The first attempt reads as UTF-8. U+FFFD in the result is the sign of bytes that could
        // not be decoded, so a text without it is accepted at once.
        std::wstring v = read();
        if (v.find(L'\xFFFD') == std::wstring::npos) return v;
        // The switch belongs to the shared TBKMIni and not to this reader, so it has to be set
        // back before any other value is read.
        FIni.Utf8Values = false;
        std::wstring ansi = read();
        FIni.Utf8Values = true;
        // Back to the bytes of the file, to tell two cases apart: if they are valid UTF-8, the
        // replacement character was truly stored and the first reading stands; otherwise the ANSI
        // reading is used.
        const std::string raw = WideToAnsi(ansi);
        const bool utf8 = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, raw.data(), static_cast<int>(raw.size()),
                                              nullptr, 0) > 0;
        return utf8 ? v : ansi;
    }

    TBKMIni& FIni;
    int FSection;
};

// Writes keys into the section chosen last with Section, which must be called before the first
// key. It fills the TBKMIni in memory only; SaveSettings puts it on disk.
class TWriter {
public:
    explicit TWriter(TBKMIni& ini) : FIni(ini) {}
    void Section(const std::wstring& name) {
        // SaveSettings calls this for every row, so an unchanged name must cost nothing. The test
        // on FSection makes a new writer add its first section even if GSectionName already holds
        // that name.
        if (FSection >= 0 && name == GSectionName) return;
        if (SettingsSectionProbe) SettingsSectionProbe(name);
        GSectionName = name;
        FSection = FIni.AddSection(WideToUtf8(name));
    }
    void Str(const std::wstring& key, const std::wstring& value) { FIni.WriteString(FSection, key, value); }
    void Int(const std::wstring& key, int32_t value) { FIni.WriteInteger(FSection, key, value); }
    void Float(const std::wstring& key, double value) { FIni.WriteFloat(FSection, key, value); }
    // Writes exactly the two values that TReader::Bool accepts.
    void Bool(const std::wstring& key, bool value) { FIni.WriteInteger(FSection, key, value ? 1 : 0); }
    // The result refers to FName, which the next Key or Key2 overwrites, so it should go straight
    // into the write call and not be kept.
    const std::wstring& Key(const wchar_t* pattern, int32_t n) { return NumberedInto(FName, pattern, n); }
    const std::wstring& Key2(const wchar_t* field, int32_t g, int32_t p) { return Numbered2Into(FName, field, g, p); }

private:
    TBKMIni& FIni;
    // -1 until the first call of Section.
    int FSection = -1;
    std::wstring FName;
};

// A null list becomes an empty text, and the key is still written. StringPidl is the way back.
std::wstring PidlString(const TPidl& pidl) { return pidl ? Utf8ToWide(PidlToText(pidl.Get())) : std::wstring(); }
TPidl StringPidl(const std::wstring& text) { return TextToPidl(WideToUtf8(text)); }

// ---------------------------------------------------------------- lists

enum class TListKind : uint8_t {
    History,      // duplicates dropped, cut to HistoryCount
    LogHistory,   // the same, cut to four times HistoryCount
    Config,       // duplicates dropped, never cut: an exclusion that is cut would be lost
    Raw,          // as stored
    MaskHistory,  // duplicates compared without one trailing ';', cut to HistoryCount
};

// Keeps the first of each text (trimmed, upper-cased, one trailing `ignore` dropped) and stops
// at maxCount; linear, so a huge damaged list costs no more than reading it. The compared forms
// share one buffer and the list is compacted in place: a load normalises every history, and a
// copy of each item would cost more than reading it.
void NormalizeList(TStringList& list, wchar_t ignore, size_t maxCount) {
    // A power of two lets a mask replace the division, and at least twice as many slots as kept
    // items guarantees an empty slot, without which the probe loop would not end. 100 items with a
    // cap of 30 give 60, rounded up to 64. The cap is applied before doubling, so SIZE_MAX does no
    // harm.
    const size_t slots = std::bit_ceil(std::max<size_t>(16, 2 * std::min(list.size(), maxCount)));
    std::vector<int32_t> table(slots, -1);  // kept items by the hash of their compared form
    // Offsets and not pointers, because buf can move when it grows.
    struct TForm {
        size_t At, Len;
    };
    std::vector<TForm> forms;
    forms.reserve(std::min(list.size(), maxCount));
    std::wstring buf;
    size_t kept = 0;
    // Stops as soon as the cap is reached, so the earliest entries survive; a cap of 0 leaves the
    // list empty.
    for (size_t i = 0; i < list.size() && kept < maxCount; ++i) {
        const std::wstring& item = list[i];
        // Trimming affects only the compared form. The kept item retains its own blanks and letter
        // case.
        size_t b = 0, e = item.size();
        while (b < e && item[b] <= L' ') ++b;
        while (e > b && item[e - 1] <= L' ') --e;
        const size_t at = buf.size();
        buf.append(item, b, e - b);
        // Valid only until the next append, so it is taken after this one and not carried to the
        // next round.
        wchar_t* form = buf.data() + at;
        size_t len = e - b;
        UpperInPlace(form, len);
        // With ';' as the ignored character "*.cpp;" and "*.CPP" count as one. Just one is
        // dropped, so "*.cpp;;" remains different.
        if (ignore && len > 0 && form[len - 1] == ignore) --len;
        uint64_t hash = 1469598103934665603ull;
        // The hash only picks the slot where the search starts; whether two items are equal is
        // decided by the comparison of length and characters below, so a collision costs time but
        // loses no entry.
        for (size_t k = 0; k < len; ++k) hash = (hash ^ form[k]) * 1099511628211ull;
        size_t slot = static_cast<size_t>(hash) & (slots - 1);
        bool seen = false;
        // Linear probing that wraps at the end of the table. It ends at an equal form or at the
        // first free slot, and in the second case slot is where the new item goes.
        for (; table[slot] >= 0; slot = (slot + 1) & (slots - 1)) {
            const TForm& f = forms[static_cast<size_t>(table[slot])];
            if (f.Len == len && std::wmemcmp(buf.data() + f.At, buf.data() + at, len) == 0) {
                seen = true;
                break;
            }
        }
        if (seen) {
            // Gives back the space of the duplicate's form; the forms before it keep their
            // offsets.
            buf.resize(at);
            continue;
        }
        // kept is also the index the form gets in forms on the next line, so table, forms and the
        // compacted list must advance together.
        table[slot] = static_cast<int32_t>(kept);
        forms.push_back({at, len});
        // An item already in place is left alone, since moving a string onto itself may empty it.
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    // Cuts both the places freed by duplicates and everything beyond the cap.
    list.resize(kept);
}

// Clamped again although the load clamps it too, because the global can be changed in between: a
// negative count cast to size_t would be a huge cap instead of none.
size_t HistoryCap() { return static_cast<size_t>(std::clamp(HistoryCount, 0, 100)); }

// With HistoryCount 30, History and MaskHistory keep 30 entries and LogHistory 120.
void NormalizeByKind(TStringList& list, TListKind kind) {
    switch (kind) {
        case TListKind::History: NormalizeList(list, 0, HistoryCap()); break;
        case TListKind::LogHistory: NormalizeList(list, 0, 4 * HistoryCap()); break;
        case TListKind::Config: NormalizeList(list, 0, SIZE_MAX); break;
        case TListKind::Raw: break;
        case TListKind::MaskHistory: NormalizeList(list, L';', HistoryCap()); break;
    }
}

// Appends the non-empty items 1..count of the pattern, in number order.
void ReadListItems(const TReader& r, const wchar_t* countKey, const wchar_t* pattern, TStringList& list) {
    // The stored count is an upper limit and not a promise: with a count of 5 and keys 1, 3 and 7,
    // items 1 and 3 are read.
    for (const TNumberedRow& row : r.Rows({pattern}, r.Int(countKey, 0))) {
        std::wstring item = r.StrAt(row.Key[0], L"");
        if (!item.empty()) list.push_back(std::move(item));
    }
}

void WriteListItems(TWriter& w, const wchar_t* countKey, const wchar_t* pattern, const TStringList& list) {
    // Written for an empty list as well, so the next load finds 0.
    w.Int(countKey, static_cast<int32_t>(list.size()));
    // Numbers start at 1, since the reader treats 0 as no number. Gaps of an earlier file close up
    // here.
    for (size_t i = 0; i < list.size(); ++i) w.Str(w.Key(pattern, static_cast<int32_t>(i + 1)), list[i]);
}

// ---------------------------------------------------------------- the key table

enum class TKeyType : uint8_t {
    // The type picks the branch in LoadKey and SaveKey, and the row's Target must fit it. Int
    // takes a signed or unsigned reference, Bool a bool or a byte. A wrong target for these two is
    // passed over silently, while the other types throw from std::get.
    Int, Bool, Str, Float, Pidl, Sort,
    // Four keys of one font; they share a TFontRef and each changes one property.
    FontName, FontSize, FontColor, FontStyle,
    List, Records,
};

// Looked at only for Int rows, and only in a load. A save writes the value as it stands.
enum class TRange : uint8_t {
    None,
    Replace,  // outside Min..Max: Else
    Clamp,    // into Min..Max, except Else when Keep is set
};

using TIntRef = int32_t& (*)(void*);
using TUIntRef = uint32_t& (*)(void*);
using TBoolRef = bool& (*)(void*);
using TByteRef = uint8_t& (*)(void*);
using TStrRef = std::wstring& (*)(void*);
using TFloatRef = double& (*)(void*);
using TPidlRef = TPidl& (*)(void*);
using TSortRef = TTableSort& (*)(void*);
using TFontRef = TFont& (*)(void*);
using TListRef = TStringList& (*)(void*);
// Plain function pointers, so a lambda given here must not capture anything.
struct TRecordsIO {
    void (*Load)(const TReader&);
    void (*Save)(TWriter&);
};
using TTarget = std::variant<TIntRef, TUIntRef, TBoolRef, TByteRef, TStrRef, TFloatRef, TPidlRef, TSortRef, TFontRef,
                             TListRef, TRecordsIO>;

// Where a text default comes from when it is not a fixed text.
enum class TTextDefault : uint8_t { Fixed, MenuFontName, SectionName, LogFolder, LanguageFolder };

enum : uint8_t {
    // Keeps LoadKey from touching the target. Needed where a second key repeats a value that is
    // read elsewhere.
    kfSaveOnly = 0x01,
    kfBlankIsDefault = 0x02,  // a value blank after trimming takes the default too
};

// One row of a table. TTableBuilder::Add fills the first four fields by position, so their order
// matters; the rest have defaults and are set afterwards through the reference that Add returns.
struct TKey {
    std::wstring Section;
    std::wstring Name;  // the key; the count key of a list
    TKeyType Type;
    TTarget Target;
    int32_t Def = 0;  // Int, Bool, FontSize (-1: MenuFont's size), FontColor, FontStyle
    const wchar_t* DefText = L"";
    TTextDefault TextDefault = TTextDefault::Fixed;
    TRange Range = TRange::None;
    int32_t Min = 0, Max = 0, Else = 0;
    // Lets the value in Else pass a Clamp untouched, for a marker that is not a real position.
    bool Keep = false;
    const wchar_t* Pattern = nullptr;     // List: the item pattern
    const wchar_t* OldPattern = nullptr;  // List: an older pattern, read after the first
    TListKind ListKind = TListKind::History;
    uint8_t Flags = 0;
    // When it returns false the key is left out of the new file, so the next load takes the
    // default.
    bool (*SaveIf)() = nullptr;
    int32_t (*Fix)(int32_t) = nullptr;  // applied to the value read
    void* (*Context)() = nullptr;       // the object of a row of a shared sub-table
};

// The expression runs at each access and not when the table is built, so a row such as
// DoRun->LogFolder style members follows the pointer of the moment. The parentheses after return
// matter: with decltype(auto) a bare variable name would be returned as a copy. The plus turns the
// lambda into a function pointer.
#define REF(expr) +[](void*) -> decltype(auto) { return (expr); }
// Same idea for a member of the filter passed as context. The cast is unchecked, so these rows may
// be walked only with a TFileFilter.
#define FLT(member) +[](void* ctx) -> decltype(auto) { return (static_cast<TFileFilter*>(ctx)->member); }

// Builds a table section by section, in file order.
class TTableBuilder {
public:
    std::vector<TKey> Keys;

    // Applies to every row added from here on, until the next call.
    void Section(const std::wstring& name) { FSection = name; }
    // The reference points into the vector and may dangle after the next Add, so finish setting up
    // a row before adding another.
    TKey& Add(const std::wstring& name, TKeyType type, TTarget target) {
        Keys.push_back(TKey{FSection, name, type, target});
        return Keys.back();
    }
    TKey& Int(const std::wstring& name, int32_t def, TTarget target) {
        TKey& k = Add(name, TKeyType::Int, target);
        k.Def = def;
        return k;
    }
    TKey& Bool(const std::wstring& name, bool def, TTarget target) {
        TKey& k = Add(name, TKeyType::Bool, target);
        k.Def = def ? 1 : 0;
        return k;
    }
    TKey& Str(const std::wstring& name, const wchar_t* def, TTarget target) {
        TKey& k = Add(name, TKeyType::Str, target);
        k.DefText = def;
        return k;
    }
    // Takes a TListRef and not a TTarget, so a list row with a target of another type does not
    // compile.
    TKey& List(const std::wstring& countKey, const wchar_t* pattern, TListKind kind, TListRef target) {
        TKey& k = Add(countKey, TKeyType::List, target);
        k.Pattern = pattern;
        k.ListKind = kind;
        return k;
    }
    // The row has an empty name and its functions handle their own keys, counts included.
    void Records(void (*load)(const TReader&), void (*save)(TWriter&)) {
        Add(L"", TKeyType::Records, TRecordsIO{load, save});
    }
    // prefix + Name, Size, Color, Style; no name and size -1 take MenuFont's.
    void Font(const std::wstring& prefix, TFontRef font, int32_t color, int32_t style) {
        Add(prefix + L"Name", TKeyType::FontName, font).TextDefault = TTextDefault::MenuFontName;
        // -1 makes LoadKey ask MenuFont at load time, when its size is known, instead of fixing a
        // number in the table.
        Add(prefix + L"Size", TKeyType::FontSize, font).Def = -1;
        Add(prefix + L"Color", TKeyType::FontColor, font).Def = color;
        Add(prefix + L"Style", TKeyType::FontStyle, font).Def = style;
    }
    // A report style: the font's keys with the background colour before the style.
    void ReportStyle(const std::wstring& prefix, TFontRef font, TIntRef bg, int32_t size, int32_t color, int32_t bgDef) {
        Add(prefix + L"FontName", TKeyType::FontName, font).DefText = L"Arial";
        Add(prefix + L"FontSize", TKeyType::FontSize, font).Def = size;
        Add(prefix + L"FontColor", TKeyType::FontColor, font).Def = color;
        Int(prefix + L"BgColor", bgDef, bg);
        Add(prefix + L"FontStyle", TKeyType::FontStyle, font).Def = 1;
    }

private:
    std::wstring FSection;
};

// For values where the nearest limit makes no sense: with 50..1000 and 500, a stored 20 becomes
// 500, not 50.
TKey& Replace(TKey& k, int32_t min, int32_t max, int32_t otherwise) {
    k.Range = TRange::Replace;
    k.Min = min;
    k.Max = max;
    k.Else = otherwise;
    return k;
}

// Leaves Else and Keep alone; a row with a marker value sets them itself afterwards.
TKey& Clamp(TKey& k, int32_t min, int32_t max) {
    k.Range = TRange::Clamp;
    k.Min = min;
    k.Max = max;
    return k;
}

// W must be a wide string literal, as it is joined to its neighbours at compile time: "w_" W
// "_Top" with "Main" is "w_Main_Top". The monitor key is passed whole because its ending differs
// between the windows. MAIN picks the other defaults for state, top and left.
#define PLACEMENT_KEYS(t, W, MONITOR_KEY, P, MAIN)                         \
    t.Bool(L"b_" W L"_moved", false, REF(P.Moved));                        \
    t.Bool(MONITOR_KEY, true, REF(P.OnMainMonitor));                       \
    t.Int(L"w_" W L"_Num", 0, REF(P.MonitorNum));                          \
    t.Int(L"w_" W L"_State", (MAIN) ? -1 : 1, REF(P.State));               \
    t.Int(L"w_" W L"_Top", (MAIN) ? 1 : 0, REF(P.Top));                    \
    t.Int(L"w_" W L"_Left", (MAIN) ? 0 : -1, REF(P.Left));                 \
    t.Int(L"w_" W L"_Width", -1, REF(P.Width));                            \
    t.Int(L"w_" W L"_Height", -1, REF(P.Height))

// ---- records

// Each reader of records replaces what it fills, so a load can be repeated.
void LoadToolButtons(const TReader& r, TTool& tool) {
    tool.ClearCurrent();
    for (const TNumberedRow& row : r.Rows({L"Button_%d"}, r.Int(L"ButtonCount", 0))) {
        int32_t id = r.IntAt(row.Key[0], -1);
        // A missing or unreadable number arrives as -1 and is dropped; 0 is a valid id.
        if (id >= 0) tool.AddCurrent(id);
    }
}

// Writes ids in their current order, which is what LoadToolButtons rebuilds.
void SaveToolButtons(TWriter& w, const TTool& tool) {
    w.Int(L"ButtonCount", tool.CurrentCount());
    for (int i = 0; i < tool.CurrentCount(); ++i) w.Int(w.Key(L"Button_%d", i + 1), tool.CurrentId(i));
}

void LoadOpenWith(const TReader& r) {
    *OpenWith = TOpenWith();
    for (const TNumberedRow& row : r.Rows({L"Desc_%d", L"App_%d", L"Param_%d", L"Short_%d"}, r.Int(L"OpenWithCount", 0))) {
        // The indexes follow the order of the patterns in the call above: 0 Desc, 1 App, 2 Param,
        // 3 Short. One existing key is enough for a row, and the missing fields become empty or 0.
        const std::wstring param = r.StrAt(row.Key[2], L"");
        const int32_t shortcut = r.IntAt(row.Key[3], 0);
        const std::wstring app = r.StrAt(row.Key[1], L"");
        const std::wstring desc = r.StrAt(row.Key[0], L"");
        OpenWith->Add(desc, app, shortcut, param);
    }
}

void SaveOpenWith(TWriter& w) {
    w.Int(L"OpenWithCount", OpenWith->Count());
    for (int i = 0; i < OpenWith->Count(); ++i) {
        w.Str(w.Key(L"Desc_%d", i + 1), OpenWith->Description(i));
        w.Str(w.Key(L"App_%d", i + 1), OpenWith->ApplicationPath(i));
        w.Str(w.Key(L"Param_%d", i + 1), OpenWith->Parameters(i));
        w.Int(w.Key(L"Short_%d", i + 1), OpenWith->Shortcut(i));
    }
}

void LoadFavorites(const TReader& r) {
    // Both lists are emptied before anything is added, so a repeated load does not double the
    // entries.
    FavoritesList->Singles.clear();
    FavoritesList->Pairs.clear();
    for (const TNumberedRow& row : r.Rows({L"DisplayName%d", L"Path%d", L"PIDL%d"}, r.Int(L"FavoritesCount", 0))) {
        TPidl pidl = StringPidl(r.StrAt(row.Key[2], L""));
        FavoritesList->AddSingle(r.StrAt(row.Key[0], L""), r.StrAt(row.Key[1], L""), pidl.Get());
    }
    FavoritesList->PurgeSingle();
    // These names share the section with the single favourites. They start with "Pair", so the
    // patterns DisplayName%d and Path%d cannot catch them.
    const auto pairs = r.Rows({L"PairDisplayName%d", L"PairPathLeft%d", L"PairPIDLLeft%d", L"PairPathRight%d",
                               L"PairPIDLRight%d"},
                              r.Int(L"FavoritesPairCount", 0));
    for (const TNumberedRow& row : pairs) {
        TPidl left = StringPidl(r.StrAt(row.Key[2], L""));
        TPidl right = StringPidl(r.StrAt(row.Key[4], L""));
        // AddPair wants both paths before both shell lists, while the patterns alternate them,
        // hence the index order 0, 1, 3 and then left from 2 and right from 4.
        FavoritesList->AddPair(r.StrAt(row.Key[0], L""), r.StrAt(row.Key[1], L""), r.StrAt(row.Key[3], L""), left.Get(),
                               right.Get());
    }
    FavoritesList->PurgePairs();
}

void SaveFavorites(TWriter& w) {
    const auto& singles = FavoritesList->Singles;
    w.Int(L"FavoritesCount", static_cast<int32_t>(singles.size()));
    for (size_t i = 0; i < singles.size(); ++i) {
        const int32_t n = static_cast<int32_t>(i + 1);
        w.Str(w.Key(L"DisplayName%d", n), singles[i].Title);
        w.Str(w.Key(L"Path%d", n), singles[i].Path);
        w.Str(w.Key(L"PIDL%d", n), PidlString(singles[i].Pidl));
    }
    const auto& pairs = FavoritesList->Pairs;
    // The pairs have a count and numbering of their own, independent of the singles above.
    w.Int(L"FavoritesPairCount", static_cast<int32_t>(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int32_t n = static_cast<int32_t>(i + 1);
        w.Str(w.Key(L"PairDisplayName%d", n), pairs[i].Title);
        w.Str(w.Key(L"PairPathLeft%d", n), pairs[i].Path);
        w.Str(w.Key(L"PairPIDLLeft%d", n), PidlString(pairs[i].Pidl));
        w.Str(w.Key(L"PairPathRight%d", n), pairs[i].RightPath);
        w.Str(w.Key(L"PairPIDLRight%d", n), PidlString(pairs[i].RightPidl));
    }
}

void LoadBasketPairs(const TReader& r) {
    Basket->Clear();
    for (const TNumberedRow& row : r.Rows({L"L_Path%d", L"R_Path%d", L"SeekSubdir%d"}, r.Int(L"BasketPairsCount", 0)))
        Basket->AddPair(r.StrAt(row.Key[0], L""), r.StrAt(row.Key[1], L""), r.BoolAt(row.Key[2], false) ? 1 : 0);
}

void SaveBasketPairs(TWriter& w) {
    w.Int(L"BasketPairsCount", Basket->Count());
    for (int32_t i = 0; i < Basket->Count(); ++i) {
        const TDirPairItem* p = Basket->Item(i);
        w.Str(w.Key(L"L_Path%d", i + 1), p->LeftPath);
        w.Str(w.Key(L"R_Path%d", i + 1), p->RightPath);
        // Subfolders is a number in memory but stored as 0 or 1, which is what BoolAt accepts on
        // the way back.
        w.Bool(w.Key(L"SeekSubdir%d", i + 1), p->Subfolders != 0);
    }
}

// Compares the upper-cased paths in both directions, so the pair A and B is found again when it
// comes as B and A.
bool GroupHasPair(const TDirGroupItem& g, const std::wstring& lu, const std::wstring& ru) {
    for (const auto& p : g.Pairs) {
        if ((p->LeftUpper == lu && p->RightUpper == ru) || (p->LeftUpper == ru && p->RightUpper == lu)) return true;
    }
    return false;
}

void LoadDirGroups(const TReader& r) {
    DirGroupList.clear();
    const int32_t count = r.Int(L"DirGroupsCount", 0);
    // Sorted by group and then by pair number, so the loop below can consume it front to back
    // without searching.
    const auto pairs = r.Rows({L"L_Path%d_%d", L"R_Path%d_%d", L"SeekSubdir%d_%d"}, count);
    const auto heads = r.Rows({L"CaptionTask%d", L"DirGroupCount%d"}, count);
    // Group numbers from either source: heads 1 and 3 with pairs in 1 and 2 give 1, 2 and 3. Each
    // number becomes one group, even if only one kind of key exists for it.
    std::vector<int32_t> groups;
    groups.reserve(heads.size() + pairs.size());
    for (const TNumberedRow& h : heads) groups.push_back(h.N);
    for (const TNumberedRow& p : pairs) groups.push_back(p.N);
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    auto next = pairs.begin();
    auto head = heads.begin();
    for (int32_t g : groups) {
        while (head != heads.end() && head->N < g) ++head;
        // A group known only from its pair keys has no head. It gets an empty caption and the
        // count 0.
        const bool headed = head != heads.end() && head->N == g;
        auto group = std::make_unique<TDirGroupItem>();
        group->Caption = r.StrAt(headed ? head->Key[0] : -1, L"");
        const int32_t pairCount = r.IntAt(headed ? head->Key[1] : -1, 0);
        // Must step over every row of this group, skipped ones too; a row left behind would stop
        // next from ever reaching the following groups.
        for (; next != pairs.end() && next->N == g; ++next) {
            // Pairs above the stored count are remains and are ignored. With the count 2,
            // L_Path1_3 is dropped.
            if (next->M > pairCount) continue;
            auto pair = std::make_unique<TDirPairItem>();
            pair->LeftPath = r.StrAt(next->Key[0], L"");
            // The upper-cased copies have to be filled before GroupHasPair is asked, because it
            // compares nothing else.
            pair->LeftUpper = UpperCopy(pair->LeftPath);
            pair->LeftName = ExtractLastDirName(pair->LeftUpper);
            pair->RightPath = r.StrAt(next->Key[1], L"");
            pair->RightUpper = UpperCopy(pair->RightPath);
            pair->RightName = ExtractLastDirName(pair->RightUpper);
            pair->Subfolders = r.IntAt(next->Key[2], 0) == 1 ? 1 : 0;
            if (GroupHasPair(*group, pair->LeftUpper, pair->RightUpper)) continue;
            // A pair with an empty side is accepted only as the first one of its group.
            if (!group->Pairs.empty() && (pair->LeftUpper.empty() || pair->RightUpper.empty())) continue;
            group->Pairs.push_back(std::move(pair));
        }
        // Groups without pairs are kept too, and the next save numbers all groups anew from 1.
        DirGroupList.push_back(std::move(group));
    }
}

// Numbers come from the positions in memory, so gaps found in a load do not return to the file.
void SaveDirGroups(TWriter& w) {
    w.Int(L"DirGroupsCount", static_cast<int32_t>(DirGroupList.size()));
    for (size_t gi = 0; gi < DirGroupList.size(); ++gi) {
        const int32_t g = static_cast<int32_t>(gi + 1);
        const TDirGroupItem& group = *DirGroupList[gi];
        w.Str(w.Key(L"CaptionTask%d", g), group.Caption);
        w.Int(w.Key(L"DirGroupCount%d", g), static_cast<int32_t>(group.Pairs.size()));
        for (size_t pi = 0; pi < group.Pairs.size(); ++pi) {
            const int32_t p = static_cast<int32_t>(pi + 1);
            w.Str(w.Key2(L"L_Path", g, p), group.Pairs[pi]->LeftPath);
            w.Str(w.Key2(L"R_Path", g, p), group.Pairs[pi]->RightPath);
            w.Int(w.Key2(L"SeekSubdir", g, p), group.Pairs[pi]->Subfolders == 1 ? 1 : 0);
        }
    }
}

// The keys of a file filter, in file order; the context is the filter.
const std::vector<TKey>& FileFilterKeys() {
    // Built once on first use and shared by the table filter and the predefined filters. The rows
    // hold no section or filter, which come from the reader or writer and the context.
    static const std::vector<TKey> keys = [] {
        TTableBuilder t;
        t.Str(L"FLT_Include", L"*.*", FLT(Include));
        t.Str(L"FLT_Exclude", L"", FLT(Exclude));
        t.Bool(L"FLT_bUseExclude", false, FLT(bUseExclude));
        t.Bool(L"FLT_bUseDate", false, FLT(bUseDate));
        t.Bool(L"FLT_bUseSize", false, FLT(bUseSize));
        t.Bool(L"FLT_bUseAttr", false, FLT(bUseAttr));
        // Has no default in the row: LoadKey gives a missing date the current time.
        t.Add(L"FLT_DateTimeA", TKeyType::Float, FLT(DateTimeA));
        t.Add(L"FLT_DateTimeB", TKeyType::Float, FLT(DateTimeB));
        t.Int(L"FLT_DatePos", 0, FLT(DatePos));
        t.Int(L"FLT_SizeA", 0, FLT(SizeA));
        t.Int(L"FLT_SizeB", 0, FLT(SizeB));
        t.Int(L"FLT_SizeDegreeA", 0, FLT(SizeDegreeA));
        t.Int(L"FLT_SizeDegreeB", 0, FLT(SizeDegreeB));
        t.Int(L"FLT_SizePos", 0, FLT(SizePos));
        t.Int(L"FLT_Attr_IncMask", 0, FLT(Attr_IncMask));
        t.Int(L"FLT_Attr_ExcMask", 0, FLT(Attr_ExcMask));
        return t.Keys;
    }();
    return keys;
}

// A predefined file filter: its name, then the keys of a file filter, whose include masks default to
// none.
const std::vector<TKey>& DefinedFileFilterKeys() {
    static const std::vector<TKey> keys = [] {
        TTableBuilder t;
        t.Str(L"FilterName", L"", FLT(Name)).TextDefault = TTextDefault::SectionName;
        for (const TKey& k : FileFilterKeys()) t.Keys.push_back(k);
        // Index 1 is FLT_Include, since the name was put in front at index 0. A row inserted
        // before it would make this line change the wrong key.
        t.Keys[1].DefText = L"";
        return t.Keys;
    }();
    return keys;
}

// Declared early because LoadDefinedFilters and SaveDefinedFilters walk a table of their own from
// inside a row of the main one.
void LoadKeys(const TReader& r, const std::vector<TKey>& keys, void* ctx);
void SaveKeys(TWriter& w, const std::vector<TKey>& keys, void* ctx);

// The sections present among DefFileFilter_1..count (or DefFolderFilter_), by number.
std::vector<int32_t> NumberedSections(const TBKMIni& ini, const wchar_t* pattern, int32_t count) {
    std::vector<int32_t> found;
    if (count <= 0) return found;
    TNumberedKeys k(pattern);
    for (int i = 0; i < ini.SectionCount(); ++i) {
        int64_t n = 0, m = 0;
        if (k.Match(ini.SectionName(i), n, m) && n <= count) found.push_back(static_cast<int32_t>(n));
    }
    std::sort(found.begin(), found.end());
    // Two sections of the same name would otherwise load the same filter twice.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void LoadDefinedFilters(const TReader& r) {
    // Runs as a row of FilterSection, where only the two counts are stored. Every filter has its
    // own section, found by name through NumberedSections.
    DefinedFileFilters.clear();
    DefinedFolderFilters.clear();
    TBKMIni& ini = r.Ini();
    for (int32_t n : NumberedSections(ini, L"DefFileFilter_%d", r.Int(L"DefinedFileCount", 0))) {
        // Has to be set before LoadKeys, since a filter without a stored name takes the name of
        // its section from here.
        GSectionName = Numbered(L"DefFileFilter_%d", n);
        auto filter = std::make_unique<TFileFilter>();
        LoadKeys(TReader(ini, ini.FindSection(GSectionName)), DefinedFileFilterKeys(), filter.get());
        DefinedFileFilters.push_back(std::move(filter));
    }
    for (int32_t n : NumberedSections(ini, L"DefFolderFilter_%d", r.Int(L"DefinedFolderCount", 0))) {
        GSectionName = Numbered(L"DefFolderFilter_%d", n);
        TReader s(ini, ini.FindSection(GSectionName));
        auto filter = std::make_unique<TFolderFilter>();
        filter->Name = s.Str(L"FilterName", GSectionName);
        TStringList masks;
        ReadListItems(s, L"FolderFilterCount", L"FolderFilter_%d", masks);
        // Masks go in one by one, and Normalize runs once when all of them are there.
        for (const std::wstring& m : masks) filter->AddMask(m);
        filter->Normalize();
        DefinedFolderFilters.push_back(std::move(filter));
    }
}

void SaveDefinedFilters(TWriter& w) {
    // Both counts must be written first: the calls of Section below move the writer out of
    // FilterSection.
    w.Int(L"DefinedFileCount", static_cast<int32_t>(DefinedFileFilters.size()));
    w.Int(L"DefinedFolderCount", static_cast<int32_t>(DefinedFolderFilters.size()));
    for (size_t i = 0; i < DefinedFileFilters.size(); ++i) {
        w.Section(Numbered(L"DefFileFilter_%d", static_cast<int32_t>(i + 1)));
        SaveKeys(w, DefinedFileFilterKeys(), DefinedFileFilters[i].get());
    }
    for (size_t i = 0; i < DefinedFolderFilters.size(); ++i) {
        w.Section(Numbered(L"DefFolderFilter_%d", static_cast<int32_t>(i + 1)));
        // Written through the writer directly, without a table, so the key names here and in
        // LoadDefinedFilters have to be kept the same by hand.
        w.Str(L"FilterName", DefinedFolderFilters[i]->Name);
        WriteListItems(w, L"FolderFilterCount", L"FolderFilter_%d", DefinedFolderFilters[i]->Masks());
    }
}

// Runs on each loaded GeneralCheckContainer. The default 235 has bit 0x08 set and passes
// unchanged; with neither 0x08 nor 0x10 set the result is 8.
int32_t TaskbarChoice(int32_t v) { return (v & 0x18) == 0 ? 8 : v; }
// Asks the live variable and not the file, so the place of the two rows in the table does not
// matter.
bool ViewSaved() { return (LayoutCheckContainer & 0x200) != 0; }

// Every section and key of the file, in the order the file has them.
const std::vector<TKey>& SettingsKeys() {
    // The order of the rows is the order in the file, and SaveBlocks splits the table at named
    // sections. A new row belongs among the rows of its section, and a new section goes inside the
    // block it should fail with.
    static const std::vector<TKey> keys = [] {
        TTableBuilder t;
        t.Section(L"MainForm");
        PLACEMENT_KEYS(t, L"Main", L"b_Main_Primary", MainFormPlacement, true);
        PLACEMENT_KEYS(t, L"Variables", L"b_Variables_Main", VariablesFormPlacement, false);
        PLACEMENT_KEYS(t, L"LogViewer", L"b_LogViewer_Main", LogViewerFormPlacement, false);
        Replace(t.Int(L"VerticalPercentSplitter", 500, REF(VerticalPercentSplitter)), 50, 1000, 500);
        Clamp(t.Int(L"HorizontalPercentSplitter", 400, REF(HorizontalPercentSplitter)), 0, 1000);
        Replace(t.Int(L"BasketVertPercentSplitter", 300, REF(BasketVertPercentSplitter)), 50, 1000, 300);
        Clamp(t.Int(L"BasketHorzPercentSplitter", 300, REF(BasketHorzPercentSplitter)), 0, 1000);
        // The reference is used up before the next row is added, as Add may move the rows.
        TKey& nav = Clamp(t.Int(L"NavigatorVertPercentSplit", NavigatorSplitNotSet, REF(NavigatorVertPercentSplit)), 0, 1000);
        nav.Else = NavigatorSplitNotSet;
        nav.Keep = true;
        Replace(t.Int(L"PieTreeSize", 350, REF(PieTreeSize)), 20, 2000, 350);

        t.Section(L"General");
        t.Int(L"SyncFormContainer", 79, REF(SyncFormContainer));
        t.Int(L"CustomSyncContainer", 0, REF(CustomSyncContainer));
        t.Int(L"MiscCheckContainer", 40, REF(MiscCheckContainer));
        t.Int(L"GeneralCheckContainer", 235, REF(GeneralCheckContainer)).Fix = TaskbarChoice;
        // Loaded in the first pass, while the lists it limits wait for the second.
        Clamp(t.Int(L"HistoryCount", 30, REF(HistoryCount)), 0, 100);

        t.Section(L"Layout");
        t.Int(L"LayoutCheckContainer", 911, REF(LayoutCheckContainer));
        t.Str(L"LastLeftDir", L"", REF(LastLeftDir));
        t.Add(L"LastLeftPIDL", TKeyType::Pidl, REF(LastLeftPIDL));
        t.Str(L"LastRightDir", L"", REF(LastRightDir));
        t.Add(L"LastRightPIDL", TKeyType::Pidl, REF(LastRightPIDL));
        t.Int(L"layoutMode", 1, REF(ViewState)).SaveIf = ViewSaved;

        t.Section(L"Trees");
        t.Int(L"TreesCheckContainer", 0, REF(TreesCheckContainer));
        t.Font(L"LeftTreeFont", REF(LeftTreeFont), 0x008000, 1);
        t.Font(L"RightTreeFont", REF(RightTreeFont), 0x800000, 1);

        t.Section(L"tlbTreesSection");
        t.Bool(L"ShowLabels", true, REF(ToolTrees->ShowCaptions));
        // Three toolbars use the same key names in different sections; the lambda only binds the
        // shared reader and writer to one of them.
        t.Records([](const TReader& r) { LoadToolButtons(r, *ToolTrees); },
                  [](TWriter& w) { SaveToolButtons(w, *ToolTrees); });
        t.Section(L"tlbCompareSection");
        t.Bool(L"ShowLabels", true, REF(ToolTable->ShowCaptions));
        t.Records([](const TReader& r) { LoadToolButtons(r, *ToolTable); },
                  [](TWriter& w) { SaveToolButtons(w, *ToolTable); });
        t.Section(L"tlbBasketSection");
        t.Bool(L"ShowLabels", false, REF(ToolBasket->ShowCaptions));
        t.Records([](const TReader& r) { LoadToolButtons(r, *ToolBasket); },
                  [](TWriter& w) { SaveToolButtons(w, *ToolBasket); });

        t.Section(L"LogSettingsSection");
        t.Bool(L"bUTF8", false, REF(LogViewerUTF8));
        t.Bool(L"LogFull_bUse", true, REF(DoRun->LogFullSettings.Use));
        t.Bool(L"LogFull_bCreateNew", false, REF(DoRun->LogFullSettings.CreateNew));
        t.Bool(L"LogFull_bOverwrite", false, REF(DoRun->LogFullSettings.Overwrite));
        Clamp(t.Int(L"LogFull_MaxSize", 1000, REF(DoRun->LogFullSettings.MaxSizeKB)), kLogMinSizeKB, kLogMaxSizeKB);
        t.Bool(L"LogError_bUse", true, REF(DoRun->LogErrorSettings.Use));
        t.Bool(L"LogError_bCreateNew", false, REF(DoRun->LogErrorSettings.CreateNew));
        t.Bool(L"LogError_bOverwrite", false, REF(DoRun->LogErrorSettings.Overwrite));
        Clamp(t.Int(L"LogError_MaxSize", 1000, REF(DoRun->LogErrorSettings.MaxSizeKB)), kLogMinSizeKB, kLogMaxSizeKB);
        t.Str(L"LogFolder", L"", REF(LogFolder)).TextDefault = TTextDefault::LogFolder;
        t.List(L"LogListCount", L"Logpath_%d", TListKind::History, REF(LogFolderHistory));

        t.Section(L"LogHistory");
        t.List(L"LogHistoryCount", L"Logfile_%d", TListKind::LogHistory, REF(LogFileHistory));
        t.List(L"SearchListCount", L"Search_%d", TListKind::History, REF(LogSearchHistory));

        t.Section(L"FileFilter");
        // Takes each row by value, because the shared rows must stay free of section and context
        // for the predefined filters.
        for (TKey k : FileFilterKeys()) {
            k.Section = L"FileFilter";
            // The filter is looked up at each load and save, so the table never holds a pointer to
            // an object that may since have been replaced.
            k.Context = +[]() -> void* { return TableFileFilter.get(); };
            t.Keys.push_back(k);
        }

        t.Section(L"OpenWithSection");
        t.Records(LoadOpenWith, SaveOpenWith);

        t.Section(L"Compare");
        t.Int(L"CompareCheckContainer", 895, REF(CompareCheckContainer));
        t.Int(L"RecompareCheckContainer", 12, REF(RecompareCheckContainer));
        t.Int(L"ComparisonRules", 91, REF(ComparisonRules));
        t.Font(L"LeftColumnsFont", REF(LeftColumnsFont), 0x008000, 1);
        t.Font(L"RightColumnsFont", REF(RightColumnsFont), 0x800000, 1);
        t.Add(L"SortBy", TKeyType::Sort, REF(TableSort));
        Clamp(t.Int(L"TimezoneContainer", 1, REF(TimezoneContainer)), kMinHourShift, kMaxHourShift);
        t.List(L"DirectoryPatternCount", L"Pattern_%d", TListKind::Config, REF(DirPatternList));

        t.Section(L"ShadowGridFlags");
        t.Int(L"ShadowGridFlag", 223, REF(ShadowGridFlag));
        t.Int(L"VisibilityFilterIndex", 1, REF(VisibilityFilterIndex));
        t.Int(L"CntVisibilityFilterIndex", 101, REF(CntVisibilityFilterIndex));

        t.Section(L"Piecharter");
        t.Int(L"PieContainer", 483, REF(PieContainer));
        t.Str(L"NameDelimiter", L"~", REF(NameDelimiter));
        t.Int(L"QtyDirs", 6, REF(QtyDirs));
        t.Int(L"QtyFiles", 6, REF(QtyFiles));
        t.Int(L"LabelLength", 12, REF(LabelLength));
        t.Int(L"LabelPos", 8, REF(LabelPos));
        t.Font(L"LabelFont", REF(PieLabelFont), 0x000080, 0);
        t.Int(L"clPieDir", 0x00FFFF, REF(clPieDir));
        t.Int(L"clPieDirHidden", 0x0000FF, REF(clPieDirHidden));
        t.Int(L"clPieFiles", 0x00FF00, REF(clPieFiles));
        t.Int(L"clPieFilesHidden", 0x000080, REF(clPieFilesHidden));
        t.Int(L"clPieFree", 0xFF0000, REF(clPieFree));
        t.Int(L"clPieOtherDirs", 0xFF0AA0, REF(clPieOtherDirs));
        t.Int(L"clPieOtherFiles", 0xFFA00A, REF(clPieOtherFiles));

        t.Section(L"Language");
        t.Bool(L"bLangUTF8", true, REF(bLangUTF8));
        TKey& browse = t.Str(L"LangBrowsePath", L"", REF(LangBrowsePath));
        browse.TextDefault = TTextDefault::LanguageFolder;
        browse.Flags = kfBlankIsDefault;
        t.Str(L"CurrentLangPath", L"", REF(CurrentLangPath));

        t.Section(L"H_LangDirSection");
        t.List(L"H_LangDirCount", L"Path_%d", TListKind::History, REF(LangDirHistory));

        t.Section(L"Confirmations");
        t.Int(L"ConfirmationsContainer", 383, REF(ConfirmationsContainer));

        t.Section(L"RemoveEmptySection");
        t.Str(L"MainFolder", L"", REF(RemoveEmpty->MainFolder));
        t.Bool(L"bSubFolders", true, REF(RemoveEmpty->SubFolders));
        t.Bool(L"bAllowRemoveH", false, REF(RemoveEmpty->AllowRemoveHidden));
        t.Bool(L"bAllowRemoveS", false, REF(RemoveEmpty->AllowRemoveSystem));
        t.Bool(L"bStoreLog", true, REF(RemoveEmpty->StoreLog));
        t.Bool(L"b_sync_L", false, REF(RemoveEmpty->SyncRemoveLeft));
        t.Bool(L"b_sync_R", false, REF(RemoveEmpty->SyncRemoveRight));
        t.Bool(L"b_sync_S", false, REF(RemoveEmpty->SyncRemoveSingle));
        t.Bool(L"b_sync_EL", false, REF(RemoveEmpty->ExtRemoveLeft));
        t.Bool(L"b_sync_ER", false, REF(RemoveEmpty->ExtRemoveRight));
        t.List(L"IncludeListCount", L"Include%d", TListKind::Raw, REF(RemoveEmpty->IncludeMasks));
        t.List(L"ExcludeListCount", L"Exclude%d", TListKind::Raw, REF(RemoveEmpty->ExcludeMasks));
        t.List(L"RemoveHistoryCount", L"HistoryLine%d", TListKind::History, REF(RemoveEmptyHistory));

        t.Section(L"PieHistory");
        t.List(L"PieHistoryCount", L"Dir_%d", TListKind::History, REF(PieDirHistory));

        t.Section(L"Report");
        t.Int(L"ReportHeaderContainer", 15, REF(ReportHeaderContainer));
        t.Int(L"ReportCompareContainer", 127, REF(ReportCompareContainer));
        t.Int(L"ReportGridFlags", 63, REF(ReportGridFlags));
        t.Add(L"ReportSortBy", TKeyType::Sort, REF(ReportSort));
        t.ReportStyle(L"Header", REF(ReportHeaderFont), REF(ReportHeaderBgColor), 10, 0, 0x33CCFF);
        t.ReportStyle(L"Directories", REF(ReportDirectoriesFont), REF(ReportDirectoriesBgColor), 10, 0, 0x25D19E);
        t.ReportStyle(L"FilesL", REF(ReportFilesLFont), REF(ReportFilesLBgColor), 8, 0x008000, 0xFFFFFF);
        t.ReportStyle(L"FilesR", REF(ReportFilesRFont), REF(ReportFilesRBgColor), 8, 0x800000, 0xFFFFFF);
        t.ReportStyle(L"EqualFiles", REF(ReportEqualFilesFont), REF(ReportEqualFilesBgColor), 8, 0, 0xFFFFFF);

        t.Section(L"ReportPathHistorySection");
        t.List(L"ReportPathHistoryCount", L"Path_%d", TListKind::History, REF(ReportPathHistory));
        t.Section(L"ReportNameHistorySection");
        t.List(L"ReportNameHistoryCount", L"Name_%d", TListKind::History, REF(ReportNameHistory));

        t.Section(L"FilterSection");
        // Repeats HistoryCount for the file only. Were it loaded too, this later row would
        // override the value from General.
        t.Int(L"MaxHistoryItems", 30, REF(HistoryCount)).Flags = kfSaveOnly;
        t.Records(LoadDefinedFilters, SaveDefinedFilters);

        t.Section(L"FileFilterIncHistory");
        // The same key names appear in the next section; the section alone keeps the two histories
        // apart.
        t.List(L"FileFilterCount", L"FileFilter_%d", TListKind::MaskHistory, REF(IncludeMaskHistory));
        t.Section(L"FileFilterExcHistory");
        t.List(L"FileFilterCount", L"FileFilter_%d", TListKind::MaskHistory, REF(ExcludeMaskHistory));

        t.Section(L"Favorites");
        t.Int(L"FavoritesCheckContainer", 0, REF(FavoritesCheckContainer));
        t.Records(LoadFavorites, SaveFavorites);

        t.Section(L"CreateDirHistory");
        t.List(L"CreateDirCount", L"Folder_%d", TListKind::History, REF(NewDirHistory));
        t.Section(L"CopyHistory");
        // Both spellings are read with the same count, but only Path_%d is written, so the old
        // keys are gone after the next save.
        t.List(L"CopyHistoryCount", L"Path_%d", TListKind::History, REF(CopyToHistory)).OldPattern = L"Path%d";
        t.Section(L"PairsLHistory");
        t.List(L"FolderListCount", L"Folder_%d", TListKind::History, REF(PairsLeftHistory));
        t.Section(L"PairsRHistory");
        t.List(L"FolderListCount", L"Folder_%d", TListKind::History, REF(PairsRightHistory));

        t.Section(L"BasketPairs");
        t.Int(L"BasketContainer", 7, REF(BasketContainer));
        t.Records(LoadBasketPairs, SaveBasketPairs);

        t.Section(L"DirGroups");
        t.Records(LoadDirGroups, SaveDirGroups);
        return t.Keys;
    }();
    return keys;
}

// The three parts of a save; a failure in one drops the whole save, so the old file stays.
struct TSaveBlock {
    // A block ends where the FirstSection of the next one begins, so these names must exist in the
    // table and in the same order. With a misspelt name the block before it would run to the end
    // of the table.
    const wchar_t* FirstSection;
    const wchar_t* LogText;
};
constexpr TSaveBlock SaveBlocks[] = {
    {L"MainForm", L"WriteIni: C"},
    {L"FilterSection", L"WriteIni: B"},
    {L"CreateDirHistory", L"WriteIni: A"},
};

// ---------------------------------------------------------------- walking the table

std::wstring TextDefault(const TKey& k) {
    // Worked out at each load and not stored in the row, since the menu font, the section and the
    // program folder are known only then.
    switch (k.TextDefault) {
        case TTextDefault::Fixed: return k.DefText;
        case TTextDefault::MenuFontName: return MenuFont.Name();
        case TTextDefault::SectionName: return GSectionName;
        case TTextDefault::LogFolder: return DefaultLogFolder(GProgramFolder);
        case TTextDefault::LanguageFolder: return GProgramFolder + L"Language\\";
    }
    return {};
}

int32_t Ranged(const TKey& k, int32_t v) {
    // The range comes first and Fix sees its result. HistoryCount 500 becomes 100 and -3 becomes
    // 0.
    switch (k.Range) {
        case TRange::None: break;
        case TRange::Replace:
            if (v < k.Min || v > k.Max) v = k.Else;
            break;
        case TRange::Clamp:
            if (!(k.Keep && v == k.Else)) v = std::clamp(v, k.Min, k.Max);
            break;
    }
    return k.Fix ? k.Fix(v) : v;
}

void SetInt(const TTarget& t, void* ctx, int32_t v) {
    // Unsigned targets take the same 32 bits, so a mask with the top bit set survives the trip
    // through a signed number in the file, with GetInt as the reverse.
    if (auto p = std::get_if<TIntRef>(&t)) (*p)(ctx) = v;
    else if (auto q = std::get_if<TUIntRef>(&t)) (*q)(ctx) = static_cast<uint32_t>(v);
}
int32_t GetInt(const TTarget& t, void* ctx) {
    if (auto p = std::get_if<TIntRef>(&t)) return (*p)(ctx);
    if (auto q = std::get_if<TUIntRef>(&t)) return static_cast<int32_t>((*q)(ctx));
    return 0;
}
// A byte target gets exactly 0 or 1; GetBool counts any other non-zero byte as true.
void SetBool(const TTarget& t, void* ctx, bool v) {
    if (auto p = std::get_if<TBoolRef>(&t)) (*p)(ctx) = v;
    else if (auto q = std::get_if<TByteRef>(&t)) (*q)(ctx) = v ? 1 : 0;
}
bool GetBool(const TTarget& t, void* ctx) {
    if (auto p = std::get_if<TBoolRef>(&t)) return (*p)(ctx);
    if (auto q = std::get_if<TByteRef>(&t)) return (*q)(ctx) != 0;
    return false;
}

// column | 0x10 right side | 0x20 descending
int32_t PackSort(const TTableSort& s) { return (s.Column & 0x0F) | (s.LeftSide ? 0 : 0x10) | (s.Ascending ? 0 : 0x20); }
// The reverse of PackSort: 0x23 is column 3, left side, descending. The side and direction bits
// are stored inverted, so a missing key, read as 0, means column 0, left, ascending.
TTableSort UnpackSort(int32_t v) {
    TTableSort s;
    s.Column = v & 0x0F;
    s.LeftSide = (v & 0x10) == 0;
    s.Ascending = (v & 0x20) == 0;
    return s;
}

void LoadList(const TReader& r, const TKey& k, TStringList& list) {
    list.clear();
    ReadListItems(r, k.Name.c_str(), k.Pattern, list);
    // Added behind the current items, so when entries repeat or the list is cut, those under the
    // new names win.
    if (k.OldPattern) ReadListItems(r, k.Name.c_str(), k.OldPattern, list);
    NormalizeByKind(list, k.ListKind);
}

void LoadKey(const TReader& r, const TKey& k, void* ctx) {
    if (k.Flags & kfSaveOnly) return;
    // A row with its own context ignores the one passed in. This is how the filter rows work in
    // the main table, which is walked with a null context.
    if (k.Context) ctx = k.Context();
    const std::wstring& name = k.Name;
    switch (k.Type) {
        // The default passes through Ranged as well, so a row's default should lie inside its own
        // limits.
        case TKeyType::Int: SetInt(k.Target, ctx, Ranged(k, r.Int(name, k.Def))); break;
        case TKeyType::Bool: SetBool(k.Target, ctx, r.Bool(name, k.Def != 0)); break;
        case TKeyType::Str: {
            std::wstring def = TextDefault(k);
            std::wstring v = r.Str(name, def);
            // Read supplies the default only for a missing key; this also covers one that is
            // present but holds nothing except blanks.
            if ((k.Flags & kfBlankIsDefault) && TrimText(v).empty()) v = def;
            std::get<TStrRef>(k.Target)(ctx) = std::move(v);
            break;
        }
        case TKeyType::Float: std::get<TFloatRef>(k.Target)(ctx) = r.Float(name, NowDateTime()); break;
        case TKeyType::Pidl: std::get<TPidlRef>(k.Target)(ctx) = StringPidl(r.Str(name, L"")); break;
        case TKeyType::Sort: std::get<TSortRef>(k.Target)(ctx) = UnpackSort(r.Int(name, 0)); break;
        case TKeyType::FontName: std::get<TFontRef>(k.Target)(ctx).SetName(r.Str(name, TextDefault(k))); break;
        case TKeyType::FontSize: {
            // The default is used twice, for a missing key and for a size outside 1..500, so a
            // stored 0 or 9000 ends up the same as no key.
            int32_t size = r.Int(name, k.Def < 0 ? MenuFont.Size() : k.Def);
            // A size no font has would give an invisible or a screen-filling text.
            if (size < 1 || size > 500) size = k.Def < 0 ? MenuFont.Size() : k.Def;
            std::get<TFontRef>(k.Target)(ctx).SetSize(size);
            break;
        }
        case TKeyType::FontColor: std::get<TFontRef>(k.Target)(ctx).SetColor(r.Int(name, k.Def)); break;
        case TKeyType::FontStyle:
            std::get<TFontRef>(k.Target)(ctx).SetStyle(IntToFontStyle(r.Int(name, k.Def)));
            break;
        case TKeyType::List: LoadList(r, k, std::get<TListRef>(k.Target)(ctx)); break;
        case TKeyType::Records: std::get<TRecordsIO>(k.Target).Load(r); break;
    }
}

void SaveKey(TWriter& w, const TKey& k, void* ctx) {
    // Comes before the context is fetched or anything written, so a refused key leaves no trace in
    // the new file.
    if (k.SaveIf && !k.SaveIf()) return;
    if (k.Context) ctx = k.Context();
    const std::wstring& name = k.Name;
    switch (k.Type) {
        case TKeyType::Int: w.Int(name, GetInt(k.Target, ctx)); break;
        case TKeyType::Bool: w.Bool(name, GetBool(k.Target, ctx)); break;
        case TKeyType::Str: w.Str(name, std::get<TStrRef>(k.Target)(ctx)); break;
        case TKeyType::Float: w.Float(name, std::get<TFloatRef>(k.Target)(ctx)); break;
        case TKeyType::Pidl: w.Str(name, PidlString(std::get<TPidlRef>(k.Target)(ctx))); break;
        case TKeyType::Sort: w.Int(name, PackSort(std::get<TSortRef>(k.Target)(ctx))); break;
        case TKeyType::FontName: w.Str(name, std::get<TFontRef>(k.Target)(ctx).Name()); break;
        case TKeyType::FontSize: w.Int(name, std::get<TFontRef>(k.Target)(ctx).Size()); break;
        case TKeyType::FontColor: w.Int(name, std::get<TFontRef>(k.Target)(ctx).Color()); break;
        case TKeyType::FontStyle: w.Int(name, FontStyleToInt(std::get<TFontRef>(k.Target)(ctx).Style())); break;
        case TKeyType::List: {
            TStringList& list = std::get<TListRef>(k.Target)(ctx);
            // Mask histories are tidied here too, in the live list itself, so memory and file
            // agree after a save. The other kinds are written as they stand and tidied at the next
            // load.
            if (k.ListKind == TListKind::MaskHistory) NormalizeByKind(list, k.ListKind);
            WriteListItems(w, name.c_str(), k.Pattern, list);
            break;
        }
        case TKeyType::Records: std::get<TRecordsIO>(k.Target).Save(w); break;
    }
}

void LoadKeys(const TReader& r, const std::vector<TKey>& keys, void* ctx) {
    for (const TKey& k : keys) LoadKey(r, k, ctx);
}

void SaveKeys(TWriter& w, const std::vector<TKey>& keys, void* ctx) {
    for (const TKey& k : keys) SaveKey(w, k, ctx);
}

// The main table, section by section: the first pass takes every plain value (HistoryCount among
// them), the second the lists and records, which need it.
void LoadAll(TBKMIni& ini) {
    const std::vector<TKey>& keys = SettingsKeys();
    for (int pass = 0; pass < 2; ++pass) {
        size_t i = 0;
        while (i < keys.size()) {
            // A run of neighbouring rows with one section name shares one lookup and one reader.
            size_t end = i;
            while (end < keys.size() && keys[end].Section == keys[i].Section) ++end;
            // Needed before any row is read, since a section reader such as LoadDefinedFilters may
            // have left another name here.
            GSectionName = keys[i].Section;
            const int section = ini.FindSection(GSectionName);
            const TReader reader(ini, section);
            for (size_t j = i; j < end; ++j) {
                const bool late = keys[j].Type == TKeyType::List || keys[j].Type == TKeyType::Records;
                // Lists and records run only in the second pass, everything else only in the
                // first. Rows of a section that the file lacks are walked too, so they get their
                // defaults.
                if (late == (pass == 1)) LoadKey(reader, keys[j], nullptr);
            }
            i = end;
        }
    }
}

// False for a folder, and also when the attributes cannot be read for whatever reason.
bool FileExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(LongPathName(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// True if the folder is there already or could be made. The error code is dropped, as callers only
// choose another folder on failure.
bool MakeFolder(const std::wstring& folder) {
    if (FolderExists(folder)) return true;
    DWORD code = 0;
    return ForceFolders(folder, code);
}

}  // namespace

// ---------------------------------------------------------------- entry points

std::wstring SettingsDataFolder(const std::wstring& programPath) { return DataFolderIn(ProgramFolderOf(programPath)); }

// Prefers the documents folder; without one the logs go below the data folder, which itself may be
// the program folder.
std::wstring DefaultLogFolder(const std::wstring& programFolder) {
    if (!MyDocumentsFolder.empty()) return AppendPathDelim(MyDocumentsFolder) + L"ZANT\\Logs\\";
    return DataFolderIn(programFolder) + L"Logs\\";
}

// Accepts "D:\Logs" but not "D:Logs", which depends on the current folder of that drive. Only the
// form is tested, not whether the folder exists.
bool IsFullFolderPath(const std::wstring& path) {
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') return true;
    if (path.size() >= 5 && path[0] == L'\\' && path[1] == L'\\') {
        // \\server\share: both parts named.
        const size_t server = path.find(L'\\', 2);
        // For "\\srv\share" the separator is found at 5 and a letter follows, so it passes.
        // "\\srv" has no separator, and "\\srv\" names no share.
        return server != std::wstring::npos && server > 2 && server + 1 < path.size() && path[server + 1] != L'\\';
    }
    return false;
}

void ResolveLogFolder(const std::wstring& programPath) {
    // Trimmed again after the expansion, because a variable may hold blanks of its own or nothing
    // at all.
    std::wstring folder = TrimText(ExpandEnvText(TrimText(LogFolder)));
    // No folder (also a reference to nothing) is the default one: an empty path would pass for
    // the root of the current drive, and every log would then be refused. A path that is not a
    // full one ("Logs", an unknown "%NAME%") would put the logs wherever the program was started.
    if (folder.empty() || !IsFullFolderPath(folder)) folder = DefaultLogFolder(ProgramFolderOf(programPath));
    // Set before the folder is tried, so it keeps the chosen path if neither this folder nor the
    // fallback can be made.
    LogFolderInUse = folder;
    if (!MakeFolder(folder)) {
        // For this run only: the stored folder may be on a drive that is back next time.
        const std::wstring fallback = ProgramFolderOf(programPath) + L"Logs";
        if (MakeFolder(fallback)) LogFolderInUse = fallback;
    }
    // Comes last, when LogFolderInUse is final. DoRun may not exist yet at this point, though the
    // table walk does need it.
    if (DoRun) DoRun->RefreshSettings();
}

// Copies the values into the run, so later changes of these globals reach it only when this is
// called again. LogFolderInUse must have been resolved before.
void TakeJobSettings(TDoRun& run) {
    run.LogFolder = LogFolderInUse;
    run.ConfirmationsContainer = static_cast<uint32_t>(ConfirmationsContainer);
    run.DeleteToRecycleBin = (GeneralCheckContainer & 0x04) != 0;
    run.ContentCompare = (ComparisonRules & 0x20) != 0;
}

void LoadSettings(const std::wstring& programPath) {
    // Must precede LoadAll, because the defaults for the log and language folders start from it.
    GProgramFolder = ProgramFolderOf(programPath);
    const std::wstring dataFolder = SettingsDataFolder(programPath);
    std::wstring file = GProgramFolder + L"zant.ini";
    if (MakeFolder(dataFolder)) {
        file = dataFolder + L"zant.ini";
        // The file in the data folder wins. The one beside the program is read only when the data
        // folder has none; if neither exists, the data folder path stays and the load sees a first
        // start.
        if (!FileExists(file) && FileExists(GProgramFolder + L"zant.ini")) file = GProgramFolder + L"zant.ini";
    }
    SettingsFolder = ProgramFolderOf(file);

    TBKMIni ini;
    const DWORD read = ini.LoadFromFile(file);
    // A file that is not there is the first start; one that is there but was not read must not
    // be lost to the defaults at the next save.
    SettingsReadFailure = {};
    if (read != 0 && read != ERROR_FILE_NOT_FOUND && read != ERROR_PATH_NOT_FOUND) {
        // Remembers path and code for the messages and makes SaveSettings refuse from now on.
        SettingsReadFailure = {file, read};
        LogException(L"LoadSettings: " + file + L": " + SysErrorText(read));
    }
    try {
        // Also runs after a failed read, so that the globals get their defaults from whatever the
        // ini holds.
        LoadAll(ini);
    } catch (const std::exception& e) {
        // What was read so far stays; the rest keeps the values it had.
        LogException(L"LoadSettings: " + Utf8ToWide(e.what()));
    }
    if (LogSearchHistory.empty()) LogSearchHistory.push_back(L"folder");
    // Follows LoadAll and comes before the hook, so AfterLoad sees the switch in step with the
    // rules.
    ContentComparison = (ComparisonRules & 0x20) != 0;
    // Needs the LogFolder just loaded, so it cannot move above LoadAll.
    ResolveLogFolder(programPath);
    if (SettingsHooks.AfterLoad) SettingsHooks.AfterLoad();
}

bool SaveSettings(const std::wstring& programPath, TSettingsSaveError* error) {
    // Checked before anything else: while an unread file awaits a decision, no hook runs and no
    // global changes.
    if (!SettingsReadFailure.File.empty() && !SettingsReadFailure.ReplaceAgreed) {
        if (error) *error = {SettingsReadFailure.File, SettingsReadFailure.Code};
        return false;
    }
    GProgramFolder = ProgramFolderOf(programPath);
    // Runs before the switch is folded into the rules and before the walk, so values it puts into
    // the globals are still written.
    if (SettingsHooks.BeforeSave) SettingsHooks.BeforeSave();
    // Only bit 0x20 changes: 91 becomes 123 when the switch is on, and 123 goes back to 91 when it
    // is off.
    ComparisonRules = ContentComparison ? (ComparisonRules | 0x20) : (ComparisonRules & ~0x20);

    const std::wstring dataFolder = SettingsDataFolder(programPath);
    // A file first read from the program folder is therefore written to the data folder when that
    // can be made, and the next load finds it there.
    const std::wstring file = (MakeFolder(dataFolder) ? dataFolder : GProgramFolder) + L"zant.ini";

    // Starts empty and not from the old file, so keys and sections that the table does not know
    // are not carried over.
    TBKMIni ini;
    TWriter w(ini);
    GSectionName.clear();
    DWORD failure = 0;
    const std::vector<TKey>& keys = SettingsKeys();
    size_t i = 0;
    // The row index runs on from block to block, so each row is visited once. After a failure the
    // rest of the block is skipped and the next block is still tried, which lets every failing
    // part leave its own log line.
    for (size_t b = 0; b < std::size(SaveBlocks); ++b) {
        const wchar_t* next = b + 1 < std::size(SaveBlocks) ? SaveBlocks[b + 1].FirstSection : nullptr;
        try {
            for (; i < keys.size() && !(next && keys[i].Section == next); ++i) {
                w.Section(keys[i].Section);
                SaveKey(w, keys[i], nullptr);
            }
        } catch (const std::exception& e) {
            LogException(SaveBlocks[b].LogText);
            // The first failure is the one reported; later ones are only logged.
            if (!failure) failure = dynamic_cast<const std::bad_alloc*>(&e) ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_DATA;
            while (i < keys.size() && !(next && keys[i].Section == next)) ++i;
        }
    }
    if (!failure) {
        // Reached only when all blocks were collected, so a half-filled table never replaces the
        // file on disk. Items the ini refused are logged by name, whatever the result of the
        // write.
        failure = ini.SaveToFile(file);
        for (const TBKMIni::TRefusedItem& item : ini.RefusedItems())
            LogException(L"SaveSettings: [" + item.Section + L"] " + item.Key + L" is too long for the file");
        if (failure) LogException(L"SaveSettings: " + file + L": " + SysErrorText(failure));
    }
    // The caller may pass no error record; the result alone then tells of the failure.
    if (failure && error) *error = {file, failure};
    // The file the program could not read is replaced now: from here on the file is the run's own.
    if (!failure) SettingsReadFailure = {};
    return failure == 0;
}

// Saves with the user in the loop: asks before replacing an unread file, and shows a message when
// the save fails. False means either that the user declined or that nothing was written.
bool SaveSettingsAndReport(HWND owner, const std::wstring& programPath) {
    if (!SettingsReadFailure.File.empty() && !SettingsReadFailure.ReplaceAgreed) {
        // The second button, No, is the default, so a hasty Enter keeps the unread file.
        const int answer = ShowMessageBox(owner, FormatLang(Lang(TLang::s_SettingsReplace), {SettingsReadFailure.File}),
                                          Lang(TLang::s_SettingsReplaceCaption),
                                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer != IDYES) return false;
        // Stays set if the save then fails, so the question does not come again until the next
        // load resets the record.
        SettingsReadFailure.ReplaceAgreed = true;
    }
    TSettingsSaveError error;
    // SaveSettings fills error on every path that returns false, so the message below has a path
    // and a code to show.
    if (SaveSettings(programPath, &error)) return true;
    ShowMessageBox(owner,
                   Lang(TLang::v200_msgUnableCreateFile) + L"\r\n\r\n" + error.File + L"\r\n\r\n" +
                       Lang(TLang::v200_msgDueToReason) + L"\r\n" + SysErrorText(error.Code),
                   Lang(TLang::v200_cptFailedCreateFile), MB_OK | MB_ICONWARNING);
    return false;
}

// Does nothing after a normal load. It only informs and leaves SettingsReadFailure as it is, so
// the question before the first save still comes.
void TellSettingsReadFailure(HWND owner) {
    if (SettingsReadFailure.File.empty()) return;
    ShowMessageBox(owner,
                   FormatLang(Lang(TLang::s_SettingsUnread), {SettingsReadFailure.File, SysErrorText(SettingsReadFailure.Code)}),
                   Lang(TLang::s_SettingsUnreadCaption), MB_OK | MB_ICONWARNING);
}
