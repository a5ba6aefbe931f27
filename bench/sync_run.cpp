// A whole synchronisation run by the plan (folder chains, safe copies, log lines, counters and
// progress) of many files into an empty tree, against the platform's own safe copy of the same
// files: the folders made, then CopyFileW to a temporary name and MoveFileExW.
#include "bench/BenchSupport.h"
#include "bench/ScanRun.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    const int folders = 10;
    const int files = quick ? 200 : 2000;
    const int reps = quick ? 3 : 5;
    const size_t size = 64 * 1024;

    const TSyncBenchTree tree = MakeSyncBenchTree(L"syncrun", folders, files, size);
    const std::wstring &root = tree.Root, &src = tree.Src, &dst = tree.Dst, &logs = tree.Logs;

    // The test tree goes on every way out, a failed step's too.
    auto finish = [&](int code) {
        EmptyFolder(root);
        RemoveDirectoryW(root.c_str());
        return code;
    };
    auto store = std::make_unique<TScanData>();
    if (!RunCompareScan(src, dst, store) || !BuildGridRows(*store)) return finish(1);
    TSyncRules rules;
    rules.SingleLeft = 1;
    if (store->BuildSyncList(false, false, rules, false) != 0) return finish(1);
    ConfigureBenchLogs(*store, logs);
    TOperationSettings set;
    set.OverwriteMode = omOverwrite;
    set.SafeCopy = true;
    const TLangTexts texts = OperationWorkerTexts();
    TCopySafeProgress cells;

    auto run = [&] { RunOperation(*store, set, texts, cells); };
    auto platform = [&] { tree.PlatformCopy(); };
    std::vector<double> m, b;
    // Each side goes first in every other round, so neither always meets the other's unwritten data.
    for (int i = 0; i < reps; ++i) {
        for (int k = 0; k < 2; ++k) {
            EmptyFolder(dst);
            // The last round's writing goes to the disk now, not in this round's time.
            FlushToDisk(root);
            if ((i + k) % 2 == 0) b.push_back(TimeOnce(platform));
            else m.push_back(TimeOnce(run));
        }
    }
    if (cells.FilesCopied != files || cells.CopyErrors != 0) return finish(1);
    PrintFigure("sync_run_vs_copyfile_ratio", Median(m) / Median(b));
    return finish(0);
}
