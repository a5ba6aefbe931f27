/*
 * Asks for a filter's name and, on OK, either puts a copy of the caller's filter into a list of
 * predefined file or folder filters or renames that filter in place. Setup picks the mode and must
 * come before the showing, since DoShow takes texts, list length and position from what it stored.
 * Each change of the name looks for an entry with the same name, and the resulting selection tells
 * CloseWithOk whether to replace or to append.
 */
#include "dialogs/ZANT_form_SaveFilter.h"

#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "dialogs/ZANT_unit_PresetList.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>

TFormRef<Tform_SaveFilter> form_SaveFilter;

Tform_SaveFilter* CreateForm_SaveFilter() { return CreateDialogOnce(form_SaveFilter); }

namespace {

constexpr int kSaveHelp = 620, kRenameHelp = 630;
constexpr int kSaveImage = 57, kTitleImage = 55;

}  // namespace

Tform_SaveFilter::Tform_SaveFilter() {
    SetBorderStyle(TBorderStyle::bsDialog);
    ApplyDialogFont(*this);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    for (TBKMBtnEx* b : {&btnOk, &btnCancel, &btnHelp}) StyleButton(*b);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), HelpContext()); };
    edtFilterName.OnChange = [this] { edtFilterNameChange(); };
    // The list box holds only a row count and asks for each name when drawing, so SetCount must
    // follow a change in the length of the filter list.
    lbxFilters.SetStyle(TListBoxStyle::lbVirtualOwnerDraw);
    lbxFilters.OnDrawItem = [this](int i, HDC dc, const RECT& r, UINT state) {
        DrawFilterListItem(lbxFilters, ListName(i), dc, r, state);
    };
    lbxFilters.OnSetFocus = [this](HWND) { lbxFilters.Invalidate(); };
    lbxFilters.OnKillFocus = [this](HWND) { lbxFilters.Invalidate(); };
    lbxFilters.OnClick = [this] {
        const int i = lbxFilters.ItemIndex();
        if (i >= 0) edtFilterName.SetText(ListName(i));
    };
    // Only OK runs CloseWithOk, which can refuse and keep the dialog open; other results leave the
    // filters as they are.
    OnCloseQuery = [this](bool& canClose) {
        if (ModalResult() == mrOk) canClose = CloseWithOk();
    };
    LoadTexts();
    Layout();
}

int Tform_SaveFilter::ListCount() const {
    if (FileMode()) return FileFilters ? static_cast<int>(FileFilters->size()) : static_cast<int>(FOwnFiles.size());
    return FolderFilters ? static_cast<int>(FolderFilters->size()) : static_cast<int>(FOwnFolders.size());
}

std::wstring Tform_SaveFilter::ListName(int index) const {
    if (index < 0 || index >= ListCount()) return {};
    const size_t i = static_cast<size_t>(index);
    if (FileMode()) return (FileFilters ? *FileFilters : FOwnFiles)[i]->Name;
    return (FolderFilters ? *FolderFilters : FOwnFolders)[i]->Name;
}

void Tform_SaveFilter::LoadTexts() {
    // The folder modes' texts are the dialog's own, in English.
    switch (FMode) {
        case sfSaveFile:
            SetCaption(Lang(TLang::v117_formSaveFilter));
            lblInfo.SetCaption(Lang(TLang::v117_filterInfoSave));
            break;
        case sfRenameFile:
            SetCaption(Lang(TLang::v117_formRenameFilter));
            lblInfo.SetCaption(Lang(TLang::v117_filterInfoRename));
            break;
        case sfSaveFolder:
            SetCaption(L"Save folders as predefined filter");
            lblInfo.SetCaption(L"Select filter from the list or type name of new one:");
            break;
        case sfRenameFolder:
            SetCaption(L"Rename folders predefined filter");
            lblInfo.SetCaption(L"Please enter new name for the filter: '" + (FFolderFilter ? FFolderFilter->Name : L"") +
                               L"'");
            break;
    }
    lblList.SetCaption(FileMode() ? L"Predefined file filters" : L"Predefined folders filters");
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

void Tform_SaveFilter::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font), margin = 10;
    const int buttons = ButtonWidthFor(font, btnOk.Caption()) + ButtonWidthFor(font, btnCancel.Caption()) +
                        ButtonWidthFor(font, btnHelp.Caption()) + 12;
    // At least 380, more if the prompt or the button row needs it: a prompt 450 wide gives 470.
    const int width = std::max({380, TextWidthIn(font, lblInfo.Caption()) + 2 * margin, buttons + 2 * margin});
    int y = margin;
    lblInfo.SetBounds(margin, y, width - 2 * margin, line);
    y += line + 4;
    edtFilterName.SetBounds(margin, y, width - 2 * margin, line + 8);
    y += line + 8 + 10;
    lblList.SetBounds(margin, y, width - 2 * margin, line);
    y += line + 4;
    lbxFilters.SetItemHeight(line + 4);
    // Room for eight rows: with a text line of 16 that is 8 * 20 + 4 = 164.
    const int listHeight = 8 * (line + 4) + 4;
    lbxFilters.SetBounds(margin, y, width - 2 * margin, listHeight);
    y += listHeight + 12;
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

// Keeps only the pointers, so the filter must live until the dialog has closed. The numbers come
// as left, width, top, height, and become the rectangle over which DoShow centres the dialog.
void Tform_SaveFilter::Setup(TSaveFilterMode mode, TFileFilter* fileFilter, TFolderFilter* folderFilter, int left,
                             int width, int top, int height) {
    FMode = mode;
    FFileFilter = fileFilter;
    FFolderFilter = folderFilter;
    FCaller = RECT{left, top, left + width, top + height};
    const bool saving = Saving();
    SetHelpContext(saving ? kSaveHelp : kRenameHelp);
    SetWindowImageIcon(*this, saving ? kSaveImage : kTitleImage);
    switch (mode) {
        case sfSaveFile: edtFilterName.SetText(L""); break;
        case sfRenameFile: edtFilterName.SetText(fileFilter ? fileFilter->Name : L""); break;
        case sfSaveFolder: break;  // the name of the last use stays
        case sfRenameFolder: edtFilterName.SetText(folderFilter ? folderFilter->Name : L""); break;
    }
}

void Tform_SaveFilter::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    Layout();
    lbxFilters.SetCount(ListCount());
    // The size is read after Layout, so the centring uses the new one: a caller reaching from 100
    // to 900 and a width of 400 give a left edge of 300.
    const int w = Width(), h = Height();
    SetBounds(FCaller.left + (FCaller.right - FCaller.left) / 2 - w / 2,
              FCaller.top + (FCaller.bottom - FCaller.top) / 2 - h / 2, w, h);
    // Called directly because the text may be the same as at the last use while the list has
    // changed. It selects a row, so the row count has to be set before.
    edtFilterNameChange();
    SetActiveControl(&edtFilterName);
    TForm::DoShow();
}

// Names are compared without regard to case, and the first match counts. When saving, the
// selection follows the text, down to none, and OK needs a name that is not blank. When renaming,
// a match disables OK, so it starts disabled if the filter's present name is in the list.
void Tform_SaveFilter::edtFilterNameChange() {
    const std::wstring text = edtFilterName.Text();
    const std::wstring upper = UpperCopy(text);
    int found = -1;
    for (int i = 0; i < ListCount() && found < 0; ++i)
        if (UpperCopy(ListName(i)) == upper) found = i;
    if (found >= 0 || Saving()) lbxFilters.SetItemIndex(found);
    lbxFilters.Invalidate();
    btnOk.SetEnabled(Saving() ? !TrimText(text).empty() : found < 0);
}

bool Tform_SaveFilter::CloseWithOk() {
    const std::wstring name = edtFilterName.Text();
    // Renaming writes straight into the filter given to Setup and leaves the lists alone.
    if (!Saving()) {
        if (FileMode() && FFileFilter) FFileFilter->Name = name;
        if (!FileMode() && FFolderFilter) FFolderFilter->Name = name;
        return true;
    }
    const int selected = lbxFilters.ItemIndex();
    if (selected >= 0 && ShowMessageBox(Handle(), Lang(TLang::v120_OverwriteFilter), Lang(TLang::v120_ReplacingFilter),
                                        MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Without a selection, -1 becomes a huge index here; it is used only where selected is at
    // least 0.
    const size_t at = static_cast<size_t>(selected);
    if (FileMode()) {
        auto& list = FileFilters ? *FileFilters : FOwnFiles;
        // The list gets a copy of its own, finished before the old entry is released, which
        // matters if Setup was given that very entry. The name is set after Assign so that the
        // typed one stands.
        auto copy = std::make_unique<TFileFilter>();
        if (FFileFilter) copy->Assign(*FFileFilter);
        copy->Name = name;
        if (selected >= 0) list[at] = std::move(copy);
        else list.push_back(std::move(copy));
    } else {
        auto& list = FolderFilters ? *FolderFilters : FOwnFolders;
        auto copy = std::make_unique<TFolderFilter>();
        if (FFolderFilter) copy->Assign(*FFolderFilter);
        copy->Name = name;
        if (selected >= 0) list[at] = std::move(copy);
        else list.push_back(std::move(copy));
    }
    return true;
}
