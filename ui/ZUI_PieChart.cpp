#include "ui/ZUI_PieChart.h"

#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLabelGap = 14;  // from the pie's edge to its labels
constexpr int kLabelPadX = 4, kLabelPadY = 2;
// The 3D look: the height of the ellipse against its width, and of the rim against the radius.
constexpr double kTiltRatio = 0.6, kRimRatio = 0.12;

double Radians(double clockwiseDeg) { return (90.0 - clockwiseDeg) * kPi / 180.0; }

COLORREF Darker(COLORREF c) {
    return RGB(GetRValue(c) * 3 / 5, GetGValue(c) * 3 / 5, GetBValue(c) * 3 / 5);
}

struct TEllipse {
    int Cx, Cy, Rx, Ry;
    // A point on the edge (scale 1) or on the line from the centre through it.
    POINT At(double clockwiseDeg, double scale = 1.0) const {
        double a = Radians(clockwiseDeg);
        return POINT{Cx + static_cast<int>(std::lround(Rx * scale * std::cos(a))),
                     Cy - static_cast<int>(std::lround(Ry * scale * std::sin(a)))};
    }
    // GDI draws from the first radial to the second counter-clockwise: a clockwise slice from
    // start gives its end first. The radials are far out so that thin slices keep their width.
    void Slice(HDC dc, double start, double sweep, int dy) const {
        if (sweep >= 359.999) {
            Ellipse(dc, Cx - Rx, Cy - Ry + dy, Cx + Rx + 1, Cy + Ry + 1 + dy);
            return;
        }
        POINT from = At(start + sweep, 50), to = At(start, 50);
        if (from.x == to.x && from.y == to.y) return;  // too thin to see; equal radials fill it all
        Pie(dc, Cx - Rx, Cy - Ry + dy, Cx + Rx + 1, Cy + Ry + 1 + dy, from.x, from.y + dy, to.x, to.y + dy);
    }
};

}  // namespace

TPieChart::TPieChart(TControl* parent) : TControl(parent) { SetColor(clWindow); }

void TPieChart::Clear() {
    FSlices.clear();
    Invalidate();
}

void TPieChart::AddSlice(double value, const std::wstring& label, TColor color) {
    FSlices.push_back(TPieSlice{value, label, color});
    Invalidate();
}

void TPieChart::SetThreeD(bool value) {
    if (FThreeD == value) return;
    FThreeD = value;
    Invalidate();
}

void TPieChart::SetShowLabels(bool value) {
    if (FShowLabels == value) return;
    FShowLabels = value;
    Invalidate();
}

void TPieChart::Resize() {
    TControl::Resize();
    Invalidate();
}

void TPieChart::Paint(HDC dc) {
    RECT rc = ClientRect();
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    // Drawn off screen first: the pie is many shapes over each other.
    TMemoryDc mem(dc);
    TGdiObject<HBITMAP> bmp(CreateCompatibleBitmap(dc, rc.right, rc.bottom));
    if (!mem.Get() || !bmp) {
        Draw(dc, rc);
        return;
    }
    TSelect keep(mem.Get(), bmp.Get());
    Draw(mem.Get(), rc);
    BitBlt(dc, 0, 0, rc.right, rc.bottom, mem.Get(), 0, 0, SRCCOPY);
}

void TPieChart::Draw(HDC dc, const RECT& rect) {
    TGdiObject<HBRUSH> back(CreateSolidBrush(ColorToRGB(Color())));
    FillRect(dc, &rect, back.Get());
    FLayout = TPieLayout{};
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    double total = 0;
    for (const TPieSlice& s : FSlices)
        if (s.Value > 0) total += s.Value;

    TSelect font(dc, Font().Handle());
    // Room for the labels around the pie: the widest label beside it, one line above and below.
    int labelW = 0, labelH = 0;
    if (FShowLabels) {
        for (const TPieSlice& s : FSlices) {
            SIZE sz{};
            GetTextExtentPoint32W(dc, s.Label.c_str(), static_cast<int>(s.Label.size()), &sz);
            labelW = std::max<int>(labelW, sz.cx + 2 * kLabelPadX);
            labelH = std::max<int>(labelH, sz.cy + 2 * kLabelPadY);
        }
    }
    const double tilt = FThreeD ? kTiltRatio : 1.0;
    auto radiusFor = [&](int roomW, int roomH) {
        int byWidth = (width - 2 * roomW) / 2 - 4;
        double byHeight = (height - 2 * roomH - 8) / (2 * tilt + (FThreeD ? kRimRatio : 0.0));
        return std::min<int>(byWidth, static_cast<int>(byHeight));
    };
    bool labels = FShowLabels && !FSlices.empty();
    int r = radiusFor(labels ? labelW + kLabelGap : 0, labels ? labelH + kLabelGap : 0);
    if (labels && r < 16) {
        // Too small for labels beside the pie: the pie alone.
        labels = false;
        r = radiusFor(0, 0);
    }
    if (r < 2 || total <= 0) return;

    TEllipse e{rect.left + width / 2, 0, r, static_cast<int>(std::lround(r * tilt))};
    FLayout.Depth = FThreeD ? std::max(3, static_cast<int>(std::lround(r * kRimRatio))) : 0;
    e.Cy = rect.top + (height - FLayout.Depth) / 2;
    FLayout.Center = POINT{e.Cx, e.Cy};
    FLayout.RadiusX = e.Rx;
    FLayout.RadiusY = e.Ry;

    double start = 0;
    for (const TPieSlice& s : FSlices) {
        double sweep = s.Value > 0 ? s.Value / total * 360.0 : 0.0;
        FLayout.Slices.push_back(TPieLayout::TSlicePlace{start, sweep, RECT{}});
        start += sweep;
    }

    TGdiObject<HPEN> outline(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    if (FThreeD) {
        // The rim: the pie repeated downwards in darker colours, without edges, then its outline.
        TSelect noPen(dc, GetStockObject(NULL_PEN));
        for (int dy = FLayout.Depth; dy > 0; --dy) {
            for (size_t i = 0; i < FSlices.size(); ++i) {
                const auto& p = FLayout.Slices[i];
                if (p.SweepDeg <= 0) continue;
                TGdiObject<HBRUSH> b(CreateSolidBrush(Darker(ColorToRGB(FSlices[i].Color))));
                TSelect sel(dc, b.Get());
                e.Slice(dc, p.StartDeg, p.SweepDeg, dy);
            }
        }
        TSelect pen(dc, outline.Get());
        const int d = FLayout.Depth;
        Arc(dc, e.Cx - e.Rx, e.Cy - e.Ry + d, e.Cx + e.Rx + 1, e.Cy + e.Ry + 1 + d, e.Cx - e.Rx, e.Cy + d,
            e.Cx + e.Rx, e.Cy + d);
        MoveToEx(dc, e.Cx - e.Rx, e.Cy, nullptr);
        LineTo(dc, e.Cx - e.Rx, e.Cy + d);
        MoveToEx(dc, e.Cx + e.Rx, e.Cy, nullptr);
        LineTo(dc, e.Cx + e.Rx, e.Cy + d);
    }
    {
        TSelect pen(dc, outline.Get());
        for (size_t i = 0; i < FSlices.size(); ++i) {
            const auto& p = FLayout.Slices[i];
            if (p.SweepDeg <= 0) continue;
            TGdiObject<HBRUSH> b(CreateSolidBrush(ColorToRGB(FSlices[i].Color)));
            TSelect sel(dc, b.Get());
            e.Slice(dc, p.StartDeg, p.SweepDeg, 0);
        }
    }
    if (labels) PlaceLabels(dc, rect);
}

void TPieChart::PlaceLabels(HDC dc, const RECT& rect) {
    TEllipse e{FLayout.Center.x, FLayout.Center.y, FLayout.RadiusX, FLayout.RadiusY};
    struct TMark {
        size_t Slice;
        POINT Anchor;  // on the pie's edge
        RECT Box;
        bool Right;
    };
    std::vector<TMark> marks;
    for (size_t i = 0; i < FSlices.size(); ++i) {
        const auto& p = FLayout.Slices[i];
        if (p.SweepDeg <= 0) continue;
        double mid = p.StartDeg + p.SweepDeg / 2;
        double a = Radians(mid);
        TMark m{i, e.At(mid), {}, std::cos(a) >= 0};
        // Below the middle the rim stands between the top face and the label.
        int rim = std::sin(a) < 0 ? FLayout.Depth : 0;
        if (rim) m.Anchor.y += rim;
        POINT at{e.Cx + static_cast<int>(std::lround((e.Rx + kLabelGap) * std::cos(a))),
                 e.Cy + rim - static_cast<int>(std::lround((e.Ry + kLabelGap) * std::sin(a)))};
        SIZE sz{};
        const std::wstring& text = FSlices[i].Label;
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
        int w = sz.cx + 2 * kLabelPadX, h = sz.cy + 2 * kLabelPadY;
        int left = m.Right ? at.x : at.x - w;
        m.Box = RECT{left, at.y - h / 2, left + w, at.y - h / 2 + h};
        marks.push_back(m);
    }
    // On each side the labels are moved apart from the top down, then back up from the bottom
    // when the last one left the chart.
    for (bool right : {false, true}) {
        std::vector<TMark*> side;
        for (TMark& m : marks)
            if (m.Right == right) side.push_back(&m);
        std::sort(side.begin(), side.end(), [](TMark* a, TMark* b) { return a->Box.top < b->Box.top; });
        auto moveTo = [](RECT& r, int top) { OffsetRect(&r, 0, top - r.top); };
        int next = rect.top;
        for (TMark* m : side) {
            if (m->Box.top < next) moveTo(m->Box, next);
            next = m->Box.bottom + 1;
        }
        int limit = rect.bottom;
        for (auto it = side.rbegin(); it != side.rend(); ++it) {
            TMark* m = *it;
            if (m->Box.bottom > limit) moveTo(m->Box, limit - (m->Box.bottom - m->Box.top));
            limit = m->Box.top - 1;
        }
    }
    TGdiObject<HPEN> line(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    TGdiObject<HBRUSH> fill(CreateSolidBrush(GetSysColor(COLOR_INFOBK)));
    TSelect pen(dc, line.Get());
    TSelect brush(dc, fill.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font().Color()));
    for (TMark& m : marks) {
        RECT& b = m.Box;
        // A label moved up or down may now stand over the pie: out sideways to clear it, then
        // kept inside the chart.
        const int top = b.top - e.Cy, bottom = b.bottom + FLayout.Depth - e.Cy;
        if (bottom > -e.Ry && top < e.Ry) {
            const double nearest = top > 0 ? top : bottom < 0 ? -bottom : 0;
            const double ratio = std::min(1.0, nearest / e.Ry);
            const int half = static_cast<int>(std::ceil(e.Rx * std::sqrt(1.0 - ratio * ratio))) + 3;
            if (m.Right && b.left < e.Cx + half) OffsetRect(&b, e.Cx + half - b.left, 0);
            if (!m.Right && b.right > e.Cx - half) OffsetRect(&b, e.Cx - half - b.right, 0);
        }
        if (b.left < rect.left) OffsetRect(&b, rect.left - b.left, 0);
        if (b.right > rect.right) OffsetRect(&b, rect.right - b.right, 0);
        MoveToEx(dc, m.Anchor.x, m.Anchor.y, nullptr);
        LineTo(dc, m.Right ? b.left : b.right, (b.top + b.bottom) / 2);
        Rectangle(dc, b.left, b.top, b.right, b.bottom);
        RECT t = b;
        const std::wstring& text = FSlices[m.Slice].Label;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        FLayout.Slices[m.Slice].LabelRect = b;
    }
}
