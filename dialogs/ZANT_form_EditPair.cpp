/*
 * Lets the user change the two paths and the subfolder choice of a basket pair, and writes them
 * back as the window hides. Setup takes the pair and fills the controls, so it has to run before
 * ShowModal, with the history pointers already set. While the window is open the combos hold the
 * edited state, and each change goes through UpdateActualPaths and UpdateOkButton. On OK,
 * FormCloseQuery may first veto the close, and DoHide then copies the combos into FPair and the
 * histories. Any other modal result leaves both as they were.
 */
#include "dialogs/ZANT_form_EditPair.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_Variables.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_Basket.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>

TFormRef<Tform_EditPair> form_EditPair;

Tform_EditPair* CreateForm_EditPair() { return CreateDialogOnce(form_EditPair); }

namespace {

// Rows a dropped list shows before it scrolls. FillCombo compares the number of entries with the
// same constant to decide whether the list needs room for a scroll bar.
constexpr int kDropDownCount = 12;

// In an editable combo the focus sits in the edit window inside it, not in the combo's own window,
// so a child window counts too. HandleAllocated is asked before Handle, so a combo that has no
// window yet simply answers false.
bool HasFocusIn(TComboBox& combo) {
    HWND focus = GetFocus();
    return focus && combo.HandleAllocated() && (focus == combo.Handle() || IsChild(combo.Handle(), focus));
}

}  // namespace

Tform_EditPair::Tform_EditPair() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    SetWindowActionIcon(*this, L"actEditBasketPair");
    SetHelpContext(610);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    for (TLabel* l : std::initializer_list<TLabel*>{&lblLeft, &lblRight, &lblVar_Userprofile, &lblVar_Username})
        l->SetShowAccelChar(false);
    // The click handlers rely on InsertVariable finding the focus still in one of the combos,
    // since that decides which path gets the variable.
    for (TLinkLabel* l : {&lblVar_Userprofile, &lblVar_Username}) l->SetLink(true);
    lblVar_Userprofile.OnClick = [this] { InsertVariable(L"%USERPROFILE%"); };
    lblVar_Username.OnClick = [this] { InsertVariable(L"%USERNAME%"); };
    // Covers changes the user makes in the combo. InsertVariable, Browse and Setup set the text
    // from code and call the two updates themselves.
    for (TComboBox* c : {&cmbPathL, &cmbPathR}) {
        c->SetDropDownCount(kDropDownCount);
        c->OnChange = [this] {
            UpdateActualPaths();
            UpdateOkButton();
        };
    }
    btnBrowseL.OnClick = [this] { Browse(cmbPathL); };
    btnBrowseR.OnClick = [this] { Browse(cmbPathR); };
    chkCompareSub.OnClick = [this] { UpdateSubImage(); };
    btnVariables.OnClick = [] { ShowVariablesList(); };
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    for (TBKMBtnEx* b : {&btnBrowseL, &btnBrowseR, &btnVariables, &btnOk, &btnCancel, &btnHelp}) StyleButton(*b);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), 610); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    // The variable names are the same in every language, so they are set once here and not in
    // LoadTexts. They must be in place before Layout, which sizes both links by their captions.
    lblVar_Userprofile.SetCaption(L"%USERPROFILE%");
    lblVar_Username.SetCaption(L"%USERNAME%");
    LoadTexts();
    Layout();
}

void Tform_EditPair::LoadTexts() {
    SetCaption(Lang(TLang::v113_cap_EditCurrentPair));
    lblDirPathL.SetCaption(Lang(TLang::s_fvrPathL));
    lblDirPathR.SetCaption(Lang(TLang::s_fvrPathR));
    for (TBKMBtnEx* b : {&btnBrowseL, &btnBrowseR}) b->SetCaption(Lang(TLang::cap_btnBrowse));
    chkCompareSub.SetCaption(Lang(TLang::v118_EditPairSub));
    gbxVariables.SetCaption(Lang(TLang::v120_EnvVars));
    btnVariables.SetCaption(Lang(TLang::v120_EnvVarList));
    gbxActualPaths.SetCaption(Lang(TLang::v120_gbxActualPaths));
    lblInfLeft.SetCaption(Lang(TLang::v120_lblInfLeft));
    lblInfRight.SetCaption(Lang(TLang::v120_lblInfRight));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

// Places everything from top to bottom with y as the running edge, in sizes measured from the
// current font and captions; it therefore has to run again after either changes. The width is at
// least 520 and grows with the font: digits 7 wide give 64 * 7 = 448, so 520 stays, while digits 9
// wide give 576.
void Tform_EditPair::Layout() {
    const TFont& font = Font();
    const int margin = 10, line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font);
    const int width = std::max(520, 64 * TextWidthIn(font, L"0"));
    const int browse = ButtonWidthFor(font, btnBrowseL.Caption());
    const int field = width - 2 * margin - browse - 6;
    int y = margin;
    for (auto [label, combo, button] : {std::tuple{&lblDirPathL, &cmbPathL, &btnBrowseL},
                                        std::tuple{&lblDirPathR, &cmbPathR, &btnBrowseR}}) {
        label->SetBounds(margin, y, field, line);
        y += line + 3;
        // The height given to a drop-down combo includes its opened list. The row below is placed
        // by BoxHeight, the height of the closed box, or the list's height would leave a large
        // gap.
        combo->SetBounds(margin, y, field, 12 * (line + 2));
        const int boxHeight = std::max(line + 8, combo->BoxHeight());
        // The button stands level with its combo.
        button->SetBounds(margin + field + 6, y + (boxHeight - bh) / 2, browse, bh);
        y += std::max(boxHeight, bh) + 8;
    }
    const int image = 16;
    imgSub.SetBounds(margin, y + (line + 4 - image) / 2, image, image);
    chkCompareSub.SetBounds(margin + image + 4, y, width - 2 * margin - image - 4, line + 4);
    y += line + 4 + 10;

    // Environment variables: the two names to click, the list button at the right.
    const int groupTop = line + 6;
    const int vb = ButtonWidthFor(font, btnVariables.Caption());
    gbxVariables.SetBounds(margin, y, width - 2 * margin, groupTop + bh + 10);
    lblVar_Userprofile.SetBounds(10, groupTop + (bh - line) / 2, TextWidthIn(font, lblVar_Userprofile.Caption()), line);
    lblVar_Username.SetBounds(lblVar_Userprofile.Left() + lblVar_Userprofile.Width() + 20, lblVar_Userprofile.Top(),
                              TextWidthIn(font, lblVar_Username.Caption()), line);
    btnVariables.SetBounds(gbxVariables.Width() - vb - 10, groupTop, vb, bh);
    y += gbxVariables.Height() + 8;

    // The actual paths after the wider of the two side names.
    const int inf = std::max(TextWidthIn(font, lblInfLeft.Caption()), TextWidthIn(font, lblInfRight.Caption()));
    // Two rows of line + 4 below the group's caption. UpdateActualPaths later takes its room from
    // the label positions set here.
    gbxActualPaths.SetBounds(margin, y, width - 2 * margin, groupTop + 2 * (line + 4) + 8);
    for (auto [info, path, top] : {std::tuple{&lblInfLeft, &lblLeft, groupTop}, std::tuple{&lblInfRight, &lblRight, groupTop + line + 4}}) {
        info->SetBounds(10, top, inf, line);
        // Without this the label could resize itself to its caption and lose the fixed width that
        // the shortened path is fitted to.
        path->SetAutoSize(false);
        path->SetBounds(10 + inf + 3, top, gbxActualPaths.Width() - (10 + inf + 3) - 10, line);
    }
    y += gbxActualPaths.Height() + 12;
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

// Loads the history into the combo, widens the dropped list to fit and marks the entry equal to
// the text. A null history gives an empty list.
void Tform_EditPair::FillCombo(TComboBox& combo, const std::vector<std::wstring>* history, const std::wstring& text) {
    std::vector<std::wstring> items = history ? *history : std::vector<std::wstring>{};
    combo.SetItems(items);
    combo.SetText(text);
    // The list is as wide as its widest item, never narrower than the box.
    const TFont& font = combo.Font();
    int widest = 0;
    for (const std::wstring& s : items) widest = std::max(widest, TextWidthIn(font, TrimText(s)));
    if (static_cast<int>(items.size()) > kDropDownCount) widest += GetSystemMetrics(SM_CXVSCROLL);
    combo.SetDroppedWidth(std::max(widest + 6, combo.Width()));
    // The search ignores letter case and stops at the first match, so of several equal entries the
    // one nearest the top is marked.
    const std::wstring upper = UpperCopy(text);
    int found = -1;
    for (size_t i = 0; i < items.size() && found < 0; ++i)
        if (UpperCopy(items[i]) == upper) found = static_cast<int>(i);
    if (found >= 0) combo.SetItemIndex(found);
    // Selecting an entry puts its spelling into the edit box. Setting the text again keeps the
    // pair's own letter case: with "C:\Data" in the pair and "c:\data" in the history, the box
    // shows "C:\Data".
    combo.SetText(text);
}

// Keeps the pointer without owning it: the pair must live until the window is hidden, because
// DoHide writes through it. A null pair shows empty paths, and closing with OK then stores
// nothing. Layout comes first, since FillCombo uses the combo's width and UpdateActualPaths the
// label's position.
void Tform_EditPair::Setup(TDirPairItem* pair) {
    FPair = pair;
    Layout();
    chkCompareSub.SetChecked(pair && pair->Subfolders != 0);
    FillCombo(cmbPathL, LeftHistory, pair ? pair->LeftPath : L"");
    FillCombo(cmbPathR, RightHistory, pair ? pair->RightPath : L"");
    UpdateSubImage();
    UpdateActualPaths();
    UpdateOkButton();
}

void Tform_EditPair::UpdateSubImage() {
    // The picture of a compare with subfolders, or of a single folder.
    imgSub.SetIcon(ActionIconOf(chkCompareSub.Checked() ? L"actSubDirs" : L"actShowTrees"));
}

// Shows what each entered path becomes once its environment variables are expanded, shortened to
// the room left in the group. The combos keep the text as entered, and that text is what gets
// stored.
void Tform_EditPair::UpdateActualPaths() {
    for (auto [combo, label, info] : {std::tuple{&cmbPathL, &lblLeft, &lblInfLeft}, std::tuple{&cmbPathR, &lblRight, &lblInfRight}}) {
        const std::wstring full = ExpandEnvText(combo->Text());
        const int room = gbxActualPaths.ClientWidth() - label->Left() - 6;
        const std::wstring shown = ShortenPathSmart(full, TextWidthsIn(label->Font()), room);
        label->SetCaption(shown);
        // The whole path is a hint only where the label could not show it.
        const std::wstring hint = shown != full ? full : std::wstring();
        FHints.SetHint(*label, hint);
        FHints.SetHint(*info, hint);
    }
}

// Both paths need more than blanks. The test trims because DoHide stores the trimmed text, and a
// path of spaces would be stored empty.
void Tform_EditPair::UpdateOkButton() {
    btnOk.SetEnabled(!TrimText(cmbPathL.Text()).empty() && !TrimText(cmbPathR.Text()).empty());
}

void Tform_EditPair::InsertVariable(const std::wstring& variable) {
    TComboBox* combo = HasFocusIn(cmbPathL) ? &cmbPathL : HasFocusIn(cmbPathR) ? &cmbPathR : nullptr;
    if (!combo) return;
    const std::wstring text = combo->Text();
    // A delimiter goes between the existing text and the variable: "D:\Backup" and %USERNAME% give
    // "D:\Backup\%USERNAME%". An empty box receives the variable alone.
    const std::wstring next = text.empty() ? variable : AppendPathDelim(text) + variable;
    combo->SetText(next);
    combo->SetFocus();
    // The message takes the start of the selection in the low word and its end in the high word.
    // Equal values select nothing and put the caret after the text. This follows SetFocus because
    // a combo may select its whole text on getting the focus, and the next key would then replace
    // it.
    const LPARAM end = MAKELPARAM(next.size(), next.size());
    SendMessageW(combo->Handle(), CB_SETEDITSEL, 0, end);
    UpdateActualPaths();
    UpdateOkButton();
}

// The folder dialog opens at the expanded path, and cancelling leaves the combo untouched. A
// chosen folder replaces the whole text, including any variables that were typed in it.
void Tform_EditPair::Browse(TComboBox& combo) {
    std::wstring folder = AppendPathDelim(ExpandEnvText(TrimText(combo.Text())));
    if (!Dialogs().BrowseFolder(Handle(), L"Locate directory:", folder)) return;
    // Each folder of the chosen path in display case.
    const std::wstring chosen = AppendPathDelim(folder);
    std::wstring rebuilt;
    size_t start = 0;
    // Cuts after each backslash and keeps it with its part, so the parts join again without gaps:
    // "C:\DATA\In\" is handled as "C:\", "DATA\" and "In\".
    while (start < chosen.size()) {
        size_t end = chosen.find(L'\\', start);
        end = end == std::wstring::npos ? chosen.size() : end + 1;
        rebuilt += DisplayCase(chosen.substr(start, end - start));
        start = end;
    }
    combo.SetText(rebuilt);
    UpdateActualPaths();
    UpdateOkButton();
}

// Runs before the window closes, while a refusal can still keep it open. Only OK is checked, so
// Cancel always gets through. The paths are trimmed as DoHide will store them, so the test sees
// the same values.
void Tform_EditPair::FormCloseQuery(bool& canClose) {
    if (ModalResult() != mrOk || !Basket || !FPair) return;
    const std::wstring left = TrimText(cmbPathL.Text()), right = TrimText(cmbPathR.Text());
    // A pair the basket does not hold is accepted, and so is one equal to the pair being edited;
    // otherwise pressing OK after changing only the subfolder choice would be refused.
    if (Basket->IsNewPair(left, right) || Basket->PairEquals(FPair, left, right)) return;
    // Another item of the basket holds this pair.
    canClose = false;
    // The close is already refused at this point, so a missing message window costs only the
    // explanation.
    if (form_ConfirmSimple) {
        form_ConfirmSimple->Setup(cfOk | cfHelp, ciWarning, Lang(TLang::s_cnf_Warning),
                                  FormatLang(Lang(TLang::s_cnf_AlreadyInBasket), {L"\r\n\r\n", left, right, L"\r\n\r\n"}),
                                  430);
        form_ConfirmSimple->ShowModal();
    }
    cmbPathL.SetFocus();
}

// The new text goes in front before the list is normalised, which keeps the latest entry first. A
// null history is skipped.
void Tform_EditPair::AddToHistory(std::vector<std::wstring>* history, const std::wstring& text, int32_t count) {
    if (!history) return;
    history->insert(history->begin(), text);
    NormalizeStrList(*history, wchar_t(1025), count);
}

// The font and texts are applied again on each showing, and Layout follows them because it
// measures both. The actual paths come last, as their room depends on the new layout.
void Tform_EditPair::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    Layout();
    UpdateActualPaths();
    SetActiveControl(&cmbPathL);
    TForm::DoShow();
}

// The edits reach the pair here, after FormCloseQuery has let the window close. The pair gets
// trimmed paths, while the histories are given the text as it stands in the combos.
void Tform_EditPair::DoHide() {
    UpdateActualPaths();
    if (ModalResult() == mrOk && FPair) {
        FPair->LeftPath = TrimText(cmbPathL.Text());
        FPair->RightPath = TrimText(cmbPathR.Text());
        FPair->Subfolders = chkCompareSub.Checked() ? 1 : 0;
        AddToHistory(LeftHistory, cmbPathL.Text(), HistoryCount);
        AddToHistory(RightHistory, cmbPathR.Text(), HistoryCount);
    }
    TForm::DoHide();
}
