// The comparison result store at scale: add, pack, upper-case, sort and pair synthetic trees of
// both sides, at a size and at twice that size, and the store's memory per file.
//   store_pairing_doubling_ratio: time for 2N files / time for N files (N log N gives about 2.1)
//   store_bytes_per_file: the store's memory figure / files, at the larger size
#include "bench/BenchSupport.h"
#include "engine/ZANT_unit_CmpList.h"

#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>

namespace {

const wchar_t* const kStems[] = {L"report", L"IMG_", L"notes", L"Invoice", L"photo", L"data", L"Backup", L"track",
                                 L"scan", L"Letter", L"draft", L"setup"};
const wchar_t* const kExts[] = {L".txt", L".JPG", L".docx", L".pdf", L".mp3", L".dat", L"", L".tar.gz"};

// Writes the decimal digits of v at p; returns the end.
wchar_t* PutNumber(wchar_t* p, uint32_t v) {
    wchar_t buf[12];
    int n = 0;
    do {
        buf[n++] = static_cast<wchar_t>(L'0' + v % 10);
        v /= 10;
    } while (v);
    while (n) *p++ = buf[--n];
    return p;
}

// File k of a folder: the same name on both sides, now and then in another case on the right.
void FileName(wchar_t* out, uint32_t folder, uint32_t k, bool right) {
    uint32_t h = Mix(folder * 131 + k);
    wchar_t* p = out;
    for (const wchar_t* s = kStems[h % 12]; *s; ++s) *p++ = *s;
    p = PutNumber(p, k * 7 + (h >> 20) % 7);
    for (const wchar_t* s = kExts[(h >> 8) % 8]; *s; ++s) *p++ = *s;
    *p = 0;
    if (right && (h >> 4) % 50 == 0)
        for (wchar_t* q = out; *q; ++q) *q = static_cast<wchar_t>(towupper(*q));
}

// Builds and pairs a store of `files` files, half a side, about 100 files a folder in a two-level tree.
std::unique_ptr<TScanData> BuildStore(uint32_t files) {
    auto store = std::make_unique<TScanData>();
    const uint32_t perSide = files / 2;
    const uint32_t folders = perSide / 100 + 1;
    const uint32_t tops = folders / 10 + 1;
    WIN32_FIND_DATAW e{};
    for (uint8_t side = 0; side < 2; ++side) {
        const int32_t root = static_cast<int32_t>(store->lstDir.Count());
        if (store->AddDir(0, -1, 0, side ? L"D:\\Right\\" : L"C:\\Left\\", side)) return nullptr;
        for (uint32_t t = 0; t < tops; ++t)
            if (store->AddDir(0, root, 1, L"Folder" + std::to_wstring(t), side)) return nullptr;
        for (uint32_t f = tops; f < folders; ++f) {
            const uint32_t t = f % tops;
            std::wstring rel = L"Folder" + std::to_wstring(t) + L"\\Sub" + std::to_wstring(f);
            if (store->AddDir(0, root + 1 + static_cast<int32_t>(t), 2, rel, side)) return nullptr;
        }
        // Files spread over all folders, listed folder by folder as a scan lists them.
        const uint32_t dirs = folders + 1;  // with the root
        for (uint32_t f = 0; f < dirs; ++f) {
            const int32_t dir = root + static_cast<int32_t>(f);
            const uint32_t first = static_cast<uint32_t>(uint64_t(f) * perSide / dirs);
            const uint32_t last = static_cast<uint32_t>(uint64_t(f + 1) * perSide / dirs);
            for (uint32_t k = first; k < last; ++k) {
                uint32_t h = Mix(k ^ (side ? 0x9e3779b9U : 0));
                // About 5 % of each side's files exist on that side only.
                uint32_t id = (h % 20 == 0) ? k + 0x40000000U * (side + 1) : k;
                FileName(e.cFileName, f, id, side == 1);
                uint64_t size = Mix(id) % 100000;
                uint64_t time = 132223104000000000ull + (Mix(id * 3) % 1000) * 10000000ull;
                if (side && h % 10 == 1) time += 36000000000ull;  // an hour later now and then
                e.nFileSizeLow = static_cast<DWORD>(size);
                e.nFileSizeHigh = 0;
                e.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(time);
                e.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(time >> 32);
                e.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
                if (store->AddFile(dir, side, e)) return nullptr;
            }
            store->lstDir[static_cast<uint32_t>(dir)].FileCount = static_cast<int32_t>(last - first);
        }
    }
    store->PackedBytes = 0;
    if (store->PackScannedDirs() || store->PackScanned()) return nullptr;
    if (store->PreparelstNameUpper()) return nullptr;
    if (store->PrepareSortlstDir()) return nullptr;
    if (store->PrepareSortlstFile(false, 36000000000LL, 36000000000LL)) return nullptr;
    return store;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    const uint32_t large = quick ? 200000 : 2000000;
    const int reps = 5;
    bool ok = true;
    auto run = [&ok](uint32_t files) {
        if (!BuildStore(files)) ok = false;
    };
    double ratio = MedianRatio([&] { run(large); }, [&] { run(large / 2); }, reps);
    if (!ok) {
        std::fprintf(stderr, "store_pairing: building the store failed\n");
        return 1;
    }
    PrintFigure("store_pairing_doubling_ratio", ratio);

    auto store = BuildStore(large);
    if (!store) return 1;
    PrintFigure("store_bytes_per_file", static_cast<double>(store->GetMemoryUsage()) / store->lstFile.Count());
    return 0;
}
