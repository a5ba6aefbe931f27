// Small controls of dialogs: an icon, a bevel line or frame, a progress bar.
#pragma once

#include "ui/ZUI_Control.h"

#include <cstdint>

// Draws one icon (not owned) at its top-left corner, at the control's size.
class TImage : public TControl {
public:
    explicit TImage(TControl* parent);
    HICON Icon() const { return FIcon; }
    void SetIcon(HICON icon);

protected:
    void Paint(HDC dc) override;

private:
    HICON FIcon = nullptr;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine };

// An etched line or frame.
class TBevel : public TControl {
public:
    explicit TBevel(TControl* parent);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape shape);

protected:
    void Paint(HDC dc) override;

private:
    TBevelShape FShape = TBevelShape::bsTopLine;
};

// A progress bar over msctls_progress32 with a 32-bit range.
class TProgressBar : public TControl {
public:
    explicit TProgressBar(TControl* parent);
    int32_t Min() const { return FMin; }
    int32_t Max() const { return FMax; }
    int32_t Position() const { return FPosition; }
    void SetMin(int32_t value);
    void SetMax(int32_t value);
    // Kept within Min..Max, as the native bar does.
    void SetPosition(int32_t value);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    void Apply();
    int32_t FMin = 0, FMax = 100, FPosition = 0;
};
