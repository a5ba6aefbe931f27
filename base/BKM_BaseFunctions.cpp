/*
 * Wraps Windows calls and text work in plain functions: conversion between UTF-16 and 8-bit text,
 * paths and folders, temporary file names, comparisons and number formatting. The public
 * conversions end in MultiToWide or WideToMulti, and the number formats are built on GroupDigits.
 * Folder tests and changes send their path through LongPathName; the recycle bin call takes it as
 * it stands. SafeCopyTempName writes a name shape that IsProgramTempName and SafeCopyTempWriter
 * read back, so the three must change together. Failures come back as an empty text, false or a
 * Windows code. Apart from two function pointers nothing is kept between calls.
 */
#include "base/BKM_BaseFunctions.h"

#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <string_view>

// ---------------------------------------------------------------- conversions

// Settings, languages and logs are nearly all ASCII: such a text is copied unit by unit, which
// costs a fraction of the system's conversion.
static bool IsAscii(const char* p, size_t n) {
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass as ASCII.
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    return true;
}

bool IsAsciiText(const wchar_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

static std::wstring MultiToWide(const char* p, size_t n, UINT cp) {
    // With no bytes p is not touched, so a null pointer with a count of 0 is fine here.
    if (n == 0) return {};
    if (cp == CP_UTF8 && IsAscii(p, n)) return std::wstring(p, p + n);
    std::wstring out;
    // Convert in slices that fit an int, so any size works.
    const size_t slice = 1u << 30;
    size_t done = 0;
    while (done < n) {
        size_t len = std::min(slice, n - done);
        // Do not split a UTF-8 sequence between two slices.
        if (cp == CP_UTF8 && done + len < n)
            while (len > 0 && (static_cast<unsigned char>(p[done + len]) & 0xC0) == 0x80) --len;
        // The first call only asks for the number of units, the second writes them behind what
        // earlier slices produced. A slice that yields nothing is skipped and the loop goes on.
        int need = MultiByteToWideChar(cp, 0, p + done, static_cast<int>(len), nullptr, 0);
        if (need > 0) {
            size_t at = out.size();
            out.resize(at + need);
            MultiByteToWideChar(cp, 0, p + done, static_cast<int>(len), out.data() + at, need);
        }
        done += len;
    }
    return out;
}

static std::string WideToMulti(const std::wstring& s, UINT cp) {
    if (s.empty()) return {};
    // Narrowing unit by unit is right only because every unit is below 0x80, where UTF-8 has the
    // same single byte.
    if (cp == CP_UTF8 && IsAsciiText(s.data(), s.size())) {
        std::string out(s.size(), '\0');
        std::transform(s.begin(), s.end(), out.begin(), [](wchar_t c) { return static_cast<char>(c); });
        return out;
    }
    int need = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    if (need <= 0) return {};
    std::string out(need, '\0');
    WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), out.data(), need, nullptr, nullptr);
    return out;
}

// These six differ only in the code page and in how the text is handed over. The Buf forms take a
// pointer and a count, so they need no closing NUL, and NULs inside the text are converted like
// other characters.
std::string WideToUtf8(const std::wstring& s) { return WideToMulti(s, CP_UTF8); }
std::wstring Utf8ToWide(const std::string& s) { return MultiToWide(s.data(), s.size(), CP_UTF8); }
std::wstring Utf8BufToWide(const char* p, size_t n) { return MultiToWide(p, n, CP_UTF8); }
std::string WideToAnsi(const std::wstring& s, UINT codePage) { return WideToMulti(s, codePage); }
std::wstring AnsiToWide(const std::string& s, UINT codePage) { return MultiToWide(s.data(), s.size(), codePage); }
std::wstring AnsiBufToWide(const char* p, size_t n, UINT codePage) { return MultiToWide(p, n, codePage); }

// ---------------------------------------------------------------- paths

uint32_t WideStrByteLen(const wchar_t* s) {
    // Null counts as an empty text. The result is in the unit that CompareWideBuf and
    // ComparePathBuf expect, which halve it again.
    return s ? static_cast<uint32_t>(wcslen(s) * sizeof(wchar_t)) : 0;
}

// An empty path becomes a lone backslash, the root of the current drive, so FolderExists and
// RemoveFolder turn an empty path away before they call this.
std::wstring AppendPathDelim(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') return path;
    return path + L'\\';
}

// Drops one backslash at most, and a drive root is no exception: "C:\" becomes "C:".
std::wstring StripPathDelim(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
    return path;
}

std::wstring TrimText(const std::wstring& text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] <= L' ') ++b;
    while (e > b && text[e - 1] <= L' ') --e;
    // For a text of blanks only, b has reached e and the result is empty.
    return text.substr(b, e - b);
}

std::wstring ExtractLastDirName(const std::wstring& path) {
    // Trimmed, one trailing backslash dropped, the part after the last one: a single copy.
    std::wstring_view p(path);
    while (!p.empty() && p.front() <= L' ') p.remove_prefix(1);
    while (!p.empty() && p.back() <= L' ') p.remove_suffix(1);
    if (!p.empty() && p.back() == L'\\') p.remove_suffix(1);
    const size_t at = p.rfind(L'\\');
    return std::wstring(at == std::wstring_view::npos ? p : p.substr(at + 1));
}

std::wstring StripFileExt(const std::wstring& name) {
    size_t at = name.rfind(L'.');
    // A dot in first place is part of the name, not the start of an extension: ".cfg" stays whole,
    // while "a.tar.gz" becomes "a.tar". Unlike InsertBeforeExt this does not look for folders, so
    // it expects a bare name.
    if (at == std::wstring::npos || at == 0) return name;
    return name.substr(0, at);
}

std::wstring InsertBeforeExt(const std::wstring& name, const std::wstring& text) {
    size_t delim = name.find_last_of(L"\\/:");
    size_t dot = name.rfind(L'.');
    // A dot before the last delimiter belongs to a folder. With "_x", "C:\a.b\c" becomes
    // "C:\a.b\c_x", while "C:\a\b.txt" becomes "C:\a\b_x.txt".
    if (dot == std::wstring::npos || (delim != std::wstring::npos && dot < delim)) return name + text;
    return name.substr(0, dot) + text + name.substr(dot);
}

std::wstring LongPathName(const std::wstring& path) {
    if (path.size() < 249) return path;
    // Only the first of the two leading backslashes goes, as the second one separates "UNC" from
    // the server name. Windows does not normalise a prefixed path, so a long path must come in
    // absolute, with backslashes and without "." or ".." parts.
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') return L"\\\\?\\UNC" + path.substr(1);
    return L"\\\\?\\" + path;
}

TErrorModeGuard::TErrorModeGuard() {
    FSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &FOld) != FALSE;
}

TErrorModeGuard::~TErrorModeGuard() {
    // The old mode is put back only if the constructor really changed it; otherwise FOld would
    // still be its initial 0 and not the thread's mode.
    if (FSet) SetThreadErrorMode(FOld, nullptr);
}

static DWORD AttributesOf(const std::wstring& path) {
    // The guard keeps a drive without a medium from raising a system message box during a mere
    // test.
    TErrorModeGuard guard;
    return GetFileAttributesW(LongPathName(path).c_str());
}

bool FolderExists(const std::wstring& path) {
    if (path.empty()) return false;
    // The backslash makes "C:" mean the root of the drive; without it Windows takes the drive's
    // current folder.
    DWORD a = AttributesOf(AppendPathDelim(path));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::wstring& path) {
    if (path.empty()) return false;
    return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool ForceFolders(const std::wstring& path, DWORD& code) {
    code = 0;
    bool ok = true;
    // The closing backslash lets the loop find the last folder like the others: "C:\a\b" is tried
    // as "C:\", "C:\a\" and "C:\a\b\".
    std::wstring rest = AppendPathDelim(path);
    std::wstring built;
    size_t pos = 0;
    while (true) {
        // After the last part pos equals the length of rest, which compare still accepts; the
        // search below then finds nothing and the loop ends.
        if (rest.compare(pos, 2, L"\\\\") == 0) {
            // A network path: the server name is no folder to create.
            size_t end = rest.find(L'\\', pos + 2);
            if (end == std::wstring::npos) break;
            built += L"\\\\" + rest.substr(pos + 2, end + 1 - (pos + 2));
            pos = end + 1;
            continue;
        }
        size_t end = rest.find(L'\\', pos);
        if (end == std::wstring::npos) break;
        built += rest.substr(pos, end + 1 - pos);
        pos = end + 1;
        if (AttributesOf(built) != INVALID_FILE_ATTRIBUTES) continue;
        // A failure does not stop the walk: deeper levels are still tried, the result stays false
        // and code holds the last failure. Only a name that already exists, though its attributes
        // could not be read, ends the loop at once.
        if (!CreateDirectoryW(LongPathName(built).c_str(), nullptr)) {
            ok = false;
            code = GetLastError();
            if (code == ERROR_ALREADY_EXISTS) {
                code = ERROR_FILE_EXISTS;
                break;
            }
        }
    }
    return ok;
}

bool RemoveFolder(const std::wstring& path, DWORD& code) {
    code = 0;
    if (path.empty()) return false;
    std::wstring p = LongPathName(AppendPathDelim(path));
    // The attributes are read before they are changed, so that they can be put back. Clearing them
    // comes before the removal because Windows refuses to remove a read-only folder.
    DWORD old = GetFileAttributesW(p.c_str());
    if (!SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        code = GetLastError();
        return false;
    }
    if (!RemoveDirectoryW(p.c_str())) {
        // The error is taken before the attributes are restored, since that call may overwrite it.
        code = GetLastError();
        // Leave a folder that stays exactly as it was.
        if (old != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(p.c_str(), old);
        return false;
    }
    return true;
}

namespace {

// SHFileOperationW answers most failures with the shell's old DE_ codes, which mean other things
// as Windows codes, and some with a Windows code: the nearest Windows code of each.
DWORD ShellDeleteCode(int rc) {
    switch (rc) {
        case 0x75: return ERROR_CANCELLED;                         // DE_OPCANCELLED
        case 0x79: case 0x81: return ERROR_FILENAME_EXCED_RANGE;  // DE_PATHTOODEEP, DE_FILENAMETOOLONG
        case 0x7C: return ERROR_FILE_NOT_FOUND;                    // DE_INVALIDFILES
        case 0x402: return ERROR_PATH_NOT_FOUND;                   // unknown, mostly a path that is not there
        default: break;
    }
    // The single cases above must come first, as most of them lie inside this range too. What
    // remains is passed on as a Windows code: 0x78 becomes ERROR_ACCESS_DENIED here, while 0x20
    // stays 32, a sharing violation.
    if ((rc >= 0x71 && rc <= 0x88) || rc == 0xB7 || rc >= 0x10000) return ERROR_ACCESS_DENIED;
    return static_cast<DWORD>(rc);
}

// By its exact name: where names may differ only in letter case, a lookup also finds the other one.
bool StillListed(const std::wstring& path) {
    // FindFirstFileW fails on a name with a trailing backslash, so a folder's path has to lose it
    // first.
    const std::wstring p = StripPathDelim(path);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(LongPathName(p).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    const size_t slash = p.find_last_of(L'\\');
    return p.compare(slash == std::wstring::npos ? 0 : slash + 1, std::wstring::npos, fd.cFileName) == 0;
}

}  // namespace

bool RecycleBinDelete(const std::wstring& path) {
    std::wstring from = path;
    from.push_back(L'\0');  // the list ends with two NULs; c_str adds the second
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;
    // With the shell's windows off, the outcome shows only in rc, in the abort flag and in whether
    // the path is still there. They are checked in that order, and each failing branch gives a
    // code other than 0.
    const int rc = SHFileOperationW(&op);
    DWORD code = 0;
    if (rc != 0) code = ShellDeleteCode(rc);
    else if (op.fAnyOperationsAborted) code = ERROR_CANCELLED;
    else if (StillListed(path)) code = ERROR_ACCESS_DENIED;  // reported as done, but not done
    if (code == 0) return true;
    SetLastError(code);
    return false;
}

std::wstring GetSpecialFolderPath(int csidl) {
    wchar_t buf[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buf, csidl, FALSE)) return {};
    return buf;
}

DWORD(WINAPI* ModuleFileNameCall)(HMODULE, LPWSTR, DWORD) = &GetModuleFileNameW;

std::wstring ModuleFileName(HMODULE module) {
    // A name that fills the buffer was cut: the buffer grows until the whole name fits, up to the
    // longest path the system has.
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ModuleFileNameCall(module, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        // The sizes run 260, 520, 1040 and so on up to 33280, the first above the limit. If even
        // that one is filled, the answer is empty and not a cut name.
        if (buf.size() > 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

std::wstring ModuleFolder() {
    const std::wstring path = ModuleFileName();
    const size_t slash = path.find_last_of(L'\\');
    // When the module name could not be read this is empty, so a caller that adds a file name gets
    // a relative one.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring ExpandEnvText(const std::wstring& text) {
    // Nothing to expand: no call and no buffer (basket and group pairs are expanded by the hundred).
    if (text.find(L'%') == std::wstring::npos) return text;
    std::wstring buf(2000, L'\0');
    // Grow when the expansion needs more than the usual buffer instead of returning garbage.
    for (int tries = 0; tries < 4; ++tries) {
        // The count includes the closing NUL, both when the text fitted and when it says how much
        // room is needed; hence the n - 1 below. The environment can change between two calls, so
        // a second try may need more room again. If no try succeeds, the text comes back
        // unexpanded.
        DWORD n = ExpandEnvironmentStringsW(text.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return text;
        if (n <= buf.size()) {
            buf.resize(n - 1);
            return buf;
        }
        buf.assign(n, L'\0');
    }
    return text;
}

// ---------------------------------------------------------------- texts

void UpperInPlace(wchar_t* text, size_t length) {
    // The quick way changes a to z only. One unit beyond ASCII sends the whole text through the
    // system's call, which works unit by unit and so keeps the length.
    if (IsAsciiText(text, length)) {
        for (size_t i = 0; i < length; ++i)
            if (text[i] >= L'a' && text[i] <= L'z') text[i] = static_cast<wchar_t>(text[i] - (L'a' - L'A'));
    } else {
        CharUpperBuffW(text, static_cast<DWORD>(length));
    }
}

void UpperInPlace(std::wstring& text) { UpperInPlace(text.data(), text.size()); }

std::wstring UpperCopy(const std::wstring& text) {
    std::wstring out = text;
    UpperInPlace(out);
    return out;
}

std::string TrimAnsiText(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) < 33) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) < 33) --e;
    return text.substr(b, e - b);
}

// Works on the caller's own pointer and copies nothing: p moves past the leading blanks and the
// returned count belongs to the new p. The unsigned cast keeps bytes from 0x80 up from being taken
// for blanks.
size_t TrimByteRun(const char*& p, size_t count) {
    while (count > 0 && static_cast<unsigned char>(*p) <= 32) {
        ++p;
        --count;
    }
    while (count > 0 && static_cast<unsigned char>(p[count - 1]) <= 32) --count;
    return count;
}

std::wstring RemoveLineBreaks(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (c != L'\r' && c != L'\n') out += c;
    return out;
}

size_t LastPos(const std::wstring& sub, const std::wstring& text) {
    // An empty sub has to be caught here, because rfind would report it as found at the end of the
    // text.
    if (sub.empty() || sub.size() > text.size()) return 0;
    size_t at = text.rfind(sub);
    return at == std::wstring::npos ? 0 : at + 1;
}

std::wstring QuoteIfNeeded(const std::wstring& text, const std::wstring& listSeparator) {
    // The reference holds a temporary in both cases, which lives as long as the reference does.
    // Each character of the separator counts by itself: with "; " a text that holds only a blank
    // is quoted as well.
    const std::wstring& sep = listSeparator.empty() ? std::wstring(L",") : listSeparator;
    if (text.find_first_of(sep) == std::wstring::npos) return text;
    return L"\"" + text + L"\"";
}

std::wstring ReplaceBadFileChars(const std::wstring& text, wchar_t ch) {
    std::wstring out = text;
    // wcschr also finds the closing NUL of its list, so a NUL inside the text needs the second
    // test to stay as it is.
    for (wchar_t& c : out)
        if (wcschr(L"\\/:*?\"<>|", c) && c != 0) c = ch;
    return out;
}

std::wstring FileNameTextOf(const SYSTEMTIME& local) {
    wchar_t date[128] = {}, time[128] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, 0, &local, L"MMMM d, yyyy", date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &local, nullptr, time, 128);
    // The colons of the time are not allowed in a file name, so "3:07:09 PM" ends up as "3-07-09
    // PM".
    return ReplaceBadFileChars(std::wstring(date) + L" at " + time, L'-');
}

std::wstring NowFileNameText() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return FileNameTextOf(st);
}

// ---------------------------------------------------------------- temporary files

namespace {

bool IsLowerHex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); }

// Reads hex digits from p up to end; the count, 0 when none or more than a 32-bit number takes.
size_t HexRun(const wchar_t* p, const wchar_t* end) {
    size_t n = 0;
    while (p + n < end && IsLowerHex(p[n])) ++n;
    // More than eight digits are refused as a whole instead of cut, so a longer number can never
    // match by its first part.
    return n <= 8 ? n : 0;
}

// "<hex>_<hex>" exactly from p to end.
bool IsHexPair(const wchar_t* p, const wchar_t* end) {
    // For "1a4_2f" the first run is 3 long, the underscore follows, the second run is 2 long, and
    // 3 + 1 + 2 reaches the end. Anything left over, such as a third part, fails the last test.
    const size_t a = HexRun(p, end);
    if (a == 0 || p + a >= end || p[a] != L'_') return false;
    const size_t b = HexRun(p + a + 1, end);
    return b > 0 && p + a + 1 + b == end;
}

bool StartsWith(const wchar_t* p, const wchar_t* end, std::wstring_view prefix) {
    return static_cast<size_t>(end - p) >= prefix.size() && std::wstring_view(p, prefix.size()) == prefix;
}

bool EndsWith(const wchar_t* p, const wchar_t* end, std::wstring_view suffix) {
    return static_cast<size_t>(end - p) >= suffix.size() && std::wstring_view(end - suffix.size(), suffix.size()) == suffix;
}

constexpr std::wstring_view kSafeCopyPrefix = L"~tmp~";
constexpr std::wstring_view kRemoveEmptyPrefix = L"~$tempfileEmpty";
constexpr std::wstring_view kTmp = L".tmp";

bool IsLogTempName(const wchar_t* p, const wchar_t* end) {
    if (!StartsWith(p, end, L"~$file_")) return false;
    if (end > p && end[-1] == L')') {  // " (<n>)" of a second try
        const wchar_t* q = end - 1;
        while (q > p && q[-1] >= L'0' && q[-1] <= L'9') --q;
        // For "_full (2)" q stops at the 2, with the bracket and the blank before it, and end
        // moves back to just behind "_full". The length test comes before the look at q[-1] and
        // q[-2], so nothing is read before the start of the name.
        if (q == end - 1 || q - p < 2 || q[-1] != L'(' || q[-2] != L' ') return false;
        end = q - 2;
    }
    return EndsWith(p, end, L"_full") || EndsWith(p, end, L"_error");
}

}  // namespace

std::wstring SafeCopyTempName(DWORD processId, uint32_t number) {
    wchar_t buf[48];
    // Process 420 and number 47 give "~tmp~1a4_2f.tmp". The digits must stay lower-case, as
    // IsHexPair accepts no others. The longest result has 26 characters, well within the buffer.
    swprintf(buf, 48, L"~tmp~%lx_%x.tmp", static_cast<unsigned long>(processId), number);
    return buf;
}

bool IsProgramTempName(const wchar_t* name) {
    const wchar_t* end = name + wcslen(name);
    if (name[0] == L'~') {
        if (StartsWith(name, end, kSafeCopyPrefix))
            return EndsWith(name, end, kTmp) && IsHexPair(name + kSafeCopyPrefix.size(), end - kTmp.size());
        if (StartsWith(name, end, kRemoveEmptyPrefix))
            return EndsWith(name, end, kTmp) && IsHexPair(name + kRemoveEmptyPrefix.size(), end - kTmp.size());
        return IsLogTempName(name, end);
    }
    if (!EndsWith(name, end, kTmp)) return false;
    // "<name>.~zant<hex>.tmp" or "<name>.~<hex>_<hex>.tmp"
    const wchar_t* stop = end - kTmp.size();
    // The name is read backwards from ".tmp", since the part in front of the mark can be anything.
    // The t of "zant" is no hex digit, so the scan stops right behind the mark.
    const wchar_t* hex = stop;
    while (hex > name && IsLowerHex(hex[-1])) --hex;
    if (hex == stop || stop - hex > 8) return false;
    if (hex - name > 6 && std::wstring_view(hex - 6, 6) == L".~zant") return true;
    if (hex - name < 2 || hex[-1] != L'_') return false;
    const wchar_t* first = hex - 1;
    while (first > name && IsLowerHex(first[-1])) --first;
    // For "set.ini.~1a4_2f.tmp" hex stands at "2f" and first at "1a4", with ".~" before it. At
    // least one character must precede the ".~", so a bare ".~1a4_2f.tmp" is not matched.
    return first < hex - 1 && hex - 1 - first <= 8 && first - name > 2 && first[-1] == L'~' && first[-2] == L'.';
}

DWORD SafeCopyTempWriter(const wchar_t* name) {
    const wchar_t* end = name + wcslen(name);
    if (!StartsWith(name, end, kSafeCopyPrefix) || !EndsWith(name, end, kTmp) ||
        !IsHexPair(name + kSafeCopyPrefix.size(), end - kTmp.size()))
        return 0;
    // wcstoul stops at the underscore, and the shape test has already limited the digits to eight,
    // so the value fits 32 bits.
    return static_cast<DWORD>(wcstoul(name + kSafeCopyPrefix.size(), nullptr, 16));
}

bool ProgramMayRun(DWORD processId, const FILETIME& madeAt) {
    if (processId == 0) return false;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId);
    // Denied access proves that a process with this id exists, so the answer is yes; other
    // failures count as no such process.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    // A process handle is signalled once the process has ended, so a wait of zero that times out
    // means it is still running.
    bool runs = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    FILETIME started{}, ended{}, kernel{}, user{};
    // An id used again by a process started since: the writer is gone.
    if (runs && GetProcessTimes(h, &started, &ended, &kernel, &user) && CompareFileTime(&started, &madeAt) > 0)
        runs = false;
    if (runs) {
        // An id used again by another program: the writer is gone.
        std::wstring other(32768, L'\0'), own(32768, L'\0');
        DWORD size = static_cast<DWORD>(other.size());
        const DWORD ownSize = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
        // Only the file names are compared, so a copy of the program in another folder counts too.
        // If either name cannot be read, runs stays true. Without a separator find_last_of gives
        // npos, and adding 1 wraps to 0, which takes the whole text.
        if (QueryFullProcessImageNameW(h, 0, other.data(), &size) && ownSize > 0 && ownSize < own.size()) {
            other.resize(size);
            own.resize(ownSize);
            runs = UpperCopy(other.substr(other.find_last_of(L"\\/") + 1)) ==
                   UpperCopy(own.substr(own.find_last_of(L"\\/") + 1));
        }
    }
    CloseHandle(h);
    return runs;
}

void NormalizeStrList(std::vector<std::wstring>& list, std::optional<wchar_t> ignoreTrailing, int maxCount) {
    auto key = [&](const std::wstring& s) {
        // The key serves only for comparing; the kept entry retains its own text. With a backslash
        // to ignore, "C:\Data\" and " c:\data" share the key "C:\DATA", and whichever comes first
        // stays.
        std::wstring k = UpperCopy(TrimText(s));
        if (ignoreTrailing && !k.empty() && k.back() == *ignoreTrailing) k.pop_back();
        return k;
    };
    std::vector<std::wstring> keys;
    std::vector<std::wstring> kept;
    for (const std::wstring& item : list) {
        std::wstring k = key(item);
        if (std::find(keys.begin(), keys.end(), k) != keys.end()) continue;
        keys.push_back(std::move(k));
        kept.push_back(item);
    }
    // A negative limit counts as 0 and empties the list; without this the cast to size_t would
    // turn it into a huge number and cut nothing.
    if (maxCount < 0) maxCount = 0;
    if (kept.size() > static_cast<size_t>(maxCount)) kept.resize(maxCount);
    list = std::move(kept);
}

std::wstring SysErrorText(DWORD code) {
    std::wstring buf(4096, L'\0');
    // No arguments are passed for placeholders such as %1, so the inserts must be ignored and stay
    // in the text as they are.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                             buf.data(), static_cast<DWORD>(buf.size()), nullptr);
    if (n == 0) return {};
    buf.resize(n);
    return RemoveLineBreaks(TrimText(buf));
}

FILETIME LocalToUtcFileTime(const SYSTEMTIME& local) {
    FILETIME lft{}, ft{};
    // A time that cannot be converted gives a FILETIME of zero, with no other sign of the failure.
    if (!SystemTimeToFileTime(&local, &lft) || !LocalFileTimeToFileTime(&lft, &ft)) return FILETIME{};
    return ft;
}

bool GetWorkingSetKB(uint32_t& currentKB, uint32_t& peakKB) {
    using TGetInfo = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
    // Looked up once, on the first call. The library is not released again, so the pointer stays
    // valid; a failed lookup is remembered too, and later calls return false.
    static TGetInfo getInfo = [] {
        HMODULE psapi = LoadLibraryW(L"psapi.dll");
        return psapi ? reinterpret_cast<TGetInfo>(reinterpret_cast<void*>(GetProcAddress(psapi, "GetProcessMemoryInfo")))
                     : nullptr;
    }();
    currentKB = peakKB = 0;
    if (!getInfo) return false;
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof(pmc);
    if (!getInfo(GetCurrentProcess(), &pmc, sizeof(pmc))) return false;
    currentKB = static_cast<uint32_t>(pmc.WorkingSetSize >> 10);
    peakKB = static_cast<uint32_t>(pmc.PeakWorkingSetSize >> 10);
    return true;
}

// ---------------------------------------------------------------- comparisons

template <bool PathOrder>
static int CompareUnits(const wchar_t* a, const wchar_t* b, uint32_t lenA, uint32_t lenB) {
    uint32_t na = lenA / 2, nb = lenB / 2, n = std::min(na, nb);
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t x = static_cast<uint16_t>(a[i]), y = static_cast<uint16_t>(b[i]);
        if (x == y) continue;
        if (PathOrder) {
            // Equal units were passed over above, so at most one side is a backslash here.
            // Comparing "a\z" with "a b", plain order puts "a b" first because a blank is lower;
            // path order puts "a\z" first.
            if (x == L'\\') return -1;
            if (y == L'\\') return 1;
        }
        return x < y ? -1 : 1;
    }
    // One text is the beginning of the other here, and the shorter sorts first. A folder therefore
    // comes before its contents.
    if (na == nb) return 0;
    return na < nb ? -1 : 1;
}

int CompareWideBuf(const wchar_t* a, const wchar_t* b, uint32_t lenA, uint32_t lenB) {
    return CompareUnits<false>(a, b, lenA, lenB);
}

int ComparePathBuf(const wchar_t* a, const wchar_t* b, uint32_t lenA, uint32_t lenB) {
    return CompareUnits<true>(a, b, lenA, lenB);
}

// ---------------------------------------------------------------- numbers

static std::wstring GroupDigits(uint64_t v, const std::wstring& sep) {
    std::wstring digits = std::to_wstring(v);
    if (sep.empty() || digits.size() <= 3) return digits;
    std::wstring out;
    size_t lead = digits.size() % 3;
    // Without this a count divisible by three would start with a separator. 123456 has a lead of 3
    // and gives "123,456"; 1234567 has a lead of 1 and gives "1,234,567".
    if (lead == 0) lead = 3;
    out.append(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += sep;
        out.append(digits, i, 3);
    }
    return out;
}

static uint64_t Magnitude(int64_t v) {
    // Negated as unsigned, because the lowest int64_t has no positive counterpart and a signed
    // negation would overflow.
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

std::wstring FormatThousands(uint32_t count, const std::wstring& sep) {
    return GroupDigits(count, sep);
}

std::wstring FormatInt64Thousands(int64_t value, const std::wstring& sep) {
    return FormatBigThousands(0, 0, value, sep);
}

std::wstring FormatBigThousands(uint32_t high, uint32_t low, int64_t value, const std::wstring& sep) {
    uint64_t v = value != 0 ? Magnitude(value) : (static_cast<uint64_t>(high) << 32) | low;
    std::wstring sign = value < 0 ? L"-" : L"";
    const uint64_t billion = 1000000000ull;
    if (v < billion) return sign + GroupDigits(v, sep);
    std::wstring r = GroupDigits(v % billion, sep);
    // Pad r from the template "000,000,000" (with the caller's separator) to its full width.
    std::wstring pad = L"000" + sep + L"000" + sep + L"000";
    // The remainder loses its leading zeros when printed, and they must come back. For 5000012345
    // it is "12,345", the first 5 characters of the template go in front, and the result is "5
    // 000,012,345".
    if (r.size() < pad.size()) r = pad.substr(0, pad.size() - r.size()) + r;
    return sign + GroupDigits(v / billion, sep) + L" " + r;
}

// Unlike FormatBigThousands this puts sep after the billions as well.
std::wstring FormatInt64Sep(int64_t value, const std::wstring& sep) {
    std::wstring digits = GroupDigits(Magnitude(value), sep);
    return value < 0 ? L"-" + digits : digits;
}
