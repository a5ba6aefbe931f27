// The comparison as the main window runs it, from the command to the end message handled and the
// table painted, against a bare walk of the same two trees in the same run; and the memory the
// window's comparison takes per listed item. Full runs also take two trees of 500,000 files each.
//   window_compare_vs_walk_ratio: median(compare command to idle and painted) / median(bare walk of both trees)
//   window_bytes_per_item: growth of private bytes over the comparison / files and folders of both sides
//   window_compare_1m_vs_walk_ratio, window_bytes_per_item_1m: the same at 2 x 500,000 files
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "bench/BareWalk.h"
#include "bench/BenchSupport.h"
#include "bench/TreeGen.h"
#include "engine/ZANT_unit_DoRun.h"

#include <psapi.h>

#include <cstdio>
#include <memory>

namespace {

uint64_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc))
        return 0;
    // Wine reports private bytes as the page-file usage and leaves PrivateUsage 0.
    return pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
}

// Alt+F5 on the two trees' folders, then the window's messages until the comparison has ended,
// and the table painted.
bool CompareInWindow(Tform_Main& f) {
    f.actSubDirsExecute();
    const DWORD start = GetTickCount();
    while (DoRun->IsBusy()) {
        if (GetTickCount() - start > 600000) return false;
        ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    ProcessMessages();
    UpdateWindow(f.SG1->Handle());
    return DoRun->ScanData->Completed != 0;
}

// The figures of one tree pair; false when a comparison failed.
bool MeasurePair(Tform_Main& f, const TTreePair& trees, int reps, const char* ratioName, const char* bytesName) {
    f.TreeViewL->SelectPath(trees.Left, nullptr);
    f.TreeViewR->SelectPath(trees.Right, nullptr);
    BareWalkBoth(trees.Left, trees.Right);
    if (!CompareInWindow(f)) return false;
    // Memory: from an emptied store to the shown result.
    f.ClearComparison();
    const uint64_t before = PrivateBytes();
    if (!CompareInWindow(f)) return false;
    const uint64_t after = PrivateBytes();
    const TScanData& store = *DoRun->ScanData;
    const double items = static_cast<double>(store.lstFile.Count()) + store.lstDir.Count();

    bool ok = true;
    const double ratio = MedianRatio([&] { ok = ok && CompareInWindow(f); },
                                     [&] { BareWalkBoth(trees.Left, trees.Right); }, reps);
    if (!ok) return false;
    PrintFigure(ratioName, ratio);
    const double grown = static_cast<double>(static_cast<int64_t>(after - before));
    PrintFigure(bytesName, items > 0 ? grown / items : 0);
    f.ClearComparison();
    return true;
}

// Two trees of 5,100 folders of 100 names, 2 % of the names on each side only: about 500,000
// files a side.
bool MakeMillionTreePair(TTreePair& pair) {
    TTreeShape shape;
    shape.Folders = 5100;
    shape.FilesPerFolder = 100;
    shape.OneSidedFolders = 10;
    return MakeTreePair(L"C:\\zant_bench\\scan_1m\\", shape, pair);
}

// Both pairs of trees; the large one in full runs only.
bool MakeTrees(bool quick, TTreePair& trees, TTreePair& million) {
    // The same trees as the engine's scan benchmark.
    std::wstring base;
    return MakeScanTreePair(quick, base, trees) && (quick || MakeMillionTreePair(million));
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    TTreePair trees, million;
    if (FixtureRun(argc, argv)) return MakeTrees(quick, trees, million) ? 0 : 1;
    if (!MakeFixtureApart(quick) || !MakeTrees(quick, trees, million)) {
        std::fprintf(stderr, "window_compare: the trees could not be made\n");
        return 1;
    }
    OleInitialize(nullptr);
    StartingUp = true;
    auto form = std::make_unique<Tform_Main>();
    SetMainForm(form.get());
    form->FormCreate();
    form->Show();
    ProcessMessages();
    // No hint about exclude patterns, the result in the table.
    ConfirmationsContainer |= 0x80;
    GeneralCheckContainer &= ~0x20;
    if (!MeasurePair(*form, trees, quick ? 3 : 7, "window_compare_vs_walk_ratio", "window_bytes_per_item")) {
        std::fprintf(stderr, "window_compare: a comparison failed\n");
        return 1;
    }
    if (!quick) {
        if (!MeasurePair(*form, million, 5, "window_compare_1m_vs_walk_ratio", "window_bytes_per_item_1m")) {
            std::fprintf(stderr, "window_compare: a comparison of the large trees failed\n");
            return 1;
        }
    }
    form.reset();
    OleUninitialize();
    return 0;
}
