/*
 * Operates the shell's folder picker without a user. Run creates a hidden owner window and blocks
 * in the picker's modal loop; the loop's idle messages reach OwnerProc, which finds the driver in
 * the window's user data and calls Idle. Idle waits for the tree to fill, records and changes the
 * selection and presses the button once, which lets Run return.
 */
#include "tests/common/FolderPicker.h"

#include "base/BKM_unit_Functions.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

std::wstring SelectedText(HWND tree) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = TreeView_GetSelection(tree);
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    return item.hItem && TreeView_GetItem(tree, &item) ? std::wstring(text) : std::wstring();
}

// The first window of that class among the dialog's children and theirs.
HWND FindIn(HWND dialog, const wchar_t* kind) {
    HWND found = FindWindowExW(dialog, nullptr, kind, nullptr);
    // FindWindowExW looks at direct children alone, so each child is searched in turn for the
    // second level.
    for (HWND child = GetWindow(dialog, GW_CHILD); !found && child; child = GetWindow(child, GW_HWNDNEXT))
        found = FindWindowExW(child, nullptr, kind, nullptr);
    return found;
}

}  // namespace

bool TPickerDriver::Run(std::wstring& folder, const TPicker& picker) {
    // Static, since registering the same class name again in this process would fail.
    static const ATOM kind = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZantPickerOwner";
        return RegisterClassW(&wc);
    }();
    HWND owner = CreateWindowExW(0, MAKEINTATOM(kind), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FPressed = false;
    const bool chosen = picker ? picker(owner, folder) : BrowseForFolder(owner, L"Pick", L"", folder);
    DestroyWindow(owner);
    EXPECT_TRUE(FPressed) << "the picker never came up";
    return chosen;
}

LRESULT CALLBACK TPickerDriver::OwnerProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ENTERIDLE && wp == MSGF_DIALOGBOX) {
        // Null until Run has stored the pointer, which happens after the window is created.
        if (auto* d = reinterpret_cast<TPickerDriver*>(GetWindowLongPtrW(wnd, GWLP_USERDATA)))
            d->Idle(reinterpret_cast<HWND>(lp));
        return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

void TPickerDriver::Idle(HWND dialog) {
    // The loop can go idle again before the posted click is handled; the button must not be
    // pressed twice.
    if (FPressed) return;
    HWND tree = FindIn(dialog, WC_TREEVIEWW);
    if (!tree || !TreeView_GetRoot(tree)) {
        PostMessageW(dialog, WM_NULL, 0, 0);  // not filled yet: the loop comes round again
        return;
    }
    EditBox = FindIn(dialog, L"Edit") != nullptr;
    Opened = SelectedText(tree);
    // FALSE marks the argument as an item list, TRUE as a path. With both set, the path is sent
    // last and decides the selection.
    if (SelectItem) SendMessageW(dialog, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(SelectItem));
    if (!SelectPath.empty())
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(SelectPath.c_str()));
    Chosen = SelectedText(tree);
    FPressed = true;
    // Posted rather than sent, so this handler returns to the modal loop before the dialog closes.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(Button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, Button)));
}

TPickerFolder::TPickerFolder() : FPath(L"C:\\zant_picker_" + std::to_wstring(GetCurrentProcessId()) + L"\\") {
    RemoveTree(FPath);
    CreateDirectoryW(FPath.c_str(), nullptr);
    CreateDirectoryW(Sub().c_str(), nullptr);
    // The results are dropped: the listing itself is what counts, and it comes after Sub is made
    // because that changes the parent. FilesIn appends a bare asterisk, hence the backslash added
    // to Sub.
    FilesIn(FPath);
    FilesIn(Sub() + L"\\");
}

TPickerFolder::~TPickerFolder() { RemoveTree(FPath); }
