/*
 * Turns the run controller's CopyProgress cells into the bars, counts and title of a modal window,
 * and turns a cancel into a pause, a question and possibly an abort. Prepare has to come first for
 * each run: it copies the plan's totals, picks panels and texts for the run kind, lays the window
 * out and bars closing. After that WndProc receives the run's messages and hands them to the two
 * thread handlers, which reread the cells; the messages carry no figures themselves. FTotals,
 * FSizeShift and FKind link the steps, because later updates and the abort question rely on what
 * Prepare stored in them.
 */
#include "dialogs/ZANT_form_OperationProgress.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_Messages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

TFormRef<Tform_OperationProgress> form_OperationProgress;

Tform_OperationProgress* CreateForm_OperationProgress() { return CreateDialogOnce(form_OperationProgress); }

// The threshold keeps a full bar at 100. Dividing by maximum / 100 drops up to 99 units, which
// matters little once the divisor is at least 100: 10,099 of 10,099 gives 10,099 / 100 = 100. With
// a maximum of 199 the same division would give 199, so small maxima multiply first. The large
// branch also avoids the product position * 100, which could overflow.
int64_t BarPercent(int64_t position, int64_t maximum) {
    if (maximum / 100 >= 100) return position / (maximum / 100);
    if (maximum <= 0) maximum = 1;
    return position * 100 / maximum;
}

// The count alone decides on the "none" text, whatever bytes holds. The shift rounds down, so one
// file of 1,023 bytes reads "1 [0 Kb]".
std::wstring CountAndKbText(int32_t count, int64_t bytes) {
    if (count == 0) return Lang(TLang::s_None);
    return FormatLang(L"%s [%s Kb]", {FormatThousands(static_cast<uint32_t>(count)), FormatInt64Thousands(bytes >> 10)});
}

namespace {

// The percent sign is passed as an argument because a bare one in the format string would start a
// format specifier.
std::wstring PercentText(int64_t percent) { return FormatLang(L"%d %s", {percent, L"%"}); }

// Rounds to the nearest whole percent, where BarPercent cuts off: 2 of 3 gives 67 here and 66
// there. Only the application title for deletes and attribute changes uses it, so that title can
// be one ahead of the label in the window.
int64_t RoundedPercent(int64_t position, int64_t maximum) {
    if (maximum <= 0) maximum = 1;
    return std::llround(static_cast<double>(position) * 100.0 / static_cast<double>(maximum));
}

// Bar positions and maxima are 32-bit. A larger value is pinned to INT32_MAX instead of wrapping
// to a negative one, and a negative value becomes 0.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

// A label repaints on every caption it gets; most figures are the same from one update to the next.
void SetChanged(TLabel& label, const std::wstring& text) {
    if (label.Caption() != text) label.SetCaption(text);
}

}  // namespace

Tform_OperationProgress::Tform_OperationProgress() {
    SetBorderStyle(TBorderStyle::bsSingle);
    ApplyDialogFont(*this);
    pnlButtons.SetAlign(TAlign::alBottom);
    pnlAllControls.SetAlign(TAlign::alClient);
    pnlCopyControls.SetAlign(TAlign::alTop);
    bvlDelete.SetAlign(TAlign::alTop);
    bvlDelete.SetShape(TBevelShape::bsTopLine);
    pnlDeleteControls.SetAlign(TAlign::alTop);
    for (TPanel* p : {&pnlButtons, &pnlAllControls, &pnlCopyControls, &pnlDeleteControls})
        p->SetBevelOuter(TBevelCut::bvNone);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    StyleButton(btnCancel);
    // Layout sizes and centres these two headers itself, so they must not size themselves.
    for (TLabel* l : {&lblInf_Copy, &lblInf_Delete}) {
        l->SetAutoSize(false);
        l->SetAlignment(TAlignment::taCenter);
    }
    // These labels show file paths, in which an ampersand is an ordinary character and must not
    // turn into an underlined shortcut letter.
    for (TLabel* l : {&lblCopyFrom, &lblCopyTo, &lblDeleteFile}) l->SetShowAccelChar(false);
    SetWindowActionIcon(*this, L"actSynchronize");
    OnCloseQuery = [this](bool& canClose) { AskAbort(canClose); };
    // Until Prepare clears this, AskAbort lets the window close without a question.
    MayClose = true;
    LoadTexts();
}

// Looked up on each call, so a change of Run takes effect at once. When Run is null, DoRun must
// already point to a controller.
TDoRun& Tform_OperationProgress::RunCtl() const { return Run ? *Run : *DoRun; }

// Prepare calls this again before Layout, which measures the captions to find the width of the
// caption column. The two spaces before the header text are matched by two that Layout adds on the
// right when it measures.
void Tform_OperationProgress::LoadTexts() {
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    lblInf_Copy.SetCaption(L"  " + Lang(TLang::v121_lblInf_Copy));
    lblInf_CopyFrom.SetCaption(Lang(TLang::v121_lblInf_CopyFrom));
    lblInf_CopyTo.SetCaption(Lang(TLang::v121_lblInf_CopyTo));
    lblInf_FileProgress.SetCaption(Lang(TLang::v121_lblInf_FileProgress));
    lblInf_FilesProgress.SetCaption(Lang(TLang::v121_lblInf_FilesProgress));
    lblInf_SizeProgress.SetCaption(Lang(TLang::v121_lblInf_SizeProgress));
    lblInf_FilesToCopy.SetCaption(Lang(TLang::v121_lblInf_FilesToCopy));
    lblInf_ProcessedFiles.SetCaption(Lang(TLang::v121_lblInf_ProcessedFiles));
    lblInf_CopyErrors.SetCaption(Lang(TLang::v121_lblInf_CopyErrors));
    lblInf_DeleteProcessed.SetCaption(Lang(TLang::v121_lblInf_ProcessedFiles));
}

void Tform_OperationProgress::Prepare(int32_t kind) {
    Handle();  // sizes are taken from the real frame
    ApplyDialogFont(*this);
    // Makes TitleWanted answer false, so that filling the panels below does not write to the
    // application title before the window is up.
    FPreparing = true;
    TDoRun& run = RunCtl();
    // A copy of the totals, so the bar ranges stay fixed for the run. Without scan data the totals
    // are empty and no panel is chosen from them.
    FTotals = run.ScanData ? run.ScanData->PlanTotals : TSyncPlanTotals{};
    lblDeleteFile.SetCaption(L"");
    FKind = kind;
    UserAborted = false;
    for (TLabel* l : {&lblInf_Copy, &lblInf_Delete}) {
        l->SetColor(DialogEnv.FocusBackColor);
        l->Font().SetColor(DialogEnv.FocusTextColor);
    }
    // Which panels the run needs.
    FHasCopies = int64_t{FTotals.CopyFromLeftCount} + FTotals.CopyFromRightCount > 0;
    FHasDeletes = int64_t{FTotals.DeleteLeftCount} + FTotals.DeleteRightCount > 0;
    // A synchronisation with nothing to copy takes the caption, icon and abort question of a
    // delete run. This has to happen before the switch on FKind below.
    if (FKind == pkSync && !FHasCopies) FKind = pkDelete;
    // The bars' ranges. The size bar counts in steps of 2^shift bytes, so its maximum stays below 2^20.
    const uint64_t copyBytes = FTotals.CopyFromLeftBytes + FTotals.CopyFromRightBytes;
    // Example: 5,368,709,120 bytes need 33 bits, so the shift is 13 and the maximum becomes
    // 655,360. Totals of up to 20 bits keep shift 0 and count single bytes. UpdateCopyPanel must
    // apply the same shift to the position, or bar and maximum would use different units.
    FSizeShift = std::max(0, static_cast<int>(std::bit_width(copyBytes)) - 20);
    prgCurrent.SetMin(0);
    prgSize.SetPosition(0);
    prgSize.SetMax(Clamp32(static_cast<int64_t>(copyBytes >> FSizeShift)));
    prgDelete.SetPosition(0);
    prgDelete.SetMax(Clamp32(int64_t{FTotals.DeleteLeftCount} + FTotals.DeleteRightCount));
    LoadTexts();
    // The window can be prepared again after an attribute run, which puts its own texts into these
    // five captions. LoadTexts does not restore them, so they are set here each time.
    lblInf_Delete.SetCaption(L"  " + Lang(TLang::v121_lblInf_Delete));
    lblInf_ToDelete.SetCaption(Lang(TLang::v121_lblInf_ToDelete));
    lblInf_DeleteErrors.SetCaption(Lang(TLang::v121_lblInf_DeleteErrors));
    lblInf_DeleteFile.SetCaption(Lang(TLang::v121_lblInf_DeleteFile));
    lblInf_DeleteProgress.SetCaption(Lang(TLang::v121_lblInf_DeleteProgress));
    // Caption, icon and abort question by the kind of run.
    switch (FKind) {
        case pkSync:
            FAbortText = Lang(TLang::v121_MsgAbort_Sync);
            FAbortCaption = Lang(TLang::v121_MsgCaption_Sync);
            SetCaption(Lang(TLang::c_str_prgsSync));
            SetWindowIcon(*this, ActionIconOf(L"actSynchronize"));
            break;
        case pkCopyTo:
            // The copy panel is shown for this kind even when the plan's totals hold no copies.
            FHasCopies = true;
            FAbortText = Lang(TLang::v121_MsgAbort_Copy);
            FAbortCaption = Lang(TLang::v121_MsgCaption_Copy);
            SetCaption(Lang(TLang::c_str_prgsCopyTo));
            SetWindowIcon(*this, ActionIconOf(L"actCopyTo"));
            break;
        case pkDelete:
            FAbortText = Lang(TLang::v121_MsgAbort_Del);
            FAbortCaption = Lang(TLang::v121_MsgCaption_Del);
            SetCaption(Lang(TLang::c_str_prgsDelete));
            SetWindowIcon(*this, ActionIconOf(L"actDelete"));
            break;
        // Attribute changes have no panel of their own: they borrow the delete panel and its bar
        // under other captions.
        default:
            lblInf_Delete.SetCaption(L"  " + Lang(TLang::v200_prgAttr_Caption));
            lblInf_ToDelete.SetCaption(Lang(TLang::v200_prgAttr_ToChange));
            lblInf_DeleteErrors.SetCaption(Lang(TLang::v200_prgAttr_Errors));
            lblInf_DeleteFile.SetCaption(Lang(TLang::v200_prgAttr_File));
            lblInf_DeleteProgress.SetCaption(Lang(TLang::v200_prgAttr_Progress));
            FAbortText = Lang(TLang::v200_msgAbort_Attr);
            FAbortCaption = Lang(TLang::v200_prgAttr_Confirm);
            SetCaption(Lang(TLang::v200_prgAttr_WndCaption));
            SetWindowIcon(*this, ActionIconOf(L"actChangeAttributes"));
            break;
    }
    // The layout first: the path labels are shortened to their room.
    Layout();
    UpdateDeletePanel();
    if (FKind != pkChangeAttr) UpdateCopyPanel();
    // Just below the main window's path bar, or centred on its monitor.
    TForm* main = MainForm();
    // Needs the width that Layout has just set. With the main window from 100 to 1100 and a width
    // of 600 here, the left edge is 100 + (1000 - 600) / 2 = 300. The position mode poDesigned
    // goes with these explicit bounds.
    if (DialogEnv.ProgressWindowTop && main && main->HandleAllocated()) {
        RECT r;
        GetWindowRect(main->Handle(), &r);
        SetBounds(r.left + (r.right - r.left - Width()) / 2, DialogEnv.ProgressWindowTop(), Width(), Height());
        SetPosition(TPosition::poDesigned);
    } else {
        SetPosition(TPosition::poMainMonitorCenter);
    }
    // From here on a close attempt leads to the abort question, until MayClose is set again from
    // outside.
    MayClose = false;
    FPreparing = false;
}

// Depends on the font, the captions and the two FHas flags, so all of them must be final before
// the call. Every size derives from measured text, which lets long translations and large fonts
// widen the window.
void Tform_OperationProgress::Layout() {
    const TFont& font = Font();
    const int rowHeight = TextHeightIn(font, L"Ty") + 8;
    const int barWidth = std::max(260, 34 * TextWidthIn(font, L"0"));
    const int percentWidth = TextWidthIn(font, L"100 %") + 12;
    const int headerHeight = TextHeightIn(font, L"1y") + 2;

    // One caption column for both panels, so their bars line up.
    int captionWidth = 0;
    for (TLabel* l : {&lblInf_CopyFrom, &lblInf_CopyTo, &lblInf_FileProgress, &lblInf_FilesProgress,
                      &lblInf_SizeProgress, &lblInf_FilesToCopy, &lblInf_ProcessedFiles, &lblInf_CopyErrors,
                      &lblInf_DeleteFile, &lblInf_DeleteProgress, &lblInf_ToDelete, &lblInf_DeleteProcessed,
                      &lblInf_DeleteErrors})
        captionWidth = std::max(captionWidth, TextWidthIn(font, l->Caption()));
    // Places one panel's rows from top to bottom, sets the panel's height to fit them and returns
    // the width it needs. It relies on captionWidth, so the loop above must have run.
    auto layoutPanel = [&](TPanel& panel, TLabel& header, int headerTop,
                           std::initializer_list<std::pair<TLabel*, TControl*>> rows) {
        const int valueLeft = 12 + captionWidth + 10;
        const int width = valueLeft + barWidth + 6 + percentWidth + 10;
        int top = headerTop + headerHeight + 6;
        for (auto& row : rows) {
            const int h = TextHeightIn(font, L"Ty");
            row.first->SetBounds(12, top + (rowHeight - h) / 2, row.first->Width(), row.first->Height());
            // Whatever is not a progress bar is cast to TLabel unchecked, so a row's second
            // control may only be one of these two types.
            if (auto* bar = dynamic_cast<TProgressBar*>(row.second)) {
                bar->SetBounds(valueLeft, top + 3, barWidth, rowHeight - 6);
            } else {
                auto* value = static_cast<TLabel*>(row.second);
                // A value label has no percent text beside it and takes that column as well. Its
                // size is fixed so that new text cannot change it.
                value->SetAutoSize(false);
                value->SetBounds(valueLeft, top + (rowHeight - h) / 2, barWidth + 6 + percentWidth, h + 2);
            }
            top += rowHeight;
        }
        // Measured in the header's own font, with two spaces added on the right to balance the two
        // that lead the caption.
        const int headerWidth = TextWidthIn(header.Font(), header.Caption() + L"  ");
        header.SetBounds((width - headerWidth) / 2, headerTop, headerWidth, headerHeight);
        panel.SetHeight(top + 8);
        return width;
    };
    // Both calls return the same width, since it depends only on the shared caption, bar and
    // percent columns.
    int width = std::max(
        layoutPanel(pnlCopyControls, lblInf_Copy, 3,
                    {{&lblInf_CopyFrom, &lblCopyFrom},
                     {&lblInf_CopyTo, &lblCopyTo},
                     {&lblInf_FileProgress, &prgCurrent},
                     {&lblInf_FilesProgress, &prgFiles},
                     {&lblInf_SizeProgress, &prgSize},
                     {&lblInf_FilesToCopy, &lbl_FilesToCopy},
                     {&lblInf_ProcessedFiles, &lbl_ProcessedFiles},
                     {&lblInf_CopyErrors, &lbl_CopyErrors}}),
        layoutPanel(pnlDeleteControls, lblInf_Delete, 5,
                    {{&lblInf_DeleteFile, &lblDeleteFile},
                     {&lblInf_DeleteProgress, &prgDelete},
                     {&lblInf_ToDelete, &lblToDelete},
                     {&lblInf_DeleteProcessed, &lblDeleteProcessed},
                     {&lblInf_DeleteErrors, &lblDeleteFailed}}));
    // The percent labels stand right of their bars.
    for (auto [bar, label] : {std::pair<TProgressBar*, TLabel*>{&prgCurrent, &lblFileProgress},
                              {&prgFiles, &lbl_FilesProgress},
                              {&prgSize, &lbl_SizeProgress},
                              {&prgDelete, &lblDeleteProgress}})
        label->SetBounds(bar->Left() + bar->Width() + 6, bar->Top() + (bar->Height() - label->Height()) / 2,
                         label->Width(), label->Height());
    pnlCopyControls.SetVisible(FHasCopies);
    pnlDeleteControls.SetVisible(FHasDeletes);
    bvlDelete.SetVisible(FHasCopies && FHasDeletes);
    const int buttonHeight = ButtonHeightFor(btnCancel.Font());
    const int buttonWidth = std::max(90, TextWidthIn(btnCancel.Font(), btnCancel.Caption()) + 4 * TextWidthIn(font, L"w"));
    pnlButtons.SetHeight(buttonHeight + 16);
    btnCancel.SetBounds((width - buttonWidth) / 2, 6, buttonWidth, buttonHeight);
    // Only the panels shown add to the height, so a run with copies alone gets a shorter window.
    int height = pnlButtons.Height();
    if (FHasCopies) height += pnlCopyControls.Height();
    if (FHasDeletes) height += pnlDeleteControls.Height();
    if (FHasCopies && FHasDeletes) height += bvlDelete.Height();
    // Children under alTop keep their order: copy panel, bevel, delete panel.
    SetClientSize(width, height);
    // Outer before inner: the form gives pnlAllControls its area first, then that panel stacks its
    // own children in it.
    Realign();
    pnlAllControls.Realign();
}

// Progress goes to the application title only when the user can't be watching this window: it has
// no handle yet, is hidden, or the application is inactive. The handle test comes first because
// FHandle is used right after it.
bool Tform_OperationProgress::TitleWanted() {
    return !FPreparing && (!HandleAllocated() || !IsWindowVisible(FHandle) || !IsApplicationActive());
}

void Tform_OperationProgress::UpdateCopyPanel() {
    TCopySafeProgress& p = RunCtl().CopyProgress;
    // Paths are cut to the width of the bar, not to the full label, which reaches on over the
    // percent column.
    const int room = prgCurrent.Left() + prgCurrent.Width() - lblCopyFrom.Left();
    const TTextWidthFunc measure = TextWidthsIn(lblCopyFrom.Font());
    SetChanged(lblCopyFrom, ShortenPath(p.CopyFromText, measure, room));
    SetChanged(lblCopyTo, ShortenPath(p.CopyToText, measure, room));

    // With the 5,368,709,120 byte example and shift 13, 1,342,177,280 copied bytes give position
    // 163,840, and 163,840 / 6,553 reads as 25 percent.
    prgSize.SetPosition(Clamp32(p.BytesCopied >> FSizeShift));
    const int64_t sizePercent = BarPercent(prgSize.Position(), prgSize.Max());
    SetChanged(lbl_SizeProgress, PercentText(sizePercent));

    prgFiles.SetMax(Clamp32(int64_t{FTotals.CopyFromLeftCount} + FTotals.CopyFromRightCount));
    prgFiles.SetPosition(p.FilesCopied);
    SetChanged(lbl_FilesProgress, PercentText(BarPercent(prgFiles.Position(), prgFiles.Max())));

    // Counted in whole KB. The maximum goes first, so that the position is set against the present
    // file's range and not the previous one's. A file under 1,024 bytes has maximum 0, which
    // BarPercent counts as 1, so its label stays at 0 percent.
    prgCurrent.SetMax(Clamp32(p.CurrentSize >> 10));
    prgCurrent.SetPosition(Clamp32(p.CurrentDone >> 10));
    SetChanged(lblFileProgress, PercentText(BarPercent(prgCurrent.Position(), prgCurrent.Max())));

    SetChanged(lbl_FilesToCopy, CountAndKbText(p.FilesToCopy, p.BytesToCopy));
    // Formatted here instead of through CountAndKbText, so that a run with nothing copied yet
    // reads "0 [0 Kb]" and not "none".
    SetChanged(lbl_ProcessedFiles, FormatLang(
        L"%s [%s Kb]", {FormatThousands(static_cast<uint32_t>(p.FilesCopied)), FormatInt64Thousands(p.BytesCopied >> 10)}));
    SetChanged(lbl_CopyErrors, CountAndKbText(p.CopyErrors, p.CopyErrorBytes));

    if (TitleWanted())
        SetApplicationTitleText(FormatLang(Lang(TLang::s_app_Copy), {FormatInt64Thousands(sizePercent), L"%"}));
}

void Tform_OperationProgress::UpdateDeleteBar() {
    TCopySafeProgress& p = RunCtl().CopyProgress;
    const int room = prgDelete.Left() + prgDelete.Width() - lblDeleteFile.Left();
    SetChanged(lblDeleteFile, ShortenPath(p.CurrentFileText, TextWidthsIn(lblDeleteFile.Font()), room));
    // Replaces the maximum that Prepare took from the plan with the controller's own count, read
    // anew on each update.
    prgDelete.SetMax(p.FilesToDelete);
    prgDelete.SetPosition(p.FilesDeleted);
    const int64_t max = prgDelete.Max() <= 0 ? 1 : prgDelete.Max();
    SetChanged(lblDeleteProgress, PercentText(int64_t{prgDelete.Position()} * 100 / max));
}

void Tform_OperationProgress::UpdateDeletePanel() {
    TCopySafeProgress& p = RunCtl().CopyProgress;
    UpdateDeleteBar();
    SetChanged(lblToDelete, CountAndKbText(p.FilesToDelete, p.BytesToDelete));
    SetChanged(lblDeleteProcessed, CountAndKbText(p.FilesDeleted, p.BytesDeleted));
    SetChanged(lblDeleteFailed, CountAndKbText(p.DeleteErrors, p.DeleteErrorBytes));
    // Marks the delete figures as shown. CopyThreadHandler then leaves this panel alone until the
    // flag is 1 again or a delete message arrives.
    p.DeleteDirty = 0;
}

// Shows plain counts without sizes, so zero appears as a number here and not as the "none" text of
// the delete panel.
void Tform_OperationProgress::UpdateAttrPanel() {
    TCopySafeProgress& p = RunCtl().CopyProgress;
    UpdateDeleteBar();
    SetChanged(lblToDelete, FormatThousands(static_cast<uint32_t>(p.FilesToDelete)));
    SetChanged(lblDeleteProcessed, FormatThousands(static_cast<uint32_t>(p.FilesDeleted)));
    SetChanged(lblDeleteFailed, FormatThousands(static_cast<uint32_t>(p.DeleteErrors)));
    p.DeleteDirty = 0;
}

// A message with wp 1 reports copy progress when lp is 2 and delete progress when lp is 1. The
// dirty flag is tested before either, so changed delete figures also appear with a copy message or
// one of another kind.
void Tform_OperationProgress::CopyThreadHandler(WPARAM wp, LPARAM lp) {
    TCopySafeProgress& p = RunCtl().CopyProgress;
    if (p.DeleteDirty == 1 || (wp == 1 && lp == 1)) UpdateDeletePanel();
    if (wp != 1) return;
    if (lp == 2) {
        UpdateCopyPanel();
    } else if (lp == 1 && TitleWanted()) {
        // Reads the bar that UpdateDeletePanel refreshed a moment ago, since each message with wp
        // 1 and lp 1 passes through it above.
        SetApplicationTitleText(FormatLang(Lang(TLang::s_app_Delete),
                                           {RoundedPercent(prgDelete.Position(), prgDelete.Max()), L"%"}));
    }
}

void Tform_OperationProgress::AttrThreadHandler(WPARAM, LPARAM) {
    UpdateAttrPanel();
    if (TitleWanted())
        SetApplicationTitleText(FormatLang(L"%s %d %s", {Lang(TLang::v200_app_ChangeAttr),
                                                          RoundedPercent(prgDelete.Position(), prgDelete.Max()), L"%"}));
}

bool Tform_OperationProgress::WMHookMin(WPARAM command) {
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing.
    if ((command & 0xFFF0) != SC_MINIMIZE) return false;
    const int32_t general = GeneralCheckWord();
    // True only with bit 0x10 set and bit 0x08 clear: 0x10 gives true, 0x18 gives false.
    const bool trayOnly = (general & 0x10) && !(general & 0x08);
    if (trayOnly && DialogEnv.ShowTaskbarButton) DialogEnv.ShowTaskbarButton(false);
    // Hidden without leaving the modal loop: the run goes on.
    FHidingSelf = true;
    // ShowWindow delivers WM_SHOWWINDOW before it returns, so FHidingSelf has to be set just
    // around this call. WndProc sees the flag and keeps the message from the form's own handling.
    ShowWindow(FHandle, SW_HIDE);
    FHidingSelf = false;
    if (DialogEnv.MinimizeApplication) DialogEnv.MinimizeApplication();
    else if (MainForm() && MainForm()->HandleAllocated()) ShowWindow(MainForm()->Handle(), SW_MINIMIZE);
    if (trayOnly && DialogEnv.ShowTaskbarButton) DialogEnv.ShowTaskbarButton(false);
    // Makes WndProc stop here, so Windows does not also minimise this window in the usual way.
    return true;
}

// Answers an attempt to close the window. During a run the answer is no even if the user agrees to
// abort: the window stays until the run has ended and MayClose is set. After one confirmed abort,
// further attempts neither ask again nor close it.
void Tform_OperationProgress::AskAbort(bool& canClose) {
    canClose = MayClose;
    if (MayClose || UserAborted) return;
    TDoRun& run = RunCtl();
    const bool attr = FKind == pkChangeAttr;
    // Pause, abort and resume must all address the same kind of run, so the choice is made once,
    // before the question.
    if (attr) run.PauseChangeAttr();
    else run.PauseOperation();
    if (AskOverButton(*this, btnCancel, FAbortText, FAbortCaption)) {
        // The stop is requested while the worker is still paused, so the request is already in
        // place when the worker resumes.
        UserAborted = true;
        if (attr) run.AbortChangeAttr();
        else run.AbortOperation();
    }
    // A paused worker must run on to see the stop.
    if (attr) run.ResumeChangeAttr();
    else run.ResumeOperation();
}

// Runs on the thread that created the window, so the handlers can touch the controls directly. The
// two progress messages end here, while system commands other than minimise go on to TForm.
LRESULT Tform_OperationProgress::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ZANT_OPERATION:
            CopyThreadHandler(wp, lp);
            return 0;
        case WM_ZANT_CHANGEATTR:
            AttrThreadHandler(wp, lp);
            return 0;
        case WM_SYSCOMMAND:
            if (WMHookMin(wp)) return 0;
            break;
        case WM_SHOWWINDOW:
            // Skips TForm for the hide that WMHookMin causes itself; other show and hide messages
            // take the normal path.
            if (FHidingSelf) return DefaultHandler(msg, wp, lp);
            break;
        default:
            break;
    }
    return TForm::WndProc(msg, wp, lp);
}
