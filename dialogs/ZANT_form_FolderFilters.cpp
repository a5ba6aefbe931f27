/*
 * Runs the editor for folder exclude patterns on FWorking, a private copy of the caller's list.
 * Setup fills the copy and DoShow sizes the window and sets the button states. Typed names, the
 * folder tree and predefined filters then change the copy, and RefreshPatterns brings the list box
 * and buttons back in step with it. Closing with mrOk runs CloseWithOk, which writes the copy
 * back. The predefined filters take another path: they are reached through Defined() and changed
 * in place, so no OK is needed for them.
 */
#include "dialogs/ZANT_form_FolderFilters.h"

#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_FolderTree.h"
#include "dialogs/ZANT_form_SaveFilter.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>

TFormRef<Tform_FolderFilters> form_FolderFilters;

Tform_FolderFilters* CreateForm_FolderFilters() { return CreateDialogOnce(form_FolderFilters); }

namespace {

constexpr int kHelpContext = 60;

}  // namespace

// The character search runs on the untrimmed text, while the blank test uses the trimmed one. So
// "obj" passes, whereas "src\obj" and "C:" are refused: a pattern is a single folder name and
// never a path.
bool IsFolderPattern(const std::wstring& text) {
    return !TrimText(text).empty() && text.find_first_of(L"/\\:") == std::wstring::npos;
}

Tform_FolderFilters::Tform_FolderFilters() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kHelpContext);
    ApplyDialogFont(*this);
    for (TPanel* p : {&pnlBottom, &pnlButtons}) p->SetBevelOuter(TBevelCut::bvNone);
    for (TBKMBtnEx* b : {&btnAdd, &btnGetFromTree, &btnDelete, &btnClear, &btnOk, &btnCancel, &btnHelp}) StyleButton(*b);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };

    edtDirPattern.OnChange = [this] { edtDirPatternChange(); };
    btnAdd.OnClick = [this] { AddPattern(); };
    btnGetFromTree.OnClick = [this] { AddFromTree(); };
    btnDelete.OnClick = [this] { DeletePattern(); };
    btnClear.OnClick = [this] { ClearPatterns(); };
    // A virtual list box stores no strings, just a row count, and the rows are drawn straight from
    // FWorking. Whenever FWorking gains or loses masks, RefreshPatterns must follow, or the count
    // no longer fits the masks that OnDrawItem asks for.
    lbxPatterns.SetStyle(TListBoxStyle::lbVirtualOwnerDraw);
    lbxPatterns.OnDrawItem = [this](int i, HDC dc, const RECT& r, UINT state) {
        DrawFilterListItem(lbxPatterns, FWorking.GetMask(i), dc, r, state);
    };
    lbxPatterns.OnClick = [this] { UpdateButtons(); };
    lbxPatterns.OnKeyDown = [this](WORD&, TShiftState) { UpdateButtons(); };
    // Gaining and losing the focus both redraw the whole list, so that its rows are painted again
    // for the new focus state.
    lbxPatterns.OnSetFocus = [this](HWND) {
        lbxPatterns.Invalidate();
        UpdateButtons();
    };
    lbxPatterns.OnKillFocus = [this](HWND) { lbxPatterns.Invalidate(); };

    // These callbacks call Defined() afresh each time rather than holding a reference, because
    // DefinedFilters is a public pointer that can be set after the constructor has run.
    Predefined.Count = [this] { return static_cast<int>(Defined().size()); };
    Predefined.Name = [this](int i) { return Defined()[static_cast<size_t>(i)]->Name; };
    // Swaps the owning pointers, not the filters: each TFolderFilter keeps its address and just
    // its place in the list changes.
    Predefined.Exchange = [this](int a, int b) { std::swap(Defined()[static_cast<size_t>(a)], Defined()[static_cast<size_t>(b)]); };
    // An empty pattern list cannot be saved as a predefined filter.
    Predefined.CanSave = [this] { return FWorking.MaskCount() > 0; };
    Predefined.actSave->OnExecute = [this] { SaveFilter(); };
    Predefined.actSet->OnExecute = [this] { SetFilter(); };
    Predefined.actDelete->OnExecute = [this] { DeleteFilter(); };
    Predefined.actTitle->OnExecute = [this] { RenameFilter(); };
    // A double click goes through the action, so it ends in the same SetFilter with the same index
    // checks as the action's other uses.
    Predefined.lbxPresets.OnDblClick = [this] { Predefined.actSet->Execute(); };

    // The parameter that could refuse the close is left alone, so this handler never keeps the
    // window open. It is merely the moment at which an accepted edit is copied out; with another
    // modal result the caller's list stays as it was.
    OnCloseQuery = [this](bool&) {
        if (ModalResult() == mrOk) CloseWithOk();
    };
    // Keeps the button row in the middle when the bottom panel changes width: a panel of 400 with
    // a row of 260 puts the row at 70.
    pnlBottom.OnResize = [this] {
        pnlButtons.SetBounds((pnlBottom.Width() - pnlButtons.Width()) / 2, pnlButtons.Top(), pnlButtons.Width(),
                             pnlButtons.Height());
    };
    // The captions come first because Layout measures them to find the column and window widths.
    LoadTexts();
    Layout();
}

void Tform_FolderFilters::LoadTexts() {
    SetCaption(Lang(TLang::v115_SetDirPatterns_Caption));
    lblIntro.SetCaption(Lang(TLang::v115_SetDirPatterns_lblIntro));
    lblList.SetCaption(Lang(TLang::v115_SetDirPatterns_lblList));
    btnAdd.SetCaption(Lang(TLang::v115_SetDirPatterns_btnAdd));
    btnGetFromTree.SetCaption(Lang(TLang::v115_SetDirPatterns_btnTree));
    btnDelete.SetCaption(Lang(TLang::v115_SetDirPatterns_btnDel));
    btnClear.SetCaption(Lang(TLang::v115_SetDirPatterns_btnClear));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    Predefined.gbxPresets.SetCaption(L"Predefined folder filters");
    Predefined.actSave->SetCaption(L"Save filter");
    Predefined.actSet->SetCaption(L"Set filter");
    Predefined.actDelete->SetCaption(L"Delete filter");
    Predefined.actTitle->SetCaption(L"Change title");
    Predefined.actUp->SetCaption(L"Up filter");
    Predefined.actDown->SetCaption(L"Down filter");
    memTips.SetText(TipsText());
}

// Builds the tips from the buttons' current captions, so it must run after those captions are set,
// as LoadTexts does. The tips for the four buttons follow each other line by line; the last one,
// like the other paragraphs, is followed by a blank line.
std::wstring Tform_FolderFilters::TipsText() const {
    const std::wstring line = L"\r\n", empty = L"\r\n\r\n";
    std::wstring t = Lang(TLang::v115_SetDirPatterns_QTip_1) + empty + Lang(TLang::v115_SetDirPatterns_QTip_2) + empty +
                     Lang(TLang::v115_SetDirPatterns_QTip_3) + empty;
    const std::pair<TLang, const TBKMBtnEx*> buttons[] = {{TLang::v115_SetDirPatterns_QTip_4, &btnAdd},
                                                         {TLang::v115_SetDirPatterns_QTip_5, &btnGetFromTree},
                                                         {TLang::v115_SetDirPatterns_QTip_6, &btnDelete},
                                                         {TLang::v115_SetDirPatterns_QTip_7, &btnClear}};
    for (size_t i = 0; i < std::size(buttons); ++i)
        t += FormatLang(Lang(buttons[i].first), {buttons[i].second->Caption()}) +
             (i + 1 < std::size(buttons) ? line : empty);
    t += Lang(TLang::v115_SetDirPatterns_QTip_8) + empty +
         FormatLang(Lang(TLang::v115_SetDirPatterns_QTip_9), {Lang(TLang::v115_ViewDirPatterns_Caption), ViewShortCutText});
    return t;
}

// Computes the window from the top down, with y as the next free row. Widths come from the
// captions and heights from the font, so it has to run again when a font, a text or the tool bar
// images change; DoShow does that at each showing.
void Tform_FolderFilters::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font), margin = 10, gap = 8;
    int side = ButtonWidthFor(font, btnOk.Caption());
    for (const TBKMBtnEx* b : {&btnAdd, &btnGetFromTree, &btnDelete, &btnClear})
        side = std::max(side, TextWidthIn(font, b->Caption()) + 14);
    // The list column is at least 260 wide and grows until column, gap and buttons together hold
    // the intro text on one line.
    const int listW = std::max(260, TextWidthIn(font, lblIntro.Caption()) - side - gap);
    // The widest of three needs wins: list with side buttons, predefined filters, or the OK row.
    // With a list of 260 and side buttons of 90 the first is 10 + 260 + 8 + 90 + 10 = 378.
    const int width = std::max({margin + listW + gap + side + margin, Predefined.NeededWidth() + 2 * margin,
                                3 * ButtonWidthFor(font, btnOk.Caption()) + 12 + 2 * margin});
    const int content = width - 2 * margin;
    const int listLeftW = content - gap - side;
    int y = margin;
    lblIntro.SetBounds(margin, y, content, line);
    y += line + 4;
    // The edit is often lower than the button beside it; half the difference is added to its top
    // so that their middles line up.
    edtDirPattern.SetBounds(margin, y + (bh - (line + 8)) / 2, listLeftW, line + 8);
    btnAdd.SetBounds(margin + listLeftW + gap, y, side, bh);
    y += bh + 10;
    lblList.SetBounds(margin, y, listLeftW, line);
    y += line + 4;
    lbxPatterns.SetItemHeight(line + 4);
    const int listH = std::max(8 * (line + 4) + 4, 3 * (bh + 6) + bh);
    lbxPatterns.SetBounds(margin, y, listLeftW, listH);
    int by = y;
    for (TBKMBtnEx* b : {&btnGetFromTree, &btnDelete, &btnClear}) {
        b->SetBounds(margin + listLeftW + gap, by, side, bh);
        by += bh + 6;
    }
    y += listH + 10;
    const int presetsH = line + 6 + std::max<int>(Predefined.tlbPresets.IdealSize().cy, line + 12) + 4 +
                         4 * (line + 4) + 4 + 8;
    Predefined.Layout(margin, y, content, presetsH, font);
    Predefined.SetItemHeight(line + 4);
    y += presetsH + 10;
    // The tips are wrapped to the window's width: their height follows the lines they need.
    const int tipsH = std::min(WrappedTextHeight(font, TipsText(), content - 8 - GetSystemMetrics(SM_CXVSCROLL)) + 10,
                               14 * line);
    memTips.SetBounds(margin, y, content, tipsH);
    y += tipsH + 10;
    pnlBottom.SetBounds(0, y, width, bh + margin);
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, 0);
    SetClientSize(width, y + bh + margin);
}

// Call it before each showing. The dialog object is reused, so the previous patterns and filter
// name are cleared first. The list is kept by pointer and must outlive the showing; with null the
// editor starts empty and OK writes nothing.
void Tform_FolderFilters::Setup(std::vector<std::wstring>* patterns, const std::wstring& initial) {
    LoadTexts();
    FPatterns = patterns;
    FWorking.Clear();
    FWorking.Name.clear();
    if (patterns)
        for (const std::wstring& p : *patterns) FWorking.AddMask(p);
    RefreshPatterns(-1);
    Predefined.Refresh(-1);
    edtDirPattern.SetText(initial);
    memTips.SetText(TipsText());
}

void Tform_FolderFilters::DoShow() {
    ApplyDialogFont(*this);
    // The images go in before Layout, which asks the tool bar for its ideal size.
    Predefined.SetImages(Images);
    Layout();
    SetWindowIcon(*this, ActionIconOf(L"actSetDirPatterns"));
    // Sets btnAdd for the proposed text explicitly, so its state does not depend on whether
    // setting the text in Setup raised OnChange.
    edtDirPatternChange();
    UpdateButtons();
    // With a blank edit the focus starts there for typing; with a proposed name it starts on
    // btnAdd, ready to take the name.
    SetActiveControl(TrimText(edtDirPattern.Text()).empty() ? static_cast<TControl*>(&edtDirPattern) : &btnAdd);
    TForm::DoShow();
}

// When btnAdd is disabled, because the text is blank or holds a path character, Enter is not taken
// here and goes on to the form's usual handling.
bool Tform_FolderFilters::PreTranslate(MSG& m) {
    // Enter in the pattern edit adds the pattern rather than closing the window.
    if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN && edtDirPattern.HandleAllocated() &&
        m.hwnd == edtDirPattern.Handle() && btnAdd.Enabled()) {
        btnAdd.Click();
        return true;
    }
    return TForm::PreTranslate(m);
}

void Tform_FolderFilters::edtDirPatternChange() { btnAdd.SetEnabled(IsFolderPattern(edtDirPattern.Text())); }

// Derives the enabled states from the mask count and the selected row. Call it after either
// changes; RefreshPatterns already does so for the masks.
void Tform_FolderFilters::UpdateButtons() {
    const int n = FWorking.MaskCount();
    lbxPatterns.SetEnabled(n > 0);
    btnDelete.SetEnabled(n > 0 && lbxPatterns.ItemIndex() >= 0);
    btnClear.SetEnabled(n > 0);
    Predefined.UpdateActions();
}

// Pass the wanted row, or -1 for none. The row is cut to the last one: after deleting row 4 of
// five, n is 4 and min(4, 3) selects row 3. The count is set before the index, as the index must
// lie within it.
void Tform_FolderFilters::RefreshPatterns(int selected) {
    const int n = FWorking.MaskCount();
    lbxPatterns.SetCount(n);
    lbxPatterns.SetItemIndex(n == 0 ? -1 : std::min(selected, n - 1));
    lbxPatterns.Invalidate();
    UpdateButtons();
}

void Tform_FolderFilters::AddPattern() {
    // Checked here too, so the rule holds for a call that does not come from an enabled button.
    if (!IsFolderPattern(edtDirPattern.Text())) return;
    const std::wstring pattern = TrimText(edtDirPattern.Text());
    FWorking.AddMask(pattern);
    FWorking.Normalize();
    // Normalize may leave the pattern at another place than the end, so its row is looked up by
    // text.
    RefreshPatterns(FWorking.IndexOfMask(pattern));
    edtDirPattern.SetText(L"");
    edtDirPattern.SetFocus();
}

void Tform_FolderFilters::AddFromTree() {
    // The selected pattern is remembered by its text because the tree dialog normalizes the
    // filter, after which the old row number may mean another pattern.
    const std::wstring remembered = FWorking.GetMask(lbxPatterns.ItemIndex());
    Tform_FolderTree* tree = form_FolderTree ? form_FolderTree : CreateForm_FolderTree();
    // The tree works on FWorking itself and adds to it just when it closes with mrOk, so a
    // cancelled tree needs no refresh.
    tree->Setup(&FWorking);
    if (tree->ShowModal() != mrOk) return;
    RefreshPatterns(remembered.empty() ? -1 : FWorking.IndexOfMask(remembered));
    if (lbxPatterns.CanFocus()) lbxPatterns.SetFocus();
}

void Tform_FolderFilters::DeletePattern() {
    const int i = lbxPatterns.ItemIndex();
    if (i < 0) return;
    FWorking.DeleteMask(i);
    // Passing the same row selects the pattern that moved up into the gap, or the new last one, so
    // repeated deletes work down the list.
    RefreshPatterns(i);
}

void Tform_FolderFilters::ClearPatterns() {
    FWorking.Clear();
    RefreshPatterns(-1);
    edtDirPattern.SetFocus();
}

// Replaces the caller's whole list rather than merging into it, so patterns deleted in the editor
// vanish there as well.
void Tform_FolderFilters::CloseWithOk() {
    if (!FPatterns) return;
    FPatterns->clear();
    for (const std::wstring& p : FWorking.Masks()) FPatterns->push_back(p);
}

// ---------------------------------------------------------------- predefined folder filters

void Tform_FolderFilters::SaveFilter() {
    Tform_SaveFilter* save = form_SaveFilter ? form_SaveFilter : CreateForm_SaveFilter();
    // The save dialog is a shared object, so it is pointed at this list before every use;
    // RenameFilter does the same.
    save->FolderFilters = &Defined();
    save->Setup(sfSaveFolder, nullptr, &FWorking, Left(), Width(), Top(), Height());
    if (save->ShowModal() != mrOk) return;
    // Asks for the last row to be selected, the place of a filter appended to the list.
    Predefined.Refresh(static_cast<int>(Defined().size()) - 1);
}

void Tform_FolderFilters::SetFilter() {
    const int i = Predefined.Selected();
    if (i < 0 || i >= static_cast<int>(Defined().size())) return;
    // The chosen filter takes the place of the working patterns; it is not added to them.
    // Assigning its content leaves the predefined filter as a separate object that later edits do
    // not touch.
    FWorking.Assign(*Defined()[static_cast<size_t>(i)]);
    RefreshPatterns(-1);
    edtDirPatternChange();
}

void Tform_FolderFilters::DeleteFilter() {
    const int i = Predefined.Selected();
    if (i < 0 || i >= static_cast<int>(Defined().size())) return;
    Tform_ConfirmSimple* confirm = form_ConfirmSimple ? form_ConfirmSimple : CreateForm_ConfirmSimple();
    confirm->Setup(cfOk | cfCancel, ciQuestion, L"Delete predefined filter",
                   FormatLang(L"Do you really want to delete the predefined filter '%s'?",
                              {Defined()[static_cast<size_t>(i)]->Name}),
                   -1);
    if (confirm->ShowModal() != mrOk) return;
    // Erasing the owning pointer also destroys the filter, so no pointer to it may be used
    // afterwards. The name shown in the question was read before this.
    Defined().erase(Defined().begin() + i);
    Predefined.AfterDelete();
}

void Tform_FolderFilters::RenameFilter() {
    const int i = Predefined.Selected();
    if (i < 0 || i >= static_cast<int>(Defined().size())) return;
    Tform_SaveFilter* save = form_SaveFilter ? form_SaveFilter : CreateForm_SaveFilter();
    save->FolderFilters = &Defined();
    // The dialog gets a plain pointer to the stored filter; the list goes on owning it.
    save->Setup(sfRenameFolder, nullptr, Defined()[static_cast<size_t>(i)].get(), Left(), Width(), Top(), Height());
    if (save->ShowModal() != mrOk) return;
    Predefined.Refresh(i);
}
