// The Synchronize dialog: how a synchronisation runs. By the marks of the comparison table, from
// one or both sides, or by rules per file state (mirror copy and backup copy in either direction,
// or a custom choice per state); whether overwrites are confirmed, whether the plan is previewed,
// and whether empty folders are removed afterwards. OK stores the settings, has the main window
// build the plan, shows the preview when asked and queues the folders to clean; nothing stays
// queued when the dialog does not close with OK.
//
//   form_Sync->Setup(1, pairs, leftRoot, rightRoot, leftStats, rightStats);
//   if (form_Sync->ShowModal() == mrOk) ... start the run on the plan
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_unit_PathHints.h"
#include "engine/ZANT_class_RemoveEmpty.h"
#include "engine/ZANT_unit_CmpList.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TScanSet;

// Bits of SyncFormContainer.
enum : int32_t {
    sfConfirmOverwrites = 0x01,
    sfShowPreview = 0x02,
    sfMarksMode = 0x04,  // clear: by rules
    sfMirror = 0x08,
    sfBackup = 0x10,
    sfCustom = 0x20,
    sfLeftToRight = 0x40,  // clear: right to left
    sfLeftSource = 0x80,   // a marks run copies from the left
    sfRightSource = 0x100,  // ... and from the right
};

// The seven file states, in the order of their fields in CustomSyncContainer.
enum TSyncState : int {
    ssNewerL, ssNewerR, ssEqualDate, ssEqualL, ssEqualR, ssSingleL, ssSingleR, SyncStateCount
};
using TSyncCodes = std::array<TSyncRuleCode, SyncStateCount>;

// The codes of a preset: method 1 mirror copy, 2 backup copy; all 0 for anything else.
TSyncCodes SyncPresetCodes(int method, bool leftToRight);
TSyncCodes SyncCodesOf(uint32_t customSync);
// The word with the seven fields replaced; other bits kept.
uint32_t WithSyncCodes(uint32_t customSync, const TSyncCodes& codes);
// The method of the settings word: 1 mirror copy, 2 backup copy (before the others), 3 custom.
int SyncMethodOf(int32_t syncForm);
// The seven rules a plan of the extended mode follows: the preset's codes in its direction, or
// the custom rules.
TSyncCodes SyncRuleCodes(int32_t syncForm, int32_t customSync);
// Builds the store's plan as the settings words say: by the marks of the allowed sides, or by
// the seven rules. 0 or the Windows error code of the build.
DWORD BuildSyncPlan(TScanData& store, int32_t syncForm, int32_t customSync);

class Tform_SyncPreview;

class Tform_Sync : public TForm {
public:
    Tform_Sync();

    // ---- bound by the program at start; each has a default of the dialog's own
    int32_t* SyncForm = nullptr;    // SyncFormContainer
    int32_t* CustomSync = nullptr;  // CustomSyncContainer
    TRemoveEmpty* RemoveEmptySettings = nullptr;
    const TScanSet* ScanSet = nullptr;                     // whose roots are cleaned
    const std::vector<std::wstring>* DirPatterns = nullptr;  // the folder exclude patterns
    // Builds the plan (the main window's PrepareSyncList); null: BuildSyncPlan on Store.
    std::function<DWORD()> PrepareSyncList;
    // The store of the plan; null: DoRun's.
    TScanData* Store = nullptr;
    // The preview; null: form_SyncPreview.
    Tform_SyncPreview* Preview = nullptr;
    // Whether an operation log is written; null: DoRun's log settings.
    std::function<bool()> LogsInUse;
    // Called whenever the dialog closes.
    std::function<void()> OnClosed;
    // Opens the list of compared pairs; null: the pairs window.
    std::function<void(int32_t pairs)> ShowPairsList;

    // mode 1: a synchronisation of the compared pairs.
    void Setup(int mode, int32_t pairsCount, const std::wstring& leftRoot, const std::wstring& rightRoot,
               const TCmpStats& leftStats, const TCmpStats& rightStats);
    // 1 mirror copy, 2 backup copy, 3 custom.
    void ApplyMethod(int method);
    void FillRuleCombos();
    void UpdateOkButton();
    void StoreSettings();
    void StoreRemoveEmpty();
    void LoadTexts();

    int32_t& SyncWord();
    int32_t& CustomWord();
    TRemoveEmpty& RemoveEmptyRef();
    TScanData* PlanStore();
    // The code of the item chosen in a state's drop-down.
    TSyncRuleCode SelectedCode(int state) const;
    // The codes its drop-down offers after "Do nothing".
    const std::vector<TSyncRuleCode>& OfferedCodes(int state) const { return FCodes[static_cast<size_t>(state)]; }
    bool StateOccurs(int state) const { return FOccurs[static_cast<size_t>(state)]; }
    bool MarksMode() const { return rbtMarksDependent.Checked(); }
    bool LeftSource() const { return FLeftSource; }
    bool RightSource() const { return FRightSource; }
    bool SingleSource() const { return FSingleSource; }
    // The hint of a path label; empty when the path is shown whole.
    std::wstring HintOf(const TControl& label) const { return FPathHints.HintOf(label); }

    // ---- controls
    TPanel pnlModesAndChecks{this};
    TGroupBox gbxSynchronizationMode{&pnlModesAndChecks};
    TRadioButton rbtMarksDependent{&gbxSynchronizationMode};
    TRadioButton rbtMirrorCopyBackup{&gbxSynchronizationMode};
    TPanel pnlChkHolder{&pnlModesAndChecks};
    TCheckBox chkConfirmOverwrites{&pnlChkHolder};
    TCheckBox chkShowSyncPreview{&pnlChkHolder};
    TLinkLabel lblLogSettings{&pnlChkHolder};

    TPanel pnlMarksDependentControls{this};
    TPanel pnlSingle{&pnlMarksDependentControls};
    TGroupBox gbxOneSource{&pnlSingle};
    TLabel lblSourceInfo{&gbxOneSource};
    TLabel pnlSourcePath{&gbxOneSource};
    TBKMBtnEx btnPairsListMarks_Single{&gbxOneSource};
    TCheckBox chkRemoveEmptyS{&gbxOneSource};
    TPanel pnlBothSide{&pnlMarksDependentControls};
    TGroupBox gbxDoubleSource{&pnlBothSide};
    TImage imgGreen{&gbxDoubleSource};
    TCheckBox chkSourcePathL{&gbxDoubleSource};
    TLabel pnlSourcePathL{&gbxDoubleSource};
    TCheckBox chkRemoveEmptyL{&gbxDoubleSource};
    TImage imgBlue{&gbxDoubleSource};
    TCheckBox chkSourcePathR{&gbxDoubleSource};
    TLabel pnlSourcePathR{&gbxDoubleSource};
    TCheckBox chkRemoveEmptyR{&gbxDoubleSource};
    TBKMBtnEx btnPairsListMarks{&gbxDoubleSource};

    TPanel pnlMirorCopyBackupControls{this};
    TGroupBox gbxStatistics{&pnlMirorCopyBackupControls};
    TLabel lbl_PathPaneL{&gbxStatistics};
    TLabel lblStatisticsPathL{&gbxStatistics};
    TLabel lbl_PathPaneR{&gbxStatistics};
    TLabel lblStatisticsPathR{&gbxStatistics};
    TLabel lblInfo_LeftPane{&gbxStatistics};
    TLabel lblInfo_RightPane{&gbxStatistics};
    TLabel lblInfo_Newer{&gbxStatistics};
    TLabel lblInfo_Older{&gbxStatistics};
    TLabel lblInfo_Single{&gbxStatistics};
    TLabel lblInfo_EqualDate{&gbxStatistics};
    TLabel lblInfo_Equal{&gbxStatistics};
    TLabel lblStatsNewerL{&gbxStatistics}, lblStatsOlderL{&gbxStatistics}, lblStatsSingleL{&gbxStatistics},
        lblStatsEqDateL{&gbxStatistics}, lblStatsEqualL{&gbxStatistics};
    TLabel lblStatsNewerR{&gbxStatistics}, lblStatsOlderR{&gbxStatistics}, lblStatsSingleR{&gbxStatistics},
        lblStatsEqDateR{&gbxStatistics}, lblStatsEqualR{&gbxStatistics};
    TCheckBox chkRemoveEmptyEL{&gbxStatistics};
    TCheckBox chkRemoveEmptyER{&gbxStatistics};
    TBKMBtnEx btnPairsList{&gbxStatistics};
    TGroupBox gbxSyncMethod{&pnlMirorCopyBackupControls};
    TGroupBox gbxMethod{&gbxSyncMethod};
    TRadioButton rbtMirrorCopy{&gbxMethod};
    TRadioButton rbtBackupCopy{&gbxMethod};
    TRadioButton rbtCustom{&gbxMethod};
    TGroupBox gbxCopyDirection{&gbxSyncMethod};
    TImage imgGreenCpy{&gbxCopyDirection};
    TRadioButton rbtCopyLtoR{&gbxCopyDirection};
    TImage imgBlueCpy{&gbxCopyDirection};
    TRadioButton rbtCopyRtoL{&gbxCopyDirection};
    TLabel lblCstm_NewerLOlderR{&gbxSyncMethod};
    TComboBox cmbNewerL{&gbxSyncMethod};
    TLabel lblCstm_NewerROlderL{&gbxSyncMethod};
    TComboBox cmbNewerR{&gbxSyncMethod};
    TLabel lblCstm_EqualDate{&gbxSyncMethod};
    TComboBox cmbEqualDate{&gbxSyncMethod};
    TLabel lblCstm_EqualL{&gbxSyncMethod};
    TComboBox cmbEqualL{&gbxSyncMethod};
    TLabel lblCstm_EqualR{&gbxSyncMethod};
    TComboBox cmbEqualR{&gbxSyncMethod};
    TLabel lblCstm_SingleL{&gbxSyncMethod};
    TComboBox cmbSingleL{&gbxSyncMethod};
    TLabel lblCstm_SingleR{&gbxSyncMethod};
    TComboBox cmbSingleR{&gbxSyncMethod};

    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

    // The drop-down and the label of a state.
    TComboBox& RuleCombo(int state);
    TLabel& RuleLabel(int state);

protected:
    void DoShow() override;

private:
    void Layout();
    void ShowMode(bool marks);
    int CheckedMethod() const;
    void SetBit(int32_t bit, bool on);
    void FormCloseQuery(bool& canClose);
    void ShowMemoryBox(DWORD code);

    bool FGuard = false;
    int32_t FPairs = 0;
    std::wstring FLeftRoot, FRightRoot;
    std::array<bool, SyncStateCount> FOccurs{};
    std::array<std::vector<TSyncRuleCode>, SyncStateCount> FCodes;
    bool FLeftSource = false, FRightSource = false, FSingleSource = true;
    TPathHints FPathHints;
    int32_t FOwnSync = 79, FOwnCustom = 0;
    TRemoveEmpty FOwnRemoveEmpty;
};

extern TFormRef<Tform_Sync> form_Sync;
// Made once at start, in its place of the program's creation order.
Tform_Sync* CreateForm_Sync();
