/*
 * Words, fills and sizes the question dialog anew for each showing. DoShow hands over to Layout,
 * which reads the input fields, picks a row of button kinds for the question and lets
 * SetButtonKind give each used button its caption and modal result. Everything is measured after
 * the texts are set, because the button grid and the client area grow from the text widths. The
 * inputs must therefore be in place before the dialog is shown; a change made later has no effect
 * until the next showing.
 */
#include "dialogs/ZANT_form_ConfirmCopy.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <memory>

TFormRef<Tform_ConfirmCopy> form_ConfirmCopy;

Tform_ConfirmCopy* CreateForm_ConfirmCopy() { return CreateDialogOnce(form_ConfirmCopy); }

namespace {

// Ties a button kind, the number used in KLayouts, to its caption and to the modal result that
// closes the dialog.
struct TButtonKind {
    int Kind;
    TLang Caption;
    int Result;
};

// Results are shared between questions: 6 is both Retry and Yes, 7 both Skip and No, 3 both Skip
// all and Autorename all. An answer can thus be read only together with the question kind it was
// given for. Within one row of KLayouts the results differ.
constexpr TButtonKind KButtonKinds[] = {
    {1, TLang::btncap_Retry, 6},       {2, TLang::btncap_Abort, 2},        {3, TLang::btncap_Skip, 7},
    {4, TLang::btncap_SkipThis, 9},    {5, TLang::btncap_SkipAll, 3},      {6, TLang::btncap_IgnoreOnce, 5},
    {7, TLang::btncap_IgnoreType, 10}, {21, TLang::btncap_Yes, 6},         {22, TLang::btncap_YesToAll, 10},
    {23, TLang::btncap_YesAllOlder, 5}, {24, TLang::btncap_No, 7},         {25, TLang::btncap_NoToAll, 9},
    {26, TLang::btncap_Cancel, 2},     {27, TLang::btncap_Autorename, 4},  {28, TLang::btncap_AutorenameAll, 3},
};

// Button kinds of L1, M1, R1, L2, M2, R2, L3, M3 per question kind; 0 hides the button.
constexpr int KLayouts[5][8] = {
    {21, 22, 23, 24, 25, 26, 27, 28},  // overwrite
    {21, 24, 26, 22, 25, 0, 0, 0},     // protected file
    {1, 3, 2, 4, 5, 0, 0, 0},          // error: open, create, information
    {3, 4, 2, 0, 0, 0, 0, 0},          // error: read, write
    {1, 3, 6, 2, 4, 7, 0, 0},          // error: times, close, attributes
};

}  // namespace

std::wstring ErrorNoteText(int32_t questionKind, int32_t errorKind) {
    struct TNote {
        int32_t Question, Error;
        const wchar_t* Text;
    };
    static const TNote notes[] = {
        {3, 1, L"Unable to open the source file."},
        {3, 2, L"Unable to create the destination file."},
        {3, 3, L"Unable to get information about the source file."},
        {4, 4, L"Unable to read the source file."},
        {4, 5, L"Unable to write to the destination file."},
        {5, 7, L"Unable to get filetime of the source file."},
        {5, 9, L"Unable to close the source file."},
        {5, 10, L"Unable to set filetime to the destination file."},
        {5, 11, L"Unable to close the destination file."},
        {5, 12, L"Unable to get file attributes of the source file."},
        {5, 13, L"Unable to set file attributes to the destination file."},
    };
    // Both numbers must match: 5 with 9 finds the note about closing the source file, while 3 with
    // 9 finds nothing and ends in the empty text.
    for (const TNote& n : notes)
        if (n.Question == questionKind && n.Error == errorKind) return n.Text;
    return L"";
}

// The two icons are shared system icons, loaded with a null instance, so the form must not destroy
// them.
Tform_ConfirmCopy::Tform_ConfirmCopy()
    : FQuestionIcon(LoadIconW(nullptr, IDI_QUESTION)), FWarningIcon(LoadIconW(nullptr, IDI_WARNING)) {
    SetBorderStyle(TBorderStyle::bsDialog);
    ApplyDialogFont(*this);
    lblSample.Hide();
    lblErrorNote.SetLeft(5);
    lblInformation.SetLeft(5);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    for (TBKMBtnEx* b : Buttons()) StyleButton(*b);
}

void Tform_ConfirmCopy::SetButtonKind(TBKMBtnEx& button, int kind) {
    for (const TButtonKind& k : KButtonKinds) {
        if (k.Kind != kind) continue;
        button.SetCaption(Lang(k.Caption));
        button.SetModalResult(k.Result);
        // Cleared for every other kind: a button keeps its object from one question to the next.
        button.SetCancel(kind == 2 || kind == 26);
        button.Show();
        return;
    }
}

// The font comes first because Layout measures with it, and Layout runs before the base class
// shows the form.
void Tform_ConfirmCopy::DoShow() {
    ApplyDialogFont(*this);
    Layout();
    TForm::DoShow();
}

void Tform_ConfirmCopy::Layout() {
    // Keeps the index into KLayouts within its five rows: a kind of 0 is treated as 1, a kind of 9
    // as 5.
    const int kind = std::clamp(QuestionKind, 1, 5);
    const bool error = kind >= 3;

    // The note and the question's top.
    lblErrorNote.SetVisible(error);
    const int noteHeight = TextHeightIn(lblErrorNote.Font(), L"Ty");
    lblErrorNote.SetCaption(error ? L" " + ErrorNoteText(kind, ErrorCode) + L" " : std::wstring());
    lblErrorNote.SetBounds(5, noteHeight / 2, lblErrorNote.Width(), lblErrorNote.Height());
    lblInformation.SetAlignment(TAlignment::taLeftJustify);
    lblInformation.SetLeft(5);
    // An error question leaves room for the note. With a text height of 16 the note stands at 8
    // and the information at 40; without a note the information itself starts at 8.
    lblInformation.SetTop(error ? lblErrorNote.Top() + 2 * noteHeight : noteHeight / 2);

    // The paths, shortened to 7/9 of the main window's width.
    int mainWidth = 0;
    if (MainForm() && MainForm()->HandleAllocated()) mainWidth = MainForm()->ClientWidth();
    // Without a main window to measure, two thirds of the screen width stand in for it.
    if (mainWidth <= 0) mainWidth = GetSystemMetrics(SM_CXSCREEN) * 2 / 3;
    // The division comes first and drops the remainder: a width of 1000 gives 111 * 7 = 777.
    const int pathWidth = mainWidth / 9 * 7;
    const TTextWidthFunc measure = TextWidthsIn(lblInformation.Font());
    const std::wstring target = ShortenPath(TargetFile, measure, pathWidth);
    const std::wstring source = ShortenPath(SourceFile, measure, pathWidth);

    // Buttons, icon, caption and question by kind.
    for (TBKMBtnEx* b : Buttons()) {
        // Hidden before the kinds are dealt out, since SetButtonKind only shows buttons and a 0 in
        // the layout is skipped. Otherwise a button of the previous question would stay on screen.
        b->Hide();
        b->SetCancel(false);
    }
    auto buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (KLayouts[kind - 1][i]) SetButtonKind(*buttons[i], KLayouts[kind - 1][i]);
    SetWindowIcon(*this, kind == 1 ? FQuestionIcon : FWarningIcon);
    std::wstring text;
    switch (kind) {
        case 1:
            SetCaption(Lang(TLang::cap_OverWr));
            text = FormatLang(Lang(TLang::qstFileAboutOverwrite), {target, TargetDetails, source, SourceDetails});
            break;
        case 2:
            SetCaption(Lang(TLang::cap_Warning));
            text = FormatLang(Lang(ForDelete ? TLang::qstDeleteHidden : TLang::qstOverwriteHidden), {target, TargetDetails});
            break;
        default:
            SetCaption(TrimText(Lang(TLang::s_errFileCopy)));
            text = FormatLang(Lang(TLang::qstCopyError), {target, TargetDetails});
            break;
    }
    lblInformation.SetCaption(text);

    // One width for every button: the widest caption, at least 75, plus room on both sides.
    const TFont& buttonFont = btnL1.Font();
    int widest = 75;
    for (TBKMBtnEx* b : Buttons())
        if (b->Visible()) widest = std::max(widest, TextWidthIn(buttonFont, b->Caption()));
    const int buttonWidth = widest + 2 * TextWidthIn(buttonFont, L"w");
    const int buttonHeight = ButtonHeightFor(buttonFont);
    int panelWidth = 0, panelHeight = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Three buttons to a row: index 4 lands in column 1, row 1. Hidden buttons get a place too
        // but do not widen the panel, so the error question with three buttons has a panel one row
        // high.
        const int col = static_cast<int>(i % 3), row = static_cast<int>(i / 3);
        const int left = col * (buttonWidth + 5), top = row * (buttonHeight + 5);
        buttons[i]->SetBounds(left, top, buttonWidth, buttonHeight);
        if (!buttons[i]->Visible()) continue;
        panelWidth = std::max(panelWidth, left + buttonWidth);
        panelHeight = std::max(panelHeight, top + buttonHeight);
    }

    // The dialog's size.
    int needed = lblInformation.Width() + 2 * lblInformation.Left();
    if (error) needed = std::max(needed, lblErrorNote.Width() + lblErrorNote.Left());
    // The wider of buttons and text decides. A panel of 300 with 280 needed gives 305; with 400
    // needed it gives 405.
    const int clientWidth = panelWidth + 10 >= needed + 5 ? panelWidth + 5 : needed + 5;
    // Of the 20 pixels, 5 lie under the button panel and 15 between the text and the panel.
    const int clientHeight = lblInformation.Top() + lblInformation.Height() + panelHeight + 20;
    SetClientSize(clientWidth, clientHeight);
    pnlButtons.SetBounds((clientWidth - panelWidth) / 2, clientHeight - 5 - panelHeight, panelWidth, panelHeight);
    // The first button is in use in every row of KLayouts, so the focus never goes to a hidden
    // one.
    SetActiveControl(buttons[0]);

    // Level with the progress window's Cancel button, centred on the main window.
    TForm* main = MainForm();
    // A handle alone is not enough: the progress window may exist but be hidden, and its Cancel
    // button would then give a meaningless height.
    if (form_OperationProgress && form_OperationProgress->HandleAllocated() &&
        IsWindowVisible(form_OperationProgress->Handle()) && main && main->HandleAllocated()) {
        RECT cancel, mainRect;
        GetWindowRect(form_OperationProgress->btnCancel.Handle(), &cancel);
        GetWindowRect(main->Handle(), &mainRect);
        SetBounds(mainRect.left + (mainRect.right - mainRect.left - Width()) / 2, cancel.top, Width(), Height());
        // Keeps the bounds just computed; a centring position would move the window again.
        SetPosition(TPosition::poDesigned);
    } else {
        SetPosition(TPosition::poMainMonitorCenter);
    }

    // The delete wording holds for one question only.
    ForDelete = false;
}
