// TBKMIni: the byte-oriented INI store behind the settings file and the language files.
// A store is used either for reading (load, then look up) or for writing (add, then save); a
// written store makes its text as the keys are added.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TBKMIni {
public:
    // Longest name or value the store holds, in bytes; a line that would need more is refused.
    static constexpr uint32_t MaxItemLen = 65535;

    TBKMIni();
    virtual ~TBKMIni();
    TBKMIni(const TBKMIni&) = delete;
    TBKMIni& operator=(const TBKMIni&) = delete;

    // Decode values as UTF-8 (default) or in the ANSI code page.
    bool Utf8Values = true;

    // Windows error code, 0 on success. A file that cannot be opened leaves an empty store;
    // running out of memory gives ERROR_NOT_ENOUGH_MEMORY and an empty store.
    DWORD LoadFromFile(const std::wstring& path);
    int FindSection(const std::wstring& name) const;
    std::wstring ReadString(int section, const std::wstring& key, const std::wstring& def) const;
    int32_t ReadInteger(int section, const std::wstring& key, int32_t def) const;
    double ReadFloat(int section, const std::wstring& key, double def) const;

    // Returns the new section's index; no test for an existing one.
    int AddSection(const std::string& name);
    void WriteString(int section, const std::wstring& key, const std::wstring& value);
    void WriteInteger(int section, const std::wstring& key, int32_t value);
    // Always "." as the decimal separator.
    void WriteFloat(int section, const std::wstring& key, double value);
    // Makes the text of a loaded store; a written store has its text already.
    int Render();
    // Render, then WriteBuffer. When an added item was refused, nothing is written and the
    // result is ERROR_INVALID_DATA: a file without that setting would lose it without a word.
    DWORD SaveToFile(const std::wstring& path);
    // Writes the rendered text to a new file beside the target and puts it in the target's place
    // only when it is complete; on failure the old file stays and the code is returned.
    DWORD WriteBuffer(const std::wstring& path);

    const std::wstring& FileName() const { return FFileName; }
    int SectionCount() const { return static_cast<int>(FSections.size()); }
    // The names of a loaded store as its lookups compare them (UTF-8, ASCII letters upper-cased):
    // one section's, and those of a section's keys in sorted order, found by their place in it
    // (0..KeyCount-1), so a caller can walk a section instead of looking each name up. Empty or
    // the default for a bad index.
    std::string SectionName(int section) const;
    int KeyCount(int section) const;
    std::string_view KeyNameAt(int section, int index) const;
    std::wstring ReadStringAt(int section, int index, const std::wstring& def) const;
    int32_t ReadIntegerAt(int section, int index, int32_t def) const;
    // Lines, names and values that were refused for being longer than MaxItemLen.
    uint32_t RefusedCount() const { return FRefused; }
    // The sections and keys that AddSection and the writes refused (too long, or no memory), for
    // the caller's log. Key is empty for a section.
    struct TRefusedItem {
        std::wstring Section;
        std::wstring Key;
    };
    const std::vector<TRefusedItem>& RefusedItems() const { return FRefusedItems; }
    const std::string& Output() const { return FOutput; }

    // Test seam: the call that writes one piece of the file.
    using TWriteFileFn = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    static TWriteFileFn WriteFileFn;

private:
#pragma pack(push, 1)
    struct TIniSectionRec {
        uint32_t NameOfs;
        uint16_t NameLen;
        int32_t Id;
        int32_t FirstKey;
        int32_t KeyCount;
    };
    struct TIniKeyRec {
        uint32_t NameOfs;
        uint16_t NameLen;
        uint32_t ValueOfs;
        uint16_t ValueLen;
        int32_t Section;
    };
#pragma pack(pop)

    struct TParseState;
    struct TLongLine;
    void Reset();
    DWORD ReadAndParse(HANDLE file);
    size_t Parse(const char* data, size_t count, bool atEnd, TParseState& st);
    // An overlong line is refused; one that opens a header ends the current section.
    void EndLongLine(const TLongLine& line, TParseState& st);
    int AddSectionBytes(const char* p, size_t n);
    // False when the item was refused.
    bool AddKeyBytes(int section, const char* name, size_t nameLen, const char* value, size_t valueLen);
    void Refuse(const char* section, size_t sectionLen, const std::wstring& key);
    void SortAndIndex();
    // False when the item was refused.
    template <class K, class V>
    bool RenderKey(int section, const K* name, size_t nameLen, const V* value, size_t valueLen);
    // A refused write, noted under the key's wide name.
    void RefuseKey(int section, const std::wstring& key);
    int CompareName(uint32_t ofs, uint16_t len, const char* p, size_t n) const;
    const TIniKeyRec* FindKey(int section, const std::wstring& key) const;
    const TIniKeyRec* KeyAt(int section, int index) const;
    std::wstring Value(const TIniKeyRec& k) const;
    int32_t IntegerValue(const TIniKeyRec& k, int32_t def) const;

    std::vector<TIniSectionRec> FSections;
    std::vector<TIniKeyRec> FKeys;
    std::string FNames;   // every name, each followed by a zero byte
    std::string FValues;  // every value, each followed by a zero byte
    std::string FOutput;
    int FOutSection = -1;  // the section of the key written last
    std::wstring FFileName;
    uint32_t FRefused = 0;
    std::vector<TRefusedItem> FRefusedItems;
};
