// F1 in the main window and in the dialogs, pressed as the keyboard gives it, through the loop that
// runs (the program's own, the main window's accelerators first, or a dialog's), with the HTML Help
// viewer's entry point replaced by a recorder of the topics asked for.
#include "tests/app/MainFormFixture.h"

#include "app/ZANT_form_Options.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_HTMLHelp.h"
#include "core/ZANT_unit_HelpFile.h"
#include "dialogs/ZANT_form_FolderFilters.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

std::vector<std::wstring> Topics;

HWND WINAPI RecordTopic(HWND, LPCWSTR topic, UINT command, DWORD_PTR) {
    if (command == HH_DISPLAY_TOPIC_CMD) Topics.push_back(topic ? topic : L"");
    return nullptr;
}

// The page of a topic of the program's help file; the whole topic when it is of another file.
std::wstring PageOf(const std::wstring& topic) {
    const std::wstring file = HelpFilePath + L"::/";
    return topic.starts_with(file) ? topic.substr(file.size()) : topic;
}

// Presses F1 (Shift+F1 where asked) on each control in turn through the system's input, from a
// timer of the loop that runs, the next one when the one before was answered (a topic was asked
// for, or answered() holds) or 10 s passed; then calls finished. One at a time.
class TF1Presses {
public:
    struct TPress {
        HWND Focus;
        bool Shift = false;
    };
    TF1Presses(std::vector<TPress> presses, std::function<void()> finished, std::function<bool()> answered = nullptr)
        : FPresses(std::move(presses)), FFinished(std::move(finished)), FAnswered(std::move(answered)) {}
    ~TF1Presses() {
        if (FTimer) KillTimer(nullptr, FTimer);
        Current = nullptr;
    }
    void Start() {
        Current = this;
        FTimer = SetTimer(nullptr, 0, 10, Tick);
    }
    // The topics asked for after each press.
    std::vector<std::vector<std::wstring>> Answers;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (Current) Current->Step();
    }
    static bool Before(DWORD now, DWORD until) { return static_cast<int>(until - now) > 0; }
    void Step() {
        const DWORD now = GetTickCount();
        switch (FState) {
            case TState::Waiting:
                if (Topics.size() == FTopicsBefore && !(FAnswered && FAnswered()) && Before(now, FUntil)) return;
                // A little longer, for the key-up events.
                FState = TState::Settling;
                FUntil = now + 100;
                return;
            case TState::Settling:
                if (Before(now, FUntil)) return;
                Answers.emplace_back(Topics.begin() + static_cast<std::ptrdiff_t>(FTopicsBefore), Topics.end());
                break;
            case TState::Idle:
                break;
        }
        if (Answers.size() == FPresses.size()) {
            KillTimer(nullptr, FTimer);
            FTimer = 0;
            FState = TState::Idle;
            FFinished();
            return;
        }
        const TPress& p = FPresses[Answers.size()];
        SetFocus(p.Focus);
        EXPECT_EQ(GetFocus(), p.Focus) << "press " << Answers.size();
        FTopicsBefore = Topics.size();
        const std::vector<INPUT> in = KeyPressInput(VK_F1, p.Shift);
        SendInput(static_cast<UINT>(in.size()), const_cast<INPUT*>(in.data()), sizeof(INPUT));
        FState = TState::Waiting;
        FUntil = now + 10000;
    }

    enum class TState { Idle, Waiting, Settling };
    static inline TF1Presses* Current = nullptr;
    std::vector<TPress> FPresses;
    std::function<void()> FFinished;
    std::function<bool()> FAnswered;
    UINT_PTR FTimer = 0;
    TState FState = TState::Idle;
    size_t FTopicsBefore = 0;
    DWORD FUntil = 0;
};

class MainHelp : public TMainFormTest {
protected:
    void SetUp() override {
        // Before the first window of the thread, which OleInitialize makes.
        ASSERT_TRUE(UsePrivateDesktop());
        TMainFormTest::SetUp();
        CreateProgramWindowsNamed({L"form_Options", L"form_FolderFilters"});
        ASSERT_TRUE(form_Options && form_FolderFilters);
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        ASSERT_TRUE(LoadHtmlHelp());
        HtmlHelpProc = RecordTopic;
        Topics.clear();
        // A comparison, so that the table has rows and takes the focus.
        ASSERT_TRUE(WriteTestFile(Dir / L"L\\a.txt", "a"));
        ASSERT_TRUE(WriteTestFile(Dir / L"R\\a.txt", "ab"));
        TMessageRecorder recorder;
        ASSERT_TRUE(ComparePairToEnd(Dir / L"L\\", Dir / L"R\\", recorder));
        Form->actShowTreesCompare->Execute();
        Form->ShowComparisonRows();
        Form->Show();
        SetForegroundWindow(Form->Handle());
        Form->actDirectoryBasket->Execute();
    }
    void TearDown() override {
        UnloadHtmlHelp();
        TMainFormTest::TearDown();
    }

    // F1 on each control in the program's own message loop; the topics asked for after each.
    std::vector<std::vector<std::wstring>> PressInMainWindow(std::vector<TF1Presses::TPress> presses,
                                                              std::function<bool()> answered = nullptr) {
        TF1Presses keys(std::move(presses), [] { PostQuitMessage(0); }, std::move(answered));
        keys.Start();
        RunMessageLoop(Form->Handle(), [this] { return Form->Accelerators(); }, [this] { Form->UpdateActions(); });
        return keys.Answers;
    }

    // Opens the dialog by the main window's action, as its menu item does, and presses F1 on each
    // control in the dialog's own loop; the topics asked for after each.
    std::vector<std::vector<std::wstring>> PressInDialog(TAction& action, TForm& dialog,
                                                          std::vector<TF1Presses::TPress> presses,
                                                          std::function<void(std::vector<TF1Presses::TPress>&)> shown =
                                                              nullptr) {
        std::unique_ptr<TF1Presses> keys;
        WhenShown(dialog, [&] {
            // Controls made while the dialog was shown are known only now.
            if (shown) shown(presses);
            keys = std::make_unique<TF1Presses>(presses, [&dialog] { dialog.SetModalResult(mrCancel); });
            keys->Start();
        });
        EXPECT_TRUE(action.Execute());
        return keys ? keys->Answers : std::vector<std::vector<std::wstring>>{};
    }

    TTempDir Dir{L"mainhelp"};
};

// The pages of the topics, each asked for in the program's help file.
std::vector<std::wstring> Pages(const std::vector<std::wstring>& topics) {
    std::vector<std::wstring> pages;
    for (const std::wstring& t : topics) {
        EXPECT_TRUE(t.starts_with(HelpFilePath + L"::/")) << WideToUtf8(t);
        pages.push_back(PageOf(t));
    }
    return pages;
}

TEST_F(MainHelp, F1InTheMainWindowShowsThePageOfTheFocusedControl) {
    // The help file beside the program, as the window's creation names it.
    EXPECT_EQ(HelpFilePath, ProgramFolderOf(Form->ProgramPath) + L"zant.chm");
    ASSERT_TRUE(PathExists(HelpFilePath)) << WideToUtf8(HelpFilePath);
    struct TCase {
        const char* Name;
        HWND Focus;
        const wchar_t* Page;
    };
    const TCase cases[] = {
        {"left tree", Form->TreeViewL->Handle(), L"directoriestree.html"},
        {"comparison table", Form->SG1->Handle(), L"comparisontable.html"},
        {"basket", Form->SGBasket->Handle(), L"basket.html"},
        // The combo box has none of its own: its panel's.
        {"visibility filter", Form->cmbVisibilityFilter.Handle(), L"vis_fltr_date.html"},
        // Nothing on the way up has a context: the overview.
        {"the window itself", Form->Handle(), L"what_is_zant.html"},
    };
    std::vector<TF1Presses::TPress> presses;
    for (const TCase& c : cases) {
        ASSERT_TRUE(IsWindowVisible(c.Focus)) << c.Name;
        presses.push_back({c.Focus});
    }
    const auto answers = PressInMainWindow(presses);
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(Pages(answers[i]), std::vector<std::wstring>{cases[i].Page});
    }
}

TEST_F(MainHelp, ShiftF1EntersTheWhatsThisModeAndShowsNoPage) {
    const HWND table = Form->SG1->Handle();
    const auto answers = PressInMainWindow({{table, true}}, [this] { return Form->ZANTHelp.InWhatsThisMode(); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(Form->ZANTHelp.InWhatsThisMode());
    EXPECT_TRUE(answers[0].empty());
    // The next key leaves the mode; F1 then shows the page again.
    const auto again = PressInMainWindow({{table}});
    EXPECT_FALSE(Form->ZANTHelp.InWhatsThisMode());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(Pages(again[0]), std::vector<std::wstring>{L"comparisontable.html"});
}

TEST_F(MainHelp, F1InTheOptionsShowsThePageOfTheSheetShown) {
    Tform_Options& o = *form_Options;
    // The options open on the language sheet; its path box is a combo box's edit, a group box
    // below the sheet. The window's own context follows the sheet; the buttons' box has its own.
    HWND pathEdit = nullptr;
    const auto answers = PressInDialog(*Form->actChangeLang, o, {{nullptr}, {o.lbxOptionsSheets.Handle()}, {o.btnCancel.Handle()}},
                                       [&](std::vector<TF1Presses::TPress>& presses) {
                                           EXPECT_TRUE(IsWindowVisible(o.pnlSheet_Language.Handle()));
                                           pathEdit = FindWindowExW(o.cmbLangPath.Handle(), nullptr, L"Edit", nullptr);
                                           presses[0].Focus = pathEdit;
                                       });
    ASSERT_NE(pathEdit, nullptr);
    const std::vector<std::vector<std::wstring>> pages{{L"opt_language.html"}, {L"opt_language.html"}, {L"options.html"}};
    ASSERT_EQ(answers.size(), pages.size());
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(Pages(answers[i]), pages[i]) << i;
}

TEST_F(MainHelp, F1InTheFolderPatternsEditorShowsItsPage) {
    Tform_FolderFilters& d = *form_FolderFilters;
    const auto answers = PressInDialog(*Form->actSetDirPatterns, d, {{d.edtDirPattern.Handle()}, {d.btnCancel.Handle()}});
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& a : answers) EXPECT_EQ(Pages(a), std::vector<std::wstring>{L"wnd_dir_patterns_set.html"});
}

}  // namespace
