// The folder exclude patterns editor and viewer: typed patterns added once and sorted, the ones
// refused, the list written back only on OK, the predefined folder filters with the question
// before a deletion, the tips, and which patterns the viewer shows.
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_FolderFilters.h"
#include "dialogs/ZANT_form_FolderTree.h"
#include "dialogs/ZANT_form_SaveFilter.h"
#include "dialogs/ZANT_form_ViewDirMask.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TPatterns = std::vector<std::wstring>;

// Returned as a unique_ptr because the editor's list of defined filters owns its entries in that
// form. The masks go through AddMask one at a time, in the order given.
std::unique_ptr<TFolderFilter> Preset(const std::wstring& name, const TPatterns& masks) {
    auto f = std::make_unique<TFolderFilter>();
    f->Name = name;
    for (const std::wstring& m : masks) f->AddMask(m);
    return f;
}

// The form holds only a pointer to `defined`, so a test fills that list directly before calling
// Setup. The save and confirm dialogs are created here because the preset buttons open them
// through the global pointers form_SaveFilter and form_ConfirmSimple.
struct TEditor {
    Tform_FolderFilters f;
    std::vector<std::unique_ptr<TFolderFilter>> defined;
    TEditor() {
        f.DefinedFilters = &defined;
        f.ViewShortCutText = L"Ctrl+F11";
        CreateForm_SaveFilter();
        CreateForm_ConfirmSimple();
    }
    // Types the text into the edit and presses Enter there.
    bool AddByEnter(const std::wstring& text) {
        // The result tells of the key press, not of an addition: the tests expect true even for a
        // refused text, and look at the working patterns to see whether one was added.
        f.edtDirPattern.SetText(text);
        return PressKeyInActiveForm(f, f.edtDirPattern.Handle(), VK_RETURN);
    }
};

}  // namespace

TEST(FolderFilters, EnterAddsATypedPatternOnceSortsTheListAndSelectsIt) {
    TEditor x;
    TPatterns patterns{L"zeta", L"Alpha"};
    x.f.Setup(&patterns, L"");
    const int result = ShowModalAnd(x.f, [&] {
        // In their stored order until the first addition.
        EXPECT_EQ(x.f.Working().Masks(), (TPatterns{L"zeta", L"Alpha"}));
        // With an empty proposal as Setup's second argument the focus starts in the edit, ready
        // for typing.
        EXPECT_EQ(x.f.ActiveControlOnShow(), &x.f.edtDirPattern);
        ASSERT_TRUE(x.AddByEnter(L"  temp "));
        // Enter in the edit must add the pattern without ending the modal window as OK would.
        EXPECT_TRUE(x.f.Showing());
        // The blanks around "temp" are trimmed, and the whole list is sorted, not just the new
        // entry placed: zeta and Alpha change places and "temp" lands at index 1, which becomes
        // the selection.
        EXPECT_EQ(x.f.Working().Masks(), (TPatterns{L"Alpha", L"temp", L"zeta"}));
        EXPECT_EQ(x.f.lbxPatterns.ItemIndex(), 1);
        EXPECT_EQ(x.f.edtDirPattern.Text(), L"");
        EXPECT_TRUE(x.f.edtDirPattern.Focused());
        // The same text again leaves three patterns, while "TEMP" makes four: duplicates are
        // compared with regard to case.
        ASSERT_TRUE(x.AddByEnter(L"temp"));
        EXPECT_EQ(x.f.Working().MaskCount(), 3);
        ASSERT_TRUE(x.AddByEnter(L"TEMP"));
        EXPECT_EQ(x.f.Working().MaskCount(), 4);
        EXPECT_EQ(x.f.lbxPatterns.Count(), 4);
        // Deleting keeps the place, then takes the new last entry.
        x.f.lbxPatterns.SetItemIndex(3);
        // Entry 3 of four goes, leaving indexes 0 to 2, so the selection drops to 2. Deleting
        // entry 0 of those three leaves the selection at 0, now on the former second entry.
        x.f.btnDelete.Click();
        EXPECT_EQ(x.f.lbxPatterns.ItemIndex(), 2);
        x.f.lbxPatterns.SetItemIndex(0);
        x.f.btnDelete.Click();
        EXPECT_EQ(x.f.lbxPatterns.ItemIndex(), 0);
        EXPECT_EQ(x.f.Working().MaskCount(), 2);
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(patterns.size(), 2u);
    // OK copies the working patterns into the caller's vector; they can still be read from the
    // form after it has closed.
    EXPECT_EQ(patterns, x.f.Working().Masks());
}

TEST(FolderFilters, PathCharactersAndBlanksLeaveAddDisabled) {
    // A text is refused when it holds a backslash, colon or slash, or when nothing is left of it
    // after trimming. Wildcards and outer blanks are allowed.
    struct TCase {
        const wchar_t* Text;
        bool Allowed;
    } cases[] = {{L"a\\b", false}, {L"c:", false}, {L"x/y", false}, {L"   ", false}, {L"", false},
                 {L"bin", true},   {L" obj* ", true}, {L"?emp", true}};
    TEditor x;
    TPatterns patterns;
    x.f.Setup(&patterns, L"");
    ShowModalAnd(x.f, [&] {
        for (const TCase& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.Text));
            // The rule and the button are checked with the same text, so the two cannot drift
            // apart. Setting the text from code must be enough to refresh the button.
            EXPECT_EQ(IsFolderPattern(c.Text), c.Allowed);
            x.f.edtDirPattern.SetText(c.Text);
            EXPECT_EQ(x.f.btnAdd.Enabled(), c.Allowed);
        }
        // Enter on a refused text adds nothing.
        ASSERT_TRUE(x.AddByEnter(L"a\\b"));
        EXPECT_EQ(x.f.Working().MaskCount(), 0);
        ClickButton(x.f.btnCancel);
    });
}

TEST(FolderFilters, AProposedPatternWaitsInTheEditWithAddFocused) {
    TEditor x;
    TPatterns patterns;
    x.f.Setup(&patterns, L"Backup");
    ShowModalAnd(x.f, [&] {
        EXPECT_EQ(x.f.edtDirPattern.Text(), L"Backup");
        EXPECT_TRUE(x.f.btnAdd.Enabled());
        // A proposal moves the initial focus from the edit to the add button, so the proposed text
        // can be accepted at once.
        EXPECT_EQ(x.f.ActiveControlOnShow(), &x.f.btnAdd);
        // Nothing selected and nothing to clear yet.
        EXPECT_FALSE(x.f.lbxPatterns.Enabled());
        EXPECT_FALSE(x.f.btnDelete.Enabled());
        EXPECT_FALSE(x.f.btnClear.Enabled());
        // An empty pattern list cannot be saved as a preset; the action becomes available with the
        // first pattern, together with Clear and Delete.
        EXPECT_FALSE(x.f.Predefined.actSave->Enabled());
        x.f.btnAdd.Click();
        EXPECT_TRUE(x.f.btnClear.Enabled() && x.f.btnDelete.Enabled() && x.f.Predefined.actSave->Enabled());
        CaptureDialog(x.f, L"FolderFilters");
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(patterns, (TPatterns{L"Backup"}));
}

// Two lifetimes meet here. The patterns are edited in a working copy that Cancel drops, while the
// presets are changed directly in `defined`, so saving, renaming, moving and deleting them take
// effect at once and outlast Cancel.
TEST(FolderFilters, CancelLeavesTheListButPredefinedChangesStay) {
    TEditor x;
    x.defined.push_back(Preset(L"Builds", {L"bin", L"obj"}));
    x.defined.push_back(Preset(L"Caches", {L"cache"}));
    TPatterns patterns{L"keep"};
    x.f.Setup(&patterns, L"");
    TPresetList& p = x.f.Predefined;
    const int result = ShowModalAnd(x.f, [&] {
        SetActiveWindow(x.f.Handle());
        x.f.btnClear.Click();
        EXPECT_EQ(x.f.Working().MaskCount(), 0);
        EXPECT_TRUE(x.f.edtDirPattern.Focused());
        // Set: the preset's patterns, and the add button computed again.
        p.lbxPresets.SetItemIndex(0);
        // The actions are refreshed by hand after the selection is set from code, so that the
        // click below meets the state belonging to preset 0.
        p.UpdateActions();
        p.tlbPresets.ClickButton(1);
        EXPECT_EQ(x.f.Working().Masks(), (TPatterns{L"bin", L"obj"}));
        EXPECT_EQ(x.f.lbxPatterns.Count(), 2);
        // Delete asks first: Cancel keeps the preset, Ok removes it.
        Tform_ConfirmSimple& box = *form_ConfirmSimple;
        std::wstring asked;
        // The answer is arranged before the click, because the click opens a modal box and returns
        // only once that is closed. One preset left, and 'Builds' in the last question, prove both
        // passes: had Cancel deleted it, the second question would have named 'Caches'.
        for (TBKMBtnEx* answer : {&box.btnCancel, &box.btnOk}) {
            WhenShown(box, [&, answer] {
                asked = box.Caption() + L"|" + box.lblInfo.Caption();
                Press(box, *answer);
            });
            p.tlbPresets.ClickButton(2);
        }
        EXPECT_EQ(asked, L"Delete predefined filter|Do you really want to delete the predefined filter 'Builds'?");
        ASSERT_EQ(x.defined.size(), 1u);
        EXPECT_EQ(x.defined[0]->Name, L"Caches");
        // The selection stays at index 0, where the next preset has moved up.
        EXPECT_EQ(p.Selected(), 0);
        // Saved: a copy of the working patterns under the typed name, selected last.
        WhenShown(*form_SaveFilter, [&] {
            EXPECT_EQ(form_SaveFilter->Caption(), L"Save folders as predefined filter");
            form_SaveFilter->edtFilterName.SetText(L"Objects");
            Press(*form_SaveFilter, form_SaveFilter->btnOk);
        });
        p.tlbPresets.ClickButton(0);
        ASSERT_EQ(x.defined.size(), 2u);
        EXPECT_EQ(x.defined[1]->Name, L"Objects");
        // The patterns came from 'Builds', which is deleted by now: the working list holds its own
        // copies.
        EXPECT_EQ(x.defined[1]->Masks(), (TPatterns{L"bin", L"obj"}));
        EXPECT_EQ(p.Selected(), 1);
        // Renamed in place.
        WhenShown(*form_SaveFilter, [&] {
            EXPECT_EQ(form_SaveFilter->lblInfo.Caption(), L"Please enter new name for the filter: 'Objects'");
            form_SaveFilter->edtFilterName.SetText(L"Outputs");
            Press(*form_SaveFilter, form_SaveFilter->btnOk);
        });
        p.tlbPresets.ClickButton(3);
        EXPECT_EQ(x.defined[1]->Name, L"Outputs");
        EXPECT_EQ(p.Selected(), 1);
        // Button 4 moves the selected preset one place up, from index 1 to 0.
        p.tlbPresets.ClickButton(4);
        EXPECT_EQ(x.defined[0]->Name, L"Outputs");
        ClickButton(x.f.btnCancel);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(patterns, (TPatterns{L"keep"}));
    EXPECT_EQ(x.defined.size(), 2u);
}

TEST(FolderFilters, AfterTheFolderTreeTheSamePatternIsSelectedAgain) {
    TEditor x;
    CreateForm_FolderTree();
    TPatterns patterns{L"zeta", L"Alpha"};
    x.f.Setup(&patterns, L"");
    ShowModalAnd(x.f, [&] {
        x.f.lbxPatterns.SetItemIndex(0);
        bool shown = false;
        WhenShown(*form_FolderTree, [&] {
            // Set only inside the callback, so a button that opens no tree is reported as such.
            shown = true;
            Press(*form_FolderTree, form_FolderTree->btnOk);
        });
        x.f.btnGetFromTree.Click();
        EXPECT_TRUE(shown);
        // The tree's OK sorts the patterns: the selection follows "zeta".
        EXPECT_EQ(x.f.Working().Masks(), (TPatterns{L"Alpha", L"zeta"}));
        // No folder is ticked, so the tree adds no name, yet its OK still sorts. "zeta" was
        // selected at index 0 and now stands at 1; keeping the old index would select "Alpha".
        EXPECT_EQ(x.f.lbxPatterns.ItemIndex(), 1);
        ClickButton(x.f.btnCancel);
    });
    EXPECT_EQ(patterns, (TPatterns{L"zeta", L"Alpha"}));
}

TEST(FolderFilters, TheTipsNameTheButtonsAndTheViewersShortcut) {
    TEditor x;
    TPatterns patterns;
    x.f.Setup(&patterns, L"");
    const std::wstring tips = x.f.memTips.Text();
    // A reverse search limited to position 0 can match only at the start, so this asks whether the
    // text begins with the heading.
    EXPECT_EQ(tips.rfind(L"Quick tips:\r\n\r\n", 0), 0u);
    for (const wchar_t* part : {L"<Add pattern> adds the pattern typed above;\r\n<Add from tree>",
                                L"<Delete pattern> removes the selected pattern;\r\n<Clear patterns> removes every pattern.\r\n\r\n",
                                L"\"View directory exclude patterns\" (Ctrl+F11)."})
        EXPECT_NE(tips.find(part), std::wstring::npos) << WideToUtf8(part);
    // The placeholder for the shortcut must have been replaced by ViewShortCutText.
    EXPECT_EQ(tips.find(L"%s"), std::wstring::npos);
}

TEST(ViewDirPatterns, ShowsTheAppliedPatternsBeforeTheDefinedOnes) {
    Tform_ViewDirPatterns f;
    f.SetShortCutText = L"F11";
    // Applied patterns replace the defined ones rather than join them: in the second case "next"
    // is not shown at all.
    struct TCase {
        TPatterns Defined, Applied, Shown;
        const wchar_t* Intro;
    } cases[] = {
        {{}, {}, {}, L"There are neither defined nor applied directory exclusion patterns."},
        {{L"next"}, {L"used", L"also"}, {L"used", L"also"}, L"Applied directory exclusion patterns list:"},
        {{L"next"}, {}, {L"next"}, L"Defined directory exclusion patterns list:"},
    };
    // One form serves all three cases, so Setup must also clear what the previous showing left:
    // the last case shows one entry after a list of two.
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Intro));
        f.Setup(c.Defined, c.Applied);
        const int result = ShowModalAnd(f, [&] {
            EXPECT_EQ(f.Caption(), L"View directory exclude patterns");
            EXPECT_EQ(f.lblIntro.Caption(), c.Intro);
            EXPECT_EQ(f.Shown(), c.Shown);
            EXPECT_EQ(f.lbxDirMask.Count(), static_cast<int>(c.Shown.size()));
            EXPECT_EQ(f.lbxDirMask.Enabled(), !c.Shown.empty());
            EXPECT_EQ(f.lbxDirMask.ItemIndex(), c.Shown.empty() ? -1 : 0);
            EXPECT_EQ(f.ActiveControlOnShow(), c.Shown.empty() ? nullptr : &f.lbxDirMask);
            EXPECT_NE(f.memTips.Text().find(L"\"Set directory exclude patterns\" (F11)"), std::wstring::npos);
            if (c.Applied.size() > 1) CaptureDialog(f, L"ViewDirPatterns");
            // The empty case leaves through the button that leads to setting patterns, which ends
            // the window with mrYes; the others close it with mrOk.
            ClickButton(c.Shown.empty() ? f.btnSetPatterns : f.btnClose);
        });
        EXPECT_EQ(result, c.Shown.empty() ? mrYes : mrOk);
    }
}
