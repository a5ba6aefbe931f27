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

#include <atomic>
#include <memory>
#include <string>

class TMainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        StartingUp = true;
        Form = std::make_unique<Tform_Main>();
        SetMainForm(Form.get());
        Form->FormCreate();
    }
    void TearDown() override {
        Form.reset();
        // A closed main window asked the loop to end: not this test program's loop.
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        OleUninitialize();
    }
    std::unique_ptr<Tform_Main> Form;
};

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
