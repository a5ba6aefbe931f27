#include "base/BKM_unit_Monitors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A primary monitor with a task bar at the bottom, and a taller one to its right, higher up.
const TMonitorList KTwo = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
    {{1920, -200, 3200, 824}, {1920, -200, 3200, 824}, false},
};
const TMonitorList KOne = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}};

std::string Str(const RECT& r) {
    char b[80];
    snprintf(b, sizeof b, "(%ld,%ld,%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return b;
}

bool Same(const RECT& a, const RECT& b) { return Str(a) == Str(b); }

}  // namespace

TEST(Monitors, TheMonitorHoldingMostOfTheRectangleIsChosen) {
    struct Case {
        RECT r;
        int monitor, left, top;
    } cases[] = {
        {{100, 100, 500, 400}, 0, 100, 100},
        {{1800, 0, 2400, 300}, 1, -120, 200},        // mostly on the second
        {{1820, 0, 2020, 100}, 0, 1820, 0},          // a tie goes to the earlier one
        {{-1000, -1000, -500, -500}, 0, -1000, -1000},  // nowhere: monitor 0
    };
    for (const auto& c : cases) {
        TFormMonitor f = FindRectMonitor(KTwo, c.r);
        EXPECT_EQ(f.MonitorNum, c.monitor) << Str(c.r);
        EXPECT_EQ(f.Left, c.left) << Str(c.r);
        EXPECT_EQ(f.Top, c.top) << Str(c.r);
        EXPECT_EQ(f.Width, c.r.right - c.r.left);
        EXPECT_EQ(f.Primary, c.monitor == 0);
    }
    POINT o;
    EXPECT_EQ(GetMonitorOrigin(KTwo, 7, false, o), 1);
    EXPECT_EQ(o.y, -200);
    TMonitorList secondPrimary = KTwo;
    secondPrimary[0].Primary = false;
    secondPrimary[1].Primary = true;
    EXPECT_EQ(GetMonitorOrigin(secondPrimary, 0, true, o), 1);
    EXPECT_TRUE(Same(GetPrimaryWorkArea(secondPrimary), KTwo[1].WorkArea));
}

TEST(Monitors, ARectangleOffTheWorkAreaComesBackWithoutResizing) {
    struct Case {
        const char* name;
        RECT in, out;
    } cases[] = {
        {"right of it", {2000, 100, 2400, 400}, {1870, 100, 2270, 400}},
        {"left of it", {-500, 100, -100, 400}, {-330, 100, 70, 400}},
        {"above it", {100, -400, 500, -100}, {100, -250, 500, 50}},
        {"below it", {100, 1100, 500, 1400}, {100, 990, 500, 1290}},
        {"below and right", {2000, 1100, 2400, 1400}, {1870, 990, 2270, 1290}},
        {"partly on it", {-100, -100, 300, 200}, {-100, -100, 300, 200}},
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        KeepRectOnWorkArea(KOne, 0, r);
        EXPECT_TRUE(Same(r, c.out)) << c.name << " " << Str(r);
    }
}

TEST(Monitors, ATitleBarAboveEveryMonitorIsBroughtDown) {
    const TMonitorList small = {{{0, 0, 1000, 800}, {0, 0, 1000, 800}, true}};
    struct Case {
        const char* name;
        const TMonitorList* monitors;
        RECT in, out;
    } cases[] = {
        {"above the first", &KTwo, {100, -300, 500, 0}, {100, 0, 500, 300}},
        // Both overlap: the nearest top below the title bar wins.
        {"above both", &KTwo, {1800, -300, 2400, 0}, {1800, -200, 2400, 100}},
        {"already visible", &KTwo, {1880, -150, 2280, 150}, {1880, -150, 2280, 150}},
        // Taller than the monitor: the bottom comes up, by no more than the shift.
        {"too tall", &small, {100, -100, 500, 850}, {100, 0, 500, 850}},
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        FitTopEdgeToMonitor(*c.monitors, 0, r);
        EXPECT_TRUE(Same(r, c.out)) << c.name << " " << Str(r);
    }
}

TEST(Monitors, APlacementOnAMonitorThatHasGoneLandsOnAPresentOne) {
    TFormPlacement p;
    p.MonitorNum = 1;
    p.Left = -2000;  // was far left of a left-hand second monitor
    p.Top = 100;
    p.Width = 400;
    p.Height = 300;
    RECT r = PlacementToRect(KOne, 0, p);
    EXPECT_TRUE(Same(r, RECT{-330, 100, 70, 400})) << Str(r);
    p.Left = 2000;  // or right of it
    r = PlacementToRect(KOne, 0, p);
    EXPECT_EQ(r.left, 1870);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_GE(r.top, 0);
    // On the main window's monitor: that monitor counts, not the stored number.
    p.MonitorNum = 0;
    p.OnMainMonitor = true;
    p.Left = 10;
    p.Top = 20;
    r = PlacementToRect(KTwo, 1, p);
    EXPECT_TRUE(Same(r, RECT{1930, -180, 2330, 120})) << Str(r);
}

TEST(Monitors, MovedStaysClearUntilARealChangeAndThenForGood) {
    TFormPlacement p;
    TFormMonitor at{100, 100, 400, 300, 0, true};
    p.Left = 100;  // as the first placement left it
    p.Top = 100;
    p.Width = 400;
    p.Height = 300;
    StorePlacement(p, at, true, false);
    StorePlacement(p, at, true, false);
    EXPECT_FALSE(p.Moved);
    EXPECT_EQ(p.State, 1);
    TFormMonitor moved = at;
    moved.Width = 401;
    StorePlacement(p, moved, true, true);
    EXPECT_TRUE(p.Moved);
    EXPECT_EQ(p.State, 3);
    StorePlacement(p, at, false, false);
    EXPECT_TRUE(p.Moved);
    EXPECT_FALSE(p.OnMainMonitor);
    EXPECT_EQ(p.Width, 400);
}

TEST(Monitors, FirstSizesArePartsOfTheWorkArea) {
    RECT w{0, 0, 1600, 1000};
    struct Case {
        int p, q, n;
        LONG cx, cy;
    } cases[] = {
        {0, 0, 4, 960, 500},   // three fifths, half
        {0, 0, 7, 1200, 714},  // six eighths, five sevenths
        {1, 2, 5, 1280, 600},
        {0, 0, 0, 1600, 1000},  // no parts: the whole area, no division by zero
    };
    for (const auto& c : cases) {
        SIZE s = FirstPlacementSize(w, c.p, c.q, c.n);
        EXPECT_EQ(s.cx, c.cx) << c.n;
        EXPECT_EQ(s.cy, c.cy) << c.n;
    }
}

TEST(Monitors, DialogsCentreOverTheVisiblePartOfTheMainWindow) {
    RECT w{0, 0, 1600, 1000};
    struct Case {
        const char* name;
        RECT main;
        int width, height, fy;
        POINT at;
    } cases[] = {
        {"centred", {200, 100, 1000, 700}, 400, 300, 10, {400, 250}},
        {"lifted", {200, 100, 1000, 700}, 400, 300, 15, {400, 175}},
        {"main partly off", {-400, 100, 400, 700}, 400, 300, 10, {0, 250}},
        {"at the right edge", {1200, 100, 1600, 700}, 600, 300, 10, {1000, 250}},
        // Larger than the work area: the title bar stays on it.
        {"too large", {200, 100, 1000, 700}, 2000, 1200, 10, {0, 0}},
    };
    for (const auto& c : cases) {
        POINT p = CenterOverRect(w, c.main, c.width, c.height, 10, c.fy);
        EXPECT_EQ(p.x, c.at.x) << c.name;
        EXPECT_EQ(p.y, c.at.y) << c.name;
    }
}

TEST(Monitors, WindowsArePlacedSavedAndRestored) {
    const TMonitorList screen = {{{0, 0, 1600, 1000}, {0, 0, 1600, 960}, true}};
    SetMonitorSource([&] { return screen; });
    HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"placed", WS_POPUP | WS_CAPTION, 5, 5, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    TFormPlacement p;
    EXPECT_FALSE(PlaceForm(w, 0, 0, p, true, 4));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_TRUE(Same(r, RECT{320, 240, 1280, 720})) << Str(r);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(p.Left, 320);
    EXPECT_EQ(p.Height, 480);
    SaveFormPlacement(w, p);
    SaveFormPlacement(w, p);
    EXPECT_FALSE(p.Moved);
    SetWindowPos(w, nullptr, 300, 200, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    SaveFormPlacement(w, p);
    EXPECT_TRUE(p.Moved);
    EXPECT_TRUE(p.OnMainMonitor);
    // Placed again from what was saved.
    SetWindowPos(w, nullptr, 0, 0, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(RestoreFormPlacement(w, 4, p));
    GetWindowRect(w, &r);
    EXPECT_TRUE(Same(r, RECT{300, 200, 800, 600})) << Str(r);
    // Without a main window, centring uses the main monitor's work area.
    CenterOnMainMonitor(w);
    GetWindowRect(w, &r);
    EXPECT_TRUE(Same(r, RECT{550, 280, 1050, 680})) << Str(r);
    // With a main window: over the part of it that lies on the work area.
    HWND mainWnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"main", WS_POPUP, -200, 100, 800, 500, nullptr,
                                   nullptr, nullptr, nullptr);
    MonitorsMainForm = mainWnd;
    CenterOnMainMonitor(w);
    GetWindowRect(w, &r);
    EXPECT_TRUE(Same(r, RECT{50, 150, 550, 550})) << Str(r);
    MonitorsMainForm = nullptr;
    DestroyWindow(mainWnd);
    DestroyWindow(w);
    SetMonitorSource(nullptr);
}
