// The language applier on the program's real windows: a language file made by the test reaches
// the menus, actions and controls of several windows, word pieces keep their blanks however the
// translation spells them, composed questions keep their inserts where the translation puts its
// "%s", a second run changes nothing, and the built-in table brings the English texts back.
#include "app/ZANT_unit_ApplyLanguage.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_form_Options.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_About.h"
#include "dialogs/ZANT_form_AddOpenWith.h"
#include "dialogs/ZANT_form_AskAction.h"
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_form_EditPair.h"
#include "dialogs/ZANT_form_FileFilter.h"
#include "dialogs/ZANT_form_FilterPreview.h"
#include "dialogs/ZANT_form_FilterTree.h"
#include "dialogs/ZANT_form_Info.h"
#include "dialogs/ZANT_form_LogViewer.h"
#include "dialogs/ZANT_form_NewTitle.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_form_OperationProgress.h"
#include "dialogs/ZANT_form_OrganizeFavorites.h"
#include "dialogs/ZANT_form_PairsList.h"
#include "dialogs/ZANT_form_RemoveEmpty.h"
#include "dialogs/ZANT_form_Report.h"
#include "dialogs/ZANT_form_ReportProgress.h"
#include "dialogs/ZANT_form_SaveFilter.h"
#include "dialogs/ZANT_form_SaveGroup.h"
#include "dialogs/ZANT_form_SetFolder.h"
#include "dialogs/ZANT_form_SetSync.h"
#include "dialogs/ZANT_form_SyncPreview.h"
#include "dialogs/ZANT_form_ToolCustom.h"
#include "dialogs/ZANT_form_Variables.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The initialiser calls the function during program start, before the first test body runs, so the
// kind of window is already chosen when a fixture creates its windows. The constant is there to
// carry that call.
const bool KUnmanaged = UseUnmanagedTestWindows();

// Puts the built-in English text back into each slot of the language table, including the entries
// that the applier itself rewrites or composes. Controls are not touched and go on showing the
// former language, which is why both callers run ApplyLanguage straight afterwards.
void TableToEnglish() {
    for (size_t i = 0; i < LangEntryCount; ++i) Lang(static_cast<TLang>(i)) = LangInfo(static_cast<TLang>(i)).English;
}

// Gives one entry as a language file spells it. Each entry brings its own section header, so
// entries of different sections can be joined in any order with no regard to grouping; two entries
// of one section simply repeat the header.
std::string Entry(TLang id, const std::string& value) {
    return "[" + std::string(LangSectionName(LangInfo(id).Section)) + "]\r\n" + LangInfo(id).Key + "=" + value + "\r\n";
}

// A name that the menu does not hold comes back as a text such as "<missing mnuFile>". The
// comparison then fails with the name in its message, where following the null item would end the
// whole test program.
std::wstring MenuCaption(TMenu& menu, const std::wstring& name) {
    TMenuItem* item = menu.Items().Find(name);
    return item ? item->Caption() : L"<missing " + name + L">";
}

// Every window the program makes, as its entry makes them; the ones bound to the main window
// are bound to the test's.
class ApplyLanguageWindows : public TMainFormTest {
protected:
    // Holds the language file that Load writes. Google Test builds a new fixture object for each
    // test, so no test sees the file of another.
    TTempDir FDir{L"applylang"};
    // The base set-up has to come first, because the binding calls below go through Form. The
    // applier is registered last, when the windows it writes to exist and are bound.
    void SetUp() override {
        TMainFormTest::SetUp();
        for (const TWindowEntry& w : WindowCreationOrder()) {
            const std::wstring name = w.Global;
            // The last four names are made further down, where the factory's result is handed to
            // the main window. Creating them here as well would make each of them twice. The main
            // window is left out too, since the tests use the fixture's Form.
            if (name == L"form_Main" || name == L"form_test" || name == L"form_Report" || name == L"form_Sync" ||
                name == L"form_SyncPreview" || name == L"form_ReportProgress")
                continue;
            w.Create();
        }
        // These four factories return the window they made, and the main window gets a reference
        // to it. The test bodies reach the same windows through their global pointers, such as
        // form_Report and form_Sync.
        Form->BindReportDialog(*CreateForm_Report());
        Form->BindSyncDialog(*CreateForm_Sync());
        Form->BindSyncPreview(*CreateForm_SyncPreview());
        Form->BindReportProgress(*CreateForm_ReportProgress());
        // A sample of the global pointers that the creation loop should have filled. A fatal
        // failure in SetUp makes Google Test skip the test body, so a window that was not made is
        // reported here and not met as a null pointer later.
        ASSERT_TRUE(form_Options && form_ChangeAttr && form_SaveGroup && form_About && form_Information && form_LogViewer);
        // From here on LoadLanguage itself brings a new table to the windows, which is why Load
        // needs no ApplyLanguage call after it. Code that writes to the table directly still has
        // to call the applier.
        SetLanguageApplier(ApplyLanguage);
    }
    // The language table outlives the fixture, so English goes back into it for the next test. The
    // applier runs while the windows still exist, and it is unregistered before the base class
    // takes its part down, so that a later load cannot call it without these windows.
    void TearDown() override {
        TableToEnglish();
        ApplyLanguage();
        SetLanguageApplier(nullptr);
        TMainFormTest::TearDown();
    }
    // Writes a file with the description header followed by the given entries, then loads it. The
    // assertion returns from this helper alone: after a failed write nothing is loaded, the test
    // is marked as failed, and the caller still carries on with the old texts.
    void Load(const std::string& entries) {
        const std::wstring path = FDir / L"test.lng";
        ASSERT_TRUE(WriteTestFile(path, "[Lang]\r\nLangDescription=Test\r\n" + entries));
        LoadLanguage(path, true);
    }
};

}  // namespace

// One file translating texts of many windows: after loading, each control shows its entry; the
// built-in table run through the applier gives every English text back.
TEST_F(ApplyLanguageWindows, ALanguageFileReachesEveryWindowAndEnglishComesBack) {
    Tform_Main& m = *Form;
    // Shown is a function and not a stored text because each row is read twice, once after the
    // translation and once after the return to English. Translated stays in UTF-8, as it goes into
    // the file, and is widened for the comparison.
    struct TCheck {
        const char* What;
        std::function<std::wstring()> Shown;
        TLang Id;
        std::string Translated;
    };
    // Several rows share an id on purpose: cap_btnOk, for one, must reach the options, save group
    // and open with windows from a single entry. Rows with the same id need the same translation,
    // because the table holds one text for each id and a differing row could not match. The
    // compare action takes its caption and its hint from one entry, while the content action's
    // hint has an entry of its own.
    const std::vector<TCheck> checks = {
        {"File menu", [&] { return MenuCaption(m.pupMainMenu, L"mnuFile"); }, TLang::mnu_File, "&Datei"},
        {"File menu button", [&] { return m.tbMenu.Button(0).Caption; }, TLang::mnu_File, "&Datei"},
        {"Network menu item", [&] { return MenuCaption(m.pupNetwork, L"mnuAddNetworkDrive"); }, TLang::mnu_AddDrive,
         "Netzlaufwerk verbinden..."},
        {"Toolbars submenu", [&] { return MenuCaption(m.pupView, L"mnuToolbars"); }, TLang::mnu_Toolbars,
         "Werkzeugleisten"},
        {"compare action", [&] { return m.actCompare->Caption(); }, TLang::act_Compare, "Verzeichnisse vergleichen"},
        {"compare action's hint", [&] { return m.actCompare->Hint(); }, TLang::act_Compare,
         "Verzeichnisse vergleichen"},
        {"content action's hint", [&] { return m.actContentComparison->Hint(); }, TLang::act_ContentComparisonHint,
         "Inhalt gleich grosser Dateien vergleichen"},
        {"basket action", [&] { return m.actClearBasket->Caption(); }, TLang::mnu_ClearBasket, "Korb leeren"},
        {"basket sorting", [&] { return m.pupBasketSorting.Items().Item(0).Caption(); },
         TLang::v113_mnuByFullPathAsc, "Nach vollem Pfad (aufsteigend)"},
        {"view button", [&] { return m.tlbViews.Button(0).Caption; }, TLang::v118_btnViewTrees, "Baeume"},
        {"navigator caption", [&] { return m.pnlSG2Caption.Caption(); }, TLang::CapNavigator, "Verglichene Ordner"},
        {"pie start button", [&] { return m.frmPie->btnGoPie.Caption(); }, TLang::cap_btnGoPie, "Suche starten"},
        {"pie action", [&] { return m.frmPie->actShowsSize->Caption(); }, TLang::act_ShowsSize, "Groesse zeigen"},
        {"visibility list", [&] { return m.cmbVisibilityFilter.Items().at(0); }, TLang::Vis_AllFiles, "Alle Dateien"},
        {"options caption", [&] { return form_Options->Caption(); }, TLang::cap_Options, "Einstellungen"},
        {"options OK", [&] { return form_Options->btnOk.Caption(); }, TLang::cap_btnOk, "&Jawohl"},
        {"change attributes caption", [&] { return form_ChangeAttr->Caption(); }, TLang::cap_ChangeAttrForm,
         "Attribute aendern"},
        {"change attributes help", [&] { return form_ChangeAttr->btnHelp.Caption(); }, TLang::cap_btnHelp, "H&ilfe"},
        {"save group OK", [&] { return form_SaveGroup->btnOk.Caption(); }, TLang::cap_btnOk, "&Jawohl"},
        {"set folder cancel", [&] { return form_SetFolder->btnCancel.Caption(); }, TLang::cap_btnCancel,
         "&Abbrechen"},
        {"favourites help", [&] { return form_OrganizeFavorites->btnHelp.Caption(); }, TLang::cap_btnHelp, "H&ilfe"},
        {"file filter attribute", [&] { return form_FileFilter->chkHidden.Caption(); }, TLang::cap_chkHidden,
         "&h  Versteckt"},
        {"about caption", [&] { return form_About->Caption(); }, TLang::act_About, "Ueber"},
        {"copy to caption", [&] { return form_CopyTo->Caption(); }, TLang::cap_CopyForm, "Kopieren nach"},
        {"report caption", [&] { return form_Report->Caption(); }, TLang::cap_Caption, "Vergleichsbericht"},
        {"open with OK", [&] { return form_AddOpenWith->btnOk.Caption(); }, TLang::cap_btnOk, "&Jawohl"},
        {"log viewer caption", [&] { return form_LogViewer->Caption(); }, TLang::v121_LogViewer, "Protokolle"},
        {"synchronise mode", [&] { return form_Sync->rbtMarksDependent.Caption(); }, TLang::cap_rbtMarksDependent,
         "Nach Markierungen"},
        {"preview group", [&] { return form_SyncPreview->gbxShowInTable.Caption(); }, TLang::cap_gbxShowInTable,
         "In der Tabelle zeigen"},
        {"remove empty group", [&] { return form_RemoveEmpty->gbxMainFolder.Caption(); }, TLang::v116_gbxMainFolder,
         "Hauptordner"},
        {"toolbar customiser label", [&] { return form_ToolCustom->lblAvailable.Caption(); },
         TLang::v118_ToolCustAvailBtns, "Verfuegbare Knoepfe"},
        {"progress label", [&] { return form_OperationProgress->lblInf_CopyFrom.Caption(); },
         TLang::v121_lblInf_CopyFrom, "Kopieren von:"},
        {"pair editor label", [&] { return form_EditPair->lblDirPathL.Caption(); }, TLang::s_fvrPathL,
         "Linker Ordner:"},
        {"summary label", [&] { return form_OperationInfo->lblInf_CopySuccess.Caption(); },
         TLang::v121_lblInf_CopySuccess, "Erfolgreich kopiert:"},
        {"information caption", [&] { return form_Information->Caption(); }, TLang::cap_InformationForm,
         "Informationen"},
        {"filter tree legend", [&] { return form_FilterTree->gbxLegend.Caption(); }, TLang::v115_GetDirNames_gbxLegend,
         "Legende der Bilder"},
        {"save filter cancel", [&] { return form_SaveFilter->btnCancel.Caption(); }, TLang::cap_btnCancel,
         "&Abbrechen"},
        {"new title caption", [&] { return form_NewTitle->Caption(); }, TLang::cap_NewTitleForm, "Neuer Titel"},
        {"ask for action button", [&] { return form_AskForAction->btnDeleteBoth.Caption(); },
         TLang::cap_btnDeleteBoth, "&Beide loeschen"},
        {"confirmation box", [&] { return form_ConfirmSimple->chkNeverAskMe.Caption(); }, TLang::v115_NeverAskMe,
         "Nie mehr fragen"},
        {"compared pairs caption", [&] { return form_ComparedPairs->Caption(); }, TLang::cap_ComparedPairsForm,
         "Verglichene Paare"},
        {"variables help", [&] { return form_Variables->btnHelp.Caption(); }, TLang::cap_btnHelp, "H&ilfe"},
        {"filter preview caption", [&] { return form_FilterPreview->Caption(); }, TLang::v112_gbxAdvancedFilter,
         "Erweiterter Filter"},
    };
    std::string file;
    // An id used by several rows is written several times with the same value, so it does not
    // matter which of the repeated keys the loader keeps.
    for (const TCheck& c : checks) file += Entry(c.Id, c.Translated);
    Load(file);
    for (const TCheck& c : checks) {
        SCOPED_TRACE(c.What);
        std::wstring shown = c.Shown();
        // Captions that drop the about command's dots.
        EXPECT_EQ(shown, Utf8ToWide(c.Translated));
    }
    // The tool bar models took their short captions again.
    ASSERT_GT(m.tlbTrees.ButtonCount(), 0);

    // No file is loaded on the way back. The table is rewritten in place and the applier called by
    // hand, which shows that the applier works from the table's present contents and not from what
    // the loader has just read.
    TableToEnglish();
    ApplyLanguage();
    for (const TCheck& c : checks) {
        SCOPED_TRACE(c.What);
        std::wstring english = LangInfo(c.Id).English;
        // The expected caption is spelled out for this one id, because the window's caption is the
        // command's text without its dots. The translated "Ueber" has none to lose, so the first
        // loop could compare it directly.
        if (c.Id == TLang::act_About) english = L"About";
        EXPECT_EQ(c.Shown(), english);
    }
}

// Word pieces glued into longer texts keep exactly their blanks, however the translation spells
// them, and a second run adds nothing; the windows show them so.
TEST_F(ApplyLanguageWindows, WordPiecesGetTheirBlanksOnceAndASecondRunChangesNothing) {
    // Translated is what a translator might have written; Applied is the table entry after the
    // applier has run over it.
    struct TCase {
        TLang Id;
        const wchar_t* Translated;
        const wchar_t* Applied;
    };
    // The blanks a translator typed do not count: "  Minuten  " becomes " Minuten " and "Stunden"
    // becomes " Stunden ". Which side gets a blank depends on the entry, as "1 Stunde" gets one at
    // its end alone. The version piece also owns a comma, so "Version" and ", Version" both end as
    // ", Version " and the comma is not doubled. In the delete question a "%d" is turned into
    // "%s".
    const TCase cases[] = {
        {TLang::s_fnc_Hours, L"Stunden", L" Stunden "},
        {TLang::s_fnc_Minutes, L"  Minuten  ", L" Minuten "},
        {TLang::s_fnc_Hour, L"1 Stunde", L"1 Stunde "},
        {TLang::s_strBytes, L"Bytes,", L" Bytes, "},
        {TLang::Info_Path, L"Pfad:", L"Pfad: "},
        {TLang::s_str_RPT_SortName, L"nach Name,   ", L"nach Name, "},
        {TLang::v114_strVersion, L"Version", L", Version "},
        {TLang::v114_strVersion, L", Version", L", Version "},
        {TLang::fmtStats_Pairs, L"%s Paare aus dem Korb ", L" %s Paare aus dem Korb"},
        {TLang::confirmDelete, L"%d Dateien loeschen?", L"%s Dateien loeschen?"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(LangInfo(c.Id).Key);
        // The text goes straight into the table, so the applier meets exactly these blanks, with
        // no file reader in between.
        Lang(c.Id) = c.Translated;
        ApplyLanguage();
        EXPECT_EQ(Lang(c.Id), c.Applied);
        // The second run starts from the text the first one left. If blanks were just added, "
        // Stunden " would grow to "  Stunden  " here, and again with every later change of
        // language.
        ApplyLanguage();
        EXPECT_EQ(Lang(c.Id), c.Applied) << "after a second run";
    }
    // For these three the control's caption is what counts, not the table entry. "  Modus  " has
    // to show as " Modus", "Plan" as " Plan " and "Kopieren" as "  Kopieren", and the two runs in
    // a row must not widen them.
    Lang(TLang::cap_gbxSynchronizationMode) = L"  Modus  ";
    Lang(TLang::cap_gbxStatistics_SyncP) = L"Plan";
    Lang(TLang::v121_lblInf_Copy) = L"Kopieren";
    ApplyLanguage();
    ApplyLanguage();
    EXPECT_EQ(form_Sync->gbxSynchronizationMode.Caption(), L" Modus");
    EXPECT_EQ(form_SyncPreview->gbxStatistics.Caption(), L" Plan ");
    EXPECT_EQ(form_OperationProgress->lblInf_Copy.Caption(), L"  Kopieren");
}

// The composed questions put their inserts where the template has its "%s"; the inserts' own
// "%s" are filled when the question is asked, and a template with too few or too many
// placeholders still formats without reading what is not there.
TEST_F(ApplyLanguageWindows, ComposedQuestionsKeepTheirInsertsWhereTheTranslationPutsThem) {
    // Template names the entry a translator writes, and Composed the entry the applier builds from
    // it. Args are the values filled in when the question is asked, one or two in each case.
    struct TCase {
        TLang Template, Composed;
        const wchar_t* Translated;
        std::vector<std::wstring> Args;
        const wchar_t* Asked;
    };
    // In the copy error question the template's single "%s" grows into an insert with two
    // placeholders, for the file and the message, and a blank is put before the whole text. In the
    // folder error question each "%s" gets line breaks around it. With no placeholder the argument
    // is left out. With "%s %s %s" and one argument, the first takes the path and the other two
    // become empty, which leaves the two blanks at the end.
    const TCase cases[] = {
        {TLang::qstCopyErrorTmp, TLang::qstCopyError, L"%s: Fehler mit dieser Datei. Was tun?",
         {L"C:\\a.txt", L"Zugriff verweigert"},
         L"  \r\n  C:\\a.txt\r\n\r\n    Zugriff verweigert\r\n\r\n : Fehler mit dieser Datei. Was tun?"},
        {TLang::qstCopyErrorTmp, TLang::qstCopyError, L"An error occured with the file %s Which action do you prefer?",
         {L"C:\\a.txt", L"Access denied"},
         L" An error occured with the file  \r\n  C:\\a.txt\r\n\r\n    Access denied\r\n\r\n  Which action do you prefer?"},
        {TLang::qstCreateDirErrorTmp, TLang::qstCreateDirError, L"Fehler %s beim Anlegen von %s. Nochmals?",
         {L"5", L"C:\\neu"}, L"Fehler \r\n5\r\n beim Anlegen von \r\nC:\\neu\r\n. Nochmals?"},
        {TLang::qstCreateDirTmp, TLang::qstCreateDir, L"Ordner fehlt. Anlegen?", {L"C:\\neu"},
         L"Ordner fehlt. Anlegen?"},
        {TLang::qstCreateDirTmp, TLang::qstCreateDir, L"%s %s %s", {L"C:\\neu"}, L"\r\nC:\\neu\r\n  "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << LangInfo(c.Template).Key << ": " << WideToUtf8(c.Translated));
        Lang(c.Template) = c.Translated;
        // The first two cases change the same template one after the other, so the composed entry
        // has to be built anew on each run and not just the first time.
        ApplyLanguage();
        std::wstring asked = Lang(c.Composed);
        // The arguments are passed as a braced list, whose length is fixed when the code is
        // compiled, so one and two arguments need separate calls. The second call reads Args[1]: a
        // case without arguments must not be added to the table as it stands.
        if (c.Args.size() == 1) asked = FormatLang(asked, {c.Args[0]});
        else asked = FormatLang(asked, {c.Args[0], c.Args[1]});
        EXPECT_EQ(asked, c.Asked);
    }
    // The pie's notices follow their parts, with the start button's caption filled in.
    Lang(TLang::Pie_Status_Ready) = L"Keine Daten.";
    // This "%s" stands for the caption of the start button, which is set to "Los" in the next
    // line, so the notice has to say <Los>.
    Lang(TLang::Pie_StatusToView) = L"Zum Anzeigen <%s> druecken.";
    Lang(TLang::cap_btnGoPie) = L"Los";
    // The notice is put on show before the applier runs, and the label is read afterwards without
    // showing it again. So the applier has to compose the notice from its two parts and also
    // refresh the one already visible.
    Form->frmPie->ShowNotice(TLang::Pie_NoDataNotice);
    ApplyLanguage();
    EXPECT_EQ(Form->frmPie->lblPieCaption.Caption(), L"Keine Daten.\r\nZum Anzeigen <Los> druecken.");
}

// Long translations: the windows still show every control whole.
TEST_F(ApplyLanguageWindows, LongTranslationsLeaveTheWindowsTidy) {
    std::string file;
    for (auto [id, text] : std::initializer_list<std::pair<TLang, const char*>>{
             {TLang::cap_btnOk, "&Einverstanden"},
             {TLang::cap_btnCancel, "&Abbrechen und schliessen"},
             {TLang::cap_btnHelp, "&Hilfe anzeigen"},
             {TLang::s_sdg_CaptionSave, "Paare des Korbes als Gruppe speichern"},
             {TLang::s_sdg_PairsInfoSave, "Sie speichern gleich %s Paar(e) des Korbes als eine benannte Gruppe."},
             {TLang::cap_Options, "Einstellungen des Programms"},
             {TLang::cap_tbsGeneral, "Allgemeine Einstellungen"},
             {TLang::cap_Autosave, "Einstellungen beim Beenden automatisch speichern"},
             {TLang::cap_chkDeleteToRecycleBin, "Dateien in den Papierkorb verschieben statt endgueltig loeschen"},
             {TLang::cap_gbxShowZANT, "Wo das Programm erscheint"},
             {TLang::cap_rbtTaskbarAndSystemTray, "In der Taskleiste u&nd im Infobereich"},
             {TLang::mnu_File, "&Datei"},
             {TLang::mnu_FileOperations, "Datei&operationen"},
             {TLang::mnu_Basket, "&Verzeichnispaarkorb"},
             {TLang::v118_btnViewTrees, "Verzeichnisbaeume"},
             {TLang::v118_btnViewCompare, "Vergleichstabelle"},
             {TLang::v118_BtnCpt_Compare, "Vergleichen"},
         })
        file += Entry(id, text);
    Load(file);
    // The callback runs while the dialog is open, so layout and caption are those the user would
    // see. It ends by pressing Cancel, which closes the dialog without saving a group.
    ShowModalAnd(*form_SaveGroup, [&] {
        ExpectTidy(*form_SaveGroup, "save group");
        // Makes sure that the long translation is really in place, so that the tidiness check
        // above was not made on the shorter English texts.
        EXPECT_EQ(form_SaveGroup->Caption(), L"Paare des Korbes als Gruppe speichern");
        CaptureDialog(*form_SaveGroup, L"ApplyLanguage_SaveGroup");
        Press(*form_SaveGroup, form_SaveGroup->btnCancel);
    });
    ShowModalAnd(*form_Options, [&] {
        // The general sheet is brought to the front because several of the long texts belong to
        // it. Waiting messages are handled before the check, so that the change of sheet has taken
        // effect.
        form_Options->ShowSheet(osGeneral);
        ProcessMessages();
        ExpectTidy(*form_Options, "options");
        CaptureDialog(*form_Options, L"ApplyLanguage_Options");
        Press(*form_Options, form_Options->btnCancel);
    });
    // The main window is shown for a picture with its longer menu and button texts; the layout
    // checks of this test are on the two dialogs.
    Form->Show();
    ProcessMessages();
    KeepPicture(Form->Handle(), L"ApplyLanguage_Main");
}

// The overwrite and error question shows the translated questions, its inserts where the
// translation puts them.
TEST_F(ApplyLanguageWindows, TheOverwriteAndErrorQuestionSpeaksTheLanguage) {
    // SetUp does not look at this pointer, and the loop below follows it.
    ASSERT_TRUE(form_ConfirmCopy);
    // The overwrite template has two placeholders, the target first and the source second. The
    // other two have one each.
    Load(Entry(TLang::qstFileAboutOverwriteTmp, "Ersetzen: %s durch: %s") +
         Entry(TLang::qstOverwriteHiddenTmp, "Die Datei %s ist geschuetzt. Ersetzen?") +
         Entry(TLang::qstCopyErrorTmp, "Fehler mit der Datei %s Was tun?"));
    // Each kind of question has two rows, so that the translation is checked on both sides of an
    // insert or, for kind 1, at both inserts. The line breaks and blanks in Part belong to the
    // insert and are not in the loaded text.
    struct TCase {
        int32_t Kind;
        const wchar_t* Part;  // a piece of the translation, with an insert beside it
    } cases[] = {
        {1, L"Ersetzen: \r\n   C:\\t.txt\r\n"},
        {1, L"durch: \r\n   D:\\s.txt ?"},
        {2, L"Die Datei \r\n\r\n  C:\\t.txt"},
        {2, L"ist geschuetzt. Ersetzen?"},
        {3, L"Fehler mit der Datei  \r\n  C:\\t.txt"},
        {3, L"Was tun?"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Part));
        // One window serves all the cases, so every field set here is written anew each time and
        // nothing stays from the question before.
        Tform_ConfirmCopy& q = *form_ConfirmCopy;
        q.QuestionKind = c.Kind;
        q.ErrorCode = 0;
        q.ForDelete = false;
        q.TargetFile = L"C:\\t.txt";
        q.TargetDetails = L"1 byte";
        q.SourceFile = L"D:\\s.txt";
        q.SourceDetails = L"2 bytes";
        std::wstring shown;
        ShowModalAnd(q, [&] {
            // The caption is copied while the question is on show. Escape then closes the window,
            // so that ShowModalAnd can return.
            shown = q.lblInformation.Caption();
            PressKey(q.btnL1.Handle(), VK_ESCAPE);
        });
        // A search is enough, since the caption also holds text that Part leaves out. The whole
        // caption is printed when the piece is not found.
        EXPECT_NE(shown.find(c.Part), std::wstring::npos) << WideToUtf8(shown);
    }
}
