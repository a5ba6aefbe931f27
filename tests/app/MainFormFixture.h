// The main window made as the program entry makes it, for the window's test programs.
#pragma once

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "tests/engine/JobTestSupport.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

// The main window as the first entry of the creation order makes it (and binds what the dialogs
// take from it); the entry owns it.
class TMainFormRef {
public:
    Tform_Main* operator->() const { return FForm; }
    Tform_Main& operator*() const { return *FForm; }
    Tform_Main* get() const { return FForm; }
    explicit operator bool() const { return FForm != nullptr; }
    void Make() {
        WindowCreationOrder().front().Create();
        FForm = form_Main;
    }
    void reset() {
        if (FForm) WindowCreationOrder().front().Destroy();
        FForm = nullptr;
    }

private:
    Tform_Main* FForm = nullptr;
};

class TMainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        StartingUp = true;
        Form.Make();
    }
    void TearDown() override {
        Form.reset();
        // A closed main window asked the loop to end: not this test program's loop.
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        OleUninitialize();
    }
    TMainFormRef Form;
};

// A key pressed on a control of the main window, taken as the program's message loop takes it:
// through the window's accelerators, with the modifier keys of the shortcut held. False when no
// accelerator took it.
inline bool PressShortCut(Tform_Main& form, HWND to, TShortCut key) {
    BYTE saved[256] = {}, state[256] = {};
    GetKeyboardState(saved);
    std::copy(std::begin(saved), std::end(saved), std::begin(state));
    state[VK_SHIFT] = (key & scShift) ? 0x80 : 0;
    state[VK_CONTROL] = (key & scCtrl) ? 0x80 : 0;
    state[VK_MENU] = (key & scAlt) ? 0x80 : 0;
    SetKeyboardState(state);
    MSG m{};
    m.hwnd = to;
    m.message = (key & scAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.wParam = key & 0xFF;
    m.lParam = 1 | ((key & scAlt) ? (1 << 29) : 0);
    const bool taken = IsWindowEnabled(form.Handle()) && GetAncestor(to, GA_ROOT) == form.Handle() &&
                       TranslateAcceleratorW(form.Handle(), form.Accelerators(), &m) != 0;
    SetKeyboardState(saved);
    return taken;
}

// The settings under which a test's jobs run quietly: the trees-and-table view, no settings file
// written on closing, no summary, no comparison again after a run, the logs in the given folder.
inline void QuietJobSettings(const Tform_Main& form, const std::wstring& logs) {
    ViewState = vsTreesTable;
    GeneralCheckContainer &= ~0x01;
    ConfirmationsContainer &= ~0x100;
    RecompareCheckContainer = 0;
    LogFolder = logs;
    ResolveLogFolder(form.ProgramPath);
}

// Makes these windows as the program's creation order makes and binds them.
inline void CreateProgramWindowsNamed(std::initializer_list<const wchar_t*> names) {
    for (const TWindowEntry& w : WindowCreationOrder())
        for (const wchar_t* name : names)
            if (std::wstring(w.Global) == name) w.Create();
}

// Compares two folders with their subfolders to the end into the window's store, as the compare
// road leaves it; false when the pair or the scan failed.
inline bool ComparePairToEnd(const std::wstring& left, const std::wstring& right, TMessageRecorder& recorder) {
    ScanSet->Clear();
    ScanSet->Subfolders = 1;
    return ScanSet->Pairs.AddPair(left, right, 1) && CompareToEnd(*DoRun, *ScanSet, recorder);
}

// Listing that waits: each folder listing waits for the gate, at most DelayMs (INFINITE: until
// the gate opens). A job inside it sees no stop request meanwhile.
class TGateFileSystem : public TFileSystem {
public:
    TGateFileSystem() : Gate(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~TGateFileSystem() override { CloseHandle(Gate); }
    void Open() { SetEvent(Gate); }
    HANDLE Gate;
    DWORD DelayMs = INFINITE;
    std::atomic<int> Listings{0};

protected:
    HANDLE DoFindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data, bool& eachEntry) override {
        ++Listings;
        WaitForSingleObject(Gate, DelayMs);
        return TFileSystem::DoFindFirst(folder, data, eachEntry);
    }
};
