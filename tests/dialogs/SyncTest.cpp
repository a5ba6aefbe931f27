// The Synchronize dialog and its preview on a small fixed comparison: the presets and the rule
// codes they choose, the plans that follow, marks runs from one or both sides, the settings
// words, what is queued for removal on each way out, and the preview's table and totals.
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "core/ZANT_unit_Functions.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SyncStoreFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dialog with words and removal settings of the test's own, planning on the store.
struct TSyncDialog {
    // The form gets pointers to these words and writes them back through them, so a test reads its
    // results here after the dialog closes. They are declared before the form and so outlive it,
    // and the struct must not be copied, since the pointers would still lead to the first one.
    int32_t syncForm = 79, customSync = 0;
    TRemoveEmpty removeEmpty;
    Tform_Sync f;
    // Collects the message boxes the form asks for; tests read their captions and flags from
    // Asked.
    TAnsweringDialogs dialogs;
    explicit TSyncDialog(TScanData& store) {
        f.SyncForm = &syncForm;
        f.CustomSync = &customSync;
        f.RemoveEmptySettings = &removeEmpty;
        f.Store = &store;
        f.LogsInUse = [] { return true; };
    }
    // The form takes the settings words, the removal settings and the marks as they stand at this
    // call, so a test sets them first. It may be called again on the same form after they change.
    void Setup(TScanData& store, int32_t pairs = 1) {
        f.Setup(1, pairs, L"C:\\L\\", L"C:\\R\\", store.LeftStats, store.RightStats);
    }
};

// Runs act once, from the form's modal loop, after the form is shown the next time.
void OnNextShow(TForm& form, std::function<void()> act) {
    // Shared by every copy of the handler, as std::function may copy the lambda; with a plain bool
    // each copy would have its own flag and act could run twice.
    auto done = std::make_shared<bool>(false);
    // prev is captured before the assignment takes effect, so it holds the handler that was there
    // and not this one.
    form.OnShow = [f = &form, act, prev = form.OnShow, done] {
        // The earlier handler still runs at each showing, also after act has had its turn.
        if (prev) prev();
        if (*done) return;
        *done = true;
        // A timer callback gets no pointer of its own, so the heap address of the job serves as
        // the timer id. That also keeps the ids of two pending jobs apart.
        auto* job = new std::function<void()>(act);
        // The timer message is only handed out once the message loop runs, so act finds the form
        // fully shown and may open or close modal windows.
        SetTimer(f->Handle(), reinterpret_cast<UINT_PTR>(job), 1, [](HWND w, UINT, UINT_PTR id, DWORD) {
            // Windows timers repeat. Killing this one before the job runs keeps it from firing
            // again inside a nested message loop, with an id that by then leads to freed memory.
            KillTimer(w, id);
            // Takes ownership back from the timer, so the job is freed when the callback ends.
            std::unique_ptr<std::function<void()>> j(reinterpret_cast<std::function<void()>*>(id));
            (*j)();
        });
    };
}

// Collects the codes by state, ssNewerL first and ssSingleR last, so that they compare directly
// with a preset's list.
TSyncCodes ShownCodes(const Tform_Sync& f) {
    TSyncCodes codes{};
    for (int s = 0; s < SyncStateCount; ++s) codes[static_cast<size_t>(s)] = f.SelectedCode(s);
    return codes;
}

}  // namespace

TEST(SyncDialog, EachPresetChoosesItsRuleCodesAndThePlanFollowsThem) {
    struct TCase {
        const char* Name;
        bool Backup, LeftToRight;
        // One code for each state. The last two are for single files, where 1 copies and 2
        // deletes: mirror L>R ends in 1, 2 and backup L>R in 1, 0, so a backup deletes nothing.
        TSyncCodes Codes;
        // Copies from the left and right, deletions on the left and right, then files replaced on
        // the left and right. Mirror L>R copies 5 from the left, 3 of them over existing files,
        // and deletes 1 on the right. A replaced file thus counts twice, as a copy and as an
        // overwrite.
        TCounts Plan;
    } cases[] = {
        {"mirror L>R", false, true, {1, 1, 1, 0, 0, 1, 2}, {5, 0, 0, 1, 0, 3}},
        {"mirror R>L", false, false, {2, 2, 2, 0, 0, 2, 1}, {0, 4, 2, 0, 3, 0}},
        {"backup L>R", true, true, {1, 1, 1, 0, 0, 1, 0}, {5, 0, 0, 0, 0, 3}},
        {"backup R>L", true, false, {2, 2, 2, 0, 0, 0, 1}, {0, 4, 0, 0, 3, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh store for each case, so the totals checked at the end can only come from this
        // case's plan.
        TSyncStore store;
        TSyncDialog d(store.S);
        d.syncForm = sfConfirmOverwrites | sfMarksMode | sfCustom;  // starts elsewhere on purpose
        // Codes unlike those of any preset, so a preset that wrote into the custom word would be
        // noticed after closing.
        const uint32_t custom = WithSyncCodes(0x7000000, {3, 4, 5, 1, 1, 2, 2});
        d.customSync = static_cast<int32_t>(custom);
        d.Setup(store.S);
        const int result = ShowModalAnd(d.f, [&] {
            // The dialog opens in marks mode, so the mode is changed first, then the method and
            // then the direction.
            d.f.rbtMirrorCopyBackup.SetChecked(true);
            (c.Backup ? d.f.rbtBackupCopy : d.f.rbtMirrorCopy).SetChecked(true);
            (c.LeftToRight ? d.f.rbtCopyLtoR : d.f.rbtCopyRtoL).SetChecked(true);
            EXPECT_EQ(ShownCodes(d.f), c.Codes);
            EXPECT_TRUE(d.f.btnOk.Enabled());
            // A preset shows its codes in the drop-downs but locks them; only the custom method
            // opens them for choice.
            for (int s = 0; s < SyncStateCount; ++s) EXPECT_FALSE(d.f.RuleCombo(s).Enabled()) << s;
            ClickButton(d.f.btnOk);
        });
        ASSERT_EQ(result, mrOk);
        EXPECT_EQ(static_cast<uint32_t>(d.customSync), custom) << "a preset leaves the custom rules alone";
        // The whole group of bits is compared, so the marks and custom bits set at the start must
        // be gone and just one method bit may remain.
        EXPECT_EQ(d.syncForm & (sfMarksMode | sfMirror | sfBackup | sfCustom | sfLeftToRight),
                  (c.Backup ? sfBackup : sfMirror) | (c.LeftToRight ? sfLeftToRight : 0));
        // The codes worked out from the saved words alone must equal those shown, or a run would
        // follow other rules than the dialog displayed.
        EXPECT_EQ(SyncRuleCodes(d.syncForm, d.customSync), c.Codes);
        EXPECT_EQ(CountsOf(store.S.PlanTotals), c.Plan);
    }
}

TEST(SyncDialog, DropDownsOfferOnlyStatesThatOccurAndCustomChoicesComeBack) {
    TSyncStore store(false);  // no single file on the right
    TSyncDialog d(store.S);
    // Mirroring to the right would delete single right files, code 2. With none in the store there
    // is no such item, and the state falls back to code 0.
    d.syncForm = sfMirror | sfLeftToRight;
    d.Setup(store.S);
    EXPECT_EQ(d.f.RuleCombo(ssSingleR).Items().size(), 1u);
    EXPECT_EQ(d.f.SelectedCode(ssSingleR), 0);
    // The list leaves out code 0, "Do nothing", which is item 0 of the drop-down. A pair of files
    // has five real actions, a single file just two: copy or delete.
    EXPECT_EQ(d.f.OfferedCodes(ssNewerL), (std::vector<TSyncRuleCode>{1, 2, 3, 4, 5}));
    EXPECT_EQ(d.f.OfferedCodes(ssSingleL), (std::vector<TSyncRuleCode>{1, 2}));

    // Custom: the stored codes are chosen where they are offered, "Do nothing" elsewhere.
    d.syncForm = sfCustom;
    // The last code, 1 for single right files, cannot be shown for this store. The dialog displays
    // 0 there, but must keep the 1 in the stored word.
    d.customSync = static_cast<int32_t>(WithSyncCodes(0, {5, 0, 3, 1, 0, 2, 1}));
    d.Setup(store.S);
    EXPECT_EQ(ShownCodes(d.f), (TSyncCodes{5, 0, 3, 1, 0, 2, 0}));
    EXPECT_TRUE(d.f.cmbNewerL.Enabled());
    EXPECT_FALSE(d.f.cmbSingleR.Enabled());
    // The custom rules hold a direction for each state, so the common direction has no use here.
    EXPECT_FALSE(d.f.rbtCopyLtoR.Enabled());
    EXPECT_TRUE(d.f.btnOk.Enabled());

    // Every choice "Do nothing": nothing to run.
    const int result = ShowModalAnd(d.f, [&] {
        for (int s = 0; s < SyncStateCount; ++s) {
            d.f.RuleCombo(s).SetItemIndex(0);
            // Calls the handler by hand so that the form takes up the new item as it would after a
            // choice by the user.
            if (d.f.RuleCombo(s).OnChange) d.f.RuleCombo(s).OnChange();
        }
        EXPECT_FALSE(d.f.btnOk.Enabled());
        ClickButton(d.f.btnCancel);
    });
    EXPECT_EQ(result, mrCancel);
    // Cancel still keeps the choices; the single right files, not in this comparison, keep the
    // rule they had.
    EXPECT_EQ(SyncCodesOf(static_cast<uint32_t>(d.customSync)), (TSyncCodes{0, 0, 0, 0, 0, 0, 1}));
}

TEST(SyncDialog, MarksRunsComeFromTheSidesThatHaveMarks) {
    struct TCase {
        const char* Name;
        std::vector<const wchar_t*> LeftMarks, RightMarks;
        bool UntickRight;
        // The single panel serves marks on one side and also no marks at all; the panel with two
        // boxes appears only when both sides have marks.
        bool SingleShown;
        TColor SingleColour;
        const wchar_t* InfoStart;  // lblSourceInfo begins so
        // With no marks the expected bit is sfRightSource, although the plan is empty.
        int32_t SourceBits;
        // Same order as in the preset test. Marks on a.txt and e.txt give 2 copies but only 1
        // overwrite, because e.txt has no counterpart on the right.
        TCounts Plan;
    } cases[] = {
        {"left only", {L"a.txt", L"e.txt"}, {}, false, true, 0xC0DCC0, L"Left to right: Copy 2 files", sfLeftSource,
         {2, 0, 0, 0, 0, 1}},
        {"right only", {}, {L"b.txt"}, false, true, 0xF0CAA6, L"Right to left: Copy 1 files", sfRightSource,
         {0, 1, 0, 0, 1, 0}},
        {"both, right unticked", {L"a.txt"}, {L"b.txt", L"c.txt"}, true, false, 0, L"", sfLeftSource,
         {1, 0, 0, 0, 0, 1}},
        {"both", {L"a.txt"}, {L"b.txt", L"c.txt"}, false, false, 0, L"", sfLeftSource | sfRightSource,
         {1, 2, 0, 0, 2, 1}},
        {"no marks", {}, {}, false, true, clBtnFace, L"", sfRightSource, {0, 0, 0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSyncStore store;
        // Clears the marks the store comes with, so that only the case's own decide which sides
        // are sources.
        store.Unmark();
        store.Mark(c.LeftMarks, mkLeftToRight);
        store.Mark(c.RightMarks, mkRightToLeft);
        TSyncDialog d(store.S);
        d.syncForm = sfMarksMode;
        d.Setup(store.S);
        EXPECT_EQ(d.f.pnlSingle.Visible(), c.SingleShown);
        EXPECT_EQ(d.f.pnlBothSide.Visible(), !c.SingleShown);
        if (c.SingleShown) {
            EXPECT_EQ(d.f.pnlSourcePath.Color(), c.SingleColour);
            // rfind from position 0 tests for a beginning. An empty InfoStart matches any caption,
            // so the case without marks is checked through the empty path below instead.
            EXPECT_EQ(d.f.lblSourceInfo.Caption().rfind(c.InfoStart, 0), 0u) << WideToUtf8(d.f.lblSourceInfo.Caption());
            if (!*c.InfoStart) {
                EXPECT_EQ(d.f.pnlSourcePath.Caption(), L"");
            }
        }
        const int result = ShowModalAnd(d.f, [&] {
            // Holds in the case without marks too: OK is then allowed and leads to an empty plan.
            EXPECT_TRUE(d.f.btnOk.Enabled());
            // A click toggles the box. It starts ticked, as the "both" case shows by getting both
            // bits without a click.
            if (c.UntickRight) ClickButton(d.f.chkSourcePathR);
            ClickButton(d.f.btnOk);
        });
        ASSERT_EQ(result, mrOk);
        EXPECT_EQ(d.syncForm & (sfLeftSource | sfRightSource), c.SourceBits);
        EXPECT_EQ(CountsOf(store.S.PlanTotals), c.Plan);
    }
}

// One ticked source is enough to run: clearing the left box leaves the marks on the right, and
// only clearing the second takes OK away.
TEST(SyncDialog, BothSourceBoxesClearedLeaveOkDisabled) {
    TSyncStore store;
    store.Unmark();
    store.Mark({L"a.txt"}, mkLeftToRight);
    store.Mark({L"b.txt"}, mkRightToLeft);
    TSyncDialog d(store.S);
    d.syncForm = sfMarksMode;
    d.Setup(store.S);
    ShowModalAnd(d.f, [&] {
        d.f.chkSourcePathL.SetChecked(false);
        EXPECT_TRUE(d.f.btnOk.Enabled());
        d.f.chkSourcePathR.SetChecked(false);
        EXPECT_FALSE(d.f.btnOk.Enabled());
        ClickButton(d.f.btnCancel);
    });
}

TEST(SyncDialog, SettingsWordsComeBackAsTheyWereShown) {
    // The bits compared after Cancel. The source bits are left out because they follow the marks
    // in the store rather than the word passed in.
    const int32_t owned = sfConfirmOverwrites | sfShowPreview | sfMarksMode | sfMirror | sfBackup | sfCustom | sfLeftToRight;
    struct TCase {
        int32_t Word;
        uint32_t Custom;
        int32_t Back;  // the dialog's own bits after Cancel
    } cases[] = {
        {79, 0, 79 & owned},
        {sfBackup, 0, sfBackup},
        {sfCustom | sfConfirmOverwrites | 0x200, WithSyncCodes(0x7000000, {3, 4, 5, 1, 1, 2, 2}), sfCustom | sfConfirmOverwrites},
        {sfShowPreview | sfMarksMode | sfMirror, 0, sfShowPreview | sfMarksMode | sfMirror},
        {sfMirror | sfBackup | sfLeftToRight, 0, sfBackup | sfLeftToRight},  // backup wins
        {0, 0, sfMirror},  // no method: mirror
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Word);
        TSyncStore store;
        TSyncDialog d(store.S);
        d.syncForm = c.Word;
        d.customSync = static_cast<int32_t>(c.Custom);
        d.Setup(store.S);
        EXPECT_EQ(d.f.chkConfirmOverwrites.Checked(), (c.Word & sfConfirmOverwrites) != 0);
        EXPECT_EQ(d.f.chkShowSyncPreview.Checked(), (c.Word & sfShowPreview) != 0);
        EXPECT_EQ(d.f.MarksMode(), (c.Word & sfMarksMode) != 0);
        // Cancel writes the words back as well, so an impossible or empty method is put right even
        // without a run.
        EXPECT_EQ(ShowModalAnd(d.f, [&] { ClickButton(d.f.btnCancel); }), mrCancel);
        EXPECT_EQ(d.syncForm & owned, c.Back);
        // A bit that is not the dialog's own; rebuilding the word from the controls alone would
        // lose it.
        EXPECT_EQ(d.syncForm & 0x200, c.Word & 0x200);
        if (c.Word & sfCustom) {
            EXPECT_EQ(static_cast<uint32_t>(d.customSync), c.Custom);
        }
    }
    // The check boxes change their bits at once, and the mode switch too.
    TSyncStore store;
    TSyncDialog d(store.S);
    d.syncForm = 0;
    d.Setup(store.S);
    ShowModalAnd(d.f, [&] {
        d.f.chkConfirmOverwrites.SetChecked(true);
        d.f.chkShowSyncPreview.SetChecked(true);
        d.f.rbtMarksDependent.SetChecked(true);
        ClickButton(d.f.btnCancel);
    });
    // The dialog was cancelled, so these bits show that changed options survive without OK.
    EXPECT_EQ(d.syncForm & (sfConfirmOverwrites | sfShowPreview | sfMarksMode),
              sfConfirmOverwrites | sfShowPreview | sfMarksMode);
}

// Queued folders are removed after a run. Each way of leaving the dialog is tried, because a queue
// left behind by one that starts no run would act on folders nobody confirmed.
TEST(SyncDialog, FoldersAreQueuedForRemovalOnlyWhenTheRunWillStart) {
    // The ways that fail or cancel inside OK leave the dialog open, so they need a further Cancel
    // to end the modal loop.
    enum TWay { kOk, kCancel, kPlanFails, kPreviewFails, kPreviewCancelled, kPreviewOk, kLogLink };
    struct TCase {
        const char* Name;
        TWay Way;
        bool Preview;
        int Result;
        bool Queued;
    } cases[] = {
        {"ok", kOk, false, mrOk, true},
        {"cancel", kCancel, false, mrCancel, false},
        {"plan fails, then cancel", kPlanFails, false, mrCancel, false},
        {"preview cannot be made, then cancel", kPreviewFails, true, mrCancel, false},
        {"preview cancelled, then cancel", kPreviewCancelled, true, mrCancel, false},
        {"preview confirmed", kPreviewOk, true, mrOk, true},
        {"log settings link", kLogLink, false, mrCancel, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSyncStore store;
        TSyncDialog d(store.S);
        Tform_SyncPreview preview;
        // Without a store the preview cannot be made.
        preview.Store = c.Way == kPreviewFails ? nullptr : &store.S;
        d.f.Preview = &preview;
        d.syncForm = sfMirror | sfLeftToRight | (c.Preview ? sfShowPreview : 0);
        // These two settings belong to the compare mode used here; marks mode reads the SyncRemove
        // ones. With both set, both roots are expected in the queue.
        d.removeEmpty.ExtRemoveLeft = d.removeEmpty.ExtRemoveRight = 1;
        // Left over from an earlier showing whose run never started.
        d.removeEmpty.AddSyncFolder(L"C:\\Old\\");
        const std::vector<std::wstring> patterns{L"*\\Temp"};
        // Only a pointer is handed over, so the list has to stay alive while the dialog is used.
        d.f.DirPatterns = &patterns;
        bool planFailed = false, previewSeen = false;
        if (c.Way == kPlanFails)
            d.f.PrepareSyncList = [&] {
                planFailed = true;
                // A nonzero code means that the plan could not be made; the dialog then warns and
                // stays open.
                return static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
            };
        d.Setup(store.S);
        EXPECT_FALSE(d.removeEmpty.HasQueued);
        // The preview is opened by the dialog within the click on OK, so its buttons can only be
        // pressed from its own modal loop. When it cannot be made it is never shown, and no action
        // is set up.
        if (c.Preview && c.Way != kPreviewFails)
            OnNextShow(preview, [&] {
                previewSeen = true;
                ClickButton(c.Way == kPreviewOk ? preview.btnSynchronize : preview.btnCancel);
                // Back in the dialog, still open: then Cancel.
                if (c.Way == kPreviewCancelled) ClickButton(d.f.btnCancel);
            });
        // Counts the calls, since closing twice would be as wrong as not at all.
        int closed = 0;
        d.f.OnClosed = [&] { ++closed; };
        const int result = ShowModalAnd(d.f, [&] {
            if (c.Way == kCancel) {
                ClickButton(d.f.btnCancel);
            } else if (c.Way == kLogLink) {
                // Following the link closes the dialog with mrCancel, so it must not queue
                // anything.
                d.f.lblLogSettings.OnClick();
            } else {
                ClickButton(d.f.btnOk);
                // Still open after a failed plan or preview: then Cancel.
                if (c.Way == kPlanFails || c.Way == kPreviewFails) ClickButton(d.f.btnCancel);
            }
        });
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(d.removeEmpty.HasQueued != 0, c.Queued);
        if (c.Queued) {
            EXPECT_EQ(d.removeEmpty.QueuedFolders, (std::vector<std::wstring>{L"C:\\L\\", L"C:\\R\\"}));
            EXPECT_EQ(d.removeEmpty.QueuedFolders2, patterns);
            EXPECT_EQ(d.removeEmpty.AfterSync, 1);
        } else {
            EXPECT_TRUE(d.removeEmpty.QueuedFolders.empty());
        }
        // Shows that the action in the preview really ran; without this check a preview that was
        // skipped could pass unnoticed.
        EXPECT_EQ(previewSeen, c.Preview && c.Way != kPreviewFails);
        if (c.Way == kPlanFails || c.Way == kPreviewFails) {
            EXPECT_EQ(planFailed, c.Way == kPlanFails);
            // One message for one failure. The captions differ, 8d for the plan and 6d for the
            // preview, so they tell which step gave up.
            ASSERT_EQ(d.dialogs.Asked.size(), 1u);
            EXPECT_EQ(d.dialogs.Asked[0].Caption, c.Way == kPlanFails ? L"Unable to allocate memory object 8d"
                                                                       : L"Unable to allocate memory object 6d");
            // The flags also carry the buttons, so the mask picks out the icon.
            EXPECT_EQ(d.dialogs.Asked[0].Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        } else {
            EXPECT_TRUE(d.dialogs.Asked.empty());
        }
    }
}

TEST(SyncDialog, MarksModeQueuesTheSidesItsBoxesName) {
    struct TCase {
        const char* Name;
        bool LeftMarks, RightMarks;
        // Only the boxes on show count. With marks on both sides, 1, 0, 1 queues the left root and
        // ignores the single box. With left marks only, 0, 1, 1 queues the left root through the
        // single box, and 1, 1, 0 queues nothing.
        uint8_t RemoveL, RemoveR, RemoveS;
        // The single box means the source side, so right marks queue C:\R\. An empty list also
        // means that HasQueued stays 0.
        std::vector<std::wstring> Queued;
    } cases[] = {
        {"both sides, left box", true, true, 1, 0, 1, {L"C:\\L\\"}},
        {"both sides, both boxes", true, true, 1, 1, 0, {L"C:\\L\\", L"C:\\R\\"}},
        {"left source, single box", true, false, 0, 1, 1, {L"C:\\L\\"}},
        {"right source, single box", false, true, 1, 0, 1, {L"C:\\R\\"}},
        {"left source, no single box", true, false, 1, 1, 0, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSyncStore store;
        store.Unmark();
        if (c.LeftMarks) store.Mark({L"a.txt"}, mkLeftToRight);
        if (c.RightMarks) store.Mark({L"b.txt"}, mkRightToLeft);
        TSyncDialog d(store.S);
        // Without sfShowPreview, OK goes straight from the plan to closing, and no preview form is
        // needed.
        d.syncForm = sfMarksMode;
        d.removeEmpty.SyncRemoveLeft = c.RemoveL;
        d.removeEmpty.SyncRemoveRight = c.RemoveR;
        d.removeEmpty.SyncRemoveSingle = c.RemoveS;
        d.Setup(store.S);
        EXPECT_EQ(d.f.chkRemoveEmptyL.Checked(), c.RemoveL != 0);
        EXPECT_EQ(d.f.chkRemoveEmptyS.Checked(), c.RemoveS != 0);
        ASSERT_EQ(ShowModalAnd(d.f, [&] { ClickButton(d.f.btnOk); }), mrOk);
        EXPECT_EQ(d.removeEmpty.QueuedFolders, c.Queued);
        EXPECT_EQ(d.removeEmpty.HasQueued != 0, !c.Queued.empty());
    }
}

TEST(SyncDialog, ShowsBothSidesStatisticsAndMarkedTotals) {
    TSyncStore store;
    store.Unmark();
    store.Mark({L"a.txt", L"c.txt"}, mkLeftToRight);
    TSyncDialog d(store.S);
    d.syncForm = sfMarksMode;
    d.Setup(store.S);
    const TCmpStats& l = store.S.LeftStats;
    const TCmpStats& r = store.S.RightStats;
    // 10 bytes of a.txt, the newer left file below, and 30 of c.txt.
    EXPECT_EQ(d.f.chkSourcePathL.Caption(), L"Left to right: Copy 2 files, total size: 40 bytes");
    EXPECT_EQ(d.f.lblStatsNewerL.Caption(), CountSizeToText(l.NewerCount, l.NewerBytes));
    // Checked against the store's figures and against fixed text, so that an error in the shared
    // formatting function cannot hide on both sides of the comparison.
    EXPECT_EQ(d.f.lblStatsNewerL.Caption(), L"1 [10 bytes]");
    EXPECT_EQ(d.f.lblStatsSingleL.Caption(), L"2 [120 bytes]");
    EXPECT_EQ(d.f.lblStatsEqualR.Caption(), CountSizeToText(r.EqualCount, r.EqualBytes));
    EXPECT_EQ(d.f.lblStatsEqDateR.Caption(), L"1 [31 bytes]");
    EXPECT_EQ(d.f.lblStatsOlderR.Caption(), L"1 [11 bytes]");
    EXPECT_EQ(d.f.lblStatisticsPathL.Caption(), L" C:\\L\\");
    // Several pairs: the basket text instead of the paths, and the pairs lists offered.
    d.Setup(store.S, 3);
    EXPECT_EQ(d.f.lblStatisticsPathR.Caption(), L"3 directories pairs from basket");
    EXPECT_TRUE(d.f.btnPairsListMarks_Single.Visible());
    std::vector<int32_t> listed;
    d.f.ShowPairsList = [&](int32_t pairs) { listed.push_back(pairs); };
    // The handlers are called directly because the buttons sit on different panels, which are not
    // all on show together. Each must pass on the number of pairs, 3.
    for (TBKMBtnEx* b : {&d.f.btnPairsListMarks_Single, &d.f.btnPairsListMarks, &d.f.btnPairsList}) b->OnClick();
    EXPECT_EQ(listed, (std::vector<int32_t>{3, 3, 3}));
}

TEST(SyncDialog, APathTooLongForItsLabelIsShortenedAndKeptWholeAsItsHint) {
    // 131 characters, too wide for the labels, with a short last folder that can still be
    // recognised after shortening.
    const std::wstring deep = L"C:\\" + std::wstring(40, L'x') + L"\\" + std::wstring(40, L'y') + L"\\" +
                              std::wstring(40, L'z') + L"\\Last\\";
    struct TCase {
        const char* Name;
        std::wstring Left;
        int32_t Pairs;
        // Several pairs show the basket text in place of a path, so even a long path needs no
        // hint.
        bool Hinted;
    } cases[] = {
        {"short", L"C:\\L\\", 1, false},
        {"long", deep, 1, true},
        {"long, several pairs", deep, 2, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSyncStore store;
        store.Unmark();
        store.Mark({L"a.txt"}, mkLeftToRight);
        TSyncDialog d(store.S);
        // Calls the form directly because the helper's Setup has fixed roots.
        d.f.Setup(1, c.Pairs, c.Left, L"C:\\R\\", store.S.LeftStats, store.S.RightStats);
        const std::wstring hint = c.Hinted ? c.Left : std::wstring();
        // The labels that show the left path. The last one shows the source of a single-sided run,
        // which is the left here because only a.txt is marked.
        for (TControl* label : std::initializer_list<TControl*>{&d.f.pnlSourcePathL, &d.f.lblStatisticsPathL,
                                                               &d.f.lbl_PathPaneL, &d.f.pnlSourcePath})
            EXPECT_EQ(d.f.HintOf(*label), hint) << WideToUtf8(label->Caption());
        EXPECT_EQ(d.f.HintOf(d.f.pnlSourcePathR), L"");
        if (c.Hinted) {
            EXPECT_LT(d.f.pnlSourcePathL.Caption().size(), c.Left.size());
            // The shortening takes from the middle: the last folder stays readable and the text
            // fits the label in its own font.
            EXPECT_NE(d.f.pnlSourcePathL.Caption().find(L"Last"), std::wstring::npos);
            EXPECT_LE(TextWidthIn(d.f.pnlSourcePathL.Font(), d.f.pnlSourcePathL.Caption()), d.f.pnlSourcePathL.Width());
        }
        // A second showing with a short path takes the hint away.
        d.f.Setup(1, 1, L"C:\\L\\", L"C:\\R\\", store.S.LeftStats, store.S.RightStats);
        EXPECT_EQ(d.f.HintOf(d.f.pnlSourcePath), L"");
    }
}

// ---------------------------------------------------------------- the preview

namespace {

// Holds a store and a preview reading from it. The store comes first, so it outlives the form that
// points to it.
struct TPreviewFixture {
    TSyncStore store;
    Tform_SyncPreview p;
    explicit TPreviewFixture(int32_t syncForm, uint32_t custom = 0) {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function, which a
        // constructor does not allow.
        EXPECT_EQ(BuildSyncPlan(store.S, syncForm, static_cast<int32_t>(custom)), 0u);
        p.Store = &store.S;
    }
    // Each shown row: "[rel]" for a folder row, else its kind, name and the name column's text.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int row = 1; row <= p.ShownRows(); ++row) {
            // Grid row 0 is the header, so grid row 1 is entry 0 of the list.
            const TCmpRowItem& r = store.S.lstPreview[static_cast<uint32_t>(row - 1)];
            // A row without a file on either side is a folder heading and has no action kind.
            if (r.LeftFile < 0 && r.RightFile < 0) {
                out.push_back("[" + WideToUtf8(p.GetCellText(tcNameL, row)) + "]");
                continue;
            }
            // A file that exists only on the right has an empty left name, so the right column is
            // read for it.
            const std::wstring name = r.LeftFile >= 0 ? p.GetCellText(tcNameL, row) : p.GetCellText(tcNameR, row);
            // In preview rows Kind holds the left side's action and Selected the right side's. The
            // name has no extension, which has a column of its own.
            out.push_back(std::to_string(Tform_SyncPreview::GetActionKind(r.Kind, r.Selected)) + " " + WideToUtf8(name));
        }
        return out;
    }
};

}  // namespace

TEST(SyncPreview, ActionKindsOfEveryPairOfSideActions) {
    struct TCase {
        // 1 marks the side copied from, 4 the side replaced and 2 a deletion, so {1, 4} overwrites
        // the right. Pairs that do not fit together, such as {2, 1}, give akOther rather than the
        // nearest kind.
        uint8_t Left, Right;
        int Kind;
    } cases[] = {
        {0, 1, akCopyToL}, {1, 0, akCopyToR}, {4, 1, akOverwriteL}, {1, 4, akOverwriteR}, {2, 0, akDeleteL},
        {0, 2, akDeleteR}, {2, 2, akDeleteBoth}, {0, 0, akOther}, {1, 1, akOther}, {4, 0, akOther}, {2, 1, akOther},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Tform_SyncPreview::GetActionKind(c.Left, c.Right), c.Kind) << int(c.Left) << "," << int(c.Right);
}

TEST(SyncPreview, ShowsThePlansTotalsAndRowsAndNarrowsThemByKind) {
    TPreviewFixture x(sfMirror | sfLeftToRight, WithSyncCodes(0, SyncPresetCodes(1, true)));
    ASSERT_EQ(x.p.Prepare(1, L"C:\\L\\", L"C:\\R\\"), 0u);
    const TSyncPlanTotals& t = x.store.S.PlanTotals;
    EXPECT_EQ(x.p.lblStatsCopyL.Caption(), CountSizeToText(t.CopyFromLeftCount, t.CopyFromLeftBytes));
    EXPECT_EQ(x.p.lblStatsCopyL.Caption(), L"5 [180 bytes]");
    EXPECT_EQ(x.p.lblStatsOverwrittenR.Caption(), L"3 [63 bytes]");
    EXPECT_EQ(x.p.lblStatsDeleteR.Caption(), L"1 [60 bytes]");
    EXPECT_EQ(x.p.lblStatsCopyR.Caption(), L"none");
    // The right side gains 5 files and loses the replaced 3 and the deleted 1.
    EXPECT_EQ(x.p.lblStatsChangesR.Caption(), L"1 [57 bytes]");
    EXPECT_EQ(x.p.lblStatsChangesL.Caption(), L"none");
    EXPECT_TRUE(x.p.btnSynchronize.Enabled());
    // Files of the root come first, then a heading for Sub with its file. 1 is a copy to the
    // right, 3 an overwrite and 5 a deletion there.
    EXPECT_EQ(x.Rows(), (std::vector<std::string>{"3 a", "3 b", "3 c", "1 e", "5 f", "[Sub\\]", "1 g"}));
    // Only the kinds that occur have boxes.
    for (int kind = 0; kind < SyncActionKinds; ++kind)
        EXPECT_EQ(x.p.KindBox(kind).Visible(), kind == akCopyToR || kind == akOverwriteR || kind == akDeleteR) << kind;

    x.p.chkCopyToR.SetChecked(false);
    // With g hidden nothing is left under Sub, so its heading goes too.
    EXPECT_EQ(x.Rows(), (std::vector<std::string>{"3 a", "3 b", "3 c", "5 f"}));
    x.p.chkOwrToR.SetChecked(false);
    x.p.chkDeleteR.SetChecked(false);
    EXPECT_EQ(x.p.ShownRows(), 0);
    // An empty table keeps one blank row below the header, so that row 1 remains a valid current
    // row.
    EXPECT_EQ(x.p.SG_SyncPreview.RowCount(), 2);
    EXPECT_EQ(x.p.SG_SyncPreview.Row(), 1);
    // Headers and file cells as the comparison table shows them.
    x.p.chkCopyToR.SetChecked(true);
    // Ticking again brings back rows that were hidden, so the list is narrowed from the whole plan
    // and not from what was last shown.
    EXPECT_EQ(x.Rows(), (std::vector<std::string>{"1 e", "[Sub\\]", "1 g"}));
    EXPECT_EQ(x.p.GetCellText(tcNameL, 0), L"Name");
    EXPECT_EQ(x.p.GetCellText(tcM, 0), L"M");
    EXPECT_EQ(x.p.GetCellText(tcExtL, 1), L"txt");
    EXPECT_EQ(x.p.GetCellText(tcSizeL, 1), L"50");
    EXPECT_EQ(x.p.GetCellText(tcAttrL, 1), L"a---");
    EXPECT_EQ(x.p.GetCellText(tcNameR, 1), L"");
    EXPECT_EQ(x.p.GetCellText(tcM, 1), L"");
}

TEST(SyncPreview, APlanOfRightDeletionsOnlyShowsOneKindAndEmptiesWithIt) {
    // Code 4 for the newer left state deletes the right a.txt, and code 2 for single right files
    // deletes f.txt.
    TPreviewFixture x(sfCustom, WithSyncCodes(0, {4, 0, 0, 0, 0, 0, 2}));
    ASSERT_EQ(x.p.Prepare(1, L"C:\\L\\", L"C:\\R\\"), 0u);
    for (int kind = 0; kind < SyncActionKinds; ++kind) EXPECT_EQ(x.p.KindBox(kind).Visible(), kind == akDeleteR) << kind;
    EXPECT_EQ(x.Rows(), (std::vector<std::string>{"5 a", "5 f"}));
    x.p.chkDeleteR.SetChecked(false);
    EXPECT_EQ(x.p.ShownRows(), 0);  // no folder rows either
    // An empty plan cannot be run.
    TPreviewFixture empty(sfCustom, 0);
    // A plan without rows is no error: Prepare succeeds and only the button is disabled.
    ASSERT_EQ(empty.p.Prepare(1, L"C:\\L\\", L"C:\\R\\"), 0u);
    EXPECT_FALSE(empty.p.btnSynchronize.Enabled());
    EXPECT_EQ(empty.p.ShownRows(), 0);
}

TEST(SyncPreview, TheCurrentRowStaysWithinTheShownRows) {
    struct TCase {
        int32_t Pairs;
        int Files;  // plan rows without a folder row
        // One pair starts at row 1 and several at row 2, limited to the rows there are: 2 pairs
        // with 1 file give row 1, and so do 2 pairs with none, on the blank row.
        int Row;
    } cases[] = {
        {1, 3, 1}, {2, 3, 2}, {2, 1, 1}, {2, 0, 1}, {1, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Pairs) + " pairs, " + std::to_string(c.Files) + " rows");
        TPreviewFixture x(sfCustom, 0);
        TScanData& s = x.store.S;
        // Replaces the fixture's plan by rows made by hand, so the number of rows is exact and no
        // folder heading is among them.
        ASSERT_EQ(s.lstOperation.Reset(8), 0u);
        for (int i = 0; i < c.Files; ++i) {
            TCmpRowItem r{};
            r.Dir = 0;
            r.LeftDir = r.RightDir = -1;
            r.LeftFile = static_cast<int32_t>(i);
            // Only a left file, with a deletion as its action; a row with neither file would count
            // as a folder heading.
            r.RightFile = -1;
            r.Kind = saDelete;
            ASSERT_EQ(s.lstOperation.Add(r, 8), 0u);
        }
        ASSERT_EQ(x.p.Prepare(c.Pairs, L"C:\\L\\", L"C:\\R\\"), 0u);
        EXPECT_EQ(x.p.SG_SyncPreview.Row(), c.Row);
        // RowCount includes the header, so the last valid row is one less.
        EXPECT_LT(x.p.SG_SyncPreview.Row(), x.p.SG_SyncPreview.RowCount());
    }
}

TEST(SyncPreview, SeveralPairsShowFullFolderPathsAndTheBasketText) {
    TPreviewFixture x(sfMirror | sfLeftToRight, WithSyncCodes(0, SyncPresetCodes(1, true)));
    ASSERT_EQ(x.p.Prepare(2, L"C:\\L\\", L"C:\\R\\"), 0u);
    EXPECT_EQ(x.p.lblStatisticsPathL.Caption(), L"2 directories pairs from basket");
    EXPECT_TRUE(x.p.btnPairsList.Visible());
    EXPECT_EQ(x.p.SG_SyncPreview.Row(), 2);
    // Five files of the root, a, b, c, e and f, come before it.
    const int sub = 6;  // the row of the folder Sub
    EXPECT_EQ(x.p.GetCellText(tcNameL, sub), L"C:\\L\\Sub\\");
    EXPECT_EQ(x.p.GetCellText(tcNameR, sub), L"[Sub\\]");  // no pairs known: no root
}

// Makes pictures for viewing and compares nothing. Marks on both sides bring up the panel with two
// source boxes, and that page is captured before the mode is switched.
TEST(SyncDialogs, PicturesOfBothModesAndThePreview) {
    TSyncStore store;
    store.Unmark();
    store.Mark({L"a.txt"}, mkLeftToRight);
    store.Mark({L"b.txt"}, mkRightToLeft);
    TSyncDialog d(store.S);
    d.syncForm = 79;
    d.Setup(store.S);
    ShowModalAnd(d.f, [&] {
        CaptureDialog(d.f, L"sync_marks");
        d.f.rbtMirrorCopyBackup.SetChecked(true);
        d.f.rbtCustom.SetChecked(true);
        CaptureDialog(d.f, L"sync_extended");
        ClickButton(d.f.btnCancel);
    });
    TPreviewFixture x(sfMirror | sfLeftToRight, WithSyncCodes(0, SyncPresetCodes(1, true)));
    ASSERT_EQ(x.p.Prepare(1, L"C:\\L\\", L"C:\\R\\"), 0u);
    ShowModalAnd(x.p, [&] {
        CaptureDialog(x.p, L"sync_preview");
        ClickButton(x.p.btnCancel);
    });
}
