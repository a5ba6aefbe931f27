/*
 * Lets the person choose how two compared sides are synchronized, either by the marked files or by
 * one rule per comparison state, and turns the choice into a plan. Setup must run before each
 * showing: it takes the statistics, loads the stored settings into the controls and offers only
 * rules for states that occur. While the dialog is open, clicks write straight into the settings
 * word, and UpdateOkButton keeps OK in step. Closing with OK stores the rest, builds the plan,
 * queues the folders for the removal of empty ones and may show the preview; a failure or refusal
 * on that path keeps the dialog open.
 */
#include "dialogs/ZANT_form_SetSync.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_PairsList.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "engine/ZANT_unit_DoRun.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>
#include <memory>
#include <tuple>

TFormRef<Tform_Sync> form_Sync;

Tform_Sync* CreateForm_Sync() { return CreateDialogOnce(form_Sync); }

// ---------------------------------------------------------------- rule codes and plans

namespace {

constexpr UINT WM_ZANT_LOGOPTIONS = 0x041C;
constexpr int kHelpMarks = 540, kHelpExtended = 550;
// Colour values hold blue in the high byte and red in the low one: 0xF0CAA6 is red A6, green CA,
// blue F0.
constexpr TColor clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6;
// The pictures of the left and the right side.
constexpr int kGreenImage = 76, kBlueImage = 85;

// The items each drop-down offers after "Do nothing": code and text.
struct TRuleItem {
    TSyncRuleCode Code;
    TLang Text;
};
// Indexed by state in the order newer left, newer right, equal date, equal left, equal right,
// single left, single right. RuleCombo, RuleLabel, FOccurs and the presets rely on the same order,
// so they must change together. Codes start at 1 because 0 stands for doing nothing. The table
// holds text ids instead of texts, so it can stay static when the language changes.
const std::vector<TRuleItem>& RuleItems(int state) {
    using enum TLang;
    static const std::array<std::vector<TRuleItem>, SyncStateCount> items = {{
        {{1, c_CPT_NewerL_CopyL}, {2, c_CPT_NewerL_CopyR}, {3, c_CPT_NewerL_DelL}, {4, c_CPT_NewerL_DelR},
         {5, c_CPT_NewerL_DelLR}},
        {{1, c_CPT_NewerR_CopyL}, {2, c_CPT_NewerR_CopyR}, {3, c_CPT_NewerR_DelL}, {4, c_CPT_NewerR_DelR},
         {5, c_CPT_NewerR_DelLR}},
        {{1, c_CPT_EqDate_CopyL}, {2, c_CPT_EqDate_CopyR}, {3, c_CPT_EqDate_DelL}, {4, c_CPT_EqDate_DelR},
         {5, c_CPT_EqDate_DelLR}},
        {{1, c_CPT_Equal_DelL}},
        {{1, c_CPT_Equal_DelR}},
        {{1, c_CPT_SingleL_Copy}, {2, c_CPT_SingleL_Del}},
        {{1, c_CPT_SingleR_Copy}, {2, c_CPT_SingleR_Del}},
    }};
    return items[static_cast<size_t>(state)];
}

}  // namespace

// Gives the codes of mirror (1) or backup (2), one per state. Mirroring left to right is
// 1,1,1,0,0,1,2: the left file is copied in the three differing states, equal files are left
// alone, a single left file is copied and a single right file is deleted. Backup has 0 in that
// last place, so it deletes nothing. Any other method yields zeros only.
TSyncCodes SyncPresetCodes(int method, bool leftToRight) {
    if (method == 1) return leftToRight ? TSyncCodes{1, 1, 1, 0, 0, 1, 2} : TSyncCodes{2, 2, 2, 0, 0, 2, 1};
    if (method == 2) return leftToRight ? TSyncCodes{1, 1, 1, 0, 0, 1, 0} : TSyncCodes{2, 2, 2, 0, 0, 0, 1};
    return TSyncCodes{};
}

// Each state owns three bits, the first state the lowest ones: state 2 sits in bits 6 to 8. The
// seven states take 21 bits.
TSyncCodes SyncCodesOf(uint32_t customSync) {
    TSyncCodes codes{};
    for (int s = 0; s < SyncStateCount; ++s)
        codes[static_cast<size_t>(s)] = static_cast<TSyncRuleCode>(GetBitField(customSync, 7u << (3 * s), 3 * s));
    return codes;
}

// The reverse of SyncCodesOf. Starting from 0, the mirror codes 1,1,1,0,0,1,2 pack to 1 + 8 + 64 +
// 32768 + 524288 = 557129. Only the fields of the seven states are replaced, so whatever else
// customSync carries is kept.
uint32_t WithSyncCodes(uint32_t customSync, const TSyncCodes& codes) {
    for (int s = 0; s < SyncStateCount; ++s) customSync = SetBitField(customSync, codes[static_cast<size_t>(s)], 7u << (3 * s), 3 * s);
    return customSync;
}

// Backup is tested before custom, so it wins if both bits are set; with neither bit the method is
// mirror.
int SyncMethodOf(int32_t syncForm) { return syncForm & sfBackup ? 2 : syncForm & sfCustom ? 3 : 1; }

// The one place that decides whether the stored custom rules or a preset apply; customSync is read
// only for method 3.
TSyncCodes SyncRuleCodes(int32_t syncForm, int32_t customSync) {
    const int method = SyncMethodOf(syncForm);
    if (method == 3) return SyncCodesOf(static_cast<uint32_t>(customSync));
    return SyncPresetCodes(method, (syncForm & sfLeftToRight) != 0);
}

// Returns 0 on success, or a code that FormCloseQuery reports as a memory failure. In marks mode
// the two source bits choose the sides and the rules stay empty; in rule mode both source
// arguments are false and the packed rules decide.
DWORD BuildSyncPlan(TScanData& store, int32_t syncForm, int32_t customSync) {
    if (syncForm & sfMarksMode)
        return store.BuildSyncList(true, (syncForm & sfLeftSource) != 0, TSyncRules{}, (syncForm & sfRightSource) != 0);
    // A preset plans by its own codes: the custom rules are the person's, kept for the custom mode.
    const uint32_t rules = WithSyncCodes(0, SyncRuleCodes(syncForm, customSync));
    return store.BuildSyncList(false, false, TSyncRules::FromContainer(rules), false);
}

// ---------------------------------------------------------------- window

Tform_Sync::Tform_Sync() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kHelpMarks);
    ApplyDialogFont(*this);
    SetWindowActionIcon(*this, L"actSynchronize");
    for (TPanel* p : {&pnlModesAndChecks, &pnlChkHolder, &pnlMarksDependentControls, &pnlSingle, &pnlBothSide,
                      &pnlMirorCopyBackupControls, &pnlButtons})
        p->SetBevelOuter(TBevelCut::bvNone);
    for (TLabel* l : {&pnlSourcePath, &pnlSourcePathL, &pnlSourcePathR, &lblSourceInfo, &lblStatisticsPathL,
                      &lblStatisticsPathR, &lbl_PathPaneL, &lbl_PathPaneR, static_cast<TLabel*>(&lblLogSettings)}) {
        l->SetAutoSize(false);
        l->SetShowAccelChar(false);
    }
    pnlSourcePathL.SetColor(clMoneyGreen);
    pnlSourcePathR.SetColor(clSkyBlue);
    for (TBKMBtnEx* b : {&btnPairsListMarks_Single, &btnPairsListMarks, &btnPairsList, &btnOk, &btnCancel, &btnHelp}) {
        b->SetTabStop(true);
        StyleButton(*b);
    }
    for (TControl* c : std::initializer_list<TControl*>{
             &rbtMarksDependent, &rbtMirrorCopyBackup, &chkConfirmOverwrites, &chkShowSyncPreview, &chkRemoveEmptyS,
             &chkSourcePathL, &chkRemoveEmptyL, &chkSourcePathR, &chkRemoveEmptyR, &chkRemoveEmptyEL,
             &chkRemoveEmptyER, &rbtMirrorCopy, &rbtBackupCopy, &rbtCustom, &rbtCopyLtoR, &rbtCopyRtoL})
        c->SetTabStop(true);
    for (int s = 0; s < SyncStateCount; ++s) RuleCombo(s).SetTabStop(true);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);

    // FGuard is set while Setup ticks the controls, so that loading the settings doesn't write
    // them back. The Checked test skips the button that is being switched off.
    rbtMarksDependent.OnClick = [this] {
        if (FGuard || !rbtMarksDependent.Checked()) return;
        SetBit(sfMarksMode, true);
        ShowMode(true);
        UpdateOkButton();
    };
    rbtMirrorCopyBackup.OnClick = [this] {
        if (FGuard || !rbtMirrorCopyBackup.Checked()) return;
        SetBit(sfMarksMode, false);
        ShowMode(false);
        UpdateOkButton();
    };
    // No guard test is needed in the method and direction handlers, because ApplyMethod returns at
    // once while FGuard is set.
    rbtMirrorCopy.OnClick = [this] {
        if (rbtMirrorCopy.Checked()) ApplyMethod(1);
    };
    rbtBackupCopy.OnClick = [this] {
        if (rbtBackupCopy.Checked()) ApplyMethod(2);
    };
    rbtCustom.OnClick = [this] {
        if (rbtCustom.Checked()) ApplyMethod(3);
    };
    // A change of direction goes through the method again, since the preset's codes differ for
    // each direction: a single right file is 2 (delete) from left to right and 1 (copy) from right
    // to left.
    for (TRadioButton* r : {&rbtCopyLtoR, &rbtCopyRtoL})
        r->OnClick = [this, r] {
            if (r->Checked()) ApplyMethod(CheckedMethod());
        };
    chkConfirmOverwrites.OnClick = [this] {
        if (!FGuard) SetBit(sfConfirmOverwrites, chkConfirmOverwrites.Checked());
    };
    chkShowSyncPreview.OnClick = [this] {
        if (!FGuard) SetBit(sfShowPreview, chkShowSyncPreview.Checked());
    };
    for (TCheckBox* c : {&chkSourcePathL, &chkSourcePathR}) c->OnClick = [this] { UpdateOkButton(); };
    for (int s = 0; s < SyncStateCount; ++s) RuleCombo(s).OnChange = [this] { UpdateOkButton(); };
    for (TBKMBtnEx* b : {&btnPairsListMarks_Single, &btnPairsListMarks, &btnPairsList})
        b->OnClick = [this] {
            if (ShowPairsList) ShowPairsList(FPairs);
            else ShowComparedPairsList(FPairs);
        };
    btnHelp.OnClick = [this] {
        ShowHelpPage(Handle(), MarksMode() ? L"wnd_sync_marks.html" : L"wnd_sync_extended.html");
    };
    // The message is posted, so this handler goes on to end the dialog without waiting for the
    // main window to deal with it. Closing with mrCancel means that no plan is built.
    lblLogSettings.OnClick = [this] {
        if (TForm* main = MainForm()) PostMessageW(main->Handle(), WM_ZANT_LOGOPTIONS, 0, 0);
        SetModalResult(mrCancel);
    };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    // The modal result isn't tested here: rules and source sides are stored after a cancel too.
    // After OK this repeats what FormCloseQuery stored already and gives the same values.
    OnClose = [this](TCloseAction&) {
        StoreSettings();
        if (OnClosed) OnClosed();
    };
    LoadTexts();
    rbtMarksDependent.SetChecked(true);
    rbtMirrorCopy.SetChecked(true);
    rbtCopyLtoR.SetChecked(true);
    // Must follow the radio buttons, because FillRuleCombos ends in ApplyMethod, which reads them
    // for method and direction.
    FillRuleCombos();
    ShowMode(true);
}

namespace {

// Group captions stand a blank off the frame, however the translation spells them.
std::wstring GroupCaption(TLang entry) { return L" " + TrimText(Lang(entry)); }

}  // namespace

void Tform_Sync::LoadTexts() {
    using enum TLang;
    SetCaption(Lang(cap_SyncForm));
    gbxSynchronizationMode.SetCaption(GroupCaption(cap_gbxSynchronizationMode));
    rbtMarksDependent.SetCaption(Lang(cap_rbtMarksDependent));
    rbtMirrorCopyBackup.SetCaption(Lang(cap_rbtMirrorCopyBackup));
    chkConfirmOverwrites.SetCaption(Lang(cap_chkConfirmOverwrites));
    chkShowSyncPreview.SetCaption(Lang(cap_chkShowSyncPreview));
    gbxOneSource.SetCaption(GroupCaption(cap_gbxOneSource_Sync));
    gbxDoubleSource.SetCaption(GroupCaption(cap_gbxDoubleSource));
    for (TCheckBox* c : {&chkRemoveEmptyS, &chkRemoveEmptyL, &chkRemoveEmptyR, &chkRemoveEmptyEL, &chkRemoveEmptyER})
        c->SetCaption(Lang(v116_chkRemoveEmpty));
    gbxStatistics.SetCaption(GroupCaption(cap_gbxStatistics));
    lbl_PathPaneL.SetCaption(Lang(cap_lbl_PathPaneL));
    lbl_PathPaneR.SetCaption(Lang(cap_lbl_PathPaneR));
    lblInfo_LeftPane.SetCaption(Lang(cap_lblInfo_LeftPane));
    lblInfo_RightPane.SetCaption(Lang(cap_lblInfo_RightPane));
    lblInfo_Newer.SetCaption(Lang(cap_lblInfo_Newer));
    lblInfo_Older.SetCaption(Lang(cap_lblInfo_Older));
    lblInfo_Single.SetCaption(Lang(cap_lblInfo_Single));
    lblInfo_EqualDate.SetCaption(Lang(cap_lblInfo_EqualDate));
    lblInfo_Equal.SetCaption(Lang(cap_lblInfo_Equal));
    gbxSyncMethod.SetCaption(GroupCaption(cap_gbxSynchronizationMethod));
    rbtMirrorCopy.SetCaption(Lang(cap_rbtMirrorCopy));
    rbtBackupCopy.SetCaption(Lang(cap_rbtBackupCopy));
    rbtCustom.SetCaption(Lang(cap_rbtCustom));
    gbxCopyDirection.SetCaption(GroupCaption(cap_gbxCopyDirection));
    rbtCopyLtoR.SetCaption(Lang(cap_rbtCopyLtoR));
    rbtCopyRtoL.SetCaption(Lang(cap_rbtCopyRtoL));
    lblCstm_NewerLOlderR.SetCaption(Lang(cap_lblCstm_NewerLOlderR));
    lblCstm_NewerROlderL.SetCaption(Lang(cap_lblCstm_NewerROlderL));
    lblCstm_EqualDate.SetCaption(Lang(cap_lblCstm_EqualDate));
    lblCstm_EqualL.SetCaption(Lang(cap_lblCstm_EqualL));
    lblCstm_EqualR.SetCaption(Lang(cap_lblCstm_EqualR));
    lblCstm_SingleL.SetCaption(Lang(cap_lblCstm_SingleL));
    lblCstm_SingleR.SetCaption(Lang(cap_lblCstm_SingleR));
    for (TBKMBtnEx* b : {&btnPairsListMarks_Single, &btnPairsListMarks, &btnPairsList})
        b->SetCaption(Lang(cap_btnPairsList));
    btnOk.SetCaption(Lang(cap_btnOk));
    btnCancel.SetCaption(Lang(cap_btnCancel));
    btnHelp.SetCaption(Lang(cap_btnHelp));
}

// The state must lie between 0 and SyncStateCount - 1; it indexes the array unchecked.
TComboBox& Tform_Sync::RuleCombo(int state) {
    TComboBox* combos[] = {&cmbNewerL, &cmbNewerR, &cmbEqualDate, &cmbEqualL, &cmbEqualR, &cmbSingleL, &cmbSingleR};
    return *combos[state];
}

TLabel& Tform_Sync::RuleLabel(int state) {
    TLabel* labels[] = {&lblCstm_NewerLOlderR, &lblCstm_NewerROlderL, &lblCstm_EqualDate, &lblCstm_EqualL,
                        &lblCstm_EqualR, &lblCstm_SingleL, &lblCstm_SingleR};
    return *labels[state];
}

// These three return the caller's setting where a pointer is given and the form's own copy
// otherwise. They return references, so a click changes the caller's value at once and a cancel
// doesn't bring the old one back.
int32_t& Tform_Sync::SyncWord() { return SyncForm ? *SyncForm : FOwnSync; }
int32_t& Tform_Sync::CustomWord() { return CustomSync ? *CustomSync : FOwnCustom; }
TRemoveEmpty& Tform_Sync::RemoveEmptyRef() { return RemoveEmptySettings ? *RemoveEmptySettings : FOwnRemoveEmpty; }

// An explicitly given store comes before that of the current run. The result may be null, and then
// FormCloseQuery builds no plan of its own.
TScanData* Tform_Sync::PlanStore() {
    if (Store) return Store;
    return DoRun ? DoRun->ScanData.get() : nullptr;
}

void Tform_Sync::SetBit(int32_t bit, bool on) {
    int32_t& word = SyncWord();
    word = on ? (word | bit) : (word & ~bit);
}

int Tform_Sync::CheckedMethod() const { return rbtBackupCopy.Checked() ? 2 : rbtCustom.Checked() ? 3 : 1; }

// Item 0 is "Do nothing", so item i belongs to code i - 1 in FCodes. With the codes 1 and 2
// offered, item 2 yields 2; item 0 and no selection (-1) both yield 0.
TSyncRuleCode Tform_Sync::SelectedCode(int state) const {
    const int i = const_cast<Tform_Sync*>(this)->RuleCombo(state).ItemIndex();
    const auto& codes = FCodes[static_cast<size_t>(state)];
    return i >= 1 && static_cast<size_t>(i) <= codes.size() ? codes[static_cast<size_t>(i - 1)] : 0;
}

// ---------------------------------------------------------------- setup

void Tform_Sync::Setup(int mode, int32_t pairsCount, const std::wstring& leftRoot, const std::wstring& rightRoot,
                       const TCmpStats& leftStats, const TCmpStats& rightStats) {
    (void)mode;
    LoadTexts();
    SetWindowIcon(*this, ActionIconOf(L"actSynchronize"));
    // The sides' pictures, of the icon size in use now.
    if (DialogEnv.ImageIcon) {
        imgGreen.SetIcon(DialogEnv.ImageIcon(kGreenImage));
        imgGreenCpy.SetIcon(DialogEnv.ImageIcon(kGreenImage));
        imgBlue.SetIcon(DialogEnv.ImageIcon(kBlueImage));
        imgBlueCpy.SetIcon(DialogEnv.ImageIcon(kBlueImage));
    }
    FPairs = pairsCount;
    FLeftRoot = leftRoot;
    FRightRoot = rightRoot;
    // Whatever an earlier showing queued belongs to a run that never started.
    RemoveEmptyRef().ClearFolderLists();

    // A copy taken before any control is touched. FillRuleCombos rewrites the live word further
    // down, while the custom test after it still refers to what was stored.
    const int32_t word = SyncWord();
    const TRemoveEmpty& re = RemoveEmptyRef();
    // Without the guard the first tick could run ApplyMethod while the other buttons still show
    // the previous settings, and the mixture would be written into the settings word.
    FGuard = true;
    chkConfirmOverwrites.SetChecked(word & sfConfirmOverwrites);
    chkShowSyncPreview.SetChecked(word & sfShowPreview);
    (word & sfMarksMode ? rbtMarksDependent : rbtMirrorCopyBackup).SetChecked(true);
    const int method = SyncMethodOf(word);
    (method == 2 ? rbtBackupCopy : method == 3 ? rbtCustom : rbtMirrorCopy).SetChecked(true);
    (word & sfLeftToRight ? rbtCopyLtoR : rbtCopyRtoL).SetChecked(true);
    chkRemoveEmptyL.SetChecked(re.SyncRemoveLeft);
    chkRemoveEmptyR.SetChecked(re.SyncRemoveRight);
    chkRemoveEmptyS.SetChecked(re.SyncRemoveSingle);
    chkRemoveEmptyEL.SetChecked(re.ExtRemoveLeft);
    chkRemoveEmptyER.SetChecked(re.ExtRemoveRight);
    FGuard = false;

    // The labels need their bounds before the paths are put into them. ShowMode lays out again at
    // the end, when it is known which panels are visible.
    Layout();
    const bool several = pairsCount > 1;
    for (TBKMBtnEx* b : {&btnPairsListMarks_Single, &btnPairsListMarks, &btnPairsList}) b->SetVisible(several);
    for (auto [label, root] : {std::pair{&pnlSourcePathL, &leftRoot}, std::pair{&pnlSourcePathR, &rightRoot},
                               std::pair{&lblStatisticsPathL, &leftRoot}, std::pair{&lblStatisticsPathR, &rightRoot}})
        FPathHints.ShowPath(*label, *root, pairsCount, L" ", L" w");
    FPathHints.CopyHint(lblStatisticsPathL, lbl_PathPaneL);
    FPathHints.CopyHint(lblStatisticsPathR, lbl_PathPaneR);

    auto sideText = [](TLang text, const TCmpStats& s) {
        return FormatLang(Lang(text), {FormatThousands(static_cast<uint32_t>(s.MarkedCount)),
                                       FormatInt64Thousands(static_cast<int64_t>(s.MarkedBytes))});
    };
    chkSourcePathL.SetCaption(sideText(TLang::s_Copy_LeftToRight, leftStats));
    chkSourcePathR.SetCaption(sideText(TLang::s_Copy_RightToLeft, rightStats));

    lblStatsNewerL.SetCaption(CountSizeToText(leftStats.NewerCount, leftStats.NewerBytes));
    lblStatsOlderL.SetCaption(CountSizeToText(leftStats.OlderCount, leftStats.OlderBytes));
    lblStatsSingleL.SetCaption(CountSizeToText(leftStats.SingleCount, leftStats.SingleBytes));
    lblStatsEqDateL.SetCaption(CountSizeToText(leftStats.SameTimeCount, leftStats.SameTimeBytes));
    lblStatsEqualL.SetCaption(CountSizeToText(leftStats.EqualCount, leftStats.EqualBytes));
    lblStatsNewerR.SetCaption(CountSizeToText(rightStats.NewerCount, rightStats.NewerBytes));
    lblStatsOlderR.SetCaption(CountSizeToText(rightStats.OlderCount, rightStats.OlderBytes));
    lblStatsSingleR.SetCaption(CountSizeToText(rightStats.SingleCount, rightStats.SingleBytes));
    lblStatsEqDateR.SetCaption(CountSizeToText(rightStats.SameTimeCount, rightStats.SameTimeBytes));
    lblStatsEqualR.SetCaption(CountSizeToText(rightStats.EqualCount, rightStats.EqualBytes));

    // One flag per state, in the order of RuleItems. Equal-date files are read from the left
    // statistics alone, since that state has no side of its own.
    FOccurs = {leftStats.NewerCount > 0, rightStats.NewerCount > 0, leftStats.SameTimeCount > 0,
               leftStats.EqualCount > 0, rightStats.EqualCount > 0, leftStats.SingleCount > 0,
               rightStats.SingleCount > 0};
    FillRuleCombos();
    // ApplyMethod sets the drop-downs only for the presets, so stored custom rules are put in
    // here, after FillRuleCombos has reset the lists. A code that isn't offered shows as "Do
    // nothing": a stored 2 for single left files becomes item 2 if such files exist and item 0 if
    // not.
    if (word & sfCustom) {
        const TSyncCodes stored = SyncCodesOf(static_cast<uint32_t>(CustomWord()));
        for (int s = 0; s < SyncStateCount; ++s) {
            const auto& codes = FCodes[static_cast<size_t>(s)];
            auto it = std::find(codes.begin(), codes.end(), stored[static_cast<size_t>(s)]);
            RuleCombo(s).SetItemIndex(it == codes.end() ? 0 : static_cast<int>(it - codes.begin()) + 1);
        }
    }

    // Marks decide which sides can be a source. FSingleSource is false only if both sides have
    // marked files.
    FLeftSource = leftStats.MarkedCount >= 1;
    FRightSource = rightStats.MarkedCount > 0;
    FSingleSource = !(FLeftSource && FRightSource);
    // The one-source panel borrows path, count and colour from the side that has the marks, so it
    // must come after these captions have been filled. In the other cases it is emptied, so
    // nothing remains from an earlier showing.
    if (FSingleSource && (FLeftSource || FRightSource)) {
        TLabel& path = FLeftSource ? pnlSourcePathL : pnlSourcePathR;
        pnlSourcePath.SetCaption(path.Caption());
        lblSourceInfo.SetCaption((FLeftSource ? chkSourcePathL : chkSourcePathR).Caption());
        FPathHints.CopyHint(path, pnlSourcePath);
        pnlSourcePath.SetColor(FLeftSource ? clMoneyGreen : clSkyBlue);
    } else {
        pnlSourcePath.SetCaption(L"");
        lblSourceInfo.SetCaption(L"");
        FPathHints.SetHint(pnlSourcePath, {});
        pnlSourcePath.SetColor(clBtnFace);
    }
    // Layout takes the height of the marks panel from pnlSingle's visibility, so both panels are
    // switched before ShowMode calls it.
    pnlSingle.SetVisible(FSingleSource);
    pnlBothSide.SetVisible(!FSingleSource);

    ShowMode(MarksMode());
    // Both sides start ticked at each showing. The guard holds back UpdateOkButton between the two
    // ticks; the call at the end judges the finished state.
    FGuard = true;
    chkSourcePathL.SetChecked(true);
    chkSourcePathR.SetChecked(true);
    FGuard = false;
    UpdateOkButton();
}

// Rebuilds the drop-downs together with FCodes, which have to stay parallel: texts[0] is "Do
// nothing" and has no code, so texts[i] belongs to codes[i - 1]. The final ApplyMethod puts the
// preset's choices back after the reset to item 0; it does nothing under FGuard, so the guard must
// be off by now.
void Tform_Sync::FillRuleCombos() {
    for (int s = 0; s < SyncStateCount; ++s) {
        std::vector<std::wstring> texts{Lang(TLang::c_CPT_Nothing)};
        auto& codes = FCodes[static_cast<size_t>(s)];
        codes.clear();
        // A state without files offers only "Do nothing". Its empty code list makes SelectedCode
        // return 0, so it can't enable OK.
        if (FOccurs[static_cast<size_t>(s)])
            for (const TRuleItem& item : RuleItems(s)) {
                texts.push_back(Lang(item.Text));
                codes.push_back(item.Code);
            }
        RuleCombo(s).SetItems(texts);
        RuleCombo(s).SetItemIndex(0);
    }
    ApplyMethod(CheckedMethod());
}

// Writes method and direction into the settings word and brings the rule drop-downs into line with
// them.
void Tform_Sync::ApplyMethod(int method) {
    if (FGuard) return;
    const bool preset = method == 1 || method == 2;
    for (TControl* c : std::initializer_list<TControl*>{&gbxCopyDirection, &rbtCopyLtoR, &rbtCopyRtoL, &imgGreenCpy, &imgBlueCpy})
        c->SetEnabled(preset);
    int32_t& word = SyncWord();
    // The method bits exclude each other, so all are cleared before one is set. The direction is
    // written in custom mode as well, which keeps the last choice for a return to a preset.
    word &= ~(sfMirror | sfBackup | sfCustom | sfLeftToRight);
    if (rbtCopyLtoR.Checked()) word |= sfLeftToRight;
    word |= method == 1 ? sfMirror : method == 2 ? sfBackup : sfCustom;
    if (preset) {
        // Looks up each preset code among those offered. Mirroring left to right wants 2 for
        // single right files and finds it at item 2; equal files want 0, which is in no list, and
        // so get item 0. The custom method skips this, so it starts from what the preset last
        // showed.
        const TSyncCodes codes = SyncPresetCodes(method, rbtCopyLtoR.Checked());
        for (int s = 0; s < SyncStateCount; ++s) {
            const auto& offered = FCodes[static_cast<size_t>(s)];
            auto it = std::find(offered.begin(), offered.end(), codes[static_cast<size_t>(s)]);
            RuleCombo(s).SetItemIndex(it == offered.end() ? 0 : static_cast<int>(it - offered.begin()) + 1);
        }
    }
    // Only the custom method lets the person change a rule, and only for a state that has files.
    // With a preset the drop-downs are disabled and merely show what it does.
    for (int s = 0; s < SyncStateCount; ++s) {
        const bool on = method == 3 && FOccurs[static_cast<size_t>(s)];
        RuleCombo(s).SetEnabled(on);
        RuleLabel(s).SetEnabled(on);
    }
    UpdateOkButton();
}

// OK needs something to do. In marks mode that is the one-source panel or at least one ticked
// side; in rule mode it is at least one state with a rule other than "Do nothing". If a comparison
// found nothing but equal files, a mirror selects no rule and OK is disabled.
void Tform_Sync::UpdateOkButton() {
    if (FGuard) return;
    bool ok = false;
    if (MarksMode()) {
        ok = pnlSingle.Visible() || chkSourcePathL.Checked() || chkSourcePathR.Checked();
    } else {
        for (int s = 0; s < SyncStateCount && !ok; ++s) ok = SelectedCode(s) != 0;
    }
    btnOk.SetEnabled(ok);
}

// ---------------------------------------------------------------- storing and closing

void Tform_Sync::StoreSettings() {
    // Only choices made in the custom mode are custom rules; a state this comparison does not
    // offer keeps the rule the person gave it before.
    if (rbtCustom.Checked()) {
        int32_t& custom = CustomWord();
        // Starts from the stored codes and replaces only those on offer. If single right files had
        // the rule 2 and this comparison has none, the 2 survives, although the drop-down shows
        // item 0.
        TSyncCodes codes = SyncCodesOf(static_cast<uint32_t>(custom));
        for (int s = 0; s < SyncStateCount; ++s)
            if (StateOccurs(s)) codes[static_cast<size_t>(s)] = SelectedCode(s);
        custom = static_cast<int32_t>(WithSyncCodes(static_cast<uint32_t>(custom), codes));
    }
    // The ticks count only if both sides have marks. With marks on one side the tick boxes are
    // hidden and both still ticked, so the side is taken from FLeftSource instead.
    bool left, right;
    if (FLeftSource && FRightSource) {
        left = chkSourcePathL.Checked();
        right = chkSourcePathR.Checked();
    } else {
        left = FLeftSource;
        right = !FLeftSource;
    }
    SetBit(sfLeftSource, left);
    SetBit(sfRightSource, right);
}

// Keeps the tick boxes of both modes but queues folders only by those of the mode in use.
// FormCloseQuery calls it once the plan stands, and clears the queue again if the dialog stays
// open after all.
void Tform_Sync::StoreRemoveEmpty() {
    TRemoveEmpty& re = RemoveEmptyRef();
    re.SyncRemoveLeft = chkRemoveEmptyL.Checked();
    re.SyncRemoveRight = chkRemoveEmptyR.Checked();
    re.SyncRemoveSingle = chkRemoveEmptyS.Checked();
    re.ExtRemoveLeft = chkRemoveEmptyEL.Checked();
    re.ExtRemoveRight = chkRemoveEmptyER.Checked();
    re.AfterSync = 1;
    // Emptied first, so that a second OK after a refused preview doesn't queue the same folders
    // twice.
    re.ClearFolderLists();
    // With a single source the one tick box stands for the marked side: if only the right side has
    // marks, left stays false and right becomes true.
    bool left = false, right = false;
    if (!MarksMode()) {
        left = re.ExtRemoveLeft;
        right = re.ExtRemoveRight;
    } else if (!FSingleSource) {
        left = re.SyncRemoveLeft;
        right = re.SyncRemoveRight;
    } else if (re.SyncRemoveSingle) {
        left = FLeftSource;
        right = !FLeftSource;
    }
    auto queue = [&](const std::wstring& l, const std::wstring& r) {
        if (left) re.AddSyncFolder(l);
        if (right) re.AddSyncFolder(r);
    };
    // With a scan set, the folders of each pair are queued and null entries are skipped. Otherwise
    // the two roots from Setup stand for the only pair.
    if (ScanSet) {
        for (int32_t i = 0; i < ScanSet->PairCount(); ++i)
            if (const TDirPairItem* p = ScanSet->GetPair(i)) queue(p->LeftFull, p->RightFull);
    } else {
        queue(FLeftRoot, FRightRoot);
    }
    if (DirPatterns)
        for (const std::wstring& pattern : *DirPatterns) re.AddFolder(pattern);
}

// Without a store the peak is given as 0. The code is appended to the title, so code 8 ends it in
// "8d".
void Tform_Sync::ShowMemoryBox(DWORD code) {
    const TScanData* store = PlanStore();
    ShowMessageBox(Handle(), OutOfMemoryText(code, store ? store->MemoryPeak : 0),
                   Lang(TLang::v120_UnableAllocate) + L" " + std::to_wstring(code) + L"d", MB_OK | MB_ICONWARNING);
}

// Does the work of OK in a fixed order: settings, plan, folder queue, preview. The dialog closes
// only if each step that applies succeeds; otherwise canClose becomes false and the folder lists
// are empty again.
void Tform_Sync::FormCloseQuery(bool& canClose) {
    TRemoveEmpty& re = RemoveEmptyRef();
    if (ModalResult() != mrOk) {
        re.ClearFolderLists();
        return;
    }
    // The plan is made from the settings word and the custom word, so rules and source sides must
    // be stored before it is built.
    StoreSettings();
    DWORD code = 0;
    // A caller's PrepareSyncList replaces the plan built here. If there is neither a callback nor
    // a store, the code stays 0 and closing goes on.
    if (PrepareSyncList) {
        code = PrepareSyncList();
    } else if (TScanData* store = PlanStore()) {
        code = BuildSyncPlan(*store, SyncWord(), CustomWord());
    }
    if (code) {
        re.ClearFolderLists();
        ShowMemoryBox(code);
        canClose = false;
        return;
    }
    // Comes after the plan, so a failed plan leaves the remove-empty options as they were.
    StoreRemoveEmpty();
    if (!(SyncWord() & sfShowPreview)) return;
    // A preview set for this form comes before the program's shared one. If neither exists, the
    // dialog closes as if none had been asked for.
    Tform_SyncPreview* preview = Preview ? Preview : form_SyncPreview;
    if (!preview) return;
    code = preview->Prepare(FPairs, FLeftRoot, FRightRoot);
    if (code) {
        re.ClearFolderLists();
        ShowMemoryBox(code);
        canClose = false;
        return;
    }
    if (preview->ShowModal() != mrOk) {
        // Back to the dialog; the run has not started, so nothing stays queued for it.
        re.ClearFolderLists();
        canClose = false;
    }
}

// ---------------------------------------------------------------- modes and layout

void Tform_Sync::ShowMode(bool marks) {
    // Visibility comes first because Layout adds only the height of the visible panel.
    pnlMarksDependentControls.SetVisible(marks);
    pnlMirorCopyBackupControls.SetVisible(!marks);
    SetHelpContext(marks ? kHelpMarks : kHelpExtended);
    Layout();
    // The two modes differ in height, so a window already on screen is centred again for its new
    // size.
    if (Showing()) CenterOnMainMonitor(Handle());
}

void Tform_Sync::DoShow() {
    ApplyDialogFont(*this);
    // A LogsInUse callback decides if there is one, then the run's two log settings, of which one
    // is enough. With neither source the note says that logs are stored.
    bool logs = true;
    if (LogsInUse) logs = LogsInUse();
    else if (DoRun) logs = DoRun->LogFullSettings.Use || DoRun->LogErrorSettings.Use;
    lblLogSettings.SetCaption(Lang(logs ? TLang::v120_LogStored : TLang::v120_LogNotStored));
    lblLogSettings.SetLink(true);
    SetActiveControl(MarksMode() ? static_cast<TControl*>(&rbtMarksDependent) : &rbtMirrorCopyBackup);
    TForm::DoShow();
}

// Places everything from measured text, so it has to run again after a change of font, language,
// captions or visible panels. The variable y runs down the form and moves on only past panels that
// are shown; the hidden one still gets its bounds.
void Tform_Sync::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty");
    const int bh = ButtonHeightFor(font);
    const int box = line + 4;  // a check box or radio button row
    auto tw = [&](const std::wstring& t) { return TextWidthIn(font, t); };
    auto bw = [&](const TBKMBtnEx& b) { return std::max(75, tw(b.Caption()) + 24); };
    const int margin = 8, gx = 10;

    // Wide enough for the longest rule text in a full-width drop-down.
    int longest = 0;
    // Rules for states that this comparison lacks are measured too, so the rule texts ask for the
    // same width whatever was found.
    for (int s = 0; s < SyncStateCount; ++s)
        for (const TRuleItem& item : RuleItems(s)) longest = std::max(longest, tw(Lang(item.Text)));
    // And for the options and the log note in the right half of the top row.
    int option = 0;
    for (const std::wstring& t : {Lang(TLang::v120_LogStored), Lang(TLang::v120_LogNotStored),
                                  chkConfirmOverwrites.Caption(), chkShowSyncPreview.Caption(),
                                  rbtMirrorCopyBackup.Caption(), chkRemoveEmptyEL.Caption()})
        option = std::max(option, tw(t) + 24);
    // The last term makes each half of the top row wide enough for the longest option: with option
    // = 300 it gives 640, inner becomes 624 and half (624 - 8) / 2 = 308.
    int width = std::max({560, longest + 2 * gx + 2 * margin + 40, tw(chkSourcePathL.Caption()) + 120,
                          tw(chkSourcePathR.Caption()) + 120, 2 * (option + 8) + 2 * margin + 8});
    const int inner = width - 2 * margin, gw = inner - 2 * gx;
    int y = margin;

    // Mode and the options beside it.
    const int half = (inner - 8) / 2;
    const int modeHeight = line + 8 + 2 * (box + 4) + 4;
    pnlModesAndChecks.SetBounds(margin, y, inner, modeHeight);
    gbxSynchronizationMode.SetBounds(0, 0, half, modeHeight);
    rbtMarksDependent.SetBounds(gx, line + 6, half - 2 * gx, box);
    rbtMirrorCopyBackup.SetBounds(gx, line + 6 + box + 4, half - 2 * gx, box);
    pnlChkHolder.SetBounds(half + 8, 0, inner - half - 8, modeHeight);
    const int cw = inner - half - 8;
    chkConfirmOverwrites.SetBounds(4, line / 2 + 4, cw - 4, box);
    chkShowSyncPreview.SetBounds(4, line / 2 + 4 + box + 2, cw - 4, box);
    lblLogSettings.SetBounds(4, line / 2 + 4 + 2 * (box + 2) + 2, cw - 4, line);
    y += modeHeight + 6;

    // Marks mode: one source, or both sides to tick.
    const int pairsW = std::max({bw(btnPairsList), bw(btnPairsListMarks), bw(btnPairsListMarks_Single)});
    const int pathH = line + 4;
    {
        const int pathW = gw - 20;
        const int singleH = line + 8 + line + 4 + pathH + 4 + box + 4 + bh + 8;
        pnlSingle.SetBounds(0, 0, inner, singleH);
        gbxOneSource.SetBounds(0, 0, inner, singleH);
        int sy = line + 6;
        lblSourceInfo.SetBounds(gx, sy, gw, line);
        sy += line + 4;
        pnlSourcePath.SetBounds(gx + 20, sy, pathW, pathH);
        sy += pathH + 4;
        chkRemoveEmptyS.SetBounds(gx + 20, sy, pathW, box);
        btnPairsListMarks_Single.SetBounds(inner - gx - pairsW, singleH - bh - 8, pairsW, bh);

        // One side is a tick box, its path and the remove-empty box. With a line of 16 pixels that
        // is 20 + 2 + 20 + 2 + 20 = 64, and the two sides with the 10 between them take 138.
        const int sideH = box + 2 + pathH + 2 + box;
        const int bothH = line + 8 + 2 * sideH + 10 + bh + 8;
        pnlBothSide.SetBounds(0, 0, inner, bothH);
        gbxDoubleSource.SetBounds(0, 0, inner, bothH);
        int by = line + 6;
        for (auto [img, chk, path, rem] : {std::tuple{&imgGreen, &chkSourcePathL, &pnlSourcePathL, &chkRemoveEmptyL},
                                           std::tuple{&imgBlue, &chkSourcePathR, &pnlSourcePathR, &chkRemoveEmptyR}}) {
            img->SetBounds(gx, by + (box - 16) / 2, 16, 16);
            chk->SetBounds(gx + 20, by, gw - 20, box);
            path->SetBounds(gx + 20, by + box + 2, pathW, pathH);
            rem->SetBounds(gx + 20, by + box + 2 + pathH + 2, pathW, box);
            by += sideH + 10;
        }
        btnPairsListMarks.SetBounds(inner - gx - pairsW, bothH - bh - 8, pairsW, bh);
        // Both variants lie at the top of the same panel; only the visible one sets its height.
        const int marksH = pnlSingle.Visible() ? singleH : bothH;
        pnlMarksDependentControls.SetBounds(margin, y, inner, marksH);
        if (pnlMarksDependentControls.Visible()) y += marksH + 6;
    }

    // Rule mode: the statistics of both sides, then the method and the rule per state.
    {
        TLabel* captions[] = {&lblInfo_Newer, &lblInfo_Older, &lblInfo_Single, &lblInfo_EqualDate, &lblInfo_Equal};
        TLabel* lefts[] = {&lblStatsNewerL, &lblStatsOlderL, &lblStatsSingleL, &lblStatsEqDateL, &lblStatsEqualL};
        TLabel* rights[] = {&lblStatsNewerR, &lblStatsOlderR, &lblStatsSingleR, &lblStatsEqDateR, &lblStatsEqualR};
        int capW = 0;
        for (TLabel* c : captions) capW = std::max(capW, tw(c->Caption()));
        capW += 12;
        const int paneW = std::max(tw(lbl_PathPaneL.Caption()), tw(lbl_PathPaneR.Caption()));
        const int valW = (gw - capW) / 2;
        int sy = line + 6;
        // The paths give way to the list button only while it is shown, which is when there are
        // several pairs.
        const int pathRoom = gw - paneW - 4 - (btnPairsList.Visible() ? pairsW + 8 : 0);
        lbl_PathPaneL.SetBounds(gx, sy, paneW, line);
        lblStatisticsPathL.SetBounds(gx + paneW + 4, sy, pathRoom, line);
        btnPairsList.SetBounds(inner - gx - pairsW, sy, pairsW, bh);
        sy += line + 4;
        lbl_PathPaneR.SetBounds(gx, sy, paneW, line);
        lblStatisticsPathR.SetBounds(gx + paneW + 4, sy, pathRoom, line);
        // The list button starts beside the first path and may reach below the second one. The
        // larger value keeps the table clear of it: with lines of 16 and a button of 25 pixels the
        // paths decide, 66 against 51.
        sy = std::max(sy + line + 8, line + 6 + bh + 4);
        lblInfo_LeftPane.SetBounds(gx + capW, sy, valW, line);
        lblInfo_RightPane.SetBounds(gx + capW + valW, sy, valW, line);
        sy += line + 4;
        // The three arrays are parallel, so each row gets its caption, left value and right value
        // from the same index.
        for (int i = 0; i < 5; ++i) {
            captions[i]->SetBounds(gx, sy, capW, line);
            lefts[i]->SetBounds(gx + capW, sy, valW - 4, line);
            rights[i]->SetBounds(gx + capW + valW, sy, valW - 4, line);
            sy += line + 3;
        }
        sy += 4;
        const int halfW = gw / 2;
        chkRemoveEmptyEL.SetBounds(gx, sy, halfW - 4, box);
        chkRemoveEmptyER.SetBounds(gx + halfW, sy, gw - halfW, box);
        const int statsH = sy + box + 8;
        gbxStatistics.SetBounds(0, 0, inner, statsH);

        // Counts anew from the top of the method group, whose height isn't known until the last
        // rule row has been placed.
        int my = line + 6;
        const int methodH = line + 8 + 3 * (box + 2) + 4;
        const int mw = (gw - 8) / 2;
        gbxMethod.SetBounds(gx, my, mw, methodH);
        int ry = line + 6;
        for (TRadioButton* r : {&rbtMirrorCopy, &rbtBackupCopy, &rbtCustom}) {
            r->SetBounds(gx, ry, mw - 2 * gx, box);
            ry += box + 2;
        }
        gbxCopyDirection.SetBounds(gx + mw + 8, my, gw - mw - 8, methodH);
        ry = line + 6;
        for (auto [img, r] : {std::pair{&imgGreenCpy, &rbtCopyLtoR}, std::pair{&imgBlueCpy, &rbtCopyRtoL}}) {
            img->SetBounds(gx, ry + (box - 16) / 2, 16, 16);
            r->SetBounds(gx + 20, ry, gw - mw - 8 - 2 * gx - 20, box);
            ry += box + 6;
        }
        my += methodH + 8;
        // An existing window tells the real height of its closed box; before that an estimate from
        // the text height has to do.
        const int comboH = std::max(cmbNewerL.HandleAllocated() ? cmbNewerL.BoxHeight() : 0, line + 10);
        const int rowH = line + 2 + comboH + 6;
        // These three states offer five rules each and get a full row; the equal and single states
        // follow in pairs, left beside right. That makes five rows, each of 50 pixels with a line
        // of 16 and a box of 26.
        for (int s : {ssNewerL, ssNewerR, ssEqualDate}) {
            RuleLabel(s).SetBounds(gx, my, gw, line);
            RuleCombo(s).SetBounds(gx, my + line + 2, gw, comboH);
            my += rowH;
        }
        const int cellW = (gw - 8) / 2;
        for (auto [l, r] : {std::pair{ssEqualL, ssEqualR}, std::pair{ssSingleL, ssSingleR}}) {
            RuleLabel(l).SetBounds(gx, my, cellW, line);
            RuleCombo(l).SetBounds(gx, my + line + 2, cellW, comboH);
            RuleLabel(r).SetBounds(gx + cellW + 8, my, cellW, line);
            RuleCombo(r).SetBounds(gx + cellW + 8, my + line + 2, cellW, comboH);
            my += rowH;
        }
        const int methodGroupH = my + 4;
        gbxSyncMethod.SetBounds(0, statsH + 6, inner, methodGroupH);
        const int extH = statsH + 6 + methodGroupH;
        pnlMirorCopyBackupControls.SetBounds(margin, y, inner, extH);
        if (pnlMirorCopyBackupControls.Visible()) y += extH + 6;
    }

    // Each step adds a gap of 6, also after the last button, so bx - 6 is the true width of the
    // row. Three buttons of 75 give 243 - 6 = 237, which starts at 161 in a window 560 wide.
    int bx = 0;
    for (TBKMBtnEx* b : {&btnOk, &btnCancel, &btnHelp}) {
        b->SetBounds(bx, 0, bw(*b), bh);
        bx += bw(*b) + 6;
    }
    y += 4;
    pnlButtons.SetBounds((width - (bx - 6)) / 2, y, bx - 6, bh);
    SetClientSize(width, y + bh + margin);
}
