// The settings file: a load and a save of a full zant.ini against what the INI store alone costs
// to read and render the same file.
#include "app/ZANT_unit_Environment.h"

#include "base/BKM_unit_Ini.h"

#include "bench/BenchSupport.h"

#include <string>

namespace {

std::wstring N(int i) { return std::to_wstring(i); }

void FillHistory(TStringList& list, const std::wstring& stem) {
    list.clear();
    for (int i = 0; i < 100; ++i) list.push_back(stem + N(i) + L"\\");
}

// Every history at 100 items, 200 favourites, 100 basket pairs, 50 groups of 20 pairs and 50
// predefined filters.
void FillSettings() {
    HistoryCount = 100;
    // The list holds pointers, so the loop fills the global histories themselves and not copies.
    // Only the first entry spells out std::pair, which fixes the element type the other braces
    // convert to.
    for (auto [list, stem] : {std::pair{&LogFolderHistory, L"C:\\Logs\\Folder_"}, {&LogFileHistory, L"C:\\Logs\\log_"},
                              {&LogSearchHistory, L"search text "}, {&DirPatternList, L"\\pattern_"},
                              {&LangDirHistory, L"C:\\Languages\\set_"}, {&RemoveEmptyHistory, L"D:\\Clean\\folder_"},
                              {&PieDirHistory, L"E:\\Data\\pie_"}, {&ReportPathHistory, L"C:\\Reports\\path_"},
                              {&ReportNameHistory, L"report_name_"}, {&IncludeMaskHistory, L"*.inc"},
                              {&ExcludeMaskHistory, L"*.exc"}, {&NewDirHistory, L"New folder "},
                              {&CopyToHistory, L"F:\\Copies\\target_"}, {&PairsLeftHistory, L"C:\\Left\\pair_"},
                              {&PairsRightHistory, L"D:\\Right\\pair_"}})
        FillHistory(*list, stem);
    FillHistory(RemoveEmpty->IncludeMasks, L"inc*");
    FillHistory(RemoveEmpty->ExcludeMasks, L"exc*");
    // Built once and kept alive through the loop below, which hands out its raw pointer 300 times:
    // once for each single favourite and twice for each pair.
    const TPidl pidl = PathToPidl(L"C:\\");
    for (int i = 0; i < 100; ++i) {
        FavoritesList->AddSingle(L"Favourite " + N(i), L"C:\\Projects\\favourite_" + N(i) + L"\\", pidl.Get());
        FavoritesList->AddPair(L"Pair " + N(i), L"C:\\Left\\p" + N(i) + L"\\", L"D:\\Right\\p" + N(i) + L"\\", pidl.Get(),
                               pidl.Get());
        Basket->AddPair(L"C:\\Basket\\left_" + N(i), L"D:\\Basket\\right_" + N(i), i % 2);
    }
    // 50 groups of 20 make 1000 pairs, with Subfolders set on the odd-numbered half. Each group is
    // complete before it is moved into the list, as the local pointer is empty afterwards.
    for (int g = 0; g < 50; ++g) {
        auto group = std::make_unique<TDirGroupItem>();
        group->Caption = L"Group " + N(g);
        for (int p = 0; p < 20; ++p) {
            auto pair = std::make_unique<TDirPairItem>();
            pair->LeftPath = L"C:\\Groups\\g" + N(g) + L"\\left_" + N(p);
            pair->RightPath = L"D:\\Groups\\g" + N(g) + L"\\right_" + N(p);
            pair->Subfolders = p % 2;
            group->Pairs.push_back(std::move(pair));
        }
        DirGroupList.push_back(std::move(group));
    }
    for (int f = 0; f < 25; ++f) {
        auto file = std::make_unique<TFileFilter>();
        file->Name = L"File filter " + N(f);
        file->Include = L"*.a" + N(f) + L";*.b" + N(f);
        DefinedFileFilters.push_back(std::move(file));
        auto folder = std::make_unique<TFolderFilter>();
        folder->Name = L"Folder filter " + N(f);
        for (int m = 0; m < 10; ++m) folder->AddMask(L"\\mask_" + N(f) + L"_" + N(m) + L"\\");
        DefinedFolderFilters.push_back(std::move(folder));
    }
    for (int i = 0; i < 10; ++i) OpenWith->Add(L"Tool " + N(i), L"C:\\Tools\\tool" + N(i) + L".exe", 0, L"%PFL %PFR");
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    const int reps = quick ? 15 : 31;

    // The process id keeps runs at the same time out of each other's folder.
    const std::wstring folder = L"C:\\zant_bench_settings_" + N(static_cast<int>(GetCurrentProcessId())) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = folder + L"zant.exe";

    InitEnvironment();
    // Both folders are redirected before the first save and before the settings path is asked for.
    LocalAppDataFolder = folder + L"appdata";
    MyDocumentsFolder = folder + L"docs";
    FillSettings();
    // This first save makes the file that both timed sides read.
    SaveSettings(program);
    const std::wstring file = SettingsDataFolder(program) + L"zant.ini";

    volatile size_t sink = 0;
    const double ratio = MedianRatio(
        [&] {
            // Loading comes first, so each save writes back what was just read and the file stays
            // full for the next round.
            LoadSettings(program);
            SaveSettings(program);
        },
        [&] {
            // A fresh object each round carries nothing over. The rendered text stays in memory,
            // so this side has no file write.
            TBKMIni ini;
            ini.LoadFromFile(file);
            ini.Render();
            sink = sink + ini.Output().size();
        },
        reps);
    PrintFigure("settings_roundtrip_vs_ini_ratio", ratio);

    // RemoveDirectoryW fails on a folder that still has contents, hence the emptying first.
    EmptyFolder(folder);
    RemoveDirectoryW(folder.c_str());
    return 0;
}
