/*
 * Maps help context numbers to pages and shows them in the HTML Help viewer. ShowHelpContext and
 * ShowHelpPage first ask TopWindowHandleOf whether the sender is a live window, then go through
 * ShowHelpTopic, which loads the library, checks the help file and passes the topic on.
 * HelpFilePath is read anew at each request, so it must be set before the first one.
 */
#include "core/ZANT_unit_HelpFile.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_HTMLHelp.h"

#include <algorithm>
#include <array>

// Until it is set to a full path, this relative name is looked up in the current directory.
std::wstring HelpFilePath = L"ZANT.chm";

namespace {

// A const rather than constexpr, because reinterpret_cast is not allowed in a constant expression.
const HWND NoWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));

// Sorted by context, for the binary search in HelpPageOf.
constexpr std::array<THelpPage, 70> Pages{{
    {10, L"what_is_zant.html"},
    {20, L"wnd_select_folders.html"},
    {30, L"wnd_remove_empty.html"},
    {40, L"ask_dirs_exclude.html"},
    {50, L"wnd_get_dir_names.html"},
    {60, L"wnd_dir_patterns_set.html"},
    {70, L"wnd_dir_patterns_view.html"},
    {90, L"pie_overview.html"},
    {100, L"wnd_create_favorites.html"},
    {110, L"wnd_organize_favorites.html"},
    {120, L"wnd_ask_open.html"},
    {130, L"wnd_ask_delete.html"},
    {140, L"wnd_ask_properties.html"},
    {150, L"wnd_ask_explore.html"},
    {160, L"wnd_copy_to.html"},
    {170, L"wnd_file_filter.html"},
    {180, L"wnd_create_directory.html"},
    {190, L"tutorials.html"},
    {200, L"navigator.html"},
    {210, L"comparisontable.html"},
    {220, L"directoriestree.html"},
    {230, L"vis_fltr_date.html"},
    {240, L"vis_fltr_content.html"},
    {250, L"opt_general.html"},
    {260, L"opt_layout.html"},
    {270, L"opt_trees.html"},
    {280, L"opt_compare.html"},
    {290, L"opt_pie_general.html"},
    {300, L"opt_pie_styles.html"},
    {310, L"opt_rules.html"},
    {320, L"opt_confirmations.html"},
    {330, L"opt_language.html"},
    {340, L"opt_openwith.html"},
    {350, L"opt_log.html"},
    {360, L"options.html"},
    {370, L"report_general.html"},
    {380, L"report_table_content.html"},
    {390, L"report_styles.html"},
    {400, L"report_buttons.html"},
    {410, L"wnd_info_compare.html"},
    {420, L"wnd_info_system.html"},
    {430, L"pairs_basket.html"},
    {440, L"basket.html"},
    {450, L"tutorial_1.html"},
    {460, L"tutorial_2.html"},
    {470, L"tutorial_3.html"},
    {480, L"tutorial_4.html"},
    {490, L"tutorial_5.html"},
    {500, L"tutorial_6.html"},
    {510, L"tutorial_7.html"},
    {520, L"tutorial_8.html"},
    {530, L"tutorial_9.html"},
    {540, L"wnd_sync_marks.html"},
    {550, L"wnd_sync_extended.html"},
    {560, L"wnd_savepairs_asgroup.html"},
    {570, L"wnd_rename_group.html"},
    {580, L"wnd_sync_preview.html"},
    {590, L"wnd_pairs_list.html"},
    {600, L"wnd_change_attr.html"},
    {610, L"wnd_edit_pair.html"},
    {620, L"wnd_save_file_filter.html"},
    {630, L"wnd_rename_file_filter.html"},
    {640, L"wnd_add_application.html"},
    {650, L"wnd_customize_tbbasket.html"},
    {660, L"wnd_customize_tbtrees.html"},
    {670, L"wnd_customize_tbtable.html"},
    {680, L"wnd_variables.html"},
    {690, L"about_brockmyr.html"},
    {700, L"wnd_log_viewer.html"},
    {710, L"wnd_sync_info.html"},
}};

} // namespace

std::span<const THelpPage> HelpPageTable() {
    return Pages;
}

// lower_bound finds the first row whose context is not below the one asked for, so the row must
// still be compared. Context 80 lands on the row for 90, does not match, and gets the overview
// page. A number above 710 runs to the end. A row added out of order would make the search miss
// pages.
const wchar_t* HelpPageOf(int context) {
    auto it = std::lower_bound(Pages.begin(), Pages.end(), context,
                               [](const THelpPage& p, int c) { return p.Context < c; });
    return it != Pages.end() && it->Context == context ? it->Page : HelpOverviewPage;
}

bool ShowHelpTopic(HWND /*window*/, const std::wstring& page) {
    // Loaded when help is first asked for: the library and what it loads cost the start several
    // milliseconds.
    if (!LoadHtmlHelp() || !HtmlHelpProc) return false;
    // Keeps the caller's error mode: a drive without a medium must not raise a system box.
    TErrorModeGuard guard;
    // Checked on each call, so a help file that turns up later is found without a restart.
    if (!PathExists(HelpFilePath)) return false;
    // The "::/" separates the help file from the page inside it, as in "ZANT.chm::/basket.html".
    const std::wstring topic = HelpFilePath + L"::/" + page;
    // Without an owner the help window does not stay above the program's own windows. The viewer's
    // result is not looked at, so true means only that the call was made.
    HtmlHelpProc(nullptr, topic.c_str(), HH_DISPLAY_TOPIC_CMD, 0);
    return true;
}

HWND TopWindowHandleOf(HWND window) {
    if (!window || !IsWindow(window)) return NoWindow;
    // GA_ROOT follows parents but not owners: a control gives its dialog, and an owned dialog
    // gives itself rather than the main window.
    HWND root = GetAncestor(window, GA_ROOT);
    return root ? root : window;
}

// Whether the page was shown is dropped here; callers that need to know use ShowHelpPage.
int ShowHelpContext(HWND sender, int context) {
    if (TopWindowHandleOf(sender) != NoWindow) ShowHelpTopic(sender, HelpPageOf(context));
    return 0;
}

int ShowHelpPage(HWND sender, const std::wstring& page) {
    if (TopWindowHandleOf(sender) == NoWindow) return 0;
    return ShowHelpTopic(sender, page) ? 1 : 0;
}
