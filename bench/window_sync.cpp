// A synchronisation from the main window, from the command to the summary: the dialog, the plan,
// the progress window, the run with its logs and the summary, against the platform's own safe copy
// of the same files (CopyFileW to a temporary name, then MoveFileExW).
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_unit_Thread.h"
#include "bench/BenchSupport.h"
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "tests/common/WindowTests.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Presses the dialog's OK button once it is on the screen.
void PressWhenShown(TForm& form, TControl& button) {
    form.OnShow = [&button] { PostMessageW(button.Handle(), BM_CLICK, 0, 0); };
}

// Wine reads whether a program's windows are managed only as the program starts: in a new prefix
// the process that sets it would wait for a window manager at every window it hides, so it
// leaves the measuring to a new process of the same command line.
int MeasureInNewProcess() {
    SetEnvironmentVariableW(L"ZANT_BENCH_UNMANAGED", L"1");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = GetCommandLineW();
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
    if (GetEnvironmentVariableW(L"ZANT_BENCH_UNMANAGED", nullptr, 0) == 0)
        return UseUnmanagedTestWindows() ? MeasureInNewProcess() : 1;
    const bool quick = BenchQuick(argc, argv);
    const int folders = 10;
    const int files = quick ? 200 : 2000;
    const int reps = quick ? 3 : 5;
    const size_t size = 256 * 1024;

    OleInitialize(nullptr);
    // As in the program: the worker's progress and questions run on this thread.
    InitMainThreadSync();
    const TSyncBenchTree tree = MakeSyncBenchTree(L"winsync", folders, files, size);
    const std::wstring &root = tree.Root, &src = tree.Src, &dst = tree.Dst, &logs = tree.Logs;
    auto finish = [&](int code) {
        EmptyFolder(root);
        RemoveDirectoryW(root.c_str());
        return code;
    };

    // The program's windows, made as the program entry makes them.
    StartingUp = true;
    auto form = std::make_unique<Tform_Main>();
    SetMainForm(form.get());
    form->FormCreate();
    CreateForm_ConfirmSimple();
    CreateForm_ConfirmCopy();
    CreateForm_OperationProgress();
    CreateForm_OperationInfo();
    CreateForm_RemoveEmpty_Progress();
    form->BindSyncDialog(*CreateForm_Sync());
    form->BindSyncPreview(*CreateForm_SyncPreview());
    ViewState = vsTreesTable;
    GeneralCheckContainer = 0x80;  // safe copies, nothing saved on closing
    SyncFormContainer = 0x08 | 0x40;  // mirror copy from left to right, no preview, no questions
    ConfirmationsContainer |= 0x100;  // the summary ends the command
    RecompareCheckContainer = 0;
    DoRun->LogFolder = logs;
    bool summary = false;
    form_OperationInfo->OnShow = [&] {
        summary = true;
        PostMessageW(form_OperationInfo->btnClose.Handle(), BM_CLICK, 0, 0);
    };

    auto compare = [&] {
        ScanSet->Clear();
        ScanSet->Pairs.AddPair(src, dst, 1);
        DoRun->ScanData->ClearScanData();
        if (!DoRun->StartScan(*ScanSet, NoWindow, ScanModeCompare)) return false;
        while (DoRun->ScanSlot.Running()) ProcessMessages(), Sleep(1);
        DoRun->ScanFinished();
        return DoRun->ScanData->Completed == 1 &&
               DoRun->ScanData->BuildRows(0x5B, 0xDF, TTableSort{}, true, false, true, true, true, 1, 101, 1) == 0;
    };
    auto window = [&] {
        summary = false;
        PressWhenShown(*form_Sync, form_Sync->btnOk);
        form->UpdateActions();
        form->actSynchronize->Execute();
    };
    auto platform = [&] { tree.PlatformCopy(); };
    std::vector<double> m, b;
    for (int i = 0; i < reps; ++i) {
        for (int k = 0; k < 2; ++k) {
            EmptyFolder(dst);
            // The last round's 512 MB go to the disk now, not in this round's time.
            FlushToDisk(root);
            if ((i + k) % 2 == 0) {
                b.push_back(TimeOnce(platform));
                continue;
            }
            if (!compare()) return finish(1);
            m.push_back(TimeOnce(window));
            if (!summary || DoRun->CopyProgress.FilesCopied != files || DoRun->CopyProgress.CopyErrors != 0)
                return finish(1);
        }
    }
    // The run alone costs about what the engine's run costs; the rest is the windows on the way
    // (the dialog, the progress window's painting, the summary).
    PrintFigure("window_sync_vs_copyfile_ratio", Median(m) / Median(b));
    form.reset();
    return finish(0);
}
