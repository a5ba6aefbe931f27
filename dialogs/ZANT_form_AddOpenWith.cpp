/*
 * Runs the dialog that adds or edits one entry of the "open with" list. Setup picks the mode and
 * fills the fields, with a negative index meaning a new entry, and has to run before the dialog is
 * shown. Closing with OK leads to FormCloseQuery, which stores the entry through StoreEntry and
 * lets Refused explain a rejection, so the dialog stays open until the list accepts the input. The
 * list is fetched through List each time it is needed, and may be absent.
 */
#include "dialogs/ZANT_form_AddOpenWith.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "core/ZANT_unit_OpenWith.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_Menus.h"

#include <commdlg.h>

#include <algorithm>
#include <exception>

TFormRef<Tform_AddOpenWith> form_AddOpenWith;

Tform_AddOpenWith* CreateForm_AddOpenWith() { return CreateDialogOnce(form_AddOpenWith); }

namespace {

constexpr int kHelpContext = 640;
constexpr int kShortcutRows = 20;

}  // namespace

// The position in this vector is also the item's position in the shortcut box: 0 is none, 1 to 10
// are Alt+0 to Alt+9. FillShortcuts, SelectedShortcut and Setup rely on that, so a new choice must
// appear in the same place for all three.
std::vector<int32_t> Tform_AddOpenWith::ShortcutChoices() {
    std::vector<int32_t> choices{0};
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) choices.push_back(ShortCut(digit, scAlt));
    return choices;
}

Tform_AddOpenWith::Tform_AddOpenWith() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    SetWindowActionIcon(*this, L"actOpenWithMenu");
    SetHelpContext(kHelpContext);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    for (TLinkLabel* l : {&lblInf_PFL, &lblInf_PFR, &lblInf_PFS}) {
        l->SetShowAccelChar(false);
        l->SetLink(true);
    }
    lblInf_PFL.SetCaption(L"%PFL");
    lblInf_PFR.SetCaption(L"%PFR");
    lblInf_PFS.SetCaption(L"%PFS");
    lblInf_PFL.OnClick = [this] { AddPlaceholder(L"%PFL"); };
    lblInf_PFR.OnClick = [this] { AddPlaceholder(L"%PFR"); };
    lblInf_PFS.OnClick = [this] { AddPlaceholder(L"%PFS"); };
    btnBrowse.OnClick = [this] { Browse(); };
    // FormCloseQuery looks for this result to tell storing from giving up.
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    for (TBKMBtnEx* b : {&btnBrowse, &btnOk, &btnCancel, &btnHelp}) StyleButton(*b);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    // LoadTexts fills the shortcut box, so it comes before the selection of item 0; Layout
    // measures captions and items, so it comes last.
    LoadTexts();
    cmbShortcut.SetItemIndex(0);
    Layout();
}

void Tform_AddOpenWith::LoadTexts() {
    // FIndex decides the title here as in Setup, so reloading the texts keeps the right one.
    SetCaption(Lang(FIndex < 0 ? TLang::v118_AddApp : TLang::v118_EditApp));
    lblDescription.SetCaption(Lang(TLang::v118_Description));
    lblApplication.SetCaption(Lang(TLang::v118_Application));
    btnBrowse.SetCaption(Lang(TLang::cap_btnBrowse));
    lblParameters.SetCaption(Lang(TLang::v118_Parameters));
    gbxCmdKeys.SetCaption(Lang(TLang::v118_CmdKeys));
    lblPFL.SetCaption(Lang(TLang::v118_PFL));
    lblPFR.SetCaption(Lang(TLang::v118_PFR));
    lblPFS.SetCaption(Lang(TLang::v118_PFS));
    lblShortcut.SetCaption(Lang(TLang::v119_Shortcut));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    FillShortcuts();
}

// Refilling replaces the items, so the selection is remembered by position, which still fits when
// the texts have changed language. A box without a selection is left without one.
void Tform_AddOpenWith::FillShortcuts() {
    const int selected = cmbShortcut.ItemIndex();
    std::vector<std::wstring> items{Lang(TLang::v119_OpenWithNone2)};
    // The 0 is skipped because the translated "none" text already stands first.
    for (int32_t s : ShortcutChoices())
        if (s) items.push_back(L" " + ShortCutToText(static_cast<TShortCut>(s)));
    cmbShortcut.SetItems(items);
    if (selected >= 0) cmbShortcut.SetItemIndex(selected);
}

int32_t Tform_AddOpenWith::SelectedShortcut() const {
    const std::vector<int32_t> choices = ShortcutChoices();
    const int index = cmbShortcut.ItemIndex();
    // No selection counts as no shortcut.
    return index >= 0 && index < static_cast<int>(choices.size()) ? choices[static_cast<size_t>(index)] : 0;
}

// Places the rows from top to bottom with y as the running position, and at the end sizes the
// window to what they took. Widths come from the current font and captions, so it must run again
// after either changes.
void Tform_AddOpenWith::Layout() {
    const TFont& font = Font();
    const int margin = 10, line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font), eh = line + 8;
    // At least 460 pixels, more with a large font or a long group caption.
    int width = std::max(460, 56 * TextWidthIn(font, L"0"));
    width = std::max(width, TextWidthIn(font, gbxCmdKeys.Caption()) + 2 * margin + 24);
    const int field = width - 2 * margin;
    const int browse = ButtonWidthFor(font, btnBrowse.Caption());
    int y = margin;
    lblDescription.SetBounds(margin, y, field, line);
    y += line + 3;
    edtDescription.SetBounds(margin, y, field, eh);
    y += eh + 8;
    lblApplication.SetBounds(margin, y, field, line);
    y += line + 3;
    edtApplication.SetBounds(margin, y, field - browse - 6, eh);
    // Centres the button on the edit field. With a field 24 high and a button 28 high it starts 2
    // pixels above; the next row then follows the taller of the two.
    btnBrowse.SetBounds(margin + field - browse, y + (eh - bh) / 2, browse, bh);
    y += std::max(eh, bh) + 8;
    lblParameters.SetBounds(margin, y, field, line);
    y += line + 3;
    edtParameters.SetBounds(margin, y, field, eh);
    y += eh + 10;

    // The three placeholders, each before what it stands for.
    const int top = line + 6, row = line + 6;
    // The widest placeholder sets the column, so the three explanations start at the same x.
    int keys = 0;
    for (TLinkLabel* l : {&lblInf_PFL, &lblInf_PFR, &lblInf_PFS}) keys = std::max(keys, TextWidthIn(l->Font(), l->Caption()));
    int ky = top;
    for (auto [key, text] : {std::pair{&lblInf_PFL, &lblPFL}, std::pair{&lblInf_PFR, &lblPFR}, std::pair{&lblInf_PFS, &lblPFS}}) {
        key->SetBounds(12, ky, keys + 2, line);
        // The right edge comes to field - 12, matching the 12 pixels kept free on the left.
        text->SetBounds(12 + keys + 16, ky, field - keys - 40, line);
        ky += row;
    }
    gbxCmdKeys.SetBounds(margin, y, field, ky + 4);
    y += gbxCmdKeys.Height() + 10;

    // The shortcut box as wide as its widest item, with room for the arrow.
    int widest = 0;
    for (const std::wstring& item : cmbShortcut.Items()) widest = std::max(widest, TextWidthIn(font, item));
    const int boxWidth = widest + GetSystemMetrics(SM_CYHSCROLL) + 8;
    const int labelWidth = TextWidthIn(font, lblShortcut.Caption()) + 4;
    // The height given here has room for 20 rows, so the rows below go by BoxHeight instead.
    cmbShortcut.SetBounds(margin + labelWidth + 8, y, boxWidth, kShortcutRows * (line + 2));
    const int boxHeight = std::max(eh, cmbShortcut.BoxHeight());
    lblShortcut.SetBounds(margin, y + (boxHeight - line) / 2, labelWidth, line);
    y += boxHeight + 14;
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

// Every field is set in both modes, so nothing remains from an earlier use of the dialog. Without
// a list an existing entry shows empty fields.
void Tform_AddOpenWith::Setup(int index) {
    TOpenWith* list = List ? List() : nullptr;
    FIndex = index;
    if (index < 0) {
        edtDescription.SetText(L"");
        edtApplication.SetText(L"");
        edtParameters.SetText(L"");
        cmbShortcut.SetItemIndex(0);
    } else {
        edtDescription.SetText(list ? list->Description(index) : L"");
        edtApplication.SetText(list ? list->ApplicationPath(index) : L"");
        edtParameters.SetText(list ? list->Parameters(index) : L"");
        const std::vector<int32_t> choices = ShortcutChoices();
        const int32_t shortcut = list ? list->Shortcut(index) : 0;
        // Alt+3 is found at position 4, as position 0 is taken by none.
        const auto at = std::find(choices.begin(), choices.end(), shortcut);
        // A shortcut the box does not offer shows as none, not as the last dialog's choice.
        cmbShortcut.SetItemIndex(at != choices.end() ? static_cast<int>(at - choices.begin()) : 0);
    }
    SetCaption(Lang(index < 0 ? TLang::v118_AddApp : TLang::v118_EditApp));
}

// The font and texts are applied anew because they may have changed since the form was built;
// Layout needs both.
void Tform_AddOpenWith::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    Layout();
    SetActiveControl(&edtDescription);
    TForm::DoShow();
}

// Adds the placeholder at the end, not at the caret, with a space before it unless the field is
// empty: "/r" becomes "/r %PFL".
void Tform_AddOpenWith::AddPlaceholder(const std::wstring& placeholder) {
    const std::wstring text = edtParameters.Text();
    const std::wstring next = text.empty() ? placeholder : text + L" " + placeholder;
    edtParameters.SetText(next);
    edtParameters.SetFocus();
    // Equal start and end put the caret behind the text with nothing selected, so typing goes on
    // without overwriting it.
    if (edtParameters.HandleAllocated())
        SendMessageW(edtParameters.Handle(), EM_SETSEL, next.size(), next.size());
}

void Tform_AddOpenWith::Browse() {
    TFileDialogRequest request;
    request.Owner = Handle();
    request.Filter = L"Executable files|*.exe";
    request.DefaultExt = L"exe";
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const std::wstring typed = edtApplication.Text();
    // Variables in the typed path are expanded only to find the starting folder; the field keeps
    // what was typed.
    if (!TrimText(typed).empty()) request.InitialDir = ExtractParentFolder(ExpandEnvText(TrimText(typed)));
    if (!Dialogs().OpenFile(request)) return;
    edtApplication.SetText(request.FileName);
    // A description the user has already entered is kept. A blank one is derived from the file
    // name without folder and extension.
    if (TrimText(edtDescription.Text()).empty())
        edtDescription.SetText(DisplayCase(StripFileExt(ExtractLastPart(request.FileName))));
}

// Passes the texts as typed, since the list trims and checks them. The result is a check code, or
// -1 when Update no longer finds the entry.
int Tform_AddOpenWith::StoreEntry(TOpenWith& list) {
    const std::wstring desc = edtDescription.Text(), app = edtApplication.Text(), params = edtParameters.Text();
    const int32_t shortcut = SelectedShortcut();
    return FIndex < 0 ? list.Add(desc, app, shortcut, params) : list.Update(FIndex, desc, app, shortcut, params);
}

// Tells the user why the list said no. True means that the obstacle is gone and storing should be
// tried again; this happens only when the user agrees to take over a shortcut.
bool Tform_AddOpenWith::Refused(TOpenWith& list, int code) {
    const std::wstring keys = L"\r\n";
    auto warn = [this](TControl& focus, TLang caption, const std::wstring& text) {
        // The focus moves before the message appears, so the user is back in the field concerned
        // once it closes.
        if (focus.CanFocus()) focus.SetFocus();
        ShowMessageBox(Handle(), text, Lang(caption), MB_OK | MB_ICONWARNING);
    };
    switch (code) {
        case owNoDescription: warn(edtDescription, TLang::v118_msgEmptyField, Lang(TLang::v118_msgDesc)); break;
        case owNoProgram: warn(edtApplication, TLang::v118_msgEmptyField, Lang(TLang::v118_msgApp)); break;
        case owNoParameters:
            // FormatLang fills placeholders in order, so these arguments must keep the order the
            // language text expects: the line break first, then the three names.
            warn(edtParameters, TLang::v118_msgEmptyField,
                 FormatLang(Lang(TLang::v118_msgParam2), {keys, L"%PFL", L"%PFR", L"%PFS"}));
            break;
        case owNoPlaceholder:
            warn(edtParameters, TLang::v118_msgIncorrectField,
                 FormatLang(Lang(TLang::v118_msgParam3), {keys, L"%PFL", L"%PFR", L"%PFS"}));
            break;
        case owSingleMixed:
            warn(edtParameters, TLang::v118_msgIncorrectField,
                 FormatLang(Lang(TLang::v118_msgParam), {L"%PFS", L"%PFL", L"%PFR"}));
            break;
        case owShortcutTaken: {
            // Validate tests the shortcut last, so the other fields have passed by now. Clearing
            // it elsewhere is therefore enough for the second attempt with the same input.
            if (cmbShortcut.CanFocus()) cmbShortcut.SetFocus();
            const int32_t shortcut = SelectedShortcut();
            const std::wstring text =
                FormatLang(Lang(TLang::v119_msgShortcutA), {ShortCutToText(static_cast<TShortCut>(shortcut))}) +
                L"\r\n " + Lang(TLang::v119_msgShortcutB);
            // Any answer but Yes leaves the shortcut where it was and the dialog open.
            if (ShowMessageBox(Handle(), text, Lang(TLang::v119_msgShortcutC), MB_YESNO | MB_ICONWARNING) != IDYES)
                return false;
            // The shortcut moves to this entry: every other one loses it.
            list.ClearShortcut(shortcut);
            return true;
        }
        default:
            // -1: the entry went away meanwhile; nothing to tell.
            break;
    }
    return false;
}

void Tform_AddOpenWith::FormCloseQuery(bool& canClose) {
    // While the session ends, canClose is left as it came and nothing is stored or asked.
    if (SessionEnding && *SessionEnding) return;
    // Closing without OK discards the input.
    if (ModalResult() != mrOk) return;
    // Refuses first, so a missing list or an exception keeps the dialog and its input on screen.
    canClose = false;
    TOpenWith* list = List ? List() : nullptr;
    if (!list) return;
    try {
        int code = StoreEntry(*list);
        // One retry, made only after Refused has freed the shortcut; its code then decides whether
        // the dialog closes.
        if (code != owValid && Refused(*list, code)) code = StoreEntry(*list);
        canClose = code == owValid;
    } catch (const std::exception&) {
        // canClose is still false here, as its assignment is the last step of the try block.
        ShowMessageBox(Handle(), L"Error: AddOpenWith", Caption(), MB_OK | MB_ICONERROR);
    }
}
