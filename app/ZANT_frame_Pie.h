// The disk-usage view: a folder to scan, the scanned folders as a tree, and the selected
// folder's subfolders and files as the slices of a pie. It lives in the main window for the
// program's life; the scan itself is a job of the run controller, which owns the tables.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "core/ZANT_unit_Language.h"
#include "ui/ZUI_Actions.h"
#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Menus.h"
#include "ui/ZUI_PieChart.h"
#include "ui/ZUI_StdCtrls.h"
#include "ui/ZUI_ToolBars.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TPieTables;

class TfrmPie : public TPanel {
public:
    explicit TfrmPie(TControl* parent);

    // ---- calls of the main window
    // Once, when the main window builds its controls: images of the tool bar and menus.
    void Init(HIMAGELIST images);
    // The image sets of the icon size in use: normal, hot and disabled for the tool bar, the
    // normal set for the menus.
    void SetImageSets(HIMAGELIST images, HIMAGELIST hot, HIMAGELIST disabled);
    // The main window's properties and explore: while one of them can run, the frame's own of
    // that name is not offered (they share their shortcuts).
    void FollowMainActions(bool propertiesEnabled, bool exploreEnabled);
    // After option changes and at start.
    void ApplySettings();
    // When the view is shown; path (the active tree's folder) becomes the folder to scan.
    void Prepare(const std::wstring& path);
    void ArrangeControls();
    // The captions, hints and menu captions from the language table.
    void LoadTexts();
    // The notice shown in the caption (formatted with the start button's caption), or none once
    // the caption shows a folder; kept so that a new language shows it again.
    void ShowNotice(std::optional<TLang> notice);
    std::optional<TLang> Notice() const { return FNotice; }
    // As a click on the start button: starts a scan, or asks the running one to stop.
    void GoPie();
    // WM_ZANT_PIESCAN: the scan's job has ended.
    void WMScanFinished();
    bool Scanning() const { return FScanning; }

    // What the main window gives: its status text, its action update, and whether this view is
    // the one shown.
    std::function<void(const std::wstring&)> OnStatus;
    std::function<void()> OnUpdateActions;
    std::function<bool()> IsCurrentView;
    std::function<void(DWORD code, const std::wstring& caption)> OnShellError;
    // Shows the options window at the sheet (and applies the options on OK).
    std::function<void(int sheet)> OnOptions;

    // ---- the slices
    // The label of a slice of this name and value, by the settings and the shown totals.
    std::wstring MakeSliceLabel(const std::wstring& name, uint64_t value) const;
    // Shows the node's folder (its subfolders and files) on the pie and in the caption.
    void ShowNode(TTreeNode node);
    void ExpandNode(TTreeNode node);
    // The folder's full path with its trailing backslash.
    std::wstring NodePath(TTreeNode node) const;
    TTreeNode NodeOf(int32_t pos) const;

    // ---- controls, parents before children
    TPanel pnlPieControls{this};
    TPanel pnlManagePie{&pnlPieControls};
    TComboBox cmbPath{&pnlManagePie, TComboBoxStyle::csDropDown};
    TBKMBtnEx btnBrowsePie{&pnlManagePie};
    TBevel bvlDelimiter{&pnlManagePie};
    TBKMBtnEx btnGoPie{&pnlManagePie};
    TTreeView PieTreeView{&pnlPieControls};
    TBKMSplitter sptVert{this};
    TPanel pnlDiskPie{this};
    TLabel lblPieCaption{&pnlDiskPie};
    TToolBar tbPie{&pnlDiskPie};
    TPieChart crtDiskPie{&pnlDiskPie};

    // ---- actions and menus
    // Command ids of their own: the main window's lists use 0x8000 and 0xA000.
    TActionList PieActionList{0xB000};
    TAction *actShowsSize, *actShowsPercent, *actCutNames, *actLimDirs, *actLimFiles, *actShowsDirs,
        *actShowsFiles, *actShowsDirsAndFiles, *actShowOnPie, *act3DPie, *actPieToolbar, *actSwapPanels,
        *actPieColorDir, *actPieColorDirHidden, *actPieColorFiles, *actPieColorFilesHidden, *actPieColorFree,
        *actPieColorOtherDirs, *actPieColorOtherFiles, *actPieColors, *actProperties, *actExplore, *actOptions;
    TPopupMenu PiePopup, PieTreePopup, ShowsOnPiePopup, PieColorsPopup;

    // The free bytes of the scanned drive when the scanned folder is its root, else 0.
    uint64_t FreeSpace() const { return FFree; }
    // Folders of the last complete scan that could not be read, at or below the node.
    int32_t UnreadBelow(TTreeNode node) const;

    // The colour items: a swatch of the action's tag colour before the caption.
    void mnuPieColorDrawItem(TMenuItem& item, HDC canvas, const RECT& rect, UINT state);
    void mnuPieColorMeasureItem(TMenuItem& item, HDC canvas, int& width, int& height);

private:
    void CreateActions();
    void BuildMenus();
    void BuildToolBar();
    bool CheckPath();
    void StartScan();
    void ScanTerminated();
    void RefreshGoButton();
    void FillPathList();
    void SetShow(int what);
    void ToggleBit(int32_t bit);
    void ApplySide();
    void ChooseColor(int32_t& color);
    void ShellVerb(const wchar_t* verb, bool itemList);
    void BrowseFolder();
    void ShowSelected();
    // The seven colours into the colour actions' tags, which their menu items paint.
    void CopyColorsToTags();
    void AddOptionsItem(TMenuItem& root);
    void ArrangeToolBar();
    void CountUnread();
    std::wstring UnreadText(int32_t count) const;
    std::optional<TLang> FNotice;
    TPieTables& Tables() const;

    bool FScanning = false;
    uint64_t FFree = 0;
    std::wstring FExpanded;  // the path of the running or last scan, expanded
    // The totals the labels are taken of, set by ShowNode.
    uint64_t FShownS = 0, FShownB = 0;
    uint64_t FShownFree = 0;  // the free-space slice of the shown folder, or 0
    bool FOnRight = false;  // the tree panel stands on the right now
    bool FMainProperties = false, FMainExplore = false;
    // By folder record: the unread folders at or below it, after a complete scan.
    std::vector<int32_t> FUnreadBelow;
    int32_t FUnreadTotal = 0;
};
