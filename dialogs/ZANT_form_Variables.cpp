/*
 * Lists the environment variables of the running process in a read-only grid, with the current row
 * repeated in two edits below it. DoShow takes a fresh copy into FVariables at each showing, and
 * then sets the texts, the layout and the edits from it. Grid row 0 is the header and row r shows
 * FVariables[r - 1], a shift that CellText and the selection handler both apply after checking the
 * range. DoHide stores the window's placement for the next showing.
 */
#include "dialogs/ZANT_form_Variables.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>

TFormRef<Tform_Variables> form_Variables;

Tform_Variables* CreateForm_Variables() { return CreateDialogOnce(form_Variables); }

void ShowVariablesList() {
    if (form_Variables) form_Variables->ShowModal();
}

// The block is a run of null-terminated strings closed by an empty one, which ends the loop. Only
// the first '=' splits an entry, so a value may contain more of them: "Path=a=b" gives %PATH% and
// "a=b". An entry without '=' becomes a name with an empty value.
std::vector<TVariable> ParseEnvironmentBlock(const wchar_t* block) {
    std::vector<TVariable> list;
    if (!block) return list;
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
        const std::wstring entry(p);
        // The drive-current-folder entries begin with '=': their name is empty.
        const size_t eq = entry[0] == L'=' ? 0 : entry.find(L'=');
        TVariable v;
        v.Name = L"%" + UpperCopy(entry.substr(0, eq == std::wstring::npos ? entry.size() : eq)) + L"%";
        if (eq != std::wstring::npos) v.Value = entry.substr(eq + 1);
        list.push_back(std::move(v));
    }
    return list;
}

Tform_Variables::Tform_Variables() {
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetPosition(TPosition::poDesigned);
    ApplyDialogFont(*this);
    SetWindowIcon(*this, ActionIconOf(L"actEnvironmentVars"));
    SetHelpContext(680);
    pnlBottom.SetAlign(TAlign::alBottom);
    for (TPanel* p : {&pnlBottom, &pnlButtons}) p->SetBevelOuter(TBevelCut::bvNone);
    sgVariables.SetAlign(TAlign::alClient);
    sgVariables.SetBounds(0, 0, 545, 305);
    sgVariables.SetHelpContext(310);
    sgVariables.SetColCount(2);
    sgVariables.SetDefaultColWidth(150);
    sgVariables.SetFixedCols(0);
    sgVariables.SetFixedRows(1);
    sgVariables.SetRowCount(2);
    // DrawCell paints the cells completely, background included.
    sgVariables.SetDefaultDrawing(false);
    sgVariables.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    sgVariables.SetScrollBars(TScrollStyle::ssBoth);
    sgVariables.SetTabStop(true);
    sgVariables.MoveSelectOnKey = true;
    sgVariables.OnDrawCell = [this](HDC dc, int col, int row, const RECT& r, TGridDrawState s) { DrawCell(dc, col, row, r, s); };
    sgVariables.OnSelectCell = [this](int, int row, bool&) {
        // The edits follow the row that is becoming current.
        if (row < 1 || row > static_cast<int>(FVariables.size())) return;
        edtName.SetText(FVariables[static_cast<size_t>(row - 1)].Name);
        edtValue.SetText(FVariables[static_cast<size_t>(row - 1)].Value);
    };
    // The current row's colours depend on the grid's focus, so entering and leaving repaint it.
    sgVariables.OnEnter = [this] { sgVariables.Invalidate(); };
    sgVariables.OnExit = [this] { sgVariables.Invalidate(); };
    for (TEdit* e : {&edtName, &edtValue}) e->SetReadOnly(true);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnOk.SetCancel(true);
    for (TBKMBtnEx* b : {&btnOk, &btnHelp}) StyleButton(*b);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), 680); };
    OnResize = [this] { Layout(); };
    SetClientSize(545, 305 + 2 * ButtonHeightFor(Font()) + 24);
    LoadTexts();
}

void Tform_Variables::LoadTexts() {
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    // The caption carries the number of variables, so this has to run again after LoadEnvironment.
    SetCaption(FormatLang(Lang(TLang::v120_EnvCaption), {FormatThousands(static_cast<uint32_t>(FVariables.size()))}));
    sgVariables.Invalidate();
}

void Tform_Variables::LoadEnvironment() {
    FVariables.clear();
    if (wchar_t* block = GetEnvironmentStringsW()) {
        FVariables = ParseEnvironmentBlock(block);
        // The parsed entries are copies, so the block can be released at once. If the system
        // returns no block, the list stays empty.
        FreeEnvironmentStringsW(block);
    }
    // At least one row remains under the header, to carry the message for an empty list; 40
    // variables give 41 rows.
    sgVariables.SetRowCount(std::max<int>(2, static_cast<int>(FVariables.size()) + 1));
    sgVariables.SetRow(1);
    sgVariables.SetTopRow(1);
    LayoutColumns();
}

std::wstring Tform_Variables::CellText(int col, int row) const {
    if (row == 0) return L" " + Lang(col == 0 ? TLang::v120_EnvVarName : TLang::v120_EnvVarValue);
    // Rows outside the list read as empty text, which ShowCurrentRow relies on when there are no
    // variables.
    if (row < 1 || row > static_cast<int>(FVariables.size())) return L"";
    const TVariable& v = FVariables[static_cast<size_t>(row - 1)];
    return col == 0 ? v.Name : v.Value;
}

void Tform_Variables::LayoutColumns() {
    const TFont& font = sgVariables.Font();
    // Derived again from the grid's font at each layout, so the bold header follows a font change.
    FBold.Assign(font);
    FBold.SetStyle(FBold.Style() | fsBold);
    sgVariables.SetDefaultRowHeight(TextHeightIn(font, L"Ty") + 2);
    sgVariables.SetRowHeight(0, TextHeightIn(FBold, L"Ty") + 3);
    int widest = TextWidthIn(FBold, CellText(0, 0));
    for (const TVariable& v : FVariables) widest = std::max(widest, TextWidthIn(font, v.Name));
    // The name column fits its widest text but is never below 52. With a widest name of 120 it
    // takes 122, and in a grid 500 wide the value column gets the remaining 376.
    const int first = std::max(50, widest) + 2;
    sgVariables.SetColWidth(0, first);
    sgVariables.SetColWidth(1, std::max(10, sgVariables.ClientWidth() - first - 2));
}

void Tform_Variables::Layout() {
    const TFont& font = Font();
    const int bh = ButtonHeightFor(font), eh = TextHeightIn(font, L"Ty") + 8;
    // The terms stack from the top: margin, edits, gap, bevel, gap, buttons, margin. With edits 21
    // and buttons 25 high this makes 72, the buttons lying from 39 to 64.
    pnlBottom.SetHeight(4 + eh + 6 + 2 + 6 + bh + 8);
    // Must come before the name edit is sized, since that edit takes its width from column 0.
    LayoutColumns();
    const int nameWidth = sgVariables.ColWidth(0) + 3;
    edtName.SetBounds(0, 4, nameWidth, eh);
    edtValue.SetBounds(nameWidth, 4, std::max(10, pnlBottom.ClientWidth() - nameWidth), eh);
    bvlBottom.SetBounds(0, 4 + eh + 6, pnlBottom.ClientWidth(), 2);
    const int bw = std::max(ButtonWidthFor(font, btnOk.Caption()), ButtonWidthFor(font, btnHelp.Caption()));
    btnOk.SetBounds(0, 0, bw, bh);
    btnHelp.SetBounds(bw + 6, 0, bw, bh);
    pnlButtons.SetBounds((pnlBottom.ClientWidth() - (2 * bw + 6)) / 2, 4 + eh + 14, 2 * bw + 6, bh);
}

// Sets the edits without waiting for a selection event, and clears them for an empty list, where
// the selection handler returns early.
void Tform_Variables::ShowCurrentRow() {
    edtName.SetText(CellText(0, sgVariables.Row()));
    edtValue.SetText(CellText(1, sgVariables.Row()));
}

void Tform_Variables::DoShow() {
    ApplyDialogFont(*this);
    // Back to normal first, so that the stored placement is applied to a window that is not
    // maximised.
    SetWindowState(TWindowState::wsNormal);
    TFormPlacement& place = Placement ? *Placement : FOwnPlacement;
    // Never moved: 3/5 of the work area's width and half its height, centred.
    // Maximised without a move leaves the normal place unmoved, and the state is still to come back.
    if (PlaceForm(Handle(), 4, 5, place, false, 10) || place.State == 3) SetWindowState(TWindowState::wsMaximized);
    LoadEnvironment();
    LoadTexts();
    Layout();
    const int rows = 10 * sgVariables.DefaultRowHeight() + sgVariables.RowHeight(0);
    // Leaves room for the header and ten rows above the bottom panel: with rows of 15, a header of
    // 16 and a panel of 72 the height is 248. It follows Layout because it reads the sizes set
    // there.
    SetMinSize(2 * sgVariables.ColWidth(0), pnlBottom.Height() + rows + 10);
    ShowCurrentRow();
    SetActiveControl(&sgVariables);
    TForm::DoShow();
}

void Tform_Variables::DoHide() {
    // Writes to the same record DoShow reads, the form's own one when no Placement is bound.
    SaveFormPlacement(Handle(), Placement ? *Placement : FOwnPlacement);
    TForm::DoHide();
}

void Tform_Variables::DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState) {
    const TFont& font = sgVariables.Font();
    SetBkMode(dc, TRANSPARENT);
    if (row == 0) {
        RECT r = rect;
        FillSolid(dc, r, clBtnFace);
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_SOFT);
        TSelect sel(dc, FBold.Handle());
        SetTextColor(dc, ColorToRGB(clBtnText));
        r.left += 4;
        const std::wstring text = CellText(col, row);
        DrawTextW(dc, text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    TSelect sel(dc, font.Handle());
    if (FVariables.empty()) {
        // One message across the whole row.
        RECT r{0, rect.top, sgVariables.ClientWidth(), rect.bottom};
        FillSolid(dc, r, clWindow);
        SetTextColor(dc, ColorToRGB(clWindowText));
        const std::wstring& text = Lang(TLang::v120_EnvNoItems);
        if (row == 1) DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    TColor back = clWindow, fore = clWindowText;
    // Compares with the grid's current row and not the cell's draw state, so both columns are
    // highlighted together.
    if (row == sgVariables.Row()) {
        back = sgVariables.HasFocus() ? DialogEnv.FocusBackColor : clInactiveCaption;
        fore = sgVariables.HasFocus() ? DialogEnv.FocusTextColor : clInactiveCaptionText;
    }
    FillSolid(dc, rect, back);
    SetTextColor(dc, ColorToRGB(fore));
    RECT r = rect;
    r.left += 2;
    const std::wstring text = CellText(col, row);
    // DT_NOPREFIX shows an '&' in a name or value as it is instead of underlining the next
    // character.
    DrawTextW(dc, text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
