// Building the grid rows (sorted by name) and their statistics for twice the files must take at
// most a little more than twice the time.
#include "bench/BenchSupport.h"
#include "bench/StoreGen.h"
#include "engine/ZANT_unit_CmpList.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using StoreGen::FillStore;

void BuildAndCount(TScanData& s) {
    const TTableSort byName{};
    if (s.BuildRows(0x5B, 0xDF, byName, true, false, true, true, true, 1, 101, 1) != 0) {
        std::fprintf(stderr, "view_rows: BuildRows failed\n");
        return;
    }
    s.CalcStats(true);
}

} // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    const int small = quick ? 250000 : 1000000;
    TScanData smallStore, bigStore;
    if (!FillStore(smallStore, small) || !FillStore(bigStore, small * 2)) {
        std::fprintf(stderr, "view_rows: the stores could not be filled\n");
        return 1;
    }
    const double ratio = MedianRatio([&] { BuildAndCount(bigStore); }, [&] { BuildAndCount(smallStore); },
                                     quick ? 5 : 9);
    PrintFigure("view_rows_doubling_ratio", ratio);
    return 0;
}
