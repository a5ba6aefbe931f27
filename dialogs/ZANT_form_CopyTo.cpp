/*
 * Asks where the selected files are to be copied and refuses a destination inside a folder they
 * come from. Setup supplies the roots and sides, DoShow fills the list from History, and the
 * buttons then work on the list box alone. OK passes through OnCloseQuery to CloseWithOk, which
 * checks the folder, creates it if the user agrees, and only then writes Destination, CopyFlags,
 * OverwriteMode and History. After Cancel, entries removed from the list are still in History. The
 * path comparison at the top first goes by spelling and then by the real location, so links and
 * other spellings of a folder are noticed too.
 */
#include "dialogs/ZANT_form_CopyTo.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>

TFormRef<Tform_CopyTo> form_CopyTo;

Tform_CopyTo* CreateForm_CopyTo() { return CreateDialogOnce(form_CopyTo); }

// ---------------------------------------------------------------- destinations inside a root

namespace {

constexpr int kHelpContext = 160;

// Full, long-named, upper-case, with one trailing backslash and no long-path prefix.
std::wstring ComparablePath(const std::wstring& path) {
    std::wstring p = ExpandEnvText(TrimText(path));
    if (p.empty()) return p;
    // The backslash is added before the path is expanded: "C:" alone would mean the current folder
    // of that drive, "C:\" means its root.
    const std::wstring asked = LongPathName(AppendPathDelim(p));
    std::wstring full(asked.size() + MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(asked.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // When the buffer is too small, the call returns the size it needs, and it is repeated with
    // that much room.
    if (n >= full.size()) {
        full.resize(n + 1);
        n = GetFullPathNameW(asked.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    // Skipped when the call failed (0) or the buffer still did not suffice; the path as entered is
    // then compared.
    if (n > 0 && n < full.size()) {
        full.resize(n);
        std::wstring longName(full.size() + MAX_PATH, L'\0');
        // Fails for a path that does not exist yet, and the full path stays as it is.
        DWORD m = GetLongPathNameW(full.c_str(), longName.data(), static_cast<DWORD>(longName.size()));
        if (m > 0 && m < longName.size()) full = longName.substr(0, m);
        p = full;
    }
    if (p.rfind(L"\\\\?\\UNC\\", 0) == 0) p = L"\\\\" + p.substr(8);
    else if (p.rfind(L"\\\\?\\", 0) == 0) p = p.substr(4);
    return UpperCopy(AppendPathDelim(p));
}

bool Within(const std::wstring& inner, const std::wstring& outer) {
    return !outer.empty() && inner.size() >= outer.size() && inner.compare(0, outer.size(), outer) == 0;
}

// Where an existing folder really is; empty when it does not exist or cannot be opened.
std::wstring RealPath(const std::wstring& comparable) {
    TFileIdentity id;
    std::wstring final;
    if (!DefaultFileSystem().FolderTarget(comparable, id, final)) return {};
    return UpperCopy(final);
}

}  // namespace

// Returns the first root that contains the destination, spelled as the caller passed it so that it
// can be shown to the user. Empty means no conflict, and is also the answer for an empty
// destination.
std::wstring CopyDestinationRoot(const std::wstring& destination, const std::vector<std::wstring>& roots) {
    const std::wstring dest = ComparablePath(destination);
    if (dest.empty()) return {};
    const std::wstring destReal = RealPath(dest);
    for (const std::wstring& root : roots) {
        const std::wstring r = ComparablePath(root);
        if (r.empty()) continue;
        // Equal spelling is enough, even if neither folder can be opened.
        if (Within(dest, r)) return root;
        // A folder that does not exist yet lies where its nearest existing ancestor lies.
        std::wstring probe = destReal;
        if (probe.empty()) {
            std::wstring up = dest;
            while (probe.empty() && up.size() > 3) {
                const std::wstring parent = AppendPathDelim(ExtractParentFolder(StripPathDelim(up)));
                if (parent.size() >= up.size()) break;
                up = parent;
                probe = RealPath(up);
                if (!probe.empty()) probe += dest.substr(up.size());
            }
        }
        const std::wstring rootReal = RealPath(r);
        // A location that could not be found out on either side proves nothing, so such a root is
        // passed over.
        if (!probe.empty() && !rootReal.empty() && Within(probe, rootReal)) return root;
    }
    return {};
}

// ---------------------------------------------------------------- window

Tform_CopyTo::Tform_CopyTo() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kHelpContext);
    ApplyDialogFont(*this);
    SetWindowActionIcon(*this, L"actCopyTo");
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    for (TBKMBtnEx* b : {&btnBrowse, &btnSetPath, &btnRemove, &btnClear, &btnOk, &btnCancel, &btnHelp})
        StyleButton(*b);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    lbxCopyHistory.SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    lbxCopyHistory.OnDrawItem = [this](int i, HDC dc, const RECT& r, UINT state) { DrawHistoryItem(i, dc, r, state); };
    lbxCopyHistory.OnClick = [this] { UpdateHistoryButtons(); };
    // A double click does the same as the Set path button, through its own handler.
    lbxCopyHistory.OnDblClick = [this] {
        btnSetPath.Click();
    };
    // The selected row is painted differently with and without the focus, so both gaining and
    // losing it repaint the list.
    lbxCopyHistory.OnSetFocus = [this](HWND) {
        UpdateHistoryButtons();
        lbxCopyHistory.Invalidate();
    };
    lbxCopyHistory.OnKillFocus = [this](HWND) { lbxCopyHistory.Invalidate(); };
    lbxCopyHistory.OnMouseMove = [this](TShiftState, int x, int y) { HintHistoryItem(x, y); };
    edtDestination.OnChange = [this] { UpdateOk(); };
    Source.OnSideClick = [this] { UpdateOk(); };
    btnBrowse.OnClick = [this] { Browse(); };
    btnSetPath.OnClick = [this] {
        const int i = lbxCopyHistory.ItemIndex();
        edtDestination.SetText(i >= 0 ? TrimText(lbxCopyHistory.Item(i)) : std::wstring());
    };
    btnRemove.OnClick = [this] { RemoveItem(); };
    btnClear.OnClick = [this] { ClearHistory(); };
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };
    // Cancel closes without checks. After OK, a false from CloseWithOk keeps the dialog open for a
    // correction.
    OnCloseQuery = [this](bool& canClose) {
        if (ModalResult() == mrOk) canClose = CloseWithOk();
    };
    // The captions must be set before Layout, which derives the button widths from them. Setup
    // repeats the pair in the same order.
    LoadTexts();
    Layout();
}

void Tform_CopyTo::LoadTexts() {
    SetCaption(Lang(TLang::cap_CopyForm));
    Source.LoadTexts(TLang::cap_gbxTwoSource_c, TLang::cap_gbxOneSource_c);
    gbxControls.SetCaption(Lang(TLang::cap_gbxControls));
    lblHistory.SetCaption(Lang(TLang::cap_lblDestDirHist));
    gbxRequestOperation.SetCaption(Lang(TLang::cap_gbxRequestOperation));
    rbtOverwrite.SetCaption(Lang(TLang::cap_cmbConfirmOverwrite));
    rbtSkip.SetCaption(Lang(TLang::cap_cmbConfirmSkip));
    rbtAutorename.SetCaption(Lang(TLang::cap_cmbConfirmAutoRename));
    rbtAsk.SetCaption(Lang(TLang::cap_cmbConfirmAsk));
    chkWithStructure.SetCaption(Lang(TLang::cap_chkWithStructure));
    btnBrowse.SetCaption(Lang(TLang::cap_btnBrowse));
    btnSetPath.SetCaption(Lang(TLang::v200_btnSetPath));
    btnRemove.SetCaption(Lang(TLang::cap_btnRemove));
    btnClear.SetCaption(Lang(TLang::cap_btnClear));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

// Places the groups from top to bottom, with y as the running edge, and ends by fitting the client
// area to them. The width is at least 520 and grows with the caption of the structure box.
void Tform_CopyTo::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty");
    const int bh = ButtonHeightFor(font);
    auto bw = [&](const TBKMBtnEx& b) { return ButtonWidthFor(font, b.Caption()); };
    const int margin = 8, width = std::max(520, TextWidthIn(font, Lang(TLang::cap_chkWithStructure)) + 80);
    const int inner = width - 2 * margin, gx = 10, gw = inner - 2 * gx;
    int y = margin;

    y += Source.Layout(margin, y, inner) + 6;

    // Destination, browse button and the history with its buttons on the right.
    const int sideWidth = std::max({bw(btnBrowse), bw(btnSetPath), bw(btnRemove), bw(btnClear)});
    const int listHeight = 6 * (line + 4) + 4;
    // Adds up the same steps that cy takes below, so a change in one has to be made in the other.
    // With a line of 16 the list is 6 * 20 + 4 = 124 high.
    const int controlsHeight = line + 10 + bh + 8 + line + 4 + listHeight + 10;
    gbxControls.SetBounds(margin, y, inner, controlsHeight);
    int cy = line + 8;
    const int fieldWidth = gw - sideWidth - 8;
    // Centres the field on the browse button beside it: with a button height of 26 and a field of
    // 24 it is moved down by 1.
    edtDestination.SetBounds(gx, cy + (bh - (line + 8)) / 2, fieldWidth, line + 8);
    btnBrowse.SetBounds(gx + fieldWidth + 8, cy, sideWidth, bh);
    cy += bh + 8;
    lblHistory.SetBounds(gx, cy, fieldWidth, line);
    cy += line + 4;
    lbxCopyHistory.SetItemHeight(line + 4);
    lbxCopyHistory.SetBounds(gx, cy, fieldWidth, listHeight);
    for (TBKMBtnEx* b : {&btnSetPath, &btnRemove, &btnClear}) {
        b->SetBounds(gx + fieldWidth + 8, cy, sideWidth, bh);
        cy += bh + 6;
    }
    y += controlsHeight + 6;

    // What happens to existing files: four radio buttons in one row.
    const int requestHeight = line + 10 + line + 12;
    gbxRequestOperation.SetBounds(margin, y, inner, requestHeight);
    const int radioWidth = gw / 4;
    int rx = gx;
    for (TRadioButton* r : {&rbtOverwrite, &rbtSkip, &rbtAutorename, &rbtAsk}) {
        r->SetBounds(rx, line + 6, radioWidth - 4, line + 4);
        rx += radioWidth;
    }
    y += requestHeight + 6;
    chkWithStructure.SetBounds(margin + gx, y, inner - gx, line + 4);
    y += line + 14;

    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

// Must run before each showing. The roots alternate left, right, left, right, since
// DestinationOutsideRoots tells the side from the position; an empty list is replaced by the one
// pair of leftRoot and rightRoot. The ticks for the sides and the choice to ask are set afresh
// here.
void Tform_CopyTo::Setup(bool singleSource, int32_t pairsCount, const TCmpStats& leftStats, const TCmpStats& rightStats,
                         const std::wstring& leftRoot, const std::wstring& rightRoot, std::vector<std::wstring> roots) {
    LoadTexts();
    Layout();
    FRoots = roots.empty() ? std::vector<std::wstring>{leftRoot, rightRoot} : std::move(roots);
    Source.Setup(singleSource, pairsCount, leftStats, rightStats, leftRoot, rightRoot, TLang::s_Copy_Left,
                 TLang::s_Copy_Right);
    Source.chkSourcePathL.SetChecked(true);
    Source.chkSourcePathR.SetChecked(true);
    rbtAsk.SetChecked(true);
}

// Offers the newest history entry as the destination. The normalized history is written back at
// once, so this step holds even if the dialog is cancelled.
void Tform_CopyTo::DoShow() {
    ApplyDialogFont(*this);
    std::vector<std::wstring> history = History ? *History : std::vector<std::wstring>{};
    NormalizeStrList(history, L'\\', HistoryCount);
    if (History) *History = history;
    std::vector<std::wstring> items;
    // The blank only moves the text off the edge of the list. Code that reads an item has to trim
    // it, as the other methods do.
    for (const std::wstring& h : history) items.push_back(L" " + h);
    lbxCopyHistory.SetItems(items);
    if (items.empty()) {
        edtDestination.SetText(L"");
    } else {
        lbxCopyHistory.SetItemIndex(0);
        edtDestination.SetText(TrimText(items[0]));
    }
    lbxCopyHistory.SetEnabled(!items.empty());
    UpdateOk();
    btnOk.SetEnabled(btnOk.Enabled() && !items.empty());
    UpdateHistoryButtons();
    SetActiveControl(&edtDestination);
    TForm::DoShow();
}

// Asks just for some text and a chosen side. Whether the folder exists or is allowed is left to
// CloseWithOk, so that typing does not touch the disk.
void Tform_CopyTo::UpdateOk() {
    btnOk.SetEnabled(!TrimText(edtDestination.Text()).empty() && Source.HasSide());
}

void Tform_CopyTo::UpdateHistoryButtons() {
    btnClear.SetEnabled(lbxCopyHistory.Count() > 0);
    const bool selected = lbxCopyHistory.ItemIndex() >= 0;
    btnRemove.SetEnabled(selected);
    btnSetPath.SetEnabled(selected);
}

// Compares without regard to case or outer blanks. The last match wins, and with no match the
// index -1 takes the selection away.
void Tform_CopyTo::SelectHistoryOf(const std::wstring& path) {
    int found = -1;
    for (int i = 0; i < lbxCopyHistory.Count(); ++i)
        if (UpperCopy(TrimText(lbxCopyHistory.Item(i))) == UpperCopy(TrimText(path))) found = i;
    lbxCopyHistory.SetItemIndex(found);
    UpdateHistoryButtons();
}

void Tform_CopyTo::Browse() {
    std::wstring folder = ExpandEnvText(TrimText(edtDestination.Text()));
    if (!Dialogs().BrowseFolder(Handle(), Lang(TLang::cap_cpy_SelectDest), folder)) return;
    // Every element in display case: C:\DATA\NEW reads C:\Data\New.
    std::wstring shown;
    size_t start = 0;
    folder = AppendPathDelim(folder);
    // Empty elements are kept, so the two leading backslashes of a network path survive, and a
    // part with a colon, the drive, is left as it is.
    while (start < folder.size()) {
        size_t end = folder.find(L'\\', start);
        if (end == std::wstring::npos) end = folder.size();
        const std::wstring part = folder.substr(start, end - start);
        shown += (part.find(L':') == std::wstring::npos ? DisplayCase(part) : part);
        if (end < folder.size()) shown += L'\\';
        start = end + 1;
    }
    edtDestination.SetText(L" " + shown);
    SelectHistoryOf(shown);
    UpdateOk();
}

// The entry that moves up takes the selection: removing index 2 of three entries selects min(2, 1)
// = 1. With the list empty there is nothing to offer, so the field and OK are cleared too.
void Tform_CopyTo::RemoveItem() {
    int i = lbxCopyHistory.ItemIndex();
    if (i < 0) return;
    lbxCopyHistory.DeleteItem(i);
    if (lbxCopyHistory.Count() == 0) {
        edtDestination.SetText(L"");
        lbxCopyHistory.SetEnabled(false);
        btnOk.SetEnabled(false);
    } else {
        i = std::min(i, lbxCopyHistory.Count() - 1);
        lbxCopyHistory.SetItemIndex(i);
        edtDestination.SetText(TrimText(lbxCopyHistory.Item(i)));
    }
    UpdateHistoryButtons();
}

// The field is emptied only if it holds one of the entries being cleared; a newly typed path stays
// and can still be confirmed.
void Tform_CopyTo::ClearHistory() {
    const std::wstring dest = TrimText(edtDestination.Text());
    for (const std::wstring& item : lbxCopyHistory.Items())
        if (TrimText(item) == dest) {
            edtDestination.SetText(L"");
            btnOk.SetEnabled(false);
            break;
        }
    lbxCopyHistory.Clear();
    lbxCopyHistory.SetEnabled(false);
    btnClear.SetEnabled(false);
    btnRemove.SetEnabled(false);
    btnSetPath.SetEnabled(false);
}

void Tform_CopyTo::DrawHistoryItem(int index, HDC dc, const RECT& rect, UINT state) {
    // The background is filled before the index is checked, because Windows also asks for drawing
    // with no item when the list is empty.
    const COLORREF text = FillListItem(dc, rect, state, lbxCopyHistory.Focused()).Text;
    if (index < 0 || index >= lbxCopyHistory.Count()) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    const std::wstring shown = HistoryItemShown(index, DCTextWidth(dc));
    RECT r = rect;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Shared by drawing and hint, so that both shorten an entry by the same rule.
std::wstring Tform_CopyTo::HistoryItemShown(int index, const TTextWidthFunc& width) {
    const int room = lbxCopyHistory.ClientWidth() - width(L" \\");
    return L" " + ShortenPathSmart(TrimText(lbxCopyHistory.Item(index)), width, room);
}

void Tform_CopyTo::HintHistoryItem(int x, int y) {
    const int row = lbxCopyHistory.ItemAtPos(POINT{x, y}, true);
    // Mouse moves within one row end here; the hint is worked out again only when the row changes.
    if (row == FHintedRow) return;
    FHintedRow = row;
    std::wstring hint;
    if (row >= 0) {
        const std::wstring full = TrimText(lbxCopyHistory.Item(row));
        // A hint is given just for an entry that does not fit. Off the rows it stays empty, which
        // replaces the earlier one.
        if (HistoryItemShown(row, TextWidthsIn(lbxCopyHistory.Font())) != L" " + full) hint = full;
    }
    FHints.SetHint(lbxCopyHistory, hint);
}

// True means that the folder exists now, found or just created. A No to the question or a failed
// creation gives false; the failure is also reported with the system's reason, and the focus goes
// back to the field.
bool Tform_CopyTo::CheckDestination() {
    const std::wstring folder = ExpandEnvText(TrimText(edtDestination.Text()));
    if (FolderExists(folder)) return true;
    const std::wstring question = CreateFolderQuestion(TLang::v200_msgDestFolderNotExist, folder, TLang::v120_ChooseExisting);
    if (ShowMessageBox(Handle(), question, Lang(TLang::v120_FolderNotExist), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    DWORD code = 0;
    if (ForceFolders(folder, code)) return true;
    ShowMessageBox(Handle(),
                   Lang(TLang::v120_UnableCreate) + L"\r\n\r\n" + folder + L"\r\n\r\n" + Lang(TLang::v200_msgDueToReason) +
                       L"\r\n" + SysErrorText(code),
                   Lang(TLang::v120_CreationError), MB_OK | MB_ICONWARNING);
    edtDestination.SetFocus();
    return false;
}

bool Tform_CopyTo::DestinationOutsideRoots(const std::wstring& folder) {
    // Only the roots the files come from: the other side's root is a destination like any other.
    const uint32_t sides = Source.SideFlags();
    std::vector<std::wstring> sources;
    // Even positions are left roots and need bit 1, odd ones are right roots and need bit 2. With
    // only the right side chosen, four roots leave the second and fourth.
    for (size_t i = 0; i < FRoots.size(); ++i)
        if (sides & (i % 2 == 0 ? 1u : 2u)) sources.push_back(FRoots[i]);
    const std::wstring root = CopyDestinationRoot(folder, sources);
    if (root.empty()) return true;
    ShowMessageBox(Handle(),
                   Lang(TLang::s_DestInsideCompared) + L"\r\n\r\n" + folder + L"\r\n\r\n" +
                       Lang(TLang::s_DestComparedFolder) + L"\r\n" + root + L"\r\n\r\n" + Lang(TLang::s_DestInsideWhy),
                   Lang(TLang::s_DestInsideCaption), MB_OK | MB_ICONWARNING);
    edtDestination.SetFocus();
    return false;
}

bool Tform_CopyTo::CloseWithOk() {
    // Refused before anything is created for it.
    const std::wstring typed = TrimText(edtDestination.Text());
    if (!DestinationOutsideRoots(ExpandEnvText(typed))) return false;
    if (!CheckDestination()) return false;
    // Created or found now: where it really lies is known.
    if (!DestinationOutsideRoots(ExpandEnvText(typed))) return false;
    // The copy gets the expanded path, while the history below keeps what was typed: an entry with
    // %TEMP% goes on following that variable.
    Destination = ExpandEnvText(AppendPathDelim(typed));
    // Bit 16 is set in every case, the sides come from the panels and 4 stands for the folder
    // structure. Sides of 3 with the structure give 16 + 3 + 4 = 23.
    CopyFlags = 16 | Source.SideFlags() | (chkWithStructure.Checked() ? 4u : 0u);
    // Asking, 4, is also the result when no radio button is checked.
    OverwriteMode = rbtOverwrite.Checked() ? 3 : rbtSkip.Checked() ? 1 : rbtAutorename.Checked() ? 2 : 4;
    // The items stand a blank off the edge: the entry is compared without it.
    for (int i = 0; i < lbxCopyHistory.Count(); ++i)
        if (TrimText(lbxCopyHistory.Item(i)) == typed) {
            lbxCopyHistory.DeleteItem(i);
            break;
        }
    // The old entry was taken out before, so the path moves to the top instead of appearing twice,
    // and DoShow will offer it first next time.
    lbxCopyHistory.InsertItem(0, L" " + typed);
    if (History) {
        // Rebuilt from the list box, which is the moment when removed and cleared entries leave
        // the history.
        History->clear();
        for (const std::wstring& item : lbxCopyHistory.Items()) History->push_back(TrimText(item));
    }
    return true;
}
