// Painting a full window of an owner-drawn grid must not depend on the number of rows: a grid of a
// million rows against one of a thousand, both scrolled to their middle, same window, same cells.
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Grids.h"

#include "bench/BenchSupport.h"

#include <string>

namespace {

class TGridForm : public TForm {
public:
    explicit TGridForm(int rows) {
        SetClientSize(1000, 800);
        grid.SetAlign(TAlign::alClient);
        grid.SetColCount(11);
        grid.SetFixedCols(0);
        grid.SetDefaultColWidth(88);
        grid.SetDefaultRowHeight(17);
        grid.SetRowCount(rows);
        grid.SetOptions(goFixedHorzLine | goFixedVertLine | goHorzLine | goRowSelect);
        grid.OnDrawCell = [](HDC dc, int col, int row, const RECT& rect, TGridDrawState state) {
            wchar_t text[32];
            int n = swprintf_s(text, L"%d:%d", row, col);
            SetBkColor(dc, (state & gdSelected) ? RGB(0x31, 0x6A, 0xC5) : RGB(0xFF, 0xFF, 0xFF));
            ExtTextOutW(dc, rect.left + 2, rect.top + 1, ETO_OPAQUE | ETO_CLIPPED, &rect, text,
                        static_cast<UINT>(n), nullptr);
        };
        Handle();
        grid.SetTopRow(rows / 2);
        grid.SetRow(rows / 2 + 3);
    }
    // Paints the whole client area into a memory picture, as WM_PAINT would into the window.
    void PaintOnce(HDC target) { SendMessageW(grid.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target), 0); }
    TDrawGrid grid{this};
};

}  // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    const int reps = quick ? 5 : 11, paintsPerRep = quick ? 5 : 20;
    TGridForm big(1000000), small(1000);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 1000, 800);
    HGDIOBJ old = SelectObject(mem, bmp);
    auto paint = [&](TGridForm& f) {
        return [&] {
            for (int i = 0; i < paintsPerRep; ++i) f.PaintOnce(mem);
        };
    };
    paint(big)();
    paint(small)();  // warm both
    PrintFigure("grid_paint_rows_ratio", MedianRatio(paint(big), paint(small), reps));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return 0;
}
