// Small stateless helpers used everywhere: paths and the long-path rule, texts, thousands
// formatting, ordinal buffer comparisons, folder tests and creation, Windows error texts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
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
std::wstring GetSpecialFolderPath(int csidl);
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
