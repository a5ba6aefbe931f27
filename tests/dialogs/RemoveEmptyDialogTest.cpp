// The remove-empty settings dialog: Start checks the main folder and writes the settings back,
// Cancel leaves them, and the include and exclude lines go to the folder tree and come back as
// lines below the main folder.
#include "dialogs/ZANT_form_RemoveEmpty.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::wstring>;

// Gives each test real folders Data\Old and Data\New, and a variable that holds their parent
// without its trailing backslash, so %ZANT_RM_BASE%\Data expands to a proper path. AfterSync
// starts at 1 to show whether a test's way out of the dialog resets it.
struct TSettingsFixture {
    TTempDir dir{L"rmdlg"};
    TRemoveEmpty settings;
    Strings history;
    Tform_RemoveEmpty f;
    TAnsweringDialogs dialogs;
    TSettingsFixture() {
        DWORD code = 0;
        ForceFolders(dir / L"Data\\Old", code);
        ForceFolders(dir / L"Data\\New", code);
        SetEnvironmentVariableW(L"ZANT_RM_BASE", StripPathDelim(dir.Path()).c_str());
        settings.IncludeMasks = {L"\\Old\\*.*"};
        settings.AfterSync = 1;
        f.History = &history;
    }
    // A null value removes the variable from the process, so later tests do not see it.
    ~TSettingsFixture() { SetEnvironmentVariableW(L"ZANT_RM_BASE", nullptr); }
};

}  // namespace

// Tries a blank folder, a missing one and an existing one in turn. The first two are refused with
// a message each, and only the third lets the dialog close.
TEST(RemoveEmptyDialog, StartChecksTheMainFolderAndWritesTheSettingsBack) {
    TSettingsFixture x;
    x.f.Setup(x.settings);
    const int result = ShowModalAnd(x.f, [&] {
        x.f.cmbMainFolder.SetText(L"  ");
        // The result is set by hand and CloseQuery called directly, so the refusal can be read as
        // a return value while the dialog stays open.
        x.f.SetModalResult(mrOk);
        EXPECT_FALSE(x.f.CloseQuery());
        ASSERT_EQ(x.dialogs.Asked.size(), 1u);
        EXPECT_EQ(x.dialogs.Asked[0].Caption, L"Warning: missed field");
        EXPECT_EQ(x.dialogs.Asked[0].Text, L"Please enter a main folder for scan.\r\n\r\nClick <Browse> button to select one.");
        x.f.cmbMainFolder.SetText(L"%ZANT_RM_BASE%\\Missing");
        EXPECT_FALSE(x.f.CloseQuery());
        ASSERT_EQ(x.dialogs.Asked.size(), 2u);
        EXPECT_EQ(x.dialogs.Asked[1].Caption, L"Invalid folder path");
        // The message shows the expanded path, although the box holds the variable.
        EXPECT_NE(x.dialogs.Asked[1].Text.find(x.dir / L"Missing"), std::wstring::npos);
        x.f.cmbMainFolder.SetText(L"%ZANT_RM_BASE%\\Data");
        x.f.chkAllowHidden.SetChecked(true);
        x.f.chkRemoveLog.SetChecked(true);
        CaptureDialog(x.f, L"RemoveEmpty");
        ClickButton(x.f.btnStart);
    });
    ASSERT_EQ(result, mrOk);
    EXPECT_EQ(x.settings.MainFolder, L"%ZANT_RM_BASE%\\Data");  // as typed
    EXPECT_EQ(x.settings.AllowRemoveHidden, 1);
    EXPECT_EQ(x.settings.StoreLog, 1);
    EXPECT_EQ(x.settings.SubFolders, 1);
    EXPECT_EQ(x.settings.IncludeMasks, Strings{L"\\Old\\*.*"});
    // Start turns the preset 1 into 0, while Cancel leaves it at 1.
    EXPECT_EQ(x.settings.AfterSync, 0);
    // Only the accepted folder enters the history, spelled as typed; the two refused entries leave
    // no trace.
    EXPECT_EQ(x.history, Strings{L"%ZANT_RM_BASE%\\Data"});
}

TEST(RemoveEmptyDialog, CancelLeavesTheSettingsAsTheyWere) {
    TSettingsFixture x;
    x.settings.MainFolder = x.dir / L"Data";
    x.f.Setup(x.settings);
    ShowModalAnd(x.f, [&] {
        x.f.cmbMainFolder.SetText(L"C:\\Elsewhere");
        x.f.chkSubfolders.SetChecked(false);
        x.f.memExclude.SetText(L"\\New\\*.*");
        ClickButton(x.f.btnCancel);
    });
    EXPECT_EQ(x.settings.MainFolder, x.dir / L"Data");
    EXPECT_EQ(x.settings.SubFolders, 1);
    EXPECT_TRUE(x.settings.ExcludeMasks.empty());
    EXPECT_EQ(x.settings.AfterSync, 1);
    EXPECT_TRUE(x.history.empty());
}

// The line \Old\*.* goes to the tree as the full path of Data\Old. On the way back the main folder
// is cut off, and the existing Old and New get \*.* appended, while Gone, which does not exist,
// stays bare.
TEST(RemoveEmptyDialog, TreeChoicesBecomeLinesBelowTheMainFolder) {
    TSettingsFixture x;
    x.settings.MainFolder = L"%ZANT_RM_BASE%\\Data\\";
    x.f.Setup(x.settings);
    const std::wstring data = x.dir / L"Data";
    Strings given;
    std::wstring givenBase;
    // Stands in for the folder tree: paths brings the present choice in and takes the new one out,
    // and true means accepted.
    x.f.PickFolders = [&](Strings& paths, const std::wstring& base, const std::wstring& title) {
        given = paths;
        givenBase = base;
        EXPECT_EQ(title, L"Select folders to be considered for search empty folders");
        paths = {data + L"\\Old", data + L"\\New", data + L"\\Gone"};
        return true;
    };
    ShowModalAnd(x.f, [&] {
        EXPECT_TRUE(x.f.btnIncludeClear.Enabled());
        EXPECT_FALSE(x.f.btnExcludeClear.Enabled());
        ClickButton(x.f.btnTreeInclude);
        PostMessageW(x.f.Handle(), WM_NULL, 0, 0);
        ClickButton(x.f.btnCancel);
    });
    // The base arrives with its variable expanded and its trailing backslash kept.
    EXPECT_EQ(givenBase, data + L"\\");
    EXPECT_EQ(given, Strings{data + L"\\Old"});
    EXPECT_EQ(x.f.memInclude.Text(), L"\\Old\\*.*\r\n\\New\\*.*\r\n\\Gone");
}
