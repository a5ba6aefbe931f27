#include "core/ZANT_unit_Functions.h"

// ---- Count and size texts, bit fields ----

// ---- Folder pattern masks ----

void CompileMaskList(const std::wstring& maskList, TMaskList& parts) { TFileSpecProcessor::CompileList(maskList, parts); }

void CompileMask(const std::wstring& mask, TPartFilterItem& part) { TFileSpecProcessor::CompilePart(mask, part); }

bool MatchMaskList(std::wstring_view name, const TMaskList& parts, bool def) {
    return TFileSpecProcessor::MatchList(parts, name, def);
}

void FreeMaskList(TMaskList& parts) { TMaskList().swap(parts); }
