/*
 * Edits the settings of an empty-folder removal in FCopy and hands them to the caller's object
 * when Start passes its check. Setup has to run before the window is shown, since it keeps the
 * target and fills the controls. Start only sets the modal result; the close query then validates
 * the main folder, reads the controls into the copy and assigns the copy to the target. Include
 * and exclude entries live as memo lines relative to the main folder, which the tree picker turns
 * into full paths and back.
 */
#include "dialogs/ZANT_form_RemoveEmpty.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_FilterTree.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>
#include <tuple>

TFormRef<Tform_RemoveEmpty> form_RemoveEmpty;

Tform_RemoveEmpty* CreateForm_RemoveEmpty() { return CreateDialogOnce(form_RemoveEmpty); }

namespace {

constexpr int kHelpContext = 30;

// The folder-picking tree window, rooted at base.
bool PickInFilterTree(std::vector<std::wstring>& paths, const std::wstring& base, const std::wstring& title) {
    Tform_FilterTree* tree = CreateForm_FilterTree();
    tree->SetCaption(title);
    // The tree gets the vector by address: it carries the ticked paths in, and PickFromTree reads
    // the choice from it after OK.
    tree->Setup(&paths, StripPathDelim(base));
    return tree->ShowModal() == mrOk;
}

}  // namespace

Tform_RemoveEmpty::Tform_RemoveEmpty() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kHelpContext);
    ApplyDialogFont(*this);
    SetWindowActionIcon(*this, L"actRemoveEmpty");
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    for (TBKMBtnEx* b : {&btnBrowse, &btnTreeInclude, &btnIncludeClear, &btnTreeExclude, &btnExcludeClear, &btnStart,
                         &btnCancel, &btnHelp})
        StyleButton(*b);
    btnStart.SetModalResult(mrOk);
    btnStart.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };
    btnBrowse.OnClick = [this] {
        // The dialog gets the expanded folder, but the combo is written only after a choice, so a
        // cancelled dialog leaves the typed text with its variables.
        std::wstring folder = ExpandEnvText(TrimText(cmbMainFolder.Text()));
        if (Dialogs().BrowseFolder(Handle(), Lang(TLang::v116_SelectFolder), folder)) cmbMainFolder.SetText(folder);
        cmbMainFolder.SetFocus();
    };
    btnTreeInclude.OnClick = [this] { PickFromTree(memInclude, Lang(TLang::v116_SelectInclude)); };
    btnTreeExclude.OnClick = [this] { PickFromTree(memExclude, Lang(TLang::v116_SelectExclude)); };
    btnIncludeClear.OnClick = [this] {
        memInclude.SetText(L"");
        btnIncludeClear.SetEnabled(false);
    };
    btnExcludeClear.OnClick = [this] {
        memExclude.SetText(L"");
        btnExcludeClear.SetEnabled(false);
    };
    memInclude.OnChange = [this] { UpdateClearButtons(); };
    memExclude.OnChange = [this] { UpdateClearButtons(); };
    cmbMainFolder.OnDblClick = [this] { cmbMainFolder.DropDown(); };
    // Only a close by Start is checked. Cancel passes with the target untouched, and a false from
    // CloseWithStart keeps the window open.
    OnCloseQuery = [this](bool& canClose) {
        if (ModalResult() == mrOk) canClose = CloseWithStart();
    };
    LoadTexts();
}

void Tform_RemoveEmpty::LoadTexts() {
    SetCaption(Lang(TLang::v116_RemoveEmptyCaption));
    gbxMainFolder.SetCaption(Lang(TLang::v116_gbxMainFolder));
    btnBrowse.SetCaption(Lang(TLang::cap_btnBrowse));
    chkSubfolders.SetCaption(Lang(TLang::v116_chkSubfolders));
    chkAllowHidden.SetCaption(Lang(TLang::v116_chkAllowHidden));
    chkAllowSystem.SetCaption(Lang(TLang::v116_chkAllowSystem));
    chkRemoveLog.SetCaption(Lang(TLang::v116_chkRemoveLog));
    gbxInclude.SetCaption(Lang(TLang::v116_gbxInclude));
    gbxExclude.SetCaption(Lang(TLang::v116_gbxExclude));
    btnTreeInclude.SetCaption(Lang(TLang::v116_btnTreeInclude));
    btnTreeExclude.SetCaption(Lang(TLang::v116_btnTreeExclude));
    btnIncludeClear.SetCaption(L"Clear");
    btnExcludeClear.SetCaption(L"Clear");
    btnStart.SetCaption(Lang(TLang::v116_btnStart));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

// Stacks the groups from top to bottom, with y as the next free position. Font and captions must
// be set before, because widths and heights are measured from them.
void Tform_RemoveEmpty::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font);
    auto bw = [&](const TBKMBtnEx& b) { return ButtonWidthFor(font, b.Caption()); };
    const int margin = 8, gx = 10;
    const int width = std::max(520, TextWidthIn(font, gbxInclude.Caption()) + 60);
    const int inner = width - 2 * margin, gw = inner - 2 * gx;
    // One width for the button column of all three groups, so the combo and the memos beside it
    // end at the same edge.
    const int side = std::max({bw(btnBrowse), bw(btnTreeInclude), bw(btnIncludeClear)});
    int y = margin;

    // The combo, the browse button centred on it, then the four boxes spread below.
    const int boxHeight = TextHeightIn(font, L"Ty") + 1;
    const int mainHeight = line + 8 + bh + 4 + 4 * (boxHeight + 6) + 6;
    gbxMainFolder.SetBounds(margin, y, inner, mainHeight);
    const int comboTop = line + 8;
    // The window height of a Win32 drop-down combo includes its open list, so the height of the
    // closed box is worked out separately below.
    cmbMainFolder.SetBounds(gx, comboTop, gw - side - 8, 12 * (line + 2));
    // The message asks for the height of the edit part and needs a window handle; before there is
    // one, the height comes from the text line.
    const int comboHeight = cmbMainFolder.HandleAllocated()
                                ? static_cast<int>(SendMessageW(cmbMainFolder.Handle(), CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6
                                : line + 8;
    btnBrowse.SetBounds(gx + gw - side, comboTop + (comboHeight - bh) / 2, side, bh);
    const int boxesTop = comboTop + std::max(comboHeight, bh) + 4;
    const int room = mainHeight - boxesTop - 6;
    int i = 0;
    for (TCheckBox* c : {&chkSubfolders, &chkAllowHidden, &chkAllowSystem, &chkRemoveLog}) {
        // Multiplying before dividing spreads the rounding: a room of 102 gives slots at 0, 25, 51
        // and 76. A box 14 high then sits 5 below the start of its slot.
        c->SetBounds(gx, boxesTop + i * room / 4 + (room / 4 - boxHeight) / 2, gw, boxHeight);
        ++i;
    }
    y += mainHeight + 6;

    // Leaves the memo four text lines and 8 pixels once caption and margins are taken off. With a
    // line of 13 the group is 99 high and the memo 99 - 13 - 18 = 68.
    const int specHeight = line + 8 + 4 * (line + 2) + 8 + 10;
    for (auto [group, memo, tree, clear] : {std::tuple{&gbxInclude, &memInclude, &btnTreeInclude, &btnIncludeClear},
                                            std::tuple{&gbxExclude, &memExclude, &btnTreeExclude, &btnExcludeClear}}) {
        group->SetBounds(margin, y, inner, specHeight);
        memo->SetBounds(gx, line + 8, gw - side - 8, specHeight - line - 18);
        tree->SetBounds(gx + gw - side, line + 8, side, bh);
        clear->SetBounds(gx + gw - side, line + 8 + bh + 6, side, bh);
        y += specHeight + 6;
    }
    y += 4;
    PlaceButtonRow(pnlButtons, {&btnStart, &btnCancel, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

// Splits at line feeds and drops a carriage return before them, so both kinds of line end read
// alike. Blank lines are left out; other lines keep their outer spaces.
std::vector<std::wstring> Tform_RemoveEmpty::MemoLines(const TMemo& memo) {
    std::vector<std::wstring> lines;
    const std::wstring text = memo.Text();
    size_t start = 0;
    // The loop also runs with start equal to the size, so the text after the last line feed is not
    // missed; the empty rest after a final line feed falls to the trim test.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring l = text.substr(start, end - start);
        if (!l.empty() && l.back() == L'\r') l.pop_back();
        if (!TrimText(l).empty()) lines.push_back(l);
        start = end + 1;
    }
    return lines;
}

// The separator goes in front of a line and not behind it, so the memo gets no blank last line.
void Tform_RemoveEmpty::SetMemoLines(TMemo& memo, const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& l : lines) text += (text.empty() ? L"" : L"\r\n") + l;
    memo.SetText(text);
}

// Must be called before the window is shown. The address of settings is kept and written to on
// Start, so the object has to outlive the dialog.
void Tform_RemoveEmpty::Setup(TRemoveEmpty& settings) {
    FTarget = &settings;
    FCopy.Assign(settings);
    LoadTexts();
    std::vector<std::wstring> history = History ? *History : std::vector<std::wstring>{};
    NormalizeStrList(history, L'\\', HistoryCount);
    // The caller's list takes the normalised form too, so it agrees with what the combo offers.
    if (History) *History = history;
    cmbMainFolder.SetItems(history);
    // The list as wide as its widest entry.
    int widest = cmbMainFolder.Width();
    for (const std::wstring& h : history) widest = std::max(widest, TextWidthIn(Font(), TrimText(h)) + 6);
    // With more than eight entries the width of a scroll bar is added, so it does not cover the
    // end of the longest path.
    if (static_cast<int>(history.size()) > 8) widest += GetSystemMetrics(SM_CXVSCROLL);
    cmbMainFolder.SetDroppedWidth(widest);
    // Set before the search, so a folder that is not in the history is still shown. A history
    // entry that matches it, letter case ignored, is then selected in the list.
    cmbMainFolder.SetText(FCopy.MainFolder);
    for (size_t i = 0; i < history.size(); ++i)
        if (UpperCopy(history[i]) == UpperCopy(FCopy.MainFolder)) cmbMainFolder.SetItemIndex(static_cast<int>(i));
    chkSubfolders.SetChecked(FCopy.SubFolders != 0);
    chkAllowHidden.SetChecked(FCopy.AllowRemoveHidden != 0);
    chkAllowSystem.SetChecked(FCopy.AllowRemoveSystem != 0);
    chkRemoveLog.SetChecked(FCopy.StoreLog != 0);
    SetMemoLines(memInclude, FCopy.IncludeMasks);
    SetMemoLines(memExclude, FCopy.ExcludeMasks);
}

// The font comes first because the layout measures with it.
void Tform_RemoveEmpty::DoShow() {
    ApplyDialogFont(*this);
    Layout();
    UpdateClearButtons();
    SetActiveControl(&cmbMainFolder);
    TForm::DoShow();
}

void Tform_RemoveEmpty::UpdateClearButtons() {
    btnIncludeClear.SetEnabled(!TrimText(memInclude.Text()).empty());
    btnExcludeClear.SetEnabled(!TrimText(memExclude.Text()).empty());
}

// Shared by the tree buttons and Start. It tests the expanded text without changing what was
// typed, and moves the focus before the message, so the user is back in the combo when the box
// closes.
bool Tform_RemoveEmpty::ValidateMainFolder() {
    const std::wstring folder = ExpandEnvText(TrimText(cmbMainFolder.Text()));
    if (folder.empty()) {
        cmbMainFolder.SetFocus();
        ShowMessageBox(Handle(), FormatLang(Lang(TLang::v116_msgMain), {L"\r\n\r\n"}), Lang(TLang::v116_msgMainCaption),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!FolderExists(folder)) {
        cmbMainFolder.SetFocus();
        ShowMessageBox(Handle(), FormatLang(Lang(TLang::v120_msgMain), {L"\r\n\r\n" + folder + L"\r\n\r\n", L" "}),
                       Lang(TLang::v120_msgMainCaption), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// With the main folder D:\Work, the line \Old\*.* loses its mask and goes to the tree as
// D:\Work\Old. After OK the root is cut off again and an existing folder gets its mask back, which
// gives \Old\*.* once more. On Cancel the memo is not touched.
void Tform_RemoveEmpty::PickFromTree(TMemo& memo, const std::wstring& title) {
    if (!ValidateMainFolder()) return;
    const std::wstring base = ExpandEnvText(AppendPathDelim(TrimText(cmbMainFolder.Text())));
    const std::wstring root = StripPathDelim(base);
    std::vector<std::wstring> paths, namesNone;
    for (const std::wstring& line : MemoLines(memo)) {
        std::wstring l = line;
        const size_t star = l.find(L"*.*");
        if (star != std::wstring::npos) l.erase(star, 3);
        l = TrimText(l);
        // A line that names no folder (a bare "*.*") is passed over by the removal; in the tree it
        // would become the main folder itself, so it stays as it is.
        if (l.empty()) {
            namesNone.push_back(line);
            continue;
        }
        // A line typed without the leading backslash means the same folder: Old and \Old both
        // become D:\Work\Old.
        if (l.front() != L'\\') l.insert(l.begin(), L'\\');
        paths.push_back(StripPathDelim(root + l));
    }
    const bool chosen = PickFolders ? PickFolders(paths, base, title) : PickInFilterTree(paths, base, title);
    if (chosen) {
        std::vector<std::wstring> lines;
        TErrorModeGuard quiet;
        // The comparison with the root ignores letter case, but the text is cut from the path
        // itself, so its spelling is kept. A path outside the root stays whole.
        for (const std::wstring& p : paths) {
            // The part below the main folder, with its leading backslash.
            std::wstring line = UpperCopy(p).rfind(UpperCopy(root), 0) == 0 ? p.substr(root.size()) : p;
            // The mask marks a folder; a path that is no existing folder is written without it.
            if (FolderExists(p)) line = AppendPathDelim(line) + L"*.*";
            lines.push_back(line);
        }
        // The lines set aside above are put back behind the folder lines, so they survive a choice
        // in the tree although it never saw them.
        lines.insert(lines.end(), namesNone.begin(), namesNone.end());
        SetMemoLines(memo, lines);
    }
    UpdateClearButtons();
}

// Runs inside the close query. The target is assigned last, after the check has passed and the
// copy is complete, so a refused Start changes nothing for the caller.
bool Tform_RemoveEmpty::CloseWithStart() {
    if (!ValidateMainFolder()) return false;
    const std::wstring typed = TrimText(cmbMainFolder.Text());
    // Kept as typed, so environment variables stay in the settings and are expanded when the path
    // is used.
    FCopy.MainFolder = typed;
    FCopy.SubFolders = chkSubfolders.Checked();
    FCopy.AllowRemoveHidden = chkAllowHidden.Checked();
    FCopy.AllowRemoveSystem = chkAllowSystem.Checked();
    FCopy.StoreLog = chkRemoveLog.Checked();
    FCopy.IncludeMasks = MemoLines(memInclude);
    FCopy.ExcludeMasks = MemoLines(memExclude);
    if (History && !ExpandEnvText(typed).empty()) {
        History->insert(History->begin(), typed);
        NormalizeStrList(*History, L'\\', HistoryCount);
    }
    // Marks the run as a standalone one. With AfterSync set, the progress window would treat the
    // run as logged whatever StoreLog says, and close by itself at the end.
    FCopy.AfterSync = 0;
    if (FTarget) FTarget->Assign(FCopy);
    return true;
}
