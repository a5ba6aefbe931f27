/*
 * Lists the log files of the history and shows the chosen one in a read-only text box, where it
 * can be searched, reloaded as UTF-8 or deleted. SelectFile opens a file, then ReadStep moves its
 * bytes through FBuffer into the text box, the first step at once and later ones from a timer.
 * FRead exists just while such a reading runs; EndReading and StopReading close the file and free
 * the buffer. UpdateState derives captions, status bar and enabled controls from FRead, FReadOk,
 * the history and the selection, so it has to follow a change of these.
 */
#include "dialogs/ZANT_form_LogViewer.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <optional>

TFormRef<Tform_LogViewer> form_LogViewer;

Tform_LogViewer* CreateForm_LogViewer() { return CreateDialogOnce(form_LogViewer); }

// Does nothing while the window has not been created; otherwise it returns only when the person
// has closed the viewer.
void ShowLogViewer() {
    if (form_LogViewer) form_LogViewer->ShowModal();
}

namespace {

constexpr int kHelpContext = 700;
// Posted to the main window by btnOptionsClick. It lies in the range that starts at WM_USER, so it
// has a meaning only between these windows and both sides must use the same number.
constexpr UINT WM_ZANT_LOGOPTIONS = 0x041C;
// The most that one ReadChunk call takes from the file, and the amount by which the buffer grows
// when the file turns out longer than at opening.
constexpr DWORD kChunk = 65536;
constexpr int kMinButtonWidth = 164;
// Used twice: as the splitter's limit and, in Layout, as the smallest height of the top panel when
// the buttons need less than that.
constexpr int kSplitterMin = 195;
constexpr int kDropDownCount = 8;
// The steps come from a timer: its message waits behind painting and input, so they go first.
constexpr UINT_PTR kReadTimer = 0x4C56;
// A step of the reading appends pieces of text until this time is used; the text box takes its
// time over every line, so a piece is small enough to keep the window answering.
constexpr DWORD kStepMs = 40;
constexpr size_t kPieceBytes = 8192;
// What the first step shows whatever the time: a small log is there when the click returns.
constexpr size_t kFirstStepBytes = 65536;

// Only the letters a to z are folded, as the search has always done.
std::wstring UpperAZ(std::wstring text) {
    // Each letter is replaced by exactly one, so a position found in the folded text is the same
    // position in the text box. SearchFrom relies on that.
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

// The file's size, 64 bits; false when it cannot be opened or sized.
bool LogFileSize(const std::wstring& path, uint64_t& size) {
    // Sharing for reading and writing lets a log be sized while another program still writes to
    // it.
    HANDLE h = CreateFileW(LongPathName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER li{};
    const bool ok = GetFileSizeEx(h, &li) != FALSE;
    CloseHandle(h);
    if (!ok || li.QuadPart < 0) return false;
    size = static_cast<uint64_t>(li.QuadPart);
    return true;
}

// Makes the file writable and deletes it: 0 or the Windows error code. A file that cannot be
// deleted (open in another program) keeps its attributes.
DWORD DeleteLogFile(const std::wstring& path) {
    const std::wstring name = LongPathName(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // A result of 0 means success here, so a failure without an error code is reported as access
    // denied instead.
    if (!SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL)) return GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
    if (DeleteFileW(name.c_str())) return 0;
    // The code is taken before the attributes are put back, because that call can overwrite the
    // thread's last error.
    const DWORD code = GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(name.c_str(), attributes);
    return code;
}

}  // namespace

// ---------------------------------------------------------------- text box

TLogMemo::TLogMemo(TControl* parent) : TMemo(parent) {
    SetReadOnly(true);
    SetTabStop(true);
}

void TLogMemo::CreateParams(TCreateParams& p) {
    // The base class fills in the parameters first; the styles are added to its own. ES_NOHIDESEL
    // keeps a found text marked when the focus is on the find box or a button.
    TMemo::CreateParams(p);
    // Lines are never wrapped: a long log line scrolls sideways.
    p.Style |= WS_HSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL;
}

void TLogMemo::CreateWnd() {
    TMemo::CreateWnd();
    // No limit but the control's own, so a large log is shown whole.
    if (HandleAllocated()) SendMessageW(FHandle, EM_SETLIMITTEXT, 0, 0);
}

LRESULT TLogMemo::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The base class handles the message first, so the caret already stands at its new place when
    // OnCaretMoved reads it.
    const LRESULT r = TMemo::WndProc(msg, wp, lp);
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            if (OnCaretMoved) OnCaretMoved();
            break;
        default:
            break;
    }
    return r;
}

// ---------------------------------------------------------------- window

Tform_LogViewer::Tform_LogViewer() {
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetPosition(TPosition::poDesigned);
    ApplyDialogFont(*this);
    SetWindowActionIcon(*this, L"actLogViewer");
    SetHelpContext(kHelpContext);
    SetMinSize(300, 400);

    pnlTop.SetAlign(TAlign::alTop);
    pnlTop.SetBevelOuter(TBevelCut::bvNone);
    pnlTop.SetHeight(260);
    gbxControls.SetAlign(TAlign::alRight);
    gbxLogList.SetAlign(TAlign::alClient);
    lbxLogList.SetAlign(TAlign::alClient);
    lbxLogList.SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    // The rows are drawn here because their text depends on the width of the list and on whether
    // the file could be opened.
    lbxLogList.OnDrawItem = [this](int i, HDC dc, const RECT& r, UINT state) { DrawItem(i, dc, r, state); };
    lbxLogList.OnClick = [this] { SelectFile(); };
    // DrawItem chooses its colours by whether the list has the focus, so gaining and losing it
    // both need a repaint.
    lbxLogList.OnSetFocus = [this](HWND) { lbxLogList.Invalidate(); };
    lbxLogList.OnKillFocus = [this](HWND) { lbxLogList.Invalidate(); };
    lbxLogList.OnMouseMove = [this](TShiftState, int x, int y) { ListMouseMove(x, y); };
    // The wheel moves the selection one item; the file moved to is shown.
    auto wheel = [this](bool down, bool& handled) {
        const int i = lbxLogList.ItemIndex();
        if (FHasHistory) {
            if (down && i < lbxLogList.Count() - 1) lbxLogList.SetItemIndex(i + 1);
            if (!down && i > 0) lbxLogList.SetItemIndex(i - 1);
            SelectFile();
        }
        // Set even at the first and last row and without a history, so the wheel does nothing in
        // this list beyond moving the selection.
        handled = true;
    };
    lbxLogList.OnMouseWheelDown = [wheel](TShiftState, POINT, bool& handled) { wheel(true, handled); };
    lbxLogList.OnMouseWheelUp = [wheel](TShiftState, POINT, bool& handled) { wheel(false, handled); };
    // A new width changes how far the paths are shortened, so the rows are drawn again.
    pnlTop.OnResize = [this] { lbxLogList.Invalidate(); };

    sptHorizontal.SetAlign(TAlign::alTop);
    sptHorizontal.SetHeight(4);
    sptHorizontal.SetMinSize(kSplitterMin);
    stbStatus.SetAlign(TAlign::alBottom);
    gbxText.SetAlign(TAlign::alClient);
    pnlEncoding.SetAlign(TAlign::alTop);
    pnlEncoding.SetBevelOuter(TBevelCut::bvNone);
    chkUTF8.OnClick = [this] {
        // The row stays the same when the encoding changes, and SelectFile would return at once.
        // The flag makes it read the file again and convert the bytes the other way.
        FForce = true;
        SelectFile();
    };

    for (TBKMBtnEx* b : {&btnFind, &btnRemove, &btnRemoveDead, &btnOptions, &btnClose}) StyleButton(*b);
    lblFindText.SetFocusControl(&cmbFind);
    cmbFind.OnDblClick = [this] { cmbFind.DropDown(); };
    btnFind.OnClick = [this] { btnFindClick(); };
    btnRemove.OnClick = [this] { btnRemoveClick(); };
    btnRemoveDead.OnClick = [this] { btnRemoveDeadClick(); };
    btnOptions.OnClick = [this] { btnOptionsClick(); };
    btnClose.SetModalResult(mrCancel);
    // Close answers both Enter and Escape. While a file is being read, PreTranslate takes Escape
    // before the button gets it.
    btnClose.SetDefault(true);
    btnClose.SetCancel(true);
    SetClientSize(640, 480);
    LoadTexts();
}

Tform_LogViewer::~Tform_LogViewer() = default;

void Tform_LogViewer::LoadTexts() {
    SetCaption(Lang(TLang::v121_LogViewer));
    gbxControls.SetCaption(Lang(TLang::v121_gbxControls));
    lblFindText.SetCaption(Lang(TLang::v121_lblFindText));
    btnFind.SetCaption(Lang(TLang::v121_btnFind));
    btnRemove.SetCaption(Lang(TLang::v121_btnRemove));
    btnRemoveDead.SetCaption(Lang(TLang::v121_btnRemoveDead));
    btnOptions.SetCaption(Lang(TLang::v121_btnOptions));
    btnClose.SetCaption(Lang(TLang::v121_btnClose));
    chkUTF8.SetCaption(L"UTF8");
    // Before the window is shown only the captions are set; DoShow calls Layout and fills the list
    // itself. On a visible window a change of language also changes the widths, so the layout is
    // done again.
    if (Visible()) {
        Layout();
        // The texts built from the table (list, group and status captions) follow too.
        if (!FHasHistory) lbxLogList.Clear();
        UpdateState();
        lbxLogList.Invalidate();
    }
}

void Tform_LogViewer::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font);
    stbStatus.SetHeight(line + 5);
    // DrawItem centres the text in this height; the 3 extra pixels are the space around it.
    lbxLogList.SetItemHeight(line + 3);
    pnlEncoding.SetHeight(line + 8);
    chkUTF8.SetBounds(0, 2, TextWidthIn(font, chkUTF8.Caption()) + 2 * line + 8, line + 4);

    // One width for the five buttons: the widest caption and "ww".
    int bw = kMinButtonWidth;
    for (const TBKMBtnEx* b : {&btnFind, &btnRemove, &btnRemoveDead, &btnOptions, &btnClose})
        bw = std::max(bw, TextWidthIn(font, b->Caption() + L"ww"));
    const int groupWidth = bw + 20;
    gbxControls.SetWidth(groupWidth);
    // Centres the buttons in the group: with the smallest width of 164 the group is 184 wide and x
    // is 10.
    const int x = (groupWidth - bw) / 2;
    int y = line + 8;
    lblFindText.SetBounds(x, y, bw, line);
    y += line + 2;
    // The height of 200 includes the dropped list, as Windows counts it for a combo box. The next
    // control is therefore placed by BoxHeight, the height of the closed box.
    cmbFind.SetBounds(x, y, bw, 200);
    y += cmbFind.BoxHeight() + 8;
    for (TBKMBtnEx* b : {&btnFind, &btnRemove, &btnRemoveDead, &btnOptions, &btnClose}) {
        b->SetBounds(x, y, bw, bh);
        y += bh + 6;
        // Wider gaps set the buttons apart as three groups: finding, removing, and options with
        // close.
        if (b == &btnFind || b == &btnRemoveDead) y += 6;
    }
    const int groupHeight = y + 4;
    gbxControls.SetMinSize(groupWidth, groupHeight);
    // The top panel cannot be dragged smaller than the button column, so a longer caption or a
    // larger font leaves no button cut off. The next line enlarges a panel that is already too
    // low.
    pnlTop.SetMinSize(0, std::max(groupHeight, kSplitterMin));
    if (pnlTop.Height() < groupHeight) pnlTop.SetHeight(groupHeight);
}

void Tform_LogViewer::FillFindCombo() {
    const std::vector<std::wstring>& items = SearchList();
    // The typed text is held over the refilling, so a new list of entries does not change what
    // stands in the box.
    const std::wstring text = cmbFind.Text();
    cmbFind.SetItems(items);
    cmbFind.SetText(text);
    // The list as wide as its widest entry, never narrower than the box.
    int widest = 0;
    for (const std::wstring& s : items) widest = std::max(widest, TextWidthIn(cmbFind.Font(), TrimText(s)));
    widest += 6;
    // With more entries than fit the dropped list a scroll bar appears, and its width is added so
    // that it does not cover the widest entry.
    if (static_cast<int>(items.size()) > kDropDownCount) widest += GetSystemMetrics(SM_CXVSCROLL);
    cmbFind.SetDroppedWidth(std::max(widest, cmbFind.Width()));
}

void Tform_LogViewer::MakeMemo() {
    // May be called at any time: an existing text box stays as it is. DoHide destroys the box, and
    // the next DoShow makes a new one.
    if (FMemo) return;
    FMemo = std::make_unique<TLogMemo>(&gbxText);
    FMemo->SetAlign(TAlign::alClient);
    FMemo->Font().Assign(Font());
    FMemo->OnCaretMoved = [this] { ShowCaretPos(); };
    FMemo->Handle();
    gbxText.Realign();
}

void Tform_LogViewer::ResetBuffer() { FBuffer.Free(); }

void Tform_LogViewer::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    FReadOk = true;
    FTimeKnown = false;
    MakeMemo();
    Layout();
    // Emptied first because FillFindCombo keeps the text it finds; without this the search text of
    // the last showing would remain when there is no search history.
    cmbFind.SetText(L"");
    FillFindCombo();
    if (!SearchList().empty()) cmbFind.SetItemIndex(0);
    // UTF8 and Placement may be null; the form then uses its own fields. DoHide writes back to the
    // same place that is read here.
    chkUTF8.SetChecked(UTF8 ? *UTF8 : FOwnUTF8);
    FForce = false;
    // Set back to normal before the stored placement is applied; a true result from the restoring
    // then maximizes the window.
    SetWindowState(TWindowState::wsNormal);
    if (RestoreFormPlacement(Handle(), 7, Placement ? *Placement : FOwnPlacement))
        SetWindowState(TWindowState::wsMaximized);
    // No row counts as loaded yet, so the first row chosen is read even if it has the same index
    // as the last one in the previous showing.
    FLastIndex = -1;
    FillList();
    SetActiveControl(&lbxLogList);
    TForm::DoShow();
}

void Tform_LogViewer::DoHide() {
    // The reading has to end before the text box goes, since its timer steps write into that box.
    // No state is updated, as the window is closing.
    StopReading(false);
    ResetBuffer();
    if (FMemo) {
        SetWindowTextW(FMemo->Handle(), L"");
        FMemo.reset();
    }
    lbxLogList.Clear();
    FHint.Clear();
    FHintIndex = -1;
    (UTF8 ? *UTF8 : FOwnUTF8) = chkUTF8.Checked();
    SaveFormPlacement(Handle(), Placement ? *Placement : FOwnPlacement);
    TForm::DoHide();
}

LRESULT Tform_LogViewer::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kReadTimer) {
        // The timer message ends here. A tick that was already waiting when the reading ended does
        // no harm, because ReadStep returns without FRead.
        ReadStep(false);
        return 0;
    }
    if (msg == WM_GETMINMAXINFO) {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
        // The larger value wins, so the system's own minimum is kept where it exceeds that of the
        // form.
        mm->ptMinTrackSize.x = std::max<LONG>(mm->ptMinTrackSize.x, MinWidth());
        mm->ptMinTrackSize.y = std::max<LONG>(mm->ptMinTrackSize.y, MinHeight());
        return 0;
    }
    return TForm::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- list

void Tform_LogViewer::FillList() {
    std::vector<std::wstring> items;
    // The sizes are read once here, not at each painting of an item: a log on a slow or lost
    // drive would hold up every paint.
    FSizes.clear();
    for (const std::wstring& path : HistoryList()) {
        // Each row starts with a blank as a margin. Whoever takes a path back from the list has to
        // trim it first.
        items.push_back(L" " + path);
        // FSizes runs parallel to the rows: entry i belongs to row i, and an empty text marks a
        // file that could not be opened.
        FSizes.push_back(SizeText(TrimText(path)));
    }
    lbxLogList.SetItems(items);
    FHint.Clear();
    FHintIndex = -1;
    UpdateState();
}

std::wstring Tform_LogViewer::SizeText(const std::wstring& path) {
    uint64_t size = 0;
    if (!LogFileSize(path, size)) return std::wstring();
    // Whole kilobytes, rounded down: 1023 bytes give "(0 KB)" and 2048 give "(2 KB)". An empty
    // file therefore still has a size text and is not drawn grey.
    return L"(" + FormatInt64Thousands(static_cast<int64_t>(size / 1024)) + L" KB)";
}

std::wstring Tform_LogViewer::ItemLine(int index, bool& shortened) {
    std::wstring size;
    return ItemLine(index, shortened, size);
}

// Builds the row as it is drawn: the path, shortened if needed, and the size behind it.
// `shortened` tells the mouse handler whether a hint is worthwhile. An index out of range gives an
// empty text and an empty size.
std::wstring Tform_LogViewer::ItemLine(int index, bool& shortened, std::wstring& size) {
    shortened = false;
    size.clear();
    if (index < 0 || index >= lbxLogList.Count()) return std::wstring();
    // Without a history the only row is the notice that there are no logs. It is returned
    // unchanged and without a size, so it is drawn grey as well.
    if (!FHasHistory) return lbxLogList.Item(index);
    const std::wstring path = TrimText(lbxLogList.Item(index));
    size = static_cast<size_t>(index) < FSizes.size() ? FSizes[static_cast<size_t>(index)] : SizeText(path);
    const TTextWidthFunc width = TextWidthsIn(lbxLogList.Font());
    // The size is measured first, with its blanks, and the path gets only the width left over. So
    // the size stays visible and the path is what gives way.
    const std::wstring shown = ShortenPathSmart(path, width, lbxLogList.ClientWidth() - width(L" " + size + L"  "));
    shortened = shown != path;
    return L" " + shown + L" " + size;
}

void Tform_LogViewer::DrawItem(int index, HDC dc, const RECT& rect, UINT state) {
    // The background is painted before the index is checked, so an empty list also gets its row
    // area filled.
    COLORREF text = FillListItem(dc, rect, state, lbxLogList.Focused()).Text;
    if (index < 0 || index >= lbxLogList.Count()) return;
    bool shortened = false;
    std::wstring size;
    const std::wstring shown = ItemLine(index, shortened, size);
    // A file that cannot be opened is drawn grey, without a size.
    if (size.empty()) text = GetSysColor(COLOR_GRAYTEXT);
    TSelect font(dc, lbxLogList.Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    SIZE ty{};
    GetTextExtentPoint32W(dc, L"Ty", 2, &ty);
    TextOutW(dc, rect.left, rect.top + (rect.bottom - rect.top - ty.cy) / 2, shown.c_str(),
             static_cast<int>(shown.size()));
}

void Tform_LogViewer::ListMouseMove(int x, int y) {
    const int index = lbxLogList.ItemAtPos(POINT{x, y}, true);
    // Moves within the same row end here; otherwise each of them would take the hint down and show
    // it again.
    if (index == FHintIndex) return;
    FHintIndex = index;
    FHint.Clear();
    bool shortened = false;
    std::wstring size;
    ItemLine(index, shortened, size);
    // A path that fits needs no hint. For a shortened one the hint shows the full path and, below
    // it, the size.
    if (!shortened) return;
    FHint.Show(Handle(), lbxLogList.Handle(), TrimText(lbxLogList.Item(index)) + L"\r\n" + size, 2000);
}

// ---------------------------------------------------------------- reading

struct Tform_LogViewer::TRead {
    // Shown <= Used <= Capacity holds throughout: ReadChunk raises Used, and ReadStep raises Shown
    // when a piece is in the text box. The object owns the handle, so destroying it closes the
    // file.
    HANDLE File = INVALID_HANDLE_VALUE;
    size_t Capacity = 0;  // of the buffer
    size_t Used = 0;      // bytes read into the buffer
    size_t Shown = 0;     // bytes of them in the text box
    uint64_t Size = 0;    // of the file when it was opened
    bool End = false;     // the file is read to its end
    ~TRead() {
        if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
    }
};

// Opens the file, notes its time and prepares the buffer, without reading anything. Returns 0 or a
// Windows error code; after an error the handle may be open in `read` and is closed with it.
DWORD Tform_LogViewer::BeginLoad(const std::wstring& path, TRead& read) {
    read.File = CreateFileW(LongPathName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (read.File == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code ? code : ERROR_OPEN_FAILED;
    }
    FILETIME created{}, accessed{}, written{};
    // A time that cannot be read is no error: FTimeKnown stays false and the status bar says so.
    if (GetFileTime(read.File, &created, &accessed, &written)) {
        FTimeText = FileTimeToText(written);
        FTimeKnown = true;
    }
    LARGE_INTEGER size{};
    // The bytes of an earlier file are freed before new room is asked for, so the two never need
    // memory together.
    ResetBuffer();
    if (!GetFileSizeEx(read.File, &size) || size.QuadPart < 0) return GetLastError() ? GetLastError() : ERROR_READ_FAULT;
    // Compared in 64 bits before the size is narrowed to size_t, which has 32 bits in a 32-bit
    // program.
    if (static_cast<uint64_t>(size.QuadPart) > MaxFileBytes) return ERROR_FILE_TOO_LARGE;
    read.Size = static_cast<uint64_t>(size.QuadPart);
    read.Capacity = static_cast<size_t>(size.QuadPart);
    return FBuffer.Resize(read.Capacity);
}

// Adds at most 64 KB to the buffer and returns 0 or an error code. A file of 100000 bytes takes a
// call for 65536, one for 34464 and a third whose one-byte probe finds nothing and sets End.
DWORD Tform_LogViewer::ReadChunk(TRead& read) {
    DWORD got = 0;
    if (read.Used == read.Capacity) {
        // Sized to the file once; a file that grows while it is read takes 64 KB more at a time,
        // up to the same bound.
        uint8_t probe = 0;
        if (!ReadFile(read.File, &probe, 1, &got, nullptr)) return GetLastError() ? GetLastError() : ERROR_READ_FAULT;
        if (got == 0) {
            read.End = true;
            return 0;
        }
        if (read.Capacity + kChunk > MaxFileBytes) return ERROR_FILE_TOO_LARGE;
        if (const DWORD code = FBuffer.Resize(read.Capacity + kChunk)) return code;
        read.Capacity += kChunk;
        // The probed byte is already taken from the file, so it must go into the buffer or it
        // would be missing from the text.
        FBuffer.Data()[read.Used++] = probe;
        return 0;
    }
    const DWORD room = static_cast<DWORD>(std::min<size_t>(kChunk, read.Capacity - read.Used));
    if (!ReadFile(read.File, FBuffer.Data() + read.Used, room, &got, nullptr))
        return GetLastError() ? GetLastError() : ERROR_READ_FAULT;
    // Nothing read although there is room: the file became shorter after it was opened. That
    // counts as its end, not as an error.
    if (got == 0) read.End = true;
    read.Used += got;
    return 0;
}

// Reads a whole file into FBuffer in one go, without the text box, and trims the buffer to the
// bytes read. It uses the same buffer as the reading in steps, so it must not be called while
// FRead is set.
DWORD Tform_LogViewer::LoadFile(const std::wstring& path) {
    TRead read;
    DWORD result = BeginLoad(path, read);
    while (!result && !read.End) result = ReadChunk(read);
    if (!result) result = FBuffer.Resize(read.Used);
    if (result) ResetBuffer();
    return result;
}

void Tform_LogViewer::SelectFile() {
    const int index = lbxLogList.ItemIndex();
    // A click on the row already loaded, or a wheel turn at the end of the list, does not read the
    // file again.
    if (index == FLastIndex && !FForce) return;
    FForce = false;
    StopReading(false);
    FStoppedText.clear();
    if (index < 0 || !FHasHistory) {
        UpdateState();
        return;
    }
    // Set before the file is opened, so a file that failed is not tried again by a second click on
    // its row, only after another row or a change of the encoding.
    FLastIndex = index;
    const std::wstring path = TrimText(lbxLogList.Item(index));
    // The log may have grown since the list was filled, so the size of the chosen row is
    // refreshed.
    if (static_cast<size_t>(index) < FSizes.size()) FSizes[static_cast<size_t>(index)] = SizeText(path);
    FErrorText.clear();
    FTimeKnown = false;
    MakeMemo();
    SetWindowTextW(FMemo->Handle(), L"");
    // Held locally until the file is open and the buffer ready. On an error it is destroyed on
    // return, which closes the handle, and FRead stays empty.
    auto read = std::make_unique<TRead>();
    const DWORD code = BeginLoad(path, *read);
    if (code) {
        ResetBuffer();
        FReadOk = false;
        FErrorText = FormatLang(L" *** %s '%s' ***", {Lang(TLang::v121_ErrorReading), path});
        UpdateState();
        return;
    }
    FReadOk = true;
    FRead = std::move(read);
    // The first step runs inside the click: a log below 64 KB is complete before this returns.
    ReadStep(true);
}

void Tform_LogViewer::ReadStep(bool first) {
    if (!FRead || !FMemo) return;
    // EndReading destroys the object that r refers to, so each call of it below is followed by a
    // return.
    TRead& r = *FRead;
    HWND memo = FMemo->Handle();
    const DWORD start = GetTickCount();
    const size_t shownAtStart = r.Shown;
    const bool utf8 = chkUTF8.Checked();
    // Appending moves the caret to the end: the person's place in what is shown is kept.
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    // The selection alone is not enough: the scroll position is noted as well, and keepPlace
    // scrolls back by the difference in lines.
    const LRESULT topLine = SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0);
    const auto keepPlace = [&] {
        SendMessageW(memo, EM_SETSEL, selStart, selEnd);
        SendMessageW(memo, EM_LINESCROLL, 0, topLine - SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
    };
    for (;;) {
        if (r.Shown == r.Used) {
            if (r.End) {
                keepPlace();
                EndReading(0);
                return;
            }
            // Everything read so far is shown, so the next chunk is fetched. Reading and showing
            // take turns, and the box fills while the file is still being read.
            if (const DWORD code = ReadChunk(r)) {
                EndReading(code);
                return;
            }
            continue;
        }
        // A piece ends behind a line end, so no character is cut; a line longer than a piece is
        // cut before a UTF-8 sequence or a double-byte character, unless the file ends there.
        const char* bytes = reinterpret_cast<const char*>(FBuffer.Data());
        size_t end = std::min(r.Used, r.Shown + kPieceBytes);
        if (end < r.Used || !r.End) {
            size_t cut = end;
            while (cut > r.Shown && bytes[cut - 1] != '\n') --cut;
            // With 8192 bytes at hand and the last line end at index 8100, cut is 8101: the piece
            // takes the line end along, and the other 91 bytes begin the next piece.
            if (cut > r.Shown) {
                end = cut;
            } else if (utf8) {
                while (end > r.Shown && (static_cast<uint8_t>(bytes[end - 1]) & 0xC0) == 0x80) --end;
                // The loop above has dropped the following bytes of the last sequence, and this
                // drops its first byte. For E2 82 AC at the end all three bytes wait for the next
                // piece, even when the sequence is complete.
                if (end > r.Shown && static_cast<uint8_t>(bytes[end - 1]) >= 0xC0) --end;
            } else if (IsDBCSLeadByte(static_cast<BYTE>(bytes[end - 1]))) {
                --end;
            }
            if (end == r.Shown) {
                // Not one whole character yet: more of the file first.
                if (r.End) end = r.Used;
                else if (const DWORD code = ReadChunk(r)) {
                    EndReading(code);
                    return;
                } else {
                    continue;
                }
            }
        }
        try {
            const std::wstring text = utf8 ? Utf8BufToWide(bytes + r.Shown, end - r.Shown)
                                           : AnsiBufToWide(bytes + r.Shown, end - r.Shown, CP_ACP);
            const LRESULT length = GetWindowTextLengthW(memo);
            // An empty selection at the end of the text turns the replacing into an appending. A
            // read-only box accepts this from the program, and FALSE keeps the piece out of the
            // undo buffer.
            SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(length), length);
            SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
        } catch (const std::bad_alloc&) {
            // A log too large for the memory there is: shown as a failed read, like any other.
            EndReading(ERROR_NOT_ENOUGH_MEMORY);
            return;
        }
        r.Shown = end;
        // The first step counts bytes and later ones count time. The test comes after a piece, so
        // each step shows at least one and the reading moves on. The unsigned difference stays
        // right when the tick counter wraps.
        if (first ? r.Shown - shownAtStart >= kFirstStepBytes : GetTickCount() - start >= kStepMs) break;
    }
    keepPlace();
    UpdateState();
    // Counted again from the end of this step: a loop that handles messages until none are
    // waiting comes to its end between two steps.
    SetTimer(Handle(), kReadTimer, USER_TIMER_MINIMUM, nullptr);
}

// Ends a reading that reached the end of the file (code 0) or failed. FRead is cleared before
// UpdateState, which would otherwise still show the progress and keep the search disabled.
void Tform_LogViewer::EndReading(DWORD code) {
    KillTimer(Handle(), kReadTimer);
    FRead.reset();
    ResetBuffer();
    FReadOk = code == 0;
    // After a failure the part already shown is removed; UpdateState then puts the error text in
    // its place.
    if (FMemo && code) SetWindowTextW(FMemo->Handle(), L"");
    if (code) {
        const int index = lbxLogList.ItemIndex();
        FErrorText = FormatLang(L" *** %s '%s' ***", {Lang(TLang::v121_ErrorReading),
                                                      index >= 0 ? TrimText(lbxLogList.Item(index)) : std::wstring()});
    }
    UpdateState();
}

// Breaks off a running reading; without one it does nothing. With `kept` the part read stays on
// screen and the caption tells how much it is. Without it the caller has to bring the window up to
// date.
void Tform_LogViewer::StopReading(bool kept) {
    if (!FRead) return;
    if (kept)
        FStoppedText = FormatLang(Lang(TLang::s_LogReadStopped),
                                  {FormatInt64Thousands(static_cast<int64_t>(FRead->Shown / 1024)),
                                   FormatInt64Thousands(static_cast<int64_t>(FRead->Size / 1024))});
    KillTimer(Handle(), kReadTimer);
    FRead.reset();
    ResetBuffer();
    if (kept) UpdateState();
}

bool Tform_LogViewer::PreTranslate(MSG& m) {
    // Escape stops a reading first, as it stops any work under way; the next one closes.
    if (FRead && m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE && (KeyboardShiftState() & (ssAlt | ssCtrl)) == 0) {
        StopReading(true);
        // The key is used up, so the Close button, which also answers Escape, does not close the
        // window with the same press.
        return true;
    }
    return TForm::PreTranslate(m);
}

// ---------------------------------------------------------------- state

std::wstring Tform_LogViewer::LogKind(const std::wstring& path) {
    // The second pattern covers names with a number behind them, such as "_full (2).log". The
    // first kind that matches is taken; other names get no prefix.
    if (path.find(L"_full.log") != std::wstring::npos || path.find(L"_full (") != std::wstring::npos) return L"Full ";
    if (path.find(L"_error.log") != std::wstring::npos || path.find(L"_error (") != std::wstring::npos)
        return L"Error ";
    if (path.find(L"zantRemovedFolders.txt") != std::wstring::npos) return L"Remove empty ";
    return std::wstring();
}

void Tform_LogViewer::UpdateState() {
    MakeMemo();
    FHasHistory = !HistoryList().empty();
    if (FHasHistory) {
        lbxLogList.SetEnabled(true);
        gbxLogList.SetCaption(FormatLang(Lang(TLang::v121_ListContains), {FormatThousands(static_cast<uint32_t>(lbxLogList.Count()))}));
    } else {
        lbxLogList.SetEnabled(false);
        gbxLogList.SetCaption(Lang(TLang::v121_ListNoFiles));
        if (lbxLogList.Count() == 0)
            lbxLogList.AddItem(FormatLang(L" *** %s ***", {Lang(TLang::v121_NoStoredLogs)}));
    }
    // The notice row of an empty history can be an item of the list but never counts as a selected
    // file.
    const int index = FHasHistory ? lbxLogList.ItemIndex() : -1;
    const bool selected = index >= 0;
    const bool readable = selected && FReadOk;
    const bool reading = FRead != nullptr;
    FMemo->SetEnabled(readable);
    if (!readable) {
        // The error text appears only when there is a history and the last reading failed. With
        // nothing selected after a good reading the box says that there are no lines.
        const std::wstring text = FReadOk || !FHasHistory ? FormatLang(L" *** %s ***", {Lang(TLang::v121_NoLines)})
                                                          : FErrorText;
        SetWindowTextW(FMemo->Handle(), text.c_str());
        stbStatus.SetSimplePanel(true);
        stbStatus.SetSimpleText(L"");
    }
    const std::wstring path = selected ? TrimText(lbxLogList.Item(index)) : std::wstring();
    if (!selected)
        gbxText.SetCaption(Lang(TLang::v121_NoFileSelected));
    else
        gbxText.SetCaption(FormatLang(L"%s%s: %s", {LogKind(path), Lang(TLang::v121_Logfile), ExtractLastPart(path)}) +
                           (FStoppedText.empty() ? std::wstring() : L" (" + FStoppedText + L")"));
    if (reading) {
        stbStatus.SetSimplePanel(true);
        stbStatus.SetSimpleText(FormatLang(Lang(TLang::s_LogReading),
                                           {FormatInt64Thousands(static_cast<int64_t>(FRead->Shown / 1024)),
                                            FormatInt64Thousands(static_cast<int64_t>(FRead->Size / 1024))}));
    } else if (readable) {
        HWND memo = FMemo->Handle();
        const TFont& font = Font();
        const auto width = [&](const std::wstring& t) { return TextWidthIn(font, t + L"W"); };
        // The box counts an empty last line; the count shown is that of the lines plus one.
        int lines = static_cast<int>(SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
        if (lines > 0 && SendMessageW(memo, EM_LINELENGTH, SendMessageW(memo, EM_LINEINDEX, lines - 1, 0), 0) == 0)
            --lines;
        const std::wstring linesText = FormatLang(L"%s %s", {FormatThousands(static_cast<uint32_t>(lines + 1)), Lang(TLang::v121_Lines)});
        const std::wstring bytesText = FormatLang(
            L"%s %s", {FormatThousands(static_cast<uint32_t>(GetWindowTextLengthW(memo))), Lang(TLang::v121_Bytes)});
        const std::wstring timeText = FTimeKnown ? FormatLang(L"%s %s", {Lang(TLang::v121_Modified), FTimeText})
                                                 : Lang(TLang::v121_ModifiedUnknow);
        // The panels have to be switched on before ShowCaretPos is called below, as it returns at
        // once on a simple status bar.
        stbStatus.SetSimplePanel(false);
        // The first panel is measured with the line count on both sides of the colon, so it keeps
        // its width while the caret moves: 12345 lines reserve room for "12345: 12345". The last
        // panel takes the rest of the bar.
        stbStatus.SetPanels({width(FormatLang(L"%d: %d", {lines, lines})), width(linesText), width(bytesText),
                             width(timeText), -1});
        stbStatus.SetPanelText(1, linesText);
        stbStatus.SetPanelText(2, bytesText);
        stbStatus.SetPanelText(3, timeText);
        stbStatus.SetPanelText(4, path);
        ShowCaretPos();
    }
    // Searching waits for the end of the reading, since until then the box holds only part of the
    // file.
    for (TControl* c : std::initializer_list<TControl*>{&lblFindText, &cmbFind, &btnFind}) c->SetEnabled(readable && !reading);
    btnRemoveDead.SetEnabled(FHasHistory);
    btnRemove.SetEnabled(selected);
}

void Tform_LogViewer::ShowCaretPos() {
    if (!FMemo || stbStatus.SimplePanel()) return;
    HWND memo = FMemo->Handle();
    DWORD start = 0, end = 0;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // With -1 the control gives the line of the caret or, when text is selected, the line in which
    // the selection begins.
    const int line = static_cast<int>(SendMessageW(memo, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
    const int lineStart = static_cast<int>(SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    int column = static_cast<int>(end) - lineStart;
    const int startLine = static_cast<int>(SendMessageW(memo, EM_LINEFROMCHAR, start, 0));
    const int endLine = static_cast<int>(SendMessageW(memo, EM_LINEFROMCHAR, end, 0));
    if (startLine == line && endLine != line) column = static_cast<int>(start) - lineStart;
    stbStatus.SetPanelText(0, FormatLang(L"%d: %d", {line + 1, column + 1}));
}

// ---------------------------------------------------------------- commands

bool Tform_LogViewer::SearchFrom(const std::wstring& typed, size_t from) {
    if (typed.empty() || !FMemo) return false;
    std::wstring text = FMemo->Caption();
    if (from > text.size()) return false;
    // The first match at or behind `from` counts, in the whole text of the box. The text is moved
    // into the folding, which spares a second copy of a large log.
    const size_t at = UpperAZ(std::move(text)).find(UpperAZ(typed), from);
    if (at == std::wstring::npos) return false;
    FMemo->SetFocus();
    // The match is selected, and the next search starts from its end. So matches do not overlap:
    // "aa" in "aaa" is found once.
    SendMessageW(FMemo->Handle(), EM_SETSEL, at, at + typed.size());
    SendMessageW(FMemo->Handle(), EM_SCROLLCARET, 0, 0);
    ShowCaretPos();
    return true;
}

void Tform_LogViewer::btnFindClick() {
    const std::wstring typed = cmbFind.Text();
    const std::wstring trimmed = TrimText(typed);
    if (!trimmed.empty()) {
        std::vector<std::wstring>& list = SearchList();
        // The trimmed text goes to the front of the history, while the search itself uses the text
        // as typed, with its blanks. Text made of blanks alone is searched for but not remembered.
        list.insert(list.begin(), trimmed);
        NormalizeStrList(list, std::nullopt, kSearchHistoryMax);
        FillFindCombo();
        cmbFind.SetText(typed);
    }
    if (!FMemo) return;
    DWORD start = 0, end = 0;
    SendMessageW(FMemo->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // From the end of the selection, or the caret when nothing is selected.
    const size_t from = end;
    if (SearchFrom(typed, from)) return;
    // The boxes stand centred on the viewer.
    TMessageBoxPlacer placer(Handle(), Handle(), 0, TMessageBoxPlacer::kCentred);
    const auto notFound = [&] {
        ShowMessageBox(Handle(), FormatLang(Lang(TLang::v121_TextNotFound2), {typed}), Lang(TLang::v121_SearchResult),
                       MB_OK | MB_ICONINFORMATION);
    };
    // The search began at the top, so the whole text has been covered and there is no point in
    // asking to start over.
    if (from == 0) {
        notFound();
        return;
    }
    const int answer = ShowMessageBox(Handle(), FormatLang(Lang(TLang::v121_TextNotFound), {typed}),
                                      Lang(TLang::v121_ConfirmSearch), MB_YESNOCANCEL | MB_ICONQUESTION);
    // Yes searches once more from the top; No and Cancel both leave the text and the selection as
    // they are.
    if (answer == IDYES && !SearchFrom(typed, 0)) notFound();
}

void Tform_LogViewer::btnRemoveClick() {
    const int index = lbxLogList.ItemIndex();
    std::vector<std::wstring>& history = HistoryList();
    // The index is checked against the history itself, as it is used below to erase from it. Rows
    // and history have the same order because FillList builds one from the other.
    if (!FHasHistory || index < 0 || index >= static_cast<int>(history.size())) return;
    const std::wstring path = TrimText(lbxLogList.Item(index));
    const int answer = ShowMessageBox(Handle(), FormatLang(L"%s\r\n\r\n%s", {Lang(TLang::v121_DeleteLogfile), path}),
                                      Lang(TLang::v121_ConfirmDelete), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDNO) return;
    // The file is not held open by a reading while it is deleted.
    StopReading(false);
    // A file that no longer exists needs no deleting; only its entry goes.
    if (PathExists(path)) {
        const DWORD code = DeleteLogFile(path);
        if (code) {
            // The log is still there: its entry stays, and the person learns why.
            ShowMessageBox(Handle(),
                           Lang(TLang::s_errCannotDelete) + path + L"\r\n\r\n" + Lang(TLang::v200_msgDueToReason) +
                               L"\r\n" + SysErrorText(code),
                           Lang(TLang::s_errFileDelete), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    history.erase(history.begin() + index);
    // The next file may now have the same index as the removed one, and without this SelectFile
    // would take it for already loaded.
    FLastIndex = -1;
    FillList();
    if (lbxLogList.Enabled()) {
        // The row that moved up is chosen, or the new last one: removing index 2 of three rows
        // leaves two, and index 1 is selected. With an empty history the list is disabled and
        // nothing is chosen.
        lbxLogList.SetItemIndex(std::min(index, lbxLogList.Count() - 1));
        SelectFile();
    }
}

void Tform_LogViewer::btnRemoveDeadClick() {
    std::vector<std::wstring>& history = HistoryList();
    // Only entries are dropped here, no file is deleted. A path that cannot be reached at the
    // moment, such as one on a drive that is not connected, counts as gone too.
    history.erase(std::remove_if(history.begin(), history.end(),
                                 [](const std::wstring& path) { return !PathExists(TrimText(path)); }),
                  history.end());
    FLastIndex = -1;
    FillList();
}

void Tform_LogViewer::btnOptionsClick() {
    // Posted rather than sent: the call returns at once, so this window can close without waiting
    // for the main window to deal with the message.
    if (TForm* main = MainForm()) PostMessageW(main->Handle(), WM_ZANT_LOGOPTIONS, 0, 0);
    SetModalResult(mrCancel);
}
