// The system DLLs that the program loads on their first use rather than at its start.
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <winnetwk.h>

#include <gtest/gtest.h>

#include <functional>

TEST(DelayedImports, NoneIsMappedBeforeItsFirstCallWhichLoadsItAndReachesTheRealFunction) {
    struct TCase {
        const wchar_t* Dll;
        std::function<bool()> FirstCall;
    };
    const TCase cases[] = {
        {L"comdlg32.dll", [] { return CommDlgExtendedError() == 0; }},
        {L"winmm.dll", [] { return PlaySoundW(nullptr, nullptr, 0) != FALSE; }},
        // Wine has no network provider to give an answer: that the call comes back is what counts.
        {L"mpr.dll",
         [] {
             DWORD code = 1;
             wchar_t text[64] = {}, provider[64] = {};
             WNetGetLastErrorW(&code, text, 64, provider, 64);
             return true;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dll);
        EXPECT_EQ(GetModuleHandleW(c.Dll), nullptr) << "mapped at start";
        EXPECT_TRUE(c.FirstCall());
        EXPECT_NE(GetModuleHandleW(c.Dll), nullptr);
    }
}
