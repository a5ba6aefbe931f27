// The bar of current paths under the table's caption: the folders of the cursor row's files on both
// sides, its switch in the view menu and its close button; and what the other bars of the table and
// the navigator answer to clicks.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_form_Main_TableText.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Language.h"

#include <algorithm>

namespace {

TScanData* Store() { return DoRun ? DoRun->ScanData.get() : nullptr; }

}  // namespace

void Tform_Main::WireTableBars() {
    lblCurrentPathL.SetCaption(Lang(TLang::s_None));
    lblCurrentPathR.SetCaption(Lang(TLang::s_None));
    btnCloseCurrentPaths.SetStyleExtension(TStyleExt::bsClose);
    btnCloseCurrentPaths.SetFlat(true);
    btnCloseCurrentPaths.OnClick = [this] { btnCloseCurrentPathsClick(); };
    pnlSGCurrentPaths.OnResize = [this] { pnlSGCurrentPathsResize(); };
    // A click on the table's bars is a click into the table.
    for (TControl* c : std::initializer_list<TControl*>{&pnlSGCaption, &lblComparePathL, &lblComparePathR,
                                                        &pnlSGCurrentPaths, &lblCurrentPathL, &lblCurrentPathR})
        c->OnClick = [this] {
            if (SG1->CanFocus()) SG1->SetFocus();
        };
    pnlSG2Caption.OnClick = [this] {
        if (SG2->CanFocus()) SG2->SetFocus();
    };
    btnCloseNavigator.OnClick = [this] { actNavigatorExecute(); };
    // A toggle: down while the navigator is a tree.
    spbNavigatorTree.SetAllowAllUp(true);
    spbNavigatorTree.OnClick = [this] { actNavigatorTree->Execute(); };
    SG2->OnMouseMove = [this](TShiftState, int x, int y) { SG2MouseMove(x, y); };
    for (int side = 0; side < 2; ++side) {
        TLabel& label = side == 0 ? lblCurrentPathL : lblCurrentPathR;
        label.OnMouseMove = [this, side, &label](TShiftState, int, int) {
            const std::wstring& hint = CurrentPathHints[side];
            if (hint.empty()) {
                CurrentPathsHint.Clear();
            } else if (CurrentPathsHint.Text() != hint) {
                CurrentPathsHint.Show(Handle(), label.Handle(), hint);
            }
        };
    }
}

void Tform_Main::actShowFilesPathExecute() {
    GeneralCheckContainer ^= 0x40;
    UpdatePathPanels();
}

void Tform_Main::btnCloseCurrentPathsClick() {
    GeneralCheckContainer &= ~0x40;
    UpdatePathPanels();
}

void Tform_Main::UpdatePathPanels() {
    auto verticalScroll = [this] {
        return SG1->HandleAllocated() && (GetWindowLongW(SG1->Handle(), GWL_STYLE) & WS_VSCROLL) != 0;
    };
    VerticalScrollShown = verticalScroll();
    const bool shown = (GeneralCheckContainer & 0x40) != 0;
    actShowFilesPath->SetChecked(shown);
    pnlSGCurrentPaths.SetVisible(shown);
    UpdateCurrentPaths();
    // The bar takes the table's height: rows that fitted may need the scroll bar now, which
    // narrows the room of the columns (and the other way round).
    if (verticalScroll() != VerticalScrollShown) LayoutCompareTable();
}

void Tform_Main::pnlSGCurrentPathsResize() {
    const int size = std::max(0, CaptionCloseSize(pnlSGCurrentPaths.ClientHeight()));
    btnCloseCurrentPaths.SetBounds(pnlSGCurrentPaths.ClientWidth() - size - 2, 2, size, size);
    UpdateCurrentPaths();
}

void Tform_Main::UpdateCurrentPaths() {
    if (!(GeneralCheckContainer & 0x40) || !SG1) return;
    // A job writing the store leaves the texts as they are.
    if (StoreBusy()) return;
    std::wstring text[2] = {Lang(TLang::s_None), Lang(TLang::s_None)};
    std::wstring hint[2];

    // The labels stand where the compared paths stand in the caption above.
    const int m = ColumnIndexes[colM], nameL = ColumnIndexes[colNameL], nameR = ColumnIndexes[colNameR];
    const int first = SG1->LeftCol();
    const RECT cellL = SG1->CellRect(nameL, 0), cellM = SG1->CellRect(m, 0), cellR = SG1->CellRect(nameR, 0);
    const bool showL = first == 0 && nameL >= 0;
    const bool showR = nameR >= 0 && (nameR == first || (!IsRectEmpty(&cellR) && cellR.left > 0));
    const int barWidth = pnlSGCurrentPaths.ClientWidth();
    TLabel* labels[2] = {&lblCurrentPathL, &lblCurrentPathR};
    lblCurrentPathL.SetVisible(showL);
    lblCurrentPathR.SetVisible(showR);
    if (showL) lblCurrentPathL.SetLeft(TableXInCaption(cellL.left) + 2);
    if (showR) lblCurrentPathR.SetLeft(TableXInCaption(cellR.left) + 2);
    const int textHeight = TTextMeasure(lblCurrentPathL.Font()).Height();
    for (TLabel* l : labels) l->SetTop(std::max(0, (pnlSGCurrentPaths.ClientHeight() - textHeight) / 2));

    TScanData* s = Store();
    if (s && ScanSet && s->RowCount() > 0) {
        // The file row the cursor stands on, or the first one of the folder whose bar it is on.
        int row = std::clamp(SG1->CursorRow(), 1, s->RowCount());
        if (s->IsFolderRow(row) && row < s->RowCount()) ++row;
        const TDirPairItem* pair = ScanSet->GetPair(s->GetRowPairIndex(row));
        if (pair) {
            const int mLeft = IsRectEmpty(&cellM) ? -1 : TableXInCaption(cellM.left);
            const int roomEnd = mLeft >= 1 && mLeft <= barWidth - 4 ? mLeft : barWidth - 4;
            const int room[2] = {roomEnd - lblCurrentPathL.Left() - 2,
                                 barWidth - lblCurrentPathR.Left() - btnCloseCurrentPaths.Width() - 6};
            TTextMeasure measure(lblCurrentPathL.Font());
            auto width = [&measure](const std::wstring& t) { return measure.Width(t); };
            const std::wstring rel = s->GetRowRelPath(row);
            // 1: the folder is on the left only, 2: on the right only.
            const int folderSide = s->GetRowFolderSide(row);
            for (int side = 0; side < 2; ++side) {
                const std::wstring& root = side == 0 ? pair->LeftFull : pair->RightFull;
                const int r = std::max(0, room[side]);
                if (folderSide == (side == 0 ? 2 : 1)) {
                    // This side lacks the folder: where it would be.
                    text[side] = ShortenPathPair(root, rel, width, r);
                    hint[side] = root + L"[" + rel + L"]";
                } else {
                    text[side] = ShortenPathSmart(root + rel, width, r);
                    hint[side] = root + rel;
                }
            }
        }
    }
    for (int side = 0; side < 2; ++side) {
        if (labels[side]->Caption() != text[side]) labels[side]->SetCaption(text[side]);
        if (CurrentPathHints[side] != hint[side]) {
            CurrentPathHints[side] = hint[side];
            CurrentPathsHint.Clear();
        }
    }
}
