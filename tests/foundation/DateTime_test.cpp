/*
 * Checks dates held as a count of days, with the time of day as the fraction, from encoding
 * through decoding to formatted text. Fixed inputs give exact expected texts, and a clock that can
 * be set to one moment gives the same certainty to code that asks for the time.
 */
#include "DateTime.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(DateTime, CalendarDaysCountFromTheEpoch) {
  struct Case {
    int y, m, d;
    double days;
  } cases[] = {
      {1899, 12, 30, 0},  {1899, 12, 31, 1},   {1900, 1, 1, 2},     {1900, 3, 1, 61},
      {2000, 2, 29, 36585}, {2024, 3, 5, 45356}, {1899, 12, 29, -1}, {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d).Value, c.days) << c.y << "-" << c.m << "-" << c.d;
    const TDateParts p = DecodeDate(TDateTime(c.days));
    EXPECT_EQ(p.Year, c.y);
    EXPECT_EQ(p.Month, c.m);
    EXPECT_EQ(p.Day, c.d);
  }
}

TEST(DateTime, InvalidDatesAndTimesAreRefused) {
  EXPECT_THROW(EncodeDate(2023, 2, 29), std::invalid_argument);
  EXPECT_THROW(EncodeDate(2024, 13, 1), std::invalid_argument);
  EXPECT_THROW(EncodeDate(0, 1, 1), std::invalid_argument);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), std::invalid_argument);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), std::invalid_argument);
  TDateTime out;
  // The Try form reports a bad date through its result, where EncodeDate throws.
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, out));  // 1900 was no leap year
}

TEST(DateTime, TimeStampFormats) {
  const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  // The 45 milliseconds are padded to three digits, 045, so names of equal length sort by time.
  EXPECT_EQ(FormatDateTime(TimeStampFormat::BestandsNaam, t), "20240305140709045");
  EXPECT_EQ(FormatDateTime(TimeStampFormat::TijdstipBericht, t), "20240305140709");
  EXPECT_EQ(FormatDateTime(TimeStampFormat::Referentienummer, t), "240305140709");
  EXPECT_EQ(FormatDateTime(TimeStampFormat::Datum, t), "20240305");
  EXPECT_EQ(FormatDateTime(TimeStampFormat::DatumTekst, t), "05-03-2024");
  EXPECT_EQ(FormatDateTime(TimeStampFormat::Tijd, t), "14:07:09");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", t), "2024-03-05");
  // "mm" after the hour is the minute.
  EXPECT_EQ(FormatDateTime("hh:mm:ss", t), "14:07:09");
  // A NULL date is the epoch itself.
  EXPECT_EQ(FormatDateTime(TimeStampFormat::Datum, TDateTime(0)), "18991230");
  EXPECT_EQ(FormatDateTime(TimeStampFormat::DatumTekst, TDateTime(0)), "30-12-1899");
}

TEST(DateTime, MillisecondRoundingCarriesIntoTheNextDay) {
  // One tenth of a millisecond before midnight rounds to midnight of the next day.
  const TDateTime t(EncodeDate(2024, 12, 31).Value + 1.0 - 1e-9);
  // Rounding has to happen before the date and time are split; rounding the time alone would leave
  // 31 December with a time of midnight.
  EXPECT_EQ(FormatDateTime("yyyymmddhhnnsszzz", t), "20250101000000000");
  // The last millisecond of a day must survive the trip through a fraction and not be rounded up
  // to 24:00.
  const TTimeParts tp = DecodeTime(EncodeTime(23, 59, 59, 999));
  EXPECT_EQ(tp.Hour, 23);
  EXPECT_EQ(tp.Minute, 59);
  EXPECT_EQ(tp.Second, 59);
  EXPECT_EQ(tp.MilliSecond, 999);
}

TEST(DateTime, ClocksCanBeFixed) {
  TFixedClock clock(EncodeDateTime(2026, 12, 17, 9, 30, 0));
  EXPECT_EQ(FormatDateTime("dd-mm-yyyy HH:NN:SS", clock.Now()), "17-12-2026 09:30:00");
  EXPECT_EQ(clock.Today(), EncodeDate(2026, 12, 17));
  const TDateTime now = SystemClock().Now();
  // The real clock cannot be predicted, so a lower bound is the check here.
  EXPECT_GT(now.Value, EncodeDate(2020, 1, 1).Value);
}
