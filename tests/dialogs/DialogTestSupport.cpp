/*
 * Lets a test drive a dialog from inside its own modal loop, answer its message boxes and check
 * its layout. WhenShown hooks the form's OnShow and starts a timer there, and the timer runs the
 * test's code once messages are being handled; ShowModalAnd wraps this around ShowModal. Clicks
 * from ClickButton and Press are posted, so the test's code can return before the dialog reacts,
 * while DragItem sends its messages and is finished on return. The answering service and the test
 * language change state of the whole program and undo it in their destructors.
 */
#include "tests/dialogs/DialogTestSupport.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "ui/ZUI_StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// The initialiser is there for the call, which runs during static initialisation, before main and
// so before a test can make a window.
const bool KUnmanaged = UseUnmanagedTestWindows();
}

// The handler is put back here as well, for the case that the dialog closes before the timer of
// WhenShown has done it.
int ShowModalAnd(TForm& form, std::function<void()> act) {
    TNotifyEvent previous = form.OnShow;
    WhenShown(form, std::move(act));
    const int result = form.ShowModal();
    form.OnShow = previous;
    return result;
}

void PressKey(HWND wnd, WPARAM key) {
    PostMessageW(wnd, WM_KEYDOWN, key, 1);
    // The top two bits mark a key that was down and is now released, as Windows sets them for
    // WM_KEYUP.
    PostMessageW(wnd, WM_KEYUP, key, 0xC0000001);
}

bool PressKeyInActiveForm(TForm& form, HWND wnd, WPARAM key) {
    SetActiveWindow(form.Handle());
    if (GetActiveWindow() != form.Handle()) return false;
    for (MSG m : {MSG{wnd, WM_KEYDOWN, key, 1, GetTickCount(), {}}, MSG{wnd, WM_KEYUP, key, 0xC0000001, GetTickCount(), {}}}) {
        // As in a message loop, a message the form takes for itself is not dispatched again.
        if (IsFormMessage(m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return true;
}

void ClickButton(TControl& button) { PostMessageW(button.Handle(), BM_CLICK, 0, 0); }

bool PumpFor(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 32 ms. done() is asked before the time, so a condition that already holds succeeds
        // even with ms at 0.
        if (GetTickCount() - start > ms) return false;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(5);
    }
    return true;
}

namespace {
// Lives on the heap from WhenShown until the timer has fired, since WhenShown returns long before
// that.
struct TPendingAnswer {
    TForm* Form;
    TNotifyEvent Previous;
    std::function<void()> Act;
};
}  // namespace

void WhenShown(TForm& form, std::function<void()> act) {
    auto* job = new TPendingAnswer{&form, form.OnShow, std::move(act)};
    form.OnShow = [job] {
        if (job->Previous) job->Previous();
        // A timer procedure has to be a lambda without captures, so the job's address travels as
        // the timer id.
        SetTimer(job->Form->Handle(), reinterpret_cast<UINT_PTR>(job), 1, [](HWND w, UINT, UINT_PTR id, DWORD) {
            KillTimer(w, id);
            std::unique_ptr<TPendingAnswer> j(reinterpret_cast<TPendingAnswer*>(id));
            // The job's handler is replaced before act runs. So act may hook the same form again,
            // and no later showing can reach the job, which is freed when this callback ends.
            j->Form->OnShow = j->Previous;
            j->Act();
        });
    };
}

void Press(TForm& form, TControl& button) {
    if (button.Enabled()) {
        PostMessageW(button.Handle(), BM_CLICK, 0, 0);
        return;
    }
    ADD_FAILURE() << "the button is disabled";
    // Ends the modal loop, so that the test fails instead of hanging.
    form.SetModalResult(mrCancel);
}

TAnsweringDialogs::TAnsweringDialogs() { SetDialogService(this); }
// Sets no service rather than an earlier one, so these objects do not nest.
TAnsweringDialogs::~TAnsweringDialogs() { SetDialogService(nullptr); }

int TAnsweringDialogs::MessageDlg(HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
    Asked.push_back({text, caption, flags});
    if (Answers.empty()) return IDNO;
    int a = Answers.front();
    Answers.pop_front();
    return a;
}

TTestLanguage::TTestLanguage(std::vector<std::pair<TLang, std::wstring>> entries) {
    std::wstring text = L"[Lang]\r\nLangDescription=Test\r\n";
    for (auto& [id, value] : entries) {
        // The old text must be read before LoadLanguage at the end replaces it.
        FSaved.emplace_back(id, Lang(id));
        // One section header per entry: sections of one name merge.
        text += L"[" + Utf8ToWide(LangSectionName(LangInfo(id).Section)) + L"]\r\n";
        text += Utf8ToWide(LangInfo(id).Key) + L"=" + value + L"\r\n";
    }
    TTempDir dir(L"lang");
    std::wstring path = dir / L"test.lng";
    WriteTestFile(path, WideToUtf8(text));
    LoadLanguage(path, true);
}

TTestLanguage::~TTestLanguage() {
    for (auto& [id, value] : FSaved) Lang(id) = value;
}

void CaptureDialog(TForm& form, const std::wstring& name) { KeepPicture(form.Handle(), name); }

void DragItem(TListBox& list, int from, int to) {
    auto centre = [&](int index) {
        const RECT r = list.ItemRect(index);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    // Both points are worked out before the first message, so a list that changes during the drag
    // does not move the target.
    const POINT a = centre(from), b = centre(to);
    SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
    SendMessageW(list.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    SendMessageW(list.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
}

namespace {

RECT ClientBoundsOf(TControl& c, TForm& form) {
    RECT r;
    GetWindowRect(c.Handle(), &r);
    // The count of 2 converts the rectangle as two points, from screen to the form's client
    // coordinates.
    MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

void ExpectTidy(TForm& form, const char* name) {
    SCOPED_TRACE(name);
    std::vector<std::pair<TControl*, RECT>> leaves;
    std::function<void(TControl*)> walk = [&](TControl* c) {
        for (TControl* child : c->Controls()) {
            // Skipping a hidden control skips everything inside it too.
            if (!child->Showing()) continue;
            if (child->Controls().empty() && !dynamic_cast<TPanel*>(child)) leaves.emplace_back(child, ClientBoundsOf(*child, form));
            walk(child);
        }
    };
    walk(&form);
    const RECT client = form.ClientRect();
    for (size_t i = 0; i < leaves.size(); ++i) {
        const RECT& r = leaves[i].second;
        EXPECT_GE(r.left, client.left) << i;
        EXPECT_GE(r.top, client.top) << i;
        EXPECT_LE(r.right, client.right) << i << " " << leaves[i].first->Caption().size();
        EXPECT_LE(r.bottom, client.bottom) << i;
        for (size_t j = i + 1; j < leaves.size(); ++j) {
            RECT both;
            // Pairs are compared once, and an overlap of one pixel in either direction is allowed.
            // Edges at 100 and 99 pass; 100 and 98 are reported if the heights overlap by more
            // than a pixel as well.
            if (IntersectRect(&both, &r, &leaves[j].second) && both.right - both.left > 1 && both.bottom - both.top > 1)
                ADD_FAILURE() << "controls " << i << " and " << j << " overlap";
        }
    }
}
