/*
 * Holds the application's shared state and the routines that build, release and use it.
 * InitEnvironment fills the globals in a fixed order, since later steps use earlier results, and
 * ends with the toolbar models; DoneEnvironment gives back the system resources. The window
 * helpers draw on the fonts, colours and image lists kept here. The toolbar catalogue turns
 * command ids into button data by way of the ToolActionSource callbacks, and the grid callbacks
 * pass row selection on to the scan store of the current run controller.
 */
#include "app/ZANT_unit_Environment.h"

#include "controls/BKMTree.h"

#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Grids.h"
#include "ui/ZUI_StdCtrls.h"
#include "ui/ZUI_ToolBars.h"

#include <algorithm>

// ---------------------------------------------------------------- globals

bool IsVistaOrLater = false;
int32_t SmallIconSize = 16;
TColor FocusTextColor = clHighlightText;
TColor FocusBackColor = clHighlight;
bool IsWinNT = true;
std::wstring LocalAppDataFolder;
std::wstring MyDocumentsFolder;
std::wstring WindowsFolder;
namespace {
// Filled by FolderIcons() on first use; read it through that function, not directly.
TFolderIcons GFolderIcons;
// InitFolderIcons clears this, so a new start asks the shell again.
bool GFolderIconsRead = false;
}  // namespace
HIMAGELIST SystemImageList = nullptr;
TComPtr<IShellFolder> DesktopFolder;

TFont MenuFont;
TFont LinkFont;
bool ButtonNewStyle = true;
bool SessionEnding = false;
bool RulesChanged = true;
bool HourShiftChanged = true;
bool IconSizeChanged = false;
TInfo_LastCompare InfoLastCompare;
double ProgramStartTime = 0;

HIMAGELIST ActionImagesSmall = nullptr;
HIMAGELIST ActionImagesLarge = nullptr;

TStringList LogFileHistory;
TStringList LogSearchHistory;
std::unique_ptr<TScanSet> ScanSet;
std::unique_ptr<TReportSet> ReportSet;
std::unique_ptr<TChangeAttrSet> ChangeAttrSet;

TStringList LangFileList;
TStringList LangDirHistory;
TDirGroupList DirGroupList;
TStringList PieDirHistory;
TStringList ReportPathHistory;
TStringList ReportNameHistory;
std::vector<int32_t> CompareColumnWidths;
TStringList DirPatternList;
TStringList CntVisFilterItems;
TStringList VisFilterItems;
TStringList NewDirHistory;

std::unique_ptr<TOpenWith> OpenWith;
std::unique_ptr<TFileFilter> TableFileFilter;
std::unique_ptr<TFileFilter> ReportFileFilter;
std::vector<std::unique_ptr<TFileFilter>> DefinedFileFilters;
std::vector<std::unique_ptr<TFolderFilter>> DefinedFolderFilters;
TStringList IncludeMaskHistory;
TStringList ExcludeMaskHistory;
std::unique_ptr<TFavorites> FavoritesList;
TStringList CopyToHistory;
TStringList RemoveEmptyHistory;
TStringList LogFolderHistory;
std::unique_ptr<TRemoveEmpty> RemoveEmpty;
std::unique_ptr<TBasket> Basket;
TStringList PairsLeftHistory;
TStringList PairsRightHistory;

TFont ReportHeaderFont;
TFont ReportDirectoriesFont;
TFont ReportFilesLFont;
TFont ReportFilesRFont;
TFont ReportEqualFilesFont;
TFont PieLabelFont;
TFont LeftTreeFont;
TFont RightTreeFont;
TFont LeftColumnsFont;
TFont RightColumnsFont;

std::unique_ptr<TTool> ToolTrees;
std::unique_ptr<TTool> ToolTable;
std::unique_ptr<TTool> ToolBasket;

TToolActionSource ToolActionSource;

namespace {

// Owns the run controller; the global DoRun is a plain pointer to the same object. The two must
// change together, with DoRun set to null before the owner lets the object go.
std::unique_ptr<TDoRun> OwnedDoRun;

// Stands in for a toolbar the main window has not made yet: keeps the caption setting only.
class TDetachedToolBar : public TToolBarLink {
public:
    // Answers with the value last set, so a model without a toolbar can still keep its setting.
    bool GetShowCaptions() const override { return FShow; }
    void SetShowCaptions(bool show) override { FShow = show; }
    // With no window there is nothing to size or rebuild, so both calls do nothing.
    void SetButtonSize(int, int) override {}
    void RebuildButtons(const std::vector<TToolButtonPlan>&, bool) override {}

private:
    bool FShow = false;
};
// One for each model, so that the caption setting of one toolbar does not show up in another.
TDetachedToolBar DetachedTrees, DetachedTable, DetachedBasket;

// Icons SetFormIcon made; each is destroyed once no window shows it any more.
std::vector<HICON> FormIcons;

// Destroys an icon only if it is in FormIcons. Null, or an icon that came from elsewhere, is not
// found there and is left alone.
void ReleaseFormIcon(HICON old) {
    auto it = std::find(FormIcons.begin(), FormIcons.end(), old);
    if (it == FormIcons.end()) return;
    DestroyIcon(old);
    FormIcons.erase(it);
}

// The new object is complete before the old one is destroyed. Plain pointers to the old object are
// invalid afterwards.
template <class T>
void Remake(std::unique_ptr<T>& p) {
    p = std::make_unique<T>();
}

}  // namespace

// ---------------------------------------------------------------- creation

void InitEnvironment(const TEnvironmentLinks& links) {
    // 1. version, icon size, focus colours
    OSVERSIONINFOW vi{};
    // The call fails unless the structure's size is filled in first.
    vi.dwOSVersionInfoSize = sizeof vi;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const bool haveVersion = GetVersionExW(&vi) != FALSE;
#pragma GCC diagnostic pop
    // Major version 6 is Vista: 5.1 (XP) gives false, 6.1 (Windows 7) gives true. When the query
    // fails the system counts as older here, but as NT further down.
    IsVistaOrLater = haveVersion && vi.dwMajorVersion >= 6;
    SmallIconSize = GetSystemMetrics(SM_CYSMICON);
    if (IsVistaOrLater) {
        FocusTextColor = clHighlightText;
        FocusBackColor = clHighlight;
    } else {
        // Older systems mark the focused item in the colours of an active window's caption.
        FocusTextColor = SysColor(COLOR_CAPTIONTEXT);
        FocusBackColor = SysColor(COLOR_ACTIVECAPTION);
    }
    // 2. progress cells
    ScanSafeProgress = TScanSafeProgress{};
    ContentSafeProgress = TContentSafeProgress{};
    // 3.
    SessionEnding = false;
    // 4.
    LogFileHistory.clear();
    LogSearchHistory.clear();
    // 5. the run controller
    DoRun = nullptr;
    // On a repeated start this assignment destroys the former controller; DoRun is already null by
    // then, so nobody reaches the old one through it.
    OwnedDoRun = std::make_unique<TDoRun>();
    DoRun = OwnedDoRun.get();
    // Only the address is handed over: the controller works on the global list itself, which
    // therefore must not be replaced by another object.
    DoRun->LogHistory = &LogFileHistory;
    DoRun->TakeSettings = TakeJobSettings;
    // 6.
    Remake(ScanSet);
    Remake(ReportSet);
    Remake(ChangeAttrSet);
    // 7. the comparison grid's row callbacks
    if (links.CompareGrid)
        links.CompareGrid->SetMarkCallbacks(GridSetRowSelected, GridSetSelectionOutside, GridIsRowSelected,
                                            GridIsFolderRow);
    // 8.
    RulesChanged = true;
    // No comparison has been made yet, so rules and time shift both count as changed.
    HourShiftChanged = true;
    // 9., 10. fonts and the button style
    InitMenuFont();
    // Takes just the name and height of MenuFont, so InitMenuFont has to run first; weight and
    // slant stay at the default, underline and blue are added.
    LinkFont = TFont();
    LinkFont.SetName(MenuFont.Name());
    LinkFont.SetHeight(MenuFont.Height());
    LinkFont.SetStyle(fsUnderline);
    LinkFont.SetColor(clBlue);
    ButtonNewStyle = true;
    // 11. the shell
    DesktopFolder.Reset();
    SHGetDesktopFolder(DesktopFolder.Out());
    // Without a version answer the system is taken to be NT.
    IsWinNT = haveVersion ? vi.dwPlatformId == VER_PLATFORM_WIN32_NT : true;
    // 12.
    LocalAppDataFolder = GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    MyDocumentsFolder = GetSpecialFolderPath(CSIDL_PERSONAL);
    // 13. the system image list; while the start's icon worker still sets it up, the question would
    // wait for it, and the windows made meanwhile do not need it: the main window asks once it is
    // shown.
    SystemImageList = nullptr;
    if (!RootIconPrefetchRunning()) ReadSystemImageList();
    // 14.
    InitFolderIcons();
    // 15. lists
    LangFileList.clear();
    LangDirHistory.clear();
    // The groups own their pairs, so clearing the list destroys both; no pointer to a group or
    // pair may be kept across this.
    DirGroupList.clear();
    PieDirHistory.clear();
    ReportPathHistory.clear();
    ReportNameHistory.clear();
    CompareColumnWidths.clear();
    DirPatternList.clear();
    CntVisFilterItems.clear();
    VisFilterItems.clear();
    NewDirHistory.clear();
    // 16. shared objects
    Remake(OpenWith);
    Remake(TableFileFilter);
    Remake(ReportFileFilter);
    // These vectors own the filters, so pointers to single filters end here too.
    DefinedFileFilters.clear();
    DefinedFolderFilters.clear();
    IncludeMaskHistory.clear();
    ExcludeMaskHistory.clear();
    Remake(FavoritesList);
    CopyToHistory.clear();
    RemoveEmptyHistory.clear();
    LogFolderHistory.clear();
    Remake(RemoveEmpty);
    Remake(Basket);
    PairsLeftHistory.clear();
    PairsRightHistory.clear();
    // Nothing read yet, so nothing kept from a read that failed.
    SettingsReadFailure = {};
    // 17. fonts, the platform's default until the settings are read
    for (TFont* f : {&ReportHeaderFont, &ReportDirectoriesFont, &ReportFilesLFont, &ReportFilesRFont,
                     &ReportEqualFilesFont, &PieLabelFont, &LeftTreeFont, &RightTreeFont, &LeftColumnsFont,
                     &RightColumnsFont})
        f->Assign(TFont());
    // 18.
    InitToolbars(links);
}

// DoRun goes to null first, so the grid callbacks find no store while the controller shuts down.
// Its jobs are stopped before the desktop folder is released.
void DoneEnvironment() {
    DoRun = nullptr;
    OwnedDoRun.reset();  // stops its jobs first
    DesktopFolder.Reset();
    SystemImageList = nullptr;  // the shell's own, not ours to destroy
    // Walks the list directly, because ReleaseFormIcon would erase entries during the loop.
    for (HICON icon : FormIcons) DestroyIcon(icon);
    FormIcons.clear();
}

void InitMenuFont() {
    // A fixed size: the structure the oldest systems know, so the query works everywhere.
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    LOGFONTW lf{};
    // Each source is asked only when the one before it failed; the stock font at the end needs no
    // system setting.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0)) {
        lf = ncm.lfMessageFont;
    } else if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0)) {
        GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    }
    TFont f;
    f.SetLogFont(lf);
    MenuFont.Assign(f);
}

DWORD_PTR(WINAPI* ShellFileInfoCall)(LPCWSTR, DWORD, SHFILEINFOW*, UINT, UINT) = SHGetFileInfoW;

void ReadSystemImageList() {
    SHFILEINFOW sfi{};
    // With SHGFI_SYSICONINDEX the return value is the image list handle itself, zero on failure.
    // The path merely serves to ask; the icon index left in sfi is not used, and no icon is
    // created that would have to be destroyed.
    SystemImageList = reinterpret_cast<HIMAGELIST>(ShellFileInfoCall(
        L"C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_SELECTED));
}

void InitFolderIcons() {
    std::wstring buf(255, L'\0');
    UINT n = GetWindowsDirectoryW(buf.data(), static_cast<UINT>(buf.size()));
    // A buffer that is too small makes the call return the size needed, counting the closing zero.
    // A path of 300 characters returns 301, the buffer grows to 301, and the second call returns
    // 300.
    if (n > buf.size()) {
        buf.assign(n, L'\0');
        n = GetWindowsDirectoryW(buf.data(), n);
    }
    // Cuts the spare zeros off: "C:\Windows" returns 10 and leaves 10 characters. A failed call
    // returns 0 and leaves the folder empty.
    buf.resize(n <= buf.size() ? n : 0);
    WindowsFolder = buf;
    GFolderIconsRead = false;
}

// Needs WindowsFolder, so InitFolderIcons has to run before the first call.
const TFolderIcons& FolderIcons() {
    if (!GFolderIconsRead) {
        // Set before the look-ups, so they are made once even if the shell has no good answer.
        GFolderIconsRead = true;
        GFolderIcons.Closed = GetShellIconIndex(WindowsFolder, nullptr, false, false, false);
        GFolderIcons.OpenSelected = GetShellIconIndex(WindowsFolder, nullptr, true, false, true);
        GFolderIcons.Open = GetShellIconIndex(WindowsFolder, nullptr, true, false, false);
    }
    return GFolderIcons;
}

// Keeps the low four bits, one for each style; 0x13 gives 0x03. FontStyleToInt uses the same mask,
// so a style survives the way there and back.
TFontStyles IntToFontStyle(int32_t value) { return static_cast<TFontStyles>(value & 0x0F); }

int32_t FontStyleToInt(TFontStyles style) { return style & 0x0F; }

// ---------------------------------------------------------------- window helpers

HIMAGELIST FormIconImageList() { return SmallIconSize > 24 ? ActionImagesLarge : ActionImagesSmall; }

// Without an image list or an icon at that index the window keeps the icon it has.
void SetFormIcon(TForm& form, int index) {
    HIMAGELIST list = FormIconImageList();
    if (!list) return;
    HICON icon = ImageList_GetIcon(list, index, ILD_NORMAL);
    if (!icon) return;
    // ImageList_GetIcon makes a new icon that the caller must destroy, so it is recorded before
    // any window gets it.
    FormIcons.push_back(icon);
    HWND wnd = form.Handle();
    // WM_SETICON returns the icon it replaces. The same icon serves both sizes, so the second call
    // usually returns a handle the first has already released; it is no longer in the list and is
    // not destroyed twice.
    ReleaseFormIcon(reinterpret_cast<HICON>(SendMessageW(wnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon))));
    ReleaseFormIcon(reinterpret_cast<HICON>(SendMessageW(wnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon))));
}

// The normal font gets only the name and height of LinkFont, so the text keeps its size when the
// button swaps to the full link font, underlined and blue.
void SetButtonFont(TBKMBtnEx& button) {
    button.Font().SetName(LinkFont.Name());
    button.Font().SetHeight(LinkFont.Height());
    button.SetNewFont(LinkFont);
    button.SetUseNewStyle(ButtonNewStyle);
}

void DrawComboItem(HWND combo, int index, HDC dc, const RECT& rect, UINT state) {
    // Three cases: unselected items use the window colours, a selected item the focus colours
    // while the combo has the focus, and otherwise those of an inactive caption.
    TColor text = clWindowText, back = clWindow;
    if (state & ODS_SELECTED) {
        if (GetFocus() == combo) {
            text = FocusTextColor;
            back = FocusBackColor;
        } else {
            text = clInactiveCaptionText;
            back = clInactiveCaption;
        }
    }
    std::wstring item;
    // A negative index means there is no item; background and focus frame are still drawn.
    if (index >= 0) {
        LRESULT len = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
        if (len > 0) {
            // The length leaves out the closing zero that CB_GETLBTEXT writes, hence one more:
            // "abc" needs 4 and is cut back to 3. An error is negative and gives an empty text.
            item.assign(static_cast<size_t>(len) + 1, L'\0');
            LRESULT got = SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()));
            item.resize(got > 0 ? static_cast<size_t>(got) : 0);
        }
    }
    HBRUSH brush = CreateSolidBrush(ColorToRGB(back));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    SetTextColor(dc, ColorToRGB(text));
    SetBkMode(dc, TRANSPARENT);
    SIZE ty{};
    // Measured on a fixed sample, not on the item, so that all items sit at the same height.
    GetTextExtentPoint32W(dc, L"Ty", 2, &ty);
    // Centred: a row 20 high with text 13 high starts 3 below the top.
    const int top = rect.top + (rect.bottom - rect.top - ty.cy) / 2;
    TextOutW(dc, rect.left + 1, top, item.c_str(), static_cast<int>(item.size()));
    // Comes last, since the frame is drawn by inverting pixels and the background fill would wipe
    // it out.
    if (state & ODS_FOCUS) DrawFocusRect(dc, &rect);
}

namespace {

// Visits a parent before its children and goes down to the deepest level; the starting control
// itself is not visited. The visitor must not add or remove controls, as the child lists are being
// walked.
template <class F>
void WalkControls(TControl& control, const F& visit) {
    for (TControl* child : control.Controls()) {
        visit(*child);
        WalkControls(*child, visit);
    }
}

}  // namespace

void FixPanelBackgrounds(TControl& control) {
    // Our panels paint their own colour; a repaint is what makes a themed parent show through no more.
    WalkControls(control, [](TControl& c) {
        if (dynamic_cast<TPanel*>(&c)) c.Invalidate();
    });
}

void ApplySystemFont(TControl& control) {
    const std::wstring name = MenuFont.Name();
    WalkControls(control, [&](TControl& c) {
        // The casts match derived classes as well. A kind that is not listed keeps its font name,
        // but its children are still reached.
        const bool listed = dynamic_cast<TBKMBtnEx*>(&c) || dynamic_cast<TLabel*>(&c) || dynamic_cast<TCheckBox*>(&c) ||
                            dynamic_cast<TPanel*>(&c) || dynamic_cast<TGroupBox*>(&c) ||
                            dynamic_cast<TRadioButton*>(&c) || dynamic_cast<TEdit*>(&c) ||
                            dynamic_cast<TBKMListBox*>(&c) || dynamic_cast<TToolBar*>(&c) ||
                            dynamic_cast<TComboBox*>(&c) || dynamic_cast<TPageControl*>(&c) ||
                            dynamic_cast<TStatusBar*>(&c);
        if (listed) c.Font().SetName(name);
    });
}

// ---------------------------------------------------------------- toolbar catalogue

const std::vector<TToolCatalogueItem>& ToolCatalogue() {
    // The toolbar models refer to commands by these ids, so an id must keep its meaning. Action
    // and menu names have to match what ToolActionSource can find. The Compare row must stay
    // second, as unknown ids fall back to it by position.
    static const std::vector<TToolCatalogueItem> items = {
        {0, L"", TLang::v118_BtnCpt_Separator, tbsSeparator, L""},
        {2, L"actCompare", TLang::v118_BtnCpt_Compare, tbsButton, L""},
        {3, L"actSubDirs", TLang::v118_BtnCpt_SubDirs, tbsButton, L""},
        {4, L"actContentComparison", TLang::v118_BtnCpt_Content, tbsCheck, L""},
        {5, L"actRefresh", TLang::v118_BtnCpt_Refresh, tbsButton, L""},
        {6, L"actSynchronizePath", TLang::v118_BtnCpt_SyncPath, tbsButton, L""},
        {7, L"actSetDirPatterns", TLang::v118_BtnCpt_SetDirPatterns, tbsButton, L""},
        {8, L"actDirectoryBasket", TLang::v118_BtnCpt_DirectoryBasket, tbsCheck, L""},
        {9, L"actUp", TLang::v118_BtnCpt_Up, tbsButton, L""},
        {10, L"actCollapse", TLang::v118_BtnCpt_Collapse, tbsButton, L""},
        {11, L"actOptions", TLang::v118_btnOptions, tbsButton, L""},
        {21, L"actSynchronize", TLang::v118_BtnCpt_Synchronize, tbsButton, L""},
        {22, L"actCopyTo", TLang::v118_BtnCpt_CopyAnywhere, tbsButton, L""},
        {23, L"actDelete", TLang::v118_BtnCpt_Delete, tbsButton, L""},
        {24, L"actChangeAttributes", TLang::v118_BtnCpt_ChangeAttr, tbsButton, L""},
        {25, L"actApplyFilter", TLang::v118_BtnCpt_ApplyFilter, tbsButton, L""},
        {26, L"actComparisonReport", TLang::v118_BtnCpt_Report, tbsButton, L""},
        {27, L"actNavigator", TLang::v118_BtnCpt_Navigator, tbsCheck, L""},
        {28, L"actViewDirPatterns", TLang::v118_BtnCpt_ViewDirPatterns, tbsButton, L""},
        {29, L"actAutoSizeColumn", TLang::v118_BtnCpt_AutoSizeColumn, tbsButton, L""},
        {30, L"actSelectAll", TLang::v118_BtnCpt_SelectAll, tbsButton, L""},
        {31, L"actRefreshTable", TLang::v118_BtnCpt_RefreshTable, tbsButton, L""},
        {32, L"actOpenWithMenu", TLang::v118_BtnCpt_OpenWithMenu, tbsDropDown, L"pupOpenWith"},
        {33, L"actLogViewer", TLang::v121_actLogViewer, tbsButton, L""},
        {41, L"actAddPair", TLang::v118_BtnCpt_AddPair, tbsButton, L""},
        {42, L"actEditBasketPair", TLang::v118_BtnCpt_EditBasketPair, tbsButton, L""},
        {43, L"actDeletePair", TLang::v118_BtnCpt_DeletePair, tbsButton, L""},
        {44, L"actClearBasket", TLang::v118_BtnCpt_ClearBasket, tbsButton, L""},
        {45, L"actCompareBasket", TLang::v118_BtnCpt_CompareBasket, tbsButton, L""},
        {46, L"actRefreshBasket", TLang::v118_BtnCpt_RefreshBasket, tbsButton, L""},
        {47, L"actSaveGroup", TLang::v118_BtnCpt_SaveGroup, tbsButton, L""},
        {48, L"actCopyGroupContents", TLang::v118_BtnCpt_CopyGroup, tbsButton, L""},
        {49, L"actRenameGroup", TLang::v118_BtnCpt_RenameGroup, tbsButton, L""},
        {50, L"actDeleteGroup", TLang::v118_BtnCpt_DeleteGroup, tbsButton, L""},
        {51, L"actGotoBasketPair", TLang::v118_BtnCpt_GotoBasketPair, tbsButton, L""},
        {52, L"actAddPairSubdirs", TLang::v118_BtnCpt_AddPairSubdirs, tbsButton, L""},
        {53, L"actSwitchSubdirsSet", TLang::v118_BtnCpt_SwitchSubdirsSet, tbsButton, L""},
        {54, L"actShowGroups", TLang::v118_BtnCpt_ShowGroups, tbsCheck, L""},
    };
    return items;
}

// The reference points into the static table and stays valid. For an unknown id such as 99, known
// is false and the Compare row is returned.
const TToolCatalogueItem& ToolCatalogueItem(int32_t id, bool& known) {
    const std::vector<TToolCatalogueItem>& items = ToolCatalogue();
    auto it = std::find_if(items.begin(), items.end(), [id](const TToolCatalogueItem& i) { return i.Id == id; });
    known = it != items.end();
    // An id from a damaged file still gives a button, one nobody can miss.
    return known ? *it : items[1];
}

// Sets every output whatever the id. The caption is read from the language table at each call, so
// rebuilding the buttons is enough to bring in a new language.
TAction* GetToolButtonInfo(int32_t id, std::wstring& caption, int32_t& imageIndex, TToolButtonStyle& style,
                           TPopupMenu*& menu) {
    bool known = false;
    const TToolCatalogueItem& item = ToolCatalogueItem(id, known);
    caption = known ? Lang(item.CaptionEntry) : std::wstring(L"! Compare !");
    style = item.Style;
    menu = nullptr;
    imageIndex = -1;
    TAction* action = nullptr;
    // The separator has an empty action name and is never looked up; an unset callback counts as
    // nothing found.
    if (item.ActionName[0] && ToolActionSource.FindAction) action = ToolActionSource.FindAction(item.ActionName);
    if (action && ToolActionSource.ImageIndex) imageIndex = ToolActionSource.ImageIndex(action);
    if (item.MenuName[0] && ToolActionSource.FindMenu) menu = ToolActionSource.FindMenu(item.MenuName);
    return action;
}

// Passed to each toolbar model as its source of button data. ActionCaption keeps its default when
// there is no action.
TToolButtonInfo ToolButtonInfo(int32_t id) {
    TToolButtonInfo info;
    info.Action = GetToolButtonInfo(id, info.Caption, info.ImageIndex, info.Style, info.DropDownMenu);
    if (info.Action && ToolActionSource.Caption) info.ActionCaption = ToolActionSource.Caption(info.Action);
    return info;
}

void InitToolbars(const TEnvironmentLinks& links) {
    struct TModelDefaults {
        std::unique_ptr<TTool>* Model;
        TToolBarLink* Link;
        TToolBarLink* Detached;
        std::vector<int32_t> Defaults;
        std::vector<int32_t> Registered;
    };
    // Defaults is the layout in order, where 0, the separator, may repeat; Registered lists each
    // command the toolbar may hold once. Every default is registered too. Some commands, such as 9
    // and 10 for the trees, are registered but not shown at first, and 21 belongs to two toolbars.
    const TModelDefaults models[] = {
        {&ToolTrees, links.TreesToolBar, &DetachedTrees, {2, 3, 0, 4, 0, 5, 6, 0, 7, 0, 8, 0, 11},
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 33, 11}},
        {&ToolTable, links.TableToolBar, &DetachedTable, {21, 22, 23, 24, 32, 0, 25, 33, 26, 0, 30, 31, 0, 27},
         {0, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33}},
        {&ToolBasket, links.BasketToolBar, &DetachedBasket,
         {41, 52, 53, 42, 43, 44, 0, 51, 45, 21, 46, 0, 47, 49, 50, 48, 0, 54},
         {0, 41, 42, 43, 44, 45, 21, 46, 47, 48, 49, 50, 51, 52, 53, 54}},
    };
    // Replaces the models of an earlier start, so pointers to those are no longer valid.
    for (const TModelDefaults& m : models) {
        *m.Model = std::make_unique<TTool>(m.Link ? *m.Link : *m.Detached, ToolButtonInfo);
        for (int32_t id : m.Defaults) (*m.Model)->AddDefault(id);
        for (int32_t id : m.Registered) (*m.Model)->RegisterCommand(id);
    }
}

// ---------------------------------------------------------------- grid callbacks

namespace {
// Asked anew at each callback and not kept, since the controller may be absent and its store may
// be replaced between calls.
TScanData* CurrentStore() { return DoRun ? DoRun->ScanData.get() : nullptr; }
}  // namespace

// With no store the call is ignored.
void GridSetRowSelected(int row, bool on) {
    if (TScanData* s = CurrentStore()) s->SetRowSelected(row, on);
}

void GridSetSelectionOutside(int fromRow, int toRow, bool on) {
    if (TScanData* s = CurrentStore()) s->SetSelectedOutside(fromRow, toRow, on);
}

// With no store no row counts as selected, and likewise none as a folder row below.
bool GridIsRowSelected(int row) {
    TScanData* s = CurrentStore();
    return s && s->GetRowSelected(row);
}

bool GridIsFolderRow(int row) {
    TScanData* s = CurrentStore();
    return s && s->IsFolderRow(row);
}
