/*
 * Turns counts and byte sizes into display text, packs and unpacks bit fields, and hands mask work
 * on to TFileSpecProcessor. Apart from the out-of-memory message, the wording comes from Lang and
 * mostly passes through FormatLang, so it follows the loaded language. The functions here keep no
 * state of their own.
 */
#include "core/ZANT_unit_Functions.h"

#include "core/ZANT_unit_Language.h"

#include <algorithm>

// ---- Count and size texts, bit fields ----

std::wstring CountToText(int32_t count, const std::wstring& sep) {
    if (count == 0) return Lang(TLang::s_None);
    return FormatInt64Thousands(count, sep);
}

static std::wstring SizeText(uint64_t size, const std::wstring& sep) {
    return FormatInt64Thousands(static_cast<int64_t>(size), sep);
}

std::wstring CountSizeToText(int32_t count, uint64_t size, const std::wstring& sep) {
    // A count of 0 with a size above 0 still shows both figures.
    if (count == 0 && size == 0) return Lang(TLang::s_None);
    return FormatLang(Lang(TLang::fmtStats), {FormatInt64Thousands(count, sep), SizeText(size, sep)});
}

std::wstring SizeToShortText(uint64_t size, const std::wstring& sep) {
    // The comparisons are strict and the shifts drop the remainder: 1,048,576 bytes is not above 1
    // Mb and shows as 1,024 Kb, while 1,048,577 bytes shows as 1 Mb.
    if (size > (1ull << 30)) return FormatLang(Lang(TLang::s_fnc_Gb), {SizeText(size >> 30, sep)});
    if (size > (1ull << 20)) return FormatLang(Lang(TLang::s_fnc_Mb), {SizeText(size >> 20, sep)});
    if (size > (1ull << 10)) return FormatLang(Lang(TLang::s_fnc_Kb), {SizeText(size >> 10, sep)});
    return SizeText(size, sep);
}

std::wstring SelectionSummaryText(int32_t fileCount, uint64_t fileBytes, int32_t markedCount, uint64_t markedBytes,
                                  int32_t selectedCount, uint64_t selectedBytes, const std::wstring& sep) {
    auto part = [&](int32_t count, uint64_t bytes, TLang inBytes, TLang inKb) {
        if (count <= 0) return std::wstring();
        // The unit picks the text as well as the figure: 1024 bytes is shown exactly, 2047 bytes
        // becomes 1 in the Kb text. A part without files is left out whatever its byte total.
        const bool small = bytes <= 1024;
        return FormatLang(Lang(small ? inBytes : inKb),
                          {SizeText(small ? bytes : bytes >> 10, sep), FormatInt64Thousands(count, sep)});
    };
    const std::wstring files = part(fileCount, fileBytes, TLang::StatusSG_filesb, TLang::StatusSG_filesKb);
    std::wstring rest = part(markedCount, markedBytes, TLang::StatusSG_markb, TLang::StatusSG_markKb) +
                        part(selectedCount, selectedBytes, TLang::StatusSG_selectedb, TLang::StatusSG_selectedKb);
    // The later parts begin with their separator from the files part; without it the text starts with
    // its first figure (a single row clicked counts only its own files).
    if (files.empty()) rest.erase(0, std::min(rest.find_first_not_of(L"; "), rest.size()));
    return files + rest;
}

// Clears the field, then puts the shifted bits in. With word 0xFF, mask 0x30 and shift 4, bits 5
// becomes 0x50, is cut to 0x10, and the result is 0xDF. The mask is given in its place in the
// word, not shifted down.
uint32_t SetBitField(uint32_t word, uint32_t bits, uint32_t mask, int shift) {
    return (word & ~mask) | ((bits << shift) & mask);
}

uint32_t GetBitField(uint32_t word, uint32_t mask, int shift) { return (word & mask) >> shift; }

std::wstring OutOfMemoryText(DWORD code, uint64_t memoryPeak, const std::wstring& sep) {
    // These come back in KB already, whereas memoryPeak is in bytes and is shifted below.
    uint32_t currentKB = 0, peakKB = 0;
    GetWorkingSetKB(currentKB, peakKB);
    return L"An error occured:\r\n\r\n" + SysErrorText(code) + L"\r\n\r\nAllowed Memory Peak is " +
           SizeText(memoryPeak >> 10, sep) + L" KBytes\r\nZANT memory usage: " + FormatInt64Thousands(currentKB, sep) +
           L" KB; usage peak: " + FormatInt64Thousands(peakKB, sep) + L" KB";
}

// ---- Folder pattern masks ----

void CompileMaskList(const std::wstring& maskList, TMaskList& parts) { TFileSpecProcessor::CompileList(maskList, parts); }

void CompileMask(const std::wstring& mask, TPartFilterItem& part) { TFileSpecProcessor::CompilePart(mask, part); }

bool MatchMaskList(std::wstring_view name, const TMaskList& parts, bool def) {
    return TFileSpecProcessor::MatchList(parts, name, def);
}

// Swapping with an empty temporary releases the list's storage too; clear() would keep the
// capacity.
void FreeMaskList(TMaskList& parts) { TMaskList().swap(parts); }
