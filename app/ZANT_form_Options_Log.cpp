// The options window's log files sheet: where the operation logs go, and how the full log and the
// error log are written. Like the setting sheets it is a copy of the settings while the window is
// open; Apply and OK copy it back.
#include "app/ZANT_form_Options.h"

#include "app/ZANT_form_Main.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int kLogDropDownCount = 12;

}  // namespace

// Pairs the controls of each log with the settings they stand for, so the other methods can treat
// both logs alike. The order is fixed: LogFullClick and its siblings take index 0 for the full log
// and 1 for the error log. Without DoRun both entries point at one shared static record, so
// callers may read and write through Setting without a null check.
std::vector<Tform_Options::TLogControls> Tform_Options::Logs() {
    static TOperationLogSettings none;
    return {{&chkLogFull, &pnlLogFull, &rbtLogFull_new, &rbtLogFull_single, &pnlLogFullSingle, &rbtLogFull_Overwrite,
             &rbtLogFull_Append, &lblLogFull_Size, &spnLogFull_Size, &lblLogFull_KBytes, &lblLogFull_inf, &lblLogFull_ex,
             DoRun ? &DoRun->LogFullSettings : &none, L"full"},
            {&chkLogError, &pnlLogError, &rbtLogError_new, &rbtLogError_single, &pnlLogErrorSingle,
             &rbtLogError_Overwrite, &rbtLogError_Append, &lblLogError_Size, &spnLogError_Size, &lblLogError_KBytes,
             &lblLogError_inf, &lblLogError_ex, DoRun ? &DoRun->LogErrorSettings : &none, L"error"}};
}

// Switching between new and single file goes through LogNewClick, because the example name depends
// on it; the other choices affect only enabled states and go through LogEnableClick.
void Tform_Options::CreateLogSheet() {
    chkLogFull.OnClick = [this] { LogFullClick(); };
    chkLogError.OnClick = [this] { LogErrorClick(); };
    for (TRadioButton* r : {&rbtLogFull_Overwrite, &rbtLogFull_Append}) r->OnClick = [this] { LogFullClick(); };
    for (TRadioButton* r : {&rbtLogError_Overwrite, &rbtLogError_Append}) r->OnClick = [this] { LogErrorClick(); };
    for (TRadioButton* r : {&rbtLogFull_new, &rbtLogFull_single}) r->OnClick = [this] { LogFull_newClick(); };
    for (TRadioButton* r : {&rbtLogError_new, &rbtLogError_single}) r->OnClick = [this] { LogError_newClick(); };
    for (TSpinEdit* s : {&spnLogFull_Size, &spnLogError_Size}) {
        s->SetRange(kLogMinSizeKB, kLogMaxSizeKB);
        s->SetIncrement(100);
        s->OnChange = [this] { CheckOutClick(); };
    }
    for (TPanel* p : {&pnlLogFull, &pnlLogError}) p->SetBevelOuter(TBevelCut::bvLowered);
    for (TPanel* p : {&pnlLogFullSingle, &pnlLogErrorSingle}) p->SetBevelOuter(TBevelCut::bvNone);
    // These labels show file names and paths, in which an ampersand is an ordinary character.
    for (TLabel* l : {&lblLogFull_ex, &lblLogError_ex, static_cast<TLabel*>(&lblActualLog)}) l->SetShowAccelChar(false);
    cmbLogFolder.OnChange = [this] { UpdateActualLogFolder(); };
    cmbLogFolder.OnDblClick = [this] { cmbLogFolder.DropDown(); };
    lblActualLog.SetLink(true);
    // The folder is taken from the box and not from the caption, which may be shortened.
    lblActualLog.OnClick = [this] { OpenFolderInShell(ExpandEnvText(TrimText(cmbLogFolder.Text()))); };
    btnBrowseLog.OnClick = [this] { BrowseLogFolder(); };
    SetButtonFont(btnBrowseLog);
}

// ---------------------------------------------------------------- showing and applying

void Tform_Options::ShowLogSettings() {
    for (const TLogControls& log : Logs()) {
        log.Use->SetChecked(log.Setting->Use);
        (log.Setting->CreateNew ? log.New : log.Single)->SetChecked(true);
        (log.Setting->Overwrite ? log.Overwrite : log.Append)->SetChecked(true);
        log.Size->SetValue(static_cast<int>(log.Setting->MaxSizeKB));
        // Has to follow the loading of the values, since the example name and the enabled states
        // are both derived from the controls.
        LogNewClick(log);
    }
    FillLogHistory();
}

// The change handler is detached while the box is filled; otherwise UpdateActualLogFolder could
// run on a box that is only half set up.
void Tform_Options::FillLogHistory() {
    const TNotifyEvent change = cmbLogFolder.OnChange;
    cmbLogFolder.OnChange = nullptr;
    cmbLogFolder.SetItems(LogFolderHistory);
    int widest = 0;
    for (const std::wstring& h : LogFolderHistory) widest = std::max(widest, TextWidthIn(Font(), TrimText(h)) + 6);
    if (static_cast<int>(LogFolderHistory.size()) > kLogDropDownCount) widest += GetSystemMetrics(SM_CXVSCROLL);
    cmbLogFolder.SetDroppedWidth(std::max(widest, cmbLogFolder.Width()));
    const std::wstring upper = UpperCopy(LogFolder);
    for (size_t i = 0; i < LogFolderHistory.size(); ++i)
        if (UpperCopy(LogFolderHistory[i]) == upper) {
            // Selecting the matching entry marks it in the list; the text it puts into the box is
            // replaced below.
            cmbLogFolder.SetItemIndex(static_cast<int>(i));
            break;
        }
    // The setting as stored, whatever letter case the history item has.
    cmbLogFolder.SetText(LogFolder);
    cmbLogFolder.OnChange = change;
}

// Both buttons of a pair are compared, so a pair with neither button set counts as modified. With
// CreateNew true, New checked and Single clear make both tests false, which means unchanged.
bool Tform_Options::LogModified(const TLogControls& log) const {
    const TOperationLogSettings& s = *log.Setting;
    return log.Use->Checked() != s.Use || log.New->Checked() != s.CreateNew || log.Single->Checked() == s.CreateNew ||
           log.Overwrite->Checked() != s.Overwrite || log.Append->Checked() == s.Overwrite ||
           SpinNumber(*log.Size) != static_cast<int>(s.MaxSizeKB);
}

void Tform_Options::ApplyLogSettings() {
    for (const TLogControls& log : Logs()) {
        log.Setting->Use = log.Use->Checked();
        log.Setting->CreateNew = log.New->Checked();
        log.Setting->Overwrite = log.Overwrite->Checked();
        log.Setting->MaxSizeKB = static_cast<uint32_t>(SpinNumber(*log.Size));
    }
    // LogFolder is set before the history is refilled, because FillLogHistory looks it up among
    // the entries and shows it in the box.
    LogFolder = TrimText(cmbLogFolder.Text());
    LogFolderHistory.insert(LogFolderHistory.begin(), cmbLogFolder.Text());
    NormalizeStrList(LogFolderHistory, std::nullopt, HistoryCount);
    // The next run writes into the new folder, not into the one of the program's start.
    ResolveLogFolder(ProgramPath);
    FillLogHistory();
}

// ---------------------------------------------------------------- the folder

void Tform_Options::UpdateActualLogFolder() {
    const std::wstring path = ExpandEnvText(TrimText(cmbLogFolder.Text()));
    TControl* parent = lblActualLog.Parent();
    // Without a parent the room is 0, and a narrow parent cannot make it negative. A client width
    // of 400 and a left edge of 120 leave 274.
    const int room = std::max(0, (parent ? parent->ClientWidth() : 0) - lblActualLog.Left() - 6);
    const std::wstring shown = ShortenPathSmart(path, TextWidthsIn(lblActualLog.Font()), room);
    lblActualLog.SetCaption(shown);
    // The hint is attached to the label's window, so it needs the handle, and it appears just when
    // the caption no longer shows the whole path.
    if (shown != path && lblActualLog.HandleAllocated())
        FActualLogHint.Show(Handle(), lblActualLog.Handle(), path);
    else
        FActualLogHint.Clear();
    CheckOutClick();
}

void Tform_Options::BrowseLogFolder() {
    std::wstring folder = ExpandEnvText(TrimText(cmbLogFolder.Text()));
    if (!Dialogs().BrowseFolder(Handle(), Lang(TLang::v120_LocateLog), folder)) return;
    cmbLogFolder.SetText(AppendPathDelim(folder));
    UpdateActualLogFolder();
}

// Checks in turn for empty text, a path that is not full, and a missing folder. Each false return
// follows a message or a question, with the focus sent to the box where possible. True means that
// the folder exists, perhaps created just now.
bool Tform_Options::ValidateLogFolder() {
    const std::wstring folder = ExpandEnvText(TrimText(cmbLogFolder.Text()));
    auto focusBox = [this] {
        // The sheet is brought up first, since a control on a hidden sheet cannot take the focus.
        ShowSheet(osLogSettings);
        if (cmbLogFolder.CanFocus()) cmbLogFolder.SetFocus();
    };
    if (folder.empty()) {
        focusBox();
        ShowMessageBox(Handle(), Lang(TLang::v120_ChooseExisting), Lang(TLang::v118_msgEmptyField),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!IsFullFolderPath(folder)) {
        // A folder relative to wherever the program was started, or a reference to nothing.
        focusBox();
        ShowMessageBox(Handle(), folder + L"\r\n\r\n" + Lang(TLang::v120_ChooseExisting), Lang(TLang::v120_msgMainCaption),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    if (FolderExists(folder)) return true;
    focusBox();
    const std::wstring question = CreateFolderQuestion(TLang::v120_LogNotExist, folder, TLang::v200_msgChooseFolder);
    // No and Cancel have the same effect here: nothing is created and the check fails.
    if (ShowMessageBox(Handle(), question, Lang(TLang::v120_FolderNotExist), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return false;
    DWORD code = 0;
    if (ForceFolders(folder, code)) return true;
    const std::wstring text = Lang(TLang::v120_UnableCreate) + L"\r\n\r\n" + folder;
    std::wstring systemText;
    // The main form's box also gets the error code; without that form the plain message names only
    // the folder.
    if (form_Main)
        form_Main->ShowErrorBox(code, Lang(TLang::v120_CreationError), systemText, text);
    else
        ShowMessageBox(Handle(), text, Lang(TLang::v120_CreationError), MB_OK | MB_ICONERROR);
    return false;
}

// ---------------------------------------------------------------- dependent states

void Tform_Options::LogEnableClick(const TLogControls& log) {
    // The states are nested in three levels, each including the one before: log in use, single
    // file, append. With the log on and Single and Overwrite chosen, both file choices are enabled
    // but the size is not, as it goes with appending only.
    const bool use = log.Use->Checked();
    for (TControl* c : std::initializer_list<TControl*>{log.Panel, log.New, log.Single, log.Info, log.Example})
        c->SetEnabled(use);
    const bool single = use && log.Single->Checked();
    for (TControl* c : std::initializer_list<TControl*>{log.SinglePanel, log.Overwrite, log.Append}) c->SetEnabled(single);
    const bool size = single && log.Append->Checked();
    for (TControl* c : std::initializer_list<TControl*>{log.SizeLabel, log.Size, log.KBytes}) c->SetEnabled(size);
    CheckOutClick();
}

// For the kind "full" the example reads ZANT_full.log with a single file, and carries the text of
// NowFileNameText in brackets with new files. It ends in LogEnableClick, so a caller needs just
// this one call.
void Tform_Options::LogNewClick(const TLogControls& log) {
    const std::wstring kind = log.Kind;
    log.Example->SetCaption(log.New->Checked() ? L"ZANT_" + kind + L" (" + NowFileNameText() + L").log"
                                               : L"ZANT_" + kind + L".log");
    LogEnableClick(log);
}

void Tform_Options::LogFullClick() { LogEnableClick(Logs()[0]); }
void Tform_Options::LogErrorClick() { LogEnableClick(Logs()[1]); }
void Tform_Options::LogFull_newClick() { LogNewClick(Logs()[0]); }
void Tform_Options::LogError_newClick() { LogNewClick(Logs()[1]); }

// ---------------------------------------------------------------- layout

int Tform_Options::ArrangeLogSheet(int width) {
    // The sheet is filled from the top down, with y as the next free position; its final value is
    // returned as the height used.
    const TFont& font = Font();
    const int margin = 6, gx = 10, gap = 3;
    const int line = TextHeightIn(font, L"Ty");
    const int row = TextHeightIn(font, L"1yg") + 2;  // radio buttons and labels
    const int box = row + 2;
    const int eh = line + 8;
    const int bh = ButtonHeightFor(font);
    const int inner = width - 2 * margin;
    int y = margin;

    lblLogPath.SetBounds(margin, y, inner, line);
    y += line + 3;
    const int browse = ButtonWidthFor(font, btnBrowseLog.Caption());
    cmbLogFolder.SetBounds(margin, y, inner - browse - 6, kLogDropDownCount * (line + 2));
    const int boxHeight = std::max(eh, cmbLogFolder.BoxHeight());
    btnBrowseLog.SetBounds(margin + inner - browse, y + (boxHeight - bh) / 2, browse, bh);
    y += std::max(boxHeight, bh) + 6;
    const int inf = TextWidthIn(font, lblInf_ActualLog.Caption()) + 4;
    lblInf_ActualLog.SetBounds(margin, y, inf, row);
    lblActualLog.SetAutoSize(false);
    lblActualLog.SetBounds(margin + inf + 4, y, inner - inf - 4, row);
    y += row + 12;

    const int spinWidth = TextWidthIn(font, L"000000") + 16;
    const int arrows = GetSystemMetrics(SM_CXVSCROLL);
    for (const TLogControls& log : Logs()) {
        log.Use->Font().Assign(font);
        // The bold style is set before the caption is measured, because bold text is wider and
        // would be cut off otherwise.
        log.Use->Font().SetStyle(font.Style() | fsBold);
        const int useWidth = TextWidthIn(log.Use->Font(), log.Use->Caption()) + box + 8;
        const int pw = inner;
        // The check box straddles the panel's top edge, so the first row starts below its lower
        // half. With box 20 the panel begins at y + 10 and the row at 14 inside it, which is y +
        // 24, or 4 below the check box.
        int py = box / 2 + 4;
        log.New->SetBounds(gx, py, pw - 2 * gx, row);
        py += row + gap;
        log.Single->SetBounds(gx, py, pw - 2 * gx, row);
        py += row + gap;
        // The single-file choices, indented under their radio button.
        const int indent = gx + box;
        const int sw = pw - indent - gx;
        // The two choices and the size row are placed relative to SinglePanel, which itself gets
        // the indent further down.
        log.Overwrite->SetBounds(0, 0, sw, row);
        log.Append->SetBounds(0, row + gap, sw, row);
        const int sy = 2 * (row + gap);
        const int sizeLeft = box;
        const int labelWidth = TextWidthIn(font, log.SizeLabel->Caption()) + 4;
        log.SizeLabel->SetBounds(sizeLeft, sy + (eh - row) / 2, labelWidth, row);
        log.Size->SetBounds(sizeLeft + labelWidth + 6, sy, spinWidth, eh);
        // A scroll bar's width is added after the number as room for the arrows, so that the unit
        // label stays clear of them.
        const int unitLeft = log.Size->Left() + spinWidth + arrows + 6;
        log.KBytes->SetBounds(unitLeft, sy + (eh - row) / 2, TextWidthIn(font, log.KBytes->Caption()) + 4, row);
        log.SinglePanel->SetBounds(indent, py, sw, sy + eh);
        py += sy + eh + gap + 4;
        const int infoWidth = TextWidthIn(font, log.Info->Caption()) + 2;
        log.Info->SetBounds(gx, py, infoWidth, row);
        log.Example->SetAutoSize(false);
        log.Example->SetBounds(gx + infoWidth + 4, py, pw - gx - infoWidth - 4 - gx, row);
        py += row + 8;
        // The panel is sized after its rows, when py holds the height they need together.
        log.Panel->SetBounds(margin, y + box / 2, pw, py);
        log.Use->SetBounds(margin + gx, y, useWidth, box);
        y += box / 2 + py + margin + 4;
    }
    return y;
}
