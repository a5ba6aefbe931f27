/*
 * Shows the compared folder pairs in a grid that the user can only read. ShowComparedPairsList
 * first calls ShowPairs, which fixes the row count and takes fonts and column settings from
 * DialogEnv, and then opens the window modally. No text is stored in the grid: DrawCell asks
 * CellText for each cell, and that reads ScanSet and shortens the path to the column's present
 * width. Layout therefore governs what is readable, and GridMouseMove offers the whole path of a
 * shortened cell as a hint.
 */
#include "dialogs/ZANT_form_PairsList.h"

#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <memory>

TFormRef<Tform_ComparedPairs> form_ComparedPairs;

Tform_ComparedPairs* CreateForm_ComparedPairs() { return CreateDialogOnce(form_ComparedPairs); }

namespace {

// Font() is called on a non-const form, hence the cast; callers here only copy the font they get.
const TFont& UIFontOf(const TForm& form) { return DialogEnv.UIFont ? *DialogEnv.UIFont : const_cast<TForm&>(form).Font(); }

}  // namespace

Tform_ComparedPairs::Tform_ComparedPairs() {
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    SetWindowActionIcon(*this, L"actDirectoryBasket");
    SetHelpContext(590);
    pnlButtons.SetAlign(TAlign::alBottom);
    pnlSGcontrols.SetAlign(TAlign::alClient);
    for (TPanel* p : {&pnlSGcontrols, &pnlButtons, &pnlHolder}) p->SetBevelOuter(TBevelCut::bvNone);
    sgPairs.SetAlign(TAlign::alClient);
    sgPairs.SetColCount(3);
    sgPairs.SetFixedCols(0);
    sgPairs.SetFixedRows(1);
    // Only a starting value: Layout sets the height from the fonts and the image size.
    sgPairs.SetDefaultRowHeight(12);
    // DrawCell paints everything itself, the heading row included.
    sgPairs.SetDefaultDrawing(false);
    sgPairs.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    sgPairs.SetScrollBars(TScrollStyle::ssVertical);
    sgPairs.MoveSelectOnKey = true;
    sgPairs.OnDrawCell = [this](HDC dc, int col, int row, const RECT& r, TGridDrawState s) { DrawCell(dc, col, row, r, s); };
    sgPairs.OnMouseMove = [this](TShiftState, int x, int y) { GridMouseMove(x, y); };
    // The colours of the current row depend on whether the grid has the focus, so both changes
    // need a repaint.
    sgPairs.OnEnter = [this] { sgPairs.Invalidate(); };
    sgPairs.OnExit = [this] { sgPairs.Invalidate(); };
    btnOk.SetModalResult(mrOk);
    // The one closing button answers both Enter and Esc, as there is nothing to confirm or
    // discard.
    btnOk.SetDefault(true);
    btnOk.SetCancel(true);
    for (TBKMBtnEx* b : {&btnOk, &btnHelp}) StyleButton(*b);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), 590); };
    OnResize = [this] { Layout(); };
    const int avg = TextWidthIn(Font(), L"0");
    // The first size grows with the font but has a floor: a digit 8 pixels wide gives 640, while
    // one of 6 would give 480 and is raised to 560.
    SetClientSize(std::max(560, 80 * avg), std::max(260, 20 * TextHeightIn(Font(), L"Ty")));
    LoadTexts();
}

Tform_ComparedPairs::~Tform_ComparedPairs() = default;

void Tform_ComparedPairs::LoadTexts() {
    SetCaption(Lang(TLang::cap_ComparedPairsForm));
    btnOk.SetCaption(Lang(TLang::cap_btnClose));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    // The column headings are fetched from the language at each draw, so a repaint is enough to
    // renew them.
    sgPairs.Invalidate();
}

void ShowComparedPairsList(int32_t count) {
    if (!form_ComparedPairs) return;
    form_ComparedPairs->ShowPairs(count);
    form_ComparedPairs->ShowModal();
}

void Tform_ComparedPairs::ShowPairs(int32_t count) {
    // A negative count is taken as none. The grid then has just its heading row, and no data row
    // is selected.
    FCount = std::max(0, count);
    if (DialogEnv.LeftColumnsFont) FLeftFont.Assign(*DialogEnv.LeftColumnsFont);
    if (DialogEnv.RightColumnsFont) FRightFont.Assign(*DialogEnv.RightColumnsFont);
    // Row 0 is the heading, so three pairs need four rows and pair n stands in row n + 1.
    sgPairs.SetRowCount(FCount + 1);
    if (FCount > 0) sgPairs.SetRow(1);
    // The basket's columns and options replace those of the constructor, which stay in force when
    // there is no basket grid.
    if (const TDrawGrid* basket = DialogEnv.BasketGrid) {
        sgPairs.SetColCount(basket->ColCount());
        sgPairs.SetFixedCols(basket->FixedCols());
        sgPairs.SetOptions(basket->Options());
    }
    // Forgetting the last cell makes the next mouse move look at its cell afresh, even if it has
    // the same position as in the previous list.
    FHintCol = FHintRow = -1;
    FHint.Clear();
    Layout();
}

void Tform_ComparedPairs::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    // A window left maximised opens at its normal size again. Layout follows because font,
    // captions and size may all differ from the last time.
    SetWindowState(TWindowState::wsNormal);
    Layout();
    SetActiveControl(&sgPairs);
    TForm::DoShow();
}

SIZE Tform_ComparedPairs::ImageSize() const {
    int w = 16, h = 16;
    if (DialogEnv.GridImages) ImageList_GetIconSize(DialogEnv.GridImages, &w, &h);
    return SIZE{w, h};
}

void Tform_ComparedPairs::Layout() {
    // The buttons, centred at the bottom.
    const int buttonHeight = ButtonHeightFor(btnOk.Font());
    // Both buttons take the width of the wider caption: texts of 40 and 60 pixels give max(90, 80,
    // 100) = 100, and a holder 208 wide.
    const int buttonWidth = std::max({90, TextWidthIn(btnOk.Font(), btnOk.Caption()) + 40,
                                      TextWidthIn(btnHelp.Font(), btnHelp.Caption()) + 40});
    btnOk.SetBounds(0, 0, buttonWidth, buttonHeight);
    btnHelp.SetBounds(buttonWidth + 8, 0, buttonWidth, buttonHeight);
    pnlButtons.SetHeight(buttonHeight + 16);
    pnlHolder.SetBounds((pnlButtons.ClientWidth() - (2 * buttonWidth + 8)) / 2, 8, 2 * buttonWidth + 8, buttonHeight);

    // The heading is measured with a bold copy, so the shared font itself keeps its style.
    TFont bold(UIFontOf(*this));
    bold.SetStyle(bold.Style() | fsBold);
    // Left and right columns may have different fonts; a row must hold the taller of them and the
    // image.
    sgPairs.SetDefaultRowHeight(std::max({TextHeightIn(FLeftFont, L"Ty") + 2, TextHeightIn(FRightFont, L"Ty") + 2,
                                          static_cast<int>(ImageSize().cy)}));
    sgPairs.SetRowHeight(0, TextHeightIn(bold, L"Ty") + 3);
    // The column count can come from the basket grid, and the widths below need three columns.
    if (sgPairs.ColCount() < 3) return;
    const int middle = ImageSize().cx;
    // The outer columns share what the image column and the grid lines leave. A client width of
    // 600, an image of 16 and lines of 1 leave 581: 290 on the left and 291 on the right. The
    // floor of 10 keeps both widths positive in a very narrow window.
    int room = sgPairs.ClientWidth() - middle - 3 * sgPairs.GridLineWidth();
    sgPairs.SetColWidth(1, middle);
    sgPairs.SetColWidth(0, std::max(10, room / 2));
    sgPairs.SetColWidth(2, std::max(10, room - room / 2));
}

// Grid rows count from 1 and pairs from 0. The row is checked against both the announced count and
// the set's own, so a set with fewer pairs than announced gives empty cells.
std::wstring Tform_ComparedPairs::FullPath(int col, int row) const {
    if (!ScanSet || row < 1 || row > FCount || row > ScanSet->PairCount()) return L"";
    const TDirPairItem* pair = ScanSet->GetPair(row - 1);
    if (!pair) return L"";
    return col == 0 ? pair->LeftPath : col == 2 ? pair->RightPath : L"";
}

std::wstring Tform_ComparedPairs::CellText(int col, int row) {
    if (col < 0 || col > 2) return L"???";
    if (row == 0) return col == 0 ? L" " + Lang(TLang::SG_LeftDir) : col == 1 ? L"S" : L" " + Lang(TLang::SG_RightDir);
    if (row > FCount || col == 1) return L"";
    // The measuring font must be the one DrawCell uses for that column, or the shortened path
    // would not match the space. The blank put in front is taken off the room as well.
    const TTextWidthFunc measure = TextWidthsIn(SideFont(col));
    return L" " + ShortenPathSmart(FullPath(col, row), measure, sgPairs.ColWidth(col) - 4 - measure(L" "));
}

std::wstring Tform_ComparedPairs::SubfolderAction(int row) const {
    const TDirPairItem* pair =
        ScanSet && row >= 1 && row <= FCount && row <= ScanSet->PairCount() ? ScanSet->GetPair(row - 1) : nullptr;
    // A row without a pair gets the same action as a pair without subfolders; DrawCell asks only
    // for rows within the count.
    return pair && pair->Subfolders ? L"actSubDirs" : L"actShowTrees";
}

void Tform_ComparedPairs::DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState) {
    const bool focused = sgPairs.Focused();
    // The current row is found by comparing with the grid's row, not from the state passed in. The
    // heading never counts as current.
    const bool current = row == sgPairs.Row() && row > 0;
    std::wstring text = CellText(col, row);
    if (row == 0) {
        TFont bold(UIFontOf(*this));
        bold.SetStyle(bold.Style() | fsBold);
        RECT r = rect;
        FillSolid(dc, r, clBtnFace);
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_SOFT);
        TSelect sel(dc, bold.Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(clBtnText));
        if (col == 1) {
            DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        } else {
            r.left += 2;
            DrawTextW(dc, text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        return;
    }
    if (col == 1) {
        TColor back = current ? (focused ? SysColor(COLOR_ACTIVECAPTION) : clInactiveCaption) : clWindow;
        // The cell is filled first, so a row whose action has no icon still shows the right
        // background.
        FillSolid(dc, rect, back);
        // The pictures the basket shows for its pairs.
        if (HICON icon = row <= FCount ? ActionIconOf(SubfolderAction(row)) : nullptr) {
            const SIZE image = ImageSize();
            DrawIconEx(dc, rect.left + (rect.right - rect.left - image.cx) / 2,
                       rect.top + (rect.bottom - rect.top - image.cy) / 2, icon, image.cx, image.cy, 0, nullptr,
                       DI_NORMAL);
        }
        return;
    }
    const TFont& font = SideFont(col);
    TColor back = clWindow, fore = font.Color();
    if (current) {
        // With the focus the current row has the colours of DialogEnv, without it those of an
        // inactive caption, so it stays visible either way.
        back = focused ? DialogEnv.FocusBackColor : clInactiveCaption;
        fore = focused ? DialogEnv.FocusTextColor : clInactiveCaptionText;
    }
    FillSolid(dc, rect, back);
    RECT r = rect;
    r.left += 2;
    TSelect sel(dc, font.Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(fore));
    // The path has already been shortened to fit; the ellipsis catches what may still be too wide.
    DrawTextW(dc, text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void Tform_ComparedPairs::GridMouseMove(int x, int y) {
    int col = -1, row = -1;
    sgPairs.MouseToCell(x, y, col, row);
    // Moves within one cell end here, so the path is not measured again and the hint is not
    // restarted.
    if (col == FHintCol && row == FHintRow) return;
    FHintCol = col;
    FHintRow = row;
    if ((col != 0 && col != 2) || row < 1 || row > FCount) {
        ShowHint(L"");
        return;
    }
    // The hint names the whole path only where the cell had to shorten it.
    const std::wstring path = FullPath(col, row);
    // The blank must match the one CellText puts in front. A path that fits then compares equal
    // and gets no hint.
    const bool shortened = CellText(col, row) != L" " + path;
    ShowHint(shortened ? path : L"");
}

void Tform_ComparedPairs::ShowHint(const std::wstring& text) { FHint.Show(Handle(), sgPairs.Handle(), text, 1000); }
