// The file filter editor, its save dialog and the preview: what the controls show of a filter and
// give back on OK, the B controls that follow the chosen mode, the mask histories, the predefined
// filters (saved, set, moved, dragged, renamed and deleted at once) and the preview's words.
#include "dialogs/ZANT_form_FileFilter.h"
#include "dialogs/ZANT_form_FilterPreview.h"
#include "dialogs/ZANT_form_SaveFilter.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fields not passed stay zero through st{}, so At(2024, 3, 1) is midnight of that day and the
// milliseconds are zero.
double At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    return SystemTimeToDateTime(st);
}

// Only the name and the include mask are set; the other fields keep what the TFileFilter
// constructor gives them. The caller owns the result and moves it into a list.
std::unique_ptr<TFileFilter> Named(const std::wstring& name, const std::wstring& include) {
    auto f = std::make_unique<TFileFilter>();
    f->Name = name;
    f->Include = include;
    return f;
}

// Keeps the order of the list, so one comparison checks which entries are there and also their
// places.
std::vector<std::wstring> Names(const std::vector<std::unique_ptr<TFileFilter>>& list) {
    std::vector<std::wstring> names;
    for (const auto& f : list) names.push_back(f->Name);
    return names;
}

// An editor wired to lists that the test can inspect. The form is given the addresses of this
// object's own members, so a TEditor must not be copied or moved. The save dialog is created here
// because the predefined filters test reaches it through form_SaveFilter.
struct TEditor {
    Tform_FileFilter f;
    std::vector<std::unique_ptr<TFileFilter>> defined;
    // The semicolon after "*.doc" is deliberate: the history test enters " *.DOC " and expects it
    // to replace this entry, not to stand beside it.
    std::vector<std::wstring> include{L"*.txt", L"*.doc;"}, exclude{L"*.bak"};
    TEditor() {
        f.DefinedFilters = &defined;
        f.IncludeHistory = &include;
        f.ExcludeHistory = &exclude;
        f.HistoryCount = 5;
        CreateForm_SaveFilter();
    }
};

// Expected state of one attribute box: a bit in the include mask ticks it, a bit in the exclude
// mask clears it, and a bit in neither leaves it grayed. If both were set, the include mask would
// win.
TCheckBoxState StateOf(bool set, bool clear) {
    return set ? TCheckBoxState::cbChecked : clear ? TCheckBoxState::cbUnchecked : TCheckBoxState::cbGrayed;
}

}  // namespace

// Each case goes a full round: Setup binds a filter, the shown controls are compared with it, OK
// is clicked and the bound filter is read back. Nothing is edited, so a difference at the end
// comes from the controls' own ranges.
TEST(FileFilterDialog, TheControlsShowTheFilterAndOkGivesBackWhatTheyShow) {
    TEditor x;
    struct TCase {
        const char* Name;
        TFileFilter In;
        // What OK gives back of the fields that the controls keep to their ranges.
        int32_t DatePos, SizePos, SizeA, SizeDegreeA, SizeDegreeB;
    };
    // Builds an input filter with all four groups in use. The parameters are stored as given, even
    // outside the controls' ranges; SizeB is fixed at 12 so that it must come back untouched.
    auto filter = [](int32_t datePos, int32_t sizePos, int32_t sizeA, int32_t degA, int32_t degB, uint32_t inc,
                     uint32_t exc) {
        TFileFilter f;
        f.Include = L"*.TXT";  // the history has it in another letter case
        f.Exclude = L"~*";
        f.bUseExclude = true;
        f.bUseDate = f.bUseSize = f.bUseAttr = true;
        f.DateTimeA = At(2020, 5, 6, 7, 8, 9);
        f.DateTimeB = At(2021, 1, 2, 3, 4, 5);
        f.DatePos = datePos;
        f.SizePos = sizePos;
        f.SizeA = sizeA;
        f.SizeB = 12;
        f.SizeDegreeA = degA;
        f.SizeDegreeB = degB;
        f.Attr_IncMask = inc;
        f.Attr_ExcMask = exc;
        return f;
    };
    // The numbers after each filter are what must come back. In the last case date mode 9 and size
    // mode -1 both fall back to 0, the size 5000000 is cut to 999999, and the units 7 and -2 both
    // become 3. In the first, the include mask 0x21 ticks Archive and Read only, 0x02 in the
    // exclude mask clears Hidden, and System stays gray.
    const TCase cases[] = {
        {"in range", filter(2, 3, 500, 1, 2, 0x20 | 0x01, 0x02), 2, 3, 500, 1, 2},
        {"newer, less", filter(1, 1, 0, 0, 3, 0, 0x04), 1, 1, 0, 0, 3},
        {"out of range", filter(9, -1, 5000000, 7, -2, 0x02, 0x04), 0, 0, 999999, 3, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // OK writes the masks into the histories, so both are refilled for each case. Otherwise
        // "~*" from the first case would be found in the exclude history, and the index -1
        // expected below would be wrong.
        x.include = {L"*.txt", L"*.doc;"};
        x.exclude = {L"*.bak"};
        // OK writes into the filter given to Setup, so a copy is bound and c.In stays as the value
        // to compare with.
        TFileFilter bound = c.In;
        x.f.Setup(&bound);
        const int result = ShowModalAnd(x.f, [&] {
            EXPECT_EQ(x.f.cmbIncludeFilter.Text(), L"*.TXT");
            // The entry is found regardless of letter case, yet the text above keeps the filter's
            // own spelling and not that of the history.
            EXPECT_EQ(x.f.cmbIncludeFilter.ItemIndex(), 0);
            EXPECT_EQ(x.f.cmbExcludeFilter.ItemIndex(), -1);
            EXPECT_TRUE(x.f.cmbExcludeFilter.Enabled());
            // One DateTimeA is spread over two pickers, the day in one and the time in the other;
            // OK has to join them again.
            const SYSTEMTIME a = x.f.dtpDateA.Value(), at = x.f.dtpTimeA.Value();
            EXPECT_EQ(a.wYear, 2020);
            EXPECT_EQ(a.wDay, 6);
            EXPECT_EQ(at.wHour, 7);
            EXPECT_EQ(at.wSecond, 9);
            // The size and its units are already brought into range while the window is shown, not
            // just when OK is clicked.
            EXPECT_EQ(x.f.spSizeA.Value(), c.SizeA);
            EXPECT_EQ(x.f.cmbSizeA.ItemIndex(), c.SizeDegreeA);
            EXPECT_EQ(x.f.cmbSizeB.ItemIndex(), c.SizeDegreeB);
            EXPECT_EQ(x.f.chkArchive.State(), StateOf(c.In.Attr_IncMask & 0x20, c.In.Attr_ExcMask & 0x20));
            EXPECT_EQ(x.f.chkReadOnly.State(), StateOf(c.In.Attr_IncMask & 0x01, c.In.Attr_ExcMask & 0x01));
            EXPECT_EQ(x.f.chkHidden.State(), StateOf(c.In.Attr_IncMask & 0x02, c.In.Attr_ExcMask & 0x02));
            EXPECT_EQ(x.f.chkSystem.State(), StateOf(c.In.Attr_IncMask & 0x04, c.In.Attr_ExcMask & 0x04));
            ClickButton(x.f.btnOk);
        });
        ASSERT_EQ(result, mrOk);
        EXPECT_EQ(bound.Include, L"*.TXT");
        EXPECT_EQ(bound.Exclude, L"~*");
        EXPECT_TRUE(bound.bUseExclude && bound.bUseDate && bound.bUseSize && bound.bUseAttr);
        // The tolerance is in days: 1e-6 is about 0.09 seconds, so a result that is one second off
        // would fail.
        EXPECT_NEAR(bound.DateTimeA, c.In.DateTimeA, 1e-6);
        EXPECT_NEAR(bound.DateTimeB, c.In.DateTimeB, 1e-6);
        EXPECT_EQ(bound.DatePos, c.DatePos);
        EXPECT_EQ(bound.SizePos, c.SizePos);
        EXPECT_EQ(bound.SizeA, c.SizeA);
        EXPECT_EQ(bound.SizeB, 12);
        EXPECT_EQ(bound.SizeDegreeA, c.SizeDegreeA);
        EXPECT_EQ(bound.SizeDegreeB, c.SizeDegreeB);
        EXPECT_EQ(bound.Attr_IncMask, c.In.Attr_IncMask);
        EXPECT_EQ(bound.Attr_ExcMask, c.In.Attr_ExcMask);
    }
}

// Starts from a filter with no usable dates and empty masks, changes the controls as a user would,
// and checks what OK makes of them.
TEST(FileFilterDialog, AnEmptyDateShowsNowAndTheEditedControlsMakeTheMasks) {
    TEditor x;
    TFileFilter bound;
    // Zero stands for an empty date. Both this and the too early date below must be replaced by
    // the current time.
    bound.DateTimeA = 0;
    bound.DateTimeB = At(1979, 12, 31, 23);  // before the pickers' range
    x.f.Setup(&bound);
    // Lower bound for the dates the editor fills in; the upper bound is read from the clock after
    // OK.
    const double before = NowDateTime();
    const int result = ShowModalAnd(x.f, [&] {
        // Neither mask has the Hidden bit yet, so its box starts out gray.
        EXPECT_EQ(x.f.chkHidden.State(), TCheckBoxState::cbGrayed);
        x.f.chkUseAttr.SetChecked(true);
        // Hidden ticked must give 0x02 in the include mask and System cleared 0x04 in the exclude
        // mask. Archive and Read only stay gray and so must add no bit to either.
        x.f.chkHidden.SetState(TCheckBoxState::cbChecked);
        x.f.chkSystem.SetState(TCheckBoxState::cbUnchecked);
        x.f.chkUseDate.SetChecked(true);
        x.f.rbtFLTRDateBetween.SetChecked(true);
        x.f.chkUseSize.SetChecked(true);
        x.f.rbtFLTRSizeOut.SetChecked(true);
        x.f.spSizeB.SetValue(42);
        x.f.cmbSizeB.SetItemIndex(2);
        ClickButton(x.f.btnOk);
    });
    ASSERT_EQ(result, mrOk);
    // Now, to the second: the editor drops the milliseconds.
    EXPECT_GE(bound.DateTimeA, std::floor(before * 86400.0) / 86400.0 - 1e-7);
    EXPECT_LE(bound.DateTimeA, NowDateTime());
    // The two dates need not be equal: up to two seconds between them are allowed, in case the
    // clock moves on between the two readings.
    EXPECT_NEAR(bound.DateTimeB, bound.DateTimeA, 2.0 / 86400.0);
    // Counted in seconds the date must be a whole number, give or take a thousandth for rounding
    // in the double.
    const double seconds = bound.DateTimeA * 86400.0;
    EXPECT_NEAR(seconds, std::round(seconds), 1e-3);
    EXPECT_EQ(bound.Attr_IncMask, 0x02u);
    EXPECT_EQ(bound.Attr_ExcMask, 0x04u);
    // The mode numbers follow one order in both groups: 0 for older or more, 1 for newer or less,
    // 2 for between and 3 for beyond.
    EXPECT_EQ(bound.DatePos, 2);
    EXPECT_EQ(bound.SizePos, 3);
    EXPECT_EQ(bound.SizeB, 42);
    EXPECT_EQ(bound.SizeDegreeB, 2);
}

// All steps run within one showing of the window, so the controls have to follow each change at
// once, without OK or a new Setup.
TEST(FileFilterDialog, TheBControlsFollowTheChosenModeAndEachGroupItsBox) {
    TEditor x;
    TFileFilter bound;
    bound.bUseDate = bound.bUseSize = true;
    x.f.Setup(&bound);
    ShowModalAnd(x.f, [&] {
        // The modes alternate between those without and those with a second bound, so each step
        // after the first has to switch the B controls over and cannot pass on a state left from
        // before.
        struct TMode {
            TRadioButton* Date;
            TRadioButton* Size;
            bool B;
        } modes[] = {
            {&x.f.rbtFLTRDateOlder, &x.f.rbtFLTRSizeMore, false}, {&x.f.rbtFLTRDateBetween, &x.f.rbtFLTRSizeBetween, true},
            {&x.f.rbtFLTRDateNewer, &x.f.rbtFLTRSizeLess, false}, {&x.f.rbtFLTRDateOut, &x.f.rbtFLTRSizeOut, true},
        };
        for (const TMode& m : modes) {
            m.Date->SetChecked(true);
            m.Size->SetChecked(true);
            // The controls are of different classes, so the element type is spelled out; a bare
            // braced list would give the compiler no common type to deduce.
            for (TControl* c : std::initializer_list<TControl*>{&x.f.dtpDateB, &x.f.dtpTimeB, &x.f.btnSetZeroB,
                                                                &x.f.btnNowB, &x.f.lbldateB, &x.f.spSizeB,
                                                                &x.f.cmbSizeB, &x.f.lblsizeB})
                EXPECT_EQ(c->Enabled(), m.B);
            EXPECT_TRUE(x.f.dtpDateA.Enabled() && x.f.spSizeA.Enabled());
        }
        // Unticked, every control of the group is off, B included.
        x.f.chkUseDate.SetChecked(false);
        // The last mode in the loop was "out", which had the B controls on, so unticking the boxes
        // really has to turn them off.
        x.f.chkUseSize.SetChecked(false);
        for (TControl* c : std::initializer_list<TControl*>{&x.f.rbtFLTRDateOlder, &x.f.dtpDateA, &x.f.btnNowA,
                                                            &x.f.dtpDateB, &x.f.rbtFLTRSizeMore, &x.f.spSizeA,
                                                            &x.f.cmbSizeA, &x.f.spSizeB})
            EXPECT_FALSE(c->Enabled());
        // The bound filter does not use attributes, so these boxes start disabled, unlike the date
        // and size groups that were switched on before Setup.
        EXPECT_FALSE(x.f.chkHidden.Enabled());
        x.f.chkUseAttr.SetChecked(true);
        EXPECT_TRUE(x.f.chkHidden.Enabled() && x.f.chkArchive.Enabled());
        EXPECT_FALSE(x.f.cmbExcludeFilter.Enabled());
        x.f.chkUseExclude.SetChecked(true);
        EXPECT_TRUE(x.f.cmbExcludeFilter.Enabled());
        // "<0>" and "Set current" set the pickers of their own row.
        x.f.chkUseDate.SetChecked(true);
        // Row B is in use only in the modes with two bounds, so the mode is chosen before its
        // buttons are tried.
        x.f.rbtFLTRDateBetween.SetChecked(true);
        SYSTEMTIME noon{};
        noon.wYear = 2001;
        noon.wMonth = noon.wDay = 1;
        noon.wHour = 12;
        // Noon in the B time and 2001 in the A date differ from what the buttons must produce, so
        // a button that did nothing would be noticed.
        x.f.dtpTimeB.SetValue(noon);
        x.f.dtpDateA.SetValue(noon);
        x.f.btnSetZeroB.Click();
        EXPECT_EQ(x.f.dtpTimeB.Value().wHour, 0);
        x.f.btnNowA.Click();
        SYSTEMTIME now{};
        // The clock is read after the click and moves on in between, so just the year is compared.
        GetLocalTime(&now);
        EXPECT_EQ(x.f.dtpDateA.Value().wYear, now.wYear);
        CaptureDialog(x.f, L"FileFilter");
        ClickButton(x.f.btnCancel);
    });
}

// Three showings on the same editor: Cancel, then OK with both masks changed, then OK with a full
// history. Each starts with a new Setup on the same bound filter.
TEST(FileFilterDialog, OkPutsTheMasksFirstInTheirHistoriesAndCancelChangesNothing) {
    TEditor x;
    TFileFilter bound;
    bound.Include = L"*.txt";
    x.f.Setup(&bound);
    int result = ShowModalAnd(x.f, [&] {
        x.f.cmbIncludeFilter.SetText(L"*.png");
        ClickButton(x.f.btnCancel);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(bound.Include, L"*.txt");
    EXPECT_EQ(x.include, (std::vector<std::wstring>{L"*.txt", L"*.doc;"}));

    x.f.Setup(&bound);
    result = ShowModalAnd(x.f, [&] {
        // The filter and the history keep this text exactly as typed, spaces included. For finding
        // duplicates, letter case, outer spaces and the closing semicolon do not count, so
        // "*.doc;" goes and the list stays at two entries.
        x.f.cmbIncludeFilter.SetText(L" *.DOC ");
        // The exclude mask enters its history even though the filter does not use it.
        x.f.cmbExcludeFilter.SetText(L"*.tmp");  // the box stays unticked
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(bound.Include, L" *.DOC ");
    EXPECT_EQ(x.include, (std::vector<std::wstring>{L" *.DOC ", L"*.txt"}));
    EXPECT_EQ(x.exclude, (std::vector<std::wstring>{L"*.tmp", L"*.bak"}));
    // The history is cut to its length.
    x.include = {L"1", L"2", L"3", L"4", L"5"};
    // The list is already at HistoryCount, which is 5, so adding "new" in front must push out "5".
    x.f.Setup(&bound);
    ShowModalAnd(x.f, [&] {
        x.f.cmbIncludeFilter.SetText(L"new");
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(x.include, (std::vector<std::wstring>{L"new", L"1", L"2", L"3", L"4"}));
}

// The list of predefined filters is edited in place: each step is checked in x.defined while the
// window is still open, and Cancel at the end does not bring anything back. The steps build on
// each other, so the order and the selection left by one are the start of the next.
TEST(FileFilterDialog, PredefinedFiltersChangeAtOnceAndStayChangedWhenCancelled) {
    TEditor x;
    x.defined.push_back(Named(L"Texts", L"*.txt"));
    x.defined.push_back(Named(L"Pictures", L"*.png;*.jpg"));
    TFileFilter bound;
    x.f.Setup(&bound);
    TPresetList& p = x.f.Predefined;
    // The flags come in the order save, set, delete, rename, up, down. The toolbar buttons clicked
    // below are numbered the same way, from 0 for save to 4 for up.
    auto enabled = [&] {
        return std::vector<bool>{p.actSave->Enabled(), p.actSet->Enabled(), p.actDelete->Enabled(),
                                 p.actTitle->Enabled(), p.actUp->Enabled(), p.actDown->Enabled()};
    };
    const int result = ShowModalAnd(x.f, [&] {
        EXPECT_EQ(p.Selected(), -1);
        EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false, false, false}));
        // Saved under a new name: the working filter as the controls show it, selected last.
        x.f.cmbIncludeFilter.SetText(L"*.cpp");
        // The answer to the save dialog is prepared before the click, because the click is what
        // opens it and the new entry is expected as soon as the click returns.
        WhenShown(*form_SaveFilter, [&] {
            EXPECT_EQ(form_SaveFilter->Caption(), L"Save file filter as predefined");
            EXPECT_FALSE(form_SaveFilter->btnOk.Enabled());
            form_SaveFilter->edtFilterName.SetText(L"Sources");
            Press(*form_SaveFilter, form_SaveFilter->btnOk);
        });
        // The new entry goes to the end, at index 2, and is selected; being last, it can move up
        // but not down.
        p.tlbPresets.ClickButton(0);
        ASSERT_EQ(Names(x.defined), (std::vector<std::wstring>{L"Texts", L"Pictures", L"Sources"}));
        EXPECT_EQ(x.defined[2]->Include, L"*.cpp");
        EXPECT_EQ(p.Selected(), 2);
        EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true, false}));
        // Up and a drop: the entries change places and the selection follows.
        p.tlbPresets.ClickButton(4);
        EXPECT_EQ(Names(x.defined), (std::vector<std::wstring>{L"Texts", L"Sources", L"Pictures"}));
        EXPECT_EQ(p.Selected(), 1);
        // Both drops are refused: the first has the same source and target, and in the second
        // index 3 lies past the end of three entries.
        EXPECT_FALSE(p.Drop(1, 1));
        EXPECT_FALSE(p.Drop(1, 3));
        DragItem(p.lbxPresets, 1, 1);  // onto itself: nothing
        EXPECT_EQ(Names(x.defined), (std::vector<std::wstring>{L"Texts", L"Sources", L"Pictures"}));
        // A drop exchanges the two entries instead of inserting one: Texts at 0 and Pictures at 2
        // swap, and Sources stays in the middle. An insertion would have given Pictures, Texts,
        // Sources.
        DragItem(p.lbxPresets, 2, 0);
        EXPECT_EQ(Names(x.defined), (std::vector<std::wstring>{L"Pictures", L"Sources", L"Texts"}));
        EXPECT_EQ(p.Selected(), 0);
        EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, false, true}));
        // Set: the controls show the predefined filter.
        p.tlbPresets.ClickButton(1);
        EXPECT_EQ(x.f.cmbIncludeFilter.Text(), L"*.png;*.jpg");
        // Renamed: the same entry stays selected.
        WhenShown(*form_SaveFilter, [&] {
            EXPECT_EQ(form_SaveFilter->Caption(), L"Rename predefined file filter");
            EXPECT_EQ(form_SaveFilter->edtFilterName.Text(), L"Pictures");
            form_SaveFilter->edtFilterName.SetText(L"Images");
            Press(*form_SaveFilter, form_SaveFilter->btnOk);
        });
        p.tlbPresets.ClickButton(3);
        EXPECT_EQ(x.defined[0]->Name, L"Images");
        EXPECT_EQ(p.Selected(), 0);
        // Deleting keeps the place, then takes the new last one; the last leaves only Save.
        p.lbxPresets.SetItemIndex(2);
        // Texts at index 2 is deleted and two entries remain, so the selection steps back to 1,
        // the new last one.
        p.tlbPresets.ClickButton(2);
        EXPECT_EQ(Names(x.defined), (std::vector<std::wstring>{L"Images", L"Sources"}));
        EXPECT_EQ(p.Selected(), 1);
        p.lbxPresets.SetItemIndex(0);
        p.UpdateActions();
        // Images at index 0 is deleted and Sources moves up into its place, so the selection stays
        // at 0. The next click then empties the list.
        p.tlbPresets.ClickButton(2);
        EXPECT_EQ(p.Selected(), 0);
        p.tlbPresets.ClickButton(2);
        EXPECT_TRUE(x.defined.empty());
        EXPECT_FALSE(p.lbxPresets.Enabled());
        EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false, false, false}));
        ClickButton(x.f.btnCancel);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(x.defined.empty());
    // The set filter reached the controls but not the bound filter: after Cancel it still has the
    // mask it was constructed with.
    EXPECT_EQ(bound.Include, L"*.*");
}

// Saving may replace an existing entry after a question, while renaming blocks OK for a name
// already in the list and so has nothing to ask. The rename part works on the list that the saving
// part left behind.
TEST(SaveFilter, SavingAnExistingNameAsksAndRenamingRefusesEveryExistingName) {
    TAnsweringDialogs boxes;
    Tform_SaveFilter f;
    std::vector<std::unique_ptr<TFileFilter>> files;
    files.push_back(Named(L"Texts", L"*.txt"));
    files.push_back(Named(L"Logs", L"*.log"));
    f.FileFilters = &files;
    TFileFilter given;
    given.Include = L"*.new";

    // Another letter case finds the entry; No keeps the window open, Yes overwrites.
    f.Setup(sfSaveFile, &given, nullptr, 100, 400, 100, 300);
    // The answers are used in order: No for the direct CloseQuery below, Yes for the click on OK.
    boxes.Answers = {IDNO, IDYES};
    int result = ShowModalAnd(f, [&] {
        // Typing selects the entry with the same name, whatever its letter case. The whole name
        // has to match: "Log" does not find "Logs".
        f.edtFilterName.SetText(L"LOGS");
        EXPECT_EQ(f.lbxFilters.ItemIndex(), 1);
        f.edtFilterName.SetText(L"Log");
        EXPECT_EQ(f.lbxFilters.ItemIndex(), -1);
        f.edtFilterName.SetText(L"  ");
        EXPECT_FALSE(f.btnOk.Enabled());
        f.edtFilterName.SetText(L"LOGS");
        // CloseQuery is called directly to try a refused close. The result is set to mrOk first,
        // since the question belongs to closing with OK.
        f.SetModalResult(mrOk);
        EXPECT_FALSE(f.CloseQuery());
        f.SetModalResult(mrNone);  // as the modal loop does after a refused close
        EXPECT_EQ(files[1]->Include, L"*.log");
        ClickButton(f.btnOk);
    });
    EXPECT_EQ(result, mrOk);
    ASSERT_EQ(boxes.Asked.size(), 2u);
    EXPECT_EQ(boxes.Asked[0].Text, L"Overwrite predefined filter?");
    EXPECT_EQ(boxes.Asked[0].Caption, L"Confirm replacing existing filter");
    // The overwritten entry keeps its place but takes the name as typed, so "Logs" becomes "LOGS",
    // and with it the mask of the given filter.
    EXPECT_EQ(Names(files), (std::vector<std::wstring>{L"Texts", L"LOGS"}));
    EXPECT_EQ(files[1]->Include, L"*.new");

    // Renaming: the own name and every other existing one are refused, an empty one is not.
    f.Setup(sfRenameFile, files[0].get(), nullptr, 100, 400, 100, 300);
    result = ShowModalAnd(f, [&] {
        EXPECT_EQ(f.edtFilterName.Text(), L"Texts");
        EXPECT_FALSE(f.btnOk.Enabled());
        f.edtFilterName.SetText(L"logs");
        EXPECT_FALSE(f.btnOk.Enabled());
        f.edtFilterName.SetText(L"");
        EXPECT_TRUE(f.btnOk.Enabled());
        f.edtFilterName.SetText(L"Plain");
        // A click on an entry takes its name.
        f.lbxFilters.SetItemIndex(1);
        // The handler is called by hand to stand for the user's click after the entry has been
        // selected from code.
        f.lbxFilters.OnClick();
        EXPECT_EQ(f.edtFilterName.Text(), L"LOGS");
        f.edtFilterName.SetText(L"Plain");
        Press(f, f.btnOk);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Names(files), (std::vector<std::wstring>{L"Plain", L"LOGS"}));
    // Still the two questions from saving: the rename went through without one.
    EXPECT_EQ(boxes.Asked.size(), 2u);
}

// Runs the four modes through one window, so texts left over from the mode before would show up as
// differences.
TEST(SaveFilter, EachModeHasItsTextsListAndNameAndTheWindowStandsOverItsCaller) {
    Tform_SaveFilter f;
    std::vector<std::unique_ptr<TFileFilter>> files;
    files.push_back(Named(L"Texts", L"*.txt"));
    std::vector<std::unique_ptr<TFolderFilter>> folders;
    folders.push_back(std::make_unique<TFolderFilter>());
    folders[0]->Name = L"Builds";
    f.FileFilters = &files;
    f.FolderFilters = &folders;
    TFileFilter file;
    file.Name = L"Mine";
    TFolderFilter folder;
    // The expected name differs by mode: saving a file filter empties the box although the filter
    // is called "Mine", saving folders leaves the old text, and both rename modes show the current
    // name. Only the folder rename repeats that name in its info line.
    struct TCase {
        TSaveFilterMode Mode;
        const wchar_t *Caption, *Info, *List, *Name;
        int Help;
    } cases[] = {
        {sfSaveFile, L"Save file filter as predefined", L"Select filter from the list or type name of new one:",
         L"Predefined file filters", L"", 620},
        {sfRenameFile, L"Rename predefined file filter", L"Please enter new name for the filter:",
         L"Predefined file filters", L"Mine", 630},
        {sfSaveFolder, L"Save folders as predefined filter", L"Select filter from the list or type name of new one:",
         L"Predefined folders filters", L"kept", 620},
        {sfRenameFolder, L"Rename folders predefined filter", L"Please enter new name for the filter: 'Builds'",
         L"Predefined folders filters", L"Builds", 630},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        // A known text is put in before each Setup, so it can be told whether Setup clears,
        // replaces or keeps it.
        f.edtFilterName.SetText(L"kept");
        // The last four numbers are the caller's left, width, top and height. The rename mode gets
        // the folder filter that is in the list, the other modes a separate one.
        f.Setup(c.Mode, &file, c.Mode == sfRenameFolder ? folders[0].get() : &folder, 200, 600, 150, 400);
        ShowModalAnd(f, [&] {
            EXPECT_EQ(f.Caption(), c.Caption);
            EXPECT_EQ(f.lblInfo.Caption(), c.Info);
            EXPECT_EQ(f.lblList.Caption(), c.List);
            EXPECT_EQ(f.edtFilterName.Text(), c.Name);
            EXPECT_EQ(f.HelpContext(), c.Help);
            EXPECT_EQ(f.lbxFilters.Count(), 1);
            EXPECT_EQ(f.ActiveControlOnShow(), &f.edtFilterName);
            // The window is centred on its caller: 200 + 600 / 2 = 500 across and 150 + 400 / 2 =
            // 350 down. The vertical check allows one pixel for halving an odd height.
            EXPECT_EQ(f.Left() + f.Width() / 2, 200 + 300);
            EXPECT_NEAR(f.Top() + f.Height() / 2, 150 + 200, 1);
            if (c.Mode == sfSaveFolder) CaptureDialog(f, L"SaveFilter");
            ClickButton(f.btnCancel);
        });
    }
}

// Checks the texts alone, without a window, for all four modes of date and size.
TEST(FilterPreview, TellsTheConditionsInWords) {
    // Formats the expected date with the user's own locale, so the test does not depend on the
    // regional settings of the machine.
    auto dateOf = [](double dt, bool withTime) {
        SYSTEMTIME st{};
        DateTimeToSystemTime(dt, st);
        wchar_t date[100] = {}, time[100] = {};
        GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 100);
        GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 100);
        return withTime ? std::wstring(date) + L" " + time : std::wstring(date);
    };
    // The first date is at midnight and must be told without a time; the second has one and must
    // show it.
    const double a = At(2024, 3, 1), b = At(2024, 4, 2, 13, 14, 15);
    // Units 0 to 3 read bytes, Kb, Mb and Gb. Out of range ones, 9 and -1 in the last case, read
    // as bytes here, whereas the editor turns them into 3. The attribute bits add up: 0x22 is
    // Archive 0x20 and Hidden 0x02, 0x05 is Read only 0x01 and System 0x04. When both masks have
    // bits, the two sentences stand on separate lines.
    struct TCase {
        int32_t DatePos, SizePos, DegreeA, DegreeB;
        uint32_t Inc, Exc;
        std::wstring Date, Size, Attributes;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, L"File date/time is equal or older than " + dateOf(a, false),
         L"File size is equal or more than 1,500 bytes", L""},
        {1, 1, 1, 3, 0x22, 0, L"File date/time is equal or newer than " + dateOf(a, false),
         L"File size is equal or less than 1,500 Kb", L"File has following attributes: Archive, Hidden"},
        {2, 2, 2, 3, 0, 0x05, L"File date/time is between " + dateOf(a, false) + L" and " + dateOf(b, true),
         L"File size is between 1,500 Mb and 2,000,000 Gb", L"File doesn't have following attributes: Read only, System"},
        {3, 3, 9, -1, 0x01, 0x24, L"File date/time is beyond " + dateOf(a, false) + L" and " + dateOf(b, true),
         L"File size is beyond 1,500 bytes and 2,000,000 bytes",
         L"File has following attributes: Read only\r\nFile doesn't have following attributes: Archive, System"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.DatePos);
        TFileFilter f;
        f.DateTimeA = a;
        f.DateTimeB = b;
        f.DatePos = c.DatePos;
        f.SizePos = c.SizePos;
        f.SizeA = 1500;
        // Larger than the 999999 at which the editor stops size A; the preview must tell the
        // stored number in full.
        f.SizeB = 2000000;
        f.SizeDegreeA = c.DegreeA;
        f.SizeDegreeB = c.DegreeB;
        f.Attr_IncMask = c.Inc;
        f.Attr_ExcMask = c.Exc;
        const TFilterWords w = DescribeFileFilter(f);
        EXPECT_EQ(w.Date, c.Date);
        EXPECT_EQ(w.Size, c.Size);
        EXPECT_EQ(w.Attributes, c.Attributes);
    }
}

// One window is shown three times with the same filter object, whose flags change in between. Each
// showing therefore has to read the filter afresh, and a group hidden once must be able to come
// back.
TEST(FilterPreview, ShowsAGroupForEachConditionTheFilterUses) {
    Tform_FilterPreview f;
    TFileFilter filter;
    f.Filter = &filter;
    filter.DatePos = 2;
    filter.Attr_IncMask = 0x02;
    filter.Attr_ExcMask = 0x04;
    struct TCase {
        bool Date, Size, Attr;
    } cases[] = {{true, false, true}, {false, true, false}, {true, true, true}};
    for (const TCase& c : cases) {
        filter.bUseDate = c.Date;
        filter.bUseSize = c.Size;
        filter.bUseAttr = c.Attr;
        ShowModalAnd(f, [&] {
            EXPECT_EQ(f.Caption(), L"Advanced include filter");
            EXPECT_EQ(f.gbxDate.Showing(), c.Date);
            EXPECT_EQ(f.gbxSize.Showing(), c.Size);
            EXPECT_EQ(f.gbxAttributes.Showing(), c.Attr);
            EXPECT_EQ(f.gbxAttributes.Caption(), L"Attributes filter");
            // The Close button stands in the middle.
            const int centre = f.pnlButtons.Left() + f.btnClose.Left() + f.btnClose.Width() / 2;
            EXPECT_NEAR(centre, f.ClientWidth() / 2, 2);
            if (c.Date && c.Size && c.Attr) CaptureDialog(f, L"FilterPreview");
            ClickButton(f.btnClose);
        });
    }
}
