// The date built-ins. A datetime is a real counting days since 30 December
// 1899 (25569 is 1 January 1970 00:00 UTC) and always stands for an instant
// in UTC; the timezone setting only decides whether calendar fields are
// those of local time or of UTC. The calendar work is the platform's.
#include "Files/Function/CoreLibrary.h"

#include <cmath>
#include <ctime>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"

namespace {

constexpr double UNIX_EPOCH_DAY = 25569.0;
constexpr double SECONDS_PER_DAY = 86400.0;
constexpr int TM_YEAR_BASE = 1900;
// Indexed from 0 like tm_mon. February stands at 28 and DaysInMonth adds the leap day.
constexpr int MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Local time at start; any non-zero timezone selects UTC.
bool s_utc = false;

// The half second keeps the conversion back to seconds exact.
double FromSeconds(std::time_t seconds) {
    // Second 0 becomes 25569 plus about 0.0000058. ToSeconds turns that back into roughly 0.5 and
    // truncates it to 0; without the half, a rounding error just below a whole second would
    // truncate to the second before.
    return (static_cast<double>(seconds) + 0.5) / SECONDS_PER_DAY + UNIX_EPOCH_DAY;
}

// False for a datetime whose seconds do not fit (NaN, infinities, far dates).
bool ToSeconds(double datetime, std::time_t* seconds) {
    double value = (datetime - UNIX_EPOCH_DAY) * SECONDS_PER_DAY;
    // Written as a negated range test because comparisons with NaN are false, so NaN is refused
    // too. The bounds lie just inside the 64-bit range, which keeps the cast below defined. On
    // failure *seconds is left as it was.
    if (!(value > -9.2e18 && value < 9.2e18)) return false;
    *seconds = static_cast<std::time_t>(static_cast<int64_t>(value));
    return true;
}

// The calendar fields of a datetime under the timezone setting; false when
// the platform cannot represent the instant.
bool BreakDown(double datetime, std::tm* fields) {
    std::time_t seconds = 0;
    if (!ToSeconds(datetime, &seconds)) return false;
    // The _r forms write into the caller's struct instead of a shared static one, and return null
    // when the year does not fit the struct. Callers must look at the result before they use the
    // fields.
    return (s_utc ? gmtime_r(&seconds, fields) : localtime_r(&seconds, fields)) != nullptr;
}

// Fields back to seconds under the timezone setting (daylight saving left
// to the platform); -1 when the platform cannot.
std::time_t Compose(std::tm* fields) {
    // Fields that come from BreakDown still carry the daylight saving flag of their old date. With
    // -1 mktime works the flag out anew, so a January time moved to July is not read as winter
    // time.
    fields->tm_isdst = -1;
    // Both calls also accept fields outside their usual range and rewrite the struct in normal
    // form, which is what lets callers simply add to a field.
    return s_utc ? timegm(fields) : mktime(fields);
}

// 2000 and 2024 are leap years, 1900 and 2023 are not.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month counts from 0, so 1 is February. It indexes the table unchecked and must lie in 0 to
// 11; callers that hold a script month subtract 1 and test the range first.
int DaysInMonth(int month, int year) { return month == 1 && IsLeapYear(year) ? 29 : MONTH_DAYS[month]; }

double DatetimeArg(RValue* args, int index) { return Arg_GetReal(args, index); }

void SetReal(RValue& result, double value) { RValue_InitReal(&result, value); }

void F_DateCurrentDatetime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    SetReal(result, FromSeconds(std::time(nullptr)));
}

// The fields are not range-checked, as Compose normalises them: month 13 of 2023 becomes January
// 2024, and day 0 is the last day of the month before. F_DateValidDatetime is the strict test.
void F_DateCreateDatetime(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 6)) return;
    std::tm fields{};
    int year = Arg_GetInt32(args, 0);
    // tm_year counts from 1900, so 2024 is stored as 124. Earlier years are raised to 1900 rather
    // than passed on as negatives.
    fields.tm_year = year < TM_YEAR_BASE ? 0 : year - TM_YEAR_BASE;
    fields.tm_mon = Arg_GetInt32(args, 1) - 1;
    fields.tm_mday = Arg_GetInt32(args, 2);
    fields.tm_hour = Arg_GetInt32(args, 3);
    fields.tm_min = Arg_GetInt32(args, 4);
    fields.tm_sec = Arg_GetInt32(args, 5);
    std::time_t seconds = Compose(&fields);
    if (seconds == -1) {
        SetReal(result, 0.0);
        RuntimeError_Report("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    SetReal(result, FromSeconds(seconds));
}

// The hour, minute and second are compared unsigned, so negatives fail.
void F_DateValidDatetime(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 6)) return;
    int year = Arg_GetInt32(args, 0);
    int month = Arg_GetInt32(args, 1);
    int day = Arg_GetInt32(args, 2);
    auto hour = static_cast<uint32_t>(Arg_GetInt32(args, 3));
    auto minute = static_cast<uint32_t>(Arg_GetInt32(args, 4));
    auto second = static_cast<uint32_t>(Arg_GetInt32(args, 5));
    // The month tests must stand before DaysInMonth, because the short circuit is what keeps its
    // table index in range. 29 February passes for 2024 and fails for 2023, where the month has 28
    // days. Years before 1970 are refused.
    bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month - 1, year) &&
                 hour < 24 && minute < 60 && second < 60;
    SetReal(result, valid ? 1.0 : 0.0);
}

// ---- Increments: one field stepped, overflow normalised by the platform ----

enum class Field { Year, Month, Week, Day, Hour, Minute, Second };

// Splits the datetime into fields, steps the one chosen at compile time and lets Compose carry the
// overflow. 31 January 2023 plus one month is 31 February, which becomes 3 March. In local time a
// day step keeps the clock time across a daylight saving change, whereas adding 1.0 to the
// datetime would shift it by an hour.
template <Field F>
void F_DateInc(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    // Stays as the answer when the datetime cannot be broken down.
    SetReal(result, -1.0);
    double datetime = DatetimeArg(args, 0);
    int32_t amount = Arg_GetInt32(args, 1);
    std::tm fields{};
    if (!BreakDown(datetime, &fields)) return;
    switch (F) {
    case Field::Year: fields.tm_year += amount; break;
    case Field::Month: fields.tm_mon += amount; break;
    case Field::Week: fields.tm_mday += 7 * amount; break;
    case Field::Day: fields.tm_mday += amount; break;
    case Field::Hour: fields.tm_hour += amount; break;
    case Field::Minute: fields.tm_min += amount; break;
    case Field::Second: fields.tm_sec += amount; break;
    }
    SetReal(result, FromSeconds(Compose(&fields)));
}

// ---- Field getters: -1 when the datetime cannot be broken down ----

enum class Part { Year, Month, Day, Hour, Minute, Second, Weekday };

// Each getter is one instance of this template. The struct counts years from 1900 and months from
// 0, so those two are shifted to calendar numbers and the rest are passed through.
template <Part P>
void F_DateGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    std::tm fields{};
    if (!BreakDown(DatetimeArg(args, 0), &fields)) {
        SetReal(result, -1.0);
        return;
    }
    int value = 0;
    switch (P) {
    case Part::Year: value = fields.tm_year + TM_YEAR_BASE; break;
    case Part::Month: value = fields.tm_mon + 1; break;
    case Part::Day: value = fields.tm_mday; break;
    case Part::Hour: value = fields.tm_hour; break;
    case Part::Minute: value = fields.tm_min; break;
    case Part::Second: value = fields.tm_sec; break;
    // 0 is Sunday and 6 is Saturday.
    case Part::Weekday: value = fields.tm_wday; break;
    }
    SetReal(result, value);
}

// ---- Day of year and its relatives ----

enum class OfYear { Week, Day, Hour, Minute, Second };

// The day of the year counts from 1, so the first hour of the year is hour 24.
template <OfYear O>
void F_DateOfYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    std::tm fields{};
    if (!BreakDown(DatetimeArg(args, 0), &fields)) {
        // The failure value differs by unit: the week answers -1, as the plain field getters do,
        // and the others answer 0.
        SetReal(result, O == OfYear::Week ? -1.0 : 0.0);
        return;
    }
    int year = fields.tm_year + TM_YEAR_BASE;
    if (year < 0) {
        SetReal(result, 0.0);
        return;
    }
    int64_t day = fields.tm_mday;
    // Adds the full months before the current one to the day of the month. 1 March gives 1 + 31 +
    // 29 = 61 in 2024 and 60 in 2023.
    for (int month = 0; month < fields.tm_mon; ++month) day += DaysInMonth(month, year);
    // Because day starts at 1, midnight on 1 January is already 86400 seconds, so the minute of
    // the year starts at 1440 and the second at 86400.
    int64_t seconds = day * 86400 + fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    switch (O) {
    // Weeks are plain blocks of seven day numbers, whatever weekday the year begins on: 1 to 6
    // January are week 0, 7 January starts week 1 and 31 December is week 52.
    case OfYear::Week: SetReal(result, std::floor(static_cast<double>(day) / 7.0)); break;
    case OfYear::Day: SetReal(result, static_cast<double>(seconds / 86400)); break;
    case OfYear::Hour: SetReal(result, static_cast<double>(seconds / 3600)); break;
    case OfYear::Minute: SetReal(result, static_cast<double>(seconds / 60)); break;
    case OfYear::Second: SetReal(result, static_cast<double>(seconds)); break;
    }
}

// ---- Spans: the absolute difference in days, scaled ----

template <int Unit>
void F_DateSpan(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    // Unit picks the scale: 0 to 6 are years, months, weeks, days, hours, minutes and seconds, and
    // the span entries of DATE_BUILTINS rely on this order. A year is taken as 365.25 days and a
    // month as a twelfth of that, 30.4375 days, so these spans are averages and not calendar
    // counts.
    static constexpr double SCALES[] = {1.0 / 365.25, 12.0 / 365.25, 1.0 / 7.0, 1.0, 24.0, 1440.0, 86400.0};
    // Works on the raw reals, so neither the argument order nor the timezone setting changes the
    // answer. Nothing is rounded: 10.5 days are 1.5 weeks.
    double days = std::fabs(DatetimeArg(args, 0) - DatetimeArg(args, 1));
    SetReal(result, days * SCALES[Unit]);
}

// Gives 0, 1 or -1 for equal, greater and less. If either side is NaN both tests fail and the
// answer is -1.
double Compare(double a, double b) { return a == b ? 0.0 : a > b ? 1.0 : -1.0; }

void F_DateCompareDatetime(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    // The reals are compared exactly, with no tolerance. A hand-written 25569 is less than the
    // datetime built for the same second, which carries the extra half second.
    SetReal(result, Compare(DatetimeArg(args, 0), DatetimeArg(args, 1)));
}

// Datetimes the platform cannot break down are compared as reals.
template <bool Date>
void F_DateCompareFields(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    double a = DatetimeArg(args, 0);
    double b = DatetimeArg(args, 1);
    std::tm first{};
    std::tm second{};
    if (!BreakDown(a, &first) || !BreakDown(b, &second)) {
        SetReal(result, Compare(a, b));
        return;
    }
    auto key = [](const std::tm& t) {
        // For the time comparison the key is the second of the day, so 01:02:03 gives 3723 and the
        // date has no influence.
        return Date ? t.tm_mday + 31.0 * t.tm_mon + 366.0 * t.tm_year : t.tm_sec + 60.0 * t.tm_min + 3600.0 * t.tm_hour;
    };
    SetReal(result, Compare(key(first), key(second)));
}

// Midnight of the same calendar day, or the time of day on 1 January 1970.
template <bool DateOf>
void F_DateDateOrTimeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    SetReal(result, -1.0);
    std::tm fields{};
    if (!BreakDown(DatetimeArg(args, 0), &fields)) return;
    // Only one half of the fields is replaced, and Compose then finds the instant. In UTC,
    // 25570.75 is 18:00 on 2 January 1970: its date is 25570 and its time is 25569.75, each plus
    // the half second of FromSeconds.
    if (DateOf) {
        fields.tm_hour = 0;
        fields.tm_min = 0;
        fields.tm_sec = 0;
    } else {
        fields.tm_year = 70;
        fields.tm_mon = 0;
        fields.tm_mday = 1;
    }
    SetReal(result, FromSeconds(Compose(&fields)));
}

// The time locale is the one the environment gave at start-up.
template <char Conversion>
void F_DateString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    std::tm fields{};
    if (!BreakDown(DatetimeArg(args, 0), &fields)) {
        RValue_AssignString(&result, "invalid time");
        return;
    }
    // The template argument is the strftime conversion letter: c for date and time, x for the
    // date, X for the time.
    const char format[] = {'%', Conversion, '\0'};
    char text[1024];
    size_t length = std::strftime(text, sizeof text, format, &fields);
    // strftime returns 0 when the text does not fit and leaves the buffer's contents unspecified.
    // Ending the text at length turns that case into an empty string.
    text[length] = '\0';
    RValue_AssignString(&result, text);
}

void F_DateDaysInMonth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    std::tm fields{};
    bool known = BreakDown(DatetimeArg(args, 0), &fields);
    // A datetime that cannot be broken down answers 0 days.
    SetReal(result, known ? DaysInMonth(fields.tm_mon, fields.tm_year + TM_YEAR_BASE) : 0);
}

void F_DateDaysInYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    std::tm fields{};
    // A failed breakdown counts as no leap year, so the answer is then 365.
    bool leap = BreakDown(DatetimeArg(args, 0), &fields) && IsLeapYear(fields.tm_year + TM_YEAR_BASE);
    SetReal(result, leap ? 366 : 365);
}

void F_DateLeapYear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    std::tm fields{};
    bool leap = BreakDown(DatetimeArg(args, 0), &fields) && IsLeapYear(fields.tm_year + TM_YEAR_BASE);
    SetReal(result, leap ? 1 : 0);
}

void F_DateIsToday(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    std::tm fields{};
    if (!BreakDown(DatetimeArg(args, 0), &fields)) {
        SetReal(result, 0);
        return;
    }
    // Date_GetCurrentTm follows the same timezone setting as BreakDown, so both sides are calendar
    // days of the same zone. tm_yday fixes the day only within its year, hence the year test
    // beside it.
    std::tm today = Date_GetCurrentTm();
    bool same = fields.tm_year == today.tm_year && fields.tm_mon == today.tm_mon && fields.tm_yday == today.tm_yday;
    SetReal(result, same ? 1 : 0);
}

void F_DateSetTimezone(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    // The setting is shared by all the date built-ins from here on. Datetimes already held by
    // scripts keep their value, but their fields change: 25569 has hour 0 in UTC and hour 1 in a
    // zone one hour ahead.
    s_utc = Arg_GetInt32(args, 0) != 0;
}

void F_DateGetTimezone(RValue& result, CInstance*, CInstance*, int, RValue*) { SetReal(result, s_utc ? 1 : 0); }

// The last number is the argument count and must agree with the one the handler gives to
// Arg_CheckCount. The week entry uses F_DateOfYear, not F_DateGet, because the week is derived
// from the day of the year.
constexpr BuiltinTableEntry DATE_BUILTINS[] = {
    {"date_current_datetime", F_DateCurrentDatetime, 0},
    {"date_create_datetime", F_DateCreateDatetime, 6},
    {"date_valid_datetime", F_DateValidDatetime, 6},
    {"date_inc_year", F_DateInc<Field::Year>, 2},
    {"date_inc_month", F_DateInc<Field::Month>, 2},
    {"date_inc_week", F_DateInc<Field::Week>, 2},
    {"date_inc_day", F_DateInc<Field::Day>, 2},
    {"date_inc_hour", F_DateInc<Field::Hour>, 2},
    {"date_inc_minute", F_DateInc<Field::Minute>, 2},
    {"date_inc_second", F_DateInc<Field::Second>, 2},
    {"date_get_year", F_DateGet<Part::Year>, 1},
    {"date_get_month", F_DateGet<Part::Month>, 1},
    {"date_get_week", F_DateOfYear<OfYear::Week>, 1},
    {"date_get_day", F_DateGet<Part::Day>, 1},
    {"date_get_hour", F_DateGet<Part::Hour>, 1},
    {"date_get_minute", F_DateGet<Part::Minute>, 1},
    {"date_get_second", F_DateGet<Part::Second>, 1},
    {"date_get_weekday", F_DateGet<Part::Weekday>, 1},
    {"date_get_day_of_year", F_DateOfYear<OfYear::Day>, 1},
    {"date_get_hour_of_year", F_DateOfYear<OfYear::Hour>, 1},
    {"date_get_minute_of_year", F_DateOfYear<OfYear::Minute>, 1},
    {"date_get_second_of_year", F_DateOfYear<OfYear::Second>, 1},
    {"date_year_span", F_DateSpan<0>, 2},
    {"date_month_span", F_DateSpan<1>, 2},
    {"date_week_span", F_DateSpan<2>, 2},
    {"date_day_span", F_DateSpan<3>, 2},
    {"date_hour_span", F_DateSpan<4>, 2},
    {"date_minute_span", F_DateSpan<5>, 2},
    {"date_second_span", F_DateSpan<6>, 2},
    {"date_compare_datetime", F_DateCompareDatetime, 2},
    {"date_compare_date", F_DateCompareFields<true>, 2},
    {"date_compare_time", F_DateCompareFields<false>, 2},
    {"date_date_of", F_DateDateOrTimeOf<true>, 1},
    {"date_time_of", F_DateDateOrTimeOf<false>, 1},
    {"date_datetime_string", F_DateString<'c'>, 1},
    {"date_date_string", F_DateString<'x'>, 1},
    {"date_time_string", F_DateString<'X'>, 1},
    {"date_days_in_month", F_DateDaysInMonth, 1},
    {"date_days_in_year", F_DateDaysInYear, 1},
    {"date_leap_year", F_DateLeapYear, 1},
    {"date_is_today", F_DateIsToday, 1},
    {"date_set_timezone", F_DateSetTimezone, 1},
    {"date_get_timezone", F_DateGetTimezone, 0},
};

} // namespace

// Lies outside the unnamed namespace so that other files can call it, yet still reads s_utc, so
// its fields match what the getters report for the present moment.
std::tm Date_GetCurrentTm() {
    std::time_t now = std::time(nullptr);
    std::tm fields{};
    if (s_utc) gmtime_r(&now, &fields);
    else localtime_r(&now, &fields);
    return fields;
}

void Date_RegisterBuiltins() { Builtin_RegisterTable(DATE_BUILTINS); }
