// A pie chart drawn with GDI: slices clockwise from twelve o'clock in the order they are added,
// each with its own colour and a boxed label outside the pie joined to its slice by a line.
// The 3D look squeezes the pie into an ellipse standing on a rim of darker colours.
#pragma once

#include "ui/ZUI_Control.h"

#include <string>
#include <vector>

struct TPieSlice {
    double Value = 0;
    std::wstring Label;
    TColor Color = clWhite;
};

// Where the last drawing put everything, in the coordinates of the rectangle it was given.
struct TPieLayout {
    struct TSlicePlace {
        double StartDeg = 0;  // clockwise from twelve o'clock
        double SweepDeg = 0;
        RECT LabelRect{};  // empty when the label was not drawn
    };
    POINT Center{};
    int RadiusX = 0, RadiusY = 0;
    int Depth = 0;  // the rim of the 3D look, 0 when flat
    std::vector<TSlicePlace> Slices;
};

class TPieChart : public TControl {
public:
    explicit TPieChart(TControl* parent);

    void Clear();
    void AddSlice(double value, const std::wstring& label, TColor color);
    const std::vector<TPieSlice>& Slices() const { return FSlices; }
    bool ThreeD() const { return FThreeD; }
    void SetThreeD(bool value);
    bool ShowLabels() const { return FShowLabels; }
    void SetShowLabels(bool value);

    // Draws the chart into rect of dc (the window paints through this, tests on a bitmap).
    void Draw(HDC dc, const RECT& rect);
    const TPieLayout& Layout() const { return FLayout; }

protected:
    void Paint(HDC dc) override;
    void Resize() override;

private:
    void PlaceLabels(HDC dc, const RECT& rect);
    std::vector<TPieSlice> FSlices;
    TPieLayout FLayout;
    bool FThreeD = false;
    bool FShowLabels = true;
};
