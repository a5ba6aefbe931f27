// The information and about windows of the main window: made in their places of the program's
// order and opened by their commands.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_About.h"
#include "dialogs/ZANT_form_Info.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the information and about windows through the main window's actions and checks what they
// show. The fixture creates both windows from WindowCreationOrder. A test registers its WhenShown
// callback before the call that opens a dialog, because that callback reads the labels and presses
// OK while the dialog is up. InfoLastCompare is shared state that the information window displays,
// so the test that fills it also resets it.
const bool KUnmanaged = UseUnmanagedTestWindows();

class MainInfoAbout : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        for (const TWindowEntry& w : WindowCreationOrder())
            if (std::wstring(w.Global) == L"form_About" || std::wstring(w.Global) == L"form_Information") w.Create();
        ASSERT_TRUE(form_About && form_Information);
        // No 210 ms at real-time priority in a test.
        form_Information->Sources.MeasureClock = [] { return 1000.0; };
    }
};

}  // namespace

TEST_F(MainInfoAbout, TheWindowsAreMadeInTheirPlacesBoundToTheLastComparison) {
    std::vector<std::wstring> order;
    for (const TWindowEntry& w : WindowCreationOrder()) order.push_back(w.Global);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], L"form_Main");
    EXPECT_EQ(order[1], L"form_About");
    const auto info = std::find(order.begin(), order.end(), L"form_Information");
    const auto copyTo = std::find(order.begin(), order.end(), L"form_CopyTo");
    ASSERT_NE(info, order.end());
    // If form_CopyTo were absent, copyTo would be order.end(), which is not less than info, so
    // this check also fails on a missing entry.
    EXPECT_LT(copyTo, info) << "after the Copy To dialog";
    // The addresses are compared: the window is bound to the global itself, so values put into
    // InfoLastCompare later are the ones it shows.
    EXPECT_EQ(form_Information->LastCompare, &InfoLastCompare);
}

TEST_F(MainInfoAbout, CtrlIAndTheAboutCommandOpenTheirWindows) {
    Form->UpdateActions();
    ASSERT_TRUE(Form->actInfo->Enabled());
    ASSERT_TRUE(Form->actAbout->Enabled());
    InfoLastCompare = TInfo_LastCompare{};
    InfoLastCompare.LeftName = L"C:\\Shown\\";
    InfoLastCompare.LeftFiles = 4321;

    // Ctrl+I goes through the accelerators to the information window.
    Form->Show();
    ProcessMessages();
    bool infoShown = false;
    WhenShown(*form_Information, [&] {
        infoShown = true;
        EXPECT_EQ(form_Information->LPath.Caption(), L"Path: C:\\Shown\\");
        EXPECT_EQ(form_Information->LFiles.Caption(), L"Found files: 4,321");
        Press(*form_Information, form_Information->btnOk);
    });
    MSG key{};
    key.hwnd = Form->Handle();
    key.message = WM_KEYDOWN;
    key.wParam = 'I';
    {
        // TranslateAcceleratorW takes the modifiers from the keyboard state, not from the message,
        // so Ctrl has to be held while the plain 'I' is translated. It returns after the command
        // was processed, which lets infoShown be checked right after.
        THeldKeys ctrl(4);
        EXPECT_TRUE(TranslateAcceleratorW(Form->Handle(), Form->Accelerators(), &key));
    }
    EXPECT_TRUE(infoShown);

    bool aboutShown = false;
    WhenShown(*form_About, [&] {
        aboutShown = true;
        Press(*form_About, form_About->btnOk);
    });
    EXPECT_TRUE(Form->actAbout->Execute());
    EXPECT_TRUE(aboutShown);
    InfoLastCompare = TInfo_LastCompare{};
}

// The System page tells when the program started: the main window's first showing, kept when it
// is shown again.
TEST_F(MainInfoAbout, TheSystemPageTellsWhenTheProgramStarted) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t today[128] = {};
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, today, 128), 0);
    std::wstring shown;
    bool visible = false;
    // Registers the callback anew for each showing and copies the caption out while the window is
    // up, so both showings can be compared afterwards.
    auto showInfo = [&] {
        WhenShown(*form_Information, [&] {
            shown = form_Information->lblTimeProgramStarted.Caption();
            visible = form_Information->lblTimeProgramStarted.Visible();
            CaptureDialog(*form_Information, L"MainInformationSystem");
            Press(*form_Information, form_Information->btnOk);
        });
        Form->UpdateActions();
        Form->actInfo->Execute();
    };
    Form->Show();
    ProcessMessages();
    showInfo();
    const std::wstring first = shown;
    EXPECT_TRUE(visible);
    // rfind with position 0 tests for a prefix only: the date must match, and the time of day
    // after it is left open.
    EXPECT_EQ(first.rfind(L"Program started: " + std::wstring(today), 0), 0u) << WideToUtf8(first);
    Form->Hide();
    // More than a second passes, so a start time taken again at the second Show would differ in
    // its seconds.
    Sleep(1100);
    Form->Show();
    ProcessMessages();
    showInfo();
    EXPECT_EQ(shown, first);
}
