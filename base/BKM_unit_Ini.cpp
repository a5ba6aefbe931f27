/*
 * Keeps an INI store in memory as two byte pools, names and values, with small records that point
 * into them. A load reads the file in chunks, cuts it into lines, adds a record for each section
 * and key, and then sorts the records so that lookups are binary searches over upper-cased names.
 * Writing takes another path: a section is added first, and its keys are appended as finished text
 * to the output buffer, which a save puts into a temporary file that replaces the target. Items
 * that are too long or find no memory are counted, and a save refuses to run while that count is
 * above zero.
 */
#include "base/BKM_unit_Ini.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// Bytes asked for in one read and handed over in one write.
constexpr DWORD ChunkSize = 65536;

inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay intact and the result does not depend
// on the locale.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Byte order; a prefix sorts before the longer name.
int CompareBytes(const char* a, size_t na, const char* b, size_t nb) {
    // Only the common length is compared here: "AB" against "ABC" gives 0 over two bytes, and then
    // the lengths decide for -1.
    int r = std::memcmp(a, b, std::min(na, nb));
    if (r != 0) return r;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

// Room for one more record, grown by doubling: reserving one at a time would copy the whole
// table for every record.
template <class T>
void ReserveOneMore(std::vector<T>& v) {
    // An empty table starts with room for 64 records, then goes to 128, 256 and so on.
    if (v.size() == v.capacity()) v.reserve(std::max<size_t>(64, v.capacity() * 2));
}

// Index of the first CR or LF at or after from; count when there is none, by which the callers
// recognise a line that goes on.
size_t LineEnd(const char* data, size_t from, size_t count) {
    while (from < count && !IsLineEnd(data[from])) ++from;
    return from;
}

// Folds a name to look up the same way SortAndIndex folds the stored ones; the two must stay alike
// or the binary searches miss.
std::string UpperNameUtf8(const std::wstring& name) {
    std::string s = WideToUtf8(name);
    for (char& c : s) c = AsciiUpper(c);
    return s;
}

// False when the name is not plain ASCII or does not fit.
bool AsciiUpperInto(const std::wstring& name, char* buf, size_t size) {
    // No terminator is written to buf, so a name may fill it completely and the caller takes the
    // length from the name.
    if (name.size() > size) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (c >= 0x80) return false;
        buf[i] = AsciiUpper(static_cast<char>(c));
    }
    return true;
}

bool IsAsciiWide(const std::wstring& text) { return IsAsciiText(text.data(), text.size()); }

// Copied unit by unit: the pieces are short, and a library call for each costs more here.
template <class C>
char* CopyUnits(char* out, const C* p, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(p[i]);
    return out + n;
}

// Owns a file handle. INVALID_HANDLE_VALUE means empty, because that is what CreateFileW returns
// on failure.
class THandle {
public:
    explicit THandle(HANDLE h) : FH(h) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return FH; }
    bool Valid() const { return FH != INVALID_HANDLE_VALUE; }
    // Tells whether the system closed the file without an error. The handle is forgotten either
    // way, so a second call, such as the destructor's, does nothing and answers true.
    bool Close() {
        if (!Valid()) return true;
        bool ok = CloseHandle(FH) != FALSE;
        FH = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE FH;
};

}  // namespace

// WriteBuffer writes through this pointer, so another function can take the place of WriteFile.
TBKMIni::TWriteFileFn TBKMIni::WriteFileFn = &::WriteFile;

struct TBKMIni::TParseState {
    // The section the next key goes to; with -1 keys are dropped. It lives outside Parse because a
    // section's keys can be spread over several chunks.
    int Section = -1;
};

// What is kept of a line too long to store: whether it opens a section header (a '[' before any
// '=' and outside a comment), since the keys after such a line must not fall into the section
// before it. Fed with the line's pieces as they are read, so the line is never held whole.
struct TBKMIni::TLongLine {
    bool Header = false, Value = false, Comment = false, Slash = false;
    void Feed(const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const char c = p[i];
            // Slash remembers the last byte between calls, so two slashes split over two pieces
            // still start a comment.
            if (c == '/' && Slash) Comment = true;
            Slash = c == '/';
            // Whichever of '=' and '[' comes first decides: "a=[b" is a value, "[a=b" a header.
            if (c == '=' && !Header) Value = true;
            else if (c == '[' && !Value && !Comment) Header = true;
        }
    }
};

TBKMIni::TBKMIni() = default;
TBKMIni::~TBKMIni() = default;

// The file name is not touched, so LoadFromFile can set it before calling this.
void TBKMIni::Reset() {
    FSections.clear();
    FKeys.clear();
    FNames.clear();
    FValues.clear();
    FOutput.clear();
    FOutSection = -1;
    FRefused = 0;
    FRefusedItems.clear();
}

int TBKMIni::AddSectionBytes(const char* p, size_t n) {
    // The length is kept in 16 bits, so it is checked before the cast below could cut it.
    if (n > MaxItemLen) {
        ++FRefused;
        return -1;
    }
    // Until SortAndIndex runs, Id is the record's position in file order; FirstKey -1 and KeyCount
    // 0 stand for a section without keys.
    TIniSectionRec rec{static_cast<uint32_t>(FNames.size()), static_cast<uint16_t>(n),
                       static_cast<int32_t>(FSections.size()), -1, 0};
    try {
        // Room for the record is made before the name is appended, so the push_back after the try
        // block has nothing left to allocate.
        ReserveOneMore(FSections);
        FNames.append(p, n);
        FNames.push_back('\0');
    } catch (const std::bad_alloc&) {
        // Takes back a half-added name, so the pool holds nothing without a record.
        FNames.resize(rec.NameOfs);
        ++FRefused;
        return -1;
    }
    FSections.push_back(rec);
    return rec.Id;
}

bool TBKMIni::AddKeyBytes(int section, const char* name, size_t nameLen, const char* value, size_t valueLen) {
    // An unknown section is turned down without being counted as a refusal, unlike the cases
    // below.
    if (section < 0 || section >= static_cast<int>(FSections.size())) return false;
    if (nameLen > MaxItemLen || valueLen > MaxItemLen) {
        ++FRefused;
        return false;
    }
    TIniKeyRec rec{static_cast<uint32_t>(FNames.size()), static_cast<uint16_t>(nameLen),
                   static_cast<uint32_t>(FValues.size()), static_cast<uint16_t>(valueLen), section};
    try {
        // Same order as in AddSectionBytes: whatever can throw happens before the record is
        // stored, and the handler cuts both pools back to their old lengths.
        ReserveOneMore(FKeys);
        FNames.append(name, nameLen);
        FNames.push_back('\0');
        FValues.append(value, valueLen);
        FValues.push_back('\0');
    } catch (const std::bad_alloc&) {
        FNames.resize(rec.NameOfs);
        FValues.resize(rec.ValueOfs);
        ++FRefused;
        return false;
    }
    FKeys.push_back(rec);
    return true;
}

void TBKMIni::Refuse(const char* section, size_t sectionLen, const std::wstring& key) {
    // Best effort: the refusal itself is already counted, and a save fails on the count.
    try {
        FRefusedItems.push_back({Utf8BufToWide(section, sectionLen), key});
    } catch (const std::bad_alloc&) {
    }
}

void TBKMIni::EndLongLine(const TLongLine& line, TParseState& st) {
    // The line's content is lost, so it counts as refused, and SaveToFile then fails rather than
    // write a store that lacks it.
    ++FRefused;
    if (line.Header) st.Section = -1;
}

// Parses whole lines; the last one may lack its line end (a hand-edited file keeps its last key).
size_t TBKMIni::Parse(const char* data, size_t count, bool atEnd, TParseState& st) {
    // Everything before pos is dealt with; the caller must present the bytes from the returned
    // position again, followed by more data.
    size_t pos = 0;
    while (pos < count) {
        const size_t end = LineEnd(data, pos, count);
        if (end == count && !atEnd) break;  // partial line: the caller carries it over
        // Applies to a long line whose end lies within the buffer; one that runs past it is left
        // to ReadAndParse.
        if (end - pos > MaxItemLen) {
            TLongLine line;
            line.Feed(data + pos, end - pos);
            EndLongLine(line, st);
            pos = end < count ? end + 1 : end;
            continue;
        }

        // The token being gathered: its start and its length. Setting the length to 0 makes the
        // next ordinary byte start a new token.
        const char* tok = nullptr;
        size_t tokLen = 0;
        const char* keyName = nullptr;
        size_t keyLen = 0;
        bool header = false, value = false, comment = false;
        auto ordinary = [&](size_t i) {
            if (tokLen == 0) tok = data + i;
            ++tokLen;
        };
        for (size_t i = pos; i < end; ++i) {
            const char c = data[i];
            if (c == '/') {
                // Looking one byte ahead cannot reach the next line, since a CR or LF lies
                // between. The slashes stay in the token and the flag only affects brackets, so
                // "a=b//c" keeps the value "b//c".
                if (i + 1 < count && data[i + 1] == '/') comment = true;
                ordinary(i);
            } else if (c == '=') {
                // Only the first '=' outside a header splits the line: "a=b=c" gives key "a" and
                // value "b=c", while "[a=b]" names the section "a=b".
                if (header || value) {
                    ordinary(i);
                } else {
                    keyLen = TrimByteRun(tok, tokLen);
                    keyName = tok;
                    tokLen = 0;
                    value = true;
                }
            } else if (c == '[') {
                if (value) {
                    ordinary(i);
                } else if (!comment) {
                    // The first '[' throws away what stands before it, so "x[a]" opens section
                    // "a"; a further one belongs to the name, as in "[a[b]".
                    if (header) ordinary(i);
                    else tokLen = 0;
                    header = true;
                }
            } else if (c == ']') {
                if (value) {
                    ordinary(i);
                } else if (!comment && header) {
                    const char* name = tok;
                    size_t n = TrimByteRun(name, tokLen);
                    // If the name is refused this becomes -1, so the keys that follow are dropped
                    // instead of landing in the section before.
                    if (n > 0) st.Section = AddSectionBytes(name, n);
                }
            } else {
                ordinary(i);
            }
        }
        // A line without a name or without a value leaves no record, so reading such a key later
        // gives the caller's default. Keys ahead of the first section are dropped as well.
        if (value && keyLen > 0) {
            size_t n = TrimByteRun(tok, tokLen);
            if (st.Section >= 0 && n > 0) AddKeyBytes(st.Section, keyName, keyLen, tok, n);
        }
        pos = end;
        if (pos < count) ++pos;  // the CR or LF; the next CR or LF gives an empty line
    }
    return pos;
}

int TBKMIni::CompareName(uint32_t ofs, uint16_t len, const char* p, size_t n) const {
    return CompareBytes(FNames.data() + ofs, len, p, n);
}

// Turns file order into lookup order: names are folded, sections sorted and merged, and keys moved
// to the merged sections and sorted within them. Section numbers given out earlier, such as the
// one in TParseState, no longer hold afterwards.
void TBKMIni::SortAndIndex() {
    // ASCII upper-casing only, the same rule as the lookups, so UTF-8 names match byte for byte.
    for (char& c : FNames) c = AsciiUpper(c);

    // The Id breaks ties because std::sort is not stable; it puts the earliest of several equal
    // sections first, and that one is kept.
    std::sort(FSections.begin(), FSections.end(), [this](const TIniSectionRec& a, const TIniSectionRec& b) {
        int r = CompareName(a.NameOfs, a.NameLen, FNames.data() + b.NameOfs, b.NameLen);
        return r != 0 ? r < 0 : a.Id < b.Id;
    });
    // Same-named sections merge into the first one in the file.
    std::vector<int32_t> newIndex(FSections.size());
    // Sections B, A, b in the file have Ids 0, 1, 2 and sort as A(1), B(0), B(2). Two are kept,
    // and newIndex becomes 1, 0, 1, so the keys of both B sections end up under index 1.
    size_t kept = 0;
    for (size_t i = 0; i < FSections.size(); ++i) {
        const TIniSectionRec& s = FSections[i];
        if (kept > 0) {
            const TIniSectionRec& prev = FSections[kept - 1];
            if (CompareName(prev.NameOfs, prev.NameLen, FNames.data() + s.NameOfs, s.NameLen) == 0) {
                newIndex[s.Id] = static_cast<int32_t>(kept - 1);
                continue;
            }
        }
        // Must come before the copy: while nothing has been merged, FSections[kept] is the record
        // s refers to, and its Id is overwritten below.
        newIndex[s.Id] = static_cast<int32_t>(kept);
        FSections[kept] = s;
        FSections[kept].Id = static_cast<int32_t>(kept);
        ++kept;
    }
    FSections.resize(kept);
    for (TIniKeyRec& k : FKeys) k.Section = newIndex[k.Section];

    // Stable, so of two equal keys in a section the first in the file is found.
    std::stable_sort(FKeys.begin(), FKeys.end(), [this](const TIniKeyRec& a, const TIniKeyRec& b) {
        if (a.Section != b.Section) return a.Section < b.Section;
        return CompareName(a.NameOfs, a.NameLen, FNames.data() + b.NameOfs, b.NameLen) < 0;
    });
    // The keys of a section now lie side by side, so a first index and a count describe them. A
    // section without keys keeps FirstKey -1, which is why readers test the count first.
    for (size_t i = 0; i < FKeys.size(); ++i) {
        TIniSectionRec& s = FSections[FKeys[i].Section];
        if (s.KeyCount == 0) s.FirstKey = static_cast<int32_t>(i);
        ++s.KeyCount;
    }
}

// Returns 0 or a Windows error code. If the file cannot be opened or memory runs out, the store is
// left empty; after a read error it holds the lines parsed up to then.
DWORD TBKMIni::LoadFromFile(const std::wstring& path) {
    FFileName = path;
    Reset();
    THandle file(CreateFileW(LongPathName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) return GetLastError();

    try {
        return ReadAndParse(file.Get());
    } catch (const std::bad_alloc&) {
        Reset();
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DWORD TBKMIni::ReadAndParse(HANDLE file) {
    DWORD result = 0;
    TParseState st;
    // The carried start of a line is at most MaxItemLen bytes: of a longer line only what the
    // parse must know is kept (TLongLine), and its bytes are passed over as they come.
    std::vector<char> buf(MaxItemLen + ChunkSize);
    size_t carry = 0;
    bool inLongLine = false;
    TLongLine longLine;
    for (;;) {
        DWORD got = 0;
        // Reads behind the carried bytes; as carry stays within MaxItemLen, a full chunk always
        // fits.
        if (!ReadFile(file, buf.data() + carry, ChunkSize, &got, nullptr)) {
            result = GetLastError();
            break;
        }
        if (got == 0) break;
        const size_t total = carry + got;
        size_t from = 0;
        if (inLongLine) {  // nothing is carried meanwhile
            from = LineEnd(buf.data(), 0, total);
            longLine.Feed(buf.data(), from);
            // No line end in this chunk, so all of it belongs to the long line and carry remains
            // 0.
            if (from == total) continue;
            EndLongLine(longLine, st);
            inLongLine = false;
        }
        // After a long line, from stands on its CR or LF, which Parse takes as an empty line.
        const size_t used = from + Parse(buf.data() + from, total - from, false, st);
        carry = total - used;
        // The unfinished line is already too long to store, so its start is fed to the summary and
        // its bytes are given up.
        if (carry > MaxItemLen) {
            longLine = {};
            longLine.Feed(buf.data() + used, carry);
            inLongLine = true;
            carry = 0;
        } else if (used > 0 && carry > 0) {
            // memmove, because the carried bytes may overlap the place they move to.
            std::memmove(buf.data(), buf.data() + used, carry);
        }
    }
    // The last line is finished only after a clean end of file; after a read error it may be cut
    // short, and half a value would look like a whole one. At most one of these two steps has
    // work, since nothing is carried during a long line.
    if (result == 0 && inLongLine) EndLongLine(longLine, st);
    if (result == 0 && carry > 0) Parse(buf.data(), carry, true, st);
    SortAndIndex();
    return result;
}

// Ignores the case of ASCII letters and relies on the order made by SortAndIndex. The answer is
// the index the reading methods take, or -1, which they accept and answer with their defaults.
int TBKMIni::FindSection(const std::wstring& name) const {
    if (FSections.empty()) return -1;
    std::string n = UpperNameUtf8(name);
    auto it = std::lower_bound(FSections.begin(), FSections.end(), n, [this](const TIniSectionRec& s, const std::string& v) {
        return CompareName(s.NameOfs, s.NameLen, v.data(), v.size()) < 0;
    });
    if (it == FSections.end() || CompareName(it->NameOfs, it->NameLen, n.data(), n.size()) != 0) return -1;
    return static_cast<int>(it - FSections.begin());
}

std::string TBKMIni::SectionName(int section) const {
    if (section < 0 || section >= static_cast<int>(FSections.size())) return {};
    const TIniSectionRec& s = FSections[section];
    // After a load the name comes back with its ASCII letters in capitals, as SortAndIndex folded
    // the pool.
    return FNames.substr(s.NameOfs, s.NameLen);
}

int TBKMIni::KeyCount(int section) const {
    if (section < 0 || section >= static_cast<int>(FSections.size())) return 0;
    return std::max(FSections[section].KeyCount, 0);
}

const TBKMIni::TIniKeyRec* TBKMIni::KeyAt(int section, int index) const {
    // KeyCount answers 0 for an invalid section, so this one test covers both arguments. The index
    // follows the sorted order, and keys of equal name are counted separately.
    if (index < 0 || index >= KeyCount(section)) return nullptr;
    return &FKeys[static_cast<size_t>(FSections[section].FirstKey + index)];
}

std::string_view TBKMIni::KeyNameAt(int section, int index) const {
    const TIniKeyRec* k = KeyAt(section, index);
    // The view points into the name pool, so it holds only until the store is loaded again or
    // added to.
    return k ? std::string_view(FNames.data() + k->NameOfs, k->NameLen) : std::string_view();
}

std::wstring TBKMIni::ReadStringAt(int section, int index, const std::wstring& def) const {
    const TIniKeyRec* k = KeyAt(section, index);
    return k ? Value(*k) : def;
}

int32_t TBKMIni::ReadIntegerAt(int section, int index, int32_t def) const {
    const TIniKeyRec* k = KeyAt(section, index);
    return k ? IntegerValue(*k, def) : def;
}

const TBKMIni::TIniKeyRec* TBKMIni::FindKey(int section, const std::wstring& key) const {
    if (section < 0 || section >= static_cast<int>(FSections.size())) return nullptr;
    const TIniSectionRec& s = FSections[section];
    if (s.KeyCount <= 0) return nullptr;
    // Looked up by the thousand in a settings load: a plain ASCII name is upper-cased on the stack.
    char buf[64];
    // Declared outside the branch because n may point into it until the search is over.
    std::string heap;
    std::string_view n;
    if (AsciiUpperInto(key, buf, sizeof buf)) n = std::string_view(buf, key.size());
    else n = heap = UpperNameUtf8(key);
    auto first = FKeys.begin() + s.FirstKey;
    auto last = first + s.KeyCount;
    // lower_bound stops at the first of several equal keys, which the stable sort made the first
    // in the file.
    auto it = std::lower_bound(first, last, n, [this](const TIniKeyRec& k, std::string_view v) {
        return CompareName(k.NameOfs, k.NameLen, v.data(), v.size()) < 0;
    });
    if (it == last || CompareName(it->NameOfs, it->NameLen, n.data(), n.size()) != 0) return nullptr;
    return &*it;
}

std::wstring TBKMIni::ReadString(int section, const std::wstring& key, const std::wstring& def) const {
    const TIniKeyRec* k = FindKey(section, key);
    return k ? Value(*k) : def;
}

std::wstring TBKMIni::Value(const TIniKeyRec& k) const {
    const char* p = FValues.data() + k.ValueOfs;
    // Utf8Values concerns the values only; names are matched as UTF-8 whatever it says.
    return Utf8Values ? Utf8BufToWide(p, k.ValueLen) : AnsiBufToWide(p, k.ValueLen);
}

int32_t TBKMIni::ReadInteger(int section, const std::wstring& key, int32_t def) const {
    const TIniKeyRec* k = FindKey(section, key);
    return k ? IntegerValue(*k, def) : def;
}

// Accepts decimal, "$" and "0x" numbers: "0x1F" gives 31 and "-$10" gives -16. A sign may precede
// "$" but not "0x", and any stray character or a prefix without digits yields the default.
int32_t TBKMIni::IntegerValue(const TIniKeyRec& k, int32_t def) const {
    // Read from the stored bytes: a number is ASCII in either decoding, and any other byte is
    // no digit, so the result is the one of the decoded text.
    const std::string_view s(FValues.data() + k.ValueOfs, k.ValueLen);
    size_t i = 0;
    bool negative = false, hex = false;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;  // "0x" stands for "$"
        i = 2;
    } else {
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        hex = i < s.size() && s[i] == '$';
        if (hex) ++i;
    }
    if (i >= s.size()) return def;
    // The negative range reaches one further, so "-2147483648" is accepted. The limit is tested
    // after each digit, which keeps the 64-bit sum from overflowing; "$FFFFFFFF" is beyond it and
    // yields the default.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return def;
        v = v * (hex ? 16 : 10) + d;
        if (v > limit) return def;
    }
    return static_cast<int32_t>(negative ? -v : v);
}

double TBKMIni::ReadFloat(int section, const std::wstring& key, double def) const {
    std::wstring w = ReadString(section, key, L"");
    std::string s;
    for (wchar_t c : w) {
        if (c > 127) return def;
        s.push_back(static_cast<char>(c));
    }
    const char* p = s.data();
    const char* e = p + s.size();
    // from_chars takes no leading plus sign, so it is skipped here.
    if (p < e && *p == '+') ++p;
    if (p == e) return def;
    double v = 0;
    auto [ptr, ec] = std::from_chars(p, e, v, std::chars_format::general);
    // The whole text must be a finite number with a decimal point, whatever the locale: "1e3"
    // gives 1000, while "1,5" and "inf" give the default.
    if (ec != std::errc() || ptr != e || !std::isfinite(v)) return def;
    return v;
}

// Makes a new section on each call, even for a name already present, and returns the index to
// write its keys with; -1 when it is refused.
int TBKMIni::AddSection(const std::string& name) {
    const int index = AddSectionBytes(name.data(), name.size());
    if (index < 0) Refuse(name.data(), name.size(), L"");
    return index;
}

// Thousands of keys a save: ASCII names and values go straight into the text.
void TBKMIni::WriteString(int section, const std::wstring& key, const std::wstring& value) {
    // A section that AddSection refused arrives here as -1. Its keys vanish quietly, but the
    // counted refusal still makes the save fail.
    if (section < 0 || section >= static_cast<int>(FSections.size())) return;
    bool done;
    if (IsAsciiWide(key) && IsAsciiWide(value)) {
        done = RenderKey(section, key.data(), key.size(), value.data(), value.size());
    } else {
        const std::string k = WideToUtf8(key), v = WideToUtf8(value);
        done = RenderKey(section, k.data(), k.size(), v.data(), v.size());
    }
    // RenderKey has already counted the refusal; this only records which key it was.
    if (!done) RefuseKey(section, key);
}

void TBKMIni::WriteInteger(int section, const std::wstring& key, int32_t value) {
    if (section < 0 || section >= static_cast<int>(FSections.size())) return;
    // The longest value, "-2147483648", has 11 characters, so the conversion cannot run out of
    // room.
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    bool done;
    if (IsAsciiWide(key)) {
        done = RenderKey(section, key.data(), key.size(), buf, static_cast<size_t>(end - buf));
    } else {
        const std::string k = WideToUtf8(key);
        done = RenderKey(section, k.data(), k.size(), buf, static_cast<size_t>(end - buf));
    }
    if (!done) RefuseKey(section, key);
}

void TBKMIni::RefuseKey(int section, const std::wstring& key) {
    const TIniSectionRec& s = FSections[section];
    Refuse(FNames.data() + s.NameOfs, s.NameLen, key);
}

// "name=value" and its line end at the end of the text, after the section's header when the key
// written before was of another section. K and V are bytes, or UTF-16 units known to be ASCII.
template <class K, class V>
bool TBKMIni::RenderKey(int section, const K* name, size_t nameLen, const V* value, size_t valueLen) {
    if (nameLen > MaxItemLen || valueLen > MaxItemLen) {
        ++FRefused;
        return false;
    }
    const size_t at = FOutput.size();
    // Going back to an earlier section repeats its header; a load merges the parts again. A
    // section without keys gets no header at all.
    const TIniSectionRec* header = section != FOutSection ? &FSections[section] : nullptr;
    // The sizes must match the bytes written below. For key "a", value "1" in section "AB" after
    // other text: 2 + 2 + 4 = 8 for the blank line and "[AB]" with its line end, then 1 + 1 + 3 =
    // 5 for the key's line.
    const size_t headerLen = header ? (at > 0 ? 2 : 0) + header->NameLen + 4 : 0;
    try {
        // The only step that can fail comes before anything is written, so a refused key leaves
        // the text as it was.
        FOutput.resize(at + headerLen + nameLen + valueLen + 3);
    } catch (const std::bad_alloc&) {
        ++FRefused;
        return false;
    }
    char* out = FOutput.data() + at;
    if (header) {
        if (at > 0) out = CopyUnits(out, "\r\n", 2);
        *out++ = '[';
        out = CopyUnits(out, FNames.data() + header->NameOfs, header->NameLen);
        out = CopyUnits(out, "]\r\n", 3);
    }
    out = CopyUnits(out, name, nameLen);
    *out++ = '=';
    out = CopyUnits(out, value, valueLen);
    CopyUnits(out, "\r\n", 2);
    // Set only on success, so after a refused first key the header still comes with the next one.
    FOutSection = section;
    return true;
}

void TBKMIni::WriteFloat(int section, const std::wstring& key, double value) {
    char buf[64];
    // Fifteen significant digits and a point in any locale: 0.1 is written as "0.1", not as its
    // longer binary expansion.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::wstring text = ec == std::errc() ? std::wstring(buf, ptr) : L"0";
    WriteString(section, key, text);
}

int TBKMIni::Render() {
    if (FKeys.empty()) return 0;  // a written store's text is made as its keys are added
    // A loaded store is written anew from its records, so sections and keys come out sorted and
    // with capitals in their names.
    FOutput.clear();
    int prev = -1;
    for (const TIniKeyRec& k : FKeys) {
        if (k.Section != prev) {
            const TIniSectionRec& s = FSections[k.Section];
            if (!FOutput.empty()) FOutput += "\r\n";
            FOutput += '[';
            FOutput.append(FNames, s.NameOfs, s.NameLen);
            FOutput += "]\r\n";
            prev = k.Section;
        }
        FOutput.append(FNames, k.NameOfs, k.NameLen);
        FOutput += '=';
        FOutput.append(FValues, k.ValueOfs, k.ValueLen);
        FOutput += "\r\n";
    }
    return 0;
}

DWORD TBKMIni::SaveToFile(const std::wstring& path) {
    // Checked before any file is touched, so the existing file survives when part of the content
    // is missing.
    if (FRefused > 0) return ERROR_INVALID_DATA;
    try {
        Render();
    } catch (const std::bad_alloc&) {
        FOutput.clear();
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return WriteBuffer(path);
}

DWORD TBKMIni::WriteBuffer(const std::wstring& path) {
    // Together with the process id this keeps temporary names apart between threads and between
    // processes.
    static LONG counter = 0;
    std::wstring tmp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        wchar_t suffix[40];
        swprintf(suffix, 40, L".~%lx_%lx.tmp", GetCurrentProcessId(),
                 static_cast<unsigned long>(InterlockedIncrement(&counter)));
        // The temporary file lies beside the target, so replacing it is a rename within one
        // folder.
        tmp = path + suffix;
        // DELETE access is what renaming through the open handle requires; CREATE_NEW fails
        // instead of overwriting a file of the same name.
        h = CreateFileW(LongPathName(tmp).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        // Only a name already taken is worth another try; other errors are returned at once.
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return GetLastError();
    }
    if (h == INVALID_HANDLE_VALUE) return ERROR_FILE_EXISTS;
    THandle file(h);

    DWORD result = 0;
    size_t done = 0;
    while (done < FOutput.size()) {
        DWORD piece = static_cast<DWORD>(std::min<size_t>(ChunkSize, FOutput.size() - done));
        DWORD written = 0;
        if (!WriteFileFn(file.Get(), FOutput.data() + done, piece, &written, nullptr)) {
            result = GetLastError();
            // A failure without an error code must not leave 0, which stands for success.
            if (result == 0) result = ERROR_WRITE_FAULT;
            break;
        }
        // A write that succeeds with no bytes would otherwise keep this loop running forever; a
        // short one simply continues from where it stopped.
        if (written == 0) {
            result = ERROR_WRITE_FAULT;
            break;
        }
        done += written;
    }
    // Renamed through its own handle, which spares the system finding the file again by its
    // path; where the file system cannot, by the path once it is closed.
    TSafeReplaceCalls calls;
    calls.Flush = [&] { return FlushFileBuffers(file.Get()) != FALSE; };
    calls.Rename = [&](const std::wstring& target) { return RenameOpenFile(file.Get(), LongPathName(target)); };
    // Closed through the owner, so its destructor does not close the handle a second time.
    calls.Close = [&] { return file.Close(); };
    calls.Move = [](const std::wstring& from, const std::wstring& to) {
        return MoveFileExW(LongPathName(from).c_str(), LongPathName(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    };
    calls.Delete = [](const std::wstring& path) { DeleteFileW(LongPathName(path).c_str()); };
    // A write error does not return early but is passed along in result, together with the call
    // that deletes the temporary file.
    return SafeReplace(calls, tmp, path, result);
}
