/*
 * Shows a message box whose look is decided at each showing. Setup only stores its arguments;
 * DoShow puts them on the controls, has Layout size the window around the text and buttons, and
 * plays the matching sound once the base class has run. Setup therefore has to come before
 * ShowModal. On closing, a ticked never-ask box turns the plain answer into its lasting
 * counterpart.
 */
#include "dialogs/ZANT_form_ConfirmSimple.h"

#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <mmsystem.h>

#include <algorithm>
#include <memory>

TFormRef<Tform_ConfirmSimple> form_ConfirmSimple;

Tform_ConfirmSimple* CreateForm_ConfirmSimple() { return CreateDialogOnce(form_ConfirmSimple); }

Tform_ConfirmSimple::Tform_ConfirmSimple()
    : FQuestionIcon(LoadIconW(nullptr, IDI_QUESTION)), FWarningIcon(LoadIconW(nullptr, IDI_WARNING)) {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    TheConfirmIcon.SetBounds(10, 10, 32, 32);
    TheConfirmIcon.SetIcon(FQuestionIcon);
    lblInfo.SetLeft(52);
    lblInfo.SetTop(12);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    for (TBKMBtnEx* b : {&btnOk, &btnCancel, &btnHelp}) StyleButton(*b);
    // The context is read at the click, so the value of the latest Setup counts.
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), FHelpContext); };
    // With the box offered and ticked, mrOk becomes mrYes and mrCancel becomes mrNo, which tells
    // the caller to remember the answer. Another result is refused then and the dialog stays open.
    OnCloseQuery = [this](bool& canClose) {
        if (!(FFlags & cfNeverAsk) || !chkNeverAskMe.Checked()) return;
        if (ModalResult() == mrOk) SetModalResult(mrYes);
        else if (ModalResult() == mrCancel) SetModalResult(mrNo);
        else canClose = false;
    };
    LoadTexts();
}

void Tform_ConfirmSimple::LoadTexts() {
    chkNeverAskMe.SetCaption(Lang(TLang::v115_NeverAskMe));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

void Tform_ConfirmSimple::Setup(uint32_t flags, int32_t iconKind, const std::wstring& caption,
                                const std::wstring& message, int32_t helpContext) {
    FFlags = flags;
    FIconKind = iconKind;
    FCaption = caption;
    FMessage = message;
    FHelpContext = helpContext;
    SetHelpContext(helpContext);
    LoadTexts();
}

// An icon kind other than the two known ones leaves the icon of the previous showing. The
// never-ask box is cleared each time, so that a tick given to one message does not carry over to
// the next.
void Tform_ConfirmSimple::DoShow() {
    ApplyDialogFont(*this);
    if (FIconKind == ciQuestion) TheConfirmIcon.SetIcon(FQuestionIcon);
    else if (FIconKind == ciWarning) TheConfirmIcon.SetIcon(FWarningIcon);
    SetCaption(FCaption);
    lblInfo.SetCaption(FMessage);
    Layout();
    chkNeverAskMe.SetChecked(false);
    TForm::DoShow();
    PlayShowSound();
}

void Tform_ConfirmSimple::Layout() {
    const TFont& font = lblInfo.Font();
    int textWidth = 0, lines = 1;
    if (FMessage.find(L'\r') != std::wstring::npos) {
        size_t start = 0;
        for (;;) {
            size_t cr = FMessage.find(L'\r', start);
            std::wstring line = FMessage.substr(start, cr == std::wstring::npos ? std::wstring::npos : cr - start);
            // Lines are split at the carriage return and the line feed is dropped before
            // measuring: "A\r\nB" counts as two lines, A and B.
            line.erase(std::remove(line.begin(), line.end(), L'\n'), line.end());
            textWidth = std::max(textWidth, TextWidthIn(font, L" w" + line));
            if (cr == std::wstring::npos) break;
            ++lines;
            start = cr + 1;
        }
    } else {
        textWidth = TextWidthIn(font, L" w" + FMessage);
    }
    // The caption counts as well, so a short message under a long title still gets a wide enough
    // window.
    textWidth = std::max(textWidth, TextWidthIn(font, L"WWW" + FCaption));

    // Buttons, left to right.
    const int buttonHeight = ButtonHeightFor(btnOk.Font());
    const int minButton = std::max(75, 2 * TextWidthIn(btnOk.Font(), L"w"));
    // Only the caption changes between OK and Yes, or Cancel and No. The modal results stay mrOk
    // and mrCancel from the constructor, so a Yes without the never-ask tick returns mrOk.
    btnOk.SetCaption(Lang((FFlags & cfOk) ? TLang::cap_btnOk : TLang::btncap_Yes));
    btnCancel.SetCaption(Lang((FFlags & cfCancel) ? TLang::cap_btnCancel : TLang::btncap_No));
    btnOk.SetVisible(FFlags & (cfOk | cfYes));
    btnCancel.SetVisible(FFlags & (cfCancel | cfNo));
    btnHelp.SetVisible(FFlags & cfHelp);
    // With no Cancel or No button on show, Esc is answered by the OK button.
    btnOk.SetCancel(!btnCancel.Visible());
    int x = 0;
    for (TBKMBtnEx* b : {&btnOk, &btnCancel, &btnHelp}) {
        if (!b->Visible()) continue;
        int w = std::max(minButton, TextWidthIn(b->Font(), b->Caption()) + 2 * TextWidthIn(b->Font(), L"w"));
        b->SetBounds(x, 0, w, buttonHeight);
        x += w + 5;
    }
    // Takes off the gap after the last button; with no button at all, 0 - 5 is raised to 0.
    const int panelWidth = std::max(0, x - 5), panelHeight = buttonHeight;

    const bool neverAsk = FFlags & cfNeverAsk;
    const int checkHeight = neverAsk ? TextHeightIn(chkNeverAskMe.Font(), L"Ty") + 4 : 0;
    // The icon ends at 42, so one line of height 16, ending at 28, does not make the window lower
    // than the icon.
    int height = std::max(lines * TextHeightIn(font, L"Ty") + lblInfo.Top(), TheConfirmIcon.Top() + TheConfirmIcon.Height());
    height += checkHeight;
    // One panel height is for the buttons, the other with 5 pixels is the space above them; the
    // last 5 lie below.
    const int clientHeight = height + 2 * panelHeight + 10;
    const int clientWidth =
        textWidth + lblInfo.Left() > panelWidth + 10 ? textWidth + lblInfo.Left() : panelWidth + 5;
    SetClientSize(clientWidth, clientHeight);
    const int panelTop = clientHeight - 5 - panelHeight;
    pnlButtons.SetBounds((clientWidth - panelWidth) / 2, panelTop, panelWidth, panelHeight);
    chkNeverAskMe.SetVisible(neverAsk);
    if (neverAsk) chkNeverAskMe.SetBounds(10, panelTop - checkHeight - 2, clientWidth - 20, checkHeight);
    SetActiveControl(&btnOk);
}

// Tries the sound belonging to the icon and falls back to a plain beep when the icon has none or
// playing fails. SND_NODEFAULT keeps Windows from playing its own default in that case, and
// SND_ASYNC returns without waiting for the end of the sound. A PlaySystemSound set in DialogEnv
// replaces both calls, with null standing for the beep.
void Tform_ConfirmSimple::PlayShowSound() const {
    const wchar_t* alias = FIconKind == ciQuestion ? L"SYSTEMQUESTION" : FIconKind == ciWarning ? L"SYSTEMEXCLAMATION" : nullptr;
    bool played = false;
    if (alias) {
        played = DialogEnv.PlaySystemSound
                     ? DialogEnv.PlaySystemSound(alias)
                     : PlaySoundW(alias, nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT) != FALSE;
    }
    if (!played) {
        if (DialogEnv.PlaySystemSound) DialogEnv.PlaySystemSound(nullptr);
        else MessageBeep(MB_OK);
    }
}
