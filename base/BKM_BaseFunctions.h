// Small stateless helpers used everywhere: paths and the long-path rule, texts, thousands
// formatting, ordinal buffer comparisons, folder tests and creation, Windows error texts,
// date-time values, and the file and folder filters with their mask matcher.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- Text conversions (the one place where UTF-16 meets 8-bit text) ----
std::string WideToUtf8(const std::wstring& s);
std::wstring Utf8ToWide(const std::string& s);
std::wstring Utf8BufToWide(const char* p, size_t n);
std::string WideToAnsi(const std::wstring& s, UINT codePage = CP_ACP);
std::wstring AnsiToWide(const std::string& s, UINT codePage = CP_ACP);
std::wstring AnsiBufToWide(const char* p, size_t n, UINT codePage = CP_ACP);

// ---- Path helpers ----
// Length in bytes (twice the character count); records store name lengths in bytes.
uint32_t WideStrByteLen(const wchar_t* s);
std::wstring AppendPathDelim(const std::wstring& path);
std::wstring StripPathDelim(const std::wstring& path);
std::wstring ExtractLastDirName(const std::wstring& path);
std::wstring StripFileExt(const std::wstring& name);
std::wstring InsertBeforeExt(const std::wstring& name, const std::wstring& text);
// Puts "\\?\" (or "\\?\UNC" for a network path) in front of a path of 249 or more characters.
std::wstring LongPathName(const std::wstring& path);
bool FolderExists(const std::wstring& path);
bool PathExists(const std::wstring& path);
bool ForceFolders(const std::wstring& path, DWORD& code);
bool RemoveFolder(const std::wstring& path, DWORD& code);
// Paths shorter than these go to the recycle bin, longer ones are deleted directly; the folder
// tree's own delete allows one character more.
constexpr size_t kRecycleBinPathLimit = 248;
constexpr size_t kTreeRecycleBinPathLimit = 249;
// Sends a file or a folder to the recycle bin without any window of the shell. False, with the
// last error set (never to 0), when the shell refused or gave up or the path is still there.
bool RecycleBinDelete(const std::wstring& path);
std::wstring GetSpecialFolderPath(int csidl);
// The whole file name of a module (null: the program), however long its folder; empty when the
// system gives none.
std::wstring ModuleFileName(HMODULE module = nullptr);
// The folder of the program's file, with its trailing backslash.
std::wstring ModuleFolder();
// Test seam: the call ModuleFileName makes.
extern DWORD(WINAPI* ModuleFileNameCall)(HMODULE, LPWSTR, DWORD);
std::wstring ExpandEnvText(const std::wstring& text);

// Suppresses the system's critical-error boxes on this thread for the guard's lifetime.
class TErrorModeGuard {
public:
    TErrorModeGuard();
    ~TErrorModeGuard();
    TErrorModeGuard(const TErrorModeGuard&) = delete;
    TErrorModeGuard& operator=(const TErrorModeGuard&) = delete;
private:
    DWORD FOld = 0;
    bool FSet = false;
};

// ---- Text helpers ----
std::wstring UpperCopy(const std::wstring& text);
// The same, in the text itself.
void UpperInPlace(std::wstring& text);
void UpperInPlace(wchar_t* text, size_t length);
// True when every unit is below 0x80.
bool IsAsciiText(const wchar_t* text, size_t length);
std::string TrimAnsiText(const std::string& text);
// Advances p over leading bytes up to 32 and returns the count without trailing ones.
size_t TrimByteRun(const char*& p, size_t count);
std::wstring TrimText(const std::wstring& text);
std::wstring RemoveLineBreaks(const std::wstring& text);
// 1-based position of the last occurrence (overlaps count); 0 when absent.
size_t LastPos(const std::wstring& sub, const std::wstring& text);
// Quotes the text when it holds any character of listSeparator ("," when that is empty).
std::wstring QuoteIfNeeded(const std::wstring& text, const std::wstring& listSeparator);
std::wstring ReplaceBadFileChars(const std::wstring& text, wchar_t ch);
std::wstring NowFileNameText();
std::wstring FileNameTextOf(const SYSTEMTIME& local);

// The program's own temporary files. Each writer names its file in a shape that a person's file
// cannot plausibly have, so that one left by a killed run is known for what it is:
//   a safe copy's, in the target folder:  ~tmp~<process>_<number>.tmp  (lower-case hex)
//   a log's, in the log folder:           ~$file_<stamp>_full or _error, perhaps with " (<n>)"
//   the remove-empty log's:               ~$tempfileEmpty<hex>_<hex>.tmp
//   a report's, beside the report:        <name>.~zant<hex>.tmp
//   the settings file's, beside it:       <name>.~<hex>_<hex>.tmp
std::wstring SafeCopyTempName(DWORD processId, uint32_t number);
bool IsProgramTempName(const wchar_t* name);
// The process that wrote a safe copy's temporary file of this name; 0 for any other name.
DWORD SafeCopyTempWriter(const wchar_t* name);
// A process of this id runs, may be this program and was started before madeAt (one that cannot
// be looked at counts as such): it may be the writer of a temporary file made then.
bool ProgramMayRun(DWORD processId, const FILETIME& madeAt);
// History-list normaliser: de-duplicates by the trimmed, upper-cased text without one trailing
// ignoreTrailing (none when empty), keeps the first occurrence, then cuts the list to maxCount.
void NormalizeStrList(std::vector<std::wstring>& list, std::optional<wchar_t> ignoreTrailing, int maxCount);
std::wstring SysErrorText(DWORD code);
FILETIME LocalToUtcFileTime(const SYSTEMTIME& local);
bool GetWorkingSetKB(uint32_t& currentKB, uint32_t& peakKB);

// ---- Ordinal comparisons; lengths in bytes ----
int CompareWideBuf(const wchar_t* a, const wchar_t* b, uint32_t lenA, uint32_t lenB);
// As CompareWideBuf, but a backslash sorts before every other unit, so a folder's contents
// follow the folder directly.
int ComparePathBuf(const wchar_t* a, const wchar_t* b, uint32_t lenA, uint32_t lenB);

// ---- Number helpers; the separator is always the caller's ----
std::wstring FormatThousands(uint32_t count, const std::wstring& sep = L",");
std::wstring FormatInt64Thousands(int64_t value, const std::wstring& sep = L",");
// value, or when it is 0 the unsigned combination high * 2^32 + low. Values of a billion and
// more put a blank, not a separator, after the billions: "12,345 678,901,234".
std::wstring FormatBigThousands(uint32_t high, uint32_t low, int64_t value, const std::wstring& sep = L",");
// Digits grouped by three with sep; an empty sep gives the plain digits.
std::wstring FormatInt64Sep(int64_t value, const std::wstring& sep);

// ---- Date-time values: days since 1899-12-30 as a double, the fraction the time of day ----
// False for values outside what a SYSTEMTIME can hold (before 1601, NaN...).
bool DateTimeToSystemTime(double dateTime, SYSTEMTIME& st);
double SystemTimeToDateTime(const SYSTEMTIME& st);
double NowDateTime();

// ---- File and folder filters, mask matching ----
// Masks: ';' separates the masks of a list, '*' stands for any run of characters (also none),
// '?' for exactly one; the match ignores case and covers the whole name.

// One stretch of a mask between stars: literal characters and '?', upper-cased.
struct TSubPartItem {
    std::wstring Text;
    bool Anchored = false;  // begins at the start of the name (no '*' before it)
    bool AtEnd = false;     // ends at the end of the name (no '*' after it)
};

// One compiled mask of a list.
struct TPartFilterItem {
    std::wstring Mask;  // trimmed and upper-cased
    std::vector<TSubPartItem> Tokens;
    size_t MinLength = 0;   // characters a matching name has at least
    bool MatchAll = false;  // "*", "*.*" and the like: the list answers the caller's default
};

using TMaskList = std::vector<TPartFilterItem>;

class TFileSpecProcessor {
public:
    static constexpr wchar_t Separator = L';';
    static constexpr wchar_t AnyRun = L'*';
    static constexpr wchar_t OneChar = L'?';

    TFileSpecProcessor() = default;
    explicit TFileSpecProcessor(const std::wstring& maskList) { SetSpec(maskList); }

    void SetSpec(const std::wstring& maskList);
    void Clear();
    // An empty list, or one with a match-all part, answers def.
    bool Matches(std::wstring_view name, bool def) const;
    // For names already upper-cased with UpperCopy.
    bool MatchesUpper(std::wstring_view upperName, bool def) const;
    bool AnswersDefault() const { return FParts.empty() || FMatchAll; }
    const TMaskList& Parts() const { return FParts; }

    // The compiled form, shared with the holders of plain mask lists.
    // Appends one part per non-empty mask of the list; the list is not emptied first.
    static void CompileList(const std::wstring& maskList, TMaskList& parts);
    // mask: one trimmed, upper-cased mask.
    static void CompilePart(const std::wstring& mask, TPartFilterItem& part);
    static bool MatchList(const TMaskList& parts, std::wstring_view name, bool def);
    static bool MatchListUpper(const TMaskList& parts, std::wstring_view upperName, bool def);

private:
    static bool PartMatches(const TPartFilterItem& part, std::wstring_view upperName);

    TMaskList FParts;
    bool FMatchAll = false;
};

// A named list of folder masks.
class TFolderFilter {
public:
    std::wstring Name;

    void Assign(const TFolderFilter& other) { *this = other; }
    void AddMask(const std::wstring& mask) { FMasks.push_back(mask); }
    void DeleteMask(int index);
    void Clear();
    int MaskCount() const { return static_cast<int>(FMasks.size()); }
    // Empty when the index is out of range.
    std::wstring GetMask(int index) const;
    // The first mask equal to text without regard to case; -1 when none.
    int IndexOfMask(const std::wstring& text) const;
    const std::vector<std::wstring>& Masks() const { return FMasks; }
    // Drops blank masks, sorts by the upper-cased text and removes neighbours that are equal
    // after trimming (case counts). Masks keep their own text.
    void Normalize();

private:
    std::vector<std::wstring> FMasks;
};

// Date modes (last-write time t) and size modes (size s); bounds inclusive.
enum : int32_t {
    dpOnOrBefore = 0, dpOnOrAfter = 1, dpBetween = 2, dpOutside = 3,  // t <= A, t >= A, A..B, t <= A or t >= B
    spAtLeast = 0, spAtMost = 1, spBetween = 2, spOutside = 3,        // s >= A, s <= A, A..B, s <= A or s >= B
};

// A named file filter: include and exclude mask lists plus date, size and attribute conditions.
// Every field is stored in the settings file.
struct TFileFilter {
    std::wstring Name;
    std::wstring Include = L"*.*";
    std::wstring Exclude;
    bool bUseExclude = false;
    bool bUseDate = false;
    bool bUseSize = false;
    bool bUseAttr = false;
    double DateTimeA = NowDateTime();  // local time
    double DateTimeB = DateTimeA;
    int32_t DatePos = dpOnOrBefore;
    int32_t SizeA = 0;
    int32_t SizeB = 0;
    int32_t SizeDegreeA = 0;  // unit of SizeA: 0 bytes, 1 KB, 2 MB, 3 GB
    int32_t SizeDegreeB = 0;
    int32_t SizePos = spAtLeast;
    uint32_t Attr_IncMask = 0;  // bits that must all be set
    uint32_t Attr_ExcMask = 0;  // bits that must all be clear

    void Assign(const TFileFilter& other) { *this = other; }
};

// The date, size and attribute conditions of a file filter, prepared for testing many files.
class TFilterExtProcessor {
public:
    void LoadFrom(const TFileFilter& filter);
    bool Active() const { return FUseDate || FUseSize || FUseAttr; }
    // Each active condition must hold: attributes, then size, then date.
    bool Matches(DWORD attributes, const FILETIME& lastWriteUtc, uint64_t size) const;

private:
    void Prepare(const TFileFilter& filter);

    bool FUseDate = false, FUseSize = false, FUseAttr = false;
    int32_t FDatePos = 0, FSizePos = 0;
    uint32_t FAttrInc = 0, FAttrExc = 0;
    uint64_t FDateA = 0, FDateB = 0;  // UTC file times
    int64_t FSizeA = 0, FSizeB = 0;   // bytes
};
