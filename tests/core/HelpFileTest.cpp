/*
 * Checks the way from a help context number to a page, from there to the call into the HTML Help
 * library, and on to the pages in the built help file. The ShowHelp tests put a recorder in place
 * of the library's entry point, so no help window opens and each call can be inspected in Calls.
 * The library entry, its name and the help file path are globals, which the tests change and set
 * back. The last part reads the directory of the real help file and looks up every page of the
 * table in it.
 */
#include "core/ZANT_unit_HelpFile.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_HTMLHelp.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

TEST(HelpPageTable, EveryTenthContextHasItsOwnPage) {
    std::set<std::wstring> pages;
    for (int context = 10; context <= 710; context += 10) {
        // 80 has no page of its own and gives the overview page, as the cases below show. That
        // leaves 70 of the 71 numbers in this loop.
        if (context == 80) continue;
        SCOPED_TRACE(context);
        const std::wstring page = HelpPageOf(context);
        EXPECT_TRUE(page.ends_with(L".html"));
        EXPECT_TRUE(pages.insert(page).second) << "page used twice";
        // The overview page is also the answer for unknown numbers, so getting it for any context
        // but 10 would mean that the table lacks that number.
        EXPECT_TRUE(context == 10 || page != HelpOverviewPage);
    }
    // Equal sizes show that the table has no page which this loop did not reach.
    EXPECT_EQ(pages.size(), HelpPageTable().size());

    const std::pair<int, const wchar_t*> cases[] = {
        {10, L"what_is_zant.html"},      {20, L"wnd_select_folders.html"},
        {70, L"wnd_dir_patterns_view.html"}, {90, L"pie_overview.html"},
        {360, L"options.html"},          {530, L"tutorial_9.html"},
        {710, L"wnd_sync_info.html"},
        // Numbers outside the table give the overview page.
        {80, HelpOverviewPage}, {15, HelpOverviewPage}, {720, HelpOverviewPage},
        {0, HelpOverviewPage},  {-1, HelpOverviewPage}, {-160, HelpOverviewPage},
    };
    for (const auto& [context, page] : cases) EXPECT_STREQ(HelpPageOf(context), page) << context;
}

// One recorded call. Topic is a copy, so it stays valid after the caller's string is gone, and
// ErrorMode is the thread's mode during the call.
struct TTopicCall {
    HWND Caller;
    std::wstring Topic;
    UINT Command;
    DWORD_PTR Data;
    DWORD ErrorMode;
};
// Global because the recorder is a plain function that gets no pointer to the running test. SetUp
// empties it.
std::vector<TTopicCall> Calls;

// Returning null does not count as a failure for the callers: ShowHelpPage still returns 1 after
// it.
HWND WINAPI RecordHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
    Calls.push_back({caller, file ? file : L"", command, data, GetThreadErrorMode()});
    return nullptr;
}

// A real window with a child, a help file on disk and the library's entry point replaced by a recorder.
class ShowHelp : public testing::Test {
protected:
    void SetUp() override {
        Calls.clear();
        ASSERT_TRUE(LoadHtmlHelp());
        // The recorder goes in after the load, so it replaces whatever the load left in the
        // pointer.
        HtmlHelpProc = RecordHtmlHelp;
        // Four bytes are enough, because the file only has to exist: the recorder never opens it.
        ASSERT_TRUE(WriteTestFile(FDir / L"zant.chm", "ITSF"));
        HelpFilePath = FDir / L"zant.chm";
        FForm = CreateWindowExW(0, L"STATIC", L"form", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
        FChild = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD, 0, 0, 50, 20, FForm, nullptr,
                                 nullptr, nullptr);
        // A child window cannot be created without a valid parent, so this covers FForm as well.
        ASSERT_NE(FChild, nullptr);
    }
    void TearDown() override {
        // Destroying the form destroys its child too.
        DestroyWindow(FForm);
        UnloadHtmlHelp();
        HelpFilePath = L"ZANT.chm";
    }
    TTempDir FDir{L"help"};
    HWND FForm = nullptr;
    HWND FChild = nullptr;
};

TEST_F(ShowHelp, ContextShowsTopicOfItsPage) {
    EXPECT_EQ(TopWindowHandleOf(FChild), FForm);
    EXPECT_EQ(TopWindowHandleOf(FForm), FForm);

    EXPECT_EQ(ShowHelpContext(FChild, 160), 0);
    // 15 is not in the table, so the overview page is shown. ShowHelpContext returns 0 even when
    // the topic was shown, unlike ShowHelpPage below.
    EXPECT_EQ(ShowHelpContext(FForm, 15), 0);
    EXPECT_EQ(ShowHelpPage(FChild, L"basket.html"), 1);
    ASSERT_EQ(Calls.size(), 3u);
    EXPECT_EQ(Calls[0].Topic, HelpFilePath + L"::/wnd_copy_to.html");
    EXPECT_EQ(Calls[1].Topic, HelpFilePath + L"::/what_is_zant.html");
    EXPECT_EQ(Calls[2].Topic, HelpFilePath + L"::/basket.html");
    for (const TTopicCall& c : Calls) {
        // The window passed in has to lead to a top window, but it is not handed on to the library
        // as the caller.
        EXPECT_EQ(c.Caller, nullptr);
        EXPECT_EQ(c.Command, HH_DISPLAY_TOPIC_CMD);
        EXPECT_EQ(c.Data, 0u);
    }
}

TEST_F(ShowHelp, ErrorModeIsRaisedForTheCallAndRestored) {
    const DWORD before = GetThreadErrorMode();
    // Starts from a mode without SEM_FAILCRITICALERRORS, so that finding this flag in the recorded
    // call proves it was added for the call.
    ASSERT_TRUE(SetThreadErrorMode(SEM_NOGPFAULTERRORBOX, nullptr));
    ShowHelpContext(FChild, 20);
    const DWORD after = GetThreadErrorMode();
    // Set back before the first assertion, since a failing ASSERT leaves the test at once and
    // would keep the changed mode on the thread.
    SetThreadErrorMode(before, nullptr);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(Calls[0].ErrorMode & SEM_FAILCRITICALERRORS);
    EXPECT_EQ(after, static_cast<DWORD>(SEM_NOGPFAULTERRORBOX));
}

TEST_F(ShowHelp, NothingHappensWithoutFileLibraryEntryOrWindow) {
    // The value TopWindowHandleOf gives when there is no window, which is -1 and not null.
    const HWND none = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
    EXPECT_EQ(TopWindowHandleOf(nullptr), none);

    HelpFilePath = FDir / L"missing.chm";
    EXPECT_EQ(ShowHelpPage(FChild, L"basket.html"), 0);
    ShowHelpContext(FChild, 160);
    HelpFilePath = FDir / L"zant.chm";

    EXPECT_EQ(ShowHelpPage(nullptr, L"basket.html"), 0);
    ShowHelpContext(nullptr, 160);

    HtmlHelpProc = nullptr;
    EXPECT_EQ(ShowHelpPage(FChild, L"basket.html"), 0);

    // The library is loaded when help is first asked for; one that cannot be loaded shows nothing.
    UnloadHtmlHelp();
    const wchar_t* const library = HtmlHelpLibraryName;
    HtmlHelpLibraryName = L"no-such-help-library.ocx";
    // Set although the library is unloaded, so a call made in spite of the failed load would show
    // up in Calls.
    HtmlHelpProc = RecordHtmlHelp;
    EXPECT_EQ(ShowHelpPage(FChild, L"basket.html"), 0);
    ShowHelpContext(FChild, 160);
    EXPECT_FALSE(HtmlHelpLoaded());
    HtmlHelpLibraryName = library;
    // The file is missing, so nothing is shown, yet the library gets loaded. The real entry point
    // is therefore never called here.
    HelpFilePath = FDir / L"missing.chm";
    EXPECT_EQ(ShowHelpPage(FChild, L"basket.html"), 0);
    EXPECT_TRUE(HtmlHelpLoaded()) << "loaded by the first question for help";
    HtmlHelpProc = RecordHtmlHelp;

    // A handle that was valid once but whose window is gone must be treated like a null one.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(TopWindowHandleOf(gone), none);
    // Covers the whole test: none of the requests above reached the recorder.
    EXPECT_TRUE(Calls.empty());
}

// ---- Reading the directory of a compiled help file ----

// Names and lengths of every entry in the directory listing chunks of a CHM file.
bool ReadChmDirectory(const std::string& chm, std::map<std::string, uint64_t>& entries) {
    // Copies the bytes because the position need not be aligned. A read past the end of the data
    // gives 0 instead of failing.
    auto u32 = [&](size_t at) -> uint32_t {
        uint32_t v = 0;
        if (at + 4 <= chm.size()) std::memcpy(&v, chm.data() + at, 4);
        return v;
    };
    auto u64 = [&](size_t at) -> uint64_t {
        uint64_t v = 0;
        if (at + 8 <= chm.size()) std::memcpy(&v, chm.data() + at, 8);
        return v;
    };
    if (chm.compare(0, 4, "ITSF") != 0) return false;
    const uint64_t dir = u64(0x48); // second header section: the directory
    // The 0x54 bytes demanded here cover the header fields read below, the last of which ends at
    // 0x30.
    if (dir + 0x54 > chm.size() || chm.compare(dir, 4, "ITSP") != 0) return false;
    const uint32_t headerLen = u32(dir + 8), chunkSize = u32(dir + 0x10), chunks = u32(dir + 0x2C);
    for (uint32_t c = 0; c < chunks; ++c) {
        const size_t chunk = dir + headerLen + size_t(c) * chunkSize;
        if (chunk + chunkSize > chm.size()) return false;
        if (chm.compare(chunk, 4, "PMGL") != 0) continue;
        size_t pos = chunk + 0x14;
        // The chunk's second field is the length of the unused space at its end, so the entries
        // stop that far before the chunk does.
        const size_t end = chunk + chunkSize - u32(chunk + 4);
        // Reads a number stored as seven bits per byte, highest first, where a set top bit means
        // that another byte follows. The bytes 0x81 0x48 give (1 << 7) | 0x48 = 200.
        auto encint = [&]() {
            uint64_t v = 0;
            while (pos < end) {
                const unsigned char b = static_cast<unsigned char>(chm[pos++]);
                v = (v << 7) | (b & 0x7F);
                if (!(b & 0x80)) break;
            }
            return v;
        };
        while (pos < end) {
            const uint64_t nameLen = encint();
            if (pos + nameLen > end) return false;
            std::string name = chm.substr(pos, nameLen);
            pos += nameLen;
            // Section and offset are not used, but they must be read to move pos on to the length.
            encint(); // section
            encint(); // offset
            entries[name] = encint();
        }
    }
    return true;
}

std::wstring BuiltHelpFile() {
    // The build passes the host path; Wine maps the host's root to Z:.
    std::wstring path = Utf8ToWide(ZANT_HELP_FILE);
    // /out/zant.chm becomes Z:\out\zant.chm. A path that does not start with a slash is returned
    // as it is.
    if (path.starts_with(L"/")) {
        for (wchar_t& ch : path)
            if (ch == L'/') ch = L'\\';
        path = L"Z:" + path;
    }
    return path;
}

TEST(HelpFile, HoldsEveryPageOfTheTable) {
    std::string chm;
    ASSERT_TRUE(ReadTestFile(BuiltHelpFile(), chm)) << WideToUtf8(BuiltHelpFile());
    std::map<std::string, uint64_t> entries;
    ASSERT_TRUE(ReadChmDirectory(chm, entries));
    ASSERT_TRUE(entries.contains("/#SYSTEM"));
    for (const THelpPage& p : HelpPageTable()) {
        // The directory stores the names with a leading slash, which the table leaves out.
        const std::string name = "/" + WideToUtf8(p.Page);
        SCOPED_TRACE(name);
        ASSERT_TRUE(entries.contains(name));
        EXPECT_GT(entries[name], 200u); // a page, not an empty file
    }
}

} // namespace
