/*
 * Binds HtmlHelpW at run time; loading sets the module and entry point, and unloading, which also
 * runs from a static destructor, clears both.
 */
#include "base/BKM_unit_HTMLHelp.h"

HMODULE HtmlHelpModule = nullptr;
THtmlHelpProc HtmlHelpProc = nullptr;
const wchar_t* HtmlHelpLibraryName = L"HHCTRL.OCX";

bool HtmlHelpLoaded() {
    // The module alone decides this: when the export is not found, the answer is true while
    // HtmlHelpProc stays null.
    return HtmlHelpModule != nullptr;
}

bool LoadHtmlHelp() {
    if (!HtmlHelpLoaded()) {
        HtmlHelpProc = nullptr;
        HtmlHelpModule = LoadLibraryW(HtmlHelpLibraryName);
        if (HtmlHelpModule)
            HtmlHelpProc = reinterpret_cast<THtmlHelpProc>(
                reinterpret_cast<void*>(GetProcAddress(HtmlHelpModule, "HtmlHelpW")));
    }
    return HtmlHelpLoaded();
}

void UnloadHtmlHelp() {
    HtmlHelpProc = nullptr;
    if (HtmlHelpModule) {
        FreeLibrary(HtmlHelpModule);
        HtmlHelpModule = nullptr;
    }
}

namespace {
// Frees the library when the program ends.
struct THtmlHelpUnloader {
    ~THtmlHelpUnloader() { UnloadHtmlHelp(); }
} HtmlHelpUnloader;
}
