#include "app/ZANT_unit_Environment.h"

TFormPlacement MainFormPlacement;
TFormPlacement VariablesFormPlacement;
TFormPlacement LogViewerFormPlacement;
int32_t VerticalPercentSplitter = 500;
int32_t HorizontalPercentSplitter = 400;
int32_t BasketVertPercentSplitter = 300;
int32_t BasketHorzPercentSplitter = 300;
int32_t NavigatorVertPercentSplit = NavigatorSplitNotSet;
int32_t PieTreeSize = 350;
int32_t SyncFormContainer = 79;
int32_t CustomSyncContainer = 0;
int32_t MiscCheckContainer = 40;
int32_t GeneralCheckContainer = 235;
int32_t HistoryCount = 30;
int32_t LayoutCheckContainer = 911;
std::wstring LastLeftDir;
TPidl LastLeftPIDL;
std::wstring LastRightDir;
TPidl LastRightPIDL;
int32_t ViewState = 1;
int32_t TreesCheckContainer = 0;
bool LogViewerUTF8 = false;
std::wstring LogFolder;
std::wstring LogFolderInUse;
int32_t CompareCheckContainer = 895;
int32_t RecompareCheckContainer = 12;
int32_t ComparisonRules = 91;
TTableSort TableSort;
int32_t TimezoneContainer = 1;
bool ContentComparison = false;
int32_t ShadowGridFlag = 223;
int32_t VisibilityFilterIndex = 1;
int32_t CntVisibilityFilterIndex = 101;
int32_t PieContainer = 483;
std::wstring NameDelimiter = L"~";
int32_t QtyDirs = 6;
int32_t QtyFiles = 6;
int32_t LabelLength = 12;
int32_t LabelPos = 8;
int32_t clPieDir = 0x00FFFF;
int32_t clPieDirHidden = 0x0000FF;
int32_t clPieFiles = 0x00FF00;
int32_t clPieFilesHidden = 0x000080;
int32_t clPieFree = 0xFF0000;
int32_t clPieOtherDirs = 0xFF0AA0;
int32_t clPieOtherFiles = 0xFFA00A;
bool bLangUTF8 = true;
std::wstring LangBrowsePath;
std::wstring CurrentLangPath;
int32_t ConfirmationsContainer = 383;
int32_t ReportHeaderContainer = 15;
int32_t ReportCompareContainer = 127;
int32_t ReportGridFlags = 63;
TTableSort ReportSort;
int32_t ReportHeaderBgColor = 0x33CCFF;
int32_t ReportDirectoriesBgColor = 0x25D19E;
int32_t ReportFilesLBgColor = 0xFFFFFF;
int32_t ReportFilesRBgColor = 0xFFFFFF;
int32_t ReportEqualFilesBgColor = 0xFFFFFF;
int32_t FavoritesCheckContainer = 0;
int32_t BasketContainer = 7;
std::wstring SettingsFolder;
TSettingsHooks SettingsHooks;

namespace {
std::wstring ProgramFolder(const std::wstring& programPath) {
    const size_t slash = programPath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : programPath.substr(0, slash + 1);
}
}  // namespace

std::wstring SettingsDataFolder(const std::wstring& programPath) {
    // No data folder reported: the program folder, never a folder under the current one.
    if (LocalAppDataFolder.empty()) return ProgramFolder(programPath);
    return AppendPathDelim(LocalAppDataFolder) + L"Brockmyr\\ZANT\\";
}

void ResolveLogFolder(const std::wstring&) { LogFolderInUse = LogFolder; }

void LoadSettings(const std::wstring& programPath) { SettingsFolder = SettingsDataFolder(programPath); }

bool SaveSettings(const std::wstring&) { return false; }
