// The disk-usage scan of one tree, to its built tree, against a bare FindFirstFileW/FindNextFileW
// walk of the same tree.
#include "bench/BareWalk.h"
#include "bench/BenchSupport.h"
#include "bench/TreeGen.h"
#include "engine/ZANT_unit_PieTables_Scan.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The whole job as the disk-usage view waits for it: the worker started, the tree listed and
// built. False when the scan did not complete.
bool RunPieScan(const std::wstring& root, TPieTables& tables) {
    if (tables.ResetTables()) return false;
    TPieScanProgress cells;
    TPieScanThread worker(root, tables, cells, TPieScanEvents{}, TLangTexts{TLang::Pie_Scan, TLang::Pie_Status_Scan},
                          L",", DefaultFileSystem(), std::make_shared<TJobControl>());
    if (!worker.Resume()) return false;
    worker.WaitFor();
    return !worker.FailedByException && !cells.Aborted && tables.NodeCount() > 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    std::wstring base;
    TTreePair trees;
    if (FixtureRun(argc, argv)) return MakeScanTreePair(quick, base, trees) ? 0 : 1;
    if (!MakeFixtureApart(quick) || !MakeScanTreePair(quick, base, trees)) {
        std::fprintf(stderr, "pie_scan: the trees could not be made\n");
        return 1;
    }
    // The quick tree lists in tens of milliseconds, where a stall of the machine weighs most.
    const int reps = quick ? 9 : 7;
    TPieTables tables;
    tables.CreateTables();

    // One untimed round of each, so that the caches of the file system and the tables' first
    // growth are no part of a measured round.
    BareWalk(trees.Left);
    bool ok = RunPieScan(trees.Left, tables);
    const double ratio = MedianRatio([&] { ok = RunPieScan(trees.Left, tables) && ok; },
                                     [&] { BareWalk(trees.Left); }, reps);
    if (!ok) {
        std::fprintf(stderr, "pie_scan: the scan failed\n");
        return 1;
    }
    PrintFigure("pie_scan_vs_walk_ratio", ratio);
    return 0;
}
