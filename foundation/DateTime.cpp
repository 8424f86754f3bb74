/*
 * Converts between calendar dates, times of day and a signed count of days held as a double, and
 * writes such a value as text. Encoding checks its input and refuses what does not exist, while
 * decoding accepts every double and brings it into range first. DecodeDateTime is the one place
 * where a value is taken apart; the date, time and formatting functions all go through it and so
 * round alike. The system clock builds its value through the same encoders, from local time.
 */
#include "DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace {

constexpr std::chrono::sys_days kEpoch =
    std::chrono::sys_days{std::chrono::year{1899} / std::chrono::December / 30};
constexpr long long kMsPerDay = 86'400'000;

void AppendNumber(std::string& out, int value, int width) {
  // The width is a minimum that does not count the sign: 7 in width 2 gives "07", but 2024 in
  // width 2 stays "2024".
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out.push_back('-');
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back('0');
  out += digits;
}

}  // namespace

// Reports a bad date by its return value, where EncodeDate throws; result is written only on
// success. The year is tested first, before it goes into the narrower calendar type.
bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999) return false;
  const std::chrono::year_month_day ymd{std::chrono::year{year},
                                        std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
  if (month < 1 || month > 12 || day < 1 || !ymd.ok()) return false;
  result = TDateTime(static_cast<double>((std::chrono::sys_days{ymd} - kEpoch).count()));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result)) {
    throw std::invalid_argument("Invalid argument to date encode");
  }
  return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int milliSecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      milliSecond < 0 || milliSecond > 999) {
    throw std::invalid_argument("Invalid argument to time encode");
  }
  // Counting in whole milliseconds leaves a single rounding, in the division: 12:00 is 43,200,000
  // / 86,400,000 = 0.5.
  const long long ms = ((hour * 60LL + minute) * 60 + second) * 1000 + milliSecond;
  return TDateTime(static_cast<double>(ms) / static_cast<double>(kMsPerDay));
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int milliSecond) {
  // 29 December 1899 at 06:00 is day -1 with fraction 0.25 and is held as -1.25. Adding instead
  // would give -0.75, which decodes as 30 December at 18:00.
  const double date = EncodeDate(year, month, day).Value;
  const double time = EncodeTime(hour, minute, second, milliSecond).Value;
  // Before the epoch the platform counts the time of day away from zero.
  return TDateTime(date < 0 ? date - time : date + time);
}

void DecodeDateTime(TDateTime value, TDateParts& date, TTimeParts& time) {
  double v = value.Value;
  // An infinity or NaN has no whole part to convert, so it decodes as day 0 at midnight.
  if (!std::isfinite(v)) v = 0;
  double whole = std::trunc(v);
  long long ms = std::llround(std::fabs(v - whole) * static_cast<double>(kMsPerDay));
  // Rounding can reach a full day: 1.999999999999 gives 86,400,000 ms, which would otherwise come
  // out as hour 24.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    whole += (v < 0 ? -1 : 1);
  }
  // Keep the date inside the years the platform can hold.
  whole = std::clamp(whole, -693593.0, 2958465.0);
  // The limits above are 1 January 0001 and 31 December 9999. They also keep the conversion to a
  // whole number defined for huge values.
  const std::chrono::year_month_day ymd{kEpoch + std::chrono::days{static_cast<long long>(whole)}};
  date.Year = static_cast<int>(ymd.year());
  date.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  date.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  time.Hour = static_cast<int>(ms / 3'600'000);
  time.Minute = static_cast<int>(ms / 60'000 % 60);
  time.Second = static_cast<int>(ms / 1000 % 60);
  time.MilliSecond = static_cast<int>(ms % 1000);
}

TDateParts DecodeDate(TDateTime value) {
  TDateParts d;
  TTimeParts t;
  DecodeDateTime(value, d, t);
  return d;
}

TTimeParts DecodeTime(TDateTime value) {
  TDateParts d;
  TTimeParts t;
  DecodeDateTime(value, d, t);
  return t;
}

// Rounds as decoding does, so a time within half a millisecond of midnight can give the next day.
// The decoded date is always in range, so EncodeDate does not throw here.
TDateTime DateOf(TDateTime value) {
  const TDateParts d = DecodeDate(value);
  return EncodeDate(d.Year, d.Month, d.Day);
}

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
  TDateParts d;
  TTimeParts t;
  DecodeDateTime(value, d, t);

  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  auto startsWith = [&](std::size_t at, std::string_view token) {
    // The subtraction cannot wrap, because the loop below calls this only with positions inside
    // the pattern.
    if (pattern.size() - at < token.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
      if (lower(pattern[at + i]) != token[i]) return false;
    }
    return true;
  };

  std::string out;
  out.reserve(pattern.size() + 4);
  // Set by "hh" and cleared by every other token, but not by copied characters. In "hh:mm" the
  // colon leaves it set, so "mm" is the minute; in "yyyymmdd" it is the month.
  bool afterHour = false;
  std::size_t i = 0;
  while (i < pattern.size()) {
    // Must be tested before "yy", or a four-digit year would be written as its last two digits
    // twice.
    if (startsWith(i, "yyyy")) {
      AppendNumber(out, d.Year, 4);
      i += 4;
      afterHour = false;
    } else if (startsWith(i, "yy")) {
      AppendNumber(out, d.Year % 100, 2);
      i += 2;
      afterHour = false;
    } else if (startsWith(i, "mm")) {
      AppendNumber(out, afterHour ? t.Minute : d.Month, 2);
      i += 2;
      afterHour = false;
    } else if (startsWith(i, "dd")) {
      AppendNumber(out, d.Day, 2);
      i += 2;
      afterHour = false;
    } else if (startsWith(i, "hh")) {
      AppendNumber(out, t.Hour, 2);
      i += 2;
      afterHour = true;
    } else if (startsWith(i, "nn")) {
      AppendNumber(out, t.Minute, 2);
      i += 2;
      afterHour = false;
    } else if (startsWith(i, "ss")) {
      AppendNumber(out, t.Second, 2);
      i += 2;
      afterHour = false;
    } else if (startsWith(i, "zzz")) {
      AppendNumber(out, t.MilliSecond, 3);
      i += 3;
      afterHour = false;
    } else {
      out.push_back(pattern[i]);
      ++i;
    }
  }
  return out;
}

TDateTime TSystemClock::Now() const {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  // Seconds and milliseconds come from the same reading, so they cannot disagree around a change
  // of second.
  const std::time_t secs = static_cast<std::time_t>(ms.count() / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  // The C library counts years from 1900 and months from 0. A leap second, 60, is written as 59
  // because EncodeTime would throw on it.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec == 60 ? 59 : local.tm_sec,
                        static_cast<int>(ms.count() % 1000));
}

const TClock& SystemClock() {
  // Made once at the first call, also when threads arrive together, and kept until the process
  // ends, so callers may hold the reference.
  static const TSystemClock clock;
  return clock;
}
