// The system's dialogs behind the seam that every window calls.
#include "ui/ZUI_Dialogs.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "tests/common/FolderPicker.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <objbase.h>

// Every Browse button's folder picker: a box to type the folder into, the start folder opened,
// and a start folder that is gone not handed back.
TEST(DialogService, TheFolderPickerHasItsEditBoxAndForgetsAStartFolderThatIsGone) {
    CoInitialize(nullptr);
    TPickerFolder dir;
    TDialogService system;
    auto picker = [&](HWND owner, std::wstring& folder) { return system.BrowseFolder(owner, L"Pick", folder); };

    std::wstring folder = dir.Sub();
    TPickerDriver ok;
    ok.SelectPath = StripPathDelim(dir.Path());
    EXPECT_TRUE(ok.Run(folder, picker));
    EXPECT_EQ(ok.Opened, L"Sub");
    EXPECT_TRUE(ok.EditBox) << "no box to type a folder into";
    EXPECT_EQ(UpperCopy(folder), UpperCopy(StripPathDelim(dir.Path())));

    TPickerDriver cancel;
    cancel.Button = IDCANCEL;
    folder = dir.Path() + L"Missing";
    EXPECT_FALSE(cancel.Run(folder, picker));
    EXPECT_EQ(folder, L"");
    CoUninitialize();
}
