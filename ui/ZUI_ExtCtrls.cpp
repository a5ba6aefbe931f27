#include "ui/ZUI_ExtCtrls.h"

#include <algorithm>

TImage::TImage(TControl* parent) : TControl(parent) {
    SetParentColor(true);
    SetBounds(0, 0, 32, 32);
}

void TImage::SetIcon(HICON icon) {
    FIcon = icon;
    Invalidate();
}

void TImage::Paint(HDC dc) {
    if (FIcon) DrawIconEx(dc, 0, 0, FIcon, Width(), Height(), 0, nullptr, DI_NORMAL);
}

TBevel::TBevel(TControl* parent) : TControl(parent) {
    SetParentColor(true);
    SetBounds(0, 0, 50, 2);
}

void TBevel::SetShape(TBevelShape shape) {
    FShape = shape;
    Invalidate();
}

void TBevel::Paint(HDC dc) {
    RECT r;
    GetClientRect(FHandle, &r);
    UINT sides = FShape == TBevelShape::bsTopLine      ? BF_TOP
                 : FShape == TBevelShape::bsBottomLine ? BF_BOTTOM
                                                       : BF_RECT;
    DrawEdge(dc, &r, FShape == TBevelShape::bsBox ? BDR_SUNKENOUTER : EDGE_ETCHED, sides);
}

TProgressBar::TProgressBar(TControl* parent) : TControl(parent) { SetBounds(0, 0, 150, 16); }

void TProgressBar::CreateParams(TCreateParams& p) {
    p.ClassName = PROGRESS_CLASSW;
    p.Style = WS_CLIPSIBLINGS | PBS_SMOOTH;
}

void TProgressBar::CreateWnd() {
    TControl::CreateWnd();
    Apply();
}

void TProgressBar::Apply() {
    if (!HandleAllocated()) return;
    SendMessageW(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
    SendMessageW(FHandle, PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::SetMin(int32_t value) {
    FMin = value;
    FMax = std::max(FMax, FMin);
    FPosition = std::clamp(FPosition, FMin, FMax);
    Apply();
}

void TProgressBar::SetMax(int32_t value) {
    FMax = value;
    FMin = std::min(FMin, FMax);
    FPosition = std::clamp(FPosition, FMin, FMax);
    Apply();
}

void TProgressBar::SetPosition(int32_t value) {
    FPosition = std::clamp(value, FMin, FMax);
    Apply();
}
