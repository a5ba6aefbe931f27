// The preview of a synchronisation plan before it runs: the plan's totals per side, the filters
// in force, and the planned files in a table laid out like the comparison table with one action
// icon per file in the middle column. Check boxes narrow the table to chosen kinds of action.
// "Synchronize" (mrOk) lets the run start; Cancel goes back to the Synchronize dialog.
//
//   if (DWORD code = form_SyncPreview->Prepare(pairs, leftRoot, rightRoot)) ... out of memory
//   else if (form_SyncPreview->ShowModal() == mrOk) ... run
#pragma once

#include "controls/BKM_DGrid.h"
#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_unit_PathHints.h"
#include "engine/ZANT_unit_CmpList.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <commctrl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TScanSet;
struct TFileFilter;

// Columns of the comparison table, in the order of their kinds.
enum TTableColumn : int32_t { tcNameL, tcExtL, tcSizeL, tcDateL, tcAttrL, tcM, tcNameR, tcExtR, tcSizeR, tcDateR, tcAttrR };

// Kinds of planned action: also the images of the preview's image list.
enum TSyncActionKind : int {
    akCopyToL, akCopyToR, akOverwriteL, akOverwriteR, akDeleteL, akDeleteR, akDeleteBoth, akOther, SyncActionKinds = akOther
};

class Tform_SyncPreview : public TForm {
public:
    Tform_SyncPreview();
    ~Tform_SyncPreview() override;

    // ---- bound by the program at start
    // The store of the plan; null: DoRun's.
    TScanData* Store = nullptr;
    // The compared pairs, for the roots of several pairs.
    const TScanSet* ScanSet = nullptr;
    // The main window's column layout, read by each Prepare: the column kind (TTableColumn) of
    // each grid column; null or empty: all eleven.
    std::function<std::vector<int32_t>()> Columns;
    // The main table's cell text of (column, row): the header texts; null: the built-in ones.
    std::function<std::wstring(int col, int row)> MainCellText;
    // The grid options of the main table; 0: the preview's own.
    std::function<TGridOptions()> MainGridOptions;
    // The visibility filter's text and the table's file filter.
    std::function<std::wstring()> VisibilityFilterText;
    const TFileFilter* FileFilter = nullptr;
    // Whether the comparison excludes folders by pattern; and showing them.
    std::function<bool()> HasDirPatterns;
    std::function<void()> ViewDirPatterns;
    std::function<void()> ShowFilterPreview;
    std::function<void(int32_t pairs)> ShowPairsList;
    // ComparisonRules: 0x08 counts times within 2 seconds as equal.
    const int32_t* ComparisonRules = nullptr;

    // 0, or the Windows error code when the shown rows could not be allocated.
    DWORD Prepare(int32_t pairsCount, const std::wstring& leftRoot, const std::wstring& rightRoot);
    static int GetActionKind(uint8_t left, uint8_t right);
    void BuildVisibleRows();
    // Text of a grid cell (row 0 the header).
    std::wstring GetCellText(int col, int row);
    void AdjustColumnWidths();
    void LoadTexts();
    // Bit 1 << kind for every kind whose box is ticked.
    uint32_t ShowMask() const { return FMask; }
    // Shown rows (folder header rows included).
    int32_t ShownRows() const;
    const TSyncPlanTotals& Totals() const { return FTotals; }
    int ColumnKind(int col) const;
    std::wstring HintOf(const TControl& label) const { return FPathHints.HintOf(label); }

    // ---- controls
    TPanel pnlTop{this};
    TGroupBox gbxStatistics{&pnlTop};
    TLabel lblInfo_PathL{&gbxStatistics};
    TLabel lblStatisticsPathL{&gbxStatistics};
    TLabel lblInfo_PathR{&gbxStatistics};
    TLabel lblStatisticsPathR{&gbxStatistics};
    TBKMBtnEx btnPairsList{&gbxStatistics};
    TLabel lblInfo_VisibilityFilter{&gbxStatistics};
    TLabel lblVisibilityFilter{&gbxStatistics};
    TLabel lblInfo_IncludeFilter{&gbxStatistics};
    TLabel lblIncludeFilter{&gbxStatistics};
    TBKMSpeedBtn spbAdvFltr{&gbxStatistics};
    TBKMSpeedBtn spbDirFltr{&gbxStatistics};
    TLabel lblInfo_LeftPane{&gbxStatistics};
    TLabel lblInfo_RightPane{&gbxStatistics};
    TLabel lblInfo_Copy{&gbxStatistics};
    TLabel lblInfo_Delete{&gbxStatistics};
    TLabel lblInfo_Overwritten{&gbxStatistics};
    TLabel lblInfo_ContentChanges{&gbxStatistics};
    TLabel lblStatsCopyL{&gbxStatistics}, lblStatsDeleteL{&gbxStatistics}, lblStatsOverwrittenL{&gbxStatistics},
        lblStatsChangesL{&gbxStatistics};
    TLabel lblStatsCopyR{&gbxStatistics}, lblStatsDeleteR{&gbxStatistics}, lblStatsOverwrittenR{&gbxStatistics},
        lblStatsChangesR{&gbxStatistics};
    TGroupBox gbxShowInTable{&gbxStatistics};
    TCheckBox chkCopyToL{&gbxShowInTable}, chkCopyToR{&gbxShowInTable}, chkOwrToL{&gbxShowInTable},
        chkOwrToR{&gbxShowInTable}, chkDeleteL{&gbxShowInTable}, chkDeleteR{&gbxShowInTable}, chkDelete{&gbxShowInTable};
    TImage imgCopyToL{&gbxShowInTable}, imgCopyToR{&gbxShowInTable}, imgOwrToL{&gbxShowInTable},
        imgOwrToR{&gbxShowInTable}, imgDeleteL{&gbxShowInTable}, imgDeleteR{&gbxShowInTable}, imgDelete{&gbxShowInTable};
    TLabel lblCopyToL{&gbxShowInTable}, lblCopyToR{&gbxShowInTable}, lblOwrToL{&gbxShowInTable},
        lblOwrToR{&gbxShowInTable}, lblDeleteL{&gbxShowInTable}, lblDeleteR{&gbxShowInTable}, lblDelete{&gbxShowInTable};
    TPanel pnlSG{this};
    TBKM_BaseGrid SG_SyncPreview{&pnlSG};
    TPanel pnlBottom{this};
    TPanel pnlButtons{&pnlBottom};
    TBKMBtnEx btnSynchronize{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

    // The box, image and label of a kind.
    TCheckBox& KindBox(int kind);
    TImage& KindImage(int kind);
    TLabel& KindLabel(int kind);
    HIMAGELIST SyncImageList() const { return FImages; }

protected:
    void DoShow() override;

private:
    TScanData* PlanStore() const;
    void Layout();
    void FillGrid();
    void ChangechkClick();
    void DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state);
    void DrawFolderBar(HDC dc, int row, const RECT& rect, bool selected);
    const TCmpRowItem* ShownRow(int row) const;
    std::wstring FolderRowText(const TCmpRowItem& r, bool left) const;
    int FolderSide(int32_t folder) const;

    TScanData* FStore = nullptr;
    TSyncPlanTotals FTotals;
    uint32_t FMask = 0;
    std::array<bool, SyncActionKinds> FOccurs{};
    int32_t FPairs = 0;
    std::wstring FLeftRoot, FRightRoot;
    bool FPainting = false, FPreparing = false;
    std::vector<int32_t> FColumns;
    TFont FLeftFont, FRightFont;
    // Per side: the largest size and the shown rows (1-based) of the longest name part and extension.
    uint64_t FMaxSize[2] = {};
    int32_t FNameRow[2] = {-1, -1}, FExtRow[2] = {-1, -1};
    HIMAGELIST FImages = nullptr;
    void MakeImages();
    std::vector<HICON> FLegendIcons;
    TPathHints FPathHints;
};

extern TFormRef<Tform_SyncPreview> form_SyncPreview;
// Made once at start, in its place of the program's creation order.
Tform_SyncPreview* CreateForm_SyncPreview();
