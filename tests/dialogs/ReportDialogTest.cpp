// The report settings dialog: the texts it makes of fonts and names, the settings words it shows
// and stores, the checks of the output file (which never change a report that is there), and the
// Apply state.
#include "dialogs/ZANT_form_Report.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_Report.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>

#include <optional>

namespace {

// Colours are given as 0xBBGGRR, the red part in the lowest byte, so 0x800000 is dark blue.
// Without a colour the font is black.
TFont MakeFont(const std::wstring& name, int size, TFontStyles style, TColor color = 0) {
    TFont f;
    f.SetName(name);
    f.SetSize(size);
    f.SetStyle(style);
    f.SetColor(color);
    return f;
}

// Answers the boxes, and the font, colour and save dialogs with what the test put here.
class TReportDialogs : public TAnsweringDialogs {
public:
    // An empty optional stands for a cancelled dialog: the method returns false and leaves the
    // caller's value as it was. A filled one is handed back as the user's choice.
    std::optional<TFont> Font;
    std::optional<TColor> Color;
    std::optional<std::wstring> SavePath;
    // The request as it came in, so a test can read the name, filter and flags that the form
    // proposed.
    TFileDialogRequest LastSave;
    bool FontDlg(HWND, TFont& font) override {
        if (!Font) return false;
        font.Assign(*Font);
        return true;
    }
    bool ColorDlg(HWND, TColor& color) override {
        if (!Color) return false;
        color = *Color;
        return true;
    }
    bool SaveFile(TFileDialogRequest& request) override {
        // The copy is taken before FileName is replaced, and also for a cancelled dialog. Taken
        // later, it would hold the answer in place of the proposal.
        LastSave = request;
        if (!SavePath) return false;
        request.FileName = *SavePath;
        return true;
    }
};

// The temporary folder is declared first because the paths below are built from it. It is also
// destroyed last, after the form and the dialogs.
struct TReportFixture {
    TTempDir dir{L"rptdlg"};
    // Ends with a backslash, so tests append a file name directly.
    std::wstring out = dir / L"Out\\";
    Tform_Report f;
    TReportDialogs dialogs;
    TReportFixture() {
        // The output folder must be there, or each check of the output file would first ask about
        // a missing folder.
        CreateDirectoryW(out.c_str(), nullptr);
        // Only the path is set here; the folder is not made. It matters when the folder history is
        // empty.
        f.DocumentsFolder = dir / L"Docs\\";
        f.ProgramFolder = dir.Path();
        *f.PathHistory = {out};
        // The third field of SYSTEMTIME is the day of the week, so this reads as Tuesday 5 March
        // 2019, 14:03:22. The default report name is made from this time.
        SYSTEMTIME end{2019, 3, 2, 5, 14, 3, 22, 0};
        *const_cast<double*>(f.CompareEndTime) = SystemTimeToDateTime(end);
    }
    // Shows the dialog, runs act, and closes it with Cancel unless act closes it.
    int Show(const std::function<void()>& act, bool cancel = true) {
        return ShowModalAnd(f, [&] {
            act();
            // A test that presses OK itself passes false for cancel, as this click would otherwise
            // go to a dialog that is already closing.
            if (cancel) ClickButton(f.btnCancel);
        });
    }
    // Gives the captions in the order of asking, so one comparison checks which questions came,
    // how many and in what order.
    std::vector<std::wstring> Captions() const {
        std::vector<std::wstring> c;
        for (const auto& a : dialogs.Asked) c.push_back(a.Caption);
        return c;
    }
};

}  // namespace

// Each case gives one font and background and the two texts made from them: the CSS for the report
// and the caption for the dialog.
TEST(ReportDialog, StylesBecomeCssAndCaptions) {
    struct TCase {
        TFont Font;
        // In the same byte order as the font colour: 0x33CCFF has red FF, green CC and blue 33,
        // and must come out as #FFCC33.
        int32_t Background;
        std::wstring Css, Caption;
    } cases[] = {
        {MakeFont(L"Arial", 10, fsBold), 0x33CCFF,
         L"color:#000000; background:#FFCC33; font-family:Arial; font-size:10pt; font-weight:bold; ",
         L"Header font: Arial, 10, B"},
        {MakeFont(L"Tahoma", 8, 0, 0x800000), 0xFFFFFF,
         L"color:#000080; background:#FFFFFF; font-family:Tahoma; font-size:8pt; ", L"Header font: Tahoma, 8, Normal"},
        // Both lines in one declaration: a second text-decoration would take the underline away.
        {MakeFont(L"Courier New", 12, fsItalic | fsUnderline | fsStrikeOut, 0x0080FF), 0x010203,
         L"color:#FF8000; background:#030201; font-family:Courier New; font-size:12pt; font-style:italic; "
         L"text-decoration:underline line-through; ",
         L"Header font: Courier New, 12, IUS"},
        {MakeFont(L"Arial", 9, fsUnderline), 0xFFFFFF,
         L"color:#000000; background:#FFFFFF; font-family:Arial; font-size:9pt; text-decoration:underline; ",
         L"Header font: Arial, 9, U"},
        {MakeFont(L"Arial", 9, fsBold | fsStrikeOut), 0xFFFFFF,
         L"color:#000000; background:#FFFFFF; font-family:Arial; font-size:9pt; font-weight:bold; "
         L"text-decoration:line-through; ",
         L"Header font: Arial, 9, BS"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Css));
        EXPECT_EQ(FontToCss(c.Font, c.Background), c.Css);
        // The style letters follow the size in the order B, I, U, S, and a font with no style
        // shows the word Normal. Italic, underline and strikeout together give IUS.
        EXPECT_EQ(FontCaption(L"Header font:", c.Font), c.Caption);
    }
}

// Changing the format swaps the extension and trims the blanks around the name. A name that is
// empty or all blanks comes back unchanged, so no bare ".csv" is made of it.
TEST(ReportDialog, TheNameFollowsTheFormatAndTheDefaultNameTheComparisonTime) {
    const struct {
        std::wstring Name;
        bool Csv;
        std::wstring Result;
    } cases[] = {
        {L"Report (2019-03-05 14-03-22).html", true, L"Report (2019-03-05 14-03-22).csv"},
        {L"Report (2019-03-05 14-03-22).csv", false, L"Report (2019-03-05 14-03-22).html"},
        {L"  plain  ", true, L"plain.csv"},
        {L"", true, L""},
        {L"   ", false, L"   "},
    };
    for (const auto& c : cases) EXPECT_EQ(ReportNameForFormat(c.Name, c.Csv), c.Result) << WideToUtf8(c.Name);
    // Hour, minute and second have one digit each here, which shows that the name pads them with
    // zeros: 4:03:02 becomes 04-03-02.
    SYSTEMTIME end{2019, 3, 2, 5, 4, 3, 2, 0};
    EXPECT_EQ(DefaultReportName(SystemTimeToDateTime(end)), L"Report (2019-03-05 04-03-02).html");
}

// Stored values are put in first, then the controls are checked against them, then changed, and at
// last the values written by OK are compared. Bits that no control changed must survive the round
// trip.
TEST(ReportDialog, ShowsTheStoredSettingsAndOkStoresWhatWasChosen) {
    TReportFixture x;
    *x.f.HeaderContainer = rhDate | rhFiles | rhCsv;
    *x.f.GridFlags = rgFromLeft | rgSingles | rgExclude;
    *x.f.CompareContainer = rcLeftSize | rcLeftAttr;
    *x.f.Sort = TTableSort{false, 2, false};
    *x.f.StyleFonts[rsHeader] = MakeFont(L"Arial", 10, fsBold);
    *x.f.StyleBgColors[rsHeader] = 0x33CCFF;
    *const_cast<std::vector<std::wstring>*>(x.f.ExcludeHistory) = {L"*.tmp", L"*.bak"};
    // The mask differs from the history entry only in case. The box then shows the spelling of the
    // history, *.bak, and that is also what OK stores.
    const_cast<TFileFilter*>(x.f.TableFilter)->Exclude = L"*.BAK";
    const int result = x.Show([&] {
        EXPECT_TRUE(x.f.pnlSheet_General.Visible());
        EXPECT_FALSE(x.f.pnlSheet_Content.Visible());
        EXPECT_TRUE(x.f.chkComparisonDate.Checked());
        EXPECT_FALSE(x.f.chkTableConfig.Checked());
        EXPECT_TRUE(x.f.chkQFiles.Checked());
        EXPECT_TRUE(x.f.rbtCSV.Checked());
        // The newest entry of the folder history is proposed as the folder.
        EXPECT_EQ(x.f.cmbReportPath.Text(), x.out);
        // The name is the default one for the comparison time, but with .csv because rhCsv is set
        // in the stored header bits.
        EXPECT_EQ(x.f.cmbReportName.Text(), L"Report (2019-03-05 14-03-22).csv");
        EXPECT_TRUE(x.f.chkFromLeft.Checked());
        EXPECT_FALSE(x.f.chkEquals.Checked());
        EXPECT_TRUE(x.f.chkSingles.Checked());
        EXPECT_TRUE(x.f.chkUseExclude.Checked());
        // Each mask box is enabled by its own check box. Only rgExclude is stored, so the include
        // box is disabled and shows *.*.
        EXPECT_FALSE(x.f.cmbIncludeFilter.Enabled());
        EXPECT_TRUE(x.f.cmbExcludeFilter.Enabled());
        EXPECT_EQ(x.f.cmbIncludeFilter.Text(), L"*.*");
        EXPECT_EQ(x.f.cmbExcludeFilter.Text(), L"*.bak");
        // Without rcRightOwn both panels share one set of columns: the right group is hidden and
        // the left one is captioned for both.
        EXPECT_TRUE(x.f.rbtSame.Checked());
        EXPECT_FALSE(x.f.gbxColumnR.Visible());
        EXPECT_EQ(x.f.gbxColumnL.Caption(), L"Both panels");
        EXPECT_TRUE(x.f.chkSizeL.Checked());
        EXPECT_FALSE(x.f.DateTimeL.Checked());
        // Sort column 2 is shown as the date. Choosing the size further down stores column 3.
        EXPECT_TRUE(x.f.rbtDate.Checked());
        EXPECT_TRUE(x.f.rbtDescending.Checked());
        EXPECT_TRUE(x.f.rbtRight.Checked());
        EXPECT_EQ(x.f.Styles[rsHeader].Group.Caption(), L"Header font: Arial, 10, B");
        // Filling the controls from the stored settings must not count as a change.
        EXPECT_FALSE(x.f.btnApply.Enabled());

        // Back to HTML, both sides with their own columns, right side's attributes only.
        x.f.rbtHTML.SetChecked(true);
        // The extension changes as soon as the format does, without waiting for OK.
        EXPECT_EQ(x.f.cmbReportName.Text(), L"Report (2019-03-05 14-03-22).html");
        x.f.rbtIndividual.SetChecked(true);
        EXPECT_TRUE(x.f.gbxColumnR.Visible());
        EXPECT_EQ(x.f.gbxColumnL.Caption(), L"Left panel");
        // The three boxes of the right side are set outright, so the result does not depend on
        // what they held while the group was hidden.
        x.f.chkSizeR.SetChecked(false);
        x.f.DateTimeR.SetChecked(false);
        x.f.AttributesR.SetChecked(true);
        x.f.chkEquals.SetChecked(true);
        x.f.chkUseInclude.SetChecked(true);
        EXPECT_TRUE(x.f.cmbIncludeFilter.Enabled());
        x.f.cmbIncludeFilter.SetText(L"*.txt");
        x.f.rbtSize.SetChecked(true);
        x.f.rbtAscending.SetChecked(true);
        x.f.rbtLeft.SetChecked(true);
        x.f.cmbReportName.SetText(L"new.html");
        EXPECT_TRUE(x.f.btnApply.Enabled());
        ClickButton(x.f.btnOk);
    }, false);
    // The checks below read what OK stores, so they mean nothing if the dialog ended in another
    // way.
    ASSERT_EQ(result, mrOk);
    // rhCsv is gone because HTML was chosen; the date and files bits were not touched and stay.
    EXPECT_EQ(*x.f.HeaderContainer, static_cast<int32_t>(rhDate | rhFiles));
    // rgEqual and rgInclude come from the two boxes checked above. The other three bits are those
    // stored before the dialog opened.
    EXPECT_EQ(*x.f.GridFlags, static_cast<int32_t>(rgFromLeft | rgEqual | rgSingles | rgInclude | rgExclude));
    // rcRightOwn comes from the choice of individual columns. The right side has its attributes
    // bit alone, while the left side keeps size and attributes.
    EXPECT_EQ(*x.f.CompareContainer, static_cast<int32_t>(rcRightOwn | rcLeftSize | rcLeftAttr | rcRightAttr));
    EXPECT_EQ(x.f.Sort->Column, 3);
    EXPECT_TRUE(x.f.Sort->Ascending);
    EXPECT_TRUE(x.f.Sort->LeftSide);
    EXPECT_EQ(x.f.FileFilter->Include, L"*.txt");
    EXPECT_EQ(x.f.FileFilter->Exclude, L"*.bak");
    // The stored path is the folder and the name joined.
    EXPECT_EQ(x.f.Settings->ReportPath, x.out + L"new.html");
    EXPECT_TRUE(x.f.Settings->UseInclude);
    EXPECT_TRUE(x.f.Settings->UseExclude);
    EXPECT_EQ(x.f.Settings->HeaderCss,
              L"color:#000000; background:#FFCC33; font-family:Arial; font-size:10pt; font-weight:bold; ");
    // A style that was not touched gets its CSS too, made from its stored font and background.
    EXPECT_EQ(x.f.Settings->FilesLCss, FontToCss(*x.f.StyleFonts[rsFilesL], *x.f.StyleBgColors[rsFilesL]));
    EXPECT_EQ(*x.f.NameHistory, std::vector<std::wstring>{L"new.html"});
    // The check leaves no file behind: the writer makes it.
    EXPECT_FALSE(PathExists(x.out + L"new.html"));
    // A new file in an existing folder needs no question.
    EXPECT_TRUE(x.dialogs.Asked.empty());
}

// Calls the check directly, once for each case, within one open dialog. Each case lists the
// answers to give and the captions that must come up.
TEST(ReportDialog, OkRefusesAnOutputFileThatCannotBeWrittenAndLeavesAnOldReportAsItWas) {
    TReportFixture x;
    const std::wstring old = x.out + L"old.html";
    ASSERT_TRUE(WriteTestFile(old, "<html>the last report</html>"));
    // Two levels are missing, so agreeing to make the folder has to create both. There is no
    // trailing backslash here; the history adds it.
    const std::wstring missing = x.dir / L"New\\Deeper";
    struct TCase {
        const char* What;
        std::wstring Folder, Name;
        std::deque<int> Answers;
        std::vector<std::wstring> Captions;
        bool Ok;
    } cases[] = {
        {"empty folder", L"  ", L"r.html", {}, {L"Warning: empty field"}, false},
        {"missing folder, not made", missing, L"r.html", {IDNO}, {L"Warning: folder does not exist"}, false},
        {"missing folder, made", missing, L"r.html", {IDYES}, {L"Warning: folder does not exist"}, true},
        {"existing report, kept", x.out, L"old.html", {IDNO}, {L"Warning: the file does exist"}, false},
        {"existing report, overwritten", x.out, L"old.html", {IDYES}, {L"Warning: the file does exist"}, true},
        // The full path is the folder itself, which is there but is no file.
        {"no name", x.out, L"", {IDYES},
         {L"Warning: the file does exist", L"Warning: unable to create the file"}, false},
        {"a name that cannot be", x.out, L"bad|name.html", {}, {L"Warning: unable to create the file"}, false},
    };
    x.Show([&] {
        // The order of the cases matters: "not made" has to run before "made", as the folder
        // exists from then on. The histories checked at the end also depend on it.
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.What);
            x.dialogs.Asked.clear();
            x.dialogs.Answers = c.Answers;
            // Starting on the last sheet shows that a refusal brings the user back to the first
            // one, where the folder and name are entered.
            x.f.SelectSheet(2);
            x.f.cmbReportPath.SetText(c.Folder);
            x.f.cmbReportName.SetText(c.Name);
            EXPECT_EQ(x.f.ValidateOutputFile(), c.Ok);
            EXPECT_EQ(x.Captions(), c.Captions);
            if (!c.Ok) {
                EXPECT_EQ(x.f.Sheet(), 0);
                // A refused name stays as it was typed, so the user can correct it.
                EXPECT_EQ(x.f.cmbReportName.Text(), c.Name);
            }
        }
    });
    EXPECT_TRUE(FolderExists(missing));
    std::string text;
    ASSERT_TRUE(ReadTestFile(old, text));
    // Holds even after the case where overwriting was agreed to: the check asks and tries the
    // file, but does not empty it.
    EXPECT_EQ(text, "<html>the last report</html>");
    EXPECT_FALSE(PathExists(missing + L"\\r.html"));
    // Folders are kept with one trailing backslash, newest first, once each.
    EXPECT_EQ(*x.f.PathHistory, (std::vector<std::wstring>{x.out, missing + L"\\"}));
    // Only names that passed the check are listed, so neither the empty one nor bad|name.html
    // appears. The entries are there although the dialog was closed with Cancel.
    EXPECT_EQ(*x.f.NameHistory, (std::vector<std::wstring>{L"old.html", L"r.html"}));
}

// Apply is enabled by comparing the controls with the stored settings. The text of a mask is left
// out of that comparison, yet OK must still store it.
TEST(ReportDialog, ApplyFollowsTheStoredChoicesButNotTheMasks) {
    TReportFixture x;
    TFont before = *x.f.StyleFonts[rsFilesR];
    int saves = 0;
    TFont saved;
    // Takes a copy of the font at the moment of saving, since the stored font changes later when
    // Apply is pressed.
    x.f.SaveSettings = [&] {
        ++saves;
        saved.Assign(*x.f.StyleFonts[rsFilesR]);
    };
    x.dialogs.Font = MakeFont(L"Courier New", 14, fsItalic);
    x.Show([&] {
        EXPECT_FALSE(x.f.btnApply.Enabled());
        x.f.cmbExcludeFilter.SetText(L"*.obj");
        EXPECT_FALSE(x.f.btnApply.Enabled());
        x.f.chkQDir.SetChecked(!x.f.chkQDir.Checked());
        EXPECT_TRUE(x.f.btnApply.Enabled());
        // Setting the box back makes the dialog equal to the stored settings again, so Apply goes
        // off. A mere "something was touched" flag would fail here.
        x.f.chkQDir.SetChecked(!x.f.chkQDir.Checked());
        EXPECT_FALSE(x.f.btnApply.Enabled());

        x.f.Styles[rsFilesR].btnFont.Click();
        EXPECT_EQ(x.f.Styles[rsFilesR].Group.Caption(), L"Right files font: Courier New, 14, I");
        EXPECT_TRUE(x.f.btnApply.Enabled());
        // Saving stores the settings as they were applied, not the dialog's changes.
        x.f.btnSaveSettings.Click();
        EXPECT_FALSE(FontsDiffer(saved, before));
        x.f.btnApply.Click();
        EXPECT_FALSE(x.f.btnApply.Enabled());
        EXPECT_EQ(x.f.StyleFonts[rsFilesR]->Name(), L"Courier New");
        // The search starts after the colours, so only the parts that the font dialog changed are
        // compared.
        EXPECT_NE(x.f.Settings->FilesRCss.find(L"; font-family:Courier New; font-size:14pt; font-style:italic; "),
                  std::wstring::npos);
        // This colour is chosen after the last Apply and the dialog then ends with Cancel, so it
        // must not reach the stored colours.
        x.dialogs.Color = 0x123456;
        x.f.Styles[rsEqualFiles].btnBgColor.Click();
        EXPECT_TRUE(x.f.btnApply.Enabled());
    });
    // Only the save button calls SaveSettings; Apply does not.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(*x.f.StyleBgColors[rsEqualFiles], 0xFFFFFF);  // cancelled
    // A mask text changed alone is stored by OK all the same.
    x.Show([&] {
        x.f.chkUseExclude.SetChecked(true);
        // Applying first leaves the mask text as the only difference, so OK cannot store it merely
        // because something else changed.
        x.f.btnApply.Click();
        x.f.cmbExcludeFilter.SetText(L"*.obj");
        EXPECT_FALSE(x.f.btnApply.Enabled());
        // OK also checks the output file; a new name in the existing folder passes without a
        // question.
        x.f.cmbReportName.SetText(L"r.html");
        ClickButton(x.f.btnOk);
    }, false);
    EXPECT_EQ(x.f.FileFilter->Exclude, L"*.obj");
}

// With rules at 0 the two content boxes are disabled, with 0x20 they are enabled. In both cases
// the stored 0x40 shows as equal content checked.
TEST(ReportDialog, TheContentKindsFollowTheContentComparisonAndKeepTheirState) {
    TReportFixture x;
    *x.f.GridFlags = 0x40;
    for (int32_t rules : {0, 0x20}) {
        *const_cast<int32_t*>(x.f.ComparisonRules) = rules;
        x.Show([&] {
            EXPECT_EQ(x.f.chkEqualContent.Enabled(), rules != 0);
            EXPECT_EQ(x.f.chkUnequalContent.Enabled(), rules != 0);
            EXPECT_TRUE(x.f.chkEqualContent.Checked());
            EXPECT_FALSE(x.f.chkUnequalContent.Checked());
            x.f.cmbReportName.SetText(L"r.csv");
            ClickButton(x.f.btnOk);
        }, false);
        // A disabled box still writes its state back. Otherwise a comparison without contents
        // would wipe the user's choice, and the second round would start from 0.
        EXPECT_EQ(*x.f.GridFlags, 0x40);
    }
}

TEST(ReportDialog, BrowseProposesTheFolderAndSplitsTheChosenPath) {
    TReportFixture x;
    x.dialogs.SavePath = L"D:\\Reports\\week 1.csv";
    x.Show([&] {
        x.f.rbtCSV.SetChecked(true);
        // With an empty name the save dialog proposes the plain word Report, without an extension.
        x.f.cmbReportName.SetText(L"");
        x.f.btnBrowse.Click();
        EXPECT_EQ(x.dialogs.LastSave.FileName, x.out + L"Report");
        EXPECT_EQ(x.dialogs.LastSave.Filter, L"Comma-delimited files (*.csv)|*.csv");
        // The chosen path is split after its last backslash: the folder keeps the backslash and
        // the rest is the name.
        EXPECT_EQ(x.f.cmbReportPath.Text(), L"D:\\Reports\\");
        EXPECT_EQ(x.f.cmbReportName.Text(), L"week 1.csv");
        // A folder that is not there proposes the program's folder.
        x.f.cmbReportPath.SetText(x.dir / L"Nowhere");
        // The name taken from the last Browse was week 1.csv, and this switch turns it into week
        // 1.html before the next proposal.
        x.f.rbtHTML.SetChecked(true);
        x.f.btnBrowse.Click();
        EXPECT_EQ(x.dialogs.LastSave.FileName, x.dir / L"week 1.html");
        // The filter offers the chosen format only, and for HTML both usual extensions.
        EXPECT_EQ(x.dialogs.LastSave.Filter, L"HTML files (*.html; *.htm)|*.html; *.htm");
    });
}

// An existing report chosen with Browse is asked about once, by OK: the save dialog does not ask
// before it.
TEST(ReportDialog, AnExistingReportChosenByBrowseIsAskedAboutOnce) {
    // The report has to exist on disk before Browse, or there would be nothing to ask about.
    TReportFixture x;
    const std::wstring old = x.out + L"old.html";
    ASSERT_TRUE(WriteTestFile(old, "<html>the last report</html>"));
    x.dialogs.SavePath = old;
    x.Show([&] {
        x.f.btnBrowse.Click();
        EXPECT_EQ(x.dialogs.LastSave.Flags & OFN_OVERWRITEPROMPT, 0u) << "the save dialog would ask first";
        EXPECT_EQ(x.f.cmbReportName.Text(), L"old.html");
        x.dialogs.Answers = {IDYES};
        EXPECT_TRUE(x.f.ValidateOutputFile());
        // The list holds a single caption, so it covers Browse and the check together: a question
        // asked by Browse would show up here as well.
        EXPECT_EQ(x.Captions(), std::vector<std::wstring>{L"Warning: the file does exist"});
    });
}

// The wheel over the sheet list steps through the sheets as the arrow keys do.
TEST(ReportDialog, TheWheelOnTheSheetListShowsTheSheetItMovesTo) {
    TReportFixture x;
    x.Show([&] {
        ASSERT_EQ(x.f.Sheet(), 0);
        HWND list = x.f.lbxReportSheets.Handle();
        RECT r;
        GetWindowRect(list, &r);
        // WM_MOUSEWHEEL carries screen coordinates, so the point from GetWindowRect is used
        // without conversion.
        const LPARAM at = MAKELPARAM(r.left + 5, r.top + 5);
        const int helpOfFirst = x.f.HelpContext();
        // The third step finds the list already at its last sheet and must stay there, not wrap
        // round or run past the end.
        for (int expected : {1, 2, 2}) {
            // The wheel distance is a signed value in the high word. The cast to WORD keeps the
            // bits of the negative number, which means a turn towards the user and so down the
            // list.
            SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at);
            EXPECT_EQ(x.f.lbxReportSheets.ItemIndex(), expected);
            EXPECT_EQ(x.f.Sheet(), expected);
        }
        // The help topic must follow the sheet too, not only the selected line of the list.
        EXPECT_NE(x.f.HelpContext(), helpOfFirst);
        SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), at);
        EXPECT_EQ(x.f.Sheet(), 1);
    });
}

TEST(ReportDialog, WithoutHistoryTheReportGoesToTheDocumentsFolder) {
    TReportFixture x;
    // Removes the folder that the fixture put in, which would otherwise be proposed.
    x.f.PathHistory->clear();
    x.Show([&] {
        EXPECT_EQ(x.f.cmbReportPath.Text(), x.dir / L"Docs\\ZANT\\");
        // The folder is made while the dialog is shown, before OK, so the proposed path can be
        // used at once. The fixture did not make Docs either.
        EXPECT_TRUE(FolderExists(x.dir / L"Docs\\ZANT\\"));
    });
}

TEST(ReportDialog, EachSheetIsLaidOutWithinTheDialog) {
    TReportFixture x;
    x.Show([&] {
        const RECT client = x.f.ClientRect();
        for (int sheet = 0; sheet < 3; ++sheet) {
            x.f.SelectSheet(sheet);
            TPanel* panels[3] = {&x.f.pnlSheet_General, &x.f.pnlSheet_Content, &x.f.pnlSheet_Styles};
            // The help topics are ten apart: 370, 380 and 390 for the three sheets.
            EXPECT_EQ(x.f.HelpContext(), 370 + 10 * sheet);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(panels[i]->Visible(), i == sheet);
            TPanel& p = *panels[sheet];
            EXPECT_LE(p.Left() + p.Width(), client.right);
            // The button panel lies below the sheets, so its top edge is the lower limit for a
            // sheet, not the bottom of the client area.
            EXPECT_LE(p.Top() + p.Height(), x.f.pnlButtons.Top());
            // The position of a control is relative to its parent, so each level is compared with
            // the size of the level above it.
            for (TControl* group : p.Controls()) {
                EXPECT_LE(group->Left() + group->Width(), p.Width());
                EXPECT_LE(group->Top() + group->Height(), p.Height());
                for (TControl* inner : group->Controls()) {
                    EXPECT_LE(inner->Left() + inner->Width(), group->Width());
                    EXPECT_LE(inner->Top() + inner->Height(), group->Height());
                }
            }
            // RDW_UPDATENOW paints the window and its children before the call returns, so the
            // capture does not catch a half-drawn sheet.
            RedrawWindow(x.f.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            CaptureDialog(x.f, L"ReportDialog" + std::to_wstring(sheet));
        }
    });
}
