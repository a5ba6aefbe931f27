// The comparison report: the settings dialog bound to the program's report settings, and the
// progress window that writes the report of the last comparison.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_Report.h"
#include "dialogs/ZANT_form_ReportProgress.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

// Links the two report dialogs to the program's settings and runs them one after the other. The
// settings dialog gets pointers to the form's and program's own variables, so both sides work on
// the same data and no copying back is needed. When it is confirmed, the settings are gathered
// into a job object, which the progress window receives before it is shown. The command gives up
// while a job holds the scan store, and handles rule changes that had to wait once the progress
// window has closed.
void Tform_Main::BindReportDialog(Tform_Report& report) {
    report.HeaderContainer = &ReportHeaderContainer;
    report.GridFlags = &ReportGridFlags;
    report.CompareContainer = &ReportCompareContainer;
    report.Sort = &ReportSort;
    report.StyleFonts = {&ReportHeaderFont, &ReportDirectoriesFont, &ReportFilesLFont, &ReportFilesRFont,
                         &ReportEqualFilesFont};
    report.StyleBgColors = {&ReportHeaderBgColor, &ReportDirectoriesBgColor, &ReportFilesLBgColor,
                            &ReportFilesRBgColor, &ReportEqualFilesBgColor};
    report.PathHistory = &ReportPathHistory;
    report.NameHistory = &ReportNameHistory;
    report.IncludeHistory = &IncludeMaskHistory;
    report.ExcludeHistory = &ExcludeMaskHistory;
    report.Settings = ReportSet.get();
    report.FileFilter = ReportFileFilter.get();
    report.TableFilter = TableFileFilter.get();
    report.ComparisonRules = &ComparisonRules;
    report.CompareEndTime = &CompareEndTime;
    report.HistoryCount = &HistoryCount;
    report.DocumentsFolder = MyDocumentsFolder;
    // The callback holds a reference to the dialog and lives in the dialog itself, so it must not
    // be copied to anything that outlives it.
    report.SaveSettings = [this, &report] { SaveSettingsAndReport(report.Handle(), ProgramPath); };
    // The pictures beside the row kinds are the table's mark pictures.
    InitTableImages();
    // The handle is taken only after the images were set up, and a list that is already there is
    // kept.
    if (!DialogEnv.GridImages) DialogEnv.GridImages = SGImages16.Handle();
}

void Tform_Main::BindReportProgress(Tform_ReportProgress& progress) { progress.Settings = ReportSet.get(); }

// ReportSet, ReportFileFilter and ScanSet are dereferenced untested here, so they must exist
// before a report is started.
TReportJob Tform_Main::MakeReportJob() const {
    TReportJob job;
    job.ReportPath = ReportSet->ReportPath;
    job.UseInclude = ReportSet->UseInclude;
    job.UseExclude = ReportSet->UseExclude;
    job.HeaderCss = ReportSet->HeaderCss;
    job.DirectoriesCss = ReportSet->DirectoriesCss;
    job.FilesLCss = ReportSet->FilesLCss;
    job.FilesRCss = ReportSet->FilesRCss;
    job.EqualFilesCss = ReportSet->EqualFilesCss;
    job.Filter = *ReportFileFilter;
    job.HeaderBits = static_cast<uint32_t>(ReportHeaderContainer);
    job.GridFlags = static_cast<uint32_t>(ReportGridFlags);
    job.ColumnBits = static_cast<uint32_t>(ReportCompareContainer);
    job.Sort = ReportSort;
    job.ComparisonRules = static_cast<uint32_t>(ComparisonRules);
    job.VisibilityFilterIndex = VisibilityFilterIndex;
    job.CntVisibilityFilterIndex = CntVisibilityFilterIndex;
    job.TakeScanSet(*ScanSet);
    job.CompareStartTime = CompareStartTime;
    job.CompareEndTime = CompareEndTime;
    job.ProgramName = ApplicationTitle;
    return job;
}

void Tform_Main::actComparisonReportExecute() {
    if (!form_Report || !form_ReportProgress || StoreBusy()) return;
    const int result = form_Report->ShowModal();
    // A dialog over the window is no activation to re-check for.
    RecheckPending = 0;
    // Asked a second time because messages are handled while the dialog is open, and a job may
    // have begun meanwhile.
    if (result != mrOk || StoreBusy()) return;
    form_ReportProgress->Prepare(MakeReportJob());
    form_ReportProgress->ShowModal();
    RecheckPending = 0;
    // The progress window closes only once the report has ended.
    ApplyPendingRules();
    UpdateActions();
}
