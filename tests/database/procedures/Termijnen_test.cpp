// Deadline arithmetic and the fatal-date formula.
#include <gtest/gtest.h>

#include "procedures/Procedures.h"

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// The same term goes in for both answers, so the default "?" cannot affect the outcome.
std::optional<TDateTime> Deadline(TDateTime basis, double aantal, const std::string& eenheid,
                                  std::string_view antwoord = "?") {
  TTermijnen termijnen{{aantal, eenheid}, {aantal, eenheid}};
  // Splitting the date drops any time of day. The parts are passed on as day, month, year, and all
  // three are plain integers, so a swapped order would still compile.
  TDateParts d = DecodeDate(basis);
  return TObjProcedures::BerekenDeadline(termijnen, antwoord, d.Day, d.Month, d.Year);
}

std::string Tekst(std::optional<TDateTime> datum) {
  // In this format "nn" is the minutes, because "mm" is the month. Printing the time makes a stray
  // time of day show up as a difference.
  return datum ? FormatDateTime("yyyy-mm-dd hh:nn", *datum) : std::string("none");
}

TEST(Deadline, EveryUnitWithTruncationAfterMultiplyingAndMonthEndClamping) {
  const struct {
    TDateTime basis;
    // The count is multiplied out to days or months first and then cut off towards zero. So 1.5
    // weeks is 10.5 and counts as 10 days, 1.5 "Kw" is 4.5 and counts as 4 months, and -1.5 days
    // counts as -1. Cutting off first would turn 1.5 weeks into 7 days.
    double aantal;
    // The unit must match exactly, including case and length. Anything else, such as "ma" or "Da "
    // with a space, leaves the base date unchanged instead of giving no deadline.
    const char* eenheid;
    // Month steps keep the day number and fall back to the last day of a shorter month: 31 January
    // 2024 plus one month is 29 February. Working days of 0 or fewer leave the base alone, even on
    // a Saturday.
    TDateTime verwacht;
  } gevallen[] = {
      {D(2024, 3, 1), 0, "Da", D(2024, 3, 1)},
      {D(2024, 3, 1), -3, "Da", D(2024, 2, 27)},
      {D(2024, 3, 1), 2.7, "Da", D(2024, 3, 3)},
      {D(2024, 3, 1), -1.5, "Da", D(2024, 2, 29)},
      {D(2024, 3, 1), 1.5, "We", D(2024, 3, 11)},
      {D(2024, 3, 1), 1, "Ar", D(2024, 3, 4)},   // Friday
      {D(2024, 3, 2), 1, "Ar", D(2024, 3, 4)},   // Saturday
      {D(2024, 3, 3), 1, "Ar", D(2024, 3, 4)},   // Sunday
      {D(2024, 3, 4), 5, "Ar", D(2024, 3, 11)},  // Monday
      {D(2024, 3, 1), 10, "Ar", D(2024, 3, 15)},
      {D(2024, 3, 2), 0, "Ar", D(2024, 3, 2)},
      {D(2024, 3, 2), -2, "Ar", D(2024, 3, 2)},
      {D(2023, 1, 31), 1, "Ma", D(2023, 2, 28)},
      {D(2024, 1, 31), 1, "Ma", D(2024, 2, 29)},
      {D(2024, 3, 31), 1, "Ma", D(2024, 4, 30)},
      {D(2024, 3, 31), -1, "Ma", D(2024, 2, 29)},
      {D(2023, 11, 30), 1, "Kw", D(2024, 2, 29)},
      {D(2024, 2, 29), 1, "Ja", D(2025, 2, 28)},
      {D(2024, 1, 15), -1, "Ma", D(2023, 12, 15)},
      {D(2024, 1, 15), -13, "Ma", D(2022, 12, 15)},
      {D(2024, 1, 15), 0.5, "Ma", D(2024, 1, 15)},
      {D(2024, 1, 31), 1.9, "Ma", D(2024, 2, 29)},
      {D(2024, 1, 31), 1.5, "Kw", D(2024, 5, 31)},
      {D(2024, 8, 31), 0.5, "Ja", D(2025, 2, 28)},
      {D(2023, 2, 28), 1, "Ma", D(2023, 3, 28)},
      {D(1900, 1, 31), 1, "Ma", D(1900, 2, 28)},  // 1900 is no leap year
      {D(2024, 1, 15), 5, "ma", D(2024, 1, 15)},
      {D(2024, 1, 15), 5, "DA", D(2024, 1, 15)},
      {D(2024, 1, 15), 5, "D", D(2024, 1, 15)},
      {D(2024, 1, 15), 5, "Da ", D(2024, 1, 15)},
      {D(2024, 1, 15), 5, "", D(2024, 1, 15)},
      {D(2024, 1, 15), 0, "Ma", D(2024, 1, 15)},  // an empty count reads as 0
  };
  for (const auto& g : gevallen) {
    EXPECT_EQ(Tekst(Deadline(g.basis, g.aantal, g.eenheid)), Tekst(g.verwacht))
        << Tekst(g.basis) << " + " << g.aantal << " " << g.eenheid;
  }
}

TEST(Deadline, OnlyExactlyTSelectsTheYesTermAndTheResultHasNoTimeOfDay) {
  const TTermijnen termijnen{{1, "Da"}, {2, "Da"}};
  for (const char* antwoord : {"T", "t", "F", "N", "?", ""}) {
    int d = 1, m = 3, y = 2024;
    const std::optional<TDateTime> uit = TObjProcedures::BerekenDeadline(termijnen, antwoord, d, m, y);
    // The terms differ by a day, so 2 March shows the yes term and 3 March the no term. The
    // string_view compares the characters; comparing the two pointers would not.
    EXPECT_EQ(Tekst(uit), Tekst(D(2024, 3, std::string_view(antwoord) == "T" ? 2 : 3))) << antwoord;
  }
  // The number is 1 March 2024 at 15:36. One day later comes out at midnight.
  EXPECT_EQ(Tekst(Deadline(TDateTime(45352.65), 1, "Da")), "2024-03-02 00:00");
}

TEST(Deadline, WorkingDaysInClosedFormMatchCountingDayByDay) {
  // Fourteen starting days cover each weekday twice, weekends included, and 12 working days always
  // cross at least two weekends.
  for (int b = 0; b < 14; ++b) {
    const TDateTime basis(D(2024, 3, 1).Value + b);
    for (int n = 1; n <= 12; ++n) {
      double dag = basis.Value;
      for (int over = n; over > 0;) {
        dag += 1;
        // Only a day outside the weekend uses up the count. From Friday 1 March with a count of 1,
        // Saturday and Sunday pass by and Monday 4 March ends the loop.
        if (!TObjProcedures::IsWeekend(TDateTime(dag))) --over;
      }
      const std::optional<TDateTime> uit = TObjProcedures::TelDagenOp(n, true, basis);
      ASSERT_TRUE(uit);
      // Both sides are whole day numbers, which a double holds exactly, so a plain equality test
      // is enough.
      EXPECT_EQ(uit->Value, dag) << Tekst(basis) << " + " << n << " Ar";
      EXPECT_FALSE(TObjProcedures::IsWeekend(*uit));
    }
  }
  EXPECT_TRUE(TObjProcedures::IsWeekend(TDateTime(0)));    // 30 December 1899, a Saturday
  EXPECT_FALSE(TObjProcedures::IsWeekend(D(2024, 3, 1)));  // a Friday
}

// The huge counts also go beyond what an int can hold once added or multiplied, and must end as no
// deadline rather than wrap round to a date. Going back 2024 years from 2024 lands in year 0, just
// outside the range. The dates that are accepted lie close to either end.
TEST(Deadline, ATermThatLeavesTheYearsOneTo9999GivesNoDeadline) {
  EXPECT_FALSE(Deadline(D(2024, 3, 1), 2147483647, "Ar"));
  EXPECT_FALSE(Deadline(D(2024, 3, 1), 2147483647, "Da"));
  EXPECT_FALSE(Deadline(D(2024, 3, 1), 1e12, "We"));
  EXPECT_FALSE(Deadline(D(2024, 3, 1), 8000, "Ja"));
  EXPECT_FALSE(Deadline(D(2024, 3, 1), -2024 * 12, "Ma"));
  EXPECT_EQ(Tekst(Deadline(D(9999, 11, 30), 1, "Ma")), "9999-12-30 00:00");
  EXPECT_EQ(Tekst(Deadline(D(9999, 12, 30), 1, "Da")), "9999-12-31 00:00");
  EXPECT_FALSE(Deadline(D(9999, 12, 31), 1, "Ar"));
  EXPECT_EQ(Tekst(Deadline(D(1, 2, 28), -1, "Ma")), "0001-01-28 00:00");
}

TEST(FataleDatum, ByModuleWithSuspensionHoldAndAdjournment) {
  const TDateTime maart1 = D(2024, 3, 1);
  const TDateTime maart15 = D(2024, 3, 15);
  // The start goes into both Meetdatum and Aanvraag, so a case holds whichever of the two the
  // formula reads. Omitted dates stay at value 0.
  auto zaak = [](TDateTime start, TDateTime vanaf = {}, TDateTime totMet = {}, TDateTime verdaagd = {}) {
    TZaakTermijnen z;
    z.Meetdatum = start;
    z.Aanvraag = start;
    z.AanhoudenVanaf = vanaf;
    z.AanhoudenTotMet = totMet;
    z.VerdaagdVanaf = verdaagd;
    return z;
  };
  // From 1 March, 56 days lead to 26 April. A hold from 1 to 15 March adds 14 days, giving 10 May,
  // and an adjournment adds 42 more, giving 21 June. Dates in reverse order count the same, and a
  // part of a day is dropped: 13.5 days add 13. A hold with a start but no end gives no date,
  // while an end alone adds nothing.
  const struct {
    const char* naam;
    std::int32_t dagen;
    TZaakTermijnen zaak;
    bool module14;
    std::string verwacht;
  } gevallen[] = {
      {"other module", 56, zaak(maart1), false, "2024-04-26 00:00"},
      {"other module, 10 suspension days", 66, zaak(maart1), false, "2024-05-06 00:00"},
      {"hold 1-15 March", 56, zaak(maart1, maart1, maart15), true, "2024-05-10 00:00"},
      {"hold in reverse order", 56, zaak(maart1, maart15, maart1), true, "2024-05-10 00:00"},
      {"hold and adjourned", 56, zaak(maart1, maart1, maart15, maart1), true, "2024-06-21 00:00"},
      {"adjourned only", 56, zaak(maart1, {}, {}, maart1), true, "2024-06-07 00:00"},
      {"end of hold only", 56, zaak(maart1, {}, maart15), true, "2024-04-26 00:00"},
      {"hold without an end", 56, zaak(maart1, maart1), true, "none"},
      {"hold without an end, adjourned", 56, zaak(maart1, maart1, {}, maart1), true, "none"},
      {"start with a time of day", 56, zaak(EncodeDateTime(2024, 3, 1, 10, 0, 0)), false, "2024-04-26 10:00"},
      {"hold 18:00 to 06:00 counts 13 days", 56,
       zaak(maart1, EncodeDateTime(2024, 3, 1, 18, 0, 0), EncodeDateTime(2024, 3, 15, 6, 0, 0)), true,
       "2024-05-09 00:00"},
      {"the first day of the range, at noon", 0, zaak(EncodeDateTime(1, 1, 1, 12, 0, 0)), false, "0001-01-01 12:00"},
      {"no start date", 56, zaak({}), false, "none"},
      {"no start date in module 14", 56, zaak({}), true, "none"},
  };
  for (const auto& g : gevallen) {
    const TDateTime uit = TObjProcedures::BerekenFataleDatum(g.dagen, g.zaak, g.module14);
    // This function returns a plain date with 0 for none, so the zero is caught before Tekst,
    // which would print it as 30 December 1899.
    EXPECT_EQ(uit.Value == 0 ? std::string("none") : Tekst(uit), g.verwacht) << g.naam;
  }
}

}  // namespace
