// Where zant.exe finds its settings file and what it does with one it cannot read, tried from
// outside: a zant.ini held by another program while zant.exe starts, and a program folder whose
// path is longer than MAX_PATH.
#include "tests/program/ProgramTestSupport.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Language.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring AllTexts(HWND window) {
    std::wstring all;
    for (const std::wstring& t : ChildTexts(window)) all += t + L"\n";
    return all;
}

// Favourites, a group of pairs and histories, as a person's zant.ini holds them.
const std::string PersonsSettings =
    "[General]\r\nHistoryCount=10\r\n\r\n"
    "[Favorites]\r\nFavoritesCount=1\r\nDisplayName1=Windows\r\nPath1=C:\\windows\\\r\n"
    "FavoritesPairCount=1\r\nPairDisplayName1=Both\r\nPairPathLeft1=C:\\windows\\\r\nPairPathRight1=C:\\users\\\r\n\r\n"
    "[CopyHistory]\r\nCopyHistoryCount=2\r\nPath_1=C:\\copies\\\r\nPath_2=D:\\backup\\\r\n\r\n"
    "[DirGroups]\r\nDirGroupsCount=1\r\nCaptionTask1=Weekly\r\nDirGroupCount1=1\r\n"
    "L_Path1_1=C:\\windows\\\r\nR_Path1_1=C:\\users\\\r\nSeekSubdir1_1=1\r\n";

// zant.ini held without sharing by another program while zant.exe starts: the start tells which
// file and why, and closing asks before it replaces the file. No keeps what the file held, byte
// for byte, and the program still ends; Yes writes the run's settings.
TEST(ZantSettings, AFileThatCouldNotBeReadAtStartIsToldAndKeptUnlessThePersonSaysSo) {
    struct TCase {
        const char* Name;
        const wchar_t* Answer;
        bool Kept;
    } cases[] = {{"No", L"&No", true}, {"Yes", L"&Yes", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir(L"zantunread");
        const std::wstring ini = SettingsFolder() + L"zant.ini";
        HANDLE other = INVALID_HANDLE_VALUE;
        TProgram program(dir, PersonsSettings, [&] {
            other = CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        });
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(program.Started()) << "no main window";
        HWND told = program.WaitForWindow([&] { return program.WindowWithCaption(Lang(TLang::s_SettingsUnreadCaption)); });
        CloseHandle(other);
        ASSERT_NE(told, nullptr) << "the start did not tell";
        const std::wstring text = AllTexts(told);
        EXPECT_NE(text.find(ini), std::wstring::npos) << Utf8(text);
        EXPECT_NE(text.find(SysErrorText(ERROR_SHARING_VIOLATION)), std::wstring::npos) << Utf8(text);
        program.KeepPicture(L"settings_unread_told", told);
        ASSERT_TRUE(PressButton(told, L"OK"));
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(told); }, 10000));

        PostMessageW(program.Main, WM_CLOSE, 0, 0);
        HWND question =
            program.WaitForWindow([&] { return program.WindowWithCaption(Lang(TLang::s_SettingsReplaceCaption)); });
        ASSERT_NE(question, nullptr) << "closing did not ask";
        EXPECT_NE(AllTexts(question).find(ini), std::wstring::npos) << Utf8(AllTexts(question));
        program.KeepPicture(L"settings_unread_question", question);
        ASSERT_TRUE(PressButton(question, c.Answer)) << Utf8(AllTexts(question));
        ASSERT_EQ(WaitForSingleObject(program.Info.hProcess, 60000), WAIT_OBJECT_0) << "the program did not end";
        DWORD code = 1;
        GetExitCodeProcess(program.Info.hProcess, &code);
        EXPECT_EQ(code, 0u);

        std::string after;
        ASSERT_TRUE(ReadTestFile(ini, after));
        if (c.Kept)
            EXPECT_EQ(after, PersonsSettings);
        else
            EXPECT_NE(after.find("[MainForm]"), std::string::npos) << after;
    }
}

// zant.exe in a folder whose path is past MAX_PATH finds the zant.ini beside it: its history is
// there in the settings it saves on closing (the data folder's, where the first save goes).
TEST(ZantSettings, AProgramFolderLongerThanMaxPathHoldsTheSettingsItReads) {
    TTempDir dir(L"zantdeep");
    std::wstring folder = dir.Path();
    for (wchar_t part = L'a'; folder.size() <= MAX_PATH + 20; ++part) folder = AppendPathDelim(folder) + std::wstring(40, part);
    folder = AppendPathDelim(folder);
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(folder, code)) << code;
    const std::wstring exe = folder + L"zant.exe";
    ASSERT_TRUE(CopyFileW(BuiltProgram().c_str(), LongPathName(exe).c_str(), FALSE));
    ASSERT_TRUE(WriteTestFile(folder + L"zant.ini", "[CopyHistory]\r\nCopyHistoryCount=1\r\nPath_1=C:\\beside the program\\\r\n"));
    const std::wstring saved = SettingsFolder() + L"zant.ini";
    DeleteFileW(saved.c_str());

    TProgram program(TProgram::TByWineLoader{}, exe);
    ASSERT_TRUE(program.Started()) << "no main window";
    ASSERT_TRUE(program.Close()) << "still running or failed";
    std::string text;
    ASSERT_TRUE(ReadTestFile(saved, text)) << "no zant.ini saved";
    EXPECT_NE(text.find("Path_1=C:\\beside the program\\"), std::string::npos) << text;
}

}  // namespace

// The language file the settings name reaches a dialog that the program makes only when it is
// first opened: the About box, opened by its command, speaks the file's words.
TEST(ZantSettings, TheLanguageOfTheSettingsReachesADialogOpenedLater) {
    TTempDir dir(L"zantlang");
    auto entry = [](TLang id, const std::string& value) {
        return "[" + std::string(LangSectionName(LangInfo(id).Section)) + "]\r\n" + LangInfo(id).Key + "=" + value +
               "\r\n";
    };
    const std::wstring file = dir / L"test.lng";
    ASSERT_TRUE(WriteTestFile(file, "[Lang]\r\nLangDescription=Test\r\n" + entry(TLang::act_About, "Ueber ZANT...") +
                                        entry(TLang::cap_btnOk, "Jawohl")));
    TProgram program(dir, "[Language]\r\nbLangUTF8=1\r\nCurrentLangPath=" + Utf8(file) + "\r\n");
    ASSERT_TRUE(program.Started()) << "no main window";
    EXPECT_FALSE(program.CommandReturns(L"actAbout", 3000)) << "the About box did not stay open";
    HWND about = program.WaitForWindow([&] { return program.WindowWithCaption(L"Ueber ZANT"); });
    ASSERT_NE(about, nullptr) << "no About box in the file's words";
    program.KeepPicture(L"settings_language_about", about);
    ASSERT_TRUE(PressButton(about, L"Jawohl")) << Utf8(AllTexts(about));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(about); }, 10000));
    EXPECT_TRUE(program.Close());
}
