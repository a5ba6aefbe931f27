/*
 * Shows how a folder's space is divided, as a tree of scanned folders beside a pie chart, with the
 * path box and scan button above the tree. StartScan checks the path, empties the view and hands
 * the scan to DoRun; ScanTerminated then adds the root node and selects it, and WMScanFinished
 * ends the scanning state. Tree nodes carry positions in the shared pie tables, from which
 * ExpandNode adds children on demand and ShowNode builds the slices. The options are bits of
 * PieContainer: commands change them first and, except for the side swap, call ApplySettings to
 * bring controls and chart into line.
 */
#include "app/ZANT_frame_Pie.h"

#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "controls/BKM_unit_MenuPaint.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "core/ZANT_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_PieTables.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

// What the pie shows, in bits 0-1 of PieContainer.
constexpr int32_t kShowDirs = 1, kShowFiles = 2, kShowBoth = 3;
// One bit per option, above the two that choose the content. For example 0x133 is the tool bar
// (0x100), percent (0x20), size (0x10) and both kinds of slice (3).
constexpr int32_t kLimDirs = 0x04, kLimFiles = 0x08, kSize = 0x10, kPercent = 0x20, kCut = 0x40, k3D = 0x80,
                  kToolbar = 0x100, kOnRight = 0x200;
// The options sheet of the disk-usage view.
constexpr int kPieOptionsSheet = 4;
// Images of the main image lists.
constexpr int kImgSize = 65, kImgPercent = 66, kImgCut = 67, kImgLimDirs = 68, kImgLimFiles = 69, kImgDirs = 70,
              kImgFiles = 71, kImgDirsFiles = 72, kImg3D = 73, kImgToolbars = 64, kImgSwap = 74, kImgColors = 75,
              kImgExplore = 21, kImgProperties = 22, kImgOptions = 51;

// Removes spaces and tabs at both ends. The test for a blank string has to come before the length
// is used: with nothing found, b and e are no positions at all.
std::wstring Trimmed(const std::wstring& s) {
    size_t b = s.find_first_not_of(L" \t"), e = s.find_last_not_of(L" \t");
    return b == std::wstring::npos ? std::wstring() : s.substr(b, e - b + 1);
}

// "C:", "C:\", "C:\\": a drive part followed only by backslashes.
bool IsDriveRoot(const std::wstring& path) {
    // The length is tested first because the next tests read two characters. "C:dir" fails below,
    // as its third character is no backslash.
    if (path.size() < 2 || path[1] != L':' || !iswalpha(path[0])) return false;
    return path.find_first_not_of(L'\\', 2) == std::wstring::npos;
}

// Measures one line in pixels in the given font. The selection is declared after the device
// context, so it is undone before the context goes.
int TextWidth(const TFont& font, const std::wstring& text) {
    TMeasureDC dc;
    TSelect sel(dc, font.Handle());
    SIZE sz{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
    return sz.cx;
}

}  // namespace

TfrmPie::TfrmPie(TControl* parent) : TPanel(parent) {
    SetBevelOuter(TBevelCut::bvNone);
    for (TPanel* p : {&pnlPieControls, &pnlManagePie, &pnlDiskPie}) p->SetBevelOuter(TBevelCut::bvNone);
    pnlPieControls.SetAlign(TAlign::alLeft);
    // PieTreeSize is the remembered width of the tree side: read here and in ApplySettings,
    // written back whenever the panel is resized.
    pnlPieControls.SetWidth(PieTreeSize);
    pnlManagePie.SetAlign(TAlign::alTop);
    pnlManagePie.SetHeight(30);
    cmbPath.SetBounds(4, 4, 150, 200);
    btnBrowsePie.SetCaption(L"...");
    btnBrowsePie.SetWidth(24);
    bvlDelimiter.SetShape(TBevelShape::bsFrame);
    bvlDelimiter.SetWidth(2);
    btnGoPie.SetCaption(Lang(TLang::cap_btnGoPie));
    PieTreeView.SetAlign(TAlign::alClient);
    PieTreeView.SetReadOnly(true);
    PieTreeView.SetHideSelection(false);
    PieTreeView.SetRightClickSelect(true);
    sptVert.SetAlign(TAlign::alLeft);
    sptVert.SetWidth(4);
    // One pixel past the panel's right edge, so that the splitter comes after the panel among the
    // controls aligned left.
    sptVert.SetLeft(PieTreeSize + 1);
    pnlDiskPie.SetAlign(TAlign::alClient);
    lblPieCaption.SetAlign(TAlign::alTop);
    lblPieCaption.SetAutoSize(false);
    lblPieCaption.SetHeight(36);
    lblPieCaption.SetWordWrap(true);
    lblPieCaption.SetAlignment(TAlignment::taCenter);
    tbPie.SetAlign(TAlign::alTop);
    tbPie.SetTop(40);
    // A narrow pie panel puts the last buttons on a second row rather than cutting them off.
    tbPie.SetWrapable(true);
    crtDiskPie.SetAlign(TAlign::alClient);

    btnGoPie.OnClick = [this] { GoPie(); };
    btnBrowsePie.OnClick = [this] { BrowseFolder(); };
    cmbPath.OnChange = [this] { RefreshGoButton(); };
    cmbPath.OnDblClick = [this] { cmbPath.DropDown(); };
    // Enter starts a scan but does not stop a running one, unlike the button. Clearing the key
    // keeps it from being handled further.
    cmbPath.OnKeyDown = [this](WORD& key, TShiftState) {
        if (key == VK_RETURN && !FScanning) {
            key = 0;
            StartScan();
        }
    };
    pnlPieControls.OnResize = [this] {
        PieTreeSize = pnlPieControls.Width();
        // The box takes what the rest of the row leaves. With a row of 300 and widths of 24, 2 and
        // 60, that is 300 - 4 - 24 - 2 - 60 - 16 = 194; the 16 covers the three gaps of 4 and a
        // right margin of 4.
        int w = pnlManagePie.Width() - cmbPath.Left() - btnBrowsePie.Width() - bvlDelimiter.Width() - btnGoPie.Width() - 16;
        cmbPath.SetWidth(std::max(40, w));
        ArrangeControls();
    };
    sptVert.OnDblClick = [this] {
        pnlPieControls.SetWidth(10);
        Realign();
        pnlDiskPie.Invalidate();
    };
    // Children are added when a node is first opened, so a large scan does not fill the whole tree
    // at once.
    PieTreeView.OnExpanding = [this](TTreeNode node, bool& allow) {
        ExpandNode(node);
        allow = true;
    };
    PieTreeView.OnChange = [this](TTreeNode node) { ShowNode(node); };
    // The menus are built from the action pointers, so the actions have to be made first.
    CreateActions();
    BuildMenus();
}

// Dereferences DoRun and its tables unchecked: both must exist before a caller gets here.
TPieTables& TfrmPie::Tables() const { return *DoRun->PieTables; }

// Second step of the set-up, once the image list is known. The tool bar is built here from the
// actions the constructor made.
void TfrmPie::Init(HIMAGELIST images) {
    SetImageSets(images, nullptr, nullptr);
    PieTreeView.SetImages(SystemImageList);
    SetButtonFont(btnGoPie);
    SetButtonFont(btnBrowsePie);
    BuildToolBar();
}

// Makes the commands from a table and stores the address of each in its member. Menus, tool bar
// and handlers use those addresses later, so the list must not move its actions.
void TfrmPie::CreateActions() {
    struct TRow {
        TAction** Slot;
        const wchar_t* Name;
        const wchar_t* Caption;
        TShortCut Key;
        int Image;
        std::function<void()> Execute;
    };
    // The returned handler refers to the colour setting itself, so ChooseColor changes that
    // variable in place. Pass just variables that outlive the actions, not a local copy.
    auto color = [this](int32_t& c) { return [this, &c] { ChooseColor(c); }; };
    constexpr TShortCut kShiftAlt = scShift | scAlt;
    const TRow rows[] = {
        {&actShowsSize, L"actShowsSize", L"Shows size", ShortCut('S', kShiftAlt), kImgSize, [this] { ToggleBit(kSize); }},
        {&actShowsPercent, L"actShowsPercent", L"Shows percent", ShortCut('P', kShiftAlt), kImgPercent,
         [this] { ToggleBit(kPercent); }},
        {&actCutNames, L"actCutNames", L"Allow cut long names", ShortCut('N', kShiftAlt), kImgCut, [this] { ToggleBit(kCut); }},
        {&actLimDirs, L"actLimDirs", L"Limit qty of directories", ShortCut('D', kShiftAlt), kImgLimDirs,
         [this] { ToggleBit(kLimDirs); }},
        {&actLimFiles, L"actLimFiles", L"Limit qty of files", ShortCut('F', kShiftAlt), kImgLimFiles,
         [this] { ToggleBit(kLimFiles); }},
        {&actShowsDirs, L"actShowsDirs", L"Only directories", ShortCut('G', kShiftAlt), kImgDirs, [this] { SetShow(kShowDirs); }},
        {&actShowsFiles, L"actShowsFiles", L"Only files", ShortCut('H', kShiftAlt), kImgFiles, [this] { SetShow(kShowFiles); }},
        {&actShowsDirsAndFiles, L"actShowsDirsAndFiles", L"Directories and files", ShortCut('A', kShiftAlt), kImgDirsFiles,
         [this] { SetShow(kShowBoth); }},
        {&actShowOnPie, L"actShowOnPie", L"Shows on disk piecharter", 0, kImgDirsFiles,
         [this] { SetShow((PieContainer & 3) == kShowDirs ? kShowFiles : (PieContainer & 3) == kShowFiles ? kShowBoth : kShowDirs); }},
        {&act3DPie, L"act3DPie", L"3 Dimension piecharter", 0, kImg3D, [this] { ToggleBit(k3D); }},
        {&actPieToolbar, L"actPieToolbar", L"Shows piecharter toolbar", 0, kImgToolbars, [this] { ToggleBit(kToolbar); }},
        {&actSwapPanels, L"actSwapPanels", L"Swap panels", 0, kImgSwap, [this] {
             // Swapping sides changes the layout alone, so ApplySide is called directly and the
             // chart's slices are not rebuilt.
             PieContainer ^= kOnRight;
             ApplySide();
         }},
        {&actPieColorDir, L"actPieColorDir", L"Common directories", 0, -1, color(clPieDir)},
        {&actPieColorDirHidden, L"actPieColorDirHidden", L"Hidden and system directories", 0, -1, color(clPieDirHidden)},
        {&actPieColorFiles, L"actPieColorFiles", L"Common files ", 0, -1, color(clPieFiles)},
        {&actPieColorFilesHidden, L"actPieColorFilesHidden", L"Hidden and system files", 0, -1, color(clPieFilesHidden)},
        {&actPieColorFree, L"actPieColorFree", L"Free space", 0, -1, color(clPieFree)},
        {&actPieColorOtherDirs, L"actPieColorOtherDirs", L"Other directories", 0, -1, color(clPieOtherDirs)},
        {&actPieColorOtherFiles, L"actPieColorOtherFiles", L"Other files", 0, -1, color(clPieOtherFiles)},
        {&actPieColors, L"actPieColors", L"Colors of disk piecharter", 0, kImgColors, [] {}},
        {&actProperties, L"actProperties", L"Properties", ShortCut(VK_RETURN, scAlt), kImgProperties,
         [this] { ShellVerb(L"properties", true); }},
        {&actExplore, L"actExplore", L"Explore", ShortCut('W', scAlt), kImgExplore, [this] { ShellVerb(L"explore", false); }},
        {&actOptions, L"actOptions", L"Options...", ShortCut('O', scCtrl), kImgOptions, [this] {
             if (OnOptions) OnOptions(kPieOptionsSheet);
         }},
    };
    for (const TRow& r : rows) {
        TAction& a = PieActionList.Add(r.Name);
        a.SetCaption(r.Caption);
        a.SetShortCut(r.Key);
        a.SetImageIndex(r.Image);
        a.OnExecute = r.Execute;
        *r.Slot = &a;
    }
    // Offered for the selected folder, and only while the main window's own cannot run.
    actProperties->OnUpdate = [this] {
        actProperties->SetEnabled(!FMainProperties && PieTreeView.NodeCount() > 0 && PieTreeView.Selected());
    };
    actExplore->OnUpdate = [this] {
        actExplore->SetEnabled(!FMainExplore && PieTreeView.NodeCount() > 0 && PieTreeView.Selected());
    };
    CopyColorsToTags();
}

// Takes over whether the main window's two commands can run, and refreshes this frame's pair at
// once, since their enabled state depends on these flags.
void TfrmPie::FollowMainActions(bool propertiesEnabled, bool exploreEnabled) {
    FMainProperties = propertiesEnabled;
    FMainExplore = exploreEnabled;
    actProperties->Update();
    actExplore->Update();
}

// Replaces the images of the tool bar, the actions and the four menus together, so that one index
// means the same picture in each. Init passes null for the hot and disabled sets. The bar is
// arranged again because its buttons may need another size.
void TfrmPie::SetImageSets(HIMAGELIST images, HIMAGELIST hot, HIMAGELIST disabled) {
    tbPie.SetImages(images, hot, disabled);
    PieActionList.SetImages(images);
    for (TPopupMenu* m : {&PiePopup, &PieTreePopup, &ShowsOnPiePopup, &PieColorsPopup}) m->SetImages(images);
    ArrangeToolBar();
}

// Each colour action carries its colour in its tag, where the swatch painter reads it. The tags
// are copies: after ChooseColor they are out of date until a menu opens and calls this again.
void TfrmPie::CopyColorsToTags() {
    const std::pair<TAction*, int32_t> colors[] = {
        {actPieColorDir, clPieDir},           {actPieColorDirHidden, clPieDirHidden}, {actPieColorFiles, clPieFiles},
        {actPieColorFilesHidden, clPieFilesHidden}, {actPieColorFree, clPieFree},  {actPieColorOtherDirs, clPieOtherDirs},
        {actPieColorOtherFiles, clPieOtherFiles}};
    for (const auto& [action, color] : colors) action->Tag = color;
}

// Paints one colour item: background, framed swatch, then caption. The colour comes from the
// action's tag, so CopyColorsToTags has to run before the menu is drawn.
void TfrmPie::mnuPieColorDrawItem(TMenuItem& item, HDC canvas, const RECT& rect, UINT state) {
    const bool selected = (state & ODS_SELECTED) != 0;
    FillRect(canvas, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const int h = rect.bottom - rect.top;
    // A square of the item's height, two pixels inside.
    RECT swatch{rect.left + 2, rect.top + 2, rect.left + h - 2, rect.bottom - 2};
    const TColor color = item.Action() ? static_cast<TColor>(item.Action()->Tag) : 0;
    HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
    FillRect(canvas, &swatch, brush);
    DeleteObject(brush);
    FrameRect(canvas, &swatch, GetSysColorBrush(COLOR_BTNSHADOW));
    // The canvas belongs to the menu, so its background mode and text colour are put back at the
    // end.
    const int oldMode = SetBkMode(canvas, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(
        canvas, GetSysColor(!(item.Enabled()) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    // The text begins after the swatch. In an item 20 high the swatch spans 2 to 18 and the text
    // starts at 22.
    RECT text{rect.left + h + 2, rect.top, rect.right - 1, rect.bottom};
    const std::wstring caption = item.Action() ? item.Action()->Caption() : item.Caption();
    DrawTextW(canvas, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SetTextColor(canvas, oldColor);
    SetBkMode(canvas, oldMode);
}

// Measures the item like the other menu items, then widens it if swatch and caption need more.
void TfrmPie::mnuPieColorMeasureItem(TMenuItem& item, HDC canvas, int& width, int& height) {
    TMenu* menu = item.GetParentMenu();
    MeasureMenuItem(item.Caption(), item.ShortCut(), item.Enabled(), height, width, canvas,
                    menu ? menu->Images() : nullptr, item.ImageIndex());
    SIZE caption{};
    GetTextExtentPoint32W(canvas, item.Caption().c_str(), static_cast<int>(item.Caption().size()), &caption);
    // The height found above is also the room for the swatch: height 20 and a caption of 90 need
    // 20 + 2 + 90 + 4 = 116 pixels. The larger width wins.
    width = std::max<int>(width, height + 2 + caption.cx + 4);
}

// Adds an item that copies the look of actOptions but has its own handler. The handler keeps a
// reference to the item and reads its tag at the click, so the item must stay at its address while
// the menu lives.
void TfrmPie::AddOptionsItem(TMenuItem& root) {
    TMenuItem& options = root.Add();
    options.Name = L"mnuPieOptions";
    options.SetCaption(actOptions->Caption());
    options.SetShortCut(actOptions->ShortCut());
    options.SetImageIndex(actOptions->ImageIndex());
    options.Tag = kPieOptionsSheet;
    // The item's tag is the sheet it opens.
    options.OnClick = [this, &options] {
        if (OnOptions) OnOptions(static_cast<int>(options.Tag));
    };
}

void TfrmPie::BuildMenus() {
    // Every item is painted as the main window paints its menus; the colour items show swatches.
    for (TPopupMenu* m : {&PiePopup, &PieTreePopup, &ShowsOnPiePopup, &PieColorsPopup}) {
        m->OnMeasureItem = [](TMenuItem& item, HDC dc, int& width, int& height) {
            TMenu* menu = item.GetParentMenu();
            MeasureMenuItem(item.Caption(), item.ShortCut(), item.Enabled(), height, width, dc,
                            menu ? menu->Images() : nullptr, item.ImageIndex());
        };
        m->OnAdvancedDrawItem = [](TMenuItem& item, HDC dc, const RECT& rect, UINT state) {
            DrawMenuItem(dc, rect, state, item, false);
        };
    }
    auto colorItem = [this](TMenuItem& item) {
        item.OnMeasureItem = [this](TMenuItem& i, HDC dc, int& width, int& height) {
            mnuPieColorMeasureItem(i, dc, width, height);
        };
        item.OnAdvancedDrawItem = [this](TMenuItem& i, HDC dc, const RECT& rect, UINT state) {
            mnuPieColorDrawItem(i, dc, rect, state);
        };
    };
    // These two short menus are filled first: the settings menus below copy their actions item by
    // item, and would get empty submenus otherwise.
    for (TAction* a : {actShowsDirs, actShowsFiles, actShowsDirsAndFiles}) ShowsOnPiePopup.Items().Add(*a);
    for (TAction* a : {actPieColorDir, actPieColorDirHidden, actPieColorFiles, actPieColorFilesHidden, actPieColorFree,
                       actPieColorOtherDirs, actPieColorOtherFiles})
        colorItem(PieColorsPopup.Items().Add(*a));
    // The chart's menu; the tree's holds the same settings in a submenu.
    auto settings = [this, &colorItem](TMenuItem& root) {
        for (TAction* a : {actShowsSize, actShowsPercent, actCutNames}) root.Add(*a);
        root.AddLine();
        for (TAction* a : {actLimDirs, actLimFiles, act3DPie, actPieToolbar}) root.Add(*a);
        root.AddLine();
        TMenuItem& colors = root.Add(*actPieColors);
        for (int i = 0; i < PieColorsPopup.Items().Count(); ++i)
            colorItem(colors.Add(*PieColorsPopup.Items().Item(i).Action()));
        TMenuItem& shows = root.Add(*actShowOnPie);
        for (int i = 0; i < ShowsOnPiePopup.Items().Count(); ++i) shows.Add(*ShowsOnPiePopup.Items().Item(i).Action());
        root.AddLine();
        root.Add(*actSwapPanels);
        AddOptionsItem(root);
    };
    settings(PiePopup.Items());
    PieTreePopup.Items().Add(*actExplore);
    PieTreePopup.Items().Add(*actProperties);
    PieTreePopup.Items().AddLine();
    // The tree's menu takes the same settings through the same lambda, one level down, so an
    // option added there appears in both menus.
    TMenuItem& sub = PieTreePopup.Items().Add();
    sub.SetCaption(Lang(TLang::mnu_PieSettings));
    sub.Name = L"mnuPieSettings";
    settings(sub);
    PieTreePopup.Items().AddLine();
    AddOptionsItem(PieTreePopup.Items());
    crtDiskPie.SetPopupMenu(&PiePopup);
    PieTreeView.SetPopupMenu(&PieTreePopup);
    // The swatches show the colours as they are when a menu opens.
    for (TPopupMenu* m : {&PiePopup, &PieTreePopup, &PieColorsPopup})
        m->OnPopup = [this] {
            // Runs the update handlers, so Explore and Properties are enabled for the present
            // selection before the menu is seen.
            PieActionList.UpdateAll();
            CopyColorsToTags();
        };
}

// Lists the buttons in their order on the bar: six switches, the two buttons with menus, then the
// swap button. The separator is copied into the list, so one object serves twice.
void TfrmPie::BuildToolBar() {
    std::vector<TToolButton> buttons;
    for (TAction* a : {actShowsSize, actShowsPercent, actCutNames, actLimDirs, actLimFiles, act3DPie}) {
        TToolButton b;
        b.Action = a;
        b.Kind = TToolButtonKind::tbkCheck;
        buttons.push_back(b);
    }
    TToolButton sep;
    sep.Kind = TToolButtonKind::tbkSeparator;
    buttons.push_back(sep);
    TToolButton shows;
    // The button itself steps from folders to files to both and back to folders; its menu picks
    // one of the three directly.
    shows.Action = actShowOnPie;
    shows.Kind = TToolButtonKind::tbkDropDown;
    shows.DropDownMenu = &ShowsOnPiePopup;
    buttons.push_back(shows);
    // The colours button only opens its menu: it runs no command of its own.
    TToolButton colors;
    colors.Caption = actPieColors->Caption();
    colors.Hint = actPieColors->Hint();
    colors.ImageIndex = actPieColors->ImageIndex();
    colors.Kind = TToolButtonKind::tbkDropDown;
    colors.DropDownMenu = &PieColorsPopup;
    buttons.push_back(colors);
    buttons.push_back(sep);
    TToolButton swap;
    swap.Action = actSwapPanels;
    buttons.push_back(swap);
    // Images with their captions as tips.
    tbPie.SetShowCaptions(false);
    tbPie.SetButtons(std::move(buttons));
    ArrangeToolBar();
}

void TfrmPie::ArrangeToolBar() {
    // The bar wraps its buttons into its width and takes the height of the rows.
    tbPie.SetAutoSize(true);
}

// Flips one option and leaves the others: 0x13 with 0x10 becomes 0x03, and the same call again
// restores it.
void TfrmPie::ToggleBit(int32_t bit) {
    PieContainer ^= bit;
    ApplySettings();
}

// Replaces the two content bits and keeps the rest: 0x32 with a new value of 1 becomes 0x31. The
// value must be 1, 2 or 3, or it would spill into other options.
void TfrmPie::SetShow(int what) {
    PieContainer = (PieContainer & ~3) | what;
    ApplySettings();
}

// Moves the tree side to the edge that PieContainer asks for. FOnRight records the side in force,
// so the repeated calls from ApplySettings change nothing when the side is unchanged.
void TfrmPie::ApplySide() {
    const bool right = (PieContainer & kOnRight) != 0;
    if (right == FOnRight) return;
    FOnRight = right;
    // Unaligned first, so that the new order of the aligned panels is the one given here.
    TControl* const panels[] = {&sptVert, &pnlDiskPie, &pnlPieControls};
    for (TControl* c : panels) c->SetAlign(TAlign::alNone);
    const TAlign side = right ? TAlign::alRight : TAlign::alLeft;
    pnlPieControls.SetLeft(right ? Width() : 0);
    pnlPieControls.SetAlign(side);
    // The splitter goes just inside the panel. In a frame 800 wide with a panel of 250 it starts
    // at 549 on the right side, or at 251 on the left.
    sptVert.SetLeft(right ? Width() - pnlPieControls.Width() - 1 : pnlPieControls.Width() + 1);
    sptVert.SetAlign(side);
    pnlDiskPie.SetAlign(TAlign::alClient);
    Realign();
}

// Brings check marks, tool bar, fonts, chart, layout and path list into line with the settings. It
// can be called repeatedly, but PieContainer and the other settings have to be changed before the
// call.
void TfrmPie::ApplySettings() {
    actShowsDirs->SetChecked((PieContainer & 3) == kShowDirs);
    actShowsFiles->SetChecked((PieContainer & 3) == kShowFiles);
    actShowsDirsAndFiles->SetChecked((PieContainer & 3) == kShowBoth);
    TAction* show = (PieContainer & 3) == kShowDirs ? actShowsDirs : (PieContainer & 3) == kShowFiles ? actShowsFiles : actShowsDirsAndFiles;
    // The tool button wears the image of the current choice, so the mode can be seen without
    // opening the menu.
    actShowOnPie->SetImageIndex(show->ImageIndex());
    act3DPie->SetChecked((PieContainer & k3D) != 0);
    crtDiskPie.SetThreeD((PieContainer & k3D) != 0);
    actPieToolbar->SetChecked((PieContainer & kToolbar) != 0);
    tbPie.SetVisible((PieContainer & kToolbar) != 0);
    actShowsSize->SetChecked((PieContainer & kSize) != 0);
    actShowsPercent->SetChecked((PieContainer & kPercent) != 0);
    actCutNames->SetChecked((PieContainer & kCut) != 0);
    actLimDirs->SetChecked((PieContainer & kLimDirs) != 0);
    actLimFiles->SetChecked((PieContainer & kLimFiles) != 0);
    crtDiskPie.Font().Assign(PieLabelFont);
    crtDiskPie.Invalidate();
    PieTreeView.Font().Assign(LeftTreeFont);
    lblPieCaption.Font().Assign(LeftTreeFont);
    // Repainting alone is not enough: labels, colours and the number of slices are fixed when
    // slices are added, so the selected node is charted anew.
    ShowSelected();
    pnlPieControls.SetWidth(PieTreeSize);
    ApplySide();
    FillPathList();
    RefreshGoButton();
}

// Charts the selected node again, but not during a scan. The tree's own change event calls
// ShowNode without this test, so selecting the root in ScanTerminated draws it whatever FScanning
// says.
void TfrmPie::ShowSelected() {
    if (TTreeNode node = PieTreeView.Selected(); node && !FScanning) ShowNode(node);
}

void TfrmPie::FillPathList() {
    // The typed text is saved first because replacing the items may disturb it.
    const std::wstring text = cmbPath.Text();
    cmbPath.SetItems(PieDirHistory);
    int widest = 0;
    for (const std::wstring& s : PieDirHistory) widest = std::max(widest, TextWidth(cmbPath.Font(), s));
    // The list drops as wide as its longest path plus the width of one "w" as a margin.
    cmbPath.SetDroppedWidth(widest + TextWidth(cmbPath.Font(), L"w"));
    // A folder the person typed stays; an empty box shows the last folder scanned.
    if (Trimmed(text).empty() && !PieDirHistory.empty()) cmbPath.SetItemIndex(0);
    else cmbPath.SetText(text);
}

// While scanning the button means stop, so it stays enabled even with an empty path box.
void TfrmPie::RefreshGoButton() { btnGoPie.SetEnabled(FScanning || !Trimmed(cmbPath.Text()).empty()); }

// The text names the button by its present caption, so callers set that caption first. Without a
// notice just the record is cleared, and the caller writes its own caption.
void TfrmPie::ShowNotice(std::optional<TLang> notice) {
    FNotice = notice;
    if (notice) lblPieCaption.SetCaption(FormatLang(Lang(*notice), {btnGoPie.Caption()}));
}

// Readies the frame for display. An empty path keeps the text in the box.
void TfrmPie::Prepare(const std::wstring& path) {
    ApplySettings();
    ArrangeControls();
    if (std::wstring p = Trimmed(path); !p.empty()) cmbPath.SetText(p);
    btnGoPie.SetCaption(Lang(TLang::cap_btnGoPie));
    // The state is taken from DoRun, so a scan still running is shown with a stop button, and a
    // caption left over from a finished one is corrected.
    FScanning = DoRun->PieScanBusy;
    if (FScanning) btnGoPie.SetCaption(Lang(TLang::cap_btnStopPie));
    RefreshGoButton();
    // An empty tree is left out of the tab order.
    PieTreeView.SetTabStop(PieTreeView.NodeCount() > 0);
    if (PieTreeView.NodeCount() == 0 && !FScanning)
        ShowNotice(TLang::Pie_NoDataNotice);
}

// Lays out the row behind the path box from left to right, 4 pixels apart, and sets the panel's
// least width to match.
void TfrmPie::ArrangeControls() {
    // Sized for the longer of its two captions, so the row does not shift when go turns into stop.
    btnGoPie.SetWidth(std::max(TextWidth(btnGoPie.Font(), Lang(TLang::cap_btnGoPie)),
                               TextWidth(btnGoPie.Font(), Lang(TLang::cap_btnStopPie))) + 12);
    // The box has no real height to ask for until its window exists; 21 stands in until then.
    int top = cmbPath.Top(), h = cmbPath.HandleAllocated() ? cmbPath.BoxHeight() : 21;
    int x = cmbPath.Left() + cmbPath.Width() + 4;
    TControl* const row[] = {&btnBrowsePie, &bvlDelimiter, &btnGoPie};
    for (TControl* c : row) {
        c->SetBounds(x, top, c->Width(), h);
        x += c->Width() + 4;
    }
    pnlManagePie.SetHeight(top + h + 4);
    // With widths of 24, 2 and 60 the least is 4 + 24 + 2 + 60 + 216 = 306. A row of that width
    // leaves the path box 200 pixels by the formula in OnResize.
    pnlPieControls.SetMinSize(cmbPath.Left() + btnBrowsePie.Width() + bvlDelimiter.Width() + btnGoPie.Width() + 216, 0);
}

// One button for start and stop. Stopping is just a request to DoRun; the captions and the view
// change later, in ScanTerminated and WMScanFinished.
void TfrmPie::GoPie() {
    if (FScanning) {
        DoRun->AbortPieScan();
        return;
    }
    StartScan();
}

// Tests the path and leaves two results for later steps: FExpanded, which StartScan scans, and
// FFree, which ShowNode charts. A blank or missing folder puts the focus back in the box and
// returns false.
bool TfrmPie::CheckPath() {
    FExpanded = ExpandEnvText(Trimmed(cmbPath.Text()));
    if (FExpanded.empty() || !FolderExists(FExpanded)) {
        cmbPath.SetFocus();
        return false;
    }
    // Stays 0 for a folder that is no drive root, or when the query fails, and ShowNode then adds
    // no free-space slice.
    FFree = 0;
    if (IsDriveRoot(FExpanded)) {
        ULARGE_INTEGER free{};
        // Cut to the drive and one backslash, so "C:" and "C:\\" both ask for "C:\".
        std::wstring root = FExpanded.substr(0, 2) + L"\\";
        if (GetDiskFreeSpaceExW(root.c_str(), nullptr, nullptr, &free)) FFree = free.QuadPart;
    }
    return true;
}

void TfrmPie::StartScan() {
    // A scan of this frame, or one left running, is never joined by a second.
    if (FScanning || DoRun->PieScanBusy) return;
    // Disabled while the start is prepared; each way out below enables it again.
    btnGoPie.SetEnabled(false);
    if (!CheckPath()) {
        FScanning = false;
        btnGoPie.SetEnabled(true);
        return;
    }
    // The history gets the path as typed, not its expanded form.
    PieDirHistory.insert(PieDirHistory.begin(), Trimmed(cmbPath.Text()));
    NormalizeStrList(PieDirHistory, L'\\', HistoryCount);
    const std::wstring typed = Trimmed(cmbPath.Text());
    FillPathList();
    // FillPathList put back the text as it was; this leaves the trimmed form in the box.
    cmbPath.SetText(typed);
    // Chart and tree are emptied before the scan starts, because the nodes hold positions in
    // tables that the new scan replaces.
    crtDiskPie.Clear();
    PieTreeView.ClearNodes();
    std::wstring path = FExpanded;
    // The last character can be read because CheckPath refused an empty path. "C:\Windows" is
    // passed on as "C:\Windows\".
    if (path.back() != L'\\') path += L'\\';
    TPieScanEvents events{[this](const std::wstring& text) {
                              if (OnStatus) OnStatus(text);
                          },
                          [this] { ScanTerminated(); }};
    // If the scan does not start, FScanning is still false and the button keeps its go caption;
    // chart and tree stay empty.
    if (!DoRun->StartPieScan(ParentForm()->Handle(), path, std::move(events))) {
        btnGoPie.SetEnabled(true);
        return;
    }
    FScanning = true;
    if (OnUpdateActions) OnUpdateActions();
    // Set before the notice, whose text quotes this caption.
    btnGoPie.SetCaption(Lang(TLang::cap_btnStopPie));
    ShowNotice(TLang::Pie_ScanRunningNotice);
    btnGoPie.SetEnabled(true);
}

// Handles both ends of a scan. An aborted one leaves an empty chart, tree and tables; a finished
// one shows the root and reports the duration. FScanning is left alone here, as WMScanFinished
// clears it.
void TfrmPie::ScanTerminated() {
    const TPieScanProgress& progress = DoRun->PieProgress;
    if (progress.Aborted) {
        btnGoPie.SetCaption(Lang(TLang::cap_btnGoPie));
        ShowNotice(TLang::Pie_ScanAbortedNotice);
        crtDiskPie.Clear();
        PieTreeView.ClearNodes();
        // The partial results are dropped and the tree tables rebuilt from nothing, so the unread
        // counts taken next match them.
        Tables().ResetTables();
        Tables().BuildTree();
        CountUnread();
        if (OnStatus) OnStatus(Lang(TLang::Pie_Status_Aborted));
        return;
    }
    // Must precede the selection of the root, since ShowNode looks up these counts for its
    // caption.
    CountUnread();
    ExpandNode(nullptr);
    if (TTreeNode root = PieTreeView.RootNode()) {
        PieTreeView.SetTabStop(true);
        if (PieTreeView.CanFocus()) PieTreeView.SetFocus();
        // Opening the root fires OnExpanding, which adds its children; selecting it then fires
        // OnChange, which draws the chart.
        PieTreeView.Expand(root);
        PieTreeView.SetSelected(root);
    }
    // A tree with folders that could not be read is not the whole picture: the end says so.
    std::wstring end = Lang(TLang::Pie_Status_ScanEnd) + progress.DurationText;
    if (FUnreadTotal > 0) end += L"; " + UnreadText(FUnreadTotal);
    if (OnStatus) OnStatus(end);
}

// Counts unread folders for each folder, itself included. If folder 0 holds 1, 1 holds 2, and both
// 1 and 2 were unread, the counts are 2, 2 and 1, and the total is 2.
void TfrmPie::CountUnread() {
    const TPieTables& t = Tables();
    FUnreadBelow.assign(t.lstPieDir.Count(), 0);
    FUnreadTotal = 0;
    for (const TPieUnreadDir& u : t.UnreadDirs) {
        // Entries that point outside the folder table are skipped, in the total as well.
        if (u.Dir < 0 || static_cast<uint32_t>(u.Dir) >= t.lstPieDir.Count()) continue;
        ++FUnreadTotal;
        // Climbs from the folder to the top, so the topmost folder must have a negative parent or
        // the loop would not end.
        for (int32_t d = u.Dir; d >= 0; d = t.lstPieDir[static_cast<uint32_t>(d)].Parent)
            ++FUnreadBelow[static_cast<size_t>(d)];
    }
}

// Goes from the tree node to its position in the node table, and from there to the folder number
// that indexes the counts. The two numberings differ, so each is checked against its own table;
// anything out of range counts as 0.
int32_t TfrmPie::UnreadBelow(TTreeNode node) const {
    if (!node) return 0;
    const TPieTables& t = Tables();
    const int32_t pos = static_cast<int32_t>(PieTreeView.NodeData(node));
    if (pos < 0 || pos >= t.NodeCount()) return 0;
    const int32_t dir = t.lstPieNode[static_cast<uint32_t>(pos)].Dir;
    return dir >= 0 && static_cast<size_t>(dir) < FUnreadBelow.size() ? FUnreadBelow[static_cast<size_t>(dir)] : 0;
}

// Chooses the wording by whether there is a log path to name.
std::wstring TfrmPie::UnreadText(int32_t count) const {
    const std::wstring log = CrashLogPath();
    return FormatLang(Lang(log.empty() ? TLang::Pie_UnreadDirs : TLang::Pie_UnreadDirsLog),
                      {FormatInt64Thousands(count), log});
}

// Ends the scanning state, telling DoRun first. Focus and caption are touched just when this view
// is the current one; otherwise Prepare sets the caption at the next showing.
void TfrmPie::WMScanFinished() {
    DoRun->PieScanFinished();
    FScanning = false;
    if (IsCurrentView && IsCurrentView()) {
        if (OnUpdateActions) OnUpdateActions();
        btnGoPie.SetCaption(Lang(TLang::cap_btnGoPie));
        if (PieTreeView.CanFocus()) PieTreeView.SetFocus();
    }
    RefreshGoButton();
}

// Searches the tree node by node. A null result can also mean that the position exists in the
// tables but its parent has not been opened yet.
TTreeNode TfrmPie::NodeOf(int32_t pos) const {
    for (TTreeNode n = PieTreeView.RootNode(); n; n = PieTreeView.NextNode(n))
        if (static_cast<int32_t>(PieTreeView.NodeData(n)) == pos) return n;
    return nullptr;
}

// Adds one level of the tree from the tables. A null node asks for the root, which is added if the
// tree is empty and there is something to show.
void TfrmPie::ExpandNode(TTreeNode node) {
    TPieTables& t = Tables();
    if (!node) {
        if (PieTreeView.NodeCount() > 0 || t.NodeCount() == 0) return;
        const std::wstring path = t.NodePath(0);
        TTreeNode root = PieTreeView.AddNode(nullptr, ShellDisplayName(path), 0);
        PieTreeView.SetNodeImages(root, GetShellIconIndex(path, nullptr, false, false, false),
                                  GetShellIconIndex(path, nullptr, true, false, true));
        // Gives the root its expand mark before it has any child nodes; opening it brings the call
        // that adds them.
        PieTreeView.SetHasChildren(root, t.HasChildren(0));
        return;
    }
    // A node that already has children was filled earlier; going on would add them twice.
    if (PieTreeView.FirstChild(node)) return;
    const int32_t pos = static_cast<int32_t>(PieTreeView.NodeData(node));
    if (!t.HasChildren(pos)) {
        PieTreeView.SetHasChildren(node, false);
        return;
    }
    // Subfolders share one pair of icons, so opening a large folder needs no shell query for each
    // child.
    const TFolderIcons& icons = FolderIcons();
    PieTreeView.BeginUpdate();
    // Follows the chain of siblings until a negative position ends it. That position becomes the
    // node's data, which is how the other methods find the folder again.
    for (int32_t c = t.FirstChild(pos); c >= 0; c = t.NextSibling(c)) {
        TTreeNode n = PieTreeView.AddNode(node, t.NodeName(c), c);
        PieTreeView.SetNodeImages(n, icons.Closed, icons.OpenSelected);
        PieTreeView.SetHasChildren(n, t.HasChildren(c));
    }
    PieTreeView.EndUpdate();
}

std::wstring TfrmPie::NodePath(TTreeNode node) const {
    return node ? Tables().NodePath(static_cast<int32_t>(PieTreeView.NodeData(node))) : std::wstring();
}

// Builds a slice's label from name, percentage and size. The percentage is taken of what the chart
// shows, so ShowNode must set the three shown totals before it adds slices.
std::wstring TfrmPie::MakeSliceLabel(const std::wstring& name, uint64_t value) const {
    uint64_t total = 0;
    switch (PieContainer & 3) {
        case kShowBoth: total = FShownS; break;
        // The free space joined both totals; the free-space slice shows beside the folders.
        case kShowDirs: total = FShownS - FShownB + FShownFree; break;
        case kShowFiles: total = FShownB; break;
    }
    // An empty chart total gives 0 percent instead of a division by zero. A value of 30 out of 200
    // gives 15.
    const double p = total ? static_cast<double>(value) / static_cast<double>(total) * 100.0 : 0.0;
    wchar_t percent[32];
    swprintf(percent, 32, L"%.0f%%", p);
    const std::wstring size = SizeToShortText(value);
    std::wstring suffix;
    const bool showP = (PieContainer & kPercent) != 0, showS = (PieContainer & kSize) != 0;
    if (showP && showS) suffix = L" (" + std::wstring(percent) + L"," + size + L")";
    else if (showP) suffix = L" (" + std::wstring(percent) + L")";
    else if (showS) suffix = L" (" + size + L")";
    if ((PieContainer & kCut) && LabelLength > 0 && static_cast<int32_t>(name.size()) > LabelLength) {
        // Keeps the start and the end of a long name. With a length of 10 and a position of 6,
        // "abcdefghijklmno" keeps "abcdef" and "lmno", with the delimiter between them. Clamping
        // the position keeps the tail from going below zero.
        const size_t head = static_cast<size_t>(std::clamp(LabelPos, 0, LabelLength));
        const size_t tail = static_cast<size_t>(LabelLength) - head;
        return name.substr(0, head) + NameDelimiter + name.substr(name.size() - tail) + suffix;
    }
    return name + suffix;
}

// Charts one folder: status line, caption, then slices for subfolders, free space and own files. S
// counts the whole subtree and B the folder's own files, so S - B is what its subfolders hold.
void TfrmPie::ShowNode(TTreeNode node) {
    if (!node) return;
    TPieTables& t = Tables();
    const int32_t n = static_cast<int32_t>(PieTreeView.NodeData(node));
    const int32_t unlimited = INT32_MAX;
    // A negative limit counts as 0, which puts all the subfolders into the single rest slice.
    const int32_t L = (PieContainer & kLimDirs) ? std::max(0, QtyDirs) : unlimited;
    const int32_t F = (PieContainer & kLimFiles) ? std::max(0, QtyFiles) : unlimited;
    uint64_t S = t.SubtreeBytes(n), B = t.FilesBytes(n);
    const int32_t SC = t.SubtreeFileCount(n), FC = t.FileCount(n);
    // Prepares the sorted child list that GetSortedChild and lstPieChildren are read from below,
    // so it has to run for this node first.
    t.SortChildren(n);
    auto num = [](uint64_t v) { return FormatInt64Thousands(static_cast<int64_t>(v)); };
    if (OnStatus) {
        if (FC > 0)
            OnStatus(FormatLang(Lang(TLang::Pie_D), {num(B), num(FC), num(S), num(SC)}));
        else
            OnStatus(FormatLang(Lang(TLang::Pie_F), {num(S), num(SC)}));
    }
    crtDiskPie.Clear();
    const std::wstring text = PieTreeView.NodeText(node);
    ShowNotice(std::nullopt);
    std::wstring caption = S > 0 ? FormatLang(Lang(TLang::Pie_Stats), {text, num(S)}) : text + L" " + Lang(TLang::Pie_Void);
    // What could not be read below is missing from the sizes and slices.
    if (const int32_t unread = UnreadBelow(node); unread > 0)
        caption += L"\r\n" + FormatLang(Lang(TLang::Pie_UnreadBelow), {num(static_cast<uint64_t>(unread))});
    lblPieCaption.SetCaption(caption);
    const bool root = PieTreeView.ParentNode(node) == nullptr;
    const uint64_t dirsBytes = S - B;  // before the free space joins the totals
    const uint64_t filesBytes = B;
    if (root && FFree > 0) {
        // Free space joins both totals, as its slice appears in each of the three modes. It
        // belongs to the drive, so just the root gets it.
        B += FFree;
        S += FFree;
    }
    // Stored before the first slice, since MakeSliceLabel computes its percentages from them.
    FShownS = S;
    FShownB = B;
    FShownFree = root ? FFree : 0;
    // The choices are bits, so showing both (3) passes this test and the one for files.
    if (PieContainer & kShowDirs) {
        const int32_t children = static_cast<int32_t>(t.lstPieChildren.Count());
        uint64_t shown = 0;
        TPieNodeItem child{};
        TPieDirItem dir{};
        // Stops at the limit, at the last child, or when a child cannot be read.
        for (int32_t i = 0; i < std::min(L, children) && t.GetSortedChild(i, child, dir); ++i) {
            const uint64_t v = dir.SubtreeBytes;
            shown += v;
            const bool hidden = (dir.Attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
            // The sorted copies keep their node positions in the tables' own node order.
            int32_t pos = dir.NodePos;
            crtDiskPie.AddSlice(static_cast<double>(v), MakeSliceLabel(t.NodeName(pos), v),
                                hidden ? clPieDirHidden : clPieDir);
        }
        if (children > L) {
            // The rest slice is what the single slices left over: folders of 50, 30 and 20 with a
            // limit of 2 leave 100 - 80 = 20. The comparison keeps the unsigned subtraction from
            // wrapping round.
            const uint64_t rest = dirsBytes > shown ? dirsBytes - shown : 0;
            crtDiskPie.AddSlice(static_cast<double>(rest), MakeSliceLabel(Lang(TLang::Pie_Dirs), rest), clPieOtherDirs);
        }
    }
    if (root && FFree > 0)
        crtDiskPie.AddSlice(static_cast<double>(FFree), MakeSliceLabel(Lang(TLang::Pie_Free), FFree), clPieFree);
    if ((PieContainer & kShowFiles) && FC > 0 && filesBytes > 0) {
        uint64_t shown = 0;
        int32_t i = 0;
        // Follows the chain of files until a negative index, the limit or the file count ends it,
        // in the order the tables give.
        for (int32_t f = t.FirstFile(n); f >= 0 && i < std::min(F, FC); f = t.FileNext(f), ++i) {
            const uint64_t v = t.FileSize(f);
            shown += v;
            const bool hidden = (t.FileAttributes(f) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
            crtDiskPie.AddSlice(static_cast<double>(v), MakeSliceLabel(t.FileName(f), v),
                                hidden ? clPieFilesHidden : clPieFiles);
        }
        if (FC > F) {
            // Uses the files' bytes from before the free space was added, or the rest slice would
            // count the free space again.
            const uint64_t rest = filesBytes > shown ? filesBytes - shown : 0;
            crtDiskPie.AddSlice(static_cast<double>(rest), MakeSliceLabel(Lang(TLang::Pie_Files), rest), clPieOtherFiles);
        }
    }
}

// The dialog works on a copy, so cancelling leaves the setting as it was. A new colour needs the
// slices rebuilt, because they were given theirs when added.
void TfrmPie::ChooseColor(int32_t& color) {
    TColor c = color;
    if (!Dialogs().ColorDlg(ParentForm() ? ParentForm()->Handle() : nullptr, c)) return;
    color = c;
    ShowSelected();
}

// Runs a shell verb on the selected folder and reports a failure through OnShellError, if that is
// set.
void TfrmPie::ShellVerb(const wchar_t* verb, bool itemList) {
    TTreeNode node = PieTreeView.Selected();
    if (!node || PieTreeView.NodeCount() == 0) return;
    const std::wstring path = NodePath(node);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The "properties" verb needs this flag, as the shell offers it through the item's context
    // menu.
    info.fMask = itemList ? SEE_MASK_INVOKEIDLIST : 0;
    info.hwnd = ParentForm() ? ParentForm()->Handle() : nullptr;
    info.lpVerb = verb;
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!CallShellExecuteEx(info) && OnShellError) OnShellError(GetLastError(), path);
}

// Opens the folder dialog at the path in the box and writes the choice back in display case;
// cancelling changes nothing.
void TfrmPie::BrowseFolder() {
    std::wstring path = ExpandEnvText(Trimmed(cmbPath.Text()));
    if (!Dialogs().BrowseFolder(ParentForm() ? ParentForm()->Handle() : nullptr, Lang(TLang::v113_ScanFolder), path))
        return;
    if (path.empty()) return;
    // With a closing backslash, every part found by the loop ends in one.
    if (path.back() != L'\\') path += L'\\';
    // Each component, with its backslash, in display case.
    std::wstring shown;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find(L'\\', start);
        // The end lies just past the backslash: "c:\windows\" splits into "c:\" and "windows\".
        end = end == std::wstring::npos ? path.size() : end + 1;
        std::wstring part = path.substr(start, end - start);
        // The backslash is taken off for the case lookup and put back after it. A part that is
        // just a backslash, as at the start of a network path, is passed whole, so no empty name
        // is looked up.
        shown += part.size() > 1 && part.back() == L'\\' ? DisplayCase(part.substr(0, part.size() - 1)) + L"\\"
                                                        : DisplayCase(part);
        start = end;
    }
    cmbPath.SetText(shown);
    RefreshGoButton();
}
