/*
 * Shows the sides an operation can work on and reports which were chosen. Two panels share the
 * same place: one has a box to tick for each side, the other shows one side without a box. Setup
 * fills them and decides which is visible, and HasSide and SideFlags go by that visibility, so
 * they are to be asked after Setup. Layout belongs before Setup, because the paths are cut to the
 * widths the labels have at that moment.
 */
#include "dialogs/ZANT_unit_SourcePanels.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>

TSourcePanels::TSourcePanels(TControl* parent) : pnlDoubleSource(parent), pnlSingleSource(parent) {
    for (TPanel* p : {&pnlDoubleSource, &pnlSingleSource}) p->SetBevelOuter(TBevelCut::bvNone);
    for (TLabel* l : {&pnlSourcePathL, &pnlSourcePathR, &pnlSourcePath, &lblSourceInfo}) {
        // A label that sized itself to its caption would lose the width that Layout gives it and
        // that the paths are cut to. Accelerators are off so that an ampersand in a folder name
        // shows as it is.
        l->SetAutoSize(false);
        l->SetShowAccelChar(false);
    }
    for (TBKMBtnEx* b : {&btnPairsList, &btnPairs_Single}) {
        StyleButton(*b);
        // Both buttons read PairsCount when clicked, so they pass on the number from the latest
        // Setup.
        b->OnClick = [this] {
            if (OnPairsList) OnPairsList(PairsCount);
        };
    }
    for (TCheckBox* c : {&chkSourcePathL, &chkSourcePathR}) {
        c->OnClick = [this] {
            if (OnSideClick) OnSideClick();
        };
    }
}

void TSourcePanels::LoadTexts(TLang twoSourceCaption, TLang oneSourceCaption) {
    gbxTwoSource.SetCaption(Lang(twoSourceCaption));
    gbxOneSource.SetCaption(Lang(oneSourceCaption));
    btnPairsList.SetCaption(Lang(TLang::cap_btnPairsList));
    btnPairs_Single.SetCaption(Lang(TLang::cap_btnPairsList));
}

int TSourcePanels::Layout(int left, int top, int width) {
    const TFont& font = pnlDoubleSource.Font();
    const int line = TextHeightIn(font, L"Ty");
    const int bh = ButtonHeightFor(font);
    const int gx = 10, gw = width - 2 * gx;
    const int pairsWidth = ButtonWidthFor(font, btnPairsList.Caption());
    // With a line of 16 this gives 110. The left box starts at 22 and its path at 42, the right
    // box at 62 and its path at 82, which ends at 100 and leaves 10 below.
    const int height = line + 10 + 2 * (line + 4) + 2 * (line + 2) + 8;
    // The paths stop short of the Pairs list button. For a width of 400 and a button of 80 the
    // path is 274 wide, from 28 to 302, and the button starts at 310.
    const int pathWidth = gw - 18 - pairsWidth - 8;
    pnlDoubleSource.SetBounds(left, top, width, height);
    gbxTwoSource.SetBounds(0, 0, width, height);
    int y = line + 6;
    chkSourcePathL.SetBounds(gx, y, gw, line + 4);
    pnlSourcePathL.SetBounds(gx + 18, y + line + 4, pathWidth, line + 2);
    y += 2 * line + 8;
    chkSourcePathR.SetBounds(gx, y, gw, line + 4);
    pnlSourcePathR.SetBounds(gx + 18, y + line + 4, pathWidth, line + 2);
    btnPairsList.SetBounds(width - gx - pairsWidth, height - bh - 8, pairsWidth, bh);
    pnlSingleSource.SetBounds(left, top, width, height);
    gbxOneSource.SetBounds(0, 0, width, height);
    lblSourceInfo.SetBounds(gx, line + 10, gw, line);
    pnlSourcePath.SetBounds(gx + 18, 2 * line + 16, pathWidth, line + 2);
    btnPairs_Single.SetBounds(width - gx - pairsWidth, height - bh - 8, pairsWidth, bh);
    return height;
}

void TSourcePanels::Setup(bool singleSource, int32_t pairsCount, const TCmpStats& leftStats, const TCmpStats& rightStats,
                          const std::wstring& leftRoot, const std::wstring& rightRoot, TLang leftText, TLang rightText) {
    SingleSource = singleSource;
    PairsCount = pairsCount;
    SeveralPairs = pairsCount > 1;
    btnPairsList.SetVisible(SeveralPairs);
    btnPairs_Single.SetVisible(SeveralPairs);
    // A root cut to fit shows itself whole as the hint.
    FHints.ShowPath(pnlSourcePathL, leftRoot, PairsCount, L" ", L" w");
    FHints.ShowPath(pnlSourcePathR, rightRoot, PairsCount, L" ", L" w");
    // Only selected files count, so a side that has files but none selected is treated as empty.
    NoLeftFiles = leftStats.SelectedCount == 0;
    NoRightFiles = rightStats.SelectedCount == 0;
    auto sideText = [](TLang text, const TCmpStats& s) {
        return FormatLang(Lang(text), {FormatThousands(static_cast<uint32_t>(s.SelectedCount)),
                                       FormatInt64Thousands(static_cast<int64_t>(s.SelectedBytes))});
    };
    chkSourcePathL.SetCaption(sideText(leftText, leftStats));
    chkSourcePathR.SetCaption(sideText(rightText, rightStats));
    // One side without files is enough to switch to the single panel, even when two sources were
    // given.
    const bool single = SingleSource || NoLeftFiles || NoRightFiles;
    pnlDoubleSource.SetVisible(!single);
    pnlSingleSource.SetVisible(single);
    if (single) {
        // The left side wins when both apply.
        const bool right = NoLeftFiles && !NoRightFiles && !SingleSource;
        // The boxes' captions serve as the text here even though their panel is hidden, so they
        // have to be set first.
        lblSourceInfo.SetCaption(right ? chkSourcePathR.Caption() : chkSourcePathL.Caption());
        FHints.ShowPath(pnlSourcePath, right ? rightRoot : leftRoot, PairsCount, L" ", L" w");
    }
}

bool TSourcePanels::HasSide() const {
    // A side shown alone counts without a tick, as it has no box.
    return pnlSingleSource.Visible() || chkSourcePathL.Checked() || chkSourcePathR.Checked();
}

uint32_t TSourcePanels::SideFlags() const {
    // Ticks in the hidden panel are ignored. When SingleSource is off, files on the left side
    // alone give 1 and files on the right side alone give 2.
    if (pnlSingleSource.Visible()) return (NoLeftFiles ? 2u : 0u) | (NoRightFiles || SingleSource ? 1u : 0u);
    return (chkSourcePathL.Checked() ? 1u : 0u) | (chkSourcePathR.Checked() ? 2u : 0u);
}
