/*
 * Serves two questions with one window: a title for favourites, typed into edtName, or a new
 * folder's name, typed into cmbPath. The form is reused, so DoShow sets what depends on the mode
 * anew: visibility first, then texts and Layout, and after them the paths, which are shortened to
 * the room Layout has made. In title mode UpdateOkButton guards the input while it is typed; in
 * folder mode AcceptFolderName judges it on closing, and only an accepted name reaches the
 * history.
 */
#include "dialogs/ZANT_form_SetFolder.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>

TFormRef<Tform_SetFolder> form_SetFolder;

Tform_SetFolder* CreateForm_SetFolder() { return CreateDialogOnce(form_SetFolder); }

namespace {

constexpr int kTitleHelpContext = 100;
constexpr int kFolderHelpContext = 180;
constexpr int kDropDownCount = 20;
constexpr wchar_t kBadNameChars[] = L"\\/:*?\"<>|";

}  // namespace

Tform_SetFolder::Tform_SetFolder() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kTitleHelpContext);
    ApplyDialogFont(*this);
    for (TPanel* p : {&pnlInputBox, &pnlChooseDirLevel, &pnlFirstDir, &pnlSecondDir, &pnlButton})
        p->SetBevelOuter(TBevelCut::bvNone);
    for (TBKMBtnEx* b : {&btnOk, &btnCancel, &btnHelp}) StyleButton(*b);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), HelpContext()); };
    rbtSibling.SetChecked(true);
    cmbPath.OnDblClick = [this] { cmbPath.DropDown(); };
    // A favourite needs a title: one of blanks only would be dropped at the next start.
    edtName.OnChange = [this] { UpdateOkButton(); };
    // Only an OK in folder mode is checked here. Cancel is not held up, and a title needs no check
    // because OK is disabled while it is blank.
    OnCloseQuery = [this](bool& canClose) {
        if (ModalResult() == mrOk && !TitleMode) canClose = AcceptFolderName();
    };
    LoadTexts();
    Layout();
}

// Several captions depend on TitleMode and SingleFolder, so this has to run again after the caller
// changes them, and before Layout, which measures the captions.
void Tform_SetFolder::LoadTexts() {
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    gbxPlacedDir.SetCaption(Lang(TLang::cap_gbxPlacedDir));
    rbtSibling.SetCaption(Lang(TLang::cap_rbtSibling));
    rbtChildren.SetCaption(Lang(TLang::cap_rbtChildren));
    if (TitleMode) {
        SetCaption(Lang(SingleFolder ? TLang::s_nFvrS_Caption : TLang::s_nFvrP_Caption));
        gbxPath.SetCaption(Lang(SingleFolder ? TLang::s_nFvrS_gbxPath : TLang::s_nFvrP_gbxPath));
    } else {
        SetCaption(Lang(TLang::s_nFvrD_Caption));
        gbxPath.SetCaption(Lang(TLang::s_nFvrD_gbxPath));
    }
    const bool pair = TitleMode && !SingleFolder;
    lblFirstCurDir.SetCaption(Lang(pair ? TLang::s_nFvr_CurDirL : TLang::s_nFvr_CurDir));
    lblSecondCurDir.SetCaption(Lang(TLang::s_nFvr_CurDirR));
}

void Tform_SetFolder::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font);
    const int icon = GetSystemMetrics(SM_CXICON), margin = 8, gx = 10;
    int width = std::max(460, ButtonRowWidth({&btnOk, &btnCancel, &btnHelp}, font) + 2 * margin);
    // Each caption is widened by margins, icon and slack: with a 32-pixel icon that is 16 + 20 +
    // 32 + 24 = 92 pixels on top of the text.
    for (const TControl* c : std::initializer_list<const TControl*>{&gbxPath, &gbxPlacedDir, &rbtSibling, &rbtChildren, &lblFirstCurDir, &lblSecondCurDir})
        width = std::max(width, TextWidthIn(font, c->Caption()) + 2 * margin + 2 * gx + icon + 24);
    const int inner = width - 2 * margin, gw = inner - 2 * gx;
    int y = margin;

    // The folders first: an icon with the label and the path beside it.
    const int folderHeight = std::max(icon, 2 * line + 4) + 6;
    for (auto [panel, image, label, path] :
         {std::tuple{&pnlFirstDir, &imgFirstDirIcon, &lblFirstCurDir, &lblFirstCurrentPath},
          std::tuple{&pnlSecondDir, &imgSecondDirIcon, &lblSecondCurDir, &lblSecondCurrentPath}}) {
        // A hidden panel takes no height, so visibility must be settled before Layout runs.
        if (!panel->Visible()) continue;
        panel->SetBounds(margin, y, inner, folderHeight);
        image->SetBounds(gx, (folderHeight - icon) / 2, icon, icon);
        const int textLeft = gx + icon + 10;
        const int textTop = (folderHeight - 2 * line - 4) / 2;
        label->SetBounds(textLeft, textTop, inner - textLeft, line);
        path->SetBounds(textLeft, textTop + line + 4, inner - textLeft, line);
        y += folderHeight + 4;
    }
    y += 2;

    // The name: the edit and the combo box share one place, one of them shown.
    const int fieldHeight = std::max(line + 8, cmbPath.HandleAllocated() ? cmbPath.BoxHeight() : 0);
    const int pathHeight = line + 8 + fieldHeight + 12;
    pnlInputBox.SetBounds(margin, y, inner, pathHeight);
    gbxPath.SetBounds(0, 0, inner, pathHeight);
    edtName.SetBounds(gx, line + 6, gw, line + 8);
    // The height given to a drop-down combo box covers its opened list, here 20 rows. The closed
    // box has a height of its own, which is why fieldHeight asks BoxHeight once the window exists.
    cmbPath.SetBounds(gx, line + 6, gw, kDropDownCount * (line + 2));
    y += pathHeight + 6;

    if (pnlChooseDirLevel.Visible()) {
        const int placedHeight = line + 8 + 2 * (line + 8) + 6;
        pnlChooseDirLevel.SetBounds(margin, y, inner, placedHeight);
        gbxPlacedDir.SetBounds(0, 0, inner, placedHeight);
        rbtSibling.SetBounds(gx, line + 6, gw, line + 6);
        rbtChildren.SetBounds(gx, line + 6 + line + 8, gw, line + 6);
        y += placedHeight + 6;
    }
    y += 4;
    PlaceButtonRow(pnlButton, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

// Shows one folder's shortened path and its shell icon. The room is reckoned in the form's
// coordinates: at a width of 460 with a 32-pixel icon it is 8 + 444 - (8 + 52) = 392, the width
// Layout gave the path label.
void Tform_SetFolder::ShowFolder(TLabel& label, TImage& image, TIconHandle& icon, const std::wstring& path,
                                 LPCITEMIDLIST pidl) {
    // The room runs from the label to the right edge of the name's group box.
    const int room = pnlInputBox.Left() + gbxPath.Width() - (label.Parent()->Left() + label.Left());
    label.SetCaption(ShortenPathSmart(path, TextWidthsIn(label.Font()), room));
    // The image gets the new icon before the holder takes it over, so it is not left showing the
    // handle that is being replaced.
    TIconHandle next = GetShellIcon(path, pidl, true, false);
    image.SetIcon(next.Get());
    icon = std::move(next);
}

void Tform_SetFolder::LoadHistory() {
    std::vector<std::wstring> history = History ? *History : std::vector<std::wstring>{};
    cmbPath.SetItems(history);
    // The list is as wide as its widest entry, never narrower than the box.
    int widest = 0;
    for (const std::wstring& h : history) widest = std::max(widest, TextWidthIn(cmbPath.Font(), TrimText(h)) + 6);
    // With more than 20 entries the list scrolls, and the scroll bar would cover the end of the
    // widest entry.
    if (static_cast<int>(history.size()) > kDropDownCount) widest += GetSystemMetrics(SM_CXVSCROLL);
    RECT client{};
    // Without a window handle the client rectangle stays empty, and the entries alone decide the
    // width.
    if (cmbPath.HandleAllocated()) GetClientRect(cmbPath.Handle(), &client);
    cmbPath.SetDroppedWidth(std::max(widest, static_cast<int>(client.right)));
    cmbPath.SetText(L"");
    cmbPath.SetItemIndex(-1);
}

void Tform_SetFolder::DoShow() {
    ApplyDialogFont(*this);
    const bool pair = TitleMode && !SingleFolder;
    pnlSecondDir.SetVisible(pair);
    pnlChooseDirLevel.SetVisible(!TitleMode);
    cmbPath.SetVisible(!TitleMode);
    edtName.SetVisible(TitleMode);
    SetHelpContext(TitleMode ? kTitleHelpContext : kFolderHelpContext);
    LoadTexts();
    Layout();

    // A pair shows its left folder first; a single folder comes from the active tree.
    const bool leftFirst = LeftSideActive || pair;
    const std::wstring& firstCaption = leftFirst ? LeftCaption : RightCaption;
    const std::wstring& firstPath = leftFirst ? LeftPath : RightPath;
    LPCITEMIDLIST firstPidl = leftFirst ? LeftPidl : RightPidl;
    if (TitleMode) {
        edtName.SetText(pair ? Lang(TLang::s_nFvr_pair) + L" " + LeftCaption + L" <-> " + RightCaption : firstCaption);
    } else {
        // The radio buttons keep their last choice between showings; only a folder that may have
        // no sibling forces the choice below it.
        if (SiblingAllowed) {
            rbtSibling.SetEnabled(true);
            rbtChildren.SetEnabled(true);
        } else {
            rbtSibling.SetEnabled(false);
            rbtChildren.SetEnabled(true);
            rbtChildren.SetChecked(true);
        }
        LoadHistory();
    }
    BaseFolder = firstPath;
    SecondBaseFolder = pair ? RightPath : std::wstring();
    ShowFolder(lblFirstCurrentPath, imgFirstDirIcon, FFirstIcon, firstPath, firstPidl);
    if (pair) ShowFolder(lblSecondCurrentPath, imgSecondDirIcon, FSecondIcon, RightPath, RightPidl);
    UpdateOkButton();
    SetActiveControl(TitleMode ? static_cast<TControl*>(&edtName) : &cmbPath);
    TForm::DoShow();
}

void Tform_SetFolder::UpdateOkButton() { btnOk.SetEnabled(!TitleMode || !TrimText(edtName.Text()).empty()); }

// For BaseFolder "C:\Data\Work" and the name "New" the result is C:\Data\New beside it or
// C:\Data\Work\New below it. The radio button is read at each call, so a caller asking after mrOk
// gets the path that AcceptFolderName tested.
std::wstring Tform_SetFolder::NewFolderPath(const std::wstring& name) const {
    const std::wstring base = rbtSibling.Checked() ? ExtractParentFolder(BaseFolder) : BaseFolder;
    return AppendPathDelim(base) + name;
}

void Tform_SetFolder::Refuse(const std::wstring& text) {
    ShowMessageBox(Handle(), text, Lang(TLang::errErrorDirCreating), MB_OK | MB_ICONWARNING);
    cmbPath.SetFocus();
}

bool Tform_SetFolder::AcceptFolderName() {
    const std::wstring name = cmbPath.Text();
    // The set includes both slashes, so a name such as a\b, which would mean two levels, is
    // refused.
    if (name.find_first_of(kBadNameChars) != std::wstring::npos) {
        Refuse(Lang(TLang::unusedRename));
        return false;
    }
    const std::wstring path = NewFolderPath(name);
    if (PathExists(path)) {
        Refuse(FormatLang(Lang(TLang::strDirExists), {path}));
        return false;
    }
    if (History) {
        // The name enters the history while the window is still closing, before the caller makes
        // the folder, so it stays there even if making the folder fails.
        History->insert(History->begin(), name);
        NormalizeStrList(*History, std::nullopt, HistoryCount);
    }
    return true;
}
