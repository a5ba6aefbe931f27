/*
 * Fills a list with one of two pattern vectors and ends with a modal result that tells the caller
 * whether to open the editor. Setup copies the chosen vector into FShown and gives the virtual
 * list nothing but a count, so the draw handler fetches a row's text from FShown at paint time.
 * Layout measures captions and tips, so DoShow runs it again once Setup has set the texts and the
 * dialog font has been applied.
 */
#include "dialogs/ZANT_form_ViewDirMask.h"

#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "dialogs/ZANT_unit_PresetList.h"

#include <algorithm>

TFormRef<Tform_ViewDirPatterns> form_ViewDirPatterns;

Tform_ViewDirPatterns* CreateForm_ViewDirPatterns() { return CreateDialogOnce(form_ViewDirPatterns); }

namespace {

constexpr int kHelpContext = 70;

}  // namespace

Tform_ViewDirPatterns::Tform_ViewDirPatterns() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kHelpContext);
    ApplyDialogFont(*this);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    for (TBKMBtnEx* b : {&btnClose, &btnSetPatterns, &btnHelp}) StyleButton(*b);
    btnClose.SetModalResult(mrOk);
    btnClose.SetDefault(true);
    btnClose.SetCancel(true);
    btnSetPatterns.SetModalResult(mrYes);
    btnSetPatterns.SetCaption(L"Set exclude patterns...");
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };
    lbxDirMask.SetStyle(TListBoxStyle::lbVirtualOwnerDraw);
    lbxDirMask.OnDrawItem = [this](int i, HDC dc, const RECT& r, UINT state) {
        // The index is tested against FShown because the list knows a count and no strings; a row
        // outside the vector is drawn with empty text.
        DrawFilterListItem(lbxDirMask, i >= 0 && i < static_cast<int>(FShown.size()) ? FShown[static_cast<size_t>(i)] : L"",
                           dc, r, state);
    };
    lbxDirMask.OnSetFocus = [this](HWND) { lbxDirMask.Invalidate(); };
    lbxDirMask.OnKillFocus = [this](HWND) { lbxDirMask.Invalidate(); };
    Layout();
}

std::wstring Tform_ViewDirPatterns::TipsText() const {
    const std::wstring empty = L"\r\n\r\n";
    return Lang(TLang::v115_ViewDirPatterns_QTip_1) + empty + Lang(TLang::v115_ViewDirPatterns_QTip_2) + L" " +
           Lang(TLang::v115_ViewDirPatterns_QTip_3) + L" " + Lang(TLang::v115_ViewDirPatterns_QTip_4) + empty +
           FormatLang(Lang(TLang::v115_ViewDirPatterns_QTip_5), {Lang(TLang::v115_SetDirPatterns_Caption), SetShortCutText});
}

// Applied patterns win over defined ones: with three defined and two applied, the two are listed
// under Intro3. Both vectors empty gives Intro1 and a disabled list.
void Tform_ViewDirPatterns::Setup(const std::vector<std::wstring>& defined, const std::vector<std::wstring>& applied) {
    SetWindowIcon(*this, ActionIconOf(L"actViewDirPatterns"));
    SetCaption(Lang(TLang::v115_ViewDirPatterns_Caption));
    btnClose.SetCaption(Lang(TLang::cap_btnClose));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
    btnSetPatterns.SetGlyph(ActionIconOf(L"actSetDirPatterns"));
    if (defined.empty() && applied.empty()) {
        lblIntro.SetCaption(Lang(TLang::v115_ViewDirPatterns_Intro1));
        FShown.clear();
    } else if (!applied.empty()) {
        lblIntro.SetCaption(Lang(TLang::v115_ViewDirPatterns_Intro3));
        FShown = applied;
    } else {
        lblIntro.SetCaption(Lang(TLang::v115_ViewDirPatterns_Intro2));
        FShown = defined;
    }
    // FShown must be filled before the count is set, since a repaint reads its rows from there.
    lbxDirMask.SetCount(static_cast<int>(FShown.size()));
    lbxDirMask.SetEnabled(!FShown.empty());
    lbxDirMask.SetItemIndex(FShown.empty() ? -1 : 0);
    memTips.SetText(TipsText());
}

void Tform_ViewDirPatterns::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font), margin = 10;
    const int buttons = ButtonWidthFor(font, btnClose.Caption()) + ButtonWidthFor(font, btnSetPatterns.Caption()) + 24 +
                        ButtonWidthFor(font, btnHelp.Caption()) + 12;
    // The widest need wins: three buttons at their minimum of 75 need 261, with margins 281, so
    // 380 holds unless a caption is long.
    const int width = std::max({380, TextWidthIn(font, lblIntro.Caption()) + 2 * margin, buttons + 2 * margin});
    const int content = width - 2 * margin;
    int y = margin;
    lblIntro.SetBounds(margin, y, content, line);
    y += line + 4;
    lbxDirMask.SetItemHeight(line + 4);
    const int listH = 8 * (line + 4) + 4;
    lbxDirMask.SetBounds(margin, y, content, listH);
    y += listH + 10;
    // The wrap width leaves room for a scroll bar, and the height stops at twelve lines: with a
    // line of 13, a text of 200 gets 156 and scrolls.
    const int tipsH = std::min(WrappedTextHeight(font, TipsText(), content - 8 - GetSystemMetrics(SM_CXVSCROLL)) + 10,
                               12 * line);
    memTips.SetBounds(margin, y, content, tipsH);
    y += tipsH + 12;
    PlaceButtonRow(pnlButtons, {&btnClose, &btnSetPatterns, &btnHelp}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

void Tform_ViewDirPatterns::DoShow() {
    ApplyDialogFont(*this);
    Layout();
    // An empty list was disabled by Setup and cannot take the focus.
    if (lbxDirMask.Enabled()) SetActiveControl(&lbxDirMask);
    TForm::DoShow();
}
