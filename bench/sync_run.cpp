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

    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    const std::wstring root = std::wstring(tmp) + L"zant_bench_syncrun_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring src = root + L"src\\", dst = root + L"dst\\", logs = root + L"logs\\";
    for (const std::wstring& f : {root, src, dst, logs}) CreateDirectoryW(f.c_str(), nullptr);
    std::vector<std::wstring> names;  // relative to the roots
    std::vector<char> data(size);
    for (int d = 0; d < folders; ++d) CreateDirectoryW((src + L"dir" + std::to_wstring(d)).c_str(), nullptr);
    for (int i = 0; i < files; ++i) {
        names.push_back(L"dir" + std::to_wstring(i % folders) + L"\\file" + std::to_wstring(i) + L".bin");
        for (size_t k = 0; k < size; k += 4096) data[k] = char(Mix(uint32_t(i + k)));
        HANDLE h = CreateFileW((src + names.back()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, data.data(), DWORD(size), &done, nullptr);
        CloseHandle(h);
    }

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
    auto platform = [&] {
        for (int d = 0; d < folders; ++d) CreateDirectoryW((dst + L"dir" + std::to_wstring(d)).c_str(), nullptr);
        for (const std::wstring& name : names) {
            const std::wstring target = dst + name;
            const std::wstring temp = target.substr(0, target.rfind(L'\\') + 1) + L"~tmp~" +
                                      name.substr(name.rfind(L'\\') + 1);
            CopyFileW((src + name).c_str(), temp.c_str(), TRUE);
            MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        }
    };
    std::vector<double> m, b;
    // Each side goes first in every other round, so neither always meets the other's unwritten data.
    for (int i = 0; i < reps; ++i) {
        for (int k = 0; k < 2; ++k) {
            EmptyFolder(dst);
            if ((i + k) % 2 == 0) b.push_back(TimeOnce(platform));
            else m.push_back(TimeOnce(run));
        }
    }
    if (cells.FilesCopied != files || cells.CopyErrors != 0) return finish(1);
    PrintFigure("sync_run_vs_copyfile_ratio", Median(m) / Median(b));
    return finish(0);
}
