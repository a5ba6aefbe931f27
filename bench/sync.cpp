// Safe copies of many files into an empty folder by the operation steps, against the platform's
// own safe copy: CopyFileW to a temporary name in the target folder, then MoveFileExW.
#include "bench/BenchSupport.h"
#include "engine/ZANT_unit_FileOps.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    const int files = quick ? 200 : 2000;
    const int reps = quick ? 3 : 5;
    const size_t size = 256 * 1024;

    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    const std::wstring root = std::wstring(tmp) + L"zant_bench_sync_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring src = root + L"src\\", dst = root + L"dst\\";
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW(src.c_str(), nullptr);
    CreateDirectoryW(dst.c_str(), nullptr);
    std::vector<std::wstring> names;
    std::vector<char> data(size);
    for (int i = 0; i < files; ++i) {
        names.push_back(L"file" + std::to_wstring(i) + L".bin");
        for (size_t k = 0; k < size; k += 4096) data[k] = char(i + k);
        HANDLE h = CreateFileW((src + names.back()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, data.data(), DWORD(size), &done, nullptr);
        CloseHandle(h);
    }
    FlushToDisk(root);

    TCopySafeProgress cells;
    auto steps = [&] {
        TFileOpSteps ops(DefaultFileSystem(), TOpHost{}, cells);
        ops.RunRule = omOverwrite;
        ops.SafeCopy = true;
        for (const std::wstring& name : names) {
            TCopyItem item{src, dst, name, int64_t(size), {}, false};
            ops.CopyOneFile(item);
        }
    };
    auto platform = [&] {
        for (const std::wstring& name : names) {
            std::wstring temp = dst + L"~tmp~" + name;
            CopyFileW((src + name).c_str(), temp.c_str(), TRUE);
            MoveFileExW(temp.c_str(), (dst + name).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        }
    };
    std::vector<double> m, b;
    // Each side goes first in every other round, so neither always meets the other's unwritten data.
    for (int i = 0; i < reps; ++i) {
        for (int k = 0; k < 2; ++k) {
            EmptyFolder(dst);
            // The last round's writing goes to the disk now, not in this round's time.
            FlushToDisk(root);
            if ((i + k) % 2 == 0) b.push_back(TimeOnce(platform));
            else m.push_back(TimeOnce(steps));
        }
    }
    PrintFigure("sync_vs_copyfile_ratio", Median(m) / Median(b));

    EmptyFolder(root);
    RemoveDirectoryW(root.c_str());
    return 0;
}
