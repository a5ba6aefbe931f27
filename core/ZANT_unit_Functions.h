// Project helpers: count and size texts, bit fields, folder pattern masks.
#pragma once

#include "base/BKM_BaseFunctions.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- Count and size texts, bit fields ----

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
