/*
 * Runs the program from start to end on one thread, with ProgramMain calling the rest in order. It
 * starts the prefetches, OLE and the hidden owner window, then walks the table of
 * WindowCreationOrder, whose first entry builds the main window and fills DialogEnv. Nearly all
 * other entries only register a maker, which creates a dialog and hands it pointers or callbacks
 * into shared state. After the message loop EndProgram takes things down in reverse: windows,
 * environment, OLE. The global form_Main is the link between the parts: FormCreate sets it and the
 * main window's destructor clears it.
 */
#include "app/ZANT_Program.h"

#include "app/ZANT_form_Main.h"
#include "app/ZANT_form_Options.h"
#include "app/ZANT_form_Splash.h"
#include "app/ZANT_unit_ApplyLanguage.h"
#include "app/ZANT_form_test.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Drives.h"
#include "base/BKM_unit_Thread.h"
#include "controls/BKMTree.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "dialogs/ZANT_form_About.h"
#include "dialogs/ZANT_form_AddOpenWith.h"
#include "dialogs/ZANT_form_AskAction.h"
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_form_EditPair.h"
#include "dialogs/ZANT_form_FileFilter.h"
#include "dialogs/ZANT_form_FilterPreview.h"
#include "dialogs/ZANT_form_FilterTree.h"
#include "dialogs/ZANT_form_FolderFilters.h"
#include "dialogs/ZANT_form_FolderTree.h"
#include "dialogs/ZANT_form_Info.h"
#include "dialogs/ZANT_form_LogViewer.h"
#include "dialogs/ZANT_form_NewTitle.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_OrganizeFavorites.h"
#include "dialogs/ZANT_form_PairsList.h"
#include "dialogs/ZANT_form_RefreshCompare.h"
#include "dialogs/ZANT_form_RemoveEmpty.h"
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"
#include "dialogs/ZANT_form_Report.h"
#include "dialogs/ZANT_form_ReportProgress.h"
#include "dialogs/ZANT_form_SaveFilter.h"
#include "dialogs/ZANT_form_SaveGroup.h"
#include "dialogs/ZANT_form_SetFolder.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "dialogs/ZANT_form_ToolCustom.h"
#include "dialogs/ZANT_form_Variables.h"
#include "dialogs/ZANT_form_ViewDirMask.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_ImgList.h"

#include <objbase.h>
#include <shlobj.h>
#include <ole2.h>

#include <exception>
#include <map>
#include <memory>

// ProgramMain raises it before the splash. FormCreate lowers it just before it passes both trees'
// selections to TreeViewChange and calls UpdateActions, so that those calls take effect.
bool StartingUp = false;
const wchar_t* const ApplicationTitle = L"Brockmyr ZANT 2018";

namespace {

// Owns the main window. The code elsewhere uses the plain pointer form_Main, which is set only
// inside FormCreate, so between construction and FormCreate the object exists here while form_Main
// is still null.
std::unique_ptr<Tform_Main> GMain;
std::unique_ptr<Tform_test> GTest;

// What the dialogs take from the program: its fonts, colours, icons and settings words, and the
// main window's title, taskbar button and places; bound once the main window has made them.
void BindDialogEnv() {
    // The fonts and check containers are handed over by address, so a later change to them is seen
    // without binding again.
    DialogEnv.UIFont = &MenuFont;
    DialogEnv.LeftColumnsFont = &LeftColumnsFont;
    DialogEnv.RightColumnsFont = &RightColumnsFont;
    DialogEnv.FocusTextColor = FocusTextColor;
    DialogEnv.FocusBackColor = FocusBackColor;
    DialogEnv.StyleButton = SetButtonFont;
    DialogEnv.ConfirmationsContainer = &ConfirmationsContainer;
    DialogEnv.GeneralCheckContainer = &GeneralCheckContainer;
    // ---- icons: made on first use and kept for the process, as the dialogs are.
    // Of the window icons' size: the large images when the system's small icons are above 24.
    DialogEnv.ActionIcon = [](const std::wstring& name) -> HICON {
        // The size is part of the key, so a change of SmallIconSize while the program runs gets
        // its own icon instead of the cached one of the other size. With 24 the icon comes from
        // the 16-pixel strip, with 25 from the 32-pixel one.
        static std::map<std::pair<bool, std::wstring>, TIconHandle> icons;
        const bool large = SmallIconSize > 24;
        // Indexing adds an empty entry for a new name. When no action has that name, or the action
        // has no image, the entry stays empty and the next call looks again, so an early miss is
        // not remembered as final.
        TIconHandle& icon = icons[{large, name}];
        if (!icon && form_Main)
            if (TAction* a = form_Main->ActionList.Find(name); a && a->ImageIndex() >= 0)
                icon.Reset(form_Main->LoadedImages(large ? form_Main->MImageList32 : form_Main->MImageList)
                               .GetIcon(a->ImageIndex()));
        return icon.Get();
    };
    // At the icon size in use.
    DialogEnv.ImageIcon = [](int index) -> HICON {
        static std::map<std::pair<bool, int>, TIconHandle> icons;
        // Left before the map is touched, so a negative index or a missing main window adds no
        // entry.
        if (!form_Main || index < 0) return nullptr;
        // Keyed by the size in use as well as by the index: after a switch between small and large
        // icons the same index yields the other strip's picture, and both icons stay cached.
        TIconHandle& icon = icons[{SmallIconsUsed, index}];
        if (!icon)
            icon.Reset(form_Main->LoadedImages(SmallIconsUsed ? form_Main->MImageList : form_Main->MImageList32)
                           .GetIcon(index));
        return icon.Get();
    };
    // Used without a null test: FormCreate must have run, since it sets form_Main and makes
    // SGBasket through CreateRuntimeControls.
    DialogEnv.BasketGrid = form_Main->SGBasket;
    // ---- the main window's title, taskbar button and place
    DialogEnv.SetApplicationTitle = [](const std::wstring& text) {
        if (form_Main) form_Main->ShowProgramTitle(text);
    };
    DialogEnv.ShowTaskbarButton = [](bool show) {
        if (form_Main && form_Main->HandleAllocated()) form_Main->ShowTaskbarButton(show);
    };
    DialogEnv.MinimizeApplication = [] {
        if (form_Main && form_Main->HandleAllocated()) ShowWindow(form_Main->Handle(), SW_MINIMIZE);
    };
    // Just below the path bar above the left tree.
    DialogEnv.ProgressWindowTop = [] {
        // Needs a living main window, unlike the callbacks above, which do nothing without one.
        Tform_Main& m = *form_Main;
        RECT r{};
        GetWindowRect(m.Handle(), &r);
        // Height less ClientHeight is what the window's frame and title take. With the window's
        // top at 100, a height of 640, a client height of 600, bars of 28 and 36 and no border
        // width, the result is 100 + 40 + 28 + 36 = 204.
        return static_cast<int>(r.top) + m.Height() - m.ClientHeight() + m.pnlMainControl.Height() +
               m.pnlLpath.Height() - 2 * m.pnlMainControl.BorderWidth();
    };
}

// The file-system layer of the program's jobs, also the one its folder pickers open folders through.
TFileSystem& ProgramFileSystem() { return DoRun && DoRun->FileSystem ? *DoRun->FileSystem : DefaultFileSystem(); }

// Window procedure of the hidden owner window. Only WM_CLOSE is treated specially, and only while
// form_Main is set; before and after that the default handling applies and the hidden window
// itself is destroyed.
LRESULT CALLBACK ApplicationProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Closing the hidden window (a task list's "end task" closes every window of the program) is
    // closing the program: the main window's way, with its saving and the jobs stopped, instead of
    // the default that destroys the windows it owns, the main window among them.
    if (msg == WM_CLOSE && form_Main) {
        form_Main->Close();
        // The message counts as handled, so the hidden window stays even when the main window does
        // not close.
        return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace

HWND ApplicationHandle() {
    static HWND wnd = nullptr;
    // A cached handle is checked because the window can have been destroyed since; in that case a
    // new one is made. Callers should therefore ask for the handle each time rather than keep it.
    if (wnd && IsWindow(wnd)) return wnd;
    WNDCLASSW wc{};
    wc.lpfnWndProc = ApplicationProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TZantApplication";
    // The result is not looked at: when the window is made a second time the class is already
    // registered, the call fails, and the creation below works with the existing class.
    RegisterClassW(&wc);
    // The tool window style keeps it off the taskbar, and without WS_VISIBLE it is never shown by
    // its creation.
    wnd = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, ApplicationTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                          wc.hInstance, nullptr);
    return wnd;
}

// The handle is loaded once and shared by all callers, so none of them may destroy it.
HICON ApplicationIcon() {
    static HICON icon = nullptr;
    if (!icon) icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    return icon;
}

// Cuts after the last backslash: "C:\Apps\zant.exe" gives "C:\Apps\", to which a file name can be
// appended directly, as FormCreate does for the help file. A path without a backslash gives an
// empty string; a forward slash is not taken as a separator.
std::wstring ProgramFolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The table is built at the first call and then shared. Its lambdas capture nothing, which lets
// them convert to the plain function pointers of TWindowEntry, so whatever an entry needs must be
// reachable through globals. The main window has to stay first: later entries use form_Main, and
// the reverse walk then destroys it last.
const std::vector<TWindowEntry>& WindowCreationOrder() {
    static const std::vector<TWindowEntry> order = {
        {L"form_Main",
         [] {
             // GMain takes the window before FormCreate runs, so if FormCreate throws, this
             // entry's Destroy still finds the half-built window and releases it.
             GMain = std::make_unique<Tform_Main>();
             SetMainForm(GMain.get());
             GMain->FormCreate();
             BindDialogEnv();
         },
         [] {
             // Cleared first because DialogEnv holds the basket grid's address, which would dangle
             // once the main window is gone.
             DialogEnv = TDialogEnv();
             GMain.reset();
         }},
        // The dialogs are made when first used (a start makes none of them) and live until the
        // process ends; each is bound as it is made.
        {L"form_About", [] { form_About.SetMaker([] { CreateForm_About(); }); }, [] { form_About.ClearMaker(); }},
        {L"form_CopyTo", [] { form_CopyTo.SetMaker([] {
             Tform_CopyTo* f = CreateForm_CopyTo();
             f->History = &CopyToHistory;
             f->Source.OnPairsList = ShowComparedPairsList;
         }); }, [] { form_CopyTo.ClearMaker(); }},
        {L"form_Report", [] { form_Report.SetMaker([] { form_Main->BindReportDialog(*CreateForm_Report()); }); }, [] { form_Report.ClearMaker(); }},
        {L"form_Information", [] { form_Information.SetMaker([] {
             Tform_Information* f = CreateForm_Information();
             f->LastCompare = &InfoLastCompare;
             // Passed by address since the value is set only when the main window is first shown.
             f->ProgramStarted = &ProgramStartTime;
         }); }, [] { form_Information.ClearMaker(); }},
        {L"form_SetFolder", [] { form_SetFolder.SetMaker([] { CreateForm_SetFolder()->History = &NewDirHistory; }); }, [] { form_SetFolder.ClearMaker(); }},
        {L"form_OrganizeFavorites", [] { form_OrganizeFavorites.SetMaker([] {
             Tform_OrganizeFavorites* f = CreateForm_OrganizeFavorites();
             // A plain pointer taken when the dialog is made; ownership stays with FavoritesList.
             // Replacing the list object later would leave the dialog with the old address.
             f->Favorites = FavoritesList.get();
             f->CheckContainer = &FavoritesCheckContainer;
         }); }, [] { form_OrganizeFavorites.ClearMaker(); }},
        {L"form_NewTitle", [] { form_NewTitle.SetMaker([] { CreateForm_NewTitle(); }); }, [] { form_NewTitle.ClearMaker(); }},
        {L"form_ConfirmCopy", [] { form_ConfirmCopy.SetMaker([] { CreateForm_ConfirmCopy(); }); }, [] { form_ConfirmCopy.ClearMaker(); }},
        {L"form_ConfirmSimple", [] { form_ConfirmSimple.SetMaker([] { CreateForm_ConfirmSimple(); }); }, [] { form_ConfirmSimple.ClearMaker(); }},
        {L"form_FileFilter", [] { form_FileFilter.SetMaker([] {
             Tform_FileFilter* f = CreateForm_FileFilter();
             f->DefinedFilters = &DefinedFileFilters;
             f->IncludeHistory = &IncludeMaskHistory;
             f->ExcludeHistory = &ExcludeMaskHistory;
             f->Images = ActionImagesSmall;
         }); }, [] { form_FileFilter.ClearMaker(); }},
        {L"form_AskForAction", [] { form_AskForAction.SetMaker([] { CreateForm_AskForAction(); }); }, [] { form_AskForAction.ClearMaker(); }},
        {L"form_RefreshCompare", [] { form_RefreshCompare.SetMaker([] { CreateForm_RefreshCompare(); }); }, [] { form_RefreshCompare.ClearMaker(); }},
        {L"form_SaveGroup", [] { form_SaveGroup.SetMaker([] {
             Tform_SaveGroup* f = CreateForm_SaveGroup();
             // A callback rather than a copied list: the captions are collected anew at each call,
             // in the order of DirGroupList, so groups added after the dialog was made are
             // included.
             f->GroupCaptions = [] {
                 std::vector<std::wstring> captions;
                 for (const auto& g : DirGroupList) captions.push_back(g->Caption);
                 return captions;
             };
             // Without a basket object the count is 0.
             f->BasketCount = [] { return Basket ? Basket->Count() : 0; };
         }); }, [] { form_SaveGroup.ClearMaker(); }},
        {L"form_Sync", [] { form_Sync.SetMaker([] { form_Main->BindSyncDialog(*CreateForm_Sync()); }); }, [] { form_Sync.ClearMaker(); }},
        {L"form_SyncPreview", [] { form_SyncPreview.SetMaker([] { form_Main->BindSyncPreview(*CreateForm_SyncPreview()); }); }, [] { form_SyncPreview.ClearMaker(); }},
        {L"form_ComparedPairs", [] { form_ComparedPairs.SetMaker([] { CreateForm_ComparedPairs()->ScanSet = ScanSet.get(); }); }, [] { form_ComparedPairs.ClearMaker(); }},
        {L"form_OperationProgress", [] { form_OperationProgress.SetMaker([] { CreateForm_OperationProgress(); }); }, [] { form_OperationProgress.ClearMaker(); }},
        {L"form_ChangeAttr", [] { form_ChangeAttr.SetMaker([] {
             Tform_ChangeAttr* f = CreateForm_ChangeAttr();
             f->Target = ChangeAttrSet.get();
             f->Source.OnPairsList = ShowComparedPairsList;
         }); }, [] { form_ChangeAttr.ClearMaker(); }},
        {L"form_FilterPreview", [] { form_FilterPreview.SetMaker([] { CreateForm_FilterPreview()->Filter = TableFileFilter.get(); }); }, [] { form_FilterPreview.ClearMaker(); }},
        {L"form_EditPair", [] { form_EditPair.SetMaker([] {
             Tform_EditPair* f = CreateForm_EditPair();
             f->Basket = Basket.get();
             f->LeftHistory = &PairsLeftHistory;
             f->RightHistory = &PairsRightHistory;
         }); }, [] { form_EditPair.ClearMaker(); }},
        {L"form_FolderFilters", [] { form_FolderFilters.SetMaker([] {
             Tform_FolderFilters* f = CreateForm_FolderFilters();
             f->DefinedFilters = &DefinedFolderFilters;
             f->Images = ActionImagesSmall;
         }); }, [] { form_FolderFilters.ClearMaker(); }},
        {L"form_ViewDirPatterns", [] { form_ViewDirPatterns.SetMaker([] { CreateForm_ViewDirPatterns(); }); }, [] { form_ViewDirPatterns.ClearMaker(); }},
        {L"form_FolderTree", [] { form_FolderTree.SetMaker([] { CreateForm_FolderTree()->FileSystem = ProgramFileSystem; }); }, [] { form_FolderTree.ClearMaker(); }},
        {L"form_RemoveEmpty", [] { form_RemoveEmpty.SetMaker([] { CreateForm_RemoveEmpty()->History = &RemoveEmptyHistory; }); }, [] { form_RemoveEmpty.ClearMaker(); }},
        {L"form_FilterTree", [] { form_FilterTree.SetMaker([] { CreateForm_FilterTree()->FileSystem = ProgramFileSystem; }); }, [] { form_FilterTree.ClearMaker(); }},
        {L"form_RemoveEmpty_Progress", [] { form_RemoveEmpty_Progress.SetMaker([] { CreateForm_RemoveEmpty_Progress()->Settings = RemoveEmpty.get(); }); }, [] { form_RemoveEmpty_Progress.ClearMaker(); }},
        {L"form_SaveFilter", [] { form_SaveFilter.SetMaker([] {
             Tform_SaveFilter* f = CreateForm_SaveFilter();
             f->FileFilters = &DefinedFileFilters;
             f->FolderFilters = &DefinedFolderFilters;
         }); }, [] { form_SaveFilter.ClearMaker(); }},
        // ---- toolbar customiser
        {L"form_ToolCustom", [] { form_ToolCustom.SetMaker([] { CreateForm_ToolCustom()->ToolImages = [] { return SmallIconsUsed ? ActionImagesSmall : ActionImagesLarge; }; }); }, [] { form_ToolCustom.ClearMaker(); }},
        {L"form_AddOpenWith", [] { form_AddOpenWith.SetMaker([] {
             Tform_AddOpenWith* f = CreateForm_AddOpenWith();
             // Asked at each call, unlike the pointers other makers store once, so the dialog
             // follows OpenWith if the object behind it is replaced.
             f->List = [] { return OpenWith.get(); };
             f->SessionEnding = &SessionEnding;
         }); }, [] { form_AddOpenWith.ClearMaker(); }},
        {L"form_Variables", [] { form_Variables.SetMaker([] { CreateForm_Variables()->Placement = &VariablesFormPlacement; }); }, [] { form_Variables.ClearMaker(); }},
        {L"form_OperationInfo", [] { form_OperationInfo.SetMaker([] { CreateForm_OperationInfo(); }); }, [] { form_OperationInfo.ClearMaker(); }},
        {L"form_LogViewer", [] { form_LogViewer.SetMaker([] {
             Tform_LogViewer* f = CreateForm_LogViewer();
             f->History = &LogFileHistory;
             f->SearchHistory = &LogSearchHistory;
             f->UTF8 = &LogViewerUTF8;
             f->Placement = &LogViewerFormPlacement;
         }); }, [] { form_LogViewer.ClearMaker(); }},
        // ---- options and language
        {L"form_Options",
         [] {
             // This entry creates its window during the start itself instead of registering a
             // maker. Its Destroy only withdraws the language applier.
             SetLanguageApplier(ApplyLanguage);
             Tform_Options* f = CreateForm_Options();
             // FormCreate fills ProgramPath when it is empty, which is one more reason for the
             // main window to come earlier in the table.
             if (form_Main) f->ProgramPath = form_Main->ProgramPath;
             f->ApplyToProgram = [] {
                 if (form_Main) form_Main->ApplyOptions();
             };
         },
         [] { SetLanguageApplier(nullptr); }},
        {L"form_ReportProgress", [] { form_ReportProgress.SetMaker([] { form_Main->BindReportProgress(*CreateForm_ReportProgress()); }); }, [] { form_ReportProgress.ClearMaker(); }},
        {L"form_test", [] { GTest = std::make_unique<Tform_test>(); }, [] { GTest.reset(); }},
    };
    return order;
}

// Exceptions pass straight to the caller and WindowCreationProbe is not called;
// StartProgramWindows is the variant that handles both.
void CreateProgramWindows() {
    for (const TWindowEntry& w : WindowCreationOrder()) w.Create();
}

std::function<void(const std::wstring& global)> WindowCreationProbe;

bool StartProgramWindows() {
    // Declared outside the try block so that the failure text can still name the window being
    // made.
    std::wstring making;
    std::wstring what;
    try {
        for (const TWindowEntry& w : WindowCreationOrder()) {
            // Noted before the probe and the creation, so a throw from either is reported under
            // the right name.
            making = w.Global;
            if (WindowCreationProbe) WindowCreationProbe(making);
            w.Create();
        }
        return true;
    } catch (const std::exception& e) {
        what = Utf8ToWide(e.what());
    } catch (...) {
        what = L"unknown exception";
    }
    // The main window sets the error log's place; it may not have come that far.
    if (CrashLogPath().empty()) {
        // Reached when the failure came before FormCreate set the path, which it does only after
        // InitEnvironment. Without a place for the log the entry below would have nowhere to go.
        SetCrashLogPath(CrashLogFileName(), GetSpecialFolderPath(CSIDL_PERSONAL), ModuleFolder());
    }
    const std::wstring failure = L"making " + making + L" failed: " + what;
    LogException(L"Start: " + failure);
    // Taken away before the message box opens, so that the splash does not stand beside the error.
    FreeSplash();
    ShowMessageBox(nullptr,
                   L"The program could not start: " + failure + L"\r\n\r\nThe error log: " + CrashLogPath(),
                   ApplicationTitle, MB_OK | MB_ICONERROR);
    // Runs the Destroy of every entry, including those the start never reached, so each Destroy
    // must cope with a window that was not made.
    DestroyProgramWindows();
    return false;
}

void DestroyProgramWindows() {
    const auto& order = WindowCreationOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) it->Destroy();
}

// Returns 1 when the windows could not be made, otherwise the message loop's result, or 0 if there
// is no main window to run the loop for.
int ProgramMain() {
    // The splash and the small tool images are decoded meanwhile, on a thread of their own.
    PrefetchResourcePictures(GetModuleHandleW(nullptr), {L"SPLASH", L"STRIP16", L"STRIP16H", L"STRIP16D"});
    // The trees' icons, looked up while the windows are made: first of all, since the shell's
    // image list takes long to set up and the main window needs it soon.
    std::vector<std::wstring> roots;
    DWORD rootsCode = 0;
    // If the drives cannot be listed the start simply goes on without the icon prefetch; the error
    // code is not used.
    if (DriveQuery().LogicalDrives(roots, rootsCode)) StartRootIconPrefetch(roots);
    // The folder picker and the shell interfaces need COM and OLE on this thread.
    HRESULT ole = OleInitialize(nullptr);
    // Set before any of the program's windows is made, so that exceptions during their creation
    // messages reach the log too.
    SetWindowExceptionHook([](const std::wstring& text) { LogException(text); });
    InitControls();
    // The workers hand their progress and questions to this thread.
    InitMainThreadSync();
    // This first call of ApplicationHandle creates the hidden window, ahead of the splash and the
    // program's windows.
    SetWindowTextW(ApplicationHandle(), ApplicationTitle);
    StartingUp = true;
    ShowSplash();
    const bool started = StartProgramWindows();
    int code = started ? 0 : 1;
    if (started && form_Main) {
        form_Main->ShowAtStart();
        // Ended once the main window is shown. The call after the loop also covers a failed start,
        // which never gets here, so on a normal run it is made twice.
        EndResourcePicturePrefetch();
        HWND main = form_Main->Handle();
        // Both callbacks test form_Main at each call, because the destructor sets it to null.
        code = RunMessageLoop(main, [] { return form_Main ? form_Main->Accelerators() : nullptr; }, [] {
            if (form_Main) form_Main->UpdateActions();
        });
    }
    EndResourcePicturePrefetch();
    FreeSplash();
    // SUCCEEDED also accepts S_FALSE, which OleInitialize returns when OLE was already initialised
    // on this thread; that call must be balanced as well, while a failed one must not be.
    EndProgram(started, SUCCEEDED(ole));
    return code;
}

void EndProgram(bool windowsMade, bool oleStarted) {
    // Skipped after a failed start, where StartProgramWindows has already run the destruction. The
    // windows go before DoneEnvironment because the main window works with the environment until
    // its end.
    if (windowsMade) DestroyProgramWindows();
    EndRootIconPrefetch();
    // The shared objects hold shell interfaces: they go while COM still runs.
    DoneEnvironment();
    if (oleStarted) OleUninitialize();
}
