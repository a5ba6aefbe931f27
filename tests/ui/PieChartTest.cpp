// The pie chart drawn on small bitmaps: the angles and colours of its slices read back from
// pixels, the rim of the 3D look, and labels that stay outside the pie and apart.
#include "ui/ZUI_PieChart.h"

#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The pixel at a clockwise angle from twelve o'clock, at a share of the radii.
COLORREF PixelAt(const TMemoryPicture& pic, const TPieLayout& l, double deg, double share) {
    const double a = deg * kPi / 180.0;
    int x = l.Center.x + static_cast<int>(std::lround(l.RadiusX * share * std::sin(a)));
    int y = l.Center.y - static_cast<int>(std::lround(l.RadiusY * share * std::cos(a)));
    return pic.Pixel(x, y);
}

struct TCase {
    const char* Name;
    std::vector<double> Values;
    std::vector<double> Sweeps;  // degrees
};

const COLORREF kColors[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 255, 0)};

TEST(PieChart, SlicesGoClockwiseFromTheTopWithTheirShareOfTheCircleAndTheirColour) {
    const TCase cases[] = {
        {"quarter half quarter", {25, 50, 25}, {90, 180, 90}},
        {"one slice is the whole circle", {7}, {360}},
        // A sliver too thin to draw must not paint the whole pie in its colour.
        {"a sliver beside a big slice", {1e6, 1}, {359.99964, 0.00036}},
        {"a slice of nothing takes no room", {30, 0, 10}, {270, 0, 90}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPieChart chart(nullptr);
        chart.SetColor(clWhite);
        chart.SetShowLabels(false);
        for (size_t i = 0; i < c.Values.size(); ++i) chart.AddSlice(c.Values[i], L"", static_cast<TColor>(kColors[i]));
        TMemoryPicture pic(160, 120);
        ASSERT_TRUE(pic.Ok());
        chart.Draw(pic.Dc(), RECT{0, 0, 160, 120});
        const TPieLayout& l = chart.Layout();
        EXPECT_GT(l.RadiusX, 50);
        EXPECT_EQ(l.RadiusX, l.RadiusY);  // round when flat
        ASSERT_EQ(l.Slices.size(), c.Values.size());
        double start = 0;
        for (size_t i = 0; i < c.Values.size(); ++i) {
            EXPECT_NEAR(l.Slices[i].StartDeg, start, 1e-3) << i;
            EXPECT_NEAR(l.Slices[i].SweepDeg, c.Sweeps[i], 1e-3) << i;
            if (c.Sweeps[i] >= 10) {
                for (double share : {0.3, 0.8})
                    EXPECT_EQ(PixelAt(pic, l, start + c.Sweeps[i] / 2, share), kColors[i]) << i << " at " << share;
            }
            start += c.Sweeps[i];
        }
        EXPECT_EQ(pic.Pixel(1, 1), RGB(255, 255, 255));  // outside the pie
        EXPECT_EQ(PixelAt(pic, l, 45, 1.15), RGB(255, 255, 255));
    }
}

TEST(PieChart, TheThreeDLookIsAFlatterPieOnARimOfDarkerColours) {
    TPieChart chart(nullptr);
    chart.SetColor(clWhite);
    chart.SetShowLabels(false);
    chart.SetThreeD(true);
    chart.AddSlice(1, L"", static_cast<TColor>(kColors[0]));
    chart.AddSlice(1, L"", static_cast<TColor>(kColors[1]));
    TMemoryPicture pic(160, 120);
    chart.Draw(pic.Dc(), RECT{0, 0, 160, 120});
    const TPieLayout& l = chart.Layout();
    EXPECT_LT(l.RadiusY, l.RadiusX);
    ASSERT_GT(l.Depth, 2);
    // The top face as before; below the front edge the rim of the slice that lies in front.
    EXPECT_EQ(PixelAt(pic, l, 90, 0.5), kColors[0]);
    EXPECT_EQ(PixelAt(pic, l, 270, 0.5), kColors[1]);
    // Halfway down the rim, under the front edge a half radius to each side.
    const int rimY = l.Center.y + static_cast<int>(std::lround(l.RadiusY * std::sqrt(0.75))) + l.Depth / 2 + 1;
    const COLORREF leftRim = pic.Pixel(l.Center.x - l.RadiusX / 2, rimY);
    const COLORREF rightRim = pic.Pixel(l.Center.x + l.RadiusX / 2, rimY);
    EXPECT_EQ(rightRim, RGB(153, 0, 0));
    EXPECT_EQ(leftRim, RGB(0, 96, 0));
    EXPECT_EQ(pic.Pixel(l.Center.x, l.Center.y + l.RadiusY + l.Depth + 3), RGB(255, 255, 255));
}

TEST(PieChart, LabelsStayInsideTheChartOutsideThePieAndApartFromEachOther) {
    for (SIZE size : {SIZE{320, 240}, SIZE{420, 160}}) {
        SCOPED_TRACE(size.cx);
        TPieChart chart(nullptr);
        chart.SetColor(clWhite);
        // Many thin slices side by side crowd their labels together.
        chart.AddSlice(100, L"The big folder (80%)", static_cast<TColor>(kColors[0]));
        for (int i = 0; i < 6; ++i)
            chart.AddSlice(2, L"small " + std::to_wstring(i), static_cast<TColor>(kColors[1 + i % 3]));
        TMemoryPicture pic(size.cx, size.cy);
        chart.Draw(pic.Dc(), RECT{0, 0, size.cx, size.cy});
        const TPieLayout& l = chart.Layout();
        ASSERT_GT(l.RadiusX, 10);
        std::vector<RECT> boxes;
        for (const auto& s : l.Slices) {
            const RECT& r = s.LabelRect;
            ASSERT_LT(r.left, r.right);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, size.cx);
            EXPECT_LE(r.bottom, size.cy);
            // No corner of a box inside the pie's circle.
            for (POINT p : {POINT{r.left, r.top}, POINT{r.right, r.top}, POINT{r.left, r.bottom}, POINT{r.right, r.bottom}}) {
                const double dx = static_cast<double>(p.x - l.Center.x) / l.RadiusX;
                const double dy = static_cast<double>(p.y - l.Center.y) / l.RadiusY;
                EXPECT_GT(dx * dx + dy * dy, 1.0);
            }
            for (const RECT& o : boxes) {
                RECT both;
                EXPECT_FALSE(IntersectRect(&both, &r, &o));
            }
            boxes.push_back(r);
        }
    }
}

}  // namespace
