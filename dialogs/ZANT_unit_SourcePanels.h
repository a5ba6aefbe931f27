// The source part of the Copy files and Change attributes dialogs: the two sides with their
// selected files and roots to tick, or the one side that has files when only one has.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_PathHints.h"
#include "engine/ZANT_unit_CmpList.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>

class TSourcePanels {
public:
    explicit TSourcePanels(TControl* parent);

    // Opens the list of compared pairs; null: the Pairs list buttons do nothing.
    std::function<void(int32_t pairsCount)> OnPairsList;
    // Fires when a side box is ticked or cleared.
    std::function<void()> OnSideClick;

    void LoadTexts(TLang twoSourceCaption, TLang oneSourceCaption);
    // Places both parts at (left, top) in the given width; returns their height.
    int Layout(int left, int top, int width);
    // leftText, rightText: "...%s files, total size: %s bytes" of each side.
    void Setup(bool singleSource, int32_t pairsCount, const TCmpStats& leftStats, const TCmpStats& rightStats,
               const std::wstring& leftRoot, const std::wstring& rightRoot, TLang leftText, TLang rightText);

    bool SingleShown() const { return pnlSingleSource.Visible(); }
    // At least one side to work on: one shown side, or a ticked side box.
    bool HasSide() const;
    // 1 the left side, 2 the right side.
    uint32_t SideFlags() const;
    // The full root shown over a path label that had to shorten it; empty when it fits.
    std::wstring PathHint(const TLabel& label) const { return FHints.HintOf(label); }

    bool SingleSource = false;
    bool NoLeftFiles = false, NoRightFiles = false;
    bool SeveralPairs = false;
    int32_t PairsCount = 0;

    TPanel pnlDoubleSource;
    TGroupBox gbxTwoSource{&pnlDoubleSource};
    TCheckBox chkSourcePathL{&gbxTwoSource};
    TCheckBox chkSourcePathR{&gbxTwoSource};
    TLabel pnlSourcePathL{&gbxTwoSource};
    TLabel pnlSourcePathR{&gbxTwoSource};
    TBKMBtnEx btnPairsList{&gbxTwoSource};
    TPanel pnlSingleSource;
    TGroupBox gbxOneSource{&pnlSingleSource};
    TLabel lblSourceInfo{&gbxOneSource};
    TLabel pnlSourcePath{&gbxOneSource};
    TBKMBtnEx btnPairs_Single{&gbxOneSource};

private:
    TPathHints FHints;
};
