// Painting of the comparison table and the navigator: the cell texts, the header with its sort
// marker, the folder bars, the mark images, the fonts that tell equal values from differing ones,
// the navigator's list and tree forms and its jumps into the table.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_form_Main_TableText.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"

#include <algorithm>

namespace {

// Paints the comparison table and the navigator, two owner-drawn grids that show the current run's
// ScanData. InitCompareTable builds the mark images and hooks the grids' events; from then on each
// cell paint reads the store afresh. SG1DrawCell chooses between the empty note, header, folder
// bar, mark and file text, and SG2DrawCell between the navigator's list and tree forms. The text
// methods shorten paths to the measured width, and keys or clicks in the navigator move the
// table's cursor and selection. The store can be absent, so the paint handlers test for null
// before they draw.
TScanData* TableStore() { return DoRun ? DoRun->ScanData.get() : nullptr; }

// Folders whose contents could not be read are written in this colour.
constexpr TColor kUnreadColor = 0x0000B0;

// Recolours the stock DC brush for each call, so there is no brush to create or delete per cell.
void Fill(HDC dc, const RECT& r, TColor color) {
    SetDCBrushColor(dc, ColorToRGB(color));
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Draws the text clipped to r and opaque on the background colour set in dc; x is where it starts,
// textHeight the height of "Ty" in the selected font.
void DrawCellText(HDC dc, const RECT& r, int x, const std::wstring& text, int textHeight) {
    // Centres by the font's height and not the text's own, so all cells of a row share one line: a
    // cell 20 high with text 14 high starts 3 below its top.
    const int y = r.top + (r.bottom - r.top - textHeight) / 2;
    ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

// The font stays selected in dc for the next cell; nothing here puts the former one back.
void SelectFont(HDC dc, const TFont& font, TColor color) {
    // Selecting a font costs more than drawing a cell's text; neighbouring cells share theirs.
    if (GetCurrentObject(dc, OBJ_FONT) != font.Handle()) SelectObject(dc, font.Handle());
    SetTextColor(dc, ColorToRGB(color));
}

// The mark images, one square each: no action, left to right, right to left, equal, equal
// content, no action with equal content, no action with different content, unknown, none.
void DrawMarkImage(HDC dc, int index, int x0, int size) {
    const int s = size;
    // Turns fractions of the square into pixels, cut down to whole ones. Only x gets an offset,
    // because the images lie side by side from the top of the strip: at size 16 with x0 32,
    // pt(0.55, 0.18) is (40, 2).
    auto pt = [&](double fx, double fy) { return POINT{x0 + static_cast<int>(fx * s), static_cast<int>(fy * s)}; };
    auto polygon = [&](std::initializer_list<POINT> pts, COLORREF color) {
        HBRUSH b = CreateSolidBrush(color);
        // The outline has the fill's colour; with the default pen each shape would get a black
        // border.
        HPEN p = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
        std::vector<POINT> v(pts);
        Polygon(dc, v.data(), static_cast<int>(v.size()));
        // GDI does not delete an object that is still selected, so the old brush and pen go back
        // first.
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(b);
        DeleteObject(p);
    };
    auto bar = [&](double fy, double fx0, double fx1, COLORREF color) {
        // fy is the bar's upper edge, not its middle. The thickness is 2 at size 16 and 4 at size
        // 32, and at least one pixel at tiny sizes.
        const int t = std::max(1, s / 8);
        const POINT a = pt(fx0, fy);
        const POINT b = pt(fx1, fy);
        RECT r{a.x, a.y, b.x, a.y + t};
        HBRUSH br = CreateSolidBrush(color);
        FillRect(dc, &r, br);
        DeleteObject(br);
    };
    const COLORREF green = RGB(0x2E, 0x8B, 0x22), navy = RGB(0x1F, 0x3F, 0x9F), grey = RGB(0x80, 0x80, 0x80),
                   dark = RGB(0x30, 0x30, 0x30), red = RGB(0xC8, 0x20, 0x20);
    switch (index) {
        case 0:  // no action: a small square dot
            bar(0.44, 0.40, 0.60, grey);
            bar(0.50, 0.40, 0.60, grey);
            break;
        case 1:  // left to right
            polygon({pt(0.10, 0.38), pt(0.55, 0.38), pt(0.55, 0.18), pt(0.92, 0.50), pt(0.55, 0.82), pt(0.55, 0.62),
                     pt(0.10, 0.62)},
                    green);
            break;
        case 2:  // right to left
            polygon({pt(0.90, 0.38), pt(0.45, 0.38), pt(0.45, 0.18), pt(0.08, 0.50), pt(0.45, 0.82), pt(0.45, 0.62),
                     pt(0.90, 0.62)},
                    navy);
            break;
        case 3:  // equal
            bar(0.34, 0.18, 0.82, dark);
            bar(0.58, 0.18, 0.82, dark);
            break;
        case 4:  // equal content: three bars
        case 5:  // no action, equal content
            bar(0.24, 0.18, 0.82, index == 4 ? green : grey);
            bar(0.46, 0.18, 0.82, index == 4 ? green : grey);
            bar(0.68, 0.18, 0.82, index == 4 ? green : grey);
            break;
        case 6:  // no action, different content: crossed equal sign
            bar(0.34, 0.18, 0.82, red);
            bar(0.58, 0.18, 0.82, red);
            // Drawn after the bars, so that the slash lies across both.
            polygon({pt(0.58, 0.14), pt(0.68, 0.14), pt(0.42, 0.86), pt(0.32, 0.86)}, red);
            break;
        case 7:  // unknown: a question mark of blocks
            bar(0.18, 0.32, 0.68, grey);
            bar(0.18, 0.60, 0.70, grey);
            bar(0.30, 0.60, 0.70, grey);
            bar(0.42, 0.45, 0.70, grey);
            bar(0.54, 0.45, 0.56, grey);
            bar(0.74, 0.45, 0.56, grey);
            break;
        default:  // 8: no mark
            break;
    }
}

// The mark images drawn once on a background into an opaque strip, then copied: drawing from the
// image list with its alpha for every row is slow. A few strips are kept, one per list and
// background (window, and the two selection colours).
void DrawMarkOn(HDC dc, const TImageList& images, int index, COLORREF back, int x, int y) {
    // One prepared strip. It owns Dc and Bitmap; Old is the bitmap the DC was created with, needed
    // to release them. A null Dc marks a free place.
    struct TStrip {
        HIMAGELIST List = nullptr;
        COLORREF Back = 0;
        HDC Dc = nullptr;
        HBITMAP Bitmap = nullptr;
        HGDIOBJ Old = nullptr;
    };
    // Shared by all calls and without a lock, so painting has to stay on one thread.
    static TStrip strips[4];
    static int next = 0;
    TStrip* found = nullptr;
    for (TStrip& s : strips)
        if (s.Dc && s.List == images.Handle() && s.Back == back) found = &s;
    if (!found) {
        // No strip fits, so the places are reused in turn: a fifth combination of list and
        // background replaces the one made first.
        TStrip& s = strips[next];
        next = (next + 1) % 4;
        if (s.Dc) {
            // The bitmap must be out of its DC before it can be deleted.
            SelectObject(s.Dc, s.Old);
            DeleteObject(s.Bitmap);
            DeleteDC(s.Dc);
        }
        const int w = images.Width() * images.Count(), h = images.Height();
        s.Dc = CreateCompatibleDC(dc);
        // A bitmap cannot have a zero side, so an empty image list still gets one pixel.
        s.Bitmap = CreateDib32(std::max(1, w), std::max(1, h), nullptr);
        s.Old = SelectObject(s.Dc, s.Bitmap);
        RECT all{0, 0, w, h};
        // The background goes in before the images, because their transparent pixels have to show
        // it once the strip is copied without alpha.
        SetDCBrushColor(s.Dc, back);
        FillRect(s.Dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        for (int i = 0; i < images.Count(); ++i) images.Draw(s.Dc, i, i * images.Width(), 0);
        s.List = images.Handle();
        s.Back = back;
        found = &s;
    }
    // Tested after the lookup, so an index outside the list may build a strip but copies nothing
    // from it.
    if (index < 0 || index >= images.Count()) return;
    BitBlt(dc, x, y, images.Width(), images.Height(), found->Dc, index * images.Width(), 0, SRCCOPY);
}

// Draws all marks side by side with plain GDI, then gives each pixel its alpha by hand and cuts
// the strip into the image list. If the bitmap cannot be made, the list stays as it was, and
// InitTableImages will try again on its next call.
void MakeMarkImages(TImageList& list, int size) {
    // Must match the indexes DrawMarkImage knows, 0 to 8; the last stays blank on purpose, for
    // rows without a mark.
    constexpr int kCount = 9;
    uint32_t* pixels = nullptr;
    HBITMAP bmp = CreateDib32(size * kCount, size, &pixels);
    if (!bmp || !pixels) return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, size * kCount, size};
    // White is the key for transparency in the loop below, so no mark may be drawn in pure white.
    // Other colours get full alpha, which GDI itself does not write: the green 0x2E8B22 becomes
    // 0xFF2E8B22.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int i = 0; i < kCount; ++i) DrawMarkImage(dc, i, i * size, size);
    // GDI may still hold drawing calls back in its batch; the loop below reads the bitmap's memory
    // directly and would miss them.
    GdiFlush();
    SelectObject(dc, old);
    DeleteDC(dc);
    // What was drawn is opaque, the white ground transparent.
    for (int i = 0; i < size * kCount * size; ++i)
        pixels[i] = (pixels[i] & 0xFFFFFF) == 0xFFFFFF ? 0 : (pixels[i] | 0xFF000000u);
    TPicture strip;
    strip.Assign(bmp, size * kCount, size, true);
    list.Create(size, size);
    list.AddStrip(strip);
}

}  // namespace

// A list that already has a handle is kept, so repeated calls cost nothing.
void Tform_Main::InitTableImages() {
    if (!SGImages16.Handle()) MakeMarkImages(SGImages16, 16);
    if (!SGImages32.Handle()) MakeMarkImages(SGImages32, 32);
}

// Hooks both grids up to this form. The handlers hold the bare this pointer, so the grids may not
// fire them once the form is gone.
void Tform_Main::InitCompareTable() {
    InitTableImages();
    SG1->SetDefaultDrawing(false);
    // Every cell sets its own font, colours and background mode (SG1DrawCell).
    SG1->SetOwnerSetsCellState(true);
    SG2->SetDefaultDrawing(false);
    SG1->OnDrawCell = [this](HDC dc, int col, int row, const RECT& r, TGridDrawState s) { SG1DrawCell(dc, col, row, r, s); };
    SG2->OnDrawCell = [this](HDC dc, int col, int row, const RECT& r, TGridDrawState s) { SG2DrawCell(dc, col, row, r, s); };
    SG1->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) { SG1MouseUp(b, s, x, y); };
    SG2->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) { SG2MouseUp(b, s, x, y); };
    // The navigator moves its own cursor first and then hands the key on.
    SG2->OnKeyDown = [this](WORD& key, TShiftState s) { SG2KeyUp(key, s); };
    pnlSG.OnResize = [this] { pnlSGResize(); };
    InitColumnKinds();
    SetTableScrollBars(false);
    LayoutCompareTable();
    SG1->Invalidate();
}

// ---------------------------------------------------------------- cell texts

std::wstring Tform_Main::GetCellText(int col, int row) {
    const int kind = ColumnKindOf(col);
    if (row == 0) {
        switch (kind) {
            case colNameL:
            case colNameR: return Lang(TLang::SGcolumn_Name);
            case colExtL:
            case colExtR: return Lang(TLang::SGcolumn_Ext);
            case colSizeL:
            case colSizeR: return Lang(TLang::SGcolumn_Size);
            case colDateL:
            case colDateR: return Lang(TLang::SGcolumn_Date);
            case colAttrL:
            case colAttrR: return Lang(TLang::SGcolumn_Attr);
            case colM: return Lang(TLang::SGcolumn_M);
            default: return L"???";
        }
    }
    TScanData* store = TableStore();
    // The mark column has a header text but no cell text, since SG1DrawCell paints an image there.
    // An empty store still has a visible row, whose note is drawn elsewhere.
    if (kind < 0 || kind == colM || !store || store->RowCount() == 0) return {};
    if (store->IsFolderRow(row)) return L"???";
    const bool left = kind < colM;
    if (!store->RowHasFile(row, left)) return {};
    // Right-hand kinds are mapped onto the left-hand ones by their distance from colNameR, so both
    // groups must keep the same order in the enumeration.
    switch (left ? kind : kind - colNameR) {
        case colNameL: return StripFileExt(DisplayCase(store->GetRowFileName(row, left)));
        case colExtL: return ExtractExtNoDot(DisplayCase(store->GetRowFileName(row, left)));
        case colSizeL: return FormatInt64Thousands(static_cast<int64_t>(store->GetRowFileSize(row, left)));
        case colDateL: return FileTimeCellText(store->GetRowFileTime(row, left));
        case colAttrL: {
            const uint32_t a = store->GetRowFileAttr(row, left);
            // Starts with all four letters and strikes out those whose bit is missing: archive and
            // read-only alone give "a-r-". The order of bits below must follow the letters.
            std::wstring t = L"ahrs";
            const uint32_t bits[] = {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY,
                                     FILE_ATTRIBUTE_SYSTEM};
            for (size_t i = 0; i < 4; ++i)
                if (!(a & bits[i])) t[i] = L'-';
            return t;
        }
        default: return {};
    }
}

// ---------------------------------------------------------------- the table

void Tform_Main::SG1DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState) {
    TScanData* store = TableStore();
    // The grid can ask for paint before the table is set up or before a run exists; nothing may be
    // read from the store then.
    if (!TableReady || !store || row >= SG1->RowCount()) return;
    const int kind = ColumnKindOf(col);
    const bool focused = SG1->HasFocus();
    SetBkMode(dc, OPAQUE);

    if (store->RowCount() == 0 && row == 1) {
        // Each cell of the row draws the whole note across the client width, so it stays complete
        // whichever cell is repainted. The extra height covers the grid line below.
        RECT r{0, rect.top, SG1->ClientWidth(), rect.bottom + SG1->GridLineWidth()};
        Fill(dc, r, clWindow);
        SelectFont(dc, MenuFont, MenuFont.Color());
        SetBkColor(dc, ColorToRGB(clWindow));
        const std::wstring text = Lang(TLang::SG1_noItem);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }

    if (row == 0) {
        // Size and date swap places between header order and sort order: a TableSort.Column of 3
        // marks the size headers, 2 the date headers.
        static constexpr int32_t kSortOf[] = {0, 1, 3, 2};  // name, ext, size, date by header offset
        const int base = kind >= colNameR ? kind - colNameR : kind;
        // The tests before the lookup keep the index within kSortOf: unknown columns, the mark
        // column and the attributes, at offset 4, have no entry. The sort column is shown on both
        // sides, since left and right headers share the same base.
        const bool pressed = kind >= 0 && kind != colM && base <= 3 && kSortOf[base] == TableSort.Column;
        RECT r = rect;
        const TColor back = pressed ? SysColor(COLOR_3DLIGHT) : clBtnFace;
        Fill(dc, r, back);
        DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_SOFT);
        InflateRect(&r, -2, -2);
        SelectFont(dc, BoldMenuFont, clBtnText);
        SetBkColor(dc, ColorToRGB(back));
        const std::wstring text = GetCellText(col, 0);
        int x = r.left + 2;
        if (kind == colM) {
            SIZE s{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
            x = r.left + (r.right - r.left - s.cx) / 2;
        } else if (pressed) {
            // Leaves room for the arrow, which is copied in at the left after the text, because
            // the opaque text would paint over it.
            x += SortArrowWidth - 2;
        }
        DrawCellText(dc, r, x, text, TableTextHeight(BoldMenuFont));
        if (pressed) {
            HBITMAP arrow = SortArrowBitmaps[TableSort.Ascending ? 0 : 1];
            BITMAP bm{};
            // Without a usable bitmap the header still shows its sunken edge, just no arrow.
            if (arrow && GetObjectW(arrow, sizeof bm, &bm)) {
                HDC src = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(src, arrow);
                BitBlt(dc, r.left + 1, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, src, 0,
                       0, SRCCOPY);
                SelectObject(src, old);
                DeleteDC(src);
            }
        }
        return;
    }

    // Returns before the cursor's focus frame, so a folder bar is drawn without one.
    if (store->IsFolderRow(row)) {
        DrawFolderBar(dc, row, rect);
        return;
    }

    const bool selected = store->GetRowSelected(row);
    if (kind == colM) {
        const TColor back = !selected ? clWindow : focused ? SysColor(COLOR_ACTIVECAPTION) : clInactiveCaption;
        Fill(dc, rect, back);
        // Indexed by the row's mark: 0 takes the blank image 8, and 1 to 7 take images 0 to 6, so
        // mark 3 shows image 2, the arrow from right to left. A mark of 8 or more gets the
        // question mark.
        static constexpr int kImageOfMark[] = {8, 0, 1, 2, 3, 4, 5, 6};
        const uint8_t mark = store->GetRowMark(row);
        const int image = mark < 8 ? kImageOfMark[mark] : 7;
        TImageList& images = TableImages();
        // In a row of unusual height the image is placed as in a normal one, near the top: with a
        // default height of 18 and an image of 16 it starts 1 below the row's top, however tall
        // the row is.
        const int height = SG1->RowHeight(row) != SG1->DefaultRowHeight() ? SG1->DefaultRowHeight() : rect.bottom - rect.top;
        DrawMarkOn(dc, images, image, ColorToRGB(back), rect.left + (rect.right - rect.left - images.Width()) / 2,
                   rect.top + (height - images.Height()) / 2);
    } else if (kind >= 0) {
        const bool left = kind < colM;
        const int base = left ? kind : kind - colNameR;
        const uint16_t flags = store->GetRowFlags(row);
        bool equal = false;
        // Flags of 0 mean that nothing was found equal, so every column keeps its side's font.
        // With any flag set, name and extension count as equal, and the other columns each look at
        // their own bit.
        if (flags != 0) {
            switch (base) {
                case colNameL:
                case colExtL: equal = true; break;
                case colSizeL: equal = (flags & cfSameSize) != 0; break;
                // A time that matches only under cfTime2s counts as equal just while bit 0x08 of
                // ComparisonRules is set.
                case colDateL: equal = (flags & cfSameTime) || ((flags & cfTime2s) && (ComparisonRules & 0x08)); break;
                case colAttrL: equal = (flags & cfSameAttr) != 0; break;
                default: break;
            }
        }
        const TFont& font = equal ? MenuFont : left ? LeftColumnsFont : RightColumnsFont;
        TColor text = font.Color(), back = clWindow;
        // Selection replaces the colours but not the font, so a difference can still show through
        // the font in a selected row.
        if (selected) {
            text = focused ? FocusTextColor : clInactiveCaptionText;
            back = focused ? FocusBackColor : clInactiveCaption;
        }
        SelectFont(dc, font, text);
        SetBkColor(dc, ColorToRGB(back));
        const std::wstring cell = GetCellText(col, row);
        int x = rect.left + 2;
        // Sizes are aligned to the right. One wider than its cell starts left of it and is clipped
        // there, so the last digits stay visible.
        if (base == colSizeL) {
            SIZE s{};
            GetTextExtentPoint32W(dc, cell.c_str(), static_cast<int>(cell.size()), &s);
            x = rect.right - 2 - s.cx;
        }
        DrawCellText(dc, rect, x, cell, TableTextHeight(font));
    }
    if (row == SG1->CursorRow()) {
        // DrawFocusRect inverts through a pattern that takes up the DC's colours; black on white
        // keeps the frame the same over each cell, whatever colours the text has left behind.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &rect);
    }
}

void Tform_Main::DrawFolderBar(HDC dc, int row, const RECT& rect) {
    TScanData* store = TableStore();
    // The bar spans the whole row; every cell draws all of it, so a cell repainted alone keeps it whole.
    const int line = (SG1->Options() & goVertLine) ? SG1->GridLineWidth() : 0;
    // Starts one line short because the last column's line does not belong to the bar: three
    // columns of 100 with lines of 1 give 302.
    int right = -line;
    for (int c = SG1->LeftCol(); c < SG1->ColCount(); ++c) right += SG1->ColWidth(c) + line;
    // Reaches one pixel over the row above and below, and ends at the last column or the client
    // edge, whichever comes first.
    RECT bar{0, rect.top - 1, std::min(SG1->ClientWidth(), std::max(0, right)), rect.bottom + 1};
    DrawFrameControl(dc, &bar, DFC_BUTTON, DFCS_BUTTONPUSH);
    SetBkMode(dc, TRANSPARENT);

    const int side = store->GetRowFolderSide(row);
    const uint8_t unread = store->GetRowUnreadSides(row);
    const TFont &both = BoldMenuFont, &leftFont = BoldLeftColumnsFont, &rightFont = BoldRightColumnsFont;
    auto draw = [&](const RECT& part, const TFont& font, int which) {
        const bool several = ScanSet && ScanSet->PairCount() > 1;
        // Bit 1 stands for the left folder and bit 2 for the right one. With several pairs each
        // half is coloured by its own bit; with a single pair the one shared text turns red if
        // either side was unreadable.
        const bool partUnread = several ? (unread & (which == 0 ? 1 : 2)) != 0 : unread != 0;
        SelectFont(dc, font, partUnread ? kUnreadColor : font.Color());
        const std::wstring text = FolderBarText(row, which, part.right - part.left - 4, DCTextWidth(dc));
        SIZE s{};
        // Measured on fixed letters, so that all bars set their text at the same height whatever
        // the folder is called.
        GetTextExtentPoint32W(dc, L"Ty", 2, &s);
        RECT box{part.left + 2, part.top + 2, part.right - 2, part.bottom - 2};
        // Drawn without ETO_OPAQUE, as a filled background would wipe out the button face beneath
        // the text.
        ExtTextOutW(dc, part.left + 4, part.top + (part.bottom - part.top - s.cy) / 2 - 1, ETO_CLIPPED, &box,
                    text.c_str(), static_cast<UINT>(text.size()), nullptr);
    };
    if (!ScanSet || ScanSet->PairCount() <= 1) {
        draw(bar, side == 1 ? leftFont : side == 2 ? rightFont : both, 0);
        return;
    }
    // Several pairs: the left folder left of the mark column, the right one right of it, each in
    // its side's font unless the folder is on both sides.
    const RECT m = SG1->CellRect(ColumnIndexes[colM], row);
    // The mark column has no rectangle while it is scrolled out of view; the bar is then split in
    // the middle, with no gap between the halves.
    const int split = IsRectEmpty(&m) ? bar.right / 2 : m.left;
    const int splitRight = IsRectEmpty(&m) ? split : m.right;
    draw(RECT{bar.left, bar.top, split, bar.bottom}, side == 0 ? both : leftFont, 0);
    draw(RECT{splitRight, bar.top, bar.right, bar.bottom}, side == 0 ? both : rightFont, 1);
}

// Gives the text of one half of a folder bar, 0 for the left and 1 for the right, shortened to
// room with the caller's measure. With a single pair the bar is one piece: part 0 carries the
// relative path and part 1 is empty.
std::wstring Tform_Main::FolderBarText(int row, int part, int room, const TTextWidthFunc& width) {
    TScanData* store = TableStore();
    if (!store || !store->IsFolderRow(row)) return {};
    const uint8_t unread = store->GetRowUnreadSides(row);
    if (!ScanSet || ScanSet->PairCount() <= 1) {
        if (part != 0) return {};
        const std::wstring note = UnreadNote(unread, true);
        // In a room of 200 a note of 60 leaves the path 140, while a note of 150 leaves it 100 and
        // the end of the line is clipped when drawn.
        return ShortenPathSmart(store->GetRowRelPath(row), width, std::max(room / 2, room - width(note))) + note;
    }
    const bool left = part == 0;
    const int side = store->GetRowFolderSide(row);
    // The path gives way to the note, down to half the room.
    const std::wstring note = UnreadNote(unread & (left ? 1 : 2), false);
    room = std::max(room / 2, room - width(note));
    // A side without the folder shows where it would be: its root and the relative folder in brackets.
    if (side == (left ? 2 : 1)) {
        const TDirPairItem* pair = ScanSet->GetPair(store->GetRowPairIndex(row));
        const std::wstring root = pair ? (left ? pair->LeftFull : pair->RightFull) : std::wstring();
        return ShortenPathPair(root, store->GetRowRelPath(row), width, room) + note;
    }
    return ShortenPathSmart(store->GetRowDirFullPath(row, left), width, room) + note;
}

// Empty when neither side bit is set, so callers can measure and append the result without a test.
// With bySide the note says which side could not be read, for texts that stand for both folders at
// once.
std::wstring Tform_Main::UnreadNote(uint8_t sides, bool bySide) {
    if (!(sides & 3)) return {};
    const TLang text = !bySide ? TLang::s_UnreadHere
                       : (sides & 3) == 3 ? TLang::s_UnreadBoth
                       : (sides & 1)      ? TLang::s_UnreadLeft
                                          : TLang::s_UnreadRight;
    return L"  (" + Lang(text) + L")";
}

// ---------------------------------------------------------------- the navigator

std::wstring Tform_Main::FormatPairCaption(int row, int width) {
    TScanData* store = TableStore();
    const TDirPairItem* pair = store && ScanSet ? ScanSet->GetPair(store->GetTreePairIndex(row)) : nullptr;
    if (!pair) return {};
    TTextMeasure m(MenuFont);
    const TTextWidthFunc w = DCTextWidth(m.Dc());
    const std::wstring join = L" <-> ";
    const int half = (width - m.Width(join)) / 2;
    std::wstring left = pair->LeftFull, right = pair->RightFull;
    const int lw = m.Width(left), rw = m.Width(right);
    // A path shorter than half passes its spare width on to the other. With a width of 300 and a
    // join of 40 each half is 130; a left path of 100 stays whole and a right one of 200 is
    // shortened to 160. Only when both are too long does each get exactly half.
    if (lw >= half && rw >= half) {
        left = ShortenPathSmart(left, w, half);
        right = ShortenPathSmart(right, w, half);
    } else if (lw >= half) {
        left = ShortenPathSmart(left, w, 2 * half - rw);
    } else if (rw >= half) {
        right = ShortenPathSmart(right, w, 2 * half - lw);
    }
    return left + join + right;
}

std::wstring Tform_Main::GetNavigatorRowText(int row, int width) {
    TScanData* store = TableStore();
    if (!store || store->TreeRowCount() == 0) return Lang(TLang::SG_NA);
    TTextMeasure m(SG2->Font());
    const TTextWidthFunc w = DCTextWidth(m.Dc());
    const std::wstring rel = store->GetTreeRelPath(row);
    // The note gives way to the folder's name when the navigator is narrow; the hint has both.
    const std::wstring note = UnreadNote(store->GetTreeUnreadSides(row), true);
    width = std::max(width / 2, width - m.Width(note));
    // One pair needs no caption with its paths, so its top row is named by a fixed text. With
    // several pairs the row with an empty relative path is the pair itself, and its folders are
    // set in by two blanks, whose width is taken off the room.
    if (!ScanSet || ScanSet->PairCount() <= 1)
        return (store->IsTreeTopRow(row) ? Lang(TLang::SG_HomeDir) : ShortenPathSmart(rel, w, width)) + note;
    if (rel.empty()) return FormatPairCaption(row, width) + note;
    return L"  " + ShortenPathSmart(rel, w, width - m.Width(L"  ")) + note;
}

std::wstring Tform_Main::GetNavigatorFolder() {
    TScanData* store = TableStore();
    const int row = SG2->Row();
    // The navigator shows a row even when it has no folders, so its row number is checked against
    // the store before it is used as an index.
    if (!store || row < 0 || row >= store->TreeRowCount()) return {};
    return ExtractLastDirName(store->GetDirFullPath(store->lstNavigator[static_cast<uint32_t>(row)].Dir));
}

// Gives the caption of a navigator cell and sets textLeft to where it starts; textLeft is valid
// even when the text is empty. Bit 0x20 of MiscCheckContainer chooses the tree form, and without
// it the row is plain list text at the cell's left edge.
std::wstring Tform_Main::NavigatorCellText(int row, const RECT& rect, int& textLeft) {
    TScanData* store = TableStore();
    textLeft = rect.left + 2;
    if (!store) return {};
    if (!(MiscCheckContainer & 0x20)) return GetNavigatorRowText(row, rect.right - 2 * rect.left - 4);
    const bool subRows = store->HasSubfolderRows != 0;
    // Subfolder rows push the levels up by one, yet their top rows stay at the left edge: tree
    // level 0 starts at 2 and level 1 at 26. Without them level 0 starts at 2 and level 1 at 14.
    // SG2DrawCell computes its lines from the same level.
    const int level = store->GetTreeLevel(row) + (subRows ? 1 : 0);
    if (!(level == 1 && subRows)) textLeft = level * 12 + rect.left + 2;
    const std::wstring note = UnreadNote(store->GetTreeUnreadSides(row), true);
    if (ScanSet && ScanSet->PairCount() > 1 && store->GetTreeRelPath(row).empty())
        return FormatPairCaption(row, rect.right - 2 * textLeft - TTextMeasure(MenuFont).Width(note)) + note;
    if (store->IsTreeTopRow(row)) return Lang(TLang::SG_HomeDir) + note;
    return store->GetTreeCaption(row) + note;
}

void Tform_Main::SG2DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state) {
    TScanData* store = TableStore();
    if (!TableReady || !store) return;
    SetBkMode(dc, OPAQUE);
    const int count = store->TreeRowCount();
    if (count == 0) {
        // An empty navigator still has row 0, which carries the note; further rows stay as the
        // grid left them.
        if (row != 0) return;
        Fill(dc, rect, clWindow);
        // The note once, in the first column: centred in the sliver of the second one it would
        // leave a stray piece of its middle at the right edge.
        if (col != 0) return;
        SelectFont(dc, MenuFont, MenuFont.Color());
        SetBkColor(dc, ColorToRGB(clWindow));
        RECT r = rect;
        const std::wstring text = Lang(TLang::SG2_noItem);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    if (row >= count) return;
    const int side = store->GetTreeFolderSide(row);
    const TFont& font = side == 1 ? LeftColumnsFont : side == 2 ? RightColumnsFont : MenuFont;
    const bool current = row == SG2->Row(), focused = SG2->HasFocus();
    // The unread colour gives way to the selection's colours on the current row, where red could
    // be hard to read on the focus background.
    TColor text = store->GetTreeUnreadSides(row) ? kUnreadColor : font.Color(), back = (state & gdFixed) ? clBtnFace : clWindow, pen = MenuFont.Color();
    if (current) {
        text = focused ? FocusTextColor : clInactiveCaptionText;
        back = focused ? FocusBackColor : clInactiveCaption;
        pen = text;
    }
    Fill(dc, rect, back);
    SelectFont(dc, font, text);
    SetBkColor(dc, ColorToRGB(back));

    int x = rect.left + 2;
    const std::wstring caption = NavigatorCellText(row, rect, x);
    // Top rows of a tree with subfolder rows stand at the left edge and have no room for branch
    // lines.
    if ((MiscCheckContainer & 0x20) && !(store->HasSubfolderRows && store->GetTreeLevel(row) == 0)) {
        const int level = store->GetTreeLevel(row) + (store->HasSubfolderRows ? 1 : 0);
        HPEN p = CreatePen(PS_SOLID, 1, ColorToRGB(pen));
        HGDIOBJ old = SelectObject(dc, p);
        const int mid = (rect.top + rect.bottom) / 2;
        // Level 2 puts the upright line at 15 and runs the branch from there towards 23, just
        // before the text at 26.
        const int lx = rect.left + level * 12 - 9;
        MoveToEx(dc, lx, rect.top, nullptr);
        // The last child's line ends at its branch; one with a sibling after it runs on to the row
        // below.
        LineTo(dc, lx, store->GetTreeNextSibling(row) < 0 ? mid : rect.bottom);
        MoveToEx(dc, lx, mid, nullptr);
        LineTo(dc, rect.left + level * 12 - 1, mid);
        // The lines of the ancestors that still have siblings below this row.
        int32_t a = store->lstNavigator[static_cast<uint32_t>(row)].ParentRow;
        // Climbs from parent to parent, b counting the steps. Each ancestor's line lies 12 further
        // left: from level 3 the parent's is at 15, the place where the parent drew its own at
        // level 2.
        for (int b = 0; a >= 0 && a < count; ++b) {
            const TCmpTreeItem& item = store->lstNavigator[static_cast<uint32_t>(a)];
            if (item.ParentRow >= 0 && item.NextSibling > row) {
                const int ax = rect.left + level * 12 - (b + 1) * 12 - 9;
                MoveToEx(dc, ax, rect.top, nullptr);
                LineTo(dc, ax, rect.bottom);
            }
            // A parent has to stand above its child; a row number that does not fall would keep
            // this loop from ending.
            if (item.ParentRow >= a) break;
            a = item.ParentRow;
        }
        // The pen must be out of the DC before it is deleted, or it would leak with every painted
        // row.
        SelectObject(dc, old);
        DeleteObject(p);
    }
    // Begins at the text and not at the cell's edge, because the opaque text background would
    // otherwise cover the tree lines just drawn.
    RECT r{x, rect.top, rect.right, rect.bottom};
    DrawCellText(dc, r, x, caption, TableTextHeight(font));
    if (current) {
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &rect);
    }
}

// Moves the table to the folder under the navigator's cursor and tells whether the table's cursor
// row has changed. It adds the new row to the selection; dropping the other rows is left to
// SelectJumpedRow, which callers run afterwards.
bool Tform_Main::JumpToNavigatorRow() {
    TScanData* store = TableStore();
    // The jump selects rows in the store: not while a job reads or writes it.
    if (!store || StoreBusy() || store->TreeRowCount() == 0 || SG1->RowCount() < 2) return false;
    const int nav = SG2->Row();
    if (nav < 0 || nav >= store->TreeRowCount()) return false;
    const int before = SG1->CursorRow();
    int row = 1, top = 1;
    // The top row of a sole pair stands for the whole comparison, so it leads to the very start of
    // the table.
    if (!(store->IsTreeTopRow(nav) && ScanSet && ScanSet->PairCount() == 1)) {
        // The folder's first file row, with its header bar just above it at the top.
        row = std::clamp(store->GetTreeFirstRow(nav), 1, SG1->RowCount() - 1);
        // A first file row of 40 puts row 39 at the top. Row 0 is the header, so the result is
        // held at 1 or more.
        top = std::max(1, row - 1);
    }
    SG1->SetCursorRow(row);
    SG1->SetAnchorRow(row);
    store->SetRowSelected(row, true);
    SG1->SetTopRow(top);
    SG1->SetRow(row);
    SG1->Invalidate();
    return row != before;
}

// Narrows the selection to the row the jump ended on and brings the status up to date. It tests
// the store and a running job again itself, because SG2KeyUp calls it even when the jump was
// refused.
void Tform_Main::SelectJumpedRow() {
    TScanData* store = TableStore();
    if (!store || StoreBusy()) return;
    const int row = SG1->CursorRow();
    store->SetSelectedOutside(row, row, false);
    SG1->Invalidate();
    UpdateSelectionStatus();
}

void Tform_Main::SG2KeyUp(WORD& key, TShiftState) {
    switch (key) {
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_UP:
        case VK_DOWN:
            // Unlike a click, a key narrows the selection even if the table's row has stayed the
            // same, so the result is not looked at. Other keys leave the table alone.
            JumpToNavigatorRow();
            SelectJumpedRow();
            break;
        default: break;
    }
}

void Tform_Main::SG2MouseUp(TMouseButton, TShiftState, int, int) {
    // A click on the row already shown changes no selection.
    if (JumpToNavigatorRow()) SelectJumpedRow();
}

// Folder bars and the empty note depend on the client width, so repainting just the newly
// uncovered strip would leave them cut or off centre.
void Tform_Main::pnlSGResize() { SG1->Invalidate(); }

void Tform_Main::sptNavigatorVMoved() {
    LayoutCompareTable();
    // The navigator's first column fills its new width, which can shrink to nothing but not below
    // 0.
    SG2->SetColWidth(0, std::max(0, SG2->ClientWidth()));
    // The splitter's own width is taken off, so the share is that of the space the two panes
    // really divide between them.
    const int room = pnlAllCompareControls.ClientWidth() - sptNavigatorV->Width();
    // A splitter area without room keeps the share it had.
    if (room > 0) NavigatorVertPercentSplit = ShareOf(pnlSG1.Width(), room);
}
