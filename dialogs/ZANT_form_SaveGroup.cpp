/*
 * Runs one modal dialog that either names a new group or renames an existing one, as SaveMode says
 * before each showing. DoShow fills the list through the caller's callbacks, and from then on the
 * edit and the list follow each other: typing a known name selects its row, clicking a row copies
 * its caption into the edit. That selection is the shared state, since ReplaceConfirmed reads it
 * on closing with OK and DoHide turns it into GroupIndex.
 */
#include "dialogs/ZANT_form_SaveGroup.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>

TFormRef<Tform_SaveGroup> form_SaveGroup;

Tform_SaveGroup* CreateForm_SaveGroup() { return CreateDialogOnce(form_SaveGroup); }

Tform_SaveGroup::Tform_SaveGroup() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    pnlTop.SetAlign(TAlign::alTop);
    pnlControls.SetAlign(TAlign::alTop);
    pnlBottom.SetAlign(TAlign::alTop);
    for (TPanel* p : {&pnlTop, &pnlControls, &pnlBottom, &pnlButtons}) p->SetBevelOuter(TBevelCut::bvNone);
    lblInfo.SetWordWrap(true);
    lblInfo.SetShowAccelChar(false);
    edtGroupName.OnChange = [this] { edtGroupNameChange(); };
    lbxGroups.OnClick = [this] { lbxGroupsClick(); };
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    for (TBKMBtnEx* b : {&btnOk, &btnCancel, &btnHelp}) StyleButton(*b);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), HelpContext()); };
    // The question belongs to saving alone; while renaming, OK is disabled for a taken name, so
    // there is no group to overwrite. A false canClose leaves the dialog open with the typed name
    // intact.
    OnCloseQuery = [this](bool& canClose) {
        if (ModalResult() == mrOk && SaveMode == 2) canClose = ReplaceConfirmed();
    };
    LoadTexts();
}

bool Tform_SaveGroup::ReplaceConfirmed() {
    const int i = lbxGroups.ItemIndex();
    if (i < 0 || i >= lbxGroups.Count()) return true;
    // The group's pairs would be gone for good: asked first, as a predefined filter is.
    Tform_ConfirmSimple* box = CreateForm_ConfirmSimple();
    // Without a callback the count is 0. A negative count is raised to 0 before the cast, as -1
    // would otherwise turn into 4294967295.
    const int32_t count = BasketCount ? BasketCount() : 0;
    box->Setup(cfOk | cfCancel | cfHelp, ciQuestion, Lang(TLang::s_sdg_ReplaceCaption),
               FormatLang(Lang(TLang::s_sdg_ReplaceGroup),
                          {lbxGroups.Item(i), FormatThousands(static_cast<uint32_t>(std::max(0, count)))}),
               HelpContext());
    return box->ShowModal() == mrOk;
}

void Tform_SaveGroup::LoadTexts() {
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

// Compares upper-case copies, so "photos" finds "Photos". The first match wins, and -1 means that
// no group has the name.
int Tform_SaveGroup::FindGroup(const std::wstring& name) const {
    const std::wstring upper = UpperCopy(name);
    for (int i = 0; i < lbxGroups.Count(); ++i)
        if (UpperCopy(lbxGroups.Item(i)) == upper) return i;
    return -1;
}

void Tform_SaveGroup::edtGroupNameChange() {
    const std::wstring name = edtGroupName.Text();
    const int found = FindGroup(name);
    if (found >= 0) lbxGroups.SetItemIndex(found);
    if (SaveMode == 1) {
        // A name that a group has already, its own unchanged one included, is no new name.
        btnOk.SetEnabled(found < 0);
    } else {
        // Dropping the selection marks the name as new: ReplaceConfirmed then has no row to ask
        // about, and GroupIndex comes out as -1.
        if (found < 0) lbxGroups.SetItemIndex(-1);
        btnOk.SetEnabled(!TrimText(name).empty());
    }
}

void Tform_SaveGroup::lbxGroupsClick() {
    const int i = lbxGroups.ItemIndex();
    if (i >= 0 && i < lbxGroups.Count()) edtGroupName.SetText(lbxGroups.Item(i));
}

void Tform_SaveGroup::Layout() {
    const TFont& font = Font();
    const int margin = 10, line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font);
    // Translated button captions may be longer than the usual width holds.
    const int width = std::max({380, 40 * TextWidthIn(font, L"0"),
                                ButtonRowWidth({&btnOk, &btnCancel, &btnHelp}, font) + 2 * margin});
    // The label wraps its text in the room it is given.
    lblInfo.SetAutoSize(false);
    lblInfo.SetBounds(margin, margin, width - 2 * margin, line);
    // DT_CALCRECT draws nothing and only works out the height of the wrapped text, here for a
    // width of 360 when the window is 380 wide. The font has to be selected first, since a fresh
    // screen DC would measure in another one, and the old font goes back before the DC is
    // released.
    RECT r{0, 0, width - 2 * margin, 0};
    {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, const_cast<TFont&>(font).Handle());
        DrawTextW(dc, lblInfo.Caption().c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    lblInfo.SetHeight(std::max<int>(line, r.bottom));
    pnlTop.SetHeight(lblInfo.Height() + 2 * margin);

    const int edit = line + 8, fieldWidth = width - 8 * margin;
    const int left = (width - fieldWidth) / 2;
    lbxGroups.SetItemHeight(line + 4);
    edtGroupName.SetBounds(left, 0, fieldWidth, edit);
    lbxGroups.SetBounds(left, edit + 4, fieldWidth, 8 * (line + 4) + 4);
    pnlControls.SetHeight(lbxGroups.Top() + lbxGroups.Height() + margin);

    pnlBottom.SetHeight(bh + 2 * margin);
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, margin);
    SetClientSize(width, pnlTop.Height() + pnlControls.Height() + pnlBottom.Height());
}

void Tform_SaveGroup::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    const bool rename = SaveMode == 1;
    SetHelpContext(rename ? 570 : 560);
    SetWindowIcon(*this, ActionIconOf(rename ? L"actRenameGroup" : L"actSaveGroup"));
    if (rename) {
        SetCaption(Lang(TLang::s_sdg_CaptionRename));
        lblInfo.SetCaption(Lang(TLang::s_sdg_PairsInfoRename));
    } else {
        SetCaption(Lang(TLang::s_sdg_CaptionSave));
        const int32_t count = BasketCount ? BasketCount() : 0;
        lblInfo.SetCaption(FormatLang(Lang(TLang::s_sdg_PairsInfoSave) + L" " + Lang(TLang::s_sdg_PairsInfoSave2),
                                      {FormatThousands(static_cast<uint32_t>(std::max(0, count)))}));
        edtGroupName.SetText(L"");
    }
    lbxGroups.SetItems(GroupCaptions ? GroupCaptions() : std::vector<std::wstring>{});
    lbxGroups.SetItemIndex(-1);
    // Layout measures the wrapped info text, so its caption must be set by now. The explicit
    // change call then sets OK and the selection for the starting text, even if setting that text
    // raised no event.
    Layout();
    edtGroupNameChange();
    SetActiveControl(&edtGroupName);
    TForm::DoShow();
}

// Does not look at the modal result, so GroupIndex means something to the caller only together
// with mrOk.
void Tform_SaveGroup::DoHide() {
    const int i = lbxGroups.ItemIndex();
    GroupIndex = i >= 0 && i < lbxGroups.Count() ? i : -1;
    TForm::DoHide();
}
