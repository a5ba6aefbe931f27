/*
 * Shows message boxes and the file, font, colour and folder dialogs through a service object that
 * can be swapped. Callers reach it by Dialogs(), which gives the installed service or, when that
 * pointer is null, the built-in object that calls the Windows API. The file, font and colour
 * dialogs start from the caller's argument and write the answer back after the user confirms, so
 * cancelling leaves the argument as it was.
 */
#include "ui/ZUI_Dialogs.h"

#include "base/BKM_unit_Functions.h"

#include <commdlg.h>
#include <shlobj.h>

namespace {

TDialogService GSystemDialogs;
TDialogService* GDialogs = nullptr;

// "a|b|c|d" into the double-zero-terminated form the dialog takes.
std::wstring FilterText(const std::wstring& filter) {
    std::wstring s = filter;
    for (auto& ch : s)
        if (ch == L'|') ch = L'\0';
    // "a|b" ends up as a, 0, b, 0, 0: the first null closes the last entry, the second closes the
    // list.
    s.push_back(L'\0');
    s.push_back(L'\0');
    return s;
}

bool RunFileDialog(TFileDialogRequest& r, bool save) {
    std::wstring filter = FilterText(r.Filter);
    std::vector<wchar_t> name(32768, L'\0');
    // At most 32767 characters are copied, so the zero-filled buffer keeps a terminating null even
    // for an overlong name.
    r.FileName.copy(name.data(), std::min(r.FileName.size(), name.size() - 1));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = r.Owner;
    ofn.lpstrFilter = r.Filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(r.FilterIndex);
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = r.InitialDir.empty() ? nullptr : r.InitialDir.c_str();
    ofn.lpstrTitle = r.Title.empty() ? nullptr : r.Title.c_str();
    ofn.lpstrDefExt = r.DefaultExt.empty() ? nullptr : r.DefaultExt.c_str();
    ofn.Flags = r.Flags | OFN_EXPLORER;
    BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!ok) return false;
    r.FileName = name.data();
    r.FilterIndex = static_cast<int>(ofn.nFilterIndex);
    return true;
}

}  // namespace

TDialogService& Dialogs() { return GDialogs ? *GDialogs : GSystemDialogs; }

void SetDialogService(TDialogService* service) { GDialogs = service; }

int TDialogService::MessageDlg(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

bool TDialogService::OpenFile(TFileDialogRequest& request) { return RunFileDialog(request, false); }

bool TDialogService::SaveFile(TFileDialogRequest& request) { return RunFileDialog(request, true); }

bool TDialogService::FontDlg(HWND owner, TFont& font) {
    LOGFONTW lf = font.LogFont();
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    // CF_INITTOLOGFONTSTRUCT makes the dialog start from lf; without CF_EFFECTS it would ignore
    // rgbColors.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    cf.rgbColors = ColorToRGB(font.Color());
    if (!ChooseFontW(&cf)) return false;
    font.SetLogFont(lf);
    font.SetColor(static_cast<TColor>(cf.rgbColors));
    return true;
}

bool TDialogService::ColorDlg(HWND owner, TColor& color) {
    // Static, because the dialog writes the user's custom colours here: they last from one call to
    // the next.
    static COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = ColorToRGB(color);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&cc)) return false;
    color = static_cast<TColor>(cc.rgbResult);
    return true;
}

bool TDialogService::BrowseFolder(HWND owner, const std::wstring& title, std::wstring& path) {
    return BrowseForFolder(owner, title, L"", path);
}
