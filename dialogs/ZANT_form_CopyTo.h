// The Copy files dialog: where and how the selected files of the comparison table are copied. The
// destination (typed, browsed or taken from its history), which sides, whether the folder
// structure is kept and what happens to a file that exists. A destination that is one of the
// compared folders or lies inside one is refused: the copy would copy its own copies again.
//
//   form_CopyTo->History = &CopyToHistory;
//   form_CopyTo->Setup(single, pairs, leftStats, rightStats, leftRoot, rightRoot, roots);
//   if (form_CopyTo->ShowModal() == mrOk)
//       DoRun->StartCopyTo(..., form_CopyTo->Destination, ..., form_CopyTo->CopyFlags, form_CopyTo->OverwriteMode);
#pragma once

#include "base/BKM_unit_Functions.h"
#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_unit_PathHints.h"
#include "dialogs/ZANT_unit_SourcePanels.h"
#include "engine/ZANT_unit_CmpList.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

// The folder of `roots` that `destination` is or lies inside, as given; empty when it lies outside
// them all. Both are compared as full paths with environment references expanded, whatever their
// letter case, short names, trailing backslash or long-path prefix; folders that exist are also
// compared where they really are, so a link into a root counts as the root.
std::wstring CopyDestinationRoot(const std::wstring& destination, const std::vector<std::wstring>& roots);

class Tform_CopyTo : public TForm {
public:
    Tform_CopyTo();

    // The caller's history of destinations (not owned): shown on every showing and given back
    // through lbxCopyHistory. At most HistoryCount entries are shown.
    std::vector<std::wstring>* History = nullptr;
    int32_t HistoryCount = 20;
    // leftStats and rightStats: their selected counts and bytes are shown. roots: every compared
    // root of every pair, left before right (empty: the two given ones).
    void Setup(bool singleSource, int32_t pairsCount, const TCmpStats& leftStats, const TCmpStats& rightStats,
               const std::wstring& leftRoot, const std::wstring& rightRoot,
               std::vector<std::wstring> roots = {});
    // Whether the destination exists, or was created on the user's word.
    bool CheckDestination();
    void LoadTexts();
    // The full entry shown over the history item under the mouse when the list shortens it.
    std::wstring HistoryHint() const { return FHints.HintOf(lbxCopyHistory); }

    // Results, read after mrOk.
    std::wstring Destination;  // expanded, one trailing backslash
    uint32_t CopyFlags = 0;    // 16, plus 1 from the left, 2 from the right, 4 with the structure
    int32_t OverwriteMode = 4;

    TSourcePanels Source{this};
    TGroupBox gbxControls{this};
    TEdit edtDestination{&gbxControls};
    TBKMBtnEx btnBrowse{&gbxControls};
    TLabel lblHistory{&gbxControls};
    TBKMListBox lbxCopyHistory{&gbxControls};
    TBKMBtnEx btnSetPath{&gbxControls};
    TBKMBtnEx btnRemove{&gbxControls};
    TBKMBtnEx btnClear{&gbxControls};
    TGroupBox gbxRequestOperation{this};
    TRadioButton rbtOverwrite{&gbxRequestOperation};
    TRadioButton rbtSkip{&gbxRequestOperation};
    TRadioButton rbtAutorename{&gbxRequestOperation};
    TRadioButton rbtAsk{&gbxRequestOperation};
    TCheckBox chkWithStructure{this};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};


protected:
    void DoShow() override;

private:
    void Layout();
    void UpdateOk();
    void UpdateHistoryButtons();
    void SelectHistoryOf(const std::wstring& path);
    void Browse();
    void RemoveItem();
    void ClearHistory();
    void DrawHistoryItem(int index, HDC dc, const RECT& rect, UINT state);
    // The item as the list shows it in its width, measured by width.
    std::wstring HistoryItemShown(int index, const TTextWidthFunc& width);
    void HintHistoryItem(int x, int y);
    bool CloseWithOk();
    // A destination inside a root that files are copied from is refused with a message; true when
    // it is outside them.
    bool DestinationOutsideRoots(const std::wstring& folder);

    std::vector<std::wstring> FRoots;
    TPathHints FHints;
    int FHintedRow = -1;
};

extern TFormRef<Tform_CopyTo> form_CopyTo;
// Made once at start, in its place of the program's creation order.
Tform_CopyTo* CreateForm_CopyTo();
