// The disk-usage view inside the main window.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"

// Creates the disk-usage frame inside its holder panel and hooks it to this form: status text,
// action updates, shell errors and option requests all come back here as callbacks. They are set
// before Init runs.
void Tform_Main::CreatePieFrame() {
    frmPie = &pnlPieHolder.Make<TfrmPie>();
    frmPie->SetAlign(TAlign::alClient);
    frmPie->OnStatus = [this](const std::wstring& text) { SetLeftStatusText(text); };
    frmPie->OnUpdateActions = [this] { UpdateActions(); };
    frmPie->IsCurrentView = [] { return ViewState == vsDiskPie; };
    frmPie->OnShellError = [this](DWORD code, const std::wstring& path) {
        std::wstring systemText;
        ShowErrorBox(code, L"Error", systemText, path);
    };
    frmPie->OnOptions = [this](int sheet) { ShowOptions(sheet); };
    frmPie->Init(MImageList.Handle());
}
