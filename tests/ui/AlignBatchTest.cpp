#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"
#include "ui/ZUI_ToolBars.h"

#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// Layouts inside a batch wait for its end, nested batches for the outer one; then every noted
// control is laid out, parents first, so the children fit their parents' final sizes.
TEST(AlignBatch, LaysOutOnceAtTheEndParentsFirst) {
    TForm form;
    form.SetClientSize(400, 300);
    TPanel top(&form), body(&form);
    top.SetAlign(TAlign::alTop);
    top.SetHeight(40);
    body.SetAlign(TAlign::alClient);
    TPanel left(&body), rest(&body);
    left.SetAlign(TAlign::alLeft);
    left.SetWidth(100);
    rest.SetAlign(TAlign::alClient);
    for (TPanel* p : {&top, &body, &left, &rest}) p->SetBevelOuter(TBevelCut::bvNone);
    form.Handle();
    EXPECT_EQ(body.Height(), 260);

    TControl::BeginAlignBatch();
    TControl::BeginAlignBatch();
    top.SetHeight(60);
    form.SetClientSize(500, 400);
    auto late = std::make_unique<TPanel>(&body);
    late->SetBevelOuter(TBevelCut::bvNone);
    late->SetAlign(TAlign::alBottom);
    late->SetHeight(30);
    TControl::EndAlignBatch();
    // Still inside the outer batch: nothing moved yet.
    EXPECT_EQ(body.Top(), 40);
    EXPECT_EQ(rest.Width(), 300);
    // A control noted for a layout may go before the batch ends.
    TPanel* gone = &form.Make<TPanel>();
    gone->SetAlign(TAlign::alRight);
    TControl::EndAlignBatch();

    EXPECT_EQ(body.Top(), 60);
    EXPECT_EQ(body.Height(), 340);
    EXPECT_EQ(left.Height(), 310);
    EXPECT_EQ(late->Top(), 310);
    EXPECT_EQ(rest.Width(), body.Width() - 100);
    late.reset();
    TControl::BeginAlignBatch();
    TPanel* temp = new TPanel(&body);
    temp->SetAlign(TAlign::alTop);
    temp->SetHeight(10);
    delete temp;
    TControl::EndAlignBatch();
    EXPECT_EQ(left.Height(), 340);
}

// A bar that sizes itself to its buttons when its window is made, in the layout that makes it,
// moves the bars beside it: they do not stay where its size before its window put them.
TEST(AlignBatch, ABarSizedAsItsWindowIsMadeMovesTheBarsBesideIt) {
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "made in a batch" : "made at once");
        TForm form;
        form.SetClientSize(600, 200);
        TPanel row(&form);
        row.SetAlign(TAlign::alTop);
        row.SetHeight(30);
        row.SetBevelOuter(TBevelCut::bvNone);
        TToolBar bar(&row);
        bar.SetAlign(TAlign::alLeft);
        bar.SetAutoSize(true);
        bar.SetShowCaptions(true);
        std::vector<TToolButton> buttons(3);
        for (size_t i = 0; i < buttons.size(); ++i) buttons[i].Caption = L"Button number " + std::to_wstring(i);
        bar.SetButtons(std::move(buttons));
        TPanel beside(&row);
        beside.SetAlign(TAlign::alLeft);
        beside.SetWidth(100);
        beside.SetBevelOuter(TBevelCut::bvNone);
        const int before = bar.Width();
        if (batch) TControl::BeginAlignBatch();
        form.Handle();
        if (batch) TControl::EndAlignBatch();
        ASSERT_TRUE(bar.HandleAllocated());
        ASSERT_NE(bar.Width(), before) << "the bar kept its size";
        EXPECT_EQ(bar.Width(), bar.IdealSize().cx);
        EXPECT_EQ(beside.Left(), bar.Width());
        RECT r{};
        GetWindowRect(beside.Handle(), &r);
        MapWindowPoints(nullptr, row.Handle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, bar.Width());
    }
}

}  // namespace
