// The main window made as the program entry makes it, for the window's test programs.
#pragma once

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <memory>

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
