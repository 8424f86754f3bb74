/*
 * Turns database values into the forms the data layer passes around and back again. A date-time
 * goes through TDbTimestamp, which splits it into calendar parts down to nanoseconds, while
 * TDateTime keeps milliseconds only. The TDbValue factories at the end build on the formatters
 * above them, so a non-null value carries its text beside any typed member. Nothing here keeps
 * state between calls.
 */
#include "DbTypes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

// True for the SQLSTATEs of a missing table, column, object or function: the first four are
// PostgreSQL's codes, the 42S ones ODBC's. An exception that is not an EDatabaseError has no state
// to test and gives false.
bool IsOntbrekendObject(const std::exception& fout) {
  const auto* database = dynamic_cast<const EDatabaseError*>(&fout);
  if (database == nullptr) return false;
  const std::string& state = database->SqlState();
  return state == "42P01" || state == "42703" || state == "42704" || state == "42883" || state == "42S02" ||
         state == "42S22";
}

const char* FieldTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::String: return "String";
    case TFieldType::Integer: return "Integer";
    case TFieldType::LargeInt: return "LargeInt";
    case TFieldType::Float: return "Float";
    case TFieldType::DateTime: return "DateTime";
    case TFieldType::Boolean: return "Boolean";
    // No default label, so a compiler can warn when a new enumerator has no name here.
    case TFieldType::Unknown: break;
  }
  return "Unknown";
}

bool DateTimeInRange(TDateTime value) {
  // The day counts of 1 January 1 and 31 December 9999; before the epoch
  // the time of day counts away from zero, so the whole part is the day.
  const double dag = std::trunc(value.Value);
  // Truncation keeps the first day whole: -693593.75 is 18:00 on 1 January 1 and truncates to
  // -693593, which passes.
  return std::isfinite(value.Value) && dag >= -693593.0 && dag <= 2958465.0;
}

TDbTimestamp TimestampFromDateTime(TDateTime value) {
  TDateParts date;
  TTimeParts time;
  DecodeDateTime(value, date, time);
  TDbTimestamp stamp;
  stamp.Year = date.Year;
  stamp.Month = date.Month;
  stamp.Day = date.Day;
  stamp.Hour = time.Hour;
  stamp.Minute = time.Minute;
  stamp.Second = time.Second;
  // At most 999 * 1000000, which fits in 32 bits.
  stamp.Nanosecond = time.MilliSecond * 1000000;
  return stamp;
}

TDateTime DateTimeFromTimestamp(const TDbTimestamp& stamp) {
  TDateTime date;
  if (!TryEncodeDate(stamp.Year, stamp.Month, stamp.Day, date)) {
    throw EDatabaseError("Invalid date: " + FormatTimestamp(stamp));
  }
  // The system's date-time holds milliseconds; finer parts are dropped here
  // but stay in the value's text for binding.
  const TDateTime time = EncodeTime(stamp.Hour, stamp.Minute, stamp.Second, stamp.Nanosecond / 1000000);
  // Before the epoch the time is subtracted, because the fraction counts away from zero: day -1 at
  // 06:00 becomes -1.25, not -0.75.
  return date.Value >= 0 ? TDateTime(date.Value + time.Value) : TDateTime(date.Value - time.Value);
}

std::string FormatTimestamp(const TDbTimestamp& s) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", s.Year, s.Month, s.Day, s.Hour,
                s.Minute, s.Second);
  std::string text = buffer;
  // The shortest of 3, 6 or 9 digits that loses nothing: 120000000 gives ".120", 123456000 gives
  // ".123456". The coarsest unit must be tested first, since whole milliseconds are also whole
  // microseconds.
  if (s.Nanosecond % 1000000 == 0) {
    std::snprintf(buffer, sizeof buffer, ".%03d", static_cast<int>(s.Nanosecond / 1000000));
  } else if (s.Nanosecond % 1000 == 0) {
    std::snprintf(buffer, sizeof buffer, ".%06d", static_cast<int>(s.Nanosecond / 1000));
  } else {
    std::snprintf(buffer, sizeof buffer, ".%09d", static_cast<int>(s.Nanosecond));
  }
  return text + buffer;
}

namespace {

// Reads exactly the given number of digits, without sign or spaces. pos moves only on success, but
// value may already be overwritten on failure.
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t digits, int& value) {
  if (pos + digits > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += digits;
  return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

// Accepts a date alone (time midnight) or a date and time split by a space or 'T'. Parsing fills a
// local copy, so stamp is untouched when the result is false.
bool ParseTimestamp(std::string_view text, TDbTimestamp& stamp) {
  TDbTimestamp s;
  std::size_t pos = 0;
  if (!ReadNumber(text, pos, 4, s.Year) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, s.Month) ||
      !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, s.Day)) {
    return false;
  }
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return false;
    ++pos;
    if (!ReadNumber(text, pos, 2, s.Hour) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, s.Minute) ||
        !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, s.Second)) {
      return false;
    }
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      std::int64_t fraction = 0;
      int digits = 0;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Digits past the ninth are read but dropped, not rounded.
        if (digits < 9) {
          fraction = fraction * 10 + (text[pos] - '0');
          ++digits;
        }
        ++pos;
      }
      if (digits == 0) return false;
      // Scales to nanoseconds: ".5" becomes 500000000.
      while (digits < 9) {
        fraction *= 10;
        ++digits;
      }
      s.Nanosecond = static_cast<std::int32_t>(fraction);
    }
  }
  // Trailing text, such as a time zone offset, makes the whole value invalid.
  if (pos != text.size()) return false;
  // Day 31 passes in every month; whether the date exists is left to TryEncodeDate in
  // DateTimeFromTimestamp.
  if (s.Month < 1 || s.Month > 12 || s.Day < 1 || s.Day > 31 || s.Hour > 23 || s.Minute > 59 || s.Second > 59) {
    return false;
  }
  stamp = s;
  return true;
}

std::string FormatFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  // Shortest text that reads back as the same double, independent of the locale. to_chars writes
  // no terminating zero, so the end comes from result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

TDbValue TDbValue::MakeNull(TFieldType type) {
  TDbValue value;
  value.Type = type;
  value.Null = true;
  return value;
}

TDbValue TDbValue::FromString(std::string text) {
  TDbValue value;
  value.Type = TFieldType::String;
  value.Null = false;
  value.Text = std::move(text);
  return value;
}

TDbValue TDbValue::FromInteger(std::int64_t number) {
  TDbValue value;
  value.Type = TFieldType::Integer;
  value.Null = false;
  value.Int = number;
  // Beyond 2^53 the double may be rounded; Int and Text stay exact.
  value.Float = static_cast<double>(number);
  value.Text = std::to_string(number);
  return value;
}

TDbValue TDbValue::FromFloat(double number) {
  TDbValue value;
  value.Type = TFieldType::Float;
  value.Null = false;
  value.Float = number;
  value.Text = FormatFloat(number);
  return value;
}

TDbValue TDbValue::FromDateTime(TDateTime dateTime) {
  // Out of range, NaN and infinity become a null that still has the DateTime type, rather than an
  // error.
  if (!DateTimeInRange(dateTime)) return MakeNull(TFieldType::DateTime);
  return FromTimestamp(TimestampFromDateTime(dateTime));
}

TDbValue TDbValue::FromTimestamp(const TDbTimestamp& stamp) {
  TDbValue value;
  value.Type = TFieldType::DateTime;
  value.Null = false;
  value.Stamp = stamp;
  value.Text = FormatTimestamp(stamp);
  return value;
}

TDbValue TDbValue::FromBoolean(bool flag) {
  TDbValue value;
  value.Type = TFieldType::Boolean;
  value.Null = false;
  value.Int = flag ? 1 : 0;
  value.Text = flag ? "true" : "false";
  return value;
}
