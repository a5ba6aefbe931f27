// The shell's folder picker driven from inside its modal loop, and a folder for it that no other
// test program touches.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <functional>
#include <string>

// The loop tells the picker's owner with WM_ENTERIDLE when the dialog is up and has nothing left
// to do; the driver then notes what the tree shows, optionally selects an item (the picker
// selects before the message returns), notes the tree again and presses a button.
class TPickerDriver {
public:
    // What shows the picker: the owner and the folder in and out; the base library's by default.
    using TPicker = std::function<bool(HWND owner, std::wstring& folder)>;
    LPCITEMIDLIST SelectItem = nullptr;
    std::wstring SelectPath;
    int Button = IDOK;
    std::wstring Opened;  // the tree's selected item when the picker came up
    std::wstring Chosen;  // and when the button was pressed
    bool EditBox = false;  // the picker had a box to type a folder into

    bool Run(std::wstring& folder, const TPicker& picker = {});

private:
    bool FPressed = false;
    static LRESULT CALLBACK OwnerProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    void Idle(HWND dialog);
};

// The picker's folder and its Sub folder. Wine's picker finds a folder by its listing entry, the
// time stamps included, so no folder on the way may change while the picker is open: the folder
// sits right below C:\, away from the folders other test programs keep making and removing, and
// each folder is listed once beforehand, as the first listing after a change moves the folder's
// last-access time.
class TPickerFolder {
public:
    TPickerFolder();
    ~TPickerFolder();
    TPickerFolder(const TPickerFolder&) = delete;
    TPickerFolder& operator=(const TPickerFolder&) = delete;
    const std::wstring& Path() const { return FPath; }
    std::wstring Sub() const { return FPath + L"Sub"; }

private:
    std::wstring FPath;
};
