// Runs the compare scan and the content comparison in the benchmark's own process, the way the
// run controller does but waiting for the worker directly, with no window to tell.
#pragma once

#include "core/ZANT_unit_Language.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "engine/ZANT_unit_AllThreads_Operation.h"
#include "engine/ZANT_unit_CmpList.h"

#include <memory>
#include <string>

inline TLangTexts BenchWorkerTexts() {
    return TLangTexts{TLang::Noty_RunCheckNotification, TLang::s_sts_StartCntCmp, TLang::s_sts_CntCmpCouple};
}

// A compare scan of one folder pair into store; false when it failed. listingSeconds receives
// the time spent listing.
inline bool RunCompareScan(const std::wstring& left, const std::wstring& right, std::unique_ptr<TScanData>& store,
                           double* listingSeconds = nullptr, bool content = false) {
    TScanSet set;
    set.Pairs.AddPair(left, right, 1);
    set.CompareContent = content ? 1 : 0;
    TScanSafeProgress progress;
    TScanDirThread worker(ScanModeCompare, NoWindow, WM_ZANT_SCAN, set, &store, &progress, BenchWorkerTexts(), L",",
                          std::make_shared<TJobControl>(), nullptr, DefaultFileSystem());
    if (!worker.Resume()) return false;
    worker.WaitFor();
    if (listingSeconds) *listingSeconds = worker.ListingSeconds();
    return !worker.FailedByException && worker.ErrorCode() == 0 && store->Completed;
}

// One content pass over store; passSeconds receives the time its reading and comparing took.
// The grid rows as the main window builds them after a comparison (default rules and show
// buttons, one pair, date view).
inline bool BuildGridRows(TScanData& store) {
    return store.BuildRows(0x5B, 0xDF, TTableSort{}, true, false, true, true, true, 1, 101, 1) == 0;
}

inline bool RunContentPass(TScanData& store, double* passSeconds = nullptr) {
    TContentSafeProgress progress;
    TContentThread worker(&store, NoWindow, &progress, BenchWorkerTexts(), L",", std::make_shared<TJobControl>(),
                          DefaultFileSystem());
    if (!worker.Resume()) return false;
    worker.WaitFor();
    if (passSeconds) *passSeconds = worker.PassSeconds();
    return !worker.FailedByException && !store.Aborted;
}

// Both operation logs of store into the folder logs, overwritten by every run.
inline void ConfigureBenchLogs(TScanData& store, const std::wstring& logs) {
    store.LogFull.Configure(logs, true, false, true, 1000);
    store.LogError.Configure(logs, true, false, true, 1000);
}

// One operation run over store, waiting for the worker directly.
inline void RunOperation(TScanData& store, const TOperationSettings& set, const TLangTexts& texts,
                         TCopySafeProgress& cells) {
    TOperationThread worker(&store, NoWindow, NoWindow, &cells, set, texts, std::make_shared<TJobControl>());
    if (worker.Resume()) worker.WaitFor();
}
