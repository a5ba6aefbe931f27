/*
 * Runs a small dialog whose buttons draw icons from the shell, from the main window's image lists
 * and from two strips in the program's resources. The constructor builds the controls, the actions
 * and the tool bar, but leaves the image lists empty until the first showing, when LoadStrips
 * fills them. Most of the drawing goes through ShowIcon, which turns an icon into a bitmap for an
 * image control. The handlers that borrow images from the main window do nothing while that window
 * does not exist.
 */
#include "app/ZANT_form_test.h"

#include "app/ZANT_form_Main.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Monitors.h"

#include <cstdio>

Tform_test* form_test = nullptr;

Tform_test::Tform_test() {
    form_test = this;
    SetCaption(L"Test");
    SetBorderStyle(TBorderStyle::bsDialog);
    SetClientSize(420, 260);
    edtPath.SetBounds(8, 8, 240, 22);
    edtPath.SetText(L"c:\\Windows");
    lblSize.SetBounds(260, 8, 150, 70);
    lblSize.SetAutoSize(false);
    lblSize.SetWordWrap(true);
    struct TB {
        TButton* Button;
        const wchar_t* Caption;
        int Left;
    };
    const TB buttons[] = {{&btnImage, L"Image", 8},  {&btnLoad, L"Load", 76},        {&Button1, L"Stretch", 144},
                          {&btn16, L"16", 212},       {&Button2, L"32", 260},         {&btnIconSize, L"Icon Size", 308}};
    for (const TB& b : buttons) {
        b.Button->SetCaption(b.Caption);
        // The two size buttons are narrower. The lefts in the table leave 4 pixels between
        // neighbours: 8 + 64 + 4 = 76, and 212 + 44 + 4 = 260.
        b.Button->SetBounds(b.Left, 88, b.Button == &btn16 || b.Button == &Button2 ? 44 : 64, 25);
    }
    Image1.SetBounds(8, 124, 32, 32);
    imgLeftLine.SetBounds(48, 124, 64, 64);
    spbFavoritesL.SetBounds(124, 124, 36, 36);
    BKMSpeedBtn1.SetBounds(168, 124, 36, 36);
    BKMSpeedBtn1.SetCaption(L"H");
    BKMSpeedBtn1.SetHint(L"History");
    pnlButtons.SetBounds(8, 200, 404, 50);
    pnlButtons.SetBevelOuter(TBevelCut::bvLowered);
    tbVisFiltersButtons.SetBounds(2, 2, 300, 40);

    // Filled when the window is first shown: the program starts without decoding strips it rarely shows.
    MImageList.Create(16, 16);
    MImageList32.Create(32, 32);
    // The handles are given out while the lists are still empty, and LoadStrips does not give them
    // out again, so the lists must exist before this point.
    ActionList.SetImages(MImageList32.Handle());

    struct TA {
        TAction** Member;
        const wchar_t* Name;
        const wchar_t* Caption;
        int Image;
        bool Handled;
    };
    // The tool bar gets its buttons in the order of these rows, and each row's member pointer is
    // set on the way.
    const TA actions[] = {{&actFromLeft, L"actFromLeft", L"Show from left", 39, true},
                          {&actEqual, L"actEqual", L"Equal", 40, true},
                          {&actFromRight, L"actFromRight", L"From right", 41, true},
                          {&actSingles, L"actSingles", L"Show singles", 42, true},
                          {&actDuplicates, L"actDuplicates", L"Show duplicates", 43, true},
                          {&actEqualContentOnly, L"actEqualContentOnly", L"Equal content only", 44, false},
                          {&actUnequalContent, L"actUnequalContent", L"Unequal content", 3, true}};
    for (const TA& a : actions) {
        TAction& action = ActionList.Add(a.Name);
        action.SetCaption(a.Caption);
        action.SetImageIndex(a.Image);
        // The tool bar's commands do nothing here; a command without a handler stays disabled.
        if (a.Handled) action.OnExecute = [] {};
        action.SetEnabled(a.Handled);
        *a.Member = &action;
        TToolButton b;
        b.Action = &action;
        b.Kind = TToolButtonKind::tbkCheck;
        tbVisFiltersButtons.AddButton(b);
    }
    tbVisFiltersButtons.SetImages(MImageList32.Handle());

    btnImage.OnClick = [this] { btnImageClick(); };
    btnLoad.OnClick = [this] { btnLoadClick(); };
    Button1.OnClick = [this] { imgLeftLine.SetStretch(!imgLeftLine.Stretch()); };
    btn16.OnClick = [this] {
        tbVisFiltersButtons.SetImages(MImageList.Handle());
        tbVisFiltersButtons.SetButtonSize(16, 16);
        tbVisFiltersButtons.SetAutoSize(true);
    };
    Button2.OnClick = [this] {
        tbVisFiltersButtons.SetImages(MImageList32.Handle());
        tbVisFiltersButtons.SetButtonSize(0, 0);
        tbVisFiltersButtons.SetAutoSize(true);
    };
    btnIconSize.OnClick = [this] { btnIconSizeClick(); };
    lblSize.OnClick = [this] { lblSizeClick(); };
    BKMSpeedBtn1.OnClick = [this] { BKMSpeedBtn1.SetDown(!BKMSpeedBtn1.Down()); };
    spbFavoritesL.OnClick = [this] { spbFavoritesLClick(); };
    OnShow = [this] {
        LoadStrips();
        CenterOnMainMonitor(Handle());
    };
}

// The flag is set before loading, so a missing resource is not tried again at every showing, and a
// second showing does not add the same images twice.
void Tform_test::LoadStrips() {
    if (FStripsLoaded) return;
    FStripsLoaded = true;
    TPicture strip;
    if (strip.LoadFromResource(GetModuleHandleW(nullptr), L"STRIP16", false)) MImageList.AddStrip(strip);
    if (strip.LoadFromResource(GetModuleHandleW(nullptr), L"STRIP32", false)) MImageList32.AddStrip(strip);
}

Tform_test::~Tform_test() {
    if (FFavoritesGlyph) DestroyIcon(FFavoritesGlyph);
    // The pointer is cleared just when it still names this window; a newer instance may have
    // replaced it.
    if (form_test == this) form_test = nullptr;
}

// Paints the background and then the icon into a new 32-bit bitmap, which becomes the picture. A
// null icon gives a plain square; if the bitmap cannot be made, the old picture stays.
void Tform_test::ShowIcon(TImage& image, HICON icon, int size, COLORREF background) {
    uint32_t* pixels = nullptr;
    HBITMAP bmp = CreateDib32(size, size, &pixels);
    if (!bmp) return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, size, size};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    if (icon) DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    // The bitmap must leave the device context before the picture takes it and before the context
    // is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    image.Picture().Assign(bmp, size, size, false);
    image.PictureChanged();
}

void Tform_test::btnImageClick() {
    TIconHandle icon = GetShellIcon(edtPath.Text(), nullptr, true, false);
    int height = 0;
    ICONINFO ii{};
    if (icon.Get() && GetIconInfo(icon.Get(), &ii)) {
        BITMAP bm{};
        // A monochrome icon has no colour bitmap, so its mask is measured instead.
        if (GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm)) height = bm.bmHeight;
        // GetIconInfo hands over copies of both bitmaps, which the caller has to delete.
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
    }
    LastIconHeight = height;
    btnImage.SetCaption(std::to_wstring(height) + L" " + std::to_wstring(LastIconHeight));
    ShowIcon(Image1, icon.Get(), 32, GetSysColor(COLOR_BTNFACE));
    ShowIcon(imgLeftLine, icon.Get(), 32, GetSysColor(COLOR_BTNFACE));
    imgLeftLine.SetStretch(true);
}

void Tform_test::btnLoadClick() {
    if (!form_Main) return;
    TImageList& list = form_Main->LoadedImages(form_Main->Images24);
    HICON icon = list.GetIcon(10);
    ShowIcon(Image1, icon, list.Height(), GetSysColor(COLOR_3DLIGHT));
    // The picture holds a drawn copy by now, so the icon can go.
    if (icon) DestroyIcon(icon);
}

void Tform_test::btnIconSizeClick() {
    lblSize.SetCaption(L"SM_CXSMICON " + std::to_wstring(GetSystemMetrics(SM_CXSMICON)) + L"\n" + L"SM_CYSMICON " +
                       std::to_wstring(GetSystemMetrics(SM_CYSMICON)) + L"\n" + L"SM_CXICON " +
                       std::to_wstring(GetSystemMetrics(SM_CXICON)) + L"\n" + L"SM_CYICON " +
                       std::to_wstring(GetSystemMetrics(SM_CYICON)));
}

// Writes the high half of a fixed day's file time in hexadecimal. For 26 October 2019 that is
// 1D58B90; 32 bits need at most eight digits, so 16 characters are enough.
void Tform_test::lblSizeClick() {
    SYSTEMTIME st{};
    st.wYear = 2019;
    st.wMonth = 10;
    st.wDay = 26;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    wchar_t text[16];
    swprintf(text, 16, L"%04X", static_cast<unsigned>(ft.dwHighDateTime));
    edtPath.SetText(text);
}

void Tform_test::spbFavoritesLClick() {
    if (!form_Main) return;
    HICON icon = form_Main->LoadedImages(form_Main->MImageList32).GetIcon(form_Main->actFavorites->ImageIndex());
    ShowIcon(Image1, icon, 32, GetSysColor(COLOR_BTNFACE));
    // The button gets the new glyph before the old icon is destroyed, so it is not left holding a
    // dead handle. The field keeps the current icon for the next click or the destructor.
    spbFavoritesL.SetGlyph(icon);
    if (FFavoritesGlyph) DestroyIcon(FFavoritesGlyph);
    FFavoritesGlyph = icon;
}
