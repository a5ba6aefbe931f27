// Where the operation windows appear: the progress window below the main window's path bar, the
// per-file question level with the progress window's Cancel button, both centred on the main
// window.
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

// The question runs inside the progress window's modal loop, so both windows exist at once. Their
// rectangles are taken there and compared after both have closed.
TEST(OperationWindowsPlacement, ProgressBelowThePathBarAndTheQuestionLevelWithItsCancelButton) {
    TForm main;
    main.SetBounds(20, 10, 600, 440);
    SetMainForm(&main);
    main.Show();
    RECT mainRect;
    GetWindowRect(main.Handle(), &mainRect);
    const int mainCentre = (mainRect.left + mainRect.right) / 2;
    // The lambda holds a reference to the local mainRect, so it is cleared again before the test
    // returns. It answers in screen coordinates.
    DialogEnv.ProgressWindowTop = [&] { return mainRect.top + 60; };

    TDoRun run;
    run.ScanData->PlanTotals.CopyFromLeftCount = 1;
    run.ScanData->PlanTotals.CopyFromLeftBytes = 10;
    Tform_OperationProgress progress;
    progress.Run = &run;
    // The global pointer is lent to the local window and put back afterwards, as it would
    // otherwise point to a destroyed object.
    Tform_OperationProgress* previous = form_OperationProgress;
    form_OperationProgress = &progress;
    progress.Prepare(2);
    Tform_ConfirmCopy question;
    question.QuestionKind = 3;
    question.ErrorCode = 1;
    question.TargetFile = L"C:\\a.txt";

    RECT progressRect{}, cancel{}, questionRect{};
    ShowModalAnd(progress, [&] {
        GetWindowRect(progress.Handle(), &progressRect);
        GetWindowRect(progress.btnCancel.Handle(), &cancel);
        ShowModalAnd(question, [&] {
            GetWindowRect(question.Handle(), &questionRect);
            // Escape ends the inner loop first; only then can the outer window be closed.
            PressKey(question.btnL1.Handle(), VK_ESCAPE);
        });
        progress.MayClose = true;
        progress.Close();
    });
    form_OperationProgress = previous;
    DialogEnv.ProgressWindowTop = nullptr;
    SetMainForm(nullptr);

    EXPECT_EQ(progressRect.top, mainRect.top + 60);
    // Halving whole pixels can round either way, hence the tolerance of one.
    EXPECT_LE(std::abs((progressRect.left + progressRect.right) / 2 - mainCentre), 1);
    EXPECT_EQ(questionRect.top, cancel.top);
    EXPECT_LE(std::abs((questionRect.left + questionRect.right) / 2 - mainCentre), 1);
}
