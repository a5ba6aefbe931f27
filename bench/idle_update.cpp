// The action update that runs whenever the main window's message loop goes idle must cost the
// same whatever the size of the comparison: the window showing a table of a million rows against
// the same window showing a thousand, same process, the stores swapped in turn.
//   idle_update_rows_ratio: median(one update at 1,000,000 rows) / median(one update at 1,000 rows)
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "bench/BenchSupport.h"
#include "bench/StoreGen.h"
#include "engine/ZANT_unit_DoRun.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// A store whose view has at least `rows` rows: nearly two files make a row, most names being
// paired.
std::unique_ptr<TScanData> MakeStore(Tform_Main& form, int rows) {
    auto store = std::make_unique<TScanData>();
    if (!StoreGen::FillStore(*store, rows / 10 * 21 + 1000)) return nullptr;
    form.BuildCompareView(*store);
    return store;
}

// Puts the store into the window, as the compare road leaves it (its rows are made already).
void Show(Tform_Main& form, std::unique_ptr<TScanData>& store) {
    std::swap(DoRun->ScanData, store);
    form.FillCompareTable();
    ProcessMessages();
    form.UpdateActions();
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    const int reps = quick ? 15 : 31, updates = 100;
    OleInitialize(nullptr);
    StartingUp = true;
    auto form = std::make_unique<Tform_Main>();
    SetMainForm(form.get());
    form->FormCreate();
    form->actShowCompare->Execute();
    form->Show();
    ProcessMessages();
    ScanSet->Clear();
    ScanSet->Pairs.AddPair(L"C:\\Left\\", L"D:\\Right\\", 1);

    std::unique_ptr<TScanData> big = MakeStore(*form, 1000000), small = MakeStore(*form, 1000);
    if (!big || !small || big->RowCount() < 1000000 || small->RowCount() < 1000) {
        std::fprintf(stderr, "idle_update: the stores could not be made (%d and %d rows)\n", big ? big->RowCount() : -1,
                     small ? small->RowCount() : -1);
        return 1;
    }
    // The window holds one store, the other waits in its place.
    std::vector<double> bigTimes, smallTimes;
    auto measure = [&](std::unique_ptr<TScanData>& store, std::vector<double>& times) {
        Show(*form, store);
        const double t = TimeOnce([&] {
            for (int i = 0; i < updates; ++i) form->UpdateActions();
        });
        times.push_back(t / updates);
        std::swap(DoRun->ScanData, store);
    };
    for (int i = 0; i < reps; ++i) {
        measure(small, smallTimes);
        measure(big, bigTimes);
    }
    const double s = Median(smallTimes);
    PrintFigure("idle_update_rows_ratio", s > 0 ? Median(bigTimes) / s : 0);
    DoRun->ScanData->ClearScanData();
    form.reset();
    OleUninitialize();
    return 0;
}
