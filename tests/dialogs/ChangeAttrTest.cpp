// The Change attributes dialog: what its controls put into the attribute job's settings in each
// mode, absolute times turned into UTC by the rules of their own date, the calendar shift and the
// enabling of OK.
#include "dialogs/ZANT_form_ChangeAttr.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Central European time: UTC+1 in winter, UTC+2 from the last Sunday of March to the last of October.
TIME_ZONE_INFORMATION CentralEurope() {
    TIME_ZONE_INFORMATION z{};
    // Windows gets UTC as local time plus the bias in minutes, so winter noon is 12:00 - 60 =
    // 11:00. DaylightBias is added on top in summer, which takes noon to 10:00.
    z.Bias = -60;
    z.DaylightBias = -60;
    // A zero year makes these yearly rules: day of week 0 is Sunday and day 5 stands for the last
    // one in the month. Each hour is in the local time in force before the change, hence 3 here
    // and 2 below.
    z.StandardDate = SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0};
    z.DaylightDate = SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0};
    return z;
}

// The zero after the month is the day of the week, which SYSTEMTIME keeps before the day. It isn't
// worked out from the date, so tests compare the other fields one by one.
SYSTEMTIME At(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0) { return SYSTEMTIME{y, mo, 0, d, h, mi, s, 0}; }

SYSTEMTIME Utc(const FILETIME& ft) {
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    return st;
}

TCmpStats Selected(int32_t count) {
    TCmpStats s;
    s.SelectedCount = count;
    s.SelectedBytes = static_cast<uint64_t>(count) * 100;
    return s;
}

// The dialog is given pointers to zone and result, so both are declared before it and outlive it.
// With 3 items selected on the left and 4 on the right, FileCount is 7 for both sides and 4 for
// the right alone.
struct TAttrFixture {
    TIME_ZONE_INFORMATION zone = CentralEurope();
    TChangeAttrSet result;
    Tform_ChangeAttr f;
    TAttrFixture() {
        f.TimeZone = &zone;
        f.Target = &result;
        f.Setup(false, 1, Selected(3), Selected(4), L"C:\\L\\", L"C:\\R\\");
    }
};

}  // namespace

// A date picker and a time picker are joined into one local time and then converted. July 15 at
// 12:34:56 loses 120 minutes and gives 10:34:56 UTC; January 15 at 12:00:00 loses 60 and gives
// 11:00:00. A single offset for both would put one of them an hour off.
TEST(ChangeAttrDialog, AbsoluteTimesBecomeUtcByTheRulesOfTheirOwnDate) {
    TAttrFixture x;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int result = ShowModalAnd(x.f, [&] {
        x.f.rbtAbsoluteTime.SetChecked(true);
        EXPECT_TRUE(x.f.pnlSetAbsoluteTime.Visible());
        EXPECT_FALSE(x.f.pnlSetRelativeTime.Visible());
        EXPECT_FALSE(x.f.btnOk.Enabled());  // nothing chosen yet
        x.f.chkModified.SetChecked(true);
        x.f.chkCreated.SetChecked(true);
        EXPECT_TRUE(x.f.btnOk.Enabled());
        EXPECT_TRUE(x.f.dtpModifiedDate.Enabled());
        EXPECT_FALSE(x.f.dtpAccessedDate.Enabled());
        x.f.dtpModifiedDate.SetValue(At(2026, 7, 15));   // summer, set in December
        // Only the time of day counts here: the year 2000 must not reach the result.
        x.f.dtpModifiedTime.SetValue(At(2000, 1, 1, 12, 34, 56));
        x.f.dtpCreatedDate.SetValue(At(2026, 1, 15));    // winter
        x.f.dtpCreatedTime.SetValue(At(2000, 1, 1, 12, 0, 0));
        x.f.chkReadOnly.SetState(TCheckBoxState::cbChecked);
        CaptureDialog(x.f, L"ChangeAttr");
        ClickButton(x.f.btnOk);
    });
    ASSERT_EQ(result, mrOk);
    // The whole value is compared, so a stray caShiftTimes or caAccessed fails as well.
    EXPECT_EQ(x.result.Flags, caLeftSide | caRightSide | caAbsoluteTimes | caCreated | caModified);
    EXPECT_EQ(x.result.FileCount, 7u);
    const SYSTEMTIME m = Utc(x.result.Modified), c = Utc(x.result.Created);
    EXPECT_EQ(std::make_tuple(m.wYear, m.wMonth, m.wDay, m.wHour, m.wMinute, m.wSecond),
              std::make_tuple(2026, 7, 15, 10, 34, 56));
    EXPECT_EQ(std::make_tuple(c.wYear, c.wMonth, c.wDay, c.wHour, c.wMinute, c.wSecond),
              std::make_tuple(2026, 1, 15, 11, 0, 0));
    EXPECT_EQ(x.result.AttrSet, DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(x.result.AttrClear, 0u);
}

// The six pickers start at the moment of showing to the minute: a time taken as it stands then
// has no stray seconds.
TEST(ChangeAttrDialog, ThePickersStartAtTheMomentOfShowingWithTheSecondsZeroed) {
    TAttrFixture x;
    SYSTEMTIME before, after;
    // The clock is read before the showing and again once the dialog is up. If a minute or
    // midnight passes in between, the pickers still match one of the two readings.
    GetLocalTime(&before);
    // The day and the minute of a moment.
    const auto day = [](const SYSTEMTIME& t) { return t.wYear * 10000 + t.wMonth * 100 + t.wDay; };
    const auto minute = [](const SYSTEMTIME& t) { return t.wHour * 60 + t.wMinute; };
    ShowModalAnd(x.f, [&] {
        GetLocalTime(&after);
        for (TDateTimePicker* date : {&x.f.dtpCreatedDate, &x.f.dtpModifiedDate, &x.f.dtpAccessedDate}) {
            const int shown = day(date->Value());
            EXPECT_TRUE(shown == day(before) || shown == day(after)) << shown;
        }
        for (TDateTimePicker* time : {&x.f.dtpCreatedTime, &x.f.dtpModifiedTime, &x.f.dtpAccessedTime}) {
            const SYSTEMTIME t = time->Value();
            EXPECT_EQ(t.wSecond, 0);
            EXPECT_EQ(t.wMilliseconds, 0);
            EXPECT_TRUE(minute(t) == minute(before) || minute(t) == minute(after)) << minute(t);
        }
        // Taken as they stand, the times keep the zero seconds.
        x.f.rbtAbsoluteTime.SetChecked(true);
        x.f.chkModified.SetChecked(true);
        ClickButton(x.f.btnOk);
    });
    // Without this check a Modified that was never filled in could pass the comparison of seconds.
    ASSERT_NE(x.result.Flags & caModified, 0u);
    // The zone's offsets are whole minutes, so the conversion leaves the seconds alone.
    EXPECT_EQ(Utc(x.result.Modified).wSecond, 0);
}

// Boxes of both modes are ticked in both rounds, and only those of the chosen mode may reach
// Flags. The relative round must ignore chkCreated, the absolute one chkShiftModified and
// chkShiftAccessed. Both sets of boxes feed the same caCreated, caModified and caAccessed bits.
TEST(ChangeAttrDialog, EachModeTakesOnlyItsOwnTimeBoxes) {
    TAttrFixture x;
    struct TCase {
        bool Absolute;
        int Months;
        uint32_t Flags;
    } cases[] = {
        {false, 1, caShiftTimes | caModified | caAccessed},
        {true, 1, caAbsoluteTimes | caCreated},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Absolute);
        ASSERT_EQ(ShowModalAnd(x.f, [&] {
                      (c.Absolute ? x.f.rbtAbsoluteTime : x.f.rbtRelativeTime).SetChecked(true);
                      x.f.chkCreated.SetChecked(true);  // absolute mode's box
                      x.f.chkShiftModified.SetChecked(true);
                      x.f.chkShiftAccessed.SetChecked(true);
                      x.f.spnShiftMonth.SetValue(c.Months);
                      if (!c.Absolute) CaptureDialog(x.f, L"ChangeAttrRelative");
                      ClickButton(x.f.btnOk);
                  }),
                  mrOk);
        EXPECT_EQ(x.result.Flags & ~(caLeftSide | caRightSide), c.Flags);
        const double now = NowDateTime();
        // ShiftDays is a length in days counted from the present moment: one month from January 15
        // is 31 days. It is filled in absolute mode too. The dialog read the clock a little
        // earlier, hence the tolerance of one second.
        EXPECT_NEAR(x.result.ShiftDays, AddCalendarShift(now, 0, 1, 0, 0, 0, 0) - now, 1.0 / 86400);
    }
}

TEST(ChangeAttrDialog, OkNeedsASideAndSomethingToChange) {
    TAttrFixture x;
    ShowModalAnd(x.f, [&] {
        EXPECT_FALSE(x.f.btnOk.Enabled());
        EXPECT_FALSE(x.f.spnShiftYear.Enabled());
        // An unticked box is a request to clear the attribute, unlike the state it starts in, so
        // this alone is enough for OK.
        x.f.chkHidden.SetState(TCheckBoxState::cbUnchecked);
        EXPECT_TRUE(x.f.btnOk.Enabled());
        x.f.Source.chkSourcePathL.SetChecked(false);
        x.f.Source.chkSourcePathR.SetChecked(false);
        EXPECT_FALSE(x.f.btnOk.Enabled());
        x.f.Source.chkSourcePathR.SetChecked(true);
        EXPECT_TRUE(x.f.btnOk.Enabled());
        x.f.chkShiftCreated.SetChecked(true);
        EXPECT_TRUE(x.f.spnShiftYear.Enabled());
        // 75 is above the limit. Closing with OK must bring the box back to 50 and use that for
        // the shift, as the checks after the showing confirm.
        x.f.spnShiftYear.SetValue(75);
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(x.f.spnShiftYear.Value(), 50);  // brought back into its range
    EXPECT_EQ(x.result.AttrClear, DWORD(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(x.result.AttrSet, 0u);
    EXPECT_EQ(x.result.Flags, caRightSide | caShiftTimes | caCreated);
    EXPECT_EQ(x.result.FileCount, 4u);
    const double now = NowDateTime();
    EXPECT_NEAR(x.result.ShiftDays, AddCalendarShift(now, 50, 0, 0, 0, 0, 0) - now, 1.0 / 86400);
}

// A day missing from the target month becomes its last day: January 31 plus a month is February 28
// in 2027 and 29 in 2028. Months also carry the year both ways, and days and hours run on
// normally: December 31 23:00 plus 1 day and 2 hours is January 2 01:00.
TEST(ChangeAttrDialog, TheCalendarShiftKeepsToTheEndsOfMonths) {
    struct TCase {
        SYSTEMTIME From;
        int Years, Months, Days, Hours;
        SYSTEMTIME To;
    } cases[] = {
        {At(2027, 1, 31, 10), 0, 1, 0, 0, At(2027, 2, 28, 10)},
        {At(2028, 1, 31, 10), 0, 1, 0, 0, At(2028, 2, 29, 10)},
        {At(2027, 3, 31), 0, -1, 0, 0, At(2027, 2, 28)},
        {At(2026, 12, 15), 0, 1, 0, 0, At(2027, 1, 15)},
        {At(2026, 1, 15), 0, -11, 0, 0, At(2025, 2, 15)},
        {At(2028, 2, 29), 1, 0, 0, 0, At(2029, 2, 28)},
        {At(2026, 12, 31, 23), 0, 0, 1, 2, At(2027, 1, 2, 1)},
    };
    for (const TCase& c : cases) {
        const double got = AddCalendarShift(SystemTimeToDateTime(c.From), c.Years, c.Months, c.Days, c.Hours, 0, 0);
        // The values are fractions of a day in floating point; 1e-7 of a day is about 9
        // milliseconds.
        EXPECT_NEAR(got, SystemTimeToDateTime(c.To), 1e-7) << c.From.wYear << "-" << c.From.wMonth << "-" << c.From.wDay;
    }
}
