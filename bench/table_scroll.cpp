// Paging through the whole comparison table of the main window (PgDn to its last row, each page
// painted) against painting the same number of pages of a plain draw grid of the same size.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Grids.h"

#include "bench/BenchSupport.h"
#include "bench/StoreGen.h"

#include <cstdio>
#include <memory>

namespace {

// Its cells hold a short "row:column" text on a plain ground, so a page costs little beyond the
// grid's own work.
class TPlainGridForm : public TForm {
public:
    TPlainGridForm(int rows, int cols, int rowHeight, int width, int height) {
        SetClientSize(width, height);
        grid.SetAlign(TAlign::alClient);
        grid.SetColCount(cols);
        grid.SetFixedCols(0);
        grid.SetDefaultColWidth(width / cols);
        grid.SetDefaultRowHeight(rowHeight);
        grid.SetRowCount(rows);
        grid.SetOptions(goFixedHorzLine | goFixedVertLine | goHorzLine | goVertLine | goRowSelect);
        grid.OnDrawCell = [](HDC dc, int col, int row, const RECT& rect, TGridDrawState state) {
            wchar_t text[32];
            int n = swprintf_s(text, L"%d:%d", row, col);
            SetBkColor(dc, (state & gdSelected) ? RGB(0x31, 0x6A, 0xC5) : RGB(0xFF, 0xFF, 0xFF));
            // ETO_OPAQUE fills the whole cell with the background colour in the same call that
            // draws the text, so no separate fill is needed.
            ExtTextOutW(dc, rect.left + 2, rect.top + 1, ETO_OPAQUE | ETO_CLIPPED, &rect, text,
                        static_cast<UINT>(n), nullptr);
        };
        Handle();
    }
    TDrawGrid grid{this};
};

// WM_PRINTCLIENT is sent, not posted, and draws into the given DC, so the page has been painted
// when this returns, even though the windows are not shown.
void Paint(TControl& grid, HDC target) {
    SendMessageW(grid.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target), PRF_CLIENT);
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    OleInitialize(nullptr);
    StartingUp = true;
    auto form = std::make_unique<Tform_Main>();
    SetMainForm(form.get());
    form->FormCreate();
    SetWindowPos(form->Handle(), nullptr, 0, 0, 1000, 800, SWP_NOZORDER | SWP_NOACTIVATE);
    form->actShowCompare->Execute();
    ScanSet->Clear();
    ScanSet->Pairs.AddPair(L"C:\\Left\\", L"D:\\Right\\", 1);
    // About 200,000 rows: pairs of both sides and single files, with their folder rows.
    if (!StoreGen::FillStore(*DoRun->ScanData, quick ? 40000 : 360000)) {
        std::fprintf(stderr, "table_scroll: the store could not be filled\n");
        return 1;
    }
    form->BuildCompareView(*DoRun->ScanData);
    form->FillCompareTable();
    TBKM_DGrid& table = *form->SG1;
    const int rows = table.RowCount();
    const int width = table.ClientWidth(), height = table.ClientHeight();
    TPlainGridForm plain(rows, table.ColCount(), table.DefaultRowHeight(), width, height);

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);

    // Set by pageTable and read by pagePlain, so the table has to be paged first.
    int pages = 0;
    auto pageTable = [&] {
        table.SetCursorRow(1);
        table.SetTopRow(1);
        pages = 0;
        // The end of the loop depends on the key moving the cursor: the last row has index rows -
        // 1.
        while (table.CursorRow() < rows - 1) {
            SendMessageW(table.Handle(), WM_KEYDOWN, VK_NEXT, 0);
            Paint(table, mem);
            ++pages;
        }
    };
    auto pagePlain = [&] {
        const int step = std::max(1, plain.grid.VisibleRowCount());
        plain.grid.SetTopRow(1);
        for (int i = 0; i < pages; ++i) {
            // The remainder keeps the top row between 1 and rows - step. With 1001 rows and a step
            // of 40 the divisor is 961: page 24 starts at row 961, and page 25 wraps to 1 + 1000 %
            // 961 = 40.
            plain.grid.SetTopRow(1 + (i * step) % std::max(1, rows - step));
            Paint(plain.grid, mem);
        }
    };
    pageTable();  // warm both; counts the pages
    pagePlain();
    PrintFigure("table_scroll_ratio", MedianRatio(pageTable, pagePlain, quick ? 3 : 5));
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    // The main window has to go while OLE is still initialised.
    form.reset();
    OleUninitialize();
    return 0;
}
