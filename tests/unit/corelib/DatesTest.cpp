// Datetimes under UTC and under a local time east of UTC.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "CoreLibBSupport.h"

using namespace coreb_test;

namespace {

// Every case runs with TZ pinned; the timezone setting is put back to local.
class Dates : public CoreLibTest {
protected:
    // The base SetUp goes first because SetTimezone calls a built-in by name, which must be
    // registered by then. Setting 1 reads and builds datetimes in UTC whatever TZ says; setting 0
    // follows TZ.
    void SetUp() override {
        CoreLibTest::SetUp();
        UseTz("UTC");
        SetTimezone(1);
    }
    // The timezone setting is process-wide, so it goes back to 0 for later tests. TZ keeps the
    // last value a case gave it, and the next SetUp here pins it again.
    void TearDown() override {
        SetTimezone(0);
        CoreLibTest::TearDown();
    }
    // The last argument of setenv overwrites an existing TZ, and tzset makes the C library read
    // the new value. Both act on the whole process.
    static void UseTz(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    static void SetTimezone(int zone) {
        RValue arg = Real(zone);
        Value ignored;
        Call("date_set_timezone", &ignored.v, 1, &arg);
    }
    // Takes at most six numbers, the size of args, and suits only built-ins that answer a number,
    // since it reads the real field. The double is copied out before result is released.
    static double Fn(const char* name, std::initializer_list<double> numbers) {
        RValue args[6];
        int n = 0;
        for (double d : numbers) args[n++] = Real(d);
        Value result;
        Call(name, &result.v, n, args);
        return result.v.real;
    }
    // Months and days count from 1. All six fields are passed on each call, with zeros for a time
    // left out.
    static double Create(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return Fn("date_create_datetime", {double(y), double(mo), double(d), double(h), double(mi), double(s)});
    }
};

}  // namespace

// A datetime is a count of days from 30 December 1899, which puts 1 January 1970 at 25569. The
// extra half second is about 0.0000058 of a day, too little to move the hour or the year.
TEST_F(Dates, TheEpochIs25569PlusHalfASecond) {
    double epoch = Create(1970, 1, 1);
    EXPECT_DOUBLE_EQ(epoch, 25569.0 + 0.5 / 86400.0);
    EXPECT_EQ(Fn("date_get_hour", {epoch}), 0);
    EXPECT_EQ(Fn("date_get_year", {epoch}), 1970);
    EXPECT_EQ(Fn("date_get_weekday", {epoch}), 4);  // a Thursday
    EXPECT_EQ(Fn("date_get_timezone", {}), 1);
}

// POSIX writes the offset with its sign turned round, so "EET-2" is two hours ahead of UTC. Local
// midnight is then 22:00 UTC on 31 December 1969, about 25568.9167. The setting must be 0 before
// Create, as it decides how fields become a datetime; changing it later alters only how the same
// number is read.
TEST_F(Dates, LocalTimeEastOfUtcStartsTheDayEarlier) {
    UseTz("EET-2");
    SetTimezone(0);
    double local = Create(1970, 1, 1);
    EXPECT_LT(local, 25569.0);
    EXPECT_EQ(Fn("date_get_hour", {local}), 0);
    SetTimezone(1);
    EXPECT_EQ(Fn("date_get_hour", {local}), 22);
}

// 2000 is a leap year because 400 divides it, while 1900 is not. 31 December 1969 is a real day
// but is refused for lying before 1970. Hour 24 is refused too, not carried into the next day.
TEST_F(Dates, ValidityOfFields) {
    struct Case {
        int y, mo, d, h, mi, s;
        double expected;
    } cases[] = {
        {2000, 2, 29, 0, 0, 0, 1}, {1900, 2, 29, 0, 0, 0, 0}, {2023, 4, 31, 0, 0, 0, 0}, {2023, 1, 1, 24, 0, 0, 0},
        {2023, 1, 1, -1, 0, 0, 0}, {1969, 12, 31, 0, 0, 0, 0}, {2024, 2, 29, 23, 59, 59, 1}, {2023, 13, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fn("date_valid_datetime", {double(c.y), double(c.mo), double(c.d), double(c.h), double(c.mi),
                                             double(c.s)}),
                  c.expected)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h;
    }
}

// A day past the month's end runs over instead of being cut to the last day: 31 January plus a
// month is 31 February, and with 28 days in February 2023 that becomes 3 March.
TEST_F(Dates, IncrementsNormaliseOverflowingFields) {
    double next = Fn("date_inc_month", {Create(2023, 1, 31), 1});
    EXPECT_EQ(Fn("date_get_month", {next}), 3);
    EXPECT_EQ(Fn("date_get_day", {next}), 3);
    double back = Fn("date_inc_day", {Create(2024, 3, 1), -1});
    EXPECT_EQ(Fn("date_get_month", {back}), 2);
    EXPECT_EQ(Fn("date_get_day", {back}), 29);
    double week = Fn("date_inc_week", {Create(2024, 1, 1), 2});
    EXPECT_EQ(Fn("date_get_day", {week}), 15);
    EXPECT_EQ(Fn("date_inc_year", {std::nan(""), 1}), -1);
}

// The hour and minute counts build on a day number that starts at 1, so 00:30 on 1 January is 1 *
// 24 + 0 = 24, and 01:02 is 1440 + 62. Weeks fit the day number divided by 7 and cut: day 6 gives
// 0, day 7 gives 1. NaN gives -1 for the week but 0 for the day.
TEST_F(Dates, DayOfYearCountsFromOne) {
    EXPECT_EQ(Fn("date_get_day_of_year", {Create(2023, 1, 1)}), 1);
    EXPECT_EQ(Fn("date_get_day_of_year", {Create(2024, 12, 31)}), 366);
    EXPECT_EQ(Fn("date_get_hour_of_year", {Create(2023, 1, 1, 0, 30)}), 24);
    EXPECT_EQ(Fn("date_get_minute_of_year", {Create(2023, 1, 1, 1, 2)}), 1440 + 62);
    EXPECT_EQ(Fn("date_get_week", {Create(2023, 1, 6)}), 0);
    EXPECT_EQ(Fn("date_get_week", {Create(2023, 1, 7)}), 1);
    EXPECT_EQ(Fn("date_get_week", {std::nan("")}), -1);
    EXPECT_EQ(Fn("date_get_day_of_year", {std::nan("")}), 0);
}

// Spans ignore the order of their arguments, and a month is a twelfth of 365.25 days, so this gap
// is exactly 12. Comparisons answer a sign, not a distance.
TEST_F(Dates, SpansAndComparisons) {
    double a = Create(2020, 1, 1, 10);
    double b = a + 365.25;
    EXPECT_EQ(Fn("date_day_span", {a, b}), Fn("date_day_span", {b, a}));
    EXPECT_DOUBLE_EQ(Fn("date_month_span", {a, b}), 12);
    EXPECT_DOUBLE_EQ(Fn("date_hour_span", {a, a + 0.5}), 12);
    EXPECT_EQ(Fn("date_compare_date", {Create(2020, 5, 5, 1), Create(2020, 5, 5, 23)}), 0);
    EXPECT_EQ(Fn("date_compare_time", {Create(2020, 5, 5, 10), Create(2021, 7, 9, 10)}), 0);
    EXPECT_EQ(Fn("date_compare_date", {Create(2020, 5, 6), Create(2020, 5, 5)}), 1);
    EXPECT_EQ(Fn("date_compare_datetime", {a, b}), -1);
    EXPECT_EQ(Fn("date_compare_datetime", {std::nan(""), b}), -1);
    double dateOf = Fn("date_date_of", {Create(2020, 5, 5, 13, 14, 15)});
    EXPECT_DOUBLE_EQ(dateOf, Create(2020, 5, 5));
    // The time alone is kept as that time on 1 January 1970, so the result is itself a full
    // datetime.
    double timeOf = Fn("date_time_of", {Create(2020, 5, 5, 13, 14, 15)});
    EXPECT_DOUBLE_EQ(timeOf, Create(1970, 1, 1, 13, 14, 15));
}

TEST_F(Dates, CalendarFactsAndText) {
    EXPECT_EQ(Fn("date_days_in_month", {Create(2024, 2, 10)}), 29);
    EXPECT_EQ(Fn("date_days_in_year", {Create(2100, 1, 1)}), 365);
    EXPECT_EQ(Fn("date_leap_year", {Create(2000, 6, 1)}), 1);
    EXPECT_EQ(Fn("date_is_today", {Fn("date_current_datetime", {})}), 1);
    EXPECT_EQ(Fn("date_is_today", {Create(2001, 1, 1)}), 0);
    // Texts can't go through Fn, which returns a double. One Value serves both calls because Call
    // releases the earlier string first.
    RValue nan = Real(std::nan(""));
    Value text;
    Call("date_datetime_string", &text.v, 1, &nan);
    EXPECT_EQ(text.Text(), "invalid time");
    RValue day = Real(Create(2021, 3, 4, 5, 6, 7));
    Call("date_time_string", &text.v, 1, &day);
    EXPECT_EQ(text.Text(), "05:06:07");
    // An unknown zone leaves the setting alone: the getter still answers the 1 chosen in SetUp.
    EXPECT_EQ(Fn("date_set_timezone", {5}), 0);
    EXPECT_EQ(Fn("date_get_timezone", {}), 1);
}
