// zant.exe started as a user starts it, watched and closed from outside. The test runs in a Wine
// prefix of its own (own_prefix.sh), so the settings file it checks is nobody else's.
#include "tests/program/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZantExe, StartsShowsItsWindowAndClosesWritingItsSettings) {
    TTempDir dir(L"zantexe");
    // No settings file: the program starts on its defaults.
    TProgram program(dir, "");
    ASSERT_TRUE(program.Started()) << "no main window";
    EXPECT_TRUE(IsWindowVisible(program.Main));
    EXPECT_TRUE(program.Responds()) << "not responding";
    // The splash went when the main window showed: the main window is the only one visible.
    EXPECT_EQ(program.Windows().size(), 1u);

    ASSERT_TRUE(program.Close()) << "still running or failed";

    // The default settings save on closing: the file holds the window's place.
    std::string text;
    ASSERT_TRUE(ReadTestFile(SettingsFolder() + L"zant.ini", text)) << "no zant.ini";
    size_t section = text.find("[MainForm]");
    ASSERT_NE(section, std::string::npos);
    for (const char* key : {"_Left=", "_Top=", "_Width=", "_Height="})
        EXPECT_NE(text.find(key, section), std::string::npos) << key;
}

}  // namespace
