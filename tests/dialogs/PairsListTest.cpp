/*
 * Drives the dialog that lists compared folder pairs and checks its grid texts, images, column
 * widths, path hints and translated captions. A fixture fills an image list with single-colour
 * squares, makes two icons from it and lends them to the shared DialogEnv for the length of a
 * test. Each test adds pairs to the fixture's scan set, calls ShowPairs with a count, and does its
 * checks in the callback given to ShowModalAnd, while the dialog is up. The callback ends by
 * closing the dialog, so the modal loop can return. Images are checked by painting the grid into a
 * bitmap and comparing one pixel with the expected colour.
 */
#include "dialogs/ZANT_form_PairsList.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_AllThreads.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An image list whose image i is a square of one colour, so a painted cell tells which it shows.
COLORREF ImageColor(int i) { return RGB(10 * i, 255 - 10 * i, 100); }

// Owns the image list and both icons. DialogEnv only borrows them, so the destructor withdraws
// them there before destroying them.
struct TPairsFixture {
    TScanSet set;
    // Room for images 0 to 12, in 24-bit colour and without a mask, so a painted pixel can be
    // compared with ImageColor exactly.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24, 13, 0);
    Tform_ComparedPairs f;
    TPairsFixture() {
        HDC screen = GetDC(nullptr);
        for (int i = 0; i < 13; ++i) {
            // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would
            // give a monochrome copy.
            HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
            HDC dc = CreateCompatibleDC(screen);
            HGDIOBJ old = SelectObject(dc, bmp);
            HBRUSH brush = CreateSolidBrush(ImageColor(i));
            RECT r{0, 0, 16, 16};
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            // The bitmap must leave the DC before the image list reads it and before it is
            // deleted.
            SelectObject(dc, old);
            DeleteDC(dc);
            // ImageList_Add copies the pixels, so the bitmap can go at once. Images are appended
            // in order, which makes the index equal to i.
            ImageList_Add(images, bmp, nullptr);
            DeleteObject(bmp);
        }
        ReleaseDC(nullptr, screen);
        DialogEnv.GridImages = images;
        // The pictures of the compare with subfolders and of the trees: squares of colours 12 and 11.
        subDirs = ImageList_GetIcon(images, 12, ILD_NORMAL);
        trees = ImageList_GetIcon(images, 11, ILD_NORMAL);
        savedIcons = DialogEnv.ActionIcon;
        // The lambda reads the fixture's icons through this, so it must not outlive the fixture.
        // Any other action name gets a null icon.
        DialogEnv.ActionIcon = [this](const std::wstring& action) -> HICON {
            return action == L"actSubDirs" ? subDirs : action == L"actShowTrees" ? trees : nullptr;
        };
        f.ScanSet = &set;
    }
    ~TPairsFixture() {
        // The earlier handler comes back first, so nothing can fetch an icon handle that the next
        // lines destroy.
        DialogEnv.ActionIcon = savedIcons;
        DialogEnv.GridImages = nullptr;
        DestroyIcon(subDirs);
        DestroyIcon(trees);
        ImageList_Destroy(images);
    }
    HICON subDirs = nullptr, trees = nullptr;
    std::function<HICON(const std::wstring&)> savedIcons;
    // The colour at the centre of a cell, as the grid paints it.
    COLORREF CellCentre(int col, int row) {
        // The bitmap is as large as the grid's client area, so the cell's client coordinates serve
        // as pixel positions too.
        RECT r = f.sgPairs.CellRect(col, row);
        RECT client = f.sgPairs.ClientRect();
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = SelectObject(dc, bmp);
        // The grid draws straight into the memory DC, so windows lying over it on the screen do
        // not matter.
        SendMessageW(f.sgPairs.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        // Read while the bitmap is still selected. A cell from 100 to 116 is sampled at 108.
        COLORREF c = GetPixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return c;
    }
};

}  // namespace

// Two pairs are stored, but ShowPairs decides how many appear. The same form is shown with 1 and
// then with 2, so the second pass also checks that the grid is filled anew.
TEST(ComparedPairs, OneRowPerPairWithItsFoldersAndSubfolderImage) {
    TPairsFixture x;
    x.set.Pairs.AddPair(L"C:\\Left one\\", L"D:\\Right one\\", 1);
    x.set.Pairs.AddPair(L"C:\\Left two\\", L"D:\\Right two\\", 0);
    struct Case {
        int count;
    } cases[] = {{1}, {2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        x.f.ShowPairs(c.count);
        ShowModalAnd(x.f, [&] {
            // Row 0 holds the headings, so pair n stands in row n and the count grows by one.
            EXPECT_EQ(x.f.sgPairs.RowCount(), c.count + 1);
            EXPECT_EQ(x.f.sgPairs.Row(), 1);
            EXPECT_EQ(x.f.ActiveControlOnShow(), &x.f.sgPairs) << "the grid takes the focus";
            EXPECT_EQ(x.f.CellText(0, 0), L" Left directory");
            EXPECT_EQ(x.f.CellText(1, 0), L"S");
            EXPECT_EQ(x.f.CellText(2, 0), L" Right directory");
            // The columns are 0 to 2; a column beyond them answers with question marks instead of
            // failing.
            EXPECT_EQ(x.f.CellText(3, 1), L"???");
            EXPECT_EQ(x.f.CellText(0, 1), L" C:\\Left one\\");
            EXPECT_EQ(x.f.CellText(2, 1), L" D:\\Right one\\");
            // With a count of 1 this is row 2, where the second stored pair would stand if the
            // count were ignored.
            EXPECT_EQ(x.f.CellText(0, c.count + 1), L"") << "rows beyond the count stay empty";
            EXPECT_EQ(x.f.CellText(1, 1), L"");
            // The current row is coloured; the second row shows its image on the window colour.
            EXPECT_EQ(x.CellCentre(1, 1), ImageColor(12)) << "with subfolders";
            if (c.count == 2) {
                // The second pair was added with 0 and gets the other icon, RGB(110, 145, 100)
                // instead of RGB(120, 135, 100).
                EXPECT_EQ(x.CellCentre(1, 2), ImageColor(11)) << "without subfolders";
                EXPECT_EQ(x.f.CellText(2, 2), L" D:\\Right two\\");
            }
            ClickButton(x.f.btnOk);
        });
    }
}

// The image column keeps its 16 pixels and the two path columns share the rest. Widening by 200
// therefore gives each 100, with one pixel of tolerance for an odd remainder.
TEST(ComparedPairs, ResizingWidensBothPathColumnsAlikeAndShortensLongPathsWithAHint) {
    TPairsFixture x;
    const std::wstring longPath =
        L"C:\\A folder with a long name\\and another one below it\\and a third level of folders\\the last one\\";
    x.set.Pairs.AddPair(longPath, L"D:\\Short\\", 1);
    x.f.ShowPairs(1);
    ShowModalAnd(x.f, [&] {
        x.f.SetWidth(440);  // room to grow on a small screen
        const int w0 = x.f.sgPairs.ColWidth(0), w2 = x.f.sgPairs.ColWidth(2);
        EXPECT_LE(std::abs(w0 - w2), 1);
        EXPECT_EQ(x.f.sgPairs.ColWidth(1), 16);
        const int gridWidth = x.f.sgPairs.ClientWidth();
        x.f.SetWidth(x.f.Width() + 200);
        // Fatal on failure, because the +100 checks below mean nothing unless the whole 200
        // reached the grid.
        ASSERT_EQ(x.f.sgPairs.ClientWidth(), gridWidth + 200);
        EXPECT_LE(std::abs(x.f.sgPairs.ColWidth(0) - (w0 + 100)), 1);
        EXPECT_LE(std::abs(x.f.sgPairs.ColWidth(2) - (w2 + 100)), 1);
        EXPECT_EQ(x.f.sgPairs.ColWidth(1), 16);
        // Narrow: the long path is shortened, and the mouse over it shows it whole.
        x.f.SetWidth(360);
        const std::wstring shown = x.f.CellText(0, 1);
        EXPECT_NE(shown, L" " + longPath);
        // The measured text includes the leading blank that cells put before a path.
        EXPECT_LE(TextWidthIn(x.f.Font(), shown), x.f.sgPairs.ColWidth(0));
        RECT left = x.f.sgPairs.CellRect(0, 1), right = x.f.sgPairs.CellRect(2, 1);
        // The position is in client coordinates, a little inside the cell. The message is sent,
        // not posted, so the hint is set when the call returns.
        SendMessageW(x.f.sgPairs.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(left.left + 5, left.top + 3));
        EXPECT_EQ(x.f.Hint(), longPath);
        SendMessageW(x.f.sgPairs.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(right.left + 5, right.top + 3));
        EXPECT_EQ(x.f.Hint(), L"") << "a path that fits has no hint";
        // The buttons stay centred.
        const int holderCentre = x.f.pnlHolder.Left() + x.f.pnlHolder.Width() / 2;
        EXPECT_LE(std::abs(holderCentre - x.f.pnlButtons.Width() / 2), 1);
        CaptureDialog(x.f, L"compared_pairs_narrow");
        ClickButton(x.f.btnOk);
    });
}

// The language is created before the fixture, so its texts are loaded when the form is built and
// stay until the form is gone.
TEST(ComparedPairs, TakesItsTextsFromALoadedLanguage) {
    TTestLanguage lang({{TLang::cap_ComparedPairsForm, L"Verglichene Ordnerpaare"},
                        {TLang::SG_LeftDir, L"Linker Ordner"},
                        {TLang::cap_btnClose, L"&Schließen"}});
    TPairsFixture x;
    x.set.Pairs.AddPair(L"C:\\A\\", L"D:\\B\\", 0);
    x.f.ShowPairs(1);
    ShowModalAnd(x.f, [&] {
        EXPECT_EQ(x.f.Caption(), L"Verglichene Ordnerpaare");
        EXPECT_EQ(x.f.CellText(0, 0), L" Linker Ordner");
        EXPECT_EQ(x.f.btnOk.Caption(), L"&Schließen");
        EXPECT_EQ(static_cast<int>(GetWindowContextHelpId(x.f.Handle())), 590);
        // Escape goes to the grid, which has the focus, and ends the dialog without a button.
        PressKey(x.f.sgPairs.Handle(), VK_ESCAPE);
    });
}

// Expects nothing itself; it captures the dialog with a drive path, an unexpanded variable and a
// network path, under both subfolder images.
TEST(ComparedPairs, Pictures) {
    TPairsFixture x;
    x.set.Pairs.AddPair(L"C:\\Users\\Someone\\Documents\\", L"E:\\Backup\\Documents\\", 1);
    x.set.Pairs.AddPair(L"C:\\Projects\\", L"E:\\Backup\\Projects\\", 0);
    x.set.Pairs.AddPair(L"%USERPROFILE%\\Pictures\\", L"\\\\server\\share\\Pictures\\", 1);
    x.f.ShowPairs(3);
    ShowModalAnd(x.f, [&] {
        CaptureDialog(x.f, L"compared_pairs");
        ClickButton(x.f.btnOk);
    });
}
