/*
 * Shows the result of a finished run: counts and bytes of copies and deletions, files held back
 * and the paths of the written logs. DoShow reads everything from the run that RunCtl picks, fills
 * the labels, decides which panels are visible and then calls Layout, which depends on both.
 * Layout first sizes the panels and finds the widest content, then stacks the visible ones and
 * fits the window to them. The check box writes its bit to the shared confirmations word at the
 * click, not when the window closes.
 */
#include "dialogs/ZANT_form_OperationInfo.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>
#include <memory>

TFormRef<Tform_OperationInfo> form_OperationInfo;

Tform_OperationInfo* CreateForm_OperationInfo() { return CreateDialogOnce(form_OperationInfo); }

namespace {
// One bit of the confirmations word; the other bits belong to other settings and must survive a
// change here.
constexpr int32_t KShowOperationInfo = 0x100;
constexpr int KMargin = 12;
constexpr int KSummaryImage = 84;
}  // namespace

namespace {

// The weights add up to 1000, so the result lies between 0 and 255: white gives 255, pure blue 114
// * 255 / 1000 = 29. ColorToRGB comes first because system colours are not plain RGB values.
int Brightness(TColor color) {
    COLORREF c = ColorToRGB(color);
    return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
}

// The hot-light colour, unless the colour scheme makes it almost the background (then blue).
TColor LinkColor(TColor background) {
    return std::abs(Brightness(clHotLight) - Brightness(background)) < 64 ? clBlue : clHotLight;
}

}  // namespace

// The colour is chosen against the background at the moment of the call, so it must be called
// again after a change of colours; DoShow does so at each showing. Only the underline bit of the
// style is touched.
void TLinkLabel::SetLink(bool value) {
    FLink = value;
    Font().SetColor(value ? LinkColor(Color()) : clWindowText);
    Font().SetStyle(value ? (Font().Style() | fsUnderline) : (Font().Style() & ~fsUnderline));
}

HCURSOR TLinkLabel::Cursor() const { return LoadCursorW(nullptr, FLink ? IDC_HAND : IDC_ARROW); }

// A count of 0 gives the "none" text whatever the bytes are; any other count shows both figures.
std::wstring CountAndBytesText(int64_t count, int64_t bytes) {
    if (count == 0) return Lang(TLang::s_None);
    return FormatLang(L"%s [%s bytes]", {FormatBigThousands(0, 0, count), FormatBigThousands(0, 0, bytes)});
}

Tform_OperationInfo::Tform_OperationInfo() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    SetWindowImageIcon(*this, KSummaryImage);
    SetHelpContext(710);
    for (TPanel* p : {&pnlCopy, &pnlDelete, &pnlHeldBack, &pnlFullLog, &pnlErrLog, &pnlBottom, &pnlButtons})
        p->SetBevelOuter(TBevelCut::bvNone);
    // Paths may contain "&", which would otherwise be taken as an accelerator mark and not be
    // shown.
    for (TLabel* l : {&lblPath_FullLog, &lblPath_ErrLog}) l->SetShowAccelChar(false);
    // Enter and Escape both press this button, so either way of closing ends with mrOk.
    btnClose.SetModalResult(mrOk);
    btnClose.SetDefault(true);
    btnClose.SetCancel(true);
    for (TBKMBtnEx* b : {&btnClose, &btnHelp}) StyleButton(*b);
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), 710); };
    // The path is looked up at the click, so the run must still exist while the window is open.
    lblPath_FullLog.OnClick = [this] { OpenInNotepad(RunCtl().FullLogPath); };
    lblPath_ErrLog.OnClick = [this] { OpenInNotepad(RunCtl().ErrorLogPath); };
    chkOperationInfo.OnClick = [this] {
        int32_t& word = ConfirmationsWord();
        word = chkOperationInfo.Checked() ? (word | KShowOperationInfo) : (word & ~KShowOperationInfo);
    };
    OnResize = [this] { CentreButtons(); };
    LoadTexts();
}

// Falls back to the global DoRun when no Run is set; one of the two must exist before the window
// is shown.
TDoRun& Tform_OperationInfo::RunCtl() const { return Run ? *Run : *DoRun; }

void Tform_OperationInfo::LoadTexts() {
    lblInf_CopyToDo.SetCaption(Lang(TLang::v121_lblInf_FilesToCopy));
    lblInf_CopySuccess.SetCaption(Lang(TLang::v121_lblInf_CopySuccess));
    lblInf_CopyFailed.SetCaption(Lang(TLang::v121_lblInf_CopyFailed));
    lblInf_CopyErrors.SetCaption(Lang(TLang::v121_lblInf_CopyErrors));
    lblInf_DeleteToDo.SetCaption(Lang(TLang::v121_lblInf_ToDelete));
    lblInf_DelSuccess.SetCaption(Lang(TLang::v121_lblInf_DelSuccess));
    lblInf_DelFailed.SetCaption(Lang(TLang::v121_lblInf_DeleteFailed));
    lblInf_DelErrors.SetCaption(Lang(TLang::v121_lblInf_DeleteErrors));
    lblInfo_FullLog.SetCaption(Lang(TLang::v121_lblInfo_FullLog));
    lblInfo_ErrLog.SetCaption(Lang(TLang::v121_lblInfo_ErrLog));
    chkOperationInfo.SetCaption(Lang(TLang::v121_chkOperationInfoWnd));
    btnClose.SetCaption(Lang(TLang::cap_btnClose));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

void Tform_OperationInfo::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    TDoRun& run = RunCtl();
    const TCopySafeProgress& p = run.CopyProgress;
    chkOperationInfo.SetChecked((ConfirmationsWord() & KShowOperationInfo) != 0);
    // Kind 1 is a synchronization, 2 a copy; any other value gets the deletion caption.
    SetCaption(Lang(run.OperationKind == 1   ? TLang::v121_InfoSync
                    : run.OperationKind == 2 ? TLang::v121_InfoCopy
                                             : TLang::v121_InfoDelete));
    // The counts. A skipped file is counted as an error, so it is no success.
    if (run.HasCopies) {
        lbl_CopyToDo.SetCaption(CountAndBytesText(p.FilesToCopy, p.BytesToCopy));
        lbl_CopySuccess.SetCaption(
            CountAndBytesText(int64_t{p.FilesCopied} - p.CopyErrors, p.BytesCopied - p.CopyErrorBytes));
        // Failed is what was to be done less the successes, so it holds the errors and the files
        // never reached. With 10 to copy, 8 counted as copied and 1 error: 7 succeeded, 10 + 1 - 8
        // = 3 failed, and 7 + 3 is 10 again. The int64_t makes the sum 64 bits wide.
        lbl_CopyFailed.SetCaption(CountAndBytesText(int64_t{p.FilesToCopy} + p.CopyErrors - p.FilesCopied,
                                                    p.BytesToCopy + p.CopyErrorBytes - p.BytesCopied));
        lbl_CopyErrors.SetCaption(CountAndBytesText(p.CopyErrors, p.CopyErrorBytes));
    }
    if (run.HasDeletes) {
        lbl_DeleteToDo.SetCaption(CountAndBytesText(p.FilesToDelete, p.BytesToDelete));
        lbl_DelSuccess.SetCaption(
            CountAndBytesText(int64_t{p.FilesDeleted} - p.DeleteErrors, p.BytesDeleted - p.DeleteErrorBytes));
        lbl_DelFailed.SetCaption(CountAndBytesText(int64_t{p.FilesToDelete} + p.DeleteErrors - p.FilesDeleted,
                                                   p.BytesToDelete + p.DeleteErrorBytes - p.BytesDeleted));
        lbl_DelErrors.SetCaption(CountAndBytesText(p.DeleteErrors, p.DeleteErrorBytes));
    }
    if (run.HeldBackCount > 0)
        lbl_HeldBack.SetCaption(FormatLang(Lang(TLang::s_HeldBackFiles), {FormatBigThousands(0, 0, run.HeldBackCount)}));
    // The log paths are links only when Notepad can open them.
    FNotepad = NotepadExists();
    // FNotepad is kept, so that a click later acts just as the label looks.
    lblPath_FullLog.SetLink(FNotepad);
    lblPath_ErrLog.SetLink(FNotepad);
    // Only the panels of what the run did.
    pnlCopy.SetVisible(run.HasCopies);
    pnlDelete.SetVisible(run.HasDeletes);
    pnlHeldBack.SetVisible(run.HeldBackCount > 0);
    pnlFullLog.SetVisible(run.FullLogWritten);
    lblPath_FullLog.SetCaption(run.FullLogPath);
    pnlErrLog.SetVisible(run.ErrorLogWritten);
    lblPath_ErrLog.SetCaption(run.ErrorLogPath);
    // The line separates the logs from the counts, so it goes when neither log was written.
    bvlDivider.SetVisible(run.FullLogWritten || run.ErrorLogWritten);
    // Only now, as Layout measures the captions and skips the hidden panels.
    Layout();
    SetActiveControl(&btnClose);
    TForm::DoShow();
}

void Tform_OperationInfo::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty");
    const int rowHeight = line + 6;
    int captionWidth = 0;
    for (TLabel* l : {&lblInf_CopyToDo, &lblInf_CopySuccess, &lblInf_CopyFailed, &lblInf_CopyErrors, &lblInf_DeleteToDo,
                      &lblInf_DelSuccess, &lblInf_DelFailed, &lblInf_DelErrors})
        captionWidth = std::max(captionWidth, TextWidthIn(font, l->Caption()));
    // Both panels share this column, so their values line up: a widest caption of 150 puts them at
    // 12 + 150 + 12 = 174.
    const int valueLeft = KMargin + captionWidth + 12;

    int width = 0;  // the widest content, right edge
    // Places the pairs one below the other and sets the panel's height; with a row height of 22,
    // four rows end at 6 + 88 = 94 and the panel becomes 98 high.
    auto rows = [&](TPanel& panel, std::initializer_list<std::pair<TLabel*, TLabel*>> list) {
        int top = 6;
        for (auto [caption, value] : list) {
            caption->SetBounds(KMargin, top, caption->Width(), caption->Height());
            value->SetBounds(valueLeft, top, value->Width(), value->Height());
            width = std::max(width, valueLeft + value->Width());
            top += rowHeight;
        }
        panel.SetHeight(top + 4);
    };
    rows(pnlCopy, {{&lblInf_CopyToDo, &lbl_CopyToDo},
                   {&lblInf_CopySuccess, &lbl_CopySuccess},
                   {&lblInf_CopyFailed, &lbl_CopyFailed},
                   {&lblInf_CopyErrors, &lbl_CopyErrors}});
    rows(pnlDelete, {{&lblInf_DeleteToDo, &lbl_DeleteToDo},
                     {&lblInf_DelSuccess, &lbl_DelSuccess},
                     {&lblInf_DelFailed, &lbl_DelFailed},
                     {&lblInf_DelErrors, &lbl_DelErrors}});
    lbl_HeldBack.SetBounds(KMargin, 6, lbl_HeldBack.Width(), lbl_HeldBack.Height());
    width = std::max(width, KMargin + lbl_HeldBack.Width());
    pnlHeldBack.SetHeight(6 + rowHeight + 4);
    for (auto [panel, caption, path] : {std::tuple<TPanel*, TLabel*, TLabel*>{&pnlFullLog, &lblInfo_FullLog, &lblPath_FullLog},
                                        {&pnlErrLog, &lblInfo_ErrLog, &lblPath_ErrLog}}) {
        caption->SetBounds(KMargin, 6, caption->Width(), caption->Height());
        // The path stands on its own row under its caption, indented by a second margin.
        path->SetBounds(2 * KMargin, 6 + rowHeight, path->Width(), path->Height());
        width = std::max({width, KMargin + caption->Width(), 2 * KMargin + path->Width()});
        panel->SetHeight(6 + 2 * rowHeight + 4);
    }

    // The bottom: the check box, then the centred buttons.
    const int buttonHeight = ButtonHeightFor(btnClose.Font());
    // Both buttons get the width of the wider caption, and at least 90.
    const int buttonWidth = std::max({90, TextWidthIn(btnClose.Font(), btnClose.Caption()) + 4 * TextWidthIn(font, L"w"),
                                      TextWidthIn(btnHelp.Font(), btnHelp.Caption()) + 4 * TextWidthIn(font, L"w")});
    btnClose.SetBounds(0, 0, buttonWidth, buttonHeight);
    btnHelp.SetBounds(buttonWidth + 8, 0, buttonWidth, buttonHeight);
    pnlButtons.SetBounds(0, 0, 2 * buttonWidth + 8, buttonHeight);
    const int checkWidth = TextWidthIn(font, chkOperationInfo.Caption() + L"  ") + line + 8;
    chkOperationInfo.SetBounds(KMargin, 8, checkWidth, line + 4);
    width = std::max({width, pnlButtons.Width(), KMargin + checkWidth});
    // The widths gathered so far are right edges that include the left margin, so only the right
    // one is added.
    const int clientWidth = width + KMargin;
    pnlBottom.SetHeight(8 + line + 4 + 10 + buttonHeight + 10);

    // Top to bottom: the visible panels, then the bottom.
    int top = 0;
    // A hidden control takes no height, so the next one moves up into its place. The heights
    // passed in must be set before.
    auto place = [&](TControl& c, int height) {
        if (!c.Visible()) return;
        c.SetBounds(0, top, clientWidth, height);
        top += height;
    };
    place(pnlCopy, pnlCopy.Height());
    place(pnlDelete, pnlDelete.Height());
    place(pnlHeldBack, pnlHeldBack.Height());
    place(bvlDivider, 2);
    place(pnlFullLog, pnlFullLog.Height());
    place(pnlErrLog, pnlErrLog.Height());
    place(bvlBottom, 2);
    place(pnlBottom, pnlBottom.Height());
    SetClientSize(clientWidth, top);
    // The button row is centred in the bottom panel's width, which is final only after the placing
    // above.
    CentreButtons();
}

void Tform_OperationInfo::CentreButtons() {
    // The 10 below the buttons matches the last 10 in the panel's height set by Layout; a panel
    // 400 wide with a row of 208 puts them at 96.
    pnlButtons.SetBounds((pnlBottom.Width() - pnlButtons.Width()) / 2, pnlBottom.Height() - pnlButtons.Height() - 10,
                         pnlButtons.Width(), pnlButtons.Height());
}

void Tform_OperationInfo::OpenInNotepad(const std::wstring& file) {
    // The labels keep their click handler even when they are not links, so the click has to be
    // ignored here.
    if (FNotepad) OpenWithNotepad(Handle(), file, Caption());
}
