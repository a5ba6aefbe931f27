// The user's "open with" programs: each takes the selected left and/or right file through
// the placeholders %PFL, %PFR and %PFS (any letter case) in its parameter template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TAppItem {
    std::wstring Desc;
    std::wstring App;
    std::wstring Param;
    int32_t Short = 0;  // keyboard shortcut (key code plus modifier bits); 0 = none
};

// Results of validating an entry.
enum TOpenWithCheck : int {
    owValid = 0,
    owNoDescription = 1,
    owNoProgram = 2,
    owNoParameters = 3,
    owNoPlaceholder = 4,
    owSingleMixed = 5,  // %PFS together with %PFL or %PFR
    owShortcutTaken = 7,
};

// Status of BuildCommandLine; the last condition found wins.
enum TOpenWithStatus : int {
    owsOk = 0,
    owsNoLeft = 1,       // %PFL used, left path empty
    owsNoRight = 2,      // %PFR used, right path empty
    owsBothForSingle = 3,  // %PFS used with both paths given; the left one was taken
};

class TOpenWith {
public:
    TOpenWith() = default;
    virtual ~TOpenWith() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Validates, then appends the trimmed texts when valid.
    int Add(const std::wstring& desc, const std::wstring& app, int32_t shortcut, const std::wstring& params);
    // As Add for an existing entry, whose own shortcut does not count as taken; -1 for a bad index.
    int Update(int index, const std::wstring& desc, const std::wstring& app, int32_t shortcut,
               const std::wstring& params);
    int Delete(int index);
    void Exchange(int a, int b);
    void ClearShortcut(int32_t shortcut);

    // Empty, or 0, when the index is out of range.
    std::wstring Description(int index) const;
    std::wstring ApplicationPath(int index) const;
    std::wstring Parameters(int index) const;
    int32_t Shortcut(int index) const;

    // selfIndex is the entry being edited, -1 for a new one.
    int Validate(const std::wstring& desc, const std::wstring& app, int32_t shortcut, int selfIndex,
                 const std::wstring& params) const;
    static int CheckPlaceholders(const std::wstring& params);
    // The entry's template with each placeholder replaced by its quoted path, in one pass from
    // the left, so a path that itself holds a placeholder text is passed as it is.
    std::wstring BuildCommandLine(int index, const std::wstring& left, const std::wstring& right, int& status) const;

private:
    bool InRange(int index) const { return index >= 0 && index < Count(); }

    std::vector<TAppItem> FItems;
};
