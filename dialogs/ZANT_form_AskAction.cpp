/*
 * Asks which side a command should act on and hands back the answer as the modal result of the
 * pressed button. The caller fills the public fields and then shows the window. DoShow turns the
 * action and its flags into captions, glyphs and a help page, and Layout then measures those to
 * size the window. The file paths come last, because they are shortened to the room that Layout
 * has left beside the buttons.
 */
#include "dialogs/ZANT_form_AskAction.h"

#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>
#include <memory>

// Cleared at each showing and raised again in the delete branch of DoShow. Layout reads it to show
// or drop the delete-both row, so it has to be settled before Layout runs.
bool AskForActionDeleteBoth = false;
TFormRef<Tform_AskForAction> form_AskForAction;

Tform_AskForAction* CreateForm_AskForAction() { return CreateDialogOnce(form_AskForAction); }

// The question icon is a shared system icon, loaded without a module handle, so the form must not
// destroy it.
Tform_AskForAction::Tform_AskForAction() : FQuestionIcon(LoadIconW(nullptr, IDI_QUESTION)) {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    pnlMainButtons.SetBevelOuter(TBevelCut::bvNone);
    pnlMainButtons.SetBorderWidth(6);
    pnlControls.SetBevelOuter(TBevelCut::bvNone);
    btnLAction.SetModalResult(mrYes);
    btnRAction.SetModalResult(mrNo);
    btnDeleteBoth.SetModalResult(mrDeleteBoth);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    for (TBKMBtnEx* b : {&btnLAction, &btnRAction, &btnDeleteBoth, &btnCancel, &btnHelp}) StyleButton(*b);
    // File names may contain an ampersand. With accelerators on, "R&D.txt" would appear as
    // "RD.txt" with an underlined D.
    for (TLabel* l : {&lblLFilePath, &lblLFileName, &lblLFileDescription, &lblRFileDescription, &lblRFileName,
                      &lblRFilePath})
        l->SetShowAccelChar(false);
    // The help page is read at the click, since DoShow sets a different one for each action.
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), HelpContext()); };
    LoadTexts();
}

// The caption set here is the fallback for a non-delete action without an ActionCaption. The two
// side buttons are left out because their wording depends on the action.
void Tform_AskForAction::LoadTexts() {
    SetCaption(L"Ask for action");
    btnDeleteBoth.SetCaption(Lang(TLang::cap_btnDeleteBoth));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
    btnHelp.SetCaption(Lang(TLang::cap_btnHelp));
}

void Tform_AskForAction::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    // The names and descriptions as given.
    AskForActionDeleteBoth = false;
    SetActiveControl(&btnLAction);
    std::wstring leftSuffix, rightSuffix;
    SetWindowIcon(*this, FQuestionIcon);
    lblLFileName.SetCaption(LeftName);
    lblLFileDescription.SetCaption(LeftDescription);
    lblRFileName.SetCaption(RightName);
    lblRFileDescription.SetCaption(RightDescription);
    // Captions, glyphs and help page by the action.
    HICON glyph = nullptr;
    // The glyph stays null for a file to open, which also tells Layout to reserve no room for it.
    switch (Action) {
        case aaDelete:
            glyph = ActionIconOf(L"actDelete");
            // Each button is worded by its own flag. With SingleFlags = 0x01 the left one speaks
            // of one file and the right one of several.
            btnLAction.SetCaption(Lang((SingleFlags & asLeftSingle) ? TLang::c_str_DeleteFile : TLang::c_str_DeleteFiles));
            // With several files a single description would not fit them, so it is blanked, and
            // the path gets " ..." to show that it stands for more.
            if (!(SingleFlags & asLeftSingle)) {
                lblLFileDescription.SetCaption(L"");
                leftSuffix = L" ...";
            }
            btnRAction.SetCaption(Lang((SingleFlags & asRightSingle) ? TLang::c_str_DeleteFile : TLang::c_str_DeleteFiles));
            if (!(SingleFlags & asRightSingle)) {
                lblRFileDescription.SetCaption(L"");
                rightSuffix = L" ...";
            }
            // Both bits must be set for the singular caption; one side with several files is
            // enough for the plural.
            SetCaption(Lang((SingleFlags & 0x03) == 0x03 ? TLang::AskForAction_DeleteOne : TLang::AskForAction_DeleteMany));
            SetHelpContext(130);
            AskForActionDeleteBoth = true;
            break;
        case aaExplore:
            glyph = ActionIconOf(L"actExplore");
            btnLAction.SetCaption(Lang(TLang::v120_ExploreFolder));
            btnRAction.SetCaption(Lang(TLang::v120_ExploreFolder));
            SetHelpContext(150);
            break;
        case aaProperties:
            glyph = ActionIconOf(L"actProperties");
            btnLAction.SetCaption(Lang(TLang::c_str_FileProperties));
            btnRAction.SetCaption(Lang(TLang::c_str_FileProperties));
            SetHelpContext(140);
            break;
        default:
            btnLAction.SetCaption(Lang(TLang::c_str_OpenFile));
            btnRAction.SetCaption(Lang(TLang::c_str_OpenFile));
            SetHelpContext(120);
            break;
    }
    if (Action != aaDelete && !ActionCaption.empty()) SetCaption(ActionCaption);
    // Set before Layout, which widens the buttons by 24 pixels for a glyph. A null also removes
    // the glyph of an earlier showing.
    btnLAction.SetGlyph(glyph);
    btnRAction.SetGlyph(glyph);
    // Each side's labels in the colour and style of its table columns.
    auto sideFont = [](TLabel& l, const TFont* font) {
        if (!font) return;
        // Colour and style are taken over but not face or size, so the line height that Layout
        // gets from the form's font still applies.
        l.Font().SetColor(font->Color());
        l.Font().SetStyle(font->Style());
    };
    for (TLabel* l : {&lblLFilePath, &lblLFileName, &lblLFileDescription}) sideFont(*l, DialogEnv.LeftColumnsFont);
    for (TLabel* l : {&lblRFileDescription, &lblRFileName, &lblRFilePath}) sideFont(*l, DialogEnv.RightColumnsFont);
    // The layout first: the paths are shortened to the room left of their buttons.
    Layout();
    // Measures in the label's own font, which may now be bold. The suffix and one "w" as a gap are
    // taken off first: with the label at 10, the button at 340 and 20 pixels for both, 310 remain
    // for the path.
    auto path = [](TLabel& label, const TControl& button, const std::wstring& text, const std::wstring& suffix) {
        const TTextWidthFunc measure = TextWidthsIn(label.Font());
        const int room = button.Left() - label.Left() - measure(suffix + L"w");
        label.SetCaption(ShortenPathSmart(text, measure, room) + suffix);
    };
    path(lblLFilePath, btnLAction, LeftPath, leftSuffix);
    path(lblRFilePath, btnRAction, RightPath, rightSuffix);
    TForm::DoShow();
}

// Needs the final captions and glyphs, as the button width comes from them. It places the labels
// too, but their text does not affect the size.
void Tform_AskForAction::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty") + 4;
    const int buttonHeight = ButtonHeightFor(btnLAction.Font());
    // The three buttons share the width of the widest, at least 150. A 120 pixel caption with a 10
    // pixel "w" and a glyph needs 120 + 40 + 24 = 184.
    int buttonWidth = 150;
    for (TBKMBtnEx* b : {&btnLAction, &btnRAction, &btnDeleteBoth})
        buttonWidth = std::max(buttonWidth, TextWidthIn(b->Font(), b->Caption()) + 4 * TextWidthIn(font, L"w") +
                                                (b->Glyph() ? 24 : 0));
    const int labelWidth = std::max(320, 40 * TextWidthIn(font, L"0"));
    const int left = 10, buttonLeft = left + labelWidth + 10;
    const int width = buttonLeft + buttonWidth + 10 + 2 * 6;
    const int blockHeight = std::max(3 * line, buttonHeight);

    int top = 10;
    // Places three labels under each other with the button centred beside them, then moves top
    // below the block for the next one.
    auto block = [&](std::initializer_list<TLabel*> labels, TBKMBtnEx& button) {
        int y = top + (blockHeight - 3 * line) / 2;
        for (TLabel* l : labels) {
            l->SetBounds(left, y, l->Width(), l->Height());
            y += line;
        }
        button.SetBounds(buttonLeft, top + (blockHeight - buttonHeight) / 2, buttonWidth, buttonHeight);
        top += blockHeight;
    };
    block({&lblLFilePath, &lblLFileName, &lblLFileDescription}, btnLAction);
    bvlFirst.SetBounds(left, top + 6, width - 2 * left - 12, 2);
    top += 14;
    // The right side runs in the opposite order to the left, so the two descriptions meet at the
    // line between the blocks.
    block({&lblRFileDescription, &lblRFileName, &lblRFilePath}, btnRAction);
    top += 10;
    bvlSecond.SetBounds(left, top, width - 2 * left - 12, 2);
    // Placed even when hidden; the height below then ends at the second bevel and cuts this row
    // off.
    btnDeleteBoth.SetBounds(buttonLeft, top + 8, buttonWidth, buttonHeight);
    bvlThird.SetBounds(left, top + 8 + buttonHeight + 10, width - 2 * left - 12, 2);
    // The delete-both row only for a delete.
    btnDeleteBoth.SetVisible(AskForActionDeleteBoth);
    bvlThird.SetVisible(AskForActionDeleteBoth);
    const int mainHeight = (AskForActionDeleteBoth ? bvlThird.Top() : bvlSecond.Top()) + 2 + 6;
    const int controlsHeight = buttonHeight + 16;
    btnHelp.SetBounds(width - 16 - 100, 8, 100, buttonHeight);
    btnCancel.SetBounds(btnHelp.Left() - 8 - 100, 8, 100, buttonHeight);
    SetClientSize(width, mainHeight + controlsHeight);
    pnlMainButtons.SetBounds(0, 0, width, mainHeight);
    pnlControls.SetBounds(0, mainHeight, width, controlsHeight);
}
