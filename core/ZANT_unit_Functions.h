// Project helpers: count and size texts, bit fields, folder pattern masks.
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- Count and size texts, bit fields ----
// Texts come from the language table; numbers carry the caller's thousands separator.

// "none" for 0, else the count.
std::wstring CountToText(int32_t count, const std::wstring& sep = L",");
// "none" when both are 0, else "count [size bytes]".
std::wstring CountSizeToText(int32_t count, uint64_t size, const std::wstring& sep = L",");
// Whole Gb, Mb or Kb (truncated) above 1 Gb, 1 Mb or 1 Kb; plain bytes up to and including 1024.
std::wstring SizeToShortText(uint64_t size, const std::wstring& sep = L",");

// The status bar's summary of one side: files, then marked and selected files when there are any.
std::wstring SelectionSummaryText(int32_t fileCount, uint64_t fileBytes, int32_t markedCount, uint64_t markedBytes,
                                  int32_t selectedCount, uint64_t selectedBytes, const std::wstring& sep = L",");
// Of a statistics record of one side (TCmpStats).
template <class TStats>
std::wstring SelectionSummaryText(const TStats& s, const std::wstring& sep = L",") {
    return SelectionSummaryText(s.FileCount, s.FileBytes, s.MarkedCount, s.MarkedBytes, s.SelectedCount,
                                s.SelectedBytes, sep);
}

// Fields of the packed settings words. Bits beyond the mask are dropped, so a field never
// spills into its neighbour.
uint32_t SetBitField(uint32_t word, uint32_t bits, uint32_t mask, int shift);
uint32_t GetBitField(uint32_t word, uint32_t mask, int shift);

// The options dialog's change test for fonts.
template <class TFontLike>
bool FontChanged(const TFontLike& a, const TFontLike& b) {
    return FontsDiffer(a, b);
}

// The message shown when a scan, a row build or a plan runs out of memory.
std::wstring OutOfMemoryText(DWORD code, uint64_t memoryPeak, const std::wstring& sep = L",");

// ---- Folder pattern masks ----
// The folder exclude patterns of a scan: a plain compiled list owned by its holder, matched by the
// same rules as TFileSpecProcessor.
using TSubPartFilterItem = TSubPartItem;

// Appends one compiled part per non-empty mask of the ';'-separated list; the list is not emptied.
void CompileMaskList(const std::wstring& maskList, TMaskList& parts);
// mask: one trimmed, upper-cased mask.
void CompileMask(const std::wstring& mask, TPartFilterItem& part);
// An empty list or one with a match-all part ("*", "*.*") answers def.
bool MatchMaskList(std::wstring_view name, const TMaskList& parts, bool def);
void FreeMaskList(TMaskList& parts);
