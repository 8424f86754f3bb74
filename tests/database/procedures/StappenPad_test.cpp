// The step path in memory: the successor of a step, the marking of the
// active path and the recalculation walk.
#include <gtest/gtest.h>

#include "procedures/Procedures.h"

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }
// A Value of 0 stands for no date throughout these tests, so a step without a deadline compares as
// "none" rather than as 30 December 1899.
std::string Tekst(TDateTime datum) { return datum.Value == 0 ? "none" : FormatDateTime("yyyy-mm-dd", datum); }

// A visible ordinary step with one successor for both answers.
TStap Stap(std::int64_t nr, std::optional<std::int64_t> volgende, double aantal = 0, const char* eenheid = "") {
  TStap s;
  // Step 10 gets key 100. Voorwaarde adds 1, so condition 90 gets key 901 and the two kinds of row
  // never share a key.
  s.Key = nr * 10;
  s.Procedure = 1;
  s.Volgnr = nr;
  s.VoorwaardeJN = "N";
  s.VolgnrJa = volgende;
  s.VolgnrNee = volgende;
  // Both answers get the same term, so the answer only matters in a test that changes one side
  // itself.
  s.Termijnen = {{aantal, eenheid}, {aantal, eenheid}};
  s.VanafDeadlJa = "F";
  s.VanafDeadlNee = "F";
  s.InGebruik = "T";
  s.DeadlineVast = "F";
  return s;
}

TStap Voorwaarde(std::int64_t nr, const char* antwoord, std::int64_t procedure = 1) {
  TStap s;
  s.Key = nr * 10 + 1;
  s.Procedure = procedure;
  s.Volgnr = nr;
  s.VoorwaardeJN = antwoord;
  return s;
}

// Records every write with the row as it was then.
struct TWrites {
  // push_back copies the row. Later changes to the same step in the pad therefore leave the
  // earlier entries as they were, which is what lets a test see a flag go from "F" to "T".
  std::vector<TStap> Rijen;
  TStappenPad::TSchrijver Schrijver() {
    // The lambda holds a pointer to this object, so the TWrites must stay in place for as long as
    // the pad may call the writer.
    return [this](const TStap& s) { Rijen.push_back(s); };
  }
};

// The step must exist, because the result of ZichtbareStap is dereferenced unchecked. The
// reference points into the pad's own rows, so a test can both set up and inspect a step through
// it.
TStap& Op(TStappenPad& pad, std::int64_t nr) { return pad.Stappen()[*pad.ZichtbareStap(nr)]; }

// Each step here has 30 for yes and 20 for no. Condition 90 holds "T" and gives 30, while 91 holds
// "F" and gives 20. Without a condition, or with one that Volgende does not find in its own
// procedure, the no side is taken. A missing successor comes back as 0.
TEST(StappenPad, VolgendeFollowsTheAnswerOfTheConditionStepOfTheSameProcedure) {
  TStap zonder = Stap(10, 20);
  zonder.VolgnrJa = 30;
  TStap ja = Stap(11, 20);
  ja.VolgnrJa = 30;
  ja.Voorwaarde = 90;
  TStap nee = ja;
  nee.Volgnr = 12;
  nee.Voorwaarde = 91;
  TStap ontbreekt = ja;
  ontbreekt.Volgnr = 13;
  ontbreekt.Voorwaarde = 92;  // only in another procedure
  TStap leeg = Stap(14, std::nullopt);
  const TStappenPad pad(
      {zonder, ja, nee, ontbreekt, leeg, Voorwaarde(90, "T"), Voorwaarde(91, "F"), Voorwaarde(92, "T", 2)});
  EXPECT_EQ(pad.Volgende(zonder), 20);
  EXPECT_EQ(pad.Volgende(ja), 30);
  EXPECT_EQ(pad.Volgende(nee), 20);
  EXPECT_EQ(pad.Volgende(ontbreekt), 20);
  EXPECT_EQ(pad.Volgende(leeg), 0);
  // The walk looks the condition up in any procedure.
  EXPECT_EQ(pad.LeesVoorwaardeJN(ontbreekt), "T");
  EXPECT_EQ(pad.LeesVoorwaardeJN(zonder), "F");
  TStap weg = ja;
  weg.Voorwaarde = 99;
  // A step that asks no condition reads as "F", but one that names a condition found nowhere reads
  // as "N". The two must stay distinguishable.
  EXPECT_EQ(pad.LeesVoorwaardeJN(weg), "N");
}

// The path runs from 10 to 20, to 40, and back to 15. Row 15 lies before 40, so the pass does not
// return to follow it, and 30, which only 15 names, comes out unmarked. An unmarked row also loses
// its handled date and CodeMedewerkers.
TEST(StappenPad, MarkingIsOneForwardPassFromTheFirstRowsSuccessor) {
  TStappenPad pad({Stap(10, 20), Stap(15, 30), Stap(20, 40), Stap(30, 50), Stap(40, 15)});
  Op(pad, 30).Afgehandeld = D(2024, 3, 1);
  Op(pad, 30).CodeMedewerkers = "ABC";
  Op(pad, 10).InGebruik = "F";
  TWrites w;
  // The result is the number of the first row in scope: 10 here, and 2001 below when only
  // procedure 2 is marked.
  EXPECT_EQ(pad.MarkeerInGebruik(std::nullopt, w.Schrijver()), 10);
  EXPECT_EQ(*Op(pad, 10).InGebruik, "F");  // the first row is never changed
  EXPECT_EQ(*Op(pad, 15).InGebruik, "T");  // marked, though not followed
  EXPECT_EQ(*Op(pad, 20).InGebruik, "T");
  EXPECT_EQ(*Op(pad, 40).InGebruik, "T");
  EXPECT_EQ(*Op(pad, 30).InGebruik, "F");
  EXPECT_EQ(Op(pad, 30).Afgehandeld.Value, 0);
  EXPECT_FALSE(Op(pad, 30).CodeMedewerkers);
  ASSERT_EQ(w.Rijen.size(), 4u);  // every row from the second is written
  EXPECT_EQ(w.Rijen.front().Volgnr, 15);

  // With no successor on the first row there is no path at all. The link from 20 to 30 does not
  // save either of them, because neither is reached from the first row.
  TStappenPad geenOpvolger({Stap(10, std::nullopt), Stap(20, 30), Stap(30, std::nullopt)});
  Op(geenOpvolger, 20).Afgehandeld = D(2024, 3, 1);
  // An empty writer is accepted: the rows in memory still change, but nothing is passed on.
  geenOpvolger.MarkeerInGebruik(std::nullopt, {});
  EXPECT_EQ(*Op(geenOpvolger, 20).InGebruik, "F");
  EXPECT_EQ(*Op(geenOpvolger, 30).InGebruik, "F");
  EXPECT_EQ(Op(geenOpvolger, 20).Afgehandeld.Value, 0);

  // Narrowed to one procedure, the other procedure's steps stay as they are.
  TStappenPad twee({Stap(10, std::nullopt), Stap(2001, std::nullopt)});
  Op(twee, 2001).Procedure = 2;
  TWrites w2;
  EXPECT_EQ(twee.MarkeerInGebruik(2, w2.Schrijver()), 2001);
  EXPECT_EQ(*Op(twee, 10).InGebruik, "T");
  // Row 2001 is the only row of procedure 2 and therefore its first row, which is not written.
  EXPECT_TRUE(w2.Rijen.empty());
}

// Steps 10 (handled), 20 (admissibility, counts 6 weeks from its deadline) and
// 30 (a "+" step).
TStappenPad Ontvankelijkheid() {
  // The stored deadlines already agree with the terms: 1 March plus 1 week is 8 March for step 20,
  // and 8 March plus 6 weeks is 19 April for step 30. Any other date on 30 therefore comes from
  // the shift in days.
  TStap s10 = Stap(10, 20, 1, "We");
  s10.Afgehandeld = D(2024, 3, 1);
  s10.Deadline = D(2024, 3, 1);
  TStap s20 = Stap(20, 30, 6, "We");
  s20.Ontvankelijkheid = "T";
  // The steps ask no condition, so the no side is the one that counts and its flag is the one to
  // set.
  s20.VanafDeadlNee = "T";
  s20.Afgehandeld = D(2024, 3, 11);
  s20.Deadline = D(2024, 3, 8);
  TStap s30 = Stap(30, std::nullopt);
  s30.VoorwaardeOmschr = "+";
  s30.Deadline = D(2024, 4, 19);
  return TStappenPad({s10, s20, s30});
}

// The days run from the handling of step 10 to that of step 20, and 30 moves by those days less
// the suspension days already known. From 1 to 11 March is 10 days. With 0 known, 19 April becomes
// 29 April; with 10 known it stays. With 4 days against 10 it goes back 6, to 13 April.
TEST(StappenPad, AdmissibilityDaysMoveThePlusStepsAgainstTheSuspensionDays) {
  const struct {
    const char* naam;
    std::int64_t opschorting;
    TDateTime afgehandeld10;
    TDateTime afgehandeld20;
    const char* verwacht30;
    // The value -1 only marks the case where no number of days may be returned. The real
    // difference there, from 20 back to 11 March, is -9.
    std::int64_t dagen;
  } gevallen[] = {
      {"first walk", 0, D(2024, 3, 1), D(2024, 3, 11), "2024-04-29", 10},
      {"second walk", 10, D(2024, 3, 1), D(2024, 3, 11), "2024-04-19", 10},
      {"earlier step handled later", 10, D(2024, 3, 7), D(2024, 3, 11), "2024-04-13", 4},
      {"admissibility step open", 10, D(2024, 3, 1), TDateTime(), "2024-04-09", 0},
      {"handled before 1950", 10, D(2024, 3, 1), D(1950, 1, 1), "2024-04-09", 0},
      {"negative days move nothing", 0, D(2024, 3, 20), D(2024, 3, 11), "2024-04-19", -1},
  };
  for (const auto& g : gevallen) {
    TStappenPad pad = Ontvankelijkheid();
    Op(pad, 10).Afgehandeld = g.afgehandeld10;
    Op(pad, 20).Afgehandeld = g.afgehandeld20;
    int gelezen = 0;
    // Overwriting is off, so the stored 19 April is the date that gets moved.
    const TWandelingEinde einde = pad.HerberekenDeadlines(1, true, false,
                                                          [&] {
                                                            ++gelezen;
                                                            return g.opschorting;
                                                          },
                                                          {});
    EXPECT_EQ(Tekst(Op(pad, 30).Deadline), g.verwacht30) << g.naam;
    // The suspension days come through a callback, which a walk must call once, whatever state the
    // admissibility step is in.
    EXPECT_EQ(gelezen, 1) << g.naam;
    if (g.dagen >= 0) {
      ASSERT_TRUE(einde.DagenOpschWerking) << g.naam;
      EXPECT_EQ(*einde.DagenOpschWerking, g.dagen) << g.naam;
    } else {
      EXPECT_FALSE(einde.DagenOpschWerking) << g.naam;
    }
  }
}

// The deadline is 10 March and the term one day. Handled on 5 March gives 6 March; handled on 15
// March gives 11 March, since the deadline is earlier. An unhandled step has date value 0, which
// must not win as the earliest date.
TEST(StappenPad, TheBaseIsTheEarlierOfDeadlineAndHandledDateUnlessCountingFromTheDeadline) {
  const struct {
    TDateTime afgehandeld;
    const char* vanaf;
    const char* verwacht;
  } gevallen[] = {
      {D(2024, 3, 5), "F", "2024-03-06"},
      {D(2024, 3, 15), "F", "2024-03-11"},
      {D(2024, 3, 5), "T", "2024-03-11"},
      {TDateTime(), "F", "2024-03-11"},
  };
  for (const auto& g : gevallen) {
    TStap s = Stap(10, 20, 1, "Da");
    s.Deadline = D(2024, 3, 10);
    s.Afgehandeld = g.afgehandeld;
    s.VanafDeadlNee = g.vanaf;
    // Step 20 starts without a deadline, so it is filled in even though overwriting is off.
    TStappenPad pad({s, Stap(20, std::nullopt)});
    pad.HerberekenDeadlines(1, true, false, {}, {});
    EXPECT_EQ(Tekst(Op(pad, 20).Deadline), g.verwacht) << Tekst(g.afgehandeld) << " " << g.vanaf;
  }
}

// A missing base comes first and empties the successor even when it is held, a "+" step or fixed.
// Next, the exact words in Omschrijving outrank overwriting, and only then does overwriting decide
// between the stored date and the new one, 1 March plus a day.
TEST(StappenPad, TheRulesOfTheSuccessorInOrder) {
  const struct {
    const char* naam;
    bool basis;          // S has a deadline
    TDateTime deadline;  // N's
    const char* omschrijving;
    const char* plus;
    const char* vast;
    // When this is false, a fixed step that has a deadline is skipped without a write. A fixed
    // step without one is still calculated.
    bool herberekenVast;
    bool overschrijven;
    const char* verwacht;
    // A fixed step that is recalculated is written three times: with the flag lifted, with the new
    // deadline, and with the flag set back to "T".
    std::vector<std::string> vastGeschreven;  // DLDEADLINEVAST of each write of N
  } gevallen[] = {
      {"no base empties", false, D(2024, 5, 1), "", "", "F", true, false, "none", {"F"}},
      {"no base empties a held step", false, D(2024, 5, 1), "Aanhouden", "", "F", true, false, "none", {"F"}},
      {"no base empties a plus step", false, D(2024, 5, 1), "", "+", "F", true, false, "none", {"F"}},
      {"no base empties a fixed step", false, D(2024, 5, 1), "", "", "T", true, false, "none", {"F", "F", "T"}},
      {"kept without overwrite", true, D(2024, 5, 1), "", "", "F", true, false, "2024-05-01", {"F"}},
      {"empty gets the deadline", true, TDateTime(), "", "", "F", true, false, "2024-03-02", {"F"}},
      {"Aanhouden stays empty", true, TDateTime(), "Aanhouden", "", "F", true, true, "none", {"F"}},
      {"Verdagen stays empty", true, TDateTime(), "Verdagen", "", "F", true, true, "none", {"F"}},
      {"Termijn van orde keeps", true, D(2024, 5, 1), "Termijn van orde", "", "F", true, true, "2024-05-01", {"F"}},
      {"a different case is no rule", true, TDateTime(), "aanhouden", "", "F", true, true, "2024-03-02", {"F"}},
      {"overwrite replaces", true, D(2024, 5, 1), "", "", "F", true, true, "2024-03-02", {"F"}},
      {"overwrite plus adds no days", true, D(2024, 5, 1), "", "+", "F", true, true, "2024-03-02", {"F"}},
      {"fixed without deadline", true, TDateTime(), "", "", "T", false, false, "2024-03-02", {"F", "F", "T"}},
      {"fixed with deadline passed over", true, D(2024, 5, 1), "", "", "T", false, true, "2024-05-01", {}},
      {"empty fixed flag passed over", true, D(2024, 5, 1), "", "", "", false, true, "2024-05-01", {}},
  };
  for (const auto& g : gevallen) {
    TStap s = Stap(10, 20, 1, "Da");
    // The step has no handled date either, so leaving out the deadline takes away the whole base.
    if (g.basis) s.Deadline = D(2024, 3, 1);
    TStap n = Stap(20, std::nullopt);
    n.Deadline = g.deadline;
    n.Omschrijving = g.omschrijving;
    n.VoorwaardeOmschr = g.plus;
    n.DeadlineVast = g.vast;
    TStappenPad pad({s, n});
    TWrites w;
    pad.HerberekenDeadlines(1, g.herberekenVast, g.overschrijven, {}, w.Schrijver());
    EXPECT_EQ(Tekst(Op(pad, 20).Deadline), g.verwacht) << g.naam;
    std::vector<std::string> vast;
    for (const TStap& rij : w.Rijen) vast.push_back(rij.DeadlineVast.value_or(""));
    EXPECT_EQ(vast, g.vastGeschreven) << g.naam;
  }
}

TEST(StappenPad, TheWalkFollowsTheAnswerAndEndsOnACycleOrAMissingStep) {
  // 10 asks condition 90 ("T"): yes leads to 20 in 2 days, no to 30 in 5.
  TStap s10 = Stap(10, 30, 5, "Da");
  s10.Voorwaarde = 90;
  s10.VolgnrJa = 20;
  // Only the yes term changes and the no term stays 5 days, so a mix-up of the sides would show in
  // the date of 20 or in a date on 30.
  s10.Termijnen.Ja = {2, "Da"};
  s10.Deadline = D(2024, 3, 1);
  TStappenPad pad({s10, Stap(20, 40, 1, "Da"), Stap(30, std::nullopt), Stap(40, 20, 1, "Da"), Voorwaarde(90, "T")});
  TWrites w;
  // Overwriting is on, so a second visit to 20 would replace 3 March by 5 March. The expected
  // dates and the two writes both show that it is visited once.
  pad.HerberekenDeadlines(1, true, true, {}, w.Schrijver());
  EXPECT_EQ(Tekst(Op(pad, 20).Deadline), "2024-03-03");
  EXPECT_EQ(Tekst(Op(pad, 40).Deadline), "2024-03-04");
  EXPECT_EQ(Tekst(Op(pad, 30).Deadline), "none");
  ASSERT_EQ(w.Rijen.size(), 2u);  // 20 and 40 once each; the cycle back to 20 ends the walk

  // A start number that is no step, or a successor that is none, only closes.
  TStap ontvankelijk = Stap(50, std::nullopt);
  ontvankelijk.Ontvankelijkheid = "T";
  // Even out of use and never reached, the admissibility step makes the walk close with 0 days. A
  // pad without such a step returns no number.
  ontvankelijk.InGebruik = "F";
  TStappenPad kort({Stap(10, 99, 1, "Da"), ontvankelijk});
  TWrites w2;
  const TWandelingEinde einde = kort.HerberekenDeadlines(7, true, true, {}, w2.Schrijver());
  EXPECT_TRUE(w2.Rijen.empty());
  ASSERT_TRUE(einde.DagenOpschWerking);
  EXPECT_EQ(*einde.DagenOpschWerking, 0);
  EXPECT_FALSE(TStappenPad().HerberekenDeadlines(1, true, true, {}, {}).DagenOpschWerking);
}

// The stored 1 May is cleared rather than kept, as no new date can be given. The report names step
// 10, whose term failed, and not step 20, which lost its deadline.
TEST(StappenPad, ATermOutsideTheDateRangeGivesNoDeadlineAndIsReported) {
  TStap s = Stap(10, 20, 2147483647, "Ar");
  s.Deadline = D(2024, 3, 1);
  TStap n = Stap(20, std::nullopt);
  n.Deadline = D(2024, 5, 1);
  TStappenPad pad({s, n});
  std::vector<std::int64_t> gemeld;
  pad.HerberekenDeadlines(1, true, true, {}, {}, [&](std::int64_t nr) { gemeld.push_back(nr); });
  EXPECT_EQ(Tekst(Op(pad, 20).Deadline), "none");
  EXPECT_EQ(gemeld, std::vector<std::int64_t>{10});
}

}  // namespace
