/*
 * Checks how the program's settings file, zant.ini, is loaded into the environment's global
 * variables and saved back, using real files in a temporary folder. A test hands text to the
 * fixture, which writes it as the data file, resets the environment and loads it; the test then
 * compares the globals, usually flattened to short strings, and often saves and reads the file
 * again. Because the environment, the hooks and the write function are process-wide, the reset
 * must come before each load and any replaced function must be put back. Other tests cover failing
 * saves, damaged files, huge counts, and the choice of folders for settings and logs.
 */
#include "app/ZANT_unit_Environment.h"

#include "base/BKM_unit_Ini.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <new>
#include <sstream>

namespace {

// Ends every line with CR LF, the last one included, because the result is compared byte for byte
// with a saved file. An empty string in the list becomes a blank line, which is how the sections
// are kept apart.
std::string Join(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) {
        s += l;
        s += "\r\n";
    }
    return s;
}

// The search goes on behind the text just inserted, so a replacement that itself contains the
// searched text does not loop. The searched text must not be empty, since an empty string is found
// at every position.
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) s.replace(at, what.size(), with);
}

std::string Narrow(const std::wstring& w) { return WideToUtf8(w); }

// A program folder and a local application data folder of the test's own.
class Settings : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so files left by one test are not seen by
    // the next.
    TTempDir FDir{L"settings"};

    std::wstring Program() const { return FDir / L"prog\\zant.exe"; }
    // Both folder methods return a trailing backslash: file names are appended directly, and the
    // tests compare the results literally with SettingsFolder and LogFolderInUse.
    std::wstring ProgramFolder() const { return FDir / L"prog\\"; }
    // Has to lie below the LocalAppDataFolder that Fresh sets. The load and the save work out the
    // rest of the path themselves, so a change of the folder names there must be repeated here.
    std::wstring DataFolder() const { return FDir / L"appdata\\Brockmyr\\ZANT\\"; }
    std::wstring DataFile() const { return DataFolder() + L"zant.ini"; }

    // Only the program folder is made. The data folder is left out on purpose of the set-up, so
    // that a test can begin with no data file and see the program folder used instead.
    void SetUp() override {
        DWORD code = 0;
        ForceFolders(ProgramFolder(), code);
        Fresh();
    }
    // Undoes the replacements of process-wide functions. It belongs here and not only in the
    // tests, because a failed ASSERT leaves the test body early while TearDown still runs; a
    // failing write or a throwing probe would otherwise reach the following tests.
    void TearDown() override {
        TBKMIni::WriteFileFn = &::WriteFile;
        SettingsSectionProbe = nullptr;
        SettingsHooks = {};
    }

    // A new environment whose shell folders are the test's.
    void Fresh() {
        // The two folders are assigned after the initialisation so that they replace whatever it
        // put there; the other way round a test could read or write the real user's settings.
        // SettingsHooks are not reset here, and the hook test relies on that when it sets them
        // before LoadText.
        InitEnvironment();
        LocalAppDataFolder = FDir / L"appdata";
        MyDocumentsFolder = FDir / L"docs";
    }
    // The order matters: the file must exist before the load, and the environment must be new so
    // that a key absent from the text shows its default and not the value of the previous load. An
    // ASSERT that fails here only leaves this function, not the calling test.
    void LoadText(const std::string& text) {
        ASSERT_TRUE(WriteTestFile(DataFile(), text));
        Fresh();
        LoadSettings(Program());
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. It reads the
    // data folder's file, so it only suits tests whose save goes there; after a failed read the
    // comparison in the caller reports the difference.
    std::string SavedText() {
        EXPECT_TRUE(SaveSettings(Program()));
        std::string s;
        EXPECT_TRUE(ReadTestFile(DataFile(), s));
        return s;
    }
};

// Gives an empty string when the path yields no item list, so the caller can tell this apart and
// stop.
std::string PidlTextOf(const std::wstring& path) {
    TPidl p = PathToPidl(path);
    return p ? PidlToText(p.Get()) : std::string();
}

// Every section and key, each with a value other than its default, in the order a save writes
// them: loaded and saved again it must come back byte for byte.
std::string FullFile() {
    // $PIDL$ and $DIR$ are filled in by the test, since their text depends on the machine and the
    // run. Two values hang together: MaxHistoryItems is written from HistoryCount, so both must
    // stay 5. The plain histories hold at most 5 entries, or the load would cut them and the round
    // trip would differ. The folder masks stand in sorted order because the filter hands them back
    // sorted.
    return Join({
        "[MainForm]",
        "b_Main_moved=1", "b_Main_Primary=0", "w_Main_Num=1", "w_Main_State=3", "w_Main_Top=11",
        "w_Main_Left=12", "w_Main_Width=800", "w_Main_Height=600",
        "b_Variables_moved=1", "b_Variables_Main=0", "w_Variables_Num=2", "w_Variables_State=3",
        "w_Variables_Top=21", "w_Variables_Left=22", "w_Variables_Width=300", "w_Variables_Height=200",
        "b_LogViewer_moved=1", "b_LogViewer_Main=0", "w_LogViewer_Num=3", "w_LogViewer_State=3",
        "w_LogViewer_Top=31", "w_LogViewer_Left=32", "w_LogViewer_Width=500", "w_LogViewer_Height=400",
        "VerticalPercentSplitter=600", "HorizontalPercentSplitter=450", "BasketVertPercentSplitter=250",
        "BasketHorzPercentSplitter=350", "NavigatorVertPercentSplit=700", "PieTreeSize=400",
        "",
        "[General]",
        "SyncFormContainer=99", "CustomSyncContainer=1234", "MiscCheckContainer=60",
        "GeneralCheckContainer=28", "HistoryCount=5",
        "",
        "[Layout]",
        "LayoutCheckContainer=1935", "LastLeftDir=C:\\windows\\", "LastLeftPIDL=$PIDL$",
        "LastRightDir=C:\\users\\", "LastRightPIDL=$PIDL$", "layoutMode=3",
        "",
        "[Trees]",
        "TreesCheckContainer=15",
        "LeftTreeFontName=Courier New", "LeftTreeFontSize=12", "LeftTreeFontColor=255", "LeftTreeFontStyle=6",
        "RightTreeFontName=Times New Roman", "RightTreeFontSize=14", "RightTreeFontColor=65280",
        "RightTreeFontStyle=9",
        "",
        "[tlbTreesSection]",
        "ShowLabels=0", "ButtonCount=3", "Button_1=9", "Button_2=0", "Button_3=10",
        "",
        "[tlbCompareSection]",
        "ShowLabels=0", "ButtonCount=2", "Button_1=28", "Button_2=29",
        "",
        "[tlbBasketSection]",
        "ShowLabels=1", "ButtonCount=1", "Button_1=54",
        "",
        "[LogSettingsSection]",
        "bUTF8=1", "LogFull_bUse=0", "LogFull_bCreateNew=1", "LogFull_bOverwrite=1", "LogFull_MaxSize=2000",
        "LogError_bUse=0", "LogError_bCreateNew=1", "LogError_bOverwrite=1", "LogError_MaxSize=3000",
        "LogFolder=$DIR$logs\\", "LogListCount=2", "Logpath_1=C:\\logs1\\", "Logpath_2=C:\\logs2\\",
        "",
        "[LogHistory]",
        "LogHistoryCount=2", "Logfile_1=C:\\logs1\\a.log", "Logfile_2=C:\\logs1\\b.log",
        "SearchListCount=2", "Search_1=copy", "Search_2=delete",
        "",
        "[FileFilter]",
        "FLT_Include=*.txt;*.doc", "FLT_Exclude=~*.*", "FLT_bUseExclude=1", "FLT_bUseDate=1",
        "FLT_bUseSize=1", "FLT_bUseAttr=1", "FLT_DateTimeA=43766.5", "FLT_DateTimeB=43767.25",
        "FLT_DatePos=2", "FLT_SizeA=10", "FLT_SizeB=20", "FLT_SizeDegreeA=1", "FLT_SizeDegreeB=2",
        "FLT_SizePos=3", "FLT_Attr_IncMask=1", "FLT_Attr_ExcMask=2",
        "",
        "[OpenWithSection]",
        "OpenWithCount=2",
        "Desc_1=Diff", "App_1=C:\\tools\\diff.exe", "Param_1=%PFL %PFR", "Short_1=16465",
        "Desc_2=View", "App_2=C:\\tools\\view.exe", "Param_2=%PFS", "Short_2=0",
        "",
        "[Compare]",
        "CompareCheckContainer=1023", "RecompareCheckContainer=2", "ComparisonRules=255",
        "LeftColumnsFontName=Arial", "LeftColumnsFontSize=9", "LeftColumnsFontColor=128",
        "LeftColumnsFontStyle=2",
        "RightColumnsFontName=Verdana", "RightColumnsFontSize=12", "RightColumnsFontColor=8421376",
        "RightColumnsFontStyle=4",
        "SortBy=50", "TimezoneContainer=5",
        // more than HistoryCount: folder exclusions are configuration, never cut
        "DirectoryPatternCount=7", "Pattern_1=\\.git\\", "Pattern_2=\\.svn\\", "Pattern_3=\\bin\\",
        "Pattern_4=\\obj\\", "Pattern_5=\\tmp\\", "Pattern_6=\\cache\\", "Pattern_7=\\node_modules\\",
        "",
        "[ShadowGridFlags]",
        "ShadowGridFlag=95", "VisibilityFilterIndex=21", "CntVisibilityFilterIndex=122",
        "",
        "[Piecharter]",
        "PieContainer=995", "NameDelimiter=..", "QtyDirs=9", "QtyFiles=8", "LabelLength=20", "LabelPos=5",
        "LabelFontName=Tahoma", "LabelFontSize=9", "LabelFontColor=255", "LabelFontStyle=1",
        "clPieDir=1", "clPieDirHidden=2", "clPieFiles=3", "clPieFilesHidden=4", "clPieFree=5",
        "clPieOtherDirs=6", "clPieOtherFiles=7",
        "",
        "[Language]",
        "bLangUTF8=0", "LangBrowsePath=C:\\lang\\", "CurrentLangPath=C:\\lang\\german.lng",
        "",
        "[H_LangDirSection]",
        "H_LangDirCount=2", "Path_1=C:\\lang\\", "Path_2=D:\\lang\\",
        "",
        "[Confirmations]",
        "ConfirmationsContainer=255",
        "",
        "[RemoveEmptySection]",
        "MainFolder=%TEMP%\\clean", "bSubFolders=0", "bAllowRemoveH=1", "bAllowRemoveS=1", "bStoreLog=0",
        "b_sync_L=1", "b_sync_R=1", "b_sync_S=1", "b_sync_EL=1", "b_sync_ER=1",
        // masks as the user wrote them: more than HistoryCount and a duplicate
        "IncludeListCount=7", "Include1=a*", "Include2=b*", "Include3=c*", "Include4=d*", "Include5=e*",
        "Include6=f*", "Include7=A*",
        "ExcludeListCount=1", "Exclude1=tmp*",
        "RemoveHistoryCount=2", "HistoryLine1=C:\\a\\", "HistoryLine2=C:\\b\\",
        "",
        "[PieHistory]",
        "PieHistoryCount=1", "Dir_1=C:\\",
        "",
        "[Report]",
        "ReportHeaderContainer=1039", "ReportCompareContainer=1", "ReportGridFlags=511", "ReportSortBy=35",
        "HeaderFontName=Georgia", "HeaderFontSize=12", "HeaderFontColor=1", "HeaderBgColor=2",
        "HeaderFontStyle=3",
        "DirectoriesFontName=Verdana", "DirectoriesFontSize=9", "DirectoriesFontColor=4",
        "DirectoriesBgColor=5", "DirectoriesFontStyle=6",
        "FilesLFontName=Tahoma", "FilesLFontSize=14", "FilesLFontColor=7", "FilesLBgColor=8",
        "FilesLFontStyle=0",
        "FilesRFontName=Courier New", "FilesRFontSize=9", "FilesRFontColor=9", "FilesRBgColor=10",
        "FilesRFontStyle=8",
        "EqualFilesFontName=Times New Roman", "EqualFilesFontSize=12", "EqualFilesFontColor=11",
        "EqualFilesBgColor=12", "EqualFilesFontStyle=15",
        "",
        "[ReportPathHistorySection]",
        "ReportPathHistoryCount=1", "Path_1=C:\\reports\\",
        "",
        "[ReportNameHistorySection]",
        "ReportNameHistoryCount=1", "Name_1=report.html",
        "",
        "[FilterSection]",
        "MaxHistoryItems=5", "DefinedFileCount=2", "DefinedFolderCount=1",
        "",
        "[DefFileFilter_1]",
        "FilterName=Texts", "FLT_Include=*.txt", "FLT_Exclude=a*", "FLT_bUseExclude=1", "FLT_bUseDate=0",
        "FLT_bUseSize=1", "FLT_bUseAttr=0", "FLT_DateTimeA=40000.5", "FLT_DateTimeB=40001.5",
        "FLT_DatePos=1", "FLT_SizeA=1", "FLT_SizeB=2", "FLT_SizeDegreeA=3", "FLT_SizeDegreeB=2",
        "FLT_SizePos=1", "FLT_Attr_IncMask=32", "FLT_Attr_ExcMask=4",
        "",
        "[DefFileFilter_2]",
        "FilterName=Images", "FLT_Include=*.png", "FLT_Exclude=", "FLT_bUseExclude=0", "FLT_bUseDate=1",
        "FLT_bUseSize=0", "FLT_bUseAttr=1", "FLT_DateTimeA=41000.75", "FLT_DateTimeB=41001.75",
        "FLT_DatePos=3", "FLT_SizeA=5", "FLT_SizeB=6", "FLT_SizeDegreeA=0", "FLT_SizeDegreeB=1",
        "FLT_SizePos=2", "FLT_Attr_IncMask=2", "FLT_Attr_ExcMask=1",
        "",
        "[DefFolderFilter_1]",
        // more masks than HistoryCount, in the order the filter keeps them
        "FilterName=Sources", "FolderFilterCount=7", "FolderFilter_1=\\a\\", "FolderFilter_2=\\b\\",
        "FolderFilter_3=\\c\\", "FolderFilter_4=\\d\\", "FolderFilter_5=\\e\\", "FolderFilter_6=\\f\\",
        "FolderFilter_7=\\g\\",
        "",
        "[FileFilterIncHistory]",
        "FileFilterCount=2", "FileFilter_1=*.txt", "FileFilter_2=*.doc;*.rtf",
        "",
        "[FileFilterExcHistory]",
        "FileFilterCount=1", "FileFilter_1=~*.*",
        "",
        "[Favorites]",
        "FavoritesCheckContainer=2", "FavoritesCount=2",
        "DisplayName1=Windows", "Path1=C:\\windows\\", "PIDL1=$PIDL$",
        "DisplayName2=Users", "Path2=C:\\users\\", "PIDL2=",
        "FavoritesPairCount=1",
        "PairDisplayName1=Both", "PairPathLeft1=C:\\a\\", "PairPIDLLeft1=$PIDL$", "PairPathRight1=C:\\b\\",
        "PairPIDLRight1=$PIDL$",
        "",
        "[CreateDirHistory]",
        "CreateDirCount=1", "Folder_1=New folder",
        "",
        "[CopyHistory]",
        "CopyHistoryCount=2", "Path_1=C:\\copy1\\", "Path_2=C:\\copy2\\",
        "",
        "[PairsLHistory]",
        "FolderListCount=1", "Folder_1=C:\\left\\",
        "",
        "[PairsRHistory]",
        "FolderListCount=1", "Folder_1=C:\\right\\",
        "",
        "[BasketPairs]",
        "BasketContainer=3", "BasketPairsCount=2",
        "L_Path1=C:\\a\\", "R_Path1=C:\\b\\", "SeekSubdir1=1",
        "L_Path2=%TEMP%\\x", "R_Path2=C:\\y", "SeekSubdir2=0",
        "",
        "[DirGroups]",
        "DirGroupsCount=2",
        "CaptionTask1=Work", "DirGroupCount1=2",
        "L_Path1_1=C:\\w1\\", "R_Path1_1=D:\\w1\\", "SeekSubdir1_1=1",
        "L_Path1_2=C:\\w2\\", "R_Path1_2=D:\\w2\\", "SeekSubdir1_2=0",
        "CaptionTask2=Empty", "DirGroupCount2=0",
    });
}

// Puts the bar after each item instead of between items, so an empty list gives an empty string
// while a list with one empty item gives a single bar.
std::wstring ListText(const TStringList& list) {
    std::wstring s;
    for (const std::wstring& i : list) s += i + L"|";
    return s;
}

// Lays a font out as name, size, colour and style number, for example "Courier New/12/255/6",
// where the 6 is the LeftTreeFontStyle of the file.
std::wstring FontText(const TFont& f) {
    return f.Name() + L"/" + std::to_wstring(f.Size()) + L"/" + std::to_wstring(f.Color()) + L"/" +
           std::to_wstring(FontStyleToInt(f.Style()));
}

// The two flags are written without a separator. "10/1/3/11/12/800/600" therefore reads: moved,
// not on the main monitor, monitor 1, state 3, top 11, left 12, 800 wide and 600 high.
std::wstring PlacementText(const TFormPlacement& p) {
    std::wstringstream s;
    s << p.Moved << p.OnMainMonitor << L"/" << p.MonitorNum << L"/" << p.State << L"/" << p.Top << L"/" << p.Left
      << L"/" << p.Width << L"/" << p.Height;
    return s.str();
}

// Shows what a packed sort word was taken apart into. The low part is the column, 16 stands for
// the right side and 32 for descending: 50 is 2 + 16 + 32 and gives "2RD", 35 is 3 + 32 and gives
// "3LD", and a plain 2 gives "2LA".
std::wstring SortText(const TTableSort& s) {
    return std::to_wstring(s.Column) + (s.LeftSide ? L"L" : L"R") + (s.Ascending ? L"A" : L"D");
}

// The four switches are run together in the order exclude, date, size, attributes, so "1010" means
// that exclusion and size are on. An empty name leaves the text starting with a slash, as the
// table filter's does.
std::wstring FilterText(const TFileFilter& f) {
    std::wstringstream s;
    // A stream shows six significant digits by default, which would lose the last digit of
    // 43767.25; fifteen keep the date values used here exact.
    s.precision(15);
    s << f.Name << L"/" << f.Include << L"/" << f.Exclude << L"/" << f.bUseExclude << f.bUseDate << f.bUseSize
      << f.bUseAttr << L"/" << f.DateTimeA << L"/" << f.DateTimeB << L"/" << f.DatePos << L"/" << f.SizeA << L"/"
      << f.SizeB << L"/" << f.SizeDegreeA << L"/" << f.SizeDegreeB << L"/" << f.SizePos << L"/" << f.Attr_IncMask
      << L"/" << f.Attr_ExcMask;
    return s.str();
}

// A slot with the number 0 is listed like any other, so "plain:9,0,10," also proves that the load
// did not drop or close up the middle slot.
std::wstring ToolText(const TTool& t) {
    std::wstring s = t.ShowCaptions ? L"labels:" : L"plain:";
    for (int i = 0; i < t.CurrentCount(); ++i) s += std::to_wstring(t.CurrentId(i)) + L",";
    return s;
}

// Three flags and the size limit: "011/2000" is a log that is not in use, creates a new file,
// overwrites, and is limited to 2000 KB.
std::wstring LogSettingsText(const TOperationLogSettings& l) {
    return std::to_wstring(l.Use) + std::to_wstring(l.CreateNew) + std::to_wstring(l.Overwrite) + L"/" +
           std::to_wstring(l.MaxSizeKB);
}

// Takes a flag, whatever its name suggests, and writes it as the file does, so that several flags
// can be put side by side in one expected string such as "0101".
std::wstring BytesText(bool b) { return b ? L"1" : L"0"; }

// Goes both ways with the same file. The table proves that a key lands in the right variable; the
// byte comparison at the end proves that the save writes it back under the same name and in the
// same place. Either half alone would miss two keys swapped in both directions or a key that is
// never written.
TEST_F(Settings, EveryKeyReachesItsTargetAndSavesBackByteForByte) {
    std::string file = FullFile();
    const std::string pidl = PidlTextOf(L"C:\\");
    // With an empty text the placeholders would vanish and the PIDL rows below would fail for a
    // reason that has nothing to do with loading, so the test stops here.
    ASSERT_FALSE(pidl.empty());
    ReplaceAll(file, "$PIDL$", pidl);
    // Puts the stored log folder inside the test's own folder. The load tries to create it, and
    // only when that works is LogFolderInUse equal to LogFolder, as two rows of the table expect.
    ReplaceAll(file, "$DIR$", Narrow(FDir.Path()));
    LoadText(file);

    const std::wstring dir = FDir.Path();
    // The texts are worked out while the array is built, so the array has to come after LoadText.
    struct TCheck {
        const char* What;
        std::wstring Actual, Expected;
    };
    // Refers into the loaded list, so it is good only until the environment is reset or loaded
    // again.
    const TFavorItem& fav1 = FavoritesList->Singles.at(0);
    // List entries are reached with at(), so a record lost by the load throws and fails the test
    // instead of reading past the end. Some rows check derived values and not stored ones: the
    // content switch is on because ComparisonRules=255 contains 32, and a group pair's RightUpper
    // and RightName are both upper case, "D:\W1\" and "W1" from "D:\w1\". In "011011111" the
    // digits follow the order of the expression beside it, starting with SubFolders.
    const TCheck checks[] = {
        {"main placement", PlacementText(MainFormPlacement), L"10/1/3/11/12/800/600"},
        {"variables placement", PlacementText(VariablesFormPlacement), L"10/2/3/21/22/300/200"},
        {"log viewer placement", PlacementText(LogViewerFormPlacement), L"10/3/3/31/32/500/400"},
        {"splitters",
         std::to_wstring(VerticalPercentSplitter) + L"," + std::to_wstring(HorizontalPercentSplitter) + L"," +
             std::to_wstring(BasketVertPercentSplitter) + L"," + std::to_wstring(BasketHorzPercentSplitter) + L"," +
             std::to_wstring(NavigatorVertPercentSplit) + L"," + std::to_wstring(PieTreeSize),
         L"600,450,250,350,700,400"},
        {"general",
         std::to_wstring(SyncFormContainer) + L"," + std::to_wstring(CustomSyncContainer) + L"," +
             std::to_wstring(MiscCheckContainer) + L"," + std::to_wstring(GeneralCheckContainer) + L"," +
             std::to_wstring(HistoryCount),
         L"99,1234,60,28,5"},
        {"layout", std::to_wstring(LayoutCheckContainer) + L"," + LastLeftDir + L"," + LastRightDir + L"," +
                       std::to_wstring(ViewState),
         L"1935,C:\\windows\\,C:\\users\\,3"},
        {"last PIDLs", BytesText(LastLeftPIDL && LastRightPIDL), L"1"},
        {"trees", std::to_wstring(TreesCheckContainer), L"15"},
        {"left tree font", FontText(LeftTreeFont), L"Courier New/12/255/6"},
        {"right tree font", FontText(RightTreeFont), L"Times New Roman/14/65280/9"},
        {"trees toolbar", ToolText(*ToolTrees), L"plain:9,0,10,"},
        {"table toolbar", ToolText(*ToolTable), L"plain:28,29,"},
        {"basket toolbar", ToolText(*ToolBasket), L"labels:54,"},
        {"log viewer utf-8", BytesText(LogViewerUTF8), L"1"},
        {"full log", LogSettingsText(DoRun->LogFullSettings), L"011/2000"},
        {"error log", LogSettingsText(DoRun->LogErrorSettings), L"011/3000"},
        {"log folder", LogFolder, dir + L"logs\\"},
        {"log folder in use", LogFolderInUse, dir + L"logs\\"},
        {"log folders", ListText(LogFolderHistory), L"C:\\logs1\\|C:\\logs2\\|"},
        {"log files", ListText(LogFileHistory), L"C:\\logs1\\a.log|C:\\logs1\\b.log|"},
        {"log searches", ListText(LogSearchHistory), L"copy|delete|"},
        {"table filter", FilterText(*TableFileFilter), L"/*.txt;*.doc/~*.*/1111/43766.5/43767.25/2/10/20/1/2/3/1/2"},
        {"open with 1",
         OpenWith->Description(0) + L"," + OpenWith->ApplicationPath(0) + L"," + OpenWith->Parameters(0) + L"," +
             std::to_wstring(OpenWith->Shortcut(0)),
         L"Diff,C:\\tools\\diff.exe,%PFL %PFR,16465"},
        {"open with 2", OpenWith->Description(1) + L"," + OpenWith->Parameters(1), L"View,%PFS"},
        {"compare words",
         std::to_wstring(CompareCheckContainer) + L"," + std::to_wstring(RecompareCheckContainer) + L"," +
             std::to_wstring(ComparisonRules) + L"," + std::to_wstring(TimezoneContainer),
         L"1023,2,255,5"},
        {"content switch", BytesText(ContentComparison), L"1"},
        {"left columns font", FontText(LeftColumnsFont), L"Arial/9/128/2"},
        {"right columns font", FontText(RightColumnsFont), L"Verdana/12/8421376/4"},
        {"table sort", SortText(TableSort), L"2RD"},
        {"folder patterns", std::to_wstring(DirPatternList.size()) + L"," + DirPatternList.back(), L"7,\\node_modules\\"},
        {"visibility",
         std::to_wstring(ShadowGridFlag) + L"," + std::to_wstring(VisibilityFilterIndex) + L"," +
             std::to_wstring(CntVisibilityFilterIndex),
         L"95,21,122"},
        {"pie",
         std::to_wstring(PieContainer) + L"," + NameDelimiter + L"," + std::to_wstring(QtyDirs) + L"," +
             std::to_wstring(QtyFiles) + L"," + std::to_wstring(LabelLength) + L"," + std::to_wstring(LabelPos),
         L"995,..,9,8,20,5"},
        {"pie font", FontText(PieLabelFont), L"Tahoma/9/255/1"},
        {"pie colours",
         std::to_wstring(clPieDir) + std::to_wstring(clPieDirHidden) + std::to_wstring(clPieFiles) +
             std::to_wstring(clPieFilesHidden) + std::to_wstring(clPieFree) + std::to_wstring(clPieOtherDirs) +
             std::to_wstring(clPieOtherFiles),
         L"1234567"},
        {"language", BytesText(bLangUTF8) + L"," + LangBrowsePath + L"," + CurrentLangPath,
         L"0,C:\\lang\\,C:\\lang\\german.lng"},
        {"language folders", ListText(LangDirHistory), L"C:\\lang\\|D:\\lang\\|"},
        {"confirmations", std::to_wstring(ConfirmationsContainer), L"255"},
        {"remove empty",
         RemoveEmpty->MainFolder + L"," + std::to_wstring(RemoveEmpty->SubFolders) +
             std::to_wstring(RemoveEmpty->AllowRemoveHidden) + std::to_wstring(RemoveEmpty->AllowRemoveSystem) +
             std::to_wstring(RemoveEmpty->StoreLog) + std::to_wstring(RemoveEmpty->SyncRemoveLeft) +
             std::to_wstring(RemoveEmpty->SyncRemoveRight) + std::to_wstring(RemoveEmpty->SyncRemoveSingle) +
             std::to_wstring(RemoveEmpty->ExtRemoveLeft) + std::to_wstring(RemoveEmpty->ExtRemoveRight),
         L"%TEMP%\\clean,011011111"},
        {"remove empty includes", ListText(RemoveEmpty->IncludeMasks), L"a*|b*|c*|d*|e*|f*|A*|"},
        {"remove empty excludes", ListText(RemoveEmpty->ExcludeMasks), L"tmp*|"},
        {"remove empty history", ListText(RemoveEmptyHistory), L"C:\\a\\|C:\\b\\|"},
        {"pie history", ListText(PieDirHistory), L"C:\\|"},
        {"report words",
         std::to_wstring(ReportHeaderContainer) + L"," + std::to_wstring(ReportCompareContainer) + L"," +
             std::to_wstring(ReportGridFlags) + L"," + SortText(ReportSort),
         L"1039,1,511,3LD"},
        {"report header", FontText(ReportHeaderFont) + L"/" + std::to_wstring(ReportHeaderBgColor), L"Georgia/12/1/3/2"},
        {"report folders", FontText(ReportDirectoriesFont) + L"/" + std::to_wstring(ReportDirectoriesBgColor),
         L"Verdana/9/4/6/5"},
        {"report left files", FontText(ReportFilesLFont) + L"/" + std::to_wstring(ReportFilesLBgColor),
         L"Tahoma/14/7/0/8"},
        {"report right files", FontText(ReportFilesRFont) + L"/" + std::to_wstring(ReportFilesRBgColor),
         L"Courier New/9/9/8/10"},
        {"report equal files", FontText(ReportEqualFilesFont) + L"/" + std::to_wstring(ReportEqualFilesBgColor),
         L"Times New Roman/12/11/15/12"},
        {"report paths", ListText(ReportPathHistory), L"C:\\reports\\|"},
        {"report names", ListText(ReportNameHistory), L"report.html|"},
        {"defined file filters", std::to_wstring(DefinedFileFilters.size()), L"2"},
        {"defined file filter 1", FilterText(*DefinedFileFilters.at(0)),
         L"Texts/*.txt/a*/1010/40000.5/40001.5/1/1/2/3/2/1/32/4"},
        {"defined file filter 2", FilterText(*DefinedFileFilters.at(1)),
         L"Images/*.png//0101/41000.75/41001.75/3/5/6/0/1/2/2/1"},
        {"defined folder filter", DefinedFolderFilters.at(0)->Name + L"," + ListText(DefinedFolderFilters.at(0)->Masks()),
         L"Sources,\\a\\|\\b\\|\\c\\|\\d\\|\\e\\|\\f\\|\\g\\|"},
        {"include masks", ListText(IncludeMaskHistory), L"*.txt|*.doc;*.rtf|"},
        {"exclude masks", ListText(ExcludeMaskHistory), L"~*.*|"},
        {"favourites word", std::to_wstring(FavoritesCheckContainer), L"2"},
        {"favourites",
         std::to_wstring(FavoritesList->Singles.size()) + L"," + fav1.Title + L"," + fav1.Path + L"," +
             BytesText(static_cast<bool>(fav1.Pidl)) + BytesText(static_cast<bool>(FavoritesList->Singles.at(1).Pidl)),
         L"2,Windows,C:\\windows\\,10"},
        {"pair favourite",
         FavoritesList->Pairs.at(0).Title + L"," + FavoritesList->Pairs.at(0).Path + L"," +
             FavoritesList->Pairs.at(0).RightPath,
         L"Both,C:\\a\\,C:\\b\\"},
        {"new folders", ListText(NewDirHistory), L"New folder|"},
        {"copy to", ListText(CopyToHistory), L"C:\\copy1\\|C:\\copy2\\|"},
        {"pair editor left", ListText(PairsLeftHistory), L"C:\\left\\|"},
        {"pair editor right", ListText(PairsRightHistory), L"C:\\right\\|"},
        {"basket word", std::to_wstring(BasketContainer), L"3"},
        {"basket",
         std::to_wstring(Basket->Count()) + L"," + Basket->Item(1)->LeftPath + L"," + Basket->Item(1)->RightPath + L"," +
             std::to_wstring(Basket->Item(0)->Subfolders) + std::to_wstring(Basket->Item(1)->Subfolders),
         L"2,%TEMP%\\x,C:\\y,10"},
        {"groups",
         std::to_wstring(DirGroupList.size()) + L"," + DirGroupList.at(0)->Caption + L"," +
             std::to_wstring(DirGroupList.at(0)->Pairs.size()) + L"," + DirGroupList.at(1)->Caption + L"," +
             std::to_wstring(DirGroupList.at(1)->Pairs.size()),
         L"2,Work,2,Empty,0"},
        {"group pair",
         DirGroupList.at(0)->Pairs.at(0)->LeftPath + L"," + DirGroupList.at(0)->Pairs.at(0)->RightUpper + L"," +
             DirGroupList.at(0)->Pairs.at(0)->RightName + L"," +
             std::to_wstring(DirGroupList.at(0)->Pairs.at(0)->Subfolders) +
             std::to_wstring(DirGroupList.at(0)->Pairs.at(1)->Subfolders),
         L"C:\\w1\\,D:\\W1\\,W1,10"},
    };
    // EXPECT lets the loop run to the end, so one run names each key that went astray.
    for (const TCheck& c : checks) EXPECT_EQ(c.Actual, c.Expected) << c.What;
    // The table only tells that the item lists are present; this tells that the left one still has
    // the content it was stored with.
    EXPECT_EQ(PidlToText(LastLeftPIDL.Get()), pidl);
    // SettingsFolder records where the file was read from, which here is the data folder because
    // LoadText wrote it there.
    EXPECT_EQ(SettingsFolder, DataFolder());

    // Fails for a changed value, a missing or additional key and a different order alike. A key
    // newly added to the save therefore needs its line in FullFile, at the position where the save
    // writes it.
    EXPECT_EQ(SavedText(), file);
}


// One value of the environment as text, for the tables below.
using TProbe = std::function<std::wstring()>;

std::wstring Int(int32_t v) { return std::to_wstring(v); }

// The rules a load applies to what it reads, each a fragment of a file and what it must give.
TEST_F(Settings, LoadRulesForValuesListsAndRecords) {
    // A row is one independent load: the file's text, a probe that reads the outcome and the text
    // the probe must return.
    struct TCase {
        const char* What;
        std::string File;
        // A function and not a finished text, because the globals it reads only get their values
        // when this row's file is loaded, long after the table was built.
        TProbe Probe;
        std::wstring Expected;
    };
    // Bad numbers are not all treated alike. A vertical splitter of 20 falls back to its default
    // 500, while a HistoryCount of 1000000 is limited to 100 and one of -5 to 0, which empties the
    // histories. GeneralCheckContainer=3 has neither 8 nor 16 set and becomes 8 as a whole, not
    // 11. History entries are compared trimmed and without regard to letter case, and the first
    // one stays. The log file history holds four times HistoryCount, so with 1 the first four of
    // six entries remain.
    const std::vector<TCase> cases = {
        {"an empty file gives the defaults", "",
         [] {
             // Defaults worth knowing for the rows below: -500 means that the navigator share was
             // not set yet, and the log search history is not empty but starts with one entry,
             // "folder".
             return Int(GeneralCheckContainer) + L"," + Int(VerticalPercentSplitter) + L"," + Int(HistoryCount) + L"," +
                    Int(NavigatorVertPercentSplit) + L"," + Int(ViewState) + L"," + TableFileFilter->Include + L"," +
                    NameDelimiter + L"," + ListText(LogSearchHistory) + L"," + Int(ComparisonRules);
         },
         L"235,500,30,-500,1,*.*,~,folder|,91"},
        {"neither taskbar nor tray: taskbar only", "[General]\r\nGeneralCheckContainer=3\r\n",
         [] { return Int(GeneralCheckContainer); }, L"8"},
        {"taskbar and tray", "[General]\r\nGeneralCheckContainer=0x18\r\n", [] { return Int(GeneralCheckContainer); },
         L"24"},
        {"a word in hexadecimal", "[Compare]\r\nComparisonRules=0x1F\r\n", [] { return Int(ComparisonRules); }, L"31"},
        {"vertical splitter below its range", "[MainForm]\r\nVerticalPercentSplitter=20\r\n",
         [] { return Int(VerticalPercentSplitter); }, L"500"},
        {"vertical splitter at its top", "[MainForm]\r\nVerticalPercentSplitter=1000\r\n",
         [] { return Int(VerticalPercentSplitter); }, L"1000"},
        {"basket splitter outside", "[MainForm]\r\nBasketVertPercentSplitter=1001\r\n",
         [] { return Int(BasketVertPercentSplitter); }, L"300"},
        {"pie tree size outside and inside", "[MainForm]\r\nPieTreeSize=19\r\n", [] { return Int(PieTreeSize); },
         L"350"},
        {"pie tree size at its top", "[MainForm]\r\nPieTreeSize=2000\r\n", [] { return Int(PieTreeSize); }, L"2000"},
        {"splitters without a range are clamped, the navigator's unset value kept",
         "[MainForm]\r\nHorizontalPercentSplitter=-10\r\nBasketHorzPercentSplitter=5000\r\n"
         "NavigatorVertPercentSplit=-500\r\n",
         [] {
             // These splitters are moved to the nearest limit, -10 to 0 and 5000 to 1000. The
             // navigator's -500 has to pass unchanged because it marks "not set"; the next row
             // shows that any ordinary negative share such as -20 becomes 0.
             return Int(HorizontalPercentSplitter) + L"," + Int(BasketHorzPercentSplitter) + L"," +
                    Int(NavigatorVertPercentSplit);
         },
         L"0,1000,-500"},
        {"a negative navigator share other than unset", "[MainForm]\r\nNavigatorVertPercentSplit=-20\r\n",
         [] { return Int(NavigatorVertPercentSplit); }, L"0"},
        {"history count below zero", "[General]\r\nHistoryCount=-5\r\n[PieHistory]\r\nPieHistoryCount=1\r\nDir_1=C:\\\r\n",
         [] { return Int(HistoryCount) + L"," + ListText(PieDirHistory); }, L"0,"},
        {"history count far too large",
         "[General]\r\nHistoryCount=1000000\r\n[PieHistory]\r\nPieHistoryCount=1\r\nDir_1=C:\\\r\n",
         [] { return Int(HistoryCount) + L"," + ListText(PieDirHistory); }, L"100,C:\\|"},
        {"a gap in a history", "[PieHistory]\r\nPieHistoryCount=3\r\nDir_1=C:\\a\r\nDir_2=\r\nDir_3=C:\\c\r\n",
         [] { return ListText(PieDirHistory); }, L"C:\\a|C:\\c|"},
        {"the same folder in two letter cases: the first", "[PieHistory]\r\nPieHistoryCount=2\r\nDir_1=C:\\Abc\r\nDir_2= c:\\ABC \r\n",
         [] { return ListText(PieDirHistory); }, L"C:\\Abc|"},
        {"an item given twice or in another letter case: the first in the file; a number with a leading zero: none",
         "[PieHistory]\r\nPieHistoryCount=3\r\ndir_2=first\r\nDir_1=a\r\nDIR_2=second\r\nDir_03=c\r\n",
         [] { return ListText(PieDirHistory); }, L"a|first|"},
        {"a group pair's key given twice: the first in the file",
         "[DirGroups]\r\nDirGroupsCount=1\r\nDirGroupCount1=1\r\nR_Path1_1=C:\\b\r\nl_path1_1=C:\\a\r\n"
         "L_Path1_1=C:\\x\r\nseeksubdir1_1=1\r\n",
         [] {
             // The key names differ only in letter case, so "l_path1_1" and "L_Path1_1" are the
             // same key and the earlier line gives the left path. The right path standing before
             // the left one in the file makes no difference.
             const TDirPairItem& p = *DirGroupList.at(0)->Pairs.at(0);
             return p.LeftPath + L"," + p.RightPath + L"," + Int(p.Subfolders);
         },
         L"C:\\a,C:\\b,1"},
        {"the same folder with other letters in two cases: the first",
         "[PieHistory]\r\nPieHistoryCount=3\r\nDir_1=C:\\\xC3\xA9t\xC3\xA9\r\nDir_2=C:\\\xC3\x89T\xC3\x89\r\nDir_3=C:\\et\r\n",
         [] { return ListText(PieDirHistory); }, L"C:\\\x00E9t\x00E9|C:\\et|"},
        {"items beyond the count are ignored", "[PieHistory]\r\nPieHistoryCount=1\r\nDir_1=C:\\a\r\nDir_2=C:\\b\r\n",
         [] { return ListText(PieDirHistory); }, L"C:\\a|"},
        {"more items than HistoryCount: cut",
         "[General]\r\nHistoryCount=2\r\n[PieHistory]\r\nPieHistoryCount=3\r\nDir_1=a\r\nDir_2=b\r\nDir_3=c\r\n",
         [] { return ListText(PieDirHistory); }, L"a|b|"},
        {"written logs keep four times HistoryCount",
         "[General]\r\nHistoryCount=1\r\n[LogHistory]\r\nLogHistoryCount=6\r\nLogfile_1=1\r\nLogfile_2=2\r\n"
         "Logfile_3=3\r\nLogfile_4=4\r\nLogfile_5=5\r\nLogfile_6=6\r\n",
         [] { return ListText(LogFileHistory); }, L"1|2|3|4|"},
        {"configuration lists are never cut",
         "[General]\r\nHistoryCount=1\r\n[Compare]\r\nDirectoryPatternCount=3\r\nPattern_1=\\a\\\r\nPattern_2=\\b\\\r\n"
         "Pattern_3=\\c\\\r\n[RemoveEmptySection]\r\nIncludeListCount=2\r\nInclude1=x*\r\nInclude2=X*\r\n"
         "ExcludeListCount=2\r\nExclude1=y\r\nExclude2=z\r\n[FilterSection]\r\nDefinedFolderCount=1\r\n"
         "[DefFolderFilter_1]\r\nFolderFilterCount=3\r\nFolderFilter_1=\\c\\\r\nFolderFilter_2=\\a\\\r\nFolderFilter_3=\\b\\\r\n",
         [] {
             // HistoryCount is 1, yet nothing is cut. The include masks "x*" and "X*" both stay,
             // since they are kept as written, while the folder masks stored as c, a, b come back
             // sorted. The folder filter has no FilterName and so takes the name of its section.
             return ListText(DirPatternList) + L"," + ListText(RemoveEmpty->IncludeMasks) + L"," +
                    ListText(RemoveEmpty->ExcludeMasks) + L"," + ListText(DefinedFolderFilters.at(0)->Masks()) + L"," +
                    DefinedFolderFilters.at(0)->Name;
         },
         L"\\a\\|\\b\\|\\c\\|,x*|X*|,y|z|,\\a\\|\\b\\|\\c\\|,DefFolderFilter_1"},
        {"mask histories ignore one trailing ';'",
         "[FileFilterIncHistory]\r\nFileFilterCount=3\r\nFileFilter_1=*.txt\r\nFileFilter_2=*.TXT;\r\nFileFilter_3=*.doc\r\n",
         [] { return ListText(IncludeMaskHistory); }, L"*.txt|*.doc|"},
        {"the Copy To history under its old pattern too",
         "[CopyHistory]\r\nCopyHistoryCount=2\r\nPath_1=C:\\a\\\r\nPath1=C:\\A\\\r\nPath2=C:\\b\\\r\n",
         [] { return ListText(CopyToHistory); }, L"C:\\a\\|C:\\b\\|"},
        {"a blank language folder: the program's", "[Language]\r\nLangBrowsePath=   \r\n", [] { return LangBrowsePath; },
         L"$PROG$Language\\"},
        {"sort words unpacked", "[Compare]\r\nSortBy=49\r\n[Report]\r\nReportSortBy=2\r\n",
         [] { return SortText(TableSort) + L"," + SortText(ReportSort); }, L"1RD,2LA"},
        {"the content switch follows its rule bit", "[Compare]\r\nComparisonRules=32\r\n",
         [] { return BytesText(ContentComparison); }, L"1"},
        {"Booleans: 0 and 1 only, else the default",
         "[LogSettingsSection]\r\nbUTF8=2\r\nLogFull_bUse=yes\r\nLogError_bUse=0\r\n[Language]\r\nbLangUTF8=-1\r\n",
         [] {
             // Of the four flags only the third was stored in a valid form. The others, 2, "yes"
             // and -1, give way to their defaults 0, 1 and 1, so the result is "0101".
             return BytesText(LogViewerUTF8) + BytesText(DoRun->LogFullSettings.Use) +
                    BytesText(DoRun->LogErrorSettings.Use) + BytesText(bLangUTF8);
         },
         L"0101"},
        {"numbers that are not numbers", "[Piecharter]\r\nQtyDirs=12abc\r\nQtyFiles= \r\nLabelLength=99999999999\r\n",
         [] { return Int(QtyDirs) + L"," + Int(QtyFiles) + L"," + Int(LabelLength); }, L"6,6,12"},
        {"a toolbar slot below zero is skipped",
         "[tlbTreesSection]\r\nButtonCount=3\r\nButton_1=2\r\nButton_2=-1\r\nButton_3=0\r\n",
         [] { return ToolText(*ToolTrees); }, L"labels:2,0,"},
        {"a group pair stored twice, once swapped: one pair; an empty path after the first: none",
         "[DirGroups]\r\nDirGroupsCount=1\r\nCaptionTask1=G\r\nDirGroupCount1=3\r\nL_Path1_1=C:\\a\r\nR_Path1_1=C:\\b\r\n"
         "L_Path1_2=c:\\B\r\nR_Path1_2=c:\\A\r\nSeekSubdir1_2=1\r\nL_Path1_3=C:\\x\r\n",
         [] { return Int(static_cast<int32_t>(DirGroupList.at(0)->Pairs.size())); }, L"1"},
        {"a group pair with subfolders only when stored as 1",
         "[DirGroups]\r\nDirGroupsCount=1\r\nDirGroupCount1=2\r\nL_Path1_1=C:\\a\r\nR_Path1_1=C:\\b\r\nSeekSubdir1_1=2\r\n"
         "L_Path1_2=C:\\c\r\nR_Path1_2=C:\\d\r\nSeekSubdir1_2=1\r\n",
         [] {
             // The first pair's 2 counts as no and the second pair's 1 as yes, giving "01". The
             // text before the comma is empty because a group without a caption line gets no
             // substitute name.
             return DirGroupList.at(0)->Caption + L"," + Int(DirGroupList.at(0)->Pairs.at(0)->Subfolders) +
                    Int(DirGroupList.at(0)->Pairs.at(1)->Subfolders);
         },
         L",01"},
        {"an \"open with\" entry without a placeholder is dropped",
         "[OpenWithSection]\r\nOpenWithCount=2\r\nDesc_1=A\r\nApp_1=a.exe\r\nParam_1=-x\r\nDesc_2=B\r\nApp_2=b.exe\r\n"
         "Param_2=%PFL\r\n",
         [] { return Int(OpenWith->Count()) + L"," + OpenWith->Description(0); }, L"1,B"},
        {"favourites without a title or folder are dropped",
         "[Favorites]\r\nFavoritesCount=3\r\nDisplayName1=A\r\nPath1=C:\\a\r\nPath2=C:\\b\r\nDisplayName3=C\r\n"
         "FavoritesPairCount=2\r\nPairDisplayName1=P\r\nPairPathLeft1=C:\\l\r\nPairPathRight1=C:\\r\r\n"
         "PairDisplayName2=Q\r\nPairPathLeft2=C:\\l\r\n",
         [] { return Int(static_cast<int32_t>(FavoritesList->Singles.size())) + Int(static_cast<int32_t>(FavoritesList->Pairs.size())); },
         L"11"},
        {"a predefined file filter: its name defaults to its section, its includes to none",
         "[FilterSection]\r\nDefinedFileCount=1\r\n[DefFileFilter_1]\r\nFLT_bUseSize=1\r\n",
         [] { return DefinedFileFilters.at(0)->Name + L"," + DefinedFileFilters.at(0)->Include + L"," + BytesText(DefinedFileFilters.at(0)->bUseSize); },
         L"DefFileFilter_1,,1"},
        {"a section given twice keeps the keys of both, the first of a repeated key",
         "[Piecharter]\r\nQtyDirs=9\r\n[General]\r\nHistoryCount=7\r\n[Piecharter]\r\nQtyDirs=3\r\nQtyFiles=2\r\n",
         [] { return Int(QtyDirs) + L"," + Int(QtyFiles) + L"," + Int(HistoryCount); }, L"9,2,7"},
        {"basket pairs: a repeated pair once",
         "[BasketPairs]\r\nBasketPairsCount=3\r\nL_Path1=C:\\a\r\nR_Path1=C:\\b\r\nSeekSubdir1=1\r\nL_Path2=C:\\B\r\n"
         "R_Path2=C:\\A\r\nL_Path3=C:\\c\r\nR_Path3=C:\\d\r\n",
         [] { return Int(Basket->Count()) + L"," + Int(Basket->Item(0)->Subfolders) + Int(Basket->Item(1)->Subfolders); },
         L"2,10"},
    };
    for (const TCase& c : cases) {
        // The loop shares one EXPECT, so without the trace a failure would not tell which row it
        // came from.
        SCOPED_TRACE(c.What);
        // Writes the row's file over the previous one and resets the environment, so the rows do
        // not depend on each other or on their order.
        LoadText(c.File);
        std::wstring expected = c.Expected;
        const size_t at = expected.find(L"$PROG$");
        // The 6 is the length of "$PROG$". The program folder lies in the test's temporary folder,
        // so rows name it by this mark and it is put in just before the comparison.
        if (at != std::wstring::npos) expected.replace(at, 6, ProgramFolder());
        EXPECT_EQ(c.Probe(), expected);
    }
}

// The switch acts on the save only. With LayoutCheckContainer=1 the stored layoutMode=3 is still
// loaded, but the save leaves the line out, and the next load is back at view 1. FullFile has 1935
// in the same word, and there the line is written.
TEST_F(Settings, TheViewIsSavedOnlyWhenItsBitIsSet) {
    LoadText("[Layout]\r\nLayoutCheckContainer=1\r\nlayoutMode=3\r\n");
    EXPECT_EQ(ViewState, 3);
    const std::string saved = SavedText();
    EXPECT_EQ(saved.find("layoutMode"), std::string::npos);
    LoadText(saved);
    EXPECT_EQ(ViewState, 1);
}

// Changes the globals directly after a load, as the running program would, and looks for the lines
// that the save makes of them.
TEST_F(Settings, SaveRulesForWordsAndMaskHistories) {
    LoadText("[General]\r\nHistoryCount=2\r\n");
    // The switch is merged into the rules word when saving: 1 with the content bit 32 added must
    // appear as 33.
    ContentComparison = true;
    ComparisonRules = 1;
    // Right side, column 3, descending, which packs to 3 + 16 + 32 = 51.
    TableSort = TTableSort{false, 3, false};
    // Saving removes repeats first and cuts afterwards. "*.A;" equals "*.a" once its trailing
    // semicolon and letter case are ignored, so "*.b" moves up to second place and, with
    // HistoryCount=2, only "*.c" is lost. Cutting first would leave a single mask.
    IncludeMaskHistory = {L"*.a", L"*.A;", L"*.b", L"*.c"};
    // This history is written as it stands: three entries although HistoryCount is 2, and the
    // empty one keeps its number. Cutting it and closing the gap is the load's work.
    PieDirHistory = {L"x", L"", L"y"};
    const std::string saved = SavedText();
    for (const char* line : {"ComparisonRules=33\r\n", "SortBy=51\r\n", "MaxHistoryItems=2\r\n",
                             "[FileFilterIncHistory]\r\nFileFilterCount=2\r\nFileFilter_1=*.a\r\nFileFilter_2=*.b\r\n",
                             "PieHistoryCount=3\r\nDir_1=x\r\nDir_2=\r\nDir_3=y\r\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;
}

// The windows bring their own state into a save and take it from a load.
TEST_F(Settings, TheWindowsHooksRunAroundLoadAndSave) {
    // Counts the calls of the load hook, so that a hook run twice is noticed as well as one not
    // run at all.
    int loads = 0;
    SettingsHooks.AfterLoad = [&] { ++loads; };
    // The values set here must reach the file, which only works if the hook runs before the save
    // begins to collect them.
    SettingsHooks.BeforeSave = [] {
        LastLeftDir = L"C:\\from the tree\\";
        ContentComparison = false;
    };
    // 127 contains the content bit 32, so the load must switch ContentComparison on. The save hook
    // switches it off again, and the word comes out as 127 - 32 = 95.
    LoadText("[Compare]\r\nComparisonRules=127\r\n");
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(ContentComparison);
    const std::string saved = SavedText();
    // The load hook refers to the local counter, so it must be gone before the test body ends.
    SettingsHooks = {};
    EXPECT_NE(saved.find("LastLeftDir=C:\\from the tree\\\r\n"), std::string::npos);
    EXPECT_NE(saved.find("ComparisonRules=95\r\n"), std::string::npos);
}

// A count far beyond the keys present reads only what is there, in no time and without
// allocating for the count.
TEST_F(Settings, HugeCountsReadOnlyTheKeysPresent) {
    // Each record present sits far out or after a gap, so a load that counts upwards from 1 would
    // take ages and one that stops at the first gap would find nothing. FolderFilter_2147483647 is
    // the largest 32-bit signed number, where a counter running up to the limit would overflow.
    // Dir_0 lies below the first valid number and Dir_01 has a leading zero; neither is an entry.
    LoadText(
        "[PieHistory]\r\nPieHistoryCount=2000000000\r\nDir_1999999999=C:\\far\r\nDir_0=zero\r\nDir_01=lead\r\n"
        "[FilterSection]\r\nDefinedFileCount=2000000000\r\nDefinedFolderCount=2147483647\r\n"
        "[DefFileFilter_1500000000]\r\nFilterName=Far\r\n[DefFolderFilter_7]\r\nFolderFilterCount=2147483647\r\n"
        "FolderFilter_2147483647=\\last\\\r\n"
        "[DirGroups]\r\nDirGroupsCount=2000000000\r\nCaptionTask1000000000=G\r\nDirGroupCount1000000000=2000000000\r\n"
        "L_Path1000000000_1999999999=C:\\a\r\nR_Path1000000000_1999999999=C:\\b\r\n"
        "[tlbTreesSection]\r\nButtonCount=2000000000\r\nButton_1999999998=5\r\n"
        "[OpenWithSection]\r\nOpenWithCount=2000000000\r\n"
        "[Favorites]\r\nFavoritesCount=2000000000\r\nFavoritesPairCount=2000000000\r\n"
        "[BasketPairs]\r\nBasketPairsCount=2000000000\r\nL_Path5=C:\\a\r\nR_Path5=C:\\b\r\n");
    EXPECT_EQ(ListText(PieDirHistory), L"C:\\far|");
    // The sizes are asserted and not just expected, because the square brackets used next do not
    // check the index.
    ASSERT_EQ(DefinedFileFilters.size(), 1u);
    EXPECT_EQ(DefinedFileFilters[0]->Name, L"Far");
    ASSERT_EQ(DefinedFolderFilters.size(), 1u);
    EXPECT_EQ(ListText(DefinedFolderFilters[0]->Masks()), L"\\last\\|");
    ASSERT_EQ(DirGroupList.size(), 1u);
    EXPECT_EQ(DirGroupList[0]->Caption, L"G");
    EXPECT_EQ(DirGroupList[0]->Pairs.size(), 1u);
    // The one button found is the only slot: the gap before it is not filled with empty slots.
    EXPECT_EQ(ToolText(*ToolTrees), L"labels:5,");
    // A count without any entries must not produce empty ones, here nor in the favourites.
    EXPECT_EQ(OpenWith->Count(), 0);
    EXPECT_TRUE(FavoritesList->Singles.empty());
    EXPECT_EQ(Basket->Count(), 1);
}

// Damaged files: whatever cannot be read takes its default, what can be read is kept, and the
// next save writes a clean file that loads the same.
TEST_F(Settings, DamagedFilesLoadWithDefaultsAndSaveClean) {
    // The step 7919 is odd, so 256 characters in a row contain each byte value once, among them
    // zeros, line ends, brackets and equals signs. The pattern is the same in every run, which
    // keeps a failure repeatable, and its 70000 bytes exceed 64 KiB.
    std::string garbage;
    for (int i = 0; i < 70000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
    // 71680 characters, so the line holding it is longer than 64 KiB, or 65536.
    const std::string longValue(70 * 1024, 'x');
    struct TCase {
        const char* What;
        std::string File;
        std::wstring Expected;  // HistoryCount, QtyDirs, NameDelimiter, PieDirHistory
    };
    // A line cut at "NameDel" is no known key, so the delimiter keeps its default, and keys before
    // the damage keep their values. A single byte E9 is not valid UTF-8, so that file is read as
    // ANSI text, whereas a genuine replacement character in valid UTF-8 must not trigger the same
    // switch. The literal is split before "es" because the compiler would otherwise take the "e"
    // as part of the hexadecimal escape. In the overlong case only Dir_1 is lost and Dir_2 is
    // still read.
    const TCase cases[] = {
        {"empty", "", L"30,6,~,"},
        {"binary garbage", garbage, L"30,6,~,"},
        {"garbage after valid keys", "[General]\r\nHistoryCount=7\r\n" + garbage, L"7,6,~,"},
        {"cut in the middle of a line", "[General]\r\nHistoryCount=7\r\n[Piecharter]\r\nQtyDirs=9\r\nNameDel", L"7,9,~,"},
        {"cut in a section header", "[General]\r\nHistoryCount=7\r\n[Piechar", L"7,6,~,"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF[General]\r\nHistoryCount=7\r\n[Piecharter]\r\nNameDelimiter=\xC3\xA9\r\n",
         L"7,6,\u00E9,"},
        {"ANSI code page text", "[Piecharter]\r\nNameDelimiter=\xE9\r\nQtyDirs=9\r\n[PieHistory]\r\nPieHistoryCount=1\r\n"
         "Dir_1=C:\\Donn\xE9" "es\r\n", L"30,9,\u00E9,C:\\Donn\u00E9es|"},
        {"a real replacement character in UTF-8 stays", "[Piecharter]\r\nNameDelimiter=\xEF\xBF\xBD\r\n", L"30,6,\uFFFD,"},
        {"a line over 64 KiB", "[PieHistory]\r\nPieHistoryCount=2\r\nDir_1=" + longValue + "\r\nDir_2=C:\\b\r\n",
         L"30,6,~,C:\\b|"},
        {"duplicate sections", "[Piecharter]\r\nQtyDirs=9\r\n[General]\r\nHistoryCount=7\r\n[Piecharter]\r\nQtyDirs=3\r\nQtyFiles=2\r\n",
         L"7,9,~,"},
        {"numbers that are not numbers", "[General]\r\nHistoryCount=seven\r\n[Piecharter]\r\nQtyDirs=0x\r\n", L"30,6,~,"},
        {"only line ends and blanks", std::string(5000, '\n') + std::string(5000, ' '), L"30,6,~,"},
        {"LF and CR line ends", "[General]\nHistoryCount=7\r[Piecharter]\nQtyDirs=9\n", L"7,9,~,"},
    };
    // Joins the four values in the order given at the Expected field. An empty history leaves the
    // text ending in a comma, as in "7,9,~,".
    auto probe = [] {
        return Int(HistoryCount) + L"," + Int(QtyDirs) + L"," + NameDelimiter + L"," + ListText(PieDirHistory);
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        LoadText(c.File);
        EXPECT_EQ(probe(), c.Expected);
        // Saving, loading and saving once more must settle at once: the values stay the same and
        // the second file equals the first. A difference would mean that the save writes something
        // the load reads in another way.
        const std::string saved = SavedText();
        LoadText(saved);
        EXPECT_EQ(probe(), c.Expected);
        EXPECT_EQ(SavedText(), saved);
    }
}

// How many more writes succeed before the failures begin. A test sets it just before installing
// FailingWrite.
int FailAfter = 0;
// Has the signature and calling convention of the system's WriteFile, so it can take its place in
// TBKMIni::WriteFileFn.
BOOL WINAPI FailingWrite(HANDLE h, LPCVOID p, DWORD n, LPDWORD written, LPOVERLAPPED o) {
    // Compares first and counts down afterwards. With FailAfter at 1 the first call is passed on
    // and leaves 0; the second fails, and so does each later one, since the number only goes
    // further below zero.
    if (FailAfter-- <= 0) {
        // WriteFile reports its reason through the last error, so the replacement sets one too and
        // the caller finds a plausible cause.
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return ::WriteFile(h, p, n, written, o);
}

// Reads whatever files the folder holds and joins them, so the tests need not know what the log
// file is called. A file that cannot be read is passed over and shows up as a missing text in the
// caller's check.
std::string ErrorLogText(const std::wstring& folder) {
    std::string all;
    for (const std::wstring& f : FilesIn(folder)) {
        std::string one;
        if (ReadTestFile(folder + f, one)) all += one;
    }
    return all;
}

// A save that fails, in the file system or while the file is put together, leaves the old file
// as it was and says why in the error log.
TEST_F(Settings, AFailedSaveLeavesTheOldFileByteForByte) {
    // Kept apart from the data folder, because the test counts the files there to see that a
    // failed save left nothing behind.
    const std::wstring logs = FDir / L"errorlog\\";
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(logs, code));
    SetCrashLogPath(CrashLogFileName(), L"", logs);

    // Gives the save a complete default environment to start from; the file it writes is replaced
    // further down by the one to be protected.
    LoadText("");
    // The number has to be large enough for the file to need more than one write. Otherwise the
    // single write would be the one FailAfter lets through, and the save would succeed.
    for (int i = 0; i < 1500; ++i) {  // a file of several pieces
        auto pair = std::make_unique<TDirPairItem>();
        pair->LeftPath = L"C:\\left\\" + std::to_wstring(i);
        pair->RightPath = L"D:\\right\\" + std::to_wstring(i);
        Basket->Items.push_back(std::move(pair));
    }
    // A text that no save could produce: it starts with [General] and has a remark by the user. If
    // it is still there afterwards, the file was not touched.
    const std::string old = "[General]\r\nHistoryCount=7\r\n; the user's file\r\n";
    ASSERT_TRUE(WriteTestFile(DataFile(), old));

    FailAfter = 1;  // the second piece of a file of several
    TBKMIni::WriteFileFn = &FailingWrite;
    EXPECT_FALSE(SaveSettings(Program()));
    // Restored at once, so that the saves further down fail only for the reason each of them
    // tests.
    TBKMIni::WriteFileFn = &::WriteFile;
    std::string now;
    ASSERT_TRUE(ReadTestFile(DataFile(), now));
    EXPECT_EQ(now, old);
    // One file means that the half-written new one was removed and does not pile up beside the old
    // one.
    EXPECT_EQ(FilesIn(DataFolder()).size(), 1u);
    EXPECT_NE(ErrorLogText(logs).find("SaveSettings"), std::string::npos);

    // The sections lie in different parts of the file, from the first to the last, so a failure is
    // tried both with little and with nearly everything put together.
    for (const char* failing : {"MainForm", "Report", "DefFileFilter_1", "Favorites", "DirGroups"}) {
        SCOPED_TRACE(failing);
        // Without at least one defined filter there would be no section DefFileFilter_1 and the
        // probe would not fire in that round. Each round adds one more, which does no harm here.
        DefinedFileFilters.push_back(std::make_unique<TFileFilter>());
        // The save calls the probe with the name of a section, and throwing from it acts like
        // running out of memory at that point. SaveSettings must turn the exception into a false
        // result and not let it through.
        SettingsSectionProbe = [&](const std::wstring& section) {
            if (section == Utf8ToWide(failing)) throw std::bad_alloc();
        };
        EXPECT_FALSE(SaveSettings(Program()));
        // The probe refers to the loop's variable, so it is taken away before that changes or
        // ends.
        SettingsSectionProbe = nullptr;
        ASSERT_TRUE(ReadTestFile(DataFile(), now));
        EXPECT_EQ(now, old);
    }
    const std::string log = ErrorLogText(logs);
    // The five failures together must leave each of these three messages in the log at least once,
    // so that the log tells in which part a save broke off.
    for (const char* text : {"WriteIni: C", "WriteIni: B", "WriteIni: A"}) EXPECT_NE(log.find(text), std::string::npos) << text;

    // A setting too long for the file is not dropped from it without a word: the save fails and
    // names it.
    Basket->Items[1]->LeftPath = L"C:\\" + std::wstring(TBKMIni::MaxItemLen, L'x');
    // Here neither the disk nor memory fails. The save itself has to notice that the path, with
    // its drive three characters over MaxItemLen, would not fit.
    EXPECT_FALSE(SaveSettings(Program()));
    ASSERT_TRUE(ReadTestFile(DataFile(), now));
    EXPECT_EQ(now, old);
    EXPECT_EQ(FilesIn(DataFolder()).size(), 1u);
    // The message counts from 1 as the keys of the file do, so Items[1] is reported as L_Path2.
    EXPECT_NE(ErrorLogText(logs).find("SaveSettings: [BasketPairs] L_Path2 is too long"), std::string::npos);
    // Puts back the very path the loop gave this pair, or the save below would be refused again.
    Basket->Items[1]->LeftPath = L"C:\\left\\1";
    // TearDown does not reset the log path, so it is taken off this test's folder here.
    SetCrashLogPath(CrashLogFileName(), L"", L"");

    // Nothing failing: the whole file, basket included.
    EXPECT_TRUE(SaveSettings(Program()));
    ASSERT_TRUE(ReadTestFile(DataFile(), now));
    // Pair 1500 in the file is the one made with i = 1499. Being the last of the basket, it shows
    // that the list was written to its end.
    EXPECT_NE(now.find("R_Path1500=D:\\right\\1499"), std::string::npos);
}

// Which zant.ini is read and which is written.
TEST_F(Settings, ProgramFolderAgainstDataFolder) {
    const std::wstring programFile = ProgramFolder() + L"zant.ini";
    // The steps below build on one another: each starts from the files the previous one left, and
    // the counts 11 to 14 tell which file a load has read.
    ASSERT_TRUE(WriteTestFile(programFile, "[General]\r\nHistoryCount=11\r\n"));

    // No file in the data folder: the program folder's is read, the save goes to the data folder.
    Fresh();
    LoadSettings(Program());
    EXPECT_EQ(HistoryCount, 11);
    // SettingsFolder names the folder that was read, although the save that follows goes to
    // another one.
    EXPECT_EQ(SettingsFolder, ProgramFolder());
    HistoryCount = 12;
    EXPECT_TRUE(SaveSettings(Program()));
    std::string s;
    ASSERT_TRUE(ReadTestFile(DataFile(), s));
    EXPECT_NE(s.find("HistoryCount=12"), std::string::npos);
    ASSERT_TRUE(ReadTestFile(programFile, s));
    // The program folder's file serves only as a starting point here and must stay exactly as it
    // was.
    EXPECT_EQ(s, "[General]\r\nHistoryCount=11\r\n");

    // Now the data folder's file wins.
    Fresh();
    LoadSettings(Program());
    // Both files exist now; 12 can only come from the data folder, since the program folder still
    // says 11.
    EXPECT_EQ(HistoryCount, 12);
    EXPECT_EQ(SettingsFolder, DataFolder());

    // The shell reports no data folder: the program folder, for reading and writing.
    Fresh();
    // Must follow Fresh, which sets the folder again.
    LocalAppDataFolder.clear();
    EXPECT_EQ(SettingsDataFolder(Program()), ProgramFolder());
    LoadSettings(Program());
    EXPECT_EQ(HistoryCount, 11);
    EXPECT_EQ(SettingsFolder, ProgramFolder());
    HistoryCount = 13;
    // The program folder's file, untouched so far, is now the target and changes from 11 to 13.
    EXPECT_TRUE(SaveSettings(Program()));
    ASSERT_TRUE(ReadTestFile(programFile, s));
    EXPECT_NE(s.find("HistoryCount=13"), std::string::npos);

    // A data folder that cannot be made (a file stands in its way): the program folder.
    ASSERT_TRUE(WriteTestFile(FDir / L"blocked", "x"));
    Fresh();
    // Points at a file, so no folder can be created below it. Unlike the empty path above, this
    // only comes to light when the folder is actually needed.
    LocalAppDataFolder = FDir / L"blocked";
    LoadSettings(Program());
    // The 13 saved in the previous step shows that the program folder's file was read.
    EXPECT_EQ(HistoryCount, 13);
    HistoryCount = 14;
    EXPECT_TRUE(SaveSettings(Program()));
    ASSERT_TRUE(ReadTestFile(programFile, s));
    EXPECT_NE(s.find("HistoryCount=14"), std::string::npos);
}

// A log folder that cannot be made sends this run's logs to the program folder, and the user's
// setting is kept for the next run.
TEST_F(Settings, TheLogFolderFallbackHoldsForOneRun) {
    // A file of this name makes it impossible to create the log folder below it.
    ASSERT_TRUE(WriteTestFile(FDir / L"notafolder", "x"));
    const std::string stored = Narrow(FDir / L"notafolder\\logs\\");
    LoadText("[LogSettingsSection]\r\nLogFolder=" + stored + "\r\n");
    // The fallback comes without a trailing backslash, unlike the default folders checked further
    // down, so the two forms must not be compared with each other.
    EXPECT_EQ(LogFolderInUse, ProgramFolder() + L"Logs");
    EXPECT_TRUE(FolderExists(ProgramFolder() + L"Logs"));
    // The operations take their log folder from DoRun, so it has to follow the folder in use and
    // not the stored one.
    EXPECT_EQ(DoRun->LogFolder, LogFolderInUse);
    EXPECT_EQ(Narrow(LogFolder), stored);
    // Saving the fallback instead would lose the user's folder for good, although it may only be
    // missing for the moment, such as a drive that is not connected.
    EXPECT_NE(SavedText().find("LogFolder=" + stored + "\r\n"), std::string::npos);

    // Environment references are kept as written and expanded for the test.
    SetEnvironmentVariableW(L"ZANT_TEST_LOGS", (FDir / L"fromenv").c_str());
    // The blanks around the value are dropped, but the reference between the percent signs must
    // survive, or the setting would be tied to the value the variable has today.
    LoadText("[LogSettingsSection]\r\nLogFolder= %ZANT_TEST_LOGS%\\x\\ \r\n");
    EXPECT_EQ(LogFolder, L"%ZANT_TEST_LOGS%\\x\\");
    EXPECT_EQ(LogFolderInUse, FDir / L"fromenv\\x\\");
    EXPECT_TRUE(FolderExists(FDir / L"fromenv\\x\\"));
    // The variable belongs to the whole process, so it is deleted before other tests run.
    SetEnvironmentVariableW(L"ZANT_TEST_LOGS", nullptr);

    // No stored folder: the documents folder's.
    LoadText("");
    EXPECT_EQ(LogFolder, FDir / L"docs\\ZANT\\Logs\\");
    // One that expands to nothing is the default one too, not the root of the current drive; the
    // stored text stays.
    SetEnvironmentVariableW(L"ZANT_TEST_NOTHING", L"");
    LoadText("[LogSettingsSection]\r\nLogFolder=%ZANT_TEST_NOTHING%\r\n");
    // Can go straight after the load, because the checks look at results that were worked out
    // then.
    SetEnvironmentVariableW(L"ZANT_TEST_NOTHING", nullptr);
    EXPECT_EQ(LogFolder, L"%ZANT_TEST_NOTHING%");
    // An empty path followed by a backslash would mean the root of the current drive, which is why
    // an expansion to nothing is treated as no folder at all.
    EXPECT_EQ(LogFolderInUse, FDir / L"docs\\ZANT\\Logs\\");
    EXPECT_EQ(DoRun->LogFolder, LogFolderInUse);

    // The shell reports no documents folder: below the data folder, or the program folder when
    // there is none either; never below the current folder.
    for (const bool dataFolder : {true, false}) {
        SCOPED_TRACE(dataFolder ? "data folder" : "no data folder");
        // Removes the file written by the last LoadText, whose stored log folder would otherwise
        // be read in place of the default.
        DeleteFileW(DataFile().c_str());
        Fresh();
        // The folders are emptied after Fresh, which fills them in, and before the load, which
        // picks the default log folder from them.
        MyDocumentsFolder.clear();
        if (!dataFolder) LocalAppDataFolder.clear();
        LoadSettings(Program());
        const std::wstring expected = (dataFolder ? DataFolder() : ProgramFolder()) + L"Logs\\";
        EXPECT_EQ(LogFolder, expected);
        EXPECT_EQ(LogFolderInUse, expected);
        // The folder must really have been made, not just named, since logs are written there
        // without a further fallback being chosen in this test.
        EXPECT_TRUE(FolderExists(expected));
    }
}

}  // namespace
