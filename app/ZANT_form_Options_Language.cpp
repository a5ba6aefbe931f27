// The options window's language sheet: the language files of a folder with their descriptions,
// setting one at once, and going back to the built-in English texts.
#include "app/ZANT_form_Options.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Ini.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>

namespace {

constexpr int KLangDropDownCount = 12;
const wchar_t* const KBuiltIn = L" Internal language (English)";

}  // namespace

// An empty result means that the file could not be loaded or holds no description. ScanLangFolder
// and SetLanguage both take that as "not a language file", so the description doubles as the
// validity test.
std::wstring Tform_Options::ReadLangDescription(const std::wstring& path, bool utf8) {
    TBKMIni ini;
    ini.Utf8Values = utf8;
    if (ini.LoadFromFile(path) != 0) return L"";
    return TrimText(ini.ReadString(ini.FindSection(L"Lang"), L"LangDescription", L""));
}

// Searches the expanded form of the typed folder but remembers the typed form. FLangFiles is
// emptied first, so a missing folder gives an empty list and not the rows of the folder before.
void Tform_Options::ScanLangFolder(const std::wstring& typed) {
    FLangFiles.clear();
    const std::wstring folder = ExpandEnvText(TrimText(typed));
    if (!folder.empty() && PathExists(AppendPathDelim(folder))) {
        TWaitCursor wait;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(LongPathName(AppendPathDelim(folder) + L"*.lng").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                // In a do-while loop, continue jumps to the FindNextFileW condition, so a skipped
                // entry still moves the search on.
                if (name == L"." || name == L".." || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
                const std::wstring description =
                    ReadLangDescription(AppendPathDelim(folder) + name, chkLangUTF8.Checked());
                if (!description.empty()) FLangFiles.push_back({description, name});
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        // Only a folder that yielded a language file enters the history. Otherwise LangBrowsePath
        // keeps its former value, which goes unused because SetLangClick stops on the empty
        // FLangFiles.
        if (!FLangFiles.empty()) {
            // Environment references stay unexpanded here: %APPDATA%\Lang is kept as
            // %APPDATA%\Lang\, and SetLanguage expands it when the file is needed.
            LangBrowsePath = AppendPathDelim(TrimText(typed));
            LangDirHistory.insert(LangDirHistory.begin(), TrimText(cmbLangPath.Text()));
            NormalizeStrList(LangDirHistory, std::nullopt, 100);
            FillLangHistory();
        }
    }
    // Sorting must come before the list box is filled, because a row number there is used directly
    // as an index into FLangFiles.
    std::sort(FLangFiles.begin(), FLangFiles.end(), [](const TLangRecord& a, const TLangRecord& b) {
        return UpperCopy(a.FileName) < UpperCopy(b.FileName);
    });
    lbxLangList.Clear();
    for (const TLangRecord& r : FLangFiles) lbxLangList.AddItem(L" " + r.FileName + L" - " + r.Description);
    // The placeholder row has no record behind it, so code that maps a row to a file checks the
    // index against FLangFiles.size() and not against the row count.
    if (FLangFiles.empty())
        lbxLangList.AddItem(L" " + Lang(TLang::SG1_noItem));
    else
        lbxLangList.SetItemIndex(0);
    UpdateLangSelection();
    lblLangToSet.SetEnabled(!FLangFiles.empty());
    lbxLangList.SetEnabled(!FLangFiles.empty());
}

// The dropped list is at least as wide as the box and grows to the longest entry. Selecting the
// first entry replaces the typed text; with no history the typed text is put back.
void Tform_Options::FillLangHistory() {
    // Filling the box must not list the folder again: the change handler waits.
    const TNotifyEvent change = cmbLangPath.OnChange;
    cmbLangPath.OnChange = nullptr;
    const std::wstring typed = cmbLangPath.Text();
    cmbLangPath.SetItems(LangDirHistory);
    int widest = cmbLangPath.Width();
    for (const std::wstring& h : LangDirHistory) widest = std::max(widest, TextWidthIn(Font(), TrimText(h)) + 6);
    if (static_cast<int>(LangDirHistory.size()) > KLangDropDownCount) widest += GetSystemMetrics(SM_CXVSCROLL);
    cmbLangPath.SetDroppedWidth(widest);
    if (!LangDirHistory.empty())
        cmbLangPath.SetItemIndex(0);
    else
        cmbLangPath.SetText(typed);
    cmbLangPath.OnChange = change;
}

void Tform_Options::UpdateLangSelection() {
    const int index = lbxLangList.ItemIndex();
    if (index >= 0 && static_cast<size_t>(index) < FLangFiles.size()) {
        lblLangToSet.SetCaption(FLangFiles[static_cast<size_t>(index)].Description);
        btnSetLang.SetEnabled(true);
    } else {
        lblLangToSet.SetCaption(Lang(TLang::v112_LangNotSet));
        btnSetLang.SetEnabled(false);
    }
}

void Tform_Options::DrawLangItem(int index, HDC dc, const RECT& rect, UINT state) {
    PaintListItemBack(lbxLangList, dc, rect, state);
    if (index < 0 || index >= lbxLangList.Count()) return;
    TSelect font(dc, lbxLangList.Font().Handle());
    const std::wstring& caption = lbxLangList.Item(index);
    RECT r = rect;
    // DT_NOPREFIX keeps an ampersand in a file name or description visible instead of turning it
    // into an underline.
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Tform_Options::BrowseLangFolder() {
    std::wstring folder = ExpandEnvText(TrimText(cmbLangPath.Text()));
    if (!Dialogs().BrowseFolder(Handle(), Lang(TLang::v112_LocateLang), folder)) return;
    // Each piece of the path in display case.
    std::wstring shown, piece;
    for (wchar_t ch : AppendPathDelim(folder)) {
        piece += ch;
        if (ch != L'\\') continue;
        shown += DisplayCase(piece);
        piece.clear();
    }
    cmbLangPath.SetText(L" " + shown);
    ScanLangFolder(cmbLangPath.Text());
}

void Tform_Options::SetLangClick() {
    const int index = lbxLangList.ItemIndex();
    if (index < 0 || static_cast<size_t>(index) >= FLangFiles.size()) return;
    // LangBrowsePath ends in a delimiter and stems from the scan that filled the rows, so joining
    // it with the file name gives the full path.
    SetLanguage(LangBrowsePath + FLangFiles[static_cast<size_t>(index)].FileName, chkLangUTF8.Checked());
    ArrangeSheets();
}

void Tform_Options::SetLanguage(const std::wstring& path, bool utf8) {
    const std::wstring trimmed = TrimText(path);
    // The path may hold the environment references of the folder as it was typed.
    const std::wstring file = ExpandEnvText(trimmed);
    const std::wstring description = file.empty() || !PathExists(file) ? L"" : ReadLangDescription(file, utf8);
    // An empty path, a missing file and a missing description all end here: the panels show the
    // built-in language and LoadLanguage is not called.
    if (description.empty()) {
        ShowBuiltInLanguage();
        RunLanguageApplier();
        return;
    }
    pnlCurLangDescription.SetCaption(L" " + description);
    // The encoding goes with the file: the next start reads it as it was read now.
    CurrentLangPath = trimmed;
    bLangUTF8 = utf8;
    UpdateLangPathPanel();
    LoadLanguage(file, utf8);
}

// Changes only the panels and the hint. CurrentLangPath stays as it is, so a caller that wants the
// file forgotten clears it itself, as ResetDefaultClick does.
void Tform_Options::ShowBuiltInLanguage() {
    pnlCurLangDescription.SetCaption(KBuiltIn);
    pnlCurLangPath.SetCaption(L" " + Lang(TLang::s_None));
    FLangPathHint.Clear();
}

void Tform_Options::UpdateLangPathPanel() {
    const TFont& font = pnlCurLangPath.Font();
    const int room = pnlCurLangPath.Width() - TextWidthIn(font, L" w");
    const std::wstring shown = ShortenPathSmart(CurrentLangPath, TextWidthsIn(font), room);
    pnlCurLangPath.SetCaption(L" " + shown);
    if (shown != CurrentLangPath)
        FLangPathHint.Show(Handle(), pnlCurLangPath.Handle(), CurrentLangPath);
    else
        FLangPathHint.Clear();
}

void Tform_Options::ShowLangResetHint() {
    FLangResetHint.Show(Handle(), btnLangResetDefault.Handle(), L"Restore internal language (English). Requires restart.");
}

void Tform_Options::ResetDefaultClick() {
    CurrentLangPath.clear();
    ShowBuiltInLanguage();
    RunLanguageApplier();
}

// Positions inside each group are counted in cy from the group's own top, while y is the position
// on the sheet, moved on past both groups for the caller.
void Tform_Options::ArrangeLanguageSheet(int width, int& y) {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty");
    const int bh = ButtonHeightFor(font);
    const int top = line + 6, gx = 10, gap = 4;
    const int inner = width - 2 * gx;
    const int button = std::max({ButtonWidthFor(font, btnSetLang.Caption()), ButtonWidthFor(font, btnBrowse.Caption()),
                                 ButtonWidthFor(font, btnLangResetDefault.Caption()), btnOk.Width()});
    const int panelHeight = line + 8;

    int cy = top;
    for (auto [label, panel] : {std::pair{&lblLangInfoDesc, &pnlCurLangDescription}, std::pair{&lblInfoLangPath, &pnlCurLangPath}}) {
        label->SetBounds(gx, cy, inner, line);
        panel->SetBounds(gx, cy + line + 2, inner, panelHeight);
        cy += line + 2 + panelHeight + gap;
    }
    btnLangResetDefault.SetBounds(gx + inner - button, cy, button, bh);
    cy += bh + 8;
    gbxCurrentLang.SetBounds(6, y, width, cy);
    y += cy + 6;
    // The panel may have a new width, so the path is shortened afresh. Without a file the caption
    // set by ShowBuiltInLanguage must stay.
    if (!CurrentLangPath.empty()) UpdateLangPathPanel();

    cy = top;
    lblInfoLangSourcePath.SetBounds(gx, cy, inner, line);
    cy += line + 2;
    // With -1 the message returns the height of the closed box; before its window exists, the text
    // line height stands in.
    const int boxHeight = cmbLangPath.HandleAllocated()
                              ? static_cast<int>(SendMessageW(cmbLangPath.Handle(), CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6
                              : line + 8;
    const int utf8 = TextWidthIn(font, chkLangUTF8.Caption()) + line + 12;
    // The width leaves two gaps of 8: with inner 400, button 80 and utf8 60 the box spans 10 to
    // 254, the button 262 to 342 and the check box 350 to 410. The height covers the opened list.
    cmbLangPath.SetBounds(gx, cy, inner - button - utf8 - 16, KLangDropDownCount * (line + 2));
    btnBrowse.SetBounds(gx + inner - button - utf8 - 8, cy + (boxHeight - bh) / 2, button, bh);
    chkLangUTF8.SetBounds(gx + inner - utf8, cy + (boxHeight - line - 4) / 2, utf8, line + 4);
    cy += std::max(boxHeight, bh) + gap;
    lblInfoLanguages.SetBounds(gx, cy, inner, line);
    cy += line + 2;
    lbxLangList.SetItemHeight(line + 4);
    lbxLangList.SetBounds(gx, cy, inner, 6 * (line + 4) + 4);
    cy += lbxLangList.Height() + gap;
    lblLangToSet.SetAutoSize(false);
    lblLangToSet.SetBounds(gx, cy + (bh - line) / 2, inner - button - 8, line);
    btnSetLang.SetBounds(gx + inner - button, cy, button, bh);
    cy += bh + 8;
    gbxChangeLang.SetBounds(6, y, width, cy);
    y += cy + 6;
}
