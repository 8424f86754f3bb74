// The system's date-time value: a count of days since 30 December 1899 held
// as a double. The whole part is the date, the fraction the time of day. An
// empty date column reads as 0, which callers treat as "no date".
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct TDateTime {
  double Value = 0.0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double value) : Value(value) {}

  friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.Value == b.Value; }
  friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.Value <=> b.Value; }
};

struct TDateParts {
  int Year = 1899;
  int Month = 12;
  int Day = 30;
};

struct TTimeParts {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int MilliSecond = 0;
};

// Whole days between 30 December 1899 and the given calendar date. Throws
// std::invalid_argument for a date that does not exist (month 13, 30 February,
// year outside 1..9999).
TDateTime EncodeDate(int year, int month, int day);
// The fraction of a day of the given time. Throws std::invalid_argument for a
// value out of range (hour 24 and above, minute or second 60, ms 1000).
TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int milliSecond = 0);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);

// The calendar date and time of day of a value. The time is rounded to the
// millisecond; a fraction that rounds up to a whole day counts as the next day.
void DecodeDateTime(TDateTime value, TDateParts& date, TTimeParts& time);
TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);

// The date part (time of day dropped).
TDateTime DateOf(TDateTime value);

// Formats a value with a pattern made of these tokens (letters in either case);
// every other character is copied as it stands:
//   yyyy  year, four digits        yy  year, last two digits
//   mm    month, two digits        dd  day, two digits
//   hh    hour, two digits         nn  minute, two digits
//   ss    second, two digits       zzz milliseconds, three digits
// As on the platform the system came from, "mm" straight after an hour token
// means the minute ("hh:mm:ss").
std::string FormatDateTime(std::string_view pattern, TDateTime value);

// The time stamps of messages, files and the log.
namespace TimeStampFormat {
inline constexpr std::string_view BestandsNaam = "yyyymmddhhnnsszzz";   // message file names
inline constexpr std::string_view TijdstipBericht = "yyyymmddhhnnss";   // stuf:tijdstipBericht
inline constexpr std::string_view Referentienummer = "yymmddhhnnss";    // stuf:referentienummer
inline constexpr std::string_view Datum = "yyyymmdd";                   // dates inside messages
inline constexpr std::string_view DatumTekst = "dd-mm-yyyy";            // status texts, log header
inline constexpr std::string_view Tijd = "HH:NN:SS";                    // log lines
}  // namespace TimeStampFormat

// The clock the system reads. Production uses the local wall clock; tests
// put a fixed clock in its place.
class TClock {
 public:
  virtual ~TClock() = default;
  virtual TDateTime Now() const = 0;
  TDateTime Today() const { return DateOf(Now()); }
};

class TSystemClock final : public TClock {
 public:
  TDateTime Now() const override;
};

class TFixedClock final : public TClock {
 public:
  explicit TFixedClock(TDateTime now) : now_(now) {}
  TDateTime Now() const override { return now_; }
  void Set(TDateTime now) { now_ = now; }

 private:
  TDateTime now_;
};

// The process's wall clock, shared by everything that has no clock of its own.
const TClock& SystemClock();
