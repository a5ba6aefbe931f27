// The application shell's process-wide state: the shared objects every window and the engine use,
// the fonts and colours, the folder icons, the comparison grid's row callbacks, the toolbar
// catalogue, and the settings file that fills all of it at start and keeps it between runs.
//
// InitEnvironment makes everything once (from the main window's creation, after its controls
// exist), then LoadSettings fills it from zant.ini; SaveSettings writes the whole file anew.
// Main thread only.
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Monitors.h"
#include "controls/BKM_DGrid.h"
#include "controls/BKM_unit_Buttons.h"
#include "core/ZANT_unit_Constants.h"
#include "core/ZANT_unit_Language.h"
#include "core/ZANT_unit_OpenWith.h"
#include "core/ZANT_unit_Tool.h"
#include "engine/ZANT_class_RemoveEmpty.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "engine/ZANT_unit_Basket.h"
#include "engine/ZANT_unit_CmpList.h"
#include "engine/ZANT_unit_DoRun.h"
#include "ui/ZUI_Control.h"
#include "ui/ZUI_Form.h"

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using TStringList = std::vector<std::wstring>;

// ---------------------------------------------------------------- records

// A named group of folder pairs.
struct TDirGroupItem {
    std::wstring Caption;
    std::vector<std::unique_ptr<TDirPairItem>> Pairs;
};
using TDirGroupList = std::vector<std::unique_ptr<TDirGroupItem>>;

// ---------------------------------------------------------------- shell state

extern bool IsVistaOrLater;
// The system's small-icon height; above 24 window icons come from the large image list.
extern int32_t SmallIconSize;
// Selected items of owner-drawn lists while they hold the focus.
extern TColor FocusTextColor;
extern TColor FocusBackColor;
extern bool IsWinNT;
// Empty when the shell does not report them.
extern std::wstring LocalAppDataFolder;
extern std::wstring MyDocumentsFolder;
extern std::wstring WindowsFolder;
// Small system icons of the Windows folder: the fallback icons of tree nodes. Asked of the shell on
// first use: its first look-up of an icon is slow, and no tree needs them before it is opened.
struct TFolderIcons {
    int32_t Closed = 0;
    int32_t OpenSelected = 0;
    int32_t Open = 0;
};
const TFolderIcons& FolderIcons();
extern HIMAGELIST SystemImageList;
extern TComPtr<IShellFolder> DesktopFolder;

// The UI font (the system's message font) and the font of link-like buttons.
extern TFont MenuFont;
extern TFont LinkFont;
// Handed to every button of the maker's class: swap to the hover font under the mouse.
extern bool ButtonNewStyle;
// Windows ends the session and the main window agreed to close.
extern bool SessionEnding;
// The comparison rules or the time shift changed since the last comparison.
extern bool RulesChanged;
extern bool HourShiftChanged;
// The options changed between small and large icons.
extern bool IconSizeChanged;
extern TInfo_LastCompare InfoLastCompare;
// When the main window was first shown (local date-time; 0 before), for the information window.
extern double ProgramStartTime;

// The main window's action image lists, set by the main window; SetFormIcon takes from them.
extern HIMAGELIST ActionImagesSmall;
extern HIMAGELIST ActionImagesLarge;

// ---------------------------------------------------------------- shared objects

extern TStringList LogFileHistory;    // written operation logs, newest first
extern TStringList LogSearchHistory;  // the log viewer's search texts
extern std::unique_ptr<TScanSet> ScanSet;
extern std::unique_ptr<TReportSet> ReportSet;
extern std::unique_ptr<TChangeAttrSet> ChangeAttrSet;
// DoRun (engine) is made by InitEnvironment too.

extern TStringList LangFileList;
extern TStringList LangDirHistory;
extern TDirGroupList DirGroupList;
extern TStringList PieDirHistory;
extern TStringList ReportPathHistory;
extern TStringList ReportNameHistory;
extern std::vector<int32_t> CompareColumnWidths;
extern TStringList DirPatternList;  // folder exclude patterns: configuration, never cut
extern TStringList CntVisFilterItems;
extern TStringList VisFilterItems;
extern TStringList NewDirHistory;

extern std::unique_ptr<TOpenWith> OpenWith;
extern std::unique_ptr<TFileFilter> TableFileFilter;
extern std::unique_ptr<TFileFilter> ReportFileFilter;
extern std::vector<std::unique_ptr<TFileFilter>> DefinedFileFilters;
extern std::vector<std::unique_ptr<TFolderFilter>> DefinedFolderFilters;
extern TStringList IncludeMaskHistory;
extern TStringList ExcludeMaskHistory;
extern std::unique_ptr<TFavorites> FavoritesList;
extern TStringList CopyToHistory;
extern TStringList RemoveEmptyHistory;
extern TStringList LogFolderHistory;
extern std::unique_ptr<TRemoveEmpty> RemoveEmpty;
extern std::unique_ptr<TBasket> Basket;
extern TStringList PairsLeftHistory;
extern TStringList PairsRightHistory;

extern TFont ReportHeaderFont;
extern TFont ReportDirectoriesFont;
extern TFont ReportFilesLFont;
extern TFont ReportFilesRFont;
extern TFont ReportEqualFilesFont;
extern TFont PieLabelFont;
extern TFont LeftTreeFont;
extern TFont RightTreeFont;
extern TFont LeftColumnsFont;
extern TFont RightColumnsFont;

extern std::unique_ptr<TTool> ToolTrees;
extern std::unique_ptr<TTool> ToolTable;
extern std::unique_ptr<TTool> ToolBasket;

// ---------------------------------------------------------------- settings (zant.ini)

extern std::wstring SettingsFolder;  // the folder of the zant.ini that was read

// MainForm
extern TFormPlacement MainFormPlacement;
extern TFormPlacement VariablesFormPlacement;
extern TFormPlacement LogViewerFormPlacement;
// Per-mille shares of the room they divide; PieTreeSize in pixels.
extern int32_t VerticalPercentSplitter;
extern int32_t HorizontalPercentSplitter;
extern int32_t BasketVertPercentSplitter;
extern int32_t BasketHorzPercentSplitter;
extern int32_t NavigatorVertPercentSplit;  // -500: not yet set
extern int32_t PieTreeSize;
constexpr int32_t NavigatorSplitNotSet = -500;

// General
extern int32_t SyncFormContainer;
extern int32_t CustomSyncContainer;
extern int32_t MiscCheckContainer;
extern int32_t GeneralCheckContainer;
extern int32_t HistoryCount;  // 0..100

// Layout
extern int32_t LayoutCheckContainer;
extern std::wstring LastLeftDir;
extern TPidl LastLeftPIDL;
extern std::wstring LastRightDir;
extern TPidl LastRightPIDL;
extern int32_t ViewState;  // 1 trees, 2 comparison table, 3 trees and table, 4 disk-usage pie

// Trees
extern int32_t TreesCheckContainer;

// LogSettingsSection
extern bool LogViewerUTF8;
// The full and error log settings are DoRun's LogFullSettings and LogErrorSettings.
// Their sizes (KB) stay in this range, whatever the file holds.
constexpr int32_t kLogMinSizeKB = 100, kLogMaxSizeKB = 100000;
// As stored, environment references unexpanded; saved unchanged.
extern std::wstring LogFolder;
// The folder the logs go to in this run: LogFolder expanded and made, or the program folder's
// "Logs" when that could not be made.
extern std::wstring LogFolderInUse;

// Compare
extern int32_t CompareCheckContainer;
extern int32_t RecompareCheckContainer;
extern int32_t ComparisonRules;
extern TTableSort TableSort;
// Hours of the time shift that counts as equal, within this range.
extern int32_t TimezoneContainer;
constexpr int32_t kMinHourShift = 1, kMaxHourShift = 12;
// The main window's content-comparison switch (mirrors ComparisonRules 0x20).
extern bool ContentComparison;

// ShadowGridFlags
extern int32_t ShadowGridFlag;
extern int32_t VisibilityFilterIndex;
extern int32_t CntVisibilityFilterIndex;

// Piecharter
extern int32_t PieContainer;
extern std::wstring NameDelimiter;
extern int32_t QtyDirs;
extern int32_t QtyFiles;
extern int32_t LabelLength;
extern int32_t LabelPos;
extern int32_t clPieDir;
extern int32_t clPieDirHidden;
extern int32_t clPieFiles;
extern int32_t clPieFilesHidden;
extern int32_t clPieFree;
extern int32_t clPieOtherDirs;
extern int32_t clPieOtherFiles;

// Language
extern bool bLangUTF8;
extern std::wstring LangBrowsePath;
extern std::wstring CurrentLangPath;

// Confirmations
extern int32_t ConfirmationsContainer;

// Report
extern int32_t ReportHeaderContainer;
extern int32_t ReportCompareContainer;
extern int32_t ReportGridFlags;
extern TTableSort ReportSort;
extern int32_t ReportHeaderBgColor;
extern int32_t ReportDirectoriesBgColor;
extern int32_t ReportFilesLBgColor;
extern int32_t ReportFilesRBgColor;
extern int32_t ReportEqualFilesBgColor;

// Favorites, BasketPairs
extern int32_t FavoritesCheckContainer;
extern int32_t BasketContainer;

// What the windows hand to a save and take from a load, for the state they hold themselves
// (the trees' current folders, the content switch, the combo's tab stop). Set by the main window.
struct TSettingsHooks {
    // Before a save: bring LastLeftDir/PIDL, LastRightDir/PIDL and ContentComparison up to date.
    std::function<void()> BeforeSave;
    // After a load: apply what the windows show (LayoutCheckContainer 0x400, ContentComparison).
    std::function<void()> AfterLoad;
};
extern TSettingsHooks SettingsHooks;

// ---------------------------------------------------------------- routines

// The windows the environment binds to; any may be absent (then the models have no window yet).
struct TEnvironmentLinks {
    TBKM_DGrid* CompareGrid = nullptr;
    TToolBarLink* TreesToolBar = nullptr;
    TToolBarLink* TableToolBar = nullptr;
    TToolBarLink* BasketToolBar = nullptr;
};

// Makes every global and shared object above in its fixed order; running it again starts afresh.
void InitEnvironment(const TEnvironmentLinks& links = {});
// Releases the shell interfaces, window icons and run controller InitEnvironment made; at exit,
// before COM is shut down.
void DoneEnvironment();
// The message font of the non-client metrics, else the icon-title font, else the stock system font.
void InitMenuFont();
void InitFolderIcons();
// The shell's small system image list into SystemImageList (null when the shell gives none).
void ReadSystemImageList();
// The shell's file information call that ReadSystemImageList makes; tests make it fail.
extern DWORD_PTR(WINAPI* ShellFileInfoCall)(LPCWSTR, DWORD, SHFILEINFOW*, UINT, UINT);
TFontStyles IntToFontStyle(int32_t value);
int32_t FontStyleToInt(TFontStyles style);
// The image list SetFormIcon takes from: the large one when SmallIconSize is above 24.
HIMAGELIST FormIconImageList();
void SetFormIcon(TForm& form, int index);
void SetButtonFont(TBKMBtnEx& button);
// Owner-draws item `index` of a combo box (state: ODS_ bits).
void DrawComboItem(HWND combo, int index, HDC dc, const RECT& rect, UINT state);
void FixPanelBackgrounds(TControl& control);
// Gives the listed kinds of control below `control` MenuFont's name; size, colour and style stay.
void ApplySystemFont(TControl& control);

// ---- toolbar catalogue
// The main window's actions and menus by name; set by the main window. Without them the
// catalogue answers with no action and image -1.
struct TToolActionSource {
    std::function<TAction*(const std::wstring& actionName)> FindAction;
    std::function<int32_t(TAction* action)> ImageIndex;
    std::function<std::wstring(TAction* action)> Caption;
    std::function<TPopupMenu*(const std::wstring& menuName)> FindMenu;
};
extern TToolActionSource ToolActionSource;

// One row of the catalogue.
struct TToolCatalogueItem {
    int32_t Id;
    const wchar_t* ActionName;  // empty for the separator
    TLang CaptionEntry;
    TToolButtonStyle Style;
    const wchar_t* MenuName;    // the drop-down menu, or empty
};
// The row of an id; an id outside the catalogue gives the "! Compare !" row.
const TToolCatalogueItem& ToolCatalogueItem(int32_t id, bool& known);
const std::vector<TToolCatalogueItem>& ToolCatalogue();
TAction* GetToolButtonInfo(int32_t id, std::wstring& caption, int32_t& imageIndex, TToolButtonStyle& style,
                           TPopupMenu*& menu);
// The same as one record, the form the toolbar models ask for.
TToolButtonInfo ToolButtonInfo(int32_t id);
void InitToolbars(const TEnvironmentLinks& links);

// ---- grid callbacks: grid rows (1-based) of DoRun's current store
void GridSetRowSelected(int row, bool on);
void GridSetSelectionOutside(int fromRow, int toRow, bool on);
bool GridIsRowSelected(int row);
bool GridIsFolderRow(int row);

// ---- settings file
// programPath: the program's full file name.
void LoadSettings(const std::wstring& programPath);
// Which file a failed save could not write, and the Windows error.
struct TSettingsSaveError {
    std::wstring File;
    DWORD Code = 0;
};
// A zant.ini that was there at start but could not be read (held by another program, its rights,
// a failed read): File and Code (the Windows error) stay set for the run unless the person lets
// a save replace the file. Empty when the file was read or there was none.
struct TSettingsReadFailure {
    std::wstring File;
    DWORD Code = 0;
    bool ReplaceAgreed = false;
};
extern TSettingsReadFailure SettingsReadFailure;
// Writes the whole file; the old file stays as it was unless the new one is complete. False when
// nothing was written (the reason goes to the error log, and into error when given). While a
// settings file that could not be read is kept, nothing is written: error names that file and
// the error of its read.
bool SaveSettings(const std::wstring& programPath, TSettingsSaveError* error = nullptr);
// SaveSettings, and when it fails a warning box owned by owner names the file and the Windows
// error. Every save the person asks for or relies on goes through here; while a settings file
// that could not be read is kept, the person is asked first whether it is to be replaced (No
// keeps it and saves nothing).
bool SaveSettingsAndReport(HWND owner, const std::wstring& programPath);
// Tells the person, in a box owned by owner, which settings file could not be read and why;
// nothing when it was read or was not there.
void TellSettingsReadFailure(HWND owner);
// Where zant.ini lives: LocalAppDataFolder\Brockmyr\ZANT\, or the program folder when the shell
// reported no data folder. With trailing backslash.
std::wstring SettingsDataFolder(const std::wstring& programPath);
// The log folder when none is set: the documents folder's ZANT\Logs\, or Logs\ in the data
// folder above when the shell reported no documents folder.
std::wstring DefaultLogFolder(const std::wstring& programFolder);
// Copies the settings the engine's jobs obey (log folder in use, confirmations, recycle bin,
// content mode) into the run controller; InitEnvironment binds it as DoRun's TakeSettings.
void TakeJobSettings(TDoRun& run);
// Test seam: called as a save adds each section; what it throws fails that part of the save.
extern std::function<void(const std::wstring& section)> SettingsSectionProbe;
// Recomputes LogFolderInUse from LogFolder (one that expands to nothing or to a path that is not a
// full path is the default; the folder is made) and hands it to DoRun; the fallback holds for
// this run.
void ResolveLogFolder(const std::wstring& programPath);
// A path from a drive's root ("C:\...") or a network share ("\\server\share..."): one that does not
// depend on the folder the program happens to be started in.
bool IsFullFolderPath(const std::wstring& path);
