/*
 * Builds and lays out the about box. The constructor sets what stays fixed and makes the window
 * wide enough for the title at its largest; DoShow then applies the current font and texts, places
 * the controls and fits the title. The title is two labels with the same caption, the red one
 * lying slightly up and left of the grey one and repainting the grey text beneath itself. Both
 * must therefore keep the same font height, and the red one must stay on top.
 */
#include "dialogs/ZANT_form_About.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>

TFormRef<Tform_About> form_About;

Tform_About* CreateForm_About() { return CreateDialogOnce(form_About); }

namespace {

constexpr int KHelpAbout = 690;
constexpr int KMargin = 12;
constexpr int KShadowOffset = 2;
const wchar_t* const KProductName = L"Zantwell";
const wchar_t* const KVersion = L"ver 2018.32.2 build 8";

// The handle is looked up once and kept for later calls. Without a MAINICON resource the system's
// stock application icon stands in.
HICON ProgramIcon() {
    static HICON icon = nullptr;
    if (!icon) icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 32, 32, 0));
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    return icon;
}

// A menu text such as "About..." becomes the window title "About".
std::wstring WithoutTrailingDots(std::wstring text) {
    while (!text.empty() && text.back() == L'.') text.pop_back();
    return text;
}

}  // namespace

void TOverLabel::Paint(HDC dc) {
    if (Under && Under->Visible()) {
        const std::wstring text = Under->Caption();
        // The other label's position in this label's own coordinates. With the shadow offset of 2
        // the rectangle starts at (2, 2), so the repainted text falls exactly on the shadow's own.
        RECT r{Under->Left() - Left(), Under->Top() - Top(), 0, 0};
        r.right = r.left + Under->Width();
        r.bottom = r.top + Under->Height();
        TSelect font(dc, Under->Font().Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Under->Font().Color()));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
    }
    // The label's own text comes last, so that it lies over the shadow.
    TLabel::Paint(dc);
}

Tform_About::Tform_About() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    SetHelpContext(KHelpAbout);
    for (TPanel* p : {&pnlLogo, &pnlButtons}) p->SetBevelOuter(TBevelCut::bvNone);
    pnlButtons.SetAlign(TAlign::alBottom);
    pnlLogo.SetAlign(TAlign::alClient);
    pnlLogo.SetColor(clWindow);
    imgProgramIcon.SetIcon(ProgramIcon());
    imgProgramIcon.SetBounds(KMargin, KMargin, 32, 32);
    // Both labels are members of this form, so the pointer stays good as long as the form does.
    lblOneRed.Under = &lblOneShadow;
    for (TLabel* l : std::initializer_list<TLabel*>{&lblOneShadow, &lblOneRed}) {
        l->SetShowAccelChar(false);
        l->SetCaption(TrimText(KProductName));
    }
    lblOneShadow.Font().SetColor(clGray);
    lblOneRed.Font().SetColor(clRed);
    for (TLabel* l : std::initializer_list<TLabel*>{&lblOneShadow, &lblOneRed}) l->Font().SetStyle(fsBold);
    lblVersion.SetCaption(KVersion);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnOk.SetCancel(true);
    StyleButton(btnOk);
    OnResize = [this] { Layout(); };
    LoadTexts();
    // Wide enough for the title at its largest, beside the icon.
    TFont title = lblOneShadow.Font();
    // A negative height asks Windows for a character height, a positive one for a cell height.
    // FitTitle uses the same sign.
    title.SetHeight(-KTitleHeight);
    // This is the title's width plus 92 pixels. FitTitle takes 68 off the panel's width for icon
    // and margins, so the title at full size has 24 pixels to spare.
    const int logoWidth = 3 * KMargin + 32 + TextWidthIn(title, lblOneShadow.Caption()) + 2 * KMargin;
    const int line = TextHeightIn(Font(), L"Ty");
    SetClientSize(std::max(logoWidth, TextWidthIn(Font(), KVersion) + 3 * KMargin + 32),
                  KMargin + KTitleHeight + 12 + line + KMargin + 2 * KMargin + ButtonHeightFor(btnOk.Font()));
}

void Tform_About::LoadTexts() {
    SetCaption(WithoutTrailingDots(Lang(TLang::act_About)));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
}

// Starts again from the largest height on each call, so an earlier, smaller result does not stick.
// The height goes from -30 towards -10 in steps of one pixel; at -10 the loop ends even if the
// title is still too wide.
void Tform_About::FitTitle() {
    TFont font = lblOneShadow.Font();
    font.SetHeight(-KTitleHeight);
    const std::wstring title = lblOneShadow.Caption();
    const int room = pnlLogo.ClientWidth() - 3 * imgProgramIcon.Left() - imgProgramIcon.Width();
    while (TextWidthIn(font, title) >= room && -font.Height() > KMinTitleHeight) font.SetHeight(font.Height() + 1);
    lblOneShadow.Font().Assign(font);
    // Only the height is carried over, so the red label keeps its own colour and style.
    TFont red = lblOneRed.Font();
    red.SetHeight(font.Height());
    lblOneRed.Font().Assign(red);
    // The new font can change the labels' sizes, which Layout reads.
    Layout();
}

// The font and texts come before Layout, which measures them, and Layout before FitTitle, which
// needs the logo panel's width.
void Tform_About::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    Layout();
    FitTitle();
    SetActiveControl(&btnOk);
    TForm::DoShow();
}

void Tform_About::Layout() {
    const int buttonHeight = ButtonHeightFor(btnOk.Font());
    pnlButtons.SetHeight(buttonHeight + 2 * KMargin);
    const int buttonWidth = ButtonWidthFor(btnOk.Font(), btnOk.Caption());
    btnOk.SetBounds((pnlButtons.Width() - buttonWidth) / 2, KMargin, buttonWidth, buttonHeight);
    const int left = 2 * imgProgramIcon.Left() + imgProgramIcon.Width();
    // The title stands level with the icon's middle; the version below it.
    const int top = std::max(KMargin, imgProgramIcon.Top() + (imgProgramIcon.Height() - lblOneRed.Height()) / 2);
    lblOneRed.SetBounds(left, top, lblOneRed.Width(), lblOneRed.Height());
    lblOneShadow.SetBounds(left + KShadowOffset, top + KShadowOffset, lblOneShadow.Width(), lblOneShadow.Height());
    // Raises the red label above the shadow without moving it or taking the focus. Before the
    // window exists there is nothing to raise.
    if (lblOneRed.HandleAllocated())
        SetWindowPos(lblOneRed.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Starts 8 pixels below the title or the icon, whichever reaches lower, so a small title does
    // not pull the version up beside the icon.
    lblVersion.SetBounds(left, std::max(top + lblOneRed.Height(), imgProgramIcon.Top() + imgProgramIcon.Height()) + 8,
                         lblVersion.Width(), lblVersion.Height());
}
