// The log viewer: the list of the log files the program wrote (the history the settings keep,
// newest first), one of them read as UTF-8 or ANSI text into a read-only box and searched; a
// file can be deleted from disk after a question, and the entries of files that are gone dropped.
// Shown modally; it changes the history in place. Nothing of a file stays in memory once the
// window is closed.
//
//   form_LogViewer->History = &LogFileHistory;  (and SearchHistory, UTF8, Placement)
//   form_LogViewer->ShowModal();
#pragma once

#include "base/BKM_unit_Memory.h"
#include "base/BKM_unit_Monitors.h"
#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Hint.h"
#include "ui/ZUI_StdCtrls.h"
#include "ui/ZUI_ToolBars.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The read-only text box of the viewer: both scroll bars, no word wrap, no limit on the text;
// tells its owner after every key and mouse press and release, so the caret position can follow.
class TLogMemo : public TMemo {
public:
    explicit TLogMemo(TControl* parent);
    TNotifyEvent OnCaretMoved;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class Tform_LogViewer : public TForm {
public:
    Tform_LogViewer();
    ~Tform_LogViewer() override;

    // The caller's lists and settings (not owned); null: the window's own.
    std::vector<std::wstring>* History = nullptr;        // the written log files, newest first
    std::vector<std::wstring>* SearchHistory = nullptr;  // the search texts
    bool* UTF8 = nullptr;                                // read the files as UTF-8
    TFormPlacement* Placement = nullptr;
    // Only a file larger than the text box can hold (a character per byte at most) is not read:
    // it shows as unreadable. The largest logs the log settings allow lie far below.
    static constexpr uint64_t kMaxFileBytes = 0x7FFFFFFE;
    uint64_t MaxFileBytes = kMaxFileBytes;
    static constexpr int kSearchHistoryMax = 100;

    // Reads the whole file into the text buffer; 0 or the Windows error code.
    DWORD LoadFile(const std::wstring& path);
    // A chosen log is read and shown in steps from the message loop, so the window answers while a
    // large one loads; Escape stops it, keeping what is shown.
    bool Reading() const { return FRead != nullptr; }
    void LoadTexts();
    void UpdateState();
    void FillList();
    // The selected file into the text box (a click on the list).
    void SelectFile();
    void btnFindClick();
    void btnRemoveClick();
    void btnRemoveDeadClick();
    void btnOptionsClick();
    void ShowCaretPos();

    // What the list and the text box show, for the window's own drawing and for tests.
    // The size text of an entry ("(12 KB)"), empty when the file cannot be opened or sized.
    static std::wstring SizeText(const std::wstring& path);
    // The line drawn for item `index` at the list's width; shortened tells whether the path was cut.
    std::wstring ItemLine(int index, bool& shortened);
    // The hint of the item last under the mouse (empty: none).
    const std::wstring& ListHint() const { return FHint.Text(); }
    // "Full ", "Error ", "Remove empty " or nothing, by the log's name.
    static std::wstring LogKind(const std::wstring& path);
    TLogMemo* Memo() const { return FMemo.get(); }
    // Bytes the text buffer holds now (the buffer is emptied after every load).
    size_t BufferBytes() const { return FBuffer.Size(); }
    bool ReadOk() const { return FReadOk; }

    TPanel pnlTop{this};
    TGroupBox gbxControls{&pnlTop};
    TLabel lblFindText{&gbxControls};
    TComboBox cmbFind{&gbxControls, TComboBoxStyle::csDropDown};
    TBKMBtnEx btnFind{&gbxControls};
    TBKMBtnEx btnRemove{&gbxControls};
    TBKMBtnEx btnRemoveDead{&gbxControls};
    TBKMBtnEx btnOptions{&gbxControls};
    TBKMBtnEx btnClose{&gbxControls};
    TGroupBox gbxLogList{&pnlTop};
    TBKMListBox lbxLogList{&gbxLogList};
    TBKMSplitter sptHorizontal{this};
    TStatusBar stbStatus{this};
    TGroupBox gbxText{this};
    TPanel pnlEncoding{&gbxText};
    TCheckBox chkUTF8{&pnlEncoding};

protected:
    void DoShow() override;
    void DoHide() override;
    bool PreTranslate(MSG& msg) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    std::vector<std::wstring>& HistoryList() { return History ? *History : FOwnHistory; }
    std::vector<std::wstring>& SearchList() { return SearchHistory ? *SearchHistory : FOwnSearch; }
    void Layout();
    void FillFindCombo();
    void MakeMemo();
    void ResetBuffer();
    struct TRead;
    // Opens the file and sizes the buffer to it; 0 or the Windows error code.
    DWORD BeginLoad(const std::wstring& path, TRead& read);
    // The next chunk of the file into the buffer; 0 or the Windows error code.
    DWORD ReadChunk(TRead& read);
    // Reads and shows the next part of the file; the first step shows a small log whole.
    void ReadStep(bool first);
    // Ends the reading: `code` 0 when the file was shown whole.
    void EndReading(DWORD code);
    // Stops a reading; kept: what is shown stays, and the caption tells how far it got.
    void StopReading(bool kept);
    void DrawItem(int index, HDC dc, const RECT& rect, UINT state);
    void ListMouseMove(int x, int y);
    std::wstring ItemLine(int index, bool& shortened, std::wstring& size);
    bool SearchFrom(const std::wstring& text, size_t from);

    std::unique_ptr<TLogMemo> FMemo;
    TGrowBlock FBuffer;
    std::unique_ptr<TRead> FRead;
    std::wstring FStoppedText;  // how far a stopped reading got
    int FLastIndex = -1;
    bool FForce = false;
    bool FReadOk = true;
    bool FTimeKnown = false;
    std::wstring FTimeText;
    std::wstring FErrorText;
    bool FHasHistory = false;
    std::vector<std::wstring> FSizes;  // of the listed logs, as read when the list was filled
    int FHintIndex = -1;
    TControlHint FHint;
    std::vector<std::wstring> FOwnHistory, FOwnSearch;
    bool FOwnUTF8 = false;
    TFormPlacement FOwnPlacement;
};

extern TFormRef<Tform_LogViewer> form_LogViewer;
// Made once at start, in its place of the program's creation order.
Tform_LogViewer* CreateForm_LogViewer();
// Shows the viewer modally (nothing before the window is made).
void ShowLogViewer();
