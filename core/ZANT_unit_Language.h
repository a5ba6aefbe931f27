// The language table: every text the user sees and a translator may change, with its English
// text built in, the loader of language files and the formatter for these texts.
//
// Reading an entry:   Lang(TLang::mnu_File)
// Formatting one:     FormatLang(Lang(TLang::confirmDelete), {count})
// Worker threads never read the table; they get a copy of the texts they need when the job
// starts:             TLangTexts texts{TLang::s_errFileCopy, TLang::v120_Error};
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

enum class TLangSection : uint8_t {
#define LANG_SECTION(name, count) name,
#include "core/ZANT_unit_LanguageTable.inc"
    None,  // entries without a key
};
inline constexpr size_t LangSectionCount = static_cast<size_t>(TLangSection::None);

enum class TLang : uint16_t {
#define LANG_ENTRY(name, section, flags, text) name,
#include "core/ZANT_unit_LanguageTable.inc"
};

enum : uint8_t {
    LF_FORMAT = 0x01,    // "%d" becomes "%s" before use
    LF_ALWAYS = 0x02,    // a language file always sets it, also to an empty value
    LF_COMPOSED = 0x04,  // composed from keyed entries by the language applier
};

inline constexpr size_t LangEntryCount = 0
#define LANG_ENTRY(name, section, flags, text) +1
#include "core/ZANT_unit_LanguageTable.inc"
    ;

struct TLangInfo {
    const char* Key;  // also the entry's name
    TLangSection Section;
    uint8_t Flags;
    const wchar_t* English;
};

const TLangInfo& LangInfo(TLang id);
// The section's name as a language file spells it; empty for TLangSection::None.
const char* LangSectionName(TLangSection section);

// The live entry. Main thread only.
std::wstring& Lang(TLang id);

// A copy of some entries for a worker thread; an entry that was not copied reads as empty.
class TLangTexts {
public:
    TLangTexts() = default;
    TLangTexts(std::initializer_list<TLang> ids);
    void Add(TLang id);
    const std::wstring& operator[](TLang id) const;

private:
    std::vector<std::pair<TLang, std::wstring>> FTexts;  // sorted by id
};

// One argument of FormatLang: a text, or a number written in decimal.
class TLangArg {
    // Characters and flags are not numbers here.
    template <typename T>
    static constexpr bool IsNumber = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                                     !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
                                     !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

public:
    TLangArg(std::wstring text) : FText(std::move(text)) {}
    TLangArg(const wchar_t* text) : FText(text ? text : L"") {}
    template <typename T, typename = std::enable_if_t<IsNumber<T>>>
    TLangArg(T value) : FText(std::to_wstring(value)) {}
    const std::wstring& Text() const { return FText; }

private:
    std::wstring FText;
};

// Fills "%s" and "%d" with the arguments in order and turns "%%" into "%". A placeholder
// without an argument gives an empty text; surplus arguments are ignored; any other "%" stays
// as it is. Entries come from outside files, so this is the only way they are formatted.
std::wstring FormatLang(const std::wstring& text, std::initializer_list<TLangArg> args);

// Every "%d" of the text becomes "%s".
void ReplaceIntFormats(std::wstring& entry);
// ReplaceIntFormats on every LF_FORMAT entry.
void ReplaceLanguageIntFormats();

// Called at the end of LoadLanguage to push the table into the windows; set by the application.
using TLanguageApplier = void (*)();
void SetLanguageApplier(TLanguageApplier applier);
// Pushes the table as it stands into the windows (nothing while no applier is set).
void RunLanguageApplier();

// Reads a language file into the table (values as UTF-8 or in the ANSI code page), then runs the
// applier. A non-empty value replaces its entry; empty or missing values keep it, except for the
// LF_ALWAYS entries, which take whatever the file holds. A file that cannot be read changes nothing.
void LoadLanguage(const std::wstring& path, bool utf8);
