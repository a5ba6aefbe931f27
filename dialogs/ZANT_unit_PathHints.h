// Labels that show a folder shortened to their width, with the whole folder as their hint: a
// tooltip over the label while the folder did not fit. Used by the synchronisation dialogs.
#pragma once

#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TPathHints {
public:
    TPathHints() = default;
    ~TPathHints();
    TPathHints(const TPathHints&) = delete;
    TPathHints& operator=(const TPathHints&) = delete;

    // With several pairs the label reads "... directories pairs from basket" and has no hint;
    // otherwise prefix + the root shortened to the label's width less the width of `reserve`.
    void ShowPath(TLabel& label, const std::wstring& root, int32_t pairs, const std::wstring& prefix = {},
                  const std::wstring& reserve = {});
    // An empty hint takes the control's hint away.
    void SetHint(TControl& control, const std::wstring& hint);
    void CopyHint(const TControl& from, TControl& to) { SetHint(to, HintOf(from)); }
    std::wstring HintOf(const TControl& control) const;

private:
    void UpdateTool(TControl& control, const std::wstring& hint, bool known);

    std::vector<std::pair<const TControl*, std::wstring>> FHints;
    HWND FToolTip = nullptr;
};
