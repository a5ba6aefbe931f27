// The list of the folder pairs of the current comparison: one row per pair with its left folder,
// a subfolder mark and its right folder. The synchronisation, preview, Copy To and change
// attributes dialogs open it when several pairs were compared.
#pragma once

#include "controls/BKM_DGrid.h"
#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Hint.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>

class TScanSet;

class Tform_ComparedPairs : public TForm {
public:
    Tform_ComparedPairs();
    ~Tform_ComparedPairs() override;

    // The pairs shown; set by the application at start.
    const TScanSet* ScanSet = nullptr;

    // Takes the number of compared pairs and prepares the grid; the caller then shows the window.
    void ShowPairs(int32_t count);
    // What a cell shows: a header, a shortened path, or empty.
    std::wstring CellText(int col, int row);
    // The middle column of a data row shows the image of this main-window action: that of the
    // compare with subfolders for a pair with them, that of the trees for one without.
    std::wstring SubfolderAction(int row) const;
    // The hint now shown over the grid; empty when none.
    const std::wstring& Hint() const { return FHint.Text(); }
    void LoadTexts();

    TPanel pnlSGcontrols{this};
    TBKM_BaseGrid sgPairs{&pnlSGcontrols};
    TPanel pnlButtons{this};
    TPanel pnlHolder{&pnlButtons};
    TBKMBtnEx btnOk{&pnlHolder};
    TBKMBtnEx btnHelp{&pnlHolder};

protected:
    void DoShow() override;

private:
    void Layout();
    void DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state);
    void GridMouseMove(int x, int y);
    const TFont& SideFont(int col) const { return col == 0 ? FLeftFont : FRightFont; }
    std::wstring FullPath(int col, int row) const;
    // Of the grid images; 16 x 16 without them.
    SIZE ImageSize() const;
    void ShowHint(const std::wstring& text);

    int32_t FCount = 0;
    TFont FLeftFont, FRightFont;
    int FHintCol = -1, FHintRow = -1;
    TControlHint FHint;
};

extern TFormRef<Tform_ComparedPairs> form_ComparedPairs;
Tform_ComparedPairs* CreateForm_ComparedPairs();
// Shows the list for that many pairs modally (nothing before the window is made).
void ShowComparedPairsList(int32_t count);
