// Message boxes and common dialogs, behind one seam: a test installs its own TDialogService and
// answers every box and dialog the code under test shows.
#pragma once

#include "ui/ZUI_Control.h"

#include <string>
#include <vector>

struct TFileDialogRequest {
    HWND Owner = nullptr;
    std::wstring Title;
    std::wstring Filter;  // "Text files|*.txt|All files|*.*"
    int FilterIndex = 1;  // 1-based, as the system counts
    std::wstring DefaultExt;
    std::wstring InitialDir;
    std::wstring FileName;  // in: proposed name; out: the chosen path
    DWORD Flags = 0;        // OFN_* besides OFN_EXPLORER
};

class TDialogService {
public:
    virtual ~TDialogService() = default;
    // Returns the IDOK / IDYES... answer of the box.
    virtual int MessageDlg(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);
    virtual bool OpenFile(TFileDialogRequest& request);
    virtual bool SaveFile(TFileDialogRequest& request);
    virtual bool FontDlg(HWND owner, TFont& font);
    virtual bool ColorDlg(HWND owner, TColor& color);
    // path: in the starting folder, out the chosen one.
    virtual bool BrowseFolder(HWND owner, const std::wstring& title, std::wstring& path);
};

TDialogService& Dialogs();
// Installs a service (not owned); null puts the system's dialogs back.
void SetDialogService(TDialogService* service);

inline int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    return Dialogs().MessageDlg(owner, text, caption, flags);
}
