// The delete phase of a plan (each file looked at, deleted, its deletion made sure of, logged and
// counted) against plain DeleteFileW calls on the same files.
#include "bench/BenchSupport.h"
#include "bench/ScanRun.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    const int files = quick ? 5000 : 20000;
    const int folders = files / 200;
    const int reps = 11;

    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    const std::wstring root = std::wstring(tmp) + L"zant_bench_delete_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring left = root + L"left\\", right = root + L"right\\", logs = root + L"logs\\";
    for (const std::wstring& f : {root, left, right, logs}) CreateDirectoryW(f.c_str(), nullptr);
    for (int d = 0; d < folders; ++d) CreateDirectoryW((right + L"dir" + std::to_wstring(d)).c_str(), nullptr);
    std::vector<std::wstring> paths;
    for (int i = 0; i < files; ++i)
        paths.push_back(right + L"dir" + std::to_wstring(i % folders) + L"\\file" + std::to_wstring(i) + L".bin");
    std::sort(paths.begin(), paths.end());  // folder by folder, as the plan goes
    // Empty files: the deletes of files with data cost the host's file system more, which would
    // hide the phase's own work in the ratio.
    auto makeFiles = [&] {
        for (const std::wstring& path : paths)
            CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    };

    auto finish = [&](int code) {
        EmptyFolder(root);
        RemoveDirectoryW(root.c_str());
        return code;
    };
    makeFiles();
    auto store = std::make_unique<TScanData>();
    if (!RunCompareScan(left, right, store) || !BuildGridRows(*store)) return finish(1);
    TSyncRules rules;
    rules.SingleRight = 2;  // delete
    if (store->BuildSyncList(false, false, rules, false) != 0 || store->PlanTotals.DeleteRightCount != files)
        return finish(1);
    ConfigureBenchLogs(*store, logs);
    TOperationSettings set;
    set.OperationKind = okDelete;
    const TLangTexts texts = OperationWorkerTexts();
    TCopySafeProgress cells;

    auto run = [&] { RunOperation(*store, set, texts, cells); };
    auto platform = [&] {
        for (const std::wstring& path : paths) DeleteFileW(path.c_str());
    };
    std::vector<double> m, b;
    // Each side goes first in every other round.
    bool allDeleted = true;
    for (int i = 0; i < reps; ++i) {
        for (int k = 0; k < 2; ++k) {
            makeFiles();
            // The new files' folder entries go to the disk before their deletion is timed.
            FlushToDisk(root);
            if ((i + k) % 2 == 0) {
                b.push_back(TimeOnce(platform));
            } else {
                m.push_back(TimeOnce(run));
                allDeleted = allDeleted && cells.FilesDeleted == files && cells.DeleteErrors == 0;
            }
        }
    }
    if (!allDeleted) return finish(1);
    PrintFigure("delete_vs_deletefile_ratio", Median(m) / Median(b));
    return finish(0);
}
