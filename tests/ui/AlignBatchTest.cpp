#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include "tests/common/WindowTests.h"

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
