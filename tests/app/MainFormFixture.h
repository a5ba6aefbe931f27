// The main window made as the program entry makes it, for the window's test programs.
#pragma once

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "engine/ZANT_unit_DoRun.h"
#include "tests/engine/JobTestSupport.h"

#include <gtest/gtest.h>
#include <ole2.h>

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
