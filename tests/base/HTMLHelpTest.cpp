#include "base/BKM_unit_HTMLHelp.h"

#include <gtest/gtest.h>

namespace {

// Loads whatever library name the test gives and puts the real one back afterwards.
class HtmlHelpLoader : public testing::Test {
protected:
    void TearDown() override {
        UnloadHtmlHelp();
        HtmlHelpLibraryName = FRealName;
    }
    bool LoadFrom(const wchar_t* name) {
        UnloadHtmlHelp();
        HtmlHelpLibraryName = name;
        return LoadHtmlHelp();
    }
private:
    const wchar_t* FRealName = HtmlHelpLibraryName;
};

TEST_F(HtmlHelpLoader, MissingLibraryLeavesNothingLoaded) {
    EXPECT_FALSE(LoadFrom(L"no_such_help_library.ocx"));
    EXPECT_FALSE(HtmlHelpLoaded());
    EXPECT_EQ(HtmlHelpProc, nullptr);
}

TEST_F(HtmlHelpLoader, LibraryWithoutEntryPointIsLoadedWithoutProc) {
    EXPECT_TRUE(LoadFrom(L"kernel32.dll"));
    EXPECT_EQ(HtmlHelpProc, nullptr);
}

TEST_F(HtmlHelpLoader, LoadsOnceAndUnloads) {
    ASSERT_TRUE(LoadFrom(L"HHCTRL.OCX"));
    ASSERT_NE(HtmlHelpProc, nullptr);
    const HMODULE first = HtmlHelpModule;
    const THtmlHelpProc proc = HtmlHelpProc;
    EXPECT_TRUE(LoadHtmlHelp());
    EXPECT_EQ(HtmlHelpModule, first);
    EXPECT_EQ(HtmlHelpProc, proc);

    UnloadHtmlHelp();
    EXPECT_FALSE(HtmlHelpLoaded());
    EXPECT_EQ(HtmlHelpProc, nullptr);
    // A failed load after a good one must not keep the stale entry point.
    EXPECT_FALSE(LoadFrom(L"no_such_help_library.ocx"));
    EXPECT_EQ(HtmlHelpProc, nullptr);
}

} // namespace
