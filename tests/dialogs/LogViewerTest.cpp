// The log viewer on real log files: the list of written logs, a log shown as UTF-8 or ANSI text
// with its figures, the search, deleting a log after the question, dropping the entries of logs
// that are gone, and logs that are missing, locked, empty or large.
#include "dialogs/ZANT_form_LogViewer.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_BaseLog.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Memory.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the log viewer over real files in a temporary folder and reads the outcome back from its
// controls. TViewer owns the folder, the histories, the settings, the prepared answers to message
// boxes and the form, which works on them through pointers. A test fills the history, and Show
// runs its checks inside the modal loop. There, input arrives as window messages, and Click waits
// until a log read in steps is complete. Changes the viewer makes can be compared in the same
// vectors after it closes. The call beside this constant runs during static initialisation, ahead
// of the tests.
const bool KUnmanaged = UseUnmanagedTestWindows();

// The form is the last member, so it is destroyed first, while the histories, settings and dialog
// answers it points to still exist. Keep it last when adding members.
struct TViewer {
    TTempDir dir{L"logview"};
    std::vector<std::wstring> history, searches{L"folder"};
    bool utf8 = true;
    TFormPlacement placement;
    TAnsweringDialogs dialogs;
    Tform_LogViewer f;
    TViewer() {
        // The form keeps these addresses and writes through them, which is how a test sees a
        // removed entry, a new search text or a changed encoding without asking the form.
        f.History = &history;
        f.SearchHistory = &searches;
        f.UTF8 = &utf8;
        f.Placement = &placement;
    }
    // A log file in the folder, added to the history's end.
    std::wstring Log(const std::wstring& name, const std::string& bytes) {
        // The name may contain folders, as in the test of shortened paths. The entry is added even
        // if writing the file fails, because EXPECT_TRUE records the failure and goes on.
        const std::wstring path = dir / name;
        EXPECT_TRUE(WriteTestFile(path, bytes));
        history.push_back(path);
        return path;
    }
    // Shows the viewer, runs `check` in it and closes it; the modal result.
    int Show(const std::function<void()>& check) {
        return ShowModalAnd(f, [&] {
            check();
            // A check may already have closed the viewer, by Escape or by a button. Then its own
            // modal result is left alone and is what Show returns.
            if (f.Visible()) f.SetModalResult(mrCancel);
        });
    }
    // A click on an item, as the mouse gives it; then the messages until the log is read.
    void Click(int index) {
        ClickOnly(index);
        // A large log is read from the message loop, so the messages must be handled before its
        // text is complete. The limit is two minutes; an item with nothing to read passes at once.
        EXPECT_TRUE(PumpFor([&] { return !f.Reading(); }, 120000));
    }
    // Presses and releases at the middle of the item, in the list's client coordinates: a
    // rectangle from (0, 16) to (200, 32) gives (100, 24). No messages are pumped, so a caller can
    // look at the state right after the click.
    void ClickOnly(int index) {
        const RECT r = f.lbxLogList.ItemRect(index);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(f.lbxLogList.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(f.lbxLogList.Handle(), WM_LBUTTONUP, 0, at);
    }
    // The buffer has one place more than the text for the terminating null. GetWindowTextW returns
    // the length without it, and the resize cuts it off, so an empty memo gives an empty string.
    std::wstring MemoText() const {
        HWND memo = f.Memo()->Handle();
        std::wstring s(static_cast<size_t>(GetWindowTextLengthW(memo)) + 1, L'\0');
        s.resize(static_cast<size_t>(GetWindowTextW(memo, s.data(), static_cast<int>(s.size()))));
        return s;
    }
    // The two positions are fetched through pointers because the message's return value has just
    // 16 bits for each, too few for a long log.
    std::pair<DWORD, DWORD> Selection() const {
        DWORD start = 0, end = 0;
        SendMessageW(f.Memo()->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    // The click is sent, not posted, so the search and any question it asks are finished on
    // return. Answers must therefore be prepared before the call.
    void Find(const std::wstring& text) {
        f.cmbFind.SetText(text);
        SendMessageW(f.btnFind.Handle(), BM_CLICK, 0, 0);
    }
    void Remove() { SendMessageW(f.btnRemove.Handle(), BM_CLICK, 0, 0); }
};

// Each line gets a line break, the last one too. In a text box two such lines count as three,
// since an empty line follows the final break.
std::wstring Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return Utf8ToWide(s);
}

std::string LogBytes(const std::vector<std::string>& lines) { return WideToUtf8(Lines(lines)); }

// The texts the window shows when nothing can be shown.
const std::wstring KNoLines = L" *** there are no lines ***";
std::wstring ErrorText(const std::wstring& path) { return L" *** error reading file '" + path + L"' ***"; }

}  // namespace

TEST(LogViewer, AnEmptyHistoryShowsItsOneItemInTheDisabledListAndNoLines) {
    TViewer x;
    x.Show([&] {
        ASSERT_EQ(x.f.lbxLogList.Count(), 1);
        EXPECT_EQ(x.f.lbxLogList.Item(0), L" *** there are no stored logs ***");
        EXPECT_FALSE(x.f.lbxLogList.Enabled());
        EXPECT_EQ(x.f.gbxLogList.Caption(), L"Logfile list doesn't have log files");
        EXPECT_EQ(x.f.gbxText.Caption(), L"No log file is selected");
        EXPECT_FALSE(x.f.Memo()->Enabled());
        EXPECT_EQ(x.MemoText(), KNoLines);
        EXPECT_FALSE(x.f.btnRemoveDead.Enabled());
        EXPECT_FALSE(x.f.btnRemove.Enabled());
        EXPECT_FALSE(x.f.btnFind.Enabled());
        EXPECT_FALSE(x.f.cmbFind.Enabled());
        // A simple panel means that no log is shown. The separate panels with position, lines,
        // size, date and path appear once one has been read.
        EXPECT_TRUE(x.f.stbStatus.SimplePanel());
        EXPECT_TRUE(x.f.btnClose.Enabled());
        // The default find entry of the settings stands in the box.
        EXPECT_EQ(x.f.cmbFind.Text(), L"folder");
        // Nothing happens on a click at the message item.
        x.Click(0);
        EXPECT_FALSE(x.f.Memo()->Enabled());
        EXPECT_TRUE(x.history.empty());
    });
    EXPECT_TRUE(x.dialogs.Asked.empty());
}

TEST(LogViewer, ListsTheWrittenLogsAndShowsTheChosenOneWithItsKindAndFigures) {
    TViewer x;
    // Two runs of the operation logs as the engine writes them: the newer run stands first.
    TBaseLog full(L"full"), error(L"error");
    // Both logs are opened, written and finished twice on the same object, so the second run meets
    // the file that the first one left.
    for (int run = 1; run <= 2; ++run) {
        for (TBaseLog* log : {&full, &error}) {
            log->Configure(x.dir.Path(), true, false, false, 1000);
            log->Open();
            log->AddLine("run " + std::to_string(run) + " of the " + WideToUtf8(log->Kind) + " log");
            // The bytes C3 A9 are the letter é in UTF-8. They make a wrong decoding visible, which
            // plain ASCII text would not.
            log->AddLine("Copied C:\\Data\\\xC3\xA9t\xC3\xA9.txt");
            log->Flush();
            log->Finish();
        }
    }
    ASSERT_TRUE(full.Written && error.Written);
    // This assignment fixes the first two places; the calls of Log below append behind them. The
    // list order is then full, error, removed folders, the dated log and the empty notes.txt, as
    // the indexes 0 to 4 used further down expect.
    x.history = {full.LogPath, error.LogPath};
    const std::wstring removed = x.Log(L"zantRemovedFolders.txt", LogBytes({"----- on today -----", "x"}));
    const std::wstring created = x.Log(L"ZANT_full (2018-01-02 03-04-05).log", std::string(3000, 'a'));
    const std::wstring other = x.Log(L"notes.txt", "");
    x.Show([&] {
        ASSERT_EQ(x.f.lbxLogList.Count(), 5);
        EXPECT_TRUE(x.f.lbxLogList.Enabled());
        EXPECT_EQ(x.f.lbxLogList.Item(0), L" " + full.LogPath);
        EXPECT_EQ(x.f.gbxLogList.Caption(), L"Logfile list contains 5 log files");
        // Opening the viewer selects nothing. Removing a log needs a selection and is disabled,
        // while removing dead entries works on the whole list and is available.
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), -1);
        EXPECT_EQ(x.f.gbxText.Caption(), L"No log file is selected");
        EXPECT_FALSE(x.f.btnRemove.Enabled());
        EXPECT_TRUE(x.f.btnRemoveDead.Enabled());
        EXPECT_EQ(x.f.ActiveControlOnShow(), &x.f.lbxLogList);

        x.Click(0);
        ASSERT_TRUE(x.f.Memo()->Enabled());
        EXPECT_EQ(x.MemoText(), Lines({"run 2 of the full log", "Copied C:\\Data\\\xC3\xA9t\xC3\xA9.txt",
                                       "run 1 of the full log", "Copied C:\\Data\\\xC3\xA9t\xC3\xA9.txt"}));
        EXPECT_EQ(x.f.gbxText.Caption(), L"Full log file: ZANT_full.log");
        EXPECT_EQ(x.f.BufferBytes(), 0u) << "the buffer is emptied once the text is shown";
        ASSERT_FALSE(x.f.stbStatus.SimplePanel());
        ASSERT_EQ(x.f.stbStatus.PanelCount(), 5);
        EXPECT_EQ(x.f.stbStatus.PanelText(0), L"1: 1");
        // Four lines were written, and the empty line after the last break makes five.
        EXPECT_EQ(x.f.stbStatus.PanelText(1), L"5 lines");
        // The figure is the length of the shown text in characters. These four lines with their
        // breaks have 94, while in UTF-8 they take 98 bytes because each é needs two.
        EXPECT_EQ(x.f.stbStatus.PanelText(2), std::to_wstring(x.MemoText().size()) + L" bytes");
        // A search with rfind limited to position 0 is a test for how the text begins. The date
        // after it depends on the run and is not compared.
        EXPECT_EQ(x.f.stbStatus.PanelText(3).rfind(L"modified ", 0), 0u) << WideToUtf8(x.f.stbStatus.PanelText(3));
        EXPECT_NE(x.f.stbStatus.PanelText(3), L"modified unknow");
        EXPECT_EQ(x.f.stbStatus.PanelText(4), full.LogPath);
        EXPECT_TRUE(x.f.btnRemove.Enabled());
        EXPECT_TRUE(x.f.btnFind.Enabled());
        CaptureDialog(x.f, L"log_viewer");
        ExpectTidy(x.f, "log viewer with a log");

        // Each kind of log by its name.
        const struct {
            int index;
            const wchar_t* title;
        } kinds[] = {{1, L"Error log file: ZANT_error.log"},
                     {2, L"Remove empty log file: zantRemovedFolders.txt"},
                     {3, L"Full log file: ZANT_full (2018-01-02 03-04-05).log"},
                     {4, L"log file: notes.txt"}};
        for (const auto& k : kinds) {
            SCOPED_TRACE(k.index);
            x.Click(k.index);
            EXPECT_EQ(x.f.gbxText.Caption(), k.title);
            EXPECT_TRUE(x.f.Memo()->Enabled());
        }
        // The loop ended on index 4, so this looks at notes.txt, which has no bytes. It must
        // differ from a failed read, which disables the memo and shows an error text.
        EXPECT_EQ(x.MemoText(), L"") << "an empty log is shown as empty, not as unreadable";
        // A text box has at least one line even when it is empty, hence 1 and not 0.
        EXPECT_EQ(x.f.stbStatus.PanelText(1), L"1 lines");
        EXPECT_EQ(x.f.stbStatus.PanelText(2), L"0 bytes");
        x.Click(3);
        EXPECT_EQ(x.MemoText(), std::wstring(3000, L'a'));
        EXPECT_EQ(x.f.stbStatus.PanelText(2), L"3,000 bytes");
    });
    // Sizes are cut down to whole kilobytes: 3000 / 1024 gives 2. An empty file still has a size
    // text, while a missing one gives an empty string.
    EXPECT_EQ(Tform_LogViewer::SizeText(created), L"(2 KB)");
    EXPECT_EQ(Tform_LogViewer::SizeText(other), L"(0 KB)");
    EXPECT_EQ(Tform_LogViewer::SizeText(x.dir / L"missing.log"), L"");
    EXPECT_EQ(x.history.size(), 5u) << "looking changes nothing";
    EXPECT_TRUE(PathExists(removed));
}

TEST(LogViewer, UTF8ReloadsTheSameLogInTheOtherEncodingAndIsKeptForTheNextShowing) {
    TViewer x;
    x.utf8 = false;
    const std::string bytes = "Deleted C:\\\xC3\xA9t\xC3\xA9\\\r\n";
    x.Log(L"ZANT_full.log", bytes);
    x.Show([&] {
        EXPECT_FALSE(x.f.chkUTF8.Checked());
        x.Click(0);
        // The expected text is made with the machine's own ANSI code page, so the test does not
        // depend on which one is set.
        EXPECT_EQ(x.MemoText(), AnsiBufToWide(bytes.data(), bytes.size(), CP_ACP));
        // Switching the encoding reloads the selected log without a new choice in the list. No
        // messages are pumped here, because a log this small is shown before the click returns.
        SendMessageW(x.f.chkUTF8.Handle(), BM_CLICK, 0, 0);
        ASSERT_TRUE(x.f.chkUTF8.Checked());
        EXPECT_EQ(x.MemoText(), L"Deleted C:\\\u00E9t\u00E9\\\r\n");
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), 0);
    });
    // The viewer has written the choice back through its pointer, and the second showing starts
    // from that value.
    EXPECT_TRUE(x.utf8);
    x.Show([&] { EXPECT_TRUE(x.f.chkUTF8.Checked()); });
}

TEST(LogViewer, ALogThatCannotBeReadShowsAsSuchAndTheNextOneAgainShows) {
    TViewer x;
    // The history order is missing, locked, good, folder. Here even the parent folder does not
    // exist.
    const std::wstring missing = x.dir / L"gone\\ZANT_error.log";
    x.history.push_back(missing);
    const std::wstring locked = x.Log(L"locked.log", LogBytes({"held by another program"}));
    const std::wstring good = x.Log(L"ZANT_full.log", LogBytes({"fine"}));
    const std::wstring folder = x.dir / L"a folder";
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(folder, code));
    x.history.push_back(folder);
    // Share mode 0 refuses every other attempt to open the file while this handle is held, so the
    // viewer meets a sharing violation.
    HANDLE hold = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    x.Show([&] {
        // Index 2 is left out because it is the readable log. It is clicked after each failure to
        // show that the failure leaves nothing behind in the viewer.
        for (int i : {0, 1, 3}) {
            SCOPED_TRACE(i);
            const std::wstring path = x.history[static_cast<size_t>(i)];
            bool shortened = false;
            EXPECT_EQ(Tform_LogViewer::SizeText(path), L"") << "drawn grey, without a size";
            // The line is a blank, the path, a blank and the size. Without a size the second blank
            // ends it.
            EXPECT_EQ(x.f.ItemLine(i, shortened), L" " + path + L" ");
            x.Click(i);
            EXPECT_FALSE(x.f.Memo()->Enabled());
            EXPECT_EQ(x.MemoText(), ErrorText(path));
            EXPECT_FALSE(x.f.ReadOk());
            EXPECT_TRUE(x.f.stbStatus.SimplePanel());
            EXPECT_FALSE(x.f.btnFind.Enabled());
            EXPECT_TRUE(x.f.btnRemove.Enabled()) << "an unreadable log can still be removed";
            EXPECT_EQ(x.f.BufferBytes(), 0u);
            x.Click(2);
            EXPECT_TRUE(x.f.Memo()->Enabled());
            EXPECT_EQ(x.MemoText(), L"fine\r\n");
        }
    });
    CloseHandle(hold);
    EXPECT_EQ(x.history.size(), 4u);
    EXPECT_TRUE(PathExists(locked)) << "reading never touches a log";
}

TEST(LogViewer, ALargeLogIsReadWholeWithinTheBoundAndALargerOneShowsAsUnreadable) {
    TViewer x;
    // 1 MiB and a bit in lines: many 64 KB chunks, the last one short.
    std::string bytes;
    // Whole lines are added until the text has at least 1,048,699 bytes. That is 16 chunks of
    // 65,536 bytes and at least 123 bytes more, which fall into a short 17th chunk.
    for (int i = 0; bytes.size() < (1u << 20) + 123; ++i) bytes += "line " + std::to_string(i) + " copied\r\n";
    const std::wstring path = x.Log(L"ZANT_full.log", bytes);
    x.Show([&] {
        x.Click(0);
        ASSERT_TRUE(x.f.Memo()->Enabled());
        const std::wstring text = x.MemoText();
        // The text is plain ASCII, so characters and bytes agree in number. The comparison of the
        // tail below would notice a last chunk that was lost or repeated.
        EXPECT_EQ(text.size(), bytes.size());
        EXPECT_EQ(text.substr(text.size() - 40), Utf8ToWide(bytes.substr(bytes.size() - 40)));
        EXPECT_EQ(x.f.BufferBytes(), 0u);

        // Over the viewer's bound: not read at all.
        x.f.MaxFileBytes = 512u << 10;
        SendMessageW(x.f.chkUTF8.Handle(), BM_CLICK, 0, 0);
        EXPECT_FALSE(x.f.Memo()->Enabled());
        EXPECT_EQ(x.MemoText(), ErrorText(path));
        // The bound is put back first, so that the failure that follows comes from the buffer and
        // not from the size of the file.
        x.f.MaxFileBytes = Tform_LogViewer::kMaxFileBytes;

        // The buffer cannot be made as large as the file: a failed read, no crash.
        TGrowBlock::SetSizeLimit(512u << 10);
        SendMessageW(x.f.chkUTF8.Handle(), BM_CLICK, 0, 0);
        // The limit belongs to the class, not to one buffer, so it is lifted right after the click
        // and before the checks, where it can no longer affect other code.
        TGrowBlock::SetSizeLimit(0);
        EXPECT_FALSE(x.f.Memo()->Enabled());
        EXPECT_EQ(x.MemoText(), ErrorText(path));
        EXPECT_EQ(x.f.BufferBytes(), 0u);
    });
    // LoadFile on its own: the codes it gives.
    EXPECT_EQ(x.f.LoadFile(x.dir / L"none.log"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    x.f.MaxFileBytes = 1000;
    EXPECT_EQ(x.f.LoadFile(path), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(x.f.BufferBytes(), 0u);
    x.f.MaxFileBytes = Tform_LogViewer::kMaxFileBytes;
    EXPECT_EQ(x.f.LoadFile(path), 0u);
    EXPECT_EQ(x.f.BufferBytes(), bytes.size());
}

// Handles messages one at a time as the modal loop does, until done() holds (true) or ms have
// passed (false).
bool PumpEach(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right even when the tick count wraps around to zero
        // between the two readings.
        if (GetTickCount() - start > ms) return false;
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // An empty queue gives the processor away for a moment instead of spinning.
            Sleep(1);
        } else if (!IsFormMessage(m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    return true;
}

// A large log is read in steps from the message loop: the window paints and answers meanwhile,
// Escape stops the reading and keeps what is shown (the caption tells how far it got), and the
// next Escape closes the window.
TEST(LogViewer, ALargeLogIsReadInStepsThatEscapeStops) {
    TViewer x;
    std::string bytes;
    // The log is just over 8,388,608 bytes, large enough that the click returns with the reading
    // still under way.
    for (int i = 0; bytes.size() < (8u << 20); ++i) bytes += "line " + std::to_string(i) + " copied\r\n";
    x.Log(L"ZANT_full.log", bytes);
    size_t first = 0, later = 0;
    bool painted = false, stopped = false, closed = false;
    std::wstring caption;
    const int result = x.Show([&] {
        // Click would pump until the reading is over and leave nothing to stop.
        x.ClickOnly(0);
        first = x.MemoText().size();
        EXPECT_TRUE(x.f.Reading()) << "the click returns while the log is read";
        EXPECT_GT(first, 0u) << "the first part is shown at once";
        EXPECT_LT(first, bytes.size());
        EXPECT_TRUE(x.f.stbStatus.SimplePanel());
        EXPECT_EQ(x.f.stbStatus.SimpleText().rfind(L"Reading the log: ", 0), 0u) << WideToUtf8(x.f.stbStatus.SimpleText());
        // The window paints while the reading goes on.
        InvalidateRect(x.f.lbxLogList.Handle(), nullptr, TRUE);
        // Windows reports no update rectangle once the list has repainted itself. Reaching that
        // state shows that paint messages are served between the reading steps.
        painted = PumpEach([&] { return !GetUpdateRect(x.f.lbxLogList.Handle(), nullptr, FALSE); }, 5000);
        // Waiting for more text than the first part makes sure that at least one further step has
        // run before Escape is pressed.
        EXPECT_TRUE(PumpEach([&] { return static_cast<size_t>(GetWindowTextLengthW(x.f.Memo()->Handle())) > first; }, 20000));
        KeepPicture(x.f.Handle(), L"LogViewerReading");
        ASSERT_TRUE(PressKeyInActiveForm(x.f, x.f.Memo()->Handle(), VK_ESCAPE));
        KeepPicture(x.f.Handle(), L"LogViewerStopped");
        stopped = !x.f.Reading() && x.f.Visible();
        later = x.MemoText().size();
        caption = x.f.gbxText.Caption();
        // A stopped reading is not a failed one: the part already shown can be used and searched,
        // and the buffer has been released.
        EXPECT_TRUE(x.f.Memo()->Enabled());
        EXPECT_TRUE(x.f.btnFind.Enabled());
        EXPECT_EQ(x.f.BufferBytes(), 0u);
        // The next Escape, in the list the log was chosen in, closes the window.
        ASSERT_TRUE(PressKeyInActiveForm(x.f, x.f.lbxLogList.Handle(), VK_ESCAPE));
        closed = x.f.ModalResult() == mrCancel;
    });
    EXPECT_TRUE(painted);
    EXPECT_TRUE(stopped);
    EXPECT_GT(later, first);
    EXPECT_LT(later, bytes.size()) << "stopped before the end";
    EXPECT_EQ(caption.rfind(L"Full log file: ZANT_full.log (reading stopped at ", 0), 0u) << WideToUtf8(caption);
    // The total is 8,388,608 bytes and less than one line more. Divided by 1024 that is 8,192,
    // whose first digits with the separator are looked for here.
    EXPECT_NE(caption.find(L" of 8,1"), std::wstring::npos) << WideToUtf8(caption);
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, mrCancel);
}

// The log settings let a log grow to 100,000 KB before a new one is begun: a log well over 64 MB
// is one the program writes, and the viewer reads it whole. (Shown in Wine's text box, a log of
// this size takes most of a minute, so the reading is checked here and the showing above.)
TEST(LogViewer, ALogAsLargeAsTheLogSettingsAllowIsReadWhole) {
    TViewer x;
    const std::string line = "Copied C:\\Data\\" + std::string(100, 'x') + ".txt to D:\\Backup\\\r\n";
    std::string bytes;
    // Space is taken once for 102,400,000 bytes and one more line, because the loop may pass the
    // mark by less than a line. Growing step by step would copy the large text again and again.
    bytes.reserve(100000u * 1024 + line.size());
    while (bytes.size() < 100000u * 1024) bytes += line;
    const std::wstring path = x.Log(L"ZANT_full.log", bytes);
    // The test leaves the bound alone, so the read below runs under the one a viewer starts with.
    EXPECT_EQ(x.f.MaxFileBytes, Tform_LogViewer::kMaxFileBytes);
    ASSERT_EQ(x.f.LoadFile(path), 0u);
    ASSERT_EQ(x.f.BufferBytes(), bytes.size());
}

TEST(LogViewer, ALogOfMoreThan4GBIsSizedWhollyAndNotRead) {
    TViewer x;
    // A sparse file of 4 GiB and 100 bytes: its low 32 bits would make it a 100-byte file.
    const std::wstring path = x.Log(L"ZANT_full.log", "");
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    // The ll suffix makes the shift 64 bits wide; 4 << 30 does not fit into an int. The result is
    // 4,294,967,396.
    end.QuadPart = (4ll << 30) + 100;
    // Moving the pointer and setting the end gives the file its length without writing data.
    const bool sized = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    // The handle allows no sharing, so it is closed before the viewer opens the file, and before
    // the assertion, which would otherwise leave it open on failure.
    CloseHandle(h);
    ASSERT_TRUE(sized);
    // 4,294,967,396 / 1024 is 4,194,304 and a fraction, which is cut off. With the low 32 bits
    // alone the size would be 100 bytes and the text would show 0 KB.
    EXPECT_EQ(Tform_LogViewer::SizeText(path), L"(4,194,304 KB)");
    x.Show([&] {
        x.Click(0);
        EXPECT_FALSE(x.f.Memo()->Enabled());
        EXPECT_EQ(x.MemoText(), ErrorText(path));
        EXPECT_EQ(x.f.BufferBytes(), 0u);
    });
    EXPECT_EQ(x.f.LoadFile(path), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
}

TEST(LogViewer, TheWheelOnTheListShowsTheLogItMovesTo) {
    TViewer x;
    x.Log(L"a.log", "a\r\n");
    x.Log(L"b.log", "b\r\n");
    x.Show([&] {
        x.Click(0);
        HWND list = x.f.lbxLogList.Handle();
        RECT r;
        GetWindowRect(list, &r);
        // Wheel messages carry screen coordinates, unlike button messages, so the point is taken
        // from the window rectangle.
        const LPARAM at = MAKELPARAM(r.left + 5, r.top + 5);
        // The wheel distance is a signed number in the high word. The cast keeps its bit pattern,
        // and a negative value turns the wheel towards the user, to the next item.
        SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at);
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), 1);
        EXPECT_EQ(x.MemoText(), L"b\r\n");
        EXPECT_EQ(x.f.gbxText.Caption(), L"log file: b.log");
        SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), at);
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), 0);
        EXPECT_EQ(x.MemoText(), L"a\r\n");
    });
}

TEST(LogViewer, FindSelectsEachMatchInTurnAndAsksBeforeStartingAgain) {
    TViewer x;
    x.Log(L"ZANT_full.log", LogBytes({"Copy C:\\a.txt", "delete C:\\b.txt", "COPY C:\\c.txt"}));
    x.Show([&] {
        x.Click(0);
        const std::wstring text = x.MemoText();
        // This find respects case, so it passes over "Copy" in the first line and stops in the
        // third. The lines before it take 15 and 17 characters with their breaks, which gives
        // position 32.
        const DWORD second = static_cast<DWORD>(text.find(L"COPY"));
        // Letters are matched whatever their case.
        x.Find(L"copy");
        EXPECT_EQ(x.Selection(), std::make_pair(DWORD{0}, DWORD{4}));
        // The panel shows the end of the match, counted from 1: four letters from the line's start
        // put the caret at column 5.
        EXPECT_EQ(x.f.stbStatus.PanelText(0), L"1: 5");
        x.Find(L"copy");
        EXPECT_EQ(x.Selection(), std::make_pair(second, second + 4));
        EXPECT_EQ(x.f.stbStatus.PanelText(0), L"3: 5");
        EXPECT_TRUE(x.dialogs.Asked.empty());

        // Off the end: the question; No leaves the selection.
        x.dialogs.Answers = {IDNO};
        x.Find(L"copy");
        ASSERT_EQ(x.dialogs.Asked.size(), 1u);
        EXPECT_EQ(x.dialogs.Asked[0].Caption, L"Confirm start search");
        EXPECT_EQ(x.dialogs.Asked[0].Text, L"The text 'copy' was not found. Search from beginning again?");
        // The flags also carry the icon; the mask leaves just the set of buttons to compare.
        EXPECT_EQ(x.dialogs.Asked[0].Flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_EQ(x.Selection(), std::make_pair(second, second + 4));
        // Yes starts again from the beginning.
        x.dialogs.Answers = {IDYES};
        x.Find(L"copy");
        EXPECT_EQ(x.Selection(), std::make_pair(DWORD{0}, DWORD{4}));
        EXPECT_EQ(x.dialogs.Asked.size(), 2u);

        // Nothing anywhere, searched from a later place with Yes: the question, then the report.
        x.dialogs.Asked.clear();
        x.dialogs.Answers = {IDYES};
        x.Find(L"rename");
        ASSERT_EQ(x.dialogs.Asked.size(), 2u);
        EXPECT_EQ(x.dialogs.Asked[1].Caption, L"Search result");
        EXPECT_EQ(x.dialogs.Asked[1].Text, L"The text 'rename' is not found.");
        // From the beginning, nothing: only the report.
        x.dialogs.Asked.clear();
        // With the caret at the start the whole text has been searched, so asking whether to start
        // again would make no sense.
        SendMessageW(x.f.Memo()->Handle(), EM_SETSEL, 0, 0);
        x.Find(L"rename");
        ASSERT_EQ(x.dialogs.Asked.size(), 1u);
        EXPECT_EQ(x.dialogs.Asked[0].Caption, L"Search result");
        EXPECT_EQ(x.dialogs.Asked[0].Flags & MB_TYPEMASK, static_cast<UINT>(MB_OK));
        // The searches went to the front of the history, once each.
        EXPECT_EQ(x.searches, (std::vector<std::wstring>{L"rename", L"copy", L"folder"}));
        EXPECT_EQ(x.f.cmbFind.Items(), x.searches);
        EXPECT_EQ(x.f.cmbFind.Text(), L"rename");
    });
}

TEST(LogViewer, TheCaretPositionFollowsKeysMouseAndSelections) {
    TViewer x;
    x.Log(L"ZANT_full.log", LogBytes({"first line", "second line", "third"}));
    x.Show([&] {
        x.Click(0);
        HWND memo = x.f.Memo()->Handle();
        // EM_LINEINDEX gives the position of the first character of a line, counting lines from 0.
        // "first line" and its break take 12 characters, so the second line starts at 12.
        const int second = static_cast<int>(SendMessageW(memo, EM_LINEINDEX, 1, 0));
        const struct {
            const char* name;
            int start, end;
            const wchar_t* shown;
        } cases[] = {
            {"caret in the second line", second + 3, second + 3, L"2: 4"},
            {"selection within a line: its end", second + 1, second + 4, L"2: 5"},
            {"selection over two lines: its start", 3, second + 2, L"1: 4"},
            {"caret at the start of the last line", second + 13, second + 13, L"3: 1"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
            // Setting the selection by message does not tell the form about it. The release of a
            // key does, and the form then reads the caret again. The high bits mark the message as
            // a key going up.
            SendMessageW(memo, WM_KEYUP, VK_SHIFT, 0xC0000001);
            EXPECT_EQ(x.f.stbStatus.PanelText(0), c.shown);
        }
        // A click in the first line puts the caret there.
        SendMessageW(memo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 3));
        SendMessageW(memo, WM_LBUTTONUP, 0, MAKELPARAM(2, 3));
        EXPECT_EQ(x.f.stbStatus.PanelText(0), L"1: 1");
        // The arrow key moves it a line down.
        SendMessageW(memo, WM_KEYDOWN, VK_DOWN, 1);
        EXPECT_EQ(x.f.stbStatus.PanelText(0), L"2: 1");
    });
}

TEST(LogViewer, TheSearchHistoryKeepsAHundredEntriesWithoutDuplicates) {
    TViewer x;
    x.searches.clear();
    // The history begins full, with "text 0" to "text 99".
    for (int i = 0; i < 100; ++i) x.searches.push_back(L"text " + std::to_wstring(i));
    x.Log(L"ZANT_full.log", LogBytes({"x  Text 5"}));
    x.Show([&] {
        x.Click(0);
        // The two blanks belong to the search and match at positions 1 to 9 of "x  Text 5". The
        // history stores the text without them, and compares it without regard to case, so "TEXT
        // 5" replaces "text 5". One goes and one comes, which is why "text 99" keeps its place at
        // the end.
        x.Find(L"  TEXT 5");
        EXPECT_EQ(x.Selection(), std::make_pair(DWORD{1}, DWORD{9})) << "searched as typed";
    });
    ASSERT_EQ(x.searches.size(), 100u);
    EXPECT_EQ(x.searches[0], L"TEXT 5");
    EXPECT_EQ(x.searches[99], L"text 99");
    EXPECT_EQ(std::count(x.searches.begin(), x.searches.end(), L"text 5"), 0);
}

// A log that cannot be deleted (another program holds it) stays on disk as it was: read-only
// and hidden still, not stripped of its attributes by the attempt.
TEST(LogViewer, ALogThatCannotBeDeletedKeepsItsAttributes) {
    TViewer x;
    const std::wstring held = x.Log(L"held.log", "held\r\n");
    const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    ASSERT_TRUE(SetFileAttributesW(held.c_str(), attributes));
    // Others may read the file, so the viewer can show it, but deletion is not shared and
    // therefore fails while the handle is open.
    HANDLE hold = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    x.Show([&] {
        x.Click(0);
        x.dialogs.Answers = {IDYES};
        x.Remove();
    });
    CloseHandle(hold);
    EXPECT_TRUE(PathExists(held));
    EXPECT_EQ(x.history, std::vector<std::wstring>{held});
    // Just these two bits are compared, since the file system may set others, such as the archive
    // bit.
    EXPECT_EQ(GetFileAttributesW(held.c_str()) & attributes, attributes);
    // Windows does not delete a read-only file, so the attributes are cleared before the temporary
    // folder is taken down.
    SetFileAttributesW(held.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(LogViewer, RemoveDeletesTheLogOnlyAfterYesAndShowsTheNextOne) {
    TViewer x;
    const std::wstring a = x.Log(L"a.log", "first\r\n");
    const std::wstring b = x.Log(L"b.log", "second\r\n");
    const std::wstring c = x.Log(L"c.log", "third\r\n");
    // A read-only file cannot be deleted as it is. This log checks that a confirmed removal also
    // gets past the attribute.
    SetFileAttributesW(b.c_str(), FILE_ATTRIBUTE_READONLY);
    x.Show([&] {
        x.Click(1);
        // No: nothing changes.
        x.dialogs.Answers = {IDNO};
        x.Remove();
        ASSERT_EQ(x.dialogs.Asked.size(), 1u);
        EXPECT_EQ(x.dialogs.Asked[0].Caption, L"Confirm delete logfile");
        EXPECT_EQ(x.dialogs.Asked[0].Text, L"Do you really want to delete from disk the logfile?\r\n\r\n" + b);
        EXPECT_EQ(x.dialogs.Asked[0].Flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        EXPECT_TRUE(PathExists(b));
        EXPECT_EQ(x.history.size(), 3u);
        EXPECT_EQ(x.MemoText(), L"second\r\n");
        // Yes: the read-only log goes, and the one now in its place is shown.
        x.dialogs.Answers = {IDYES};
        x.Remove();
        EXPECT_FALSE(PathExists(b));
        EXPECT_EQ(x.history, (std::vector<std::wstring>{a, c}));
        EXPECT_EQ(x.f.lbxLogList.Count(), 2);
        // The selection keeps its index: with entry 1 gone, the third log has moved up into that
        // place.
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), 1);
        EXPECT_EQ(x.MemoText(), L"third\r\n");
        EXPECT_EQ(x.f.gbxLogList.Caption(), L"Logfile list contains 2 log files");
        // The last one removed: the new last one is shown.
        x.dialogs.Answers = {IDYES};
        x.Remove();
        EXPECT_FALSE(PathExists(c));
        // Index 1 no longer exists in a list of one entry, so the selection moves back to 0.
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), 0);
        EXPECT_EQ(x.MemoText(), L"first\r\n");
        // The only one removed: the empty list.
        x.dialogs.Answers = {IDYES};
        x.Remove();
        EXPECT_FALSE(PathExists(a));
        EXPECT_TRUE(x.history.empty());
        EXPECT_FALSE(x.f.lbxLogList.Enabled());
        EXPECT_EQ(x.f.lbxLogList.Item(0), L" *** there are no stored logs ***");
        EXPECT_EQ(x.MemoText(), KNoLines);
        EXPECT_FALSE(x.f.btnRemove.Enabled());
        EXPECT_FALSE(x.f.btnRemoveDead.Enabled());
    });
    // One No and three Yes. A further entry would mean that some deletion had been reported as
    // failed.
    EXPECT_EQ(x.dialogs.Asked.size(), 4u);
}

// The entry of a log goes only with the log: one that is gone already goes at once; one another
// program holds open stays on disk and listed, and the person is told why it was not deleted.
TEST(LogViewer, RemovingALogThatIsGoneDropsItsEntryAndOneThatIsHeldStaysListedWithTheReason) {
    TViewer x;
    const std::wstring missing = x.dir / L"missing.log";
    x.history.push_back(missing);
    const std::wstring held = x.Log(L"held.log", "in use\r\n");
    const std::wstring kept = x.Log(L"kept.log", "kept\r\n");
    // Reading and writing are shared but deletion is not, so the viewer can show this log and gets
    // a sharing violation when it tries to delete it.
    HANDLE hold = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    x.Show([&] {
        // The answers are used up in order: Yes for the missing log, Yes for the held one and OK
        // for the report. That is why one box has been shown after the first removal and three
        // after the second.
        x.dialogs.Answers = {IDYES, IDYES, IDOK};
        x.Click(0);
        x.Remove();
        EXPECT_EQ(x.history, (std::vector<std::wstring>{held, kept}));
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), 0);
        EXPECT_EQ(x.MemoText(), L"in use\r\n");
        ASSERT_EQ(x.dialogs.Asked.size(), 1u) << "a log that is gone needs no explanation";

        // No click is needed: the removal before has selected the held log, and this one acts on
        // it.
        x.Remove();
        EXPECT_EQ(x.history, (std::vector<std::wstring>{held, kept}));
        EXPECT_EQ(x.f.lbxLogList.Count(), 2);
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), 0);
        EXPECT_EQ(x.MemoText(), L"in use\r\n");
        ASSERT_EQ(x.dialogs.Asked.size(), 3u);
        const auto& told = x.dialogs.Asked[2];
        EXPECT_EQ(told.Caption, L"File delete error");
        // The reason is taken from the system's own message text, so the comparison holds in
        // whatever language Windows runs.
        EXPECT_EQ(told.Text, L"Cannot delete " + held + L"\r\n\r\ndue to the following reason:\r\n" +
                                 SysErrorText(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(told.Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        CaptureDialog(x.f, L"LogViewer_held");
    });
    CloseHandle(hold);
    EXPECT_TRUE(PathExists(held));
    EXPECT_TRUE(PathExists(kept));
}

TEST(LogViewer, RemoveAllDeadLogsDropsOnlyTheEntriesOfMissingFilesAndDeletesNothing) {
    TViewer x;
    const std::wstring a = x.Log(L"a.log", "a\r\n");
    x.history.push_back(x.dir / L"gone1.log");
    const std::wstring b = x.Log(L"b.log", "b\r\n");
    x.history.push_back(x.dir / L"gone\\gone2.log");
    x.Show([&] {
        x.Click(2);
        EXPECT_EQ(x.MemoText(), L"b\r\n");
        // The list is a, gone1, b, gone2, with b chosen. No question is expected, because entries
        // are dropped and no file is touched.
        SendMessageW(x.f.btnRemoveDead.Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(x.history, (std::vector<std::wstring>{a, b}));
        ASSERT_EQ(x.f.lbxLogList.Count(), 2);
        EXPECT_EQ(x.f.lbxLogList.Item(1), L" " + b);
        // The chosen log still exists, but its index has changed from 2 to 1. The viewer drops the
        // selection and clears the text instead of following it.
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), -1);
        EXPECT_EQ(x.f.gbxText.Caption(), L"No log file is selected");
        EXPECT_EQ(x.MemoText(), KNoLines) << "no stale text of the log shown before";
        // The same item chosen again is read again.
        x.Click(1);
        EXPECT_EQ(x.MemoText(), L"b\r\n");
    });
    EXPECT_TRUE(x.dialogs.Asked.empty());
    EXPECT_TRUE(PathExists(a) && PathExists(b));
}

namespace {

// A stand-in for the main window that notes the messages it is posted.
class TMessageCounter : public TForm {
public:
    int LogOptions = 0;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
        // The number must equal the one the viewer posts, or the count stays at 0. The message is
        // counted and still passed on, so the form's normal handling is unchanged.
        if (msg == 0x041C) ++LogOptions;
        return TForm::WndProc(msg, wp, lp);
    }
};

}  // namespace

TEST(LogViewer, ChangeLogSettingAsksTheMainWindowForTheLogSheetAndCloses) {
    TMessageCounter main;
    // The main form is global to the process, so the earlier one is remembered and put back at the
    // end, before this one is destroyed.
    TForm* previous = MainForm();
    SetMainForm(&main);
    // Called for its effect: the window has to exist before the viewer can post a message to it.
    main.Handle();
    TViewer x;
    const int result = x.Show([&] { SendMessageW(x.f.btnOptions.Handle(), BM_CLICK, 0, 0); });
    EXPECT_FALSE(x.f.Visible());
    EXPECT_EQ(main.LogOptions, 0) << "handled once the viewer is gone";
    // The viewer posts its request instead of sending it, so it waits in the queue until the
    // messages are handled here, after the modal loop has ended.
    ProcessMessages();
    EXPECT_EQ(main.LogOptions, 1);
    EXPECT_EQ(result, mrCancel);
    SetMainForm(previous);
}

TEST(LogViewer, AClosedViewerHoldsNoFileContentsAndIsBuiltAgainAtTheNextShowing) {
    TViewer x;
    x.Log(L"ZANT_full.log", "secret\r\n");
    x.Show([&] {
        x.Click(0);
        EXPECT_EQ(x.MemoText(), L"secret\r\n");
    });
    // The memo exists just while the viewer is shown. MemoText, Selection and Click use it or the
    // list, so tests call them from inside Show.
    EXPECT_EQ(x.f.Memo(), nullptr);
    EXPECT_EQ(x.f.BufferBytes(), 0u);
    EXPECT_EQ(x.f.lbxLogList.Count(), 0);
    EXPECT_GT(x.placement.Width, 0) << "the placement is kept";
    x.Show([&] {
        ASSERT_NE(x.f.Memo(), nullptr);
        EXPECT_EQ(x.f.lbxLogList.Count(), 1);
        EXPECT_EQ(x.f.lbxLogList.ItemIndex(), -1);
        EXPECT_EQ(x.MemoText(), KNoLines);
        x.Click(0);
        EXPECT_EQ(x.MemoText(), L"secret\r\n") << "the first choice after a new showing is read";
        // Not smaller than its minimum.
        MINMAXINFO mm{};
        // The window is asked directly for the limits that Windows would request before a resize,
        // so no resizing is needed.
        SendMessageW(x.f.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
        EXPECT_EQ(mm.ptMinTrackSize.x, 300);
        EXPECT_EQ(mm.ptMinTrackSize.y, 400);
    });
}

TEST(LogViewer, AShortenedPathHasTheWholePathAndSizeAsItsHint) {
    TViewer x;
    std::wstring deep;
    // Each folder name with its separator has 28 characters, so six of them add 168 to the path,
    // more than the list can show.
    for (int i = 0; i < 6; ++i) deep += L"a rather long folder name " + std::to_wstring(i) + L"\\";
    const std::wstring longPath = x.Log(deep + L"ZANT_full.log", std::string(5000, 'x'));
    const std::wstring shortPath = x.Log(L"b.log", "b");
    x.Show([&] {
        bool shortened = false;
        const std::wstring line = x.f.ItemLine(0, shortened);
        EXPECT_TRUE(shortened);
        // Shortening takes its characters from the folders; the file name and the size stay whole.
        // 5000 bytes are shown as 4 KB.
        EXPECT_NE(line.find(L"ZANT_full.log (4 KB)"), std::wstring::npos) << WideToUtf8(line);
        EXPECT_LE(TextWidthIn(x.f.lbxLogList.Font(), line), x.f.lbxLogList.ClientWidth()) << "it fits the list";
        // The flag is still true from the call before, so this also checks that ItemLine resets it
        // for a line that fits.
        EXPECT_EQ(x.f.ItemLine(1, shortened), L" " + shortPath + L" (0 KB)");
        EXPECT_FALSE(shortened);
        // The mouse is imitated by a message in client coordinates, so the real pointer plays no
        // part.
        auto hover = [&](int index) {
            const RECT r = x.f.lbxLogList.ItemRect(index);
            SendMessageW(x.f.lbxLogList.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2));
        };
        hover(0);
        // A hint is given for a shortened line. Moving on to a line that is shown in full must
        // clear it again.
        EXPECT_EQ(x.f.ListHint(), longPath + L"\r\n(4 KB)");
        hover(1);
        EXPECT_EQ(x.f.ListHint(), L"");
        CaptureDialog(x.f, L"log_viewer_long_path");
    });
}

TEST(LogViewer, TheTextsFollowTheLanguage) {
    TViewer x;
    x.Log(L"ZANT_error.log", "e\r\n");
    x.Show([&] {
        x.Click(0);
        // The replaced texts last as long as this object, which is until the end of the callback.
        TTestLanguage lang({{TLang::v121_LogViewer, L"Protokolle"},
                            {TLang::v121_Logfile, L"Protokoll"},
                            {TLang::v121_btnRemove, L"Protokoll entfernen"},
                            {TLang::v121_ListContains, L"%s Protokolle"}});
        // The texts are loaded again while a log is open. Its caption is put together anew, with
        // "Error" untouched because no translation is given for it, and the %s takes the number of
        // logs.
        x.f.LoadTexts();
        EXPECT_EQ(x.f.Caption(), L"Protokolle");
        EXPECT_EQ(x.f.btnRemove.Caption(), L"Protokoll entfernen");
        EXPECT_EQ(x.f.gbxText.Caption(), L"Error Protokoll: ZANT_error.log");
        EXPECT_EQ(x.f.gbxLogList.Caption(), L"1 Protokolle");
        EXPECT_EQ(x.MemoText(), L"e\r\n");
    });
    // The test language is gone by now, so this second load brings the form back to its standard
    // texts.
    x.f.LoadTexts();
}

TEST(LogViewer, WithALargeFontTheControlsStayInsideAndApartAndTheButtonsShareOneWidth) {
    TFont font;
    font.SetHeight(font.Height() * 3 / 2);
    // The font is set before the viewer is built and cleared after the inner block has destroyed
    // it, so the form does not outlive its font setting.
    DialogEnv.UIFont = &font;
    {
        TViewer x;
        x.Log(L"ZANT_error.log", LogBytes({"Failed to copy C:\\a.txt", "Failed to delete C:\\b.txt"}));
        x.Show([&] {
            x.Click(0);
            ExpectTidy(x.f, "log viewer, large font");
            const int width = x.f.btnFind.Width();
            EXPECT_GE(width, 164);
            // The buttons are compared with the width of the Find button. Their positions are
            // relative to the group box, so right and lower edges are checked against its client
            // area.
            for (TControl* b : std::initializer_list<TControl*>{&x.f.btnRemove, &x.f.btnRemoveDead, &x.f.btnOptions,
                                                                 &x.f.btnClose}) {
                EXPECT_EQ(b->Width(), width);
                EXPECT_LE(b->Left() + b->Width(), x.f.gbxControls.ClientWidth());
                EXPECT_LE(b->Top() + b->Height(), x.f.gbxControls.ClientHeight());
            }
            EXPECT_EQ(x.f.cmbFind.Width(), width);
            CaptureDialog(x.f, L"large_log_viewer");
        });
    }
    DialogEnv.UIFont = nullptr;
}
