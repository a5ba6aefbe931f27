// The main window's folder commands and the dialogs behind them: each dialog is made in its place
// of the program's order, bound to the settings it edits.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_form_FilterTree.h"
#include "dialogs/ZANT_form_FolderTree.h"
#include "dialogs/ZANT_form_RemoveEmpty.h"
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// The main window and every later window, made as the program entry makes them.
class MainFolders : public ::testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        StartingUp = true;
        Form = std::make_unique<Tform_Main>();
        SetMainForm(Form.get());
        Form->FormCreate();
        for (const TWindowEntry& w : WindowCreationOrder())
            if (std::wstring(w.Global) != L"form_Main" && std::wstring(w.Global) != L"form_test") w.Create();
    }
    void TearDown() override {
        Form.reset();
        OleUninitialize();
    }
    std::unique_ptr<Tform_Main> Form;
};

}  // namespace

TEST_F(MainFolders, TheFolderDialogsAreMadeBoundToTheProgramsSettings) {
    ASSERT_TRUE(form_CopyTo && form_ChangeAttr && form_FolderTree && form_RemoveEmpty && form_FilterTree &&
                form_RemoveEmpty_Progress);
    EXPECT_EQ(form_CopyTo->History, &CopyToHistory);
    EXPECT_EQ(form_ChangeAttr->Target, ChangeAttrSet.get());
    EXPECT_EQ(form_RemoveEmpty->History, &RemoveEmptyHistory);
    EXPECT_EQ(form_RemoveEmpty_Progress->Settings, RemoveEmpty.get());
    for (const wchar_t* name : {L"form_CopyTo", L"form_ChangeAttr", L"form_FolderTree", L"form_RemoveEmpty",
                                L"form_FilterTree", L"form_RemoveEmpty_Progress"}) {
        bool listed = false;
        for (const TWindowEntry& w : WindowCreationOrder()) listed = listed || std::wstring(w.Global) == name;
        EXPECT_TRUE(listed) << WideToUtf8(name);
    }
}
