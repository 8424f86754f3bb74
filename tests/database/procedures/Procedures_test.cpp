// Attaching procedures to a new case against a real database: the copied
// steps, the splice and the hand-on of the old link, the marking and the
// recalculation, the fatal date and the checklist, row by row.
#include "procedures/Procedures.h"

#include <gtest/gtest.h>

#include "DataModule.h"
#include "TestDatabase.h"
#include "ToepOp.h"
#include "Version.h"

namespace {

// Runs the procedure engine against real tables and compares what it leaves there. A test writes
// templates, kinds and cases with plain SQL, builds a TOmgeving, calls the engine and reads the
// rows back as joined text. Most calls go through VoegProceduresToe, which copies the template
// items to numbered steps, links them to earlier ones, marks the path in use and sets the dates;
// some tests call a single stage and then set its fields themselves. The tests stay apart by using
// different procedure and kind keys, and a change to the shared schema or version is put back.
class ProceduresTest : public TDatabaseSuite<ProceduresTest> {
 protected:
  // The engine of one request: data module, module map, version and a
  // fixed clock on Friday 1 March 2024 10:30.
  struct TOmgeving {
    // The order is fixed: the version can be read only over the open connection, and the engine is
    // initialised last, when module and version are known. A failed connection throws because a
    // fatal test assertion cannot be used in a constructor.
    explicit TOmgeving(TTestDatabase& db, int module, int subModule = 0) : dm(klok), toepOp(&versie) {
      dm.SetLog(log.Sink());
      if (!dm.InitDatamodule(db.WebService())) throw std::runtime_error("no connection");
      versie.Create(dm.ConLumo);
      toepOp.Module = module;
      toepOp.SubModule = subModule;
      procedures.Initialiseer(dm, toepOp, versie);
    }
    // The declaration order matters: dm is constructed with klok, and toepOp with the address of
    // versie. Destruction runs the other way, so the engine goes before the objects it was given.
    TFixedClock klok{EncodeDateTime(2024, 3, 1, 10, 30, 0)};
    TLogLines log;
    TFrmDataModule dm;
    TVersion versie;
    TToepOp toepOp;
    TObjProcedures procedures;
  };

  static void Sql(const std::string& sql) { Database().Sql(sql); }

  // The rows of a statement, columns joined by "|", NULL as "-".
  static std::vector<std::string> Rijen(const std::string& sql) {
    std::vector<std::string> rijen;
    for (const auto& rij : Database().Sql(sql).Rows) {
      std::string tekst;
      for (const TDbValue& waarde : rij) tekst += (tekst.empty() ? "" : "|") + (waarde.Null ? "-" : waarde.Text);
      rijen.push_back(tekst);
    }
    return rijen;
  }

  // Sixteen columns in a fixed order: number, procedure, deadline, completion date, condition,
  // answer, next step for yes and for no, term and unit for yes, term and unit for no, the two
  // flags joined as one text, in use, fixed deadline and handler. The expected rows must follow
  // this order. The key column is a parameter because it differs per module.
  static std::vector<std::string> Stappen(const std::string& kolom, int zaak) {
    return Rijen(
        "select dnvolgnr, dnkeyorgprocedure, to_char(dddeadline, 'YYYY-MM-DD HH24:MI'), "
        "to_char(ddafgehandeld, 'YYYY-MM-DD'), dnvoorwaarde, dvvoorwaardejn, dnvolgnrja, dnvolgnrnee, "
        "dntermijnja, dveenheidja, dntermijnnee, dveenheidnee, dlvanafdeadlja || dlvanafdeadlnee, dlingebruik, "
        "dldeadlinevast, dvcodemedewerkers from tbtermijnbewstappen where " +
        kolom + " = " + std::to_string(zaak) + " order by dnvolgnr");
  }

  // Creates a procedure and ties it to one kind. The sequence number sets the thousands of its
  // step numbers: item 1 of a procedure with number 2 becomes step 2001. The kind and the expiry
  // date go into the statement as they are, so a text or date must bring its own quotes.
  static void Procedure(int key, int volgnr, const char* letter, const std::string& soortKolom,
                        const std::string& soort, const char* vervaldatum = "null", const char* automatisch = "T") {
    Sql("insert into tbprocedures (dnkey, dnvolgnr, ddvervaldatum, dlauto, dvvantoepop) values (" +
        std::to_string(key) + ", " + std::to_string(volgnr) + ", " + vervaldatum + ", '" + automatisch + "', '" +
        letter + "')");
    Sql("insert into tbprocsoortverg (dnkeyprocedures, " + soortKolom + ") values (" + std::to_string(key) + ", " +
        soort + ")");
  }

  // A template item: number, answer column, successor (both branches), no
  // term (the yes term is the same), and further columns as "col = value".
  static void Item(int procedure, int nr, const char* jn, const char* volgende, const char* aantal, const char* eenheid,
                   const std::string& kolommen = "", const std::string& waarden = "") {
    // Values are pasted in as SQL, so "null" and "'Da'" are both valid. The extra columns and
    // their values must each start with a comma and match in number. Both branches get the same
    // successor and term; a test that needs them to differ updates the row afterwards.
    Sql("insert into tbprocitems (dnkeyprocedures, dnvolgnr, dvvoorwaardejn, dnvolgnrja, dnvolgnrnee, "
        "dntermijnja, dveenheidja, dntermijnnee, dveenheidnee, dvomschrijving" +
        kolommen + ") values (" + std::to_string(procedure) + ", " + std::to_string(nr) + ", " + jn + ", " + volgende +
        ", " + volgende + ", " + aantal + ", " + eenheid + ", " + aantal + ", " + eenheid + ", 'item " +
        std::to_string(nr) + "'" + waarden + ")");
  }

  // The second procedure of the worked example: an entry item of 2 weeks
  // and items 1 -> 2 -> 3 of 10 days and 1 month.
  static void TweedeProcedure(int procedure) {
    // Item 0 does not become a step. Its term goes to the link from the previous step to item 1,
    // and its number, 2000 for sequence number 2, ends up in DNVOORWAARDE of that previous step.
    Item(procedure, 0, "'N'", "null", "2", "'We'");
    Item(procedure, 1, "'N'", "2", "10", "'Da'");
    Item(procedure, 2, "'N'", "3", "1", "'Ma'");
    Item(procedure, 3, "'N'", "null", "null", "null");
  }

  // at(0) throws when the case row is missing, so a lost row fails the test instead of comparing
  // as empty.
  static std::string Fataal(const std::string& tabel, int zaak) {
    return Rijen("select to_char(ddfataledatum, 'YYYY-MM-DD HH24:MI'), dndagenopschwerking from " + tabel +
                 " where dnkey = " + std::to_string(zaak))
        .at(0);
  }
};

TEST_F(ProceduresTest, TwoProceduresOfANewCaseAreCopiedSplicedAndRecalculated) {
  // Both procedures belong to kind 11. Their sequence numbers 1 and 2 give the steps 1001 to 1003
  // and 2001 to 2003 and put 102 behind 101.
  Procedure(101, 1, "W", "dnkeysoortomgverg", "11");
  Procedure(102, 2, "W", "dnkeysoortomgverg", "11");
  Item(101, 1, "'N'", "2", "5", "'Ar'", ", dlomsaanpasbaar, dvcodedefbehandelaar", ", 'T', 'JB'");
  Item(101, 2, "'N'", "3", "8", "'We'");
  Item(101, 3, "'N'", "null", "null", "null");
  TweedeProcedure(102);
  // Checklist of the first procedure: expires tomorrow; its items expiring
  // yesterday, today and never. That of the second expires today.
  Sql("insert into tbchecklistnaam (dnkey, dvnaam, ddvervaldatum) values (501, 'A', '2024-03-02'), "
      "(502, 'B', '2024-03-01')");
  Sql("insert into tbkopproccheck (dnkeyprocedure, dnkeychecklistnaam) values (101, 501), (102, 502)");
  Sql("insert into tbchkitbeheer (dnkeychecklistnaam, dvgroepitem, dvitem, dnvolgnritem, ddvervaldatum) values "
      "(501, 'G', 'gisteren', 1, '2024-02-29'), (501, 'G', 'vandaag', 2, '2024-03-01'), "
      "(501, '  ', 'altijd', null, null), (502, 'G', 'verlopen lijst', 1, null)");
  Sql("insert into tbomgvergunning (dnkey, dnkeysoortomgverg, ddaanvraag) values (1, 11, '2024-03-01')");

  TOmgeving o(Database(), 14);
  // The arguments are the case, its kind key, the days to the fatal date, the start date and a
  // kind code, which this module leaves empty.
  o.procedures.VoegProceduresToe(1, 11, 56, EncodeDate(2024, 3, 1), "");

  // Each deadline is that of the step before plus its term: 1 March plus 5 Ar is 8 March, plus 8
  // weeks is 3 May, plus the 2 weeks of item 0 is 17 May, plus 10 days is 27 May, plus a month is
  // 27 June. The first step is completed at once on the start date. An empty term is stored as
  // 0.00, an empty unit stays NULL.
  const std::vector<std::string> verwacht = {
      "1001|101|2024-03-01 00:00|2024-03-01|-|N|1002|1002|5.00|Ar|5.00|Ar|FF|T|F|-",
      "1002|101|2024-03-08 00:00|-|-|N|1003|1003|8.00|We|8.00|We|FF|T|F|-",
      "1003|101|2024-05-03 00:00|-|2000|N|2001|2001|2.00|We|2.00|We|FF|T|F|-",
      "2001|102|2024-05-17 00:00|-|-|N|2002|2002|10.00|Da|10.00|Da|FF|T|F|-",
      "2002|102|2024-05-27 00:00|-|-|N|2003|2003|1.00|Ma|1.00|Ma|FF|T|F|-",
      "2003|102|2024-06-27 00:00|-|-|N|-|-|0.00|-|0.00|-|FF|T|F|-",
  };
  EXPECT_PRED_FORMAT2(GelijkeRijen, Stappen("dnkeyomgvergunningen", 1), verwacht);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Rijen("select dvtermijnomschrijving, dlomsaanpasbaar, dvcodevoorwie from tbtermijnbewstappen "
                            "where dnkeyomgvergunningen = 1 and dnvolgnr = 1001"),
                      std::vector<std::string>{"item 1|T|JB"});
  // 56 days after 1 March is 26 April.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Fataal("tbomgvergunning", 1), "2024-04-26 00:00|-");

  // A list must expire later than 1 March, so 502 is left out, while an item that expires on that
  // day is still copied. A blank group becomes NULL and a missing item number 0. The change date
  // carries no time although the clock stands at 10:30.
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Rijen("select dnkeyprocedure, dnkeychecklistnaam, dnkeyomgvergunningen, dvgroepitem, dvitem, "
            "dnvolgnritem, dvcodemedewerkers, to_char(ddlaatstemutatie, 'YYYY-MM-DD HH24:MI'), dlstatus "
            "from tbchkitwerk order by dnkey"),
      (std::vector<std::string>{"101|501|1|G|vandaag|2|-|2024-03-01 00:00|N",
                                "101|501|1|-|altijd|0|-|2024-03-01 00:00|N"}));
  // Failed writes are logged and not always raised, so a clean result also needs a log without
  // "mislukt" and without any line from the engine itself.
  for (const TLogLines::TLine& regel : o.log.Lines) {
    EXPECT_EQ(regel.Text.find("mislukt"), std::string::npos) << regel.Text;
    EXPECT_NE(regel.Source, "TObjProcedures") << regel.Text;
  }
}

TEST_F(ProceduresTest, ALaterProcedureIsSplicedBehindThePreviousStepsAndTakesOverTheirLink) {
  // DLAUTO is F, so this procedure is not attached although it has the same kind; its steps are
  // inserted by hand below as the earlier ones.
  Procedure(201, 1, "W", "dnkeysoortomgverg", "21", "null", "F");
  Procedure(202, 2, "W", "dnkeysoortomgverg", "21");
  TweedeProcedure(202);
  const std::string stap =
      "insert into tbtermijnbewstappen (dnkeyomgvergunningen, dnkeyorgprocedure, dnvolgnr, dvvoorwaardejn, "
      "dlingebruik, dldeadlinevast, dddeadline, ddafgehandeld, dvcodemedewerkers, dnvolgnrja, dnvolgnrnee, "
      "dntermijnja, dveenheidja, dntermijnnee, dveenheidnee, dlvanafdeadlja, dlvanafdeadlnee) values ";
  // Two cases start with the same three steps: case 2 gets a procedure that can carry the old
  // link, case 22 one that cannot.
  for (const char* zaak : {"2", "22"}) {
    Sql(std::string("insert into tbomgvergunning (dnkey, ddaanvraag) values (") + zaak + ", '2024-03-01')");
    Sql(stap + "(" + zaak +
        ", 201, 1001, 'N', 'T', 'F', '2024-03-01', '2024-03-01', null, 1002, 1002, 5, 'Ar', 5, "
        "'Ar', 'F', 'F')");
    Sql(stap + "(" + zaak +
        ", 201, 1002, 'N', 'T', 'F', '2024-03-08', null, null, 1003, 1003, 3, 'Da', 4, 'Da', "
        "'F', 'T')");
    Sql(stap + "(" + zaak +
        ", 201, 1003, 'N', 'F', 'F', null, '2024-03-09', 'ABC', null, null, null, null, null, "
        "null, 'F', 'F')");
  }
  TOmgeving o(Database(), 14);
  // Only 202 is attached. It goes behind 1002, the last visible step before 1003 that is in use,
  // not behind 1003 itself.
  o.procedures.VoegProceduresToe(2, 21, 56, EncodeDate(2024, 3, 1), "");

  // 1002 now leads to 2001 after 2 weeks, from 8 to 22 March. Its old link to 1003, 3 days for yes
  // and 4 for no, moves to 2003. The answer is N, so the term for no counts: 1 May plus 4 days
  // gives 5 May for 1003, whose completion date and handler are cleared.
  const std::vector<std::string> verwacht = {
      "1001|201|2024-03-01 00:00|2024-03-01|-|N|1002|1002|5.00|Ar|5.00|Ar|FF|T|F|-",
      "1002|201|2024-03-08 00:00|-|2000|N|2001|2001|2.00|We|2.00|We|FF|T|F|-",
      "1003|201|2024-05-05 00:00|-|-|N|-|-|-|-|-|-|FF|F|F|-",
      "2001|202|2024-03-22 00:00|-|-|N|2002|2002|10.00|Da|10.00|Da|FF|T|F|-",
      "2002|202|2024-04-01 00:00|-|-|N|2003|2003|1.00|Ma|1.00|Ma|FF|T|F|-",
      "2003|202|2024-05-01 00:00|-|-|N|1003|1003|3.00|Da|4.00|Da|FF|T|F|-",
  };
  EXPECT_PRED_FORMAT2(GelijkeRijen, Stappen("dnkeyomgvergunningen", 2), verwacht);

  // A procedure without a visible step cannot carry the old link: the
  // spliced step keeps its own, and the path goes on to 1003 as before.
  Procedure(203, 3, "W", "dnkeysoortomgverg", "23");
  // An answer column of T makes this a condition item, so the procedure has no ordinary step to
  // continue the path. The copied step starts with the answer F.
  Item(203, 1, "'T'", "null", "7", "'Da'");
  // The same engine object now serves another case and kind, so nothing of case 2 may linger in
  // it.
  o.procedures.VoegProceduresToe(22, 23, 56, EncodeDate(2024, 3, 1), "");
  // 1003 had no deadline and gets 12 March: the 8th plus the 4 days for no. Here its completion
  // date and handler stay, since its link was not moved.
  const std::vector<std::string> ongewijzigd = {
      "1001|201|2024-03-01 00:00|2024-03-01|-|N|1002|1002|5.00|Ar|5.00|Ar|FF|T|F|-",
      "1002|201|2024-03-08 00:00|-|-|N|1003|1003|3.00|Da|4.00|Da|FT|T|F|-",
      "1003|201|2024-03-12 00:00|2024-03-09|-|N|-|-|-|-|-|-|FF|T|F|ABC",
      "3001|203|2024-03-15 00:00|-|-|F|-|-|7.00|Da|7.00|Da|FF|T|F|-",  // the carry rule
  };
  EXPECT_PRED_FORMAT2(GelijkeRijen, Stappen("dnkeyomgvergunningen", 22), ongewijzigd);
}

TEST_F(ProceduresTest, ExpiryVersionModuleAndKindDecideWhatIsAttached) {
  // Expiring on the case date: not attached; a day later: attached.
  Procedure(301, 1, "W", "dnkeysoortomgverg", "31", "'2024-03-01'");
  // The sequence number is 2, so the step is 2001 even though 301 is not attached: numbering
  // follows the template and not the count of attached procedures.
  Procedure(302, 2, "W", "dnkeysoortomgverg", "31", "'2024-03-02'");
  Item(301, 1, "'N'", "null", "1", "'Da'");
  Item(302, 1, "'N'", "null", "1", "'Da'", ", dlomsaanpasbaar, dvcodedefbehandelaar", ", 'T', 'JB'");
  // The default handler is copied from database version 3.1.1 on, the
  // flag from 3.1.6 on.
  const struct {
    // Both versions lie below 3.1.6, so the flag stays NULL in both rows even though the template
    // has T.
    const char* versie;
    int zaak;
    const char* stap;
  } versies[] = {{"3.1.0", 3, "2001|302|-|-"}, {"3.1.1", 4, "2001|302|-|JB"}};
  for (const auto& v : versies) {
    const std::string zaak = std::to_string(v.zaak);
    Sql("insert into tbomgvergunning (dnkey, ddaanvraag) values (" + zaak + ", '2024-03-01')");
    Sql(std::string("update tbadm_database_info set databaseversie = '") + v.versie + "'");
    {
      // The version is read in the constructor, so the environment must be built anew after each
      // change of the table.
      TOmgeving o(Database(), 14);
      o.procedures.VoegProceduresToe(v.zaak, 31, 56, EncodeDate(2024, 3, 1), "");
    }
    EXPECT_PRED_FORMAT2(GelijkeRijen,
                        Rijen("select dnvolgnr, dnkeyorgprocedure, dlomsaanpasbaar, dvcodevoorwie from "
                              "tbtermijnbewstappen where dnkeyomgvergunningen = " + zaak),
                        std::vector<std::string>{v.stap})
        << v.versie;
  }
  // Puts the version back for the rest of this test and for the tests that follow.
  Sql("update tbadm_database_info set databaseversie = '3.1.6'");

  // An overige vergunning is selected by its kind code; a milieuvergunning
  // (module 7, sub-module 2) by its kind key, counting from DDMEETDATUM.
  Procedure(303, 1, "O", "dvcodesoortovverg", "'K''1'");
  Item(303, 1, "'N'", "null", "1", "'Da'");
  Procedure(304, 1, "E", "dnkeysoortmilverg", "34");
  Item(304, 1, "'N'", "null", "1", "'Da'");
  Sql("insert into tbovvergunningen (dnkey, ddmeetdatum) values (3, '2024-03-01 10:00')");
  Sql("insert into tbmilvergunningen (dnkey, ddmeetdatum, dndagenopschwerking) values (3, '2024-03-01', 10)");
  {
    TOmgeving o(Database(), 2);
    // The kind key is 0 because this module chooses by the code in the last argument.
    o.procedures.VoegProceduresToe(3, 0, 56, EncodeDate(2024, 3, 1), "K'1");
  }
  {
    TOmgeving o(Database(), 7, 2);
    // Sub-module 2 leads to TbMilVergunningen; its kind key 34 is used and the code stays empty.
    o.procedures.VoegProceduresToe(3, 34, 56, EncodeDate(2024, 3, 1), "");
  }
  EXPECT_PRED_FORMAT2(
      GelijkeRijen, Stappen("dnkeyovvergunningen", 3),
      std::vector<std::string>{"1001|303|2024-03-01 00:00|2024-03-01|-|N|-|-|1.00|Da|1.00|Da|FF|T|F|-"});
  // The time of DDMEETDATUM is kept: 1 March 10:00 plus 56 days is 26 April 10:00.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Fataal("tbovvergunningen", 3), "2024-04-26 10:00|-");
  EXPECT_EQ(Stappen("dnkeymilvergunningen", 3).size(), 1u);
  // DNDAGENOPSCHWERKING extends the term: 56 plus 10 days after 1 March is 6 May.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Fataal("tbmilvergunningen", 3), "2024-05-06 00:00|10");

  // A module without a key column attaches nothing.
  const std::string voor = Rijen("select count(*) from tbtermijnbewstappen").at(0);
  {
    TOmgeving o(Database(), 8);
    o.procedures.VoegProceduresToe(3, 31, 56, EncodeDate(2024, 3, 1), "");
  }
  EXPECT_EQ(Rijen("select count(*) from tbtermijnbewstappen").at(0), voor);
}

TEST_F(ProceduresTest, AConditionStepDecidesThePathThatIsMarkedAndRecalculated) {
  // Item 1 asks condition item 9: yes leads to 2, no to 3. The condition
  // item sorts after the ordinary ones and loses its DNVOORWAARDE.
  Procedure(701, 1, "W", "dnkeysoortomgverg", "71");
  Item(701, 9, "'T'", "null", "null", "null", ", dnvoorwaarde", ", 5");
  Item(701, 1, "'N'", "3", "1", "'Da'", ", dnvoorwaarde", ", 9");
  // Item fills both branches with 3, so the yes branch is turned to 2 separately.
  Sql("update tbprocitems set dnvolgnrja = 2 where dnkeyprocedures = 701 and dnvolgnr = 1");
  Item(701, 2, "'N'", "null", "null", "null");
  Item(701, 3, "'N'", "null", "null", "null");
  Sql("insert into tbomgvergunning (dnkey, ddaanvraag) values (7, '2024-03-01')");
  TOmgeving o(Database(), 14);
  o.procedures.VoegProceduresToe(7, 71, 56, EncodeDate(2024, 3, 1), "");
  // Ordered by key, which shows the order of insertion: 1009 comes last although its template row
  // was written first.
  EXPECT_EQ(Rijen("select dnvolgnr from tbtermijnbewstappen where dnkeyomgvergunningen = 7 order by dnkey"),
            (std::vector<std::string>{"1001", "1002", "1003", "1009"}));
  // 1009 starts with the answer F, so the path runs from 1001 to 1003 and 1002 is not in use. Both
  // branches still get 2 March, one day after 1001, while the condition step has no deadline.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Stappen("dnkeyomgvergunningen", 7),
                      (std::vector<std::string>{
                          "1001|701|2024-03-01 00:00|2024-03-01|1009|N|1002|1003|1.00|Da|1.00|Da|FF|T|F|-",
                          "1002|701|2024-03-02 00:00|-|-|N|-|-|0.00|-|0.00|-|FF|F|F|-",
                          "1003|701|2024-03-02 00:00|-|-|N|-|-|0.00|-|0.00|-|FF|T|F|-",
                          "1009|701|-|-|-|F|-|-|0.00|-|0.00|-|FF|T|F|-",
                      }));

  // Answered yes, the path turns to 1002.
  Sql("update tbtermijnbewstappen set dvvoorwaardejn = 'T' where dnkeyomgvergunningen = 7 and dnvolgnr = 1009");
  // Emptied so that a date found afterwards must come from the recalculation and not from the
  // first run.
  Sql("update tbtermijnbewstappen set dddeadline = null where dnkeyomgvergunningen = 7 and dnvolgnr = 1002");
  // Marking puts 1002 in use and takes 1003 out. The recalculation then gives 1002 the date of
  // 1001 plus 1 day, while 1003, now off the path, keeps the date it had.
  o.procedures.MarkeerInGebruik(std::nullopt);
  o.procedures.HerberekenDeadlines(7, 1, true, false);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Rijen("select dnvolgnr, dlingebruik, to_char(dddeadline, 'YYYY-MM-DD') from tbtermijnbewstappen "
                            "where dnkeyomgvergunningen = 7 and dnvolgnr in (1002, 1003) order by dnvolgnr"),
                      (std::vector<std::string>{"1002|T|2024-03-02", "1003|F|2024-03-02"}));
}

TEST_F(ProceduresTest, TheStartAndCarryRulesFollowTheTemplateOrder) {
  // The items come in answer-column order: 3 ("N") first, taking the start
  // rule; then 1 (neither T, N nor empty), an ordinary step that never takes
  // the start rule and so takes the carry rule (1003's date plus its empty
  // term); then 2 (empty answer column, sorted last), which gets its
  // deadline from the walk.
  Procedure(801, 1, "W", "dnkeysoortomgverg", "81");
  // The X is not kept: the copied step has N, and so has the step whose answer column was empty.
  Item(801, 1, "'X'", "2", "5", "'Da'");
  Item(801, 2, "null", "3", "5", "'Da'");
  Item(801, 3, "'N'", "null", "null", "null");
  // With the yes branch gone and the answer N, item 2 can lead to 3 only through its no branch.
  Sql("update tbprocitems set dnvolgnrja = null where dnkeyprocedures = 801 and dnvolgnr = 2");
  Sql("insert into tbomgvergunning (dnkey, ddaanvraag) values (8, '2024-03-01')");
  TOmgeving o(Database(), 14);
  o.procedures.VoegProceduresToe(8, 81, 56, EncodeDate(2024, 3, 1), "");
  // The walk gives 1002 the date of 1001 plus 5 days, 6 March. 1003 keeps 1 March and its
  // completion date from the start rule, although the path reaches it last.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Stappen("dnkeyomgvergunningen", 8),
                      (std::vector<std::string>{
                          "1001|801|2024-03-01 00:00|-|-|N|1002|1002|5.00|Da|5.00|Da|FF|T|F|-",
                          "1002|801|2024-03-06 00:00|-|-|N|-|1003|5.00|Da|5.00|Da|FF|T|F|-",
                          "1003|801|2024-03-01 00:00|2024-03-01|-|N|-|-|0.00|-|0.00|-|FF|T|F|-",
                      }));
}

TEST_F(ProceduresTest, ARefusedChecklistItemIsLoggedWithItsTextAndEndsTheCopy) {
  Sql("insert into tbchecklistnaam (dnkey, dvnaam) values (601, 'C')");
  Sql("insert into tbkopproccheck (dnkeyprocedure, dnkeychecklistnaam) values (401, 601)");
  Sql("insert into tbchkitbeheer (dnkeychecklistnaam, dvitem, dnvolgnritem) values "
      "(601, 'een', 1), (601, 'geweigerd', 2), (601, 'drie', 3)");
  // Makes the database itself refuse the second item, so the error text contains the name of the
  // constraint. It is dropped again right after the call, before any check can end the test.
  Sql("alter table tbchkitwerk add constraint geen_weigering check (dvitem <> 'geweigerd')");
  TOmgeving o(Database(), 14);
  // Set by hand because the checklist copy is called directly here.
  o.procedures.FKeyKolom = "DnKeyOmgVergunningen";
  o.procedures.KopieerChecklist(401, 4, "");
  Sql("alter table tbchkitwerk drop constraint geen_weigering");
  // The case is not whole without its checklist: the caller gets the
  // database's text and does not store it.
  EXPECT_EQ(Rijen("select dvitem from tbchkitwerk where dnkeyprocedure = 401 order by dnkey"),
            (std::vector<std::string>{"een"}));
  // The first item stays because no transaction surrounds the call; the third is not written after
  // the refusal. DatabaseFout holds the text by which the caller can tell that the copy is
  // incomplete.
  EXPECT_NE(o.procedures.DatabaseFout().find("geen_weigering"), std::string::npos) << o.procedures.DatabaseFout();
  const TLogLines::TLine* regel =
      o.log.Find(1, "UConnectionAlgemeen", "Update van dataset 'TblCheckItemsWerk' mislukt! (1 fouten): ERROR: ");
  ASSERT_NE(regel, nullptr);
  EXPECT_NE(regel->Text.find("geen_weigering"), std::string::npos) << regel->Text;
}

TEST_F(ProceduresTest, AFatalDateBeyondTheYear9999IsNullWithALogLineNeverMovedIntoRange) {
  TOmgeving o(Database(), 14);
  o.procedures.FKeyKolom = "DnKeyOmgVergunningen";
  // ZetFataleDatum is called on its own, so the key column and the term are set here.
  o.procedures.FFatalePeriode = 56;
  // 5 November plus 56 days is exactly 31 December 9999, the last day allowed. One day later would
  // fall in the year 10000: the date stays NULL and the log names the case.
  const struct {
    int zaak;
    const char* aanvraag;
    const char* fataal;
    bool regel;
  } gevallen[] = {
      {996, "9999-11-05", "9999-12-31 00:00|-", false},
      {997, "9999-11-06", "-|-", true},
  };
  for (const auto& g : gevallen) {
    Sql("insert into tbomgvergunning (dnkey, dvzaakcode, ddaanvraag) values (" + std::to_string(g.zaak) + ", 'Z" +
        std::to_string(g.zaak) + "', '" + g.aanvraag + "')");
    o.procedures.ZetFataleDatum(g.zaak);
    EXPECT_EQ(Fataal("tbomgvergunning", g.zaak), g.fataal) << g.aanvraag;
    EXPECT_EQ(o.log.Has(4, "TObjProcedures",
                        "Geen fatale datum: termijn van zaak " + std::to_string(g.zaak) + " valt buiten het datumbereik"),
              g.regel)
        << g.aanvraag;
  }
}

TEST_F(ProceduresTest, TheFatalDateIsNeverWrittenIntoAMissingCaseRowAndVolgendeComesFromTheDataModule) {
  TOmgeving o(Database(), 14);
  o.procedures.FKeyKolom = "DnKeyOmgVergunningen";
  o.procedures.FFatalePeriode = 56;
  // Case 999 does not exist. The write must not turn into an insert, and the miss must be logged.
  o.procedures.ZetFataleDatum(999);
  EXPECT_EQ(Rijen("select count(*) from tbomgvergunning where dnkey = 999").at(0), "0");
  EXPECT_TRUE(o.log.Has(1, "TObjProcedures", "Fatale datum niet gezet: zaak 999 ontbreekt in TbOmgVergunning"));

  // A write by key that finds no row, or that the database refuses, is
  // logged as a failed write-back.
  Sql("insert into tbomgvergunning (dnkey, dvzaakcode) values (998, 'Z')");
  // Writes the given columns of one row by its key; a null value clears its column. The first
  // argument is the dataset name that appears in the log line when the write fails.
  EXPECT_TRUE(o.dm.BewaarOpSleutel(
      "TblTbWorker", "TbOmgVergunning", 998,
      {{"DDFATALEDATUM", TDbValue::FromDateTime(EncodeDate(2024, 4, 26))}, {"DVZAAKCODE", TDbValue::MakeNull()}}));
  EXPECT_PRED_FORMAT2(GelijkeRijen, Fataal("tbomgvergunning", 998), "2024-04-26 00:00|-");
  EXPECT_EQ(Rijen("select dvzaakcode from tbomgvergunning where dnkey = 998").at(0), "-");
  EXPECT_FALSE(
      o.dm.BewaarOpSleutel("Qrytst2", "TbOmgVergunning", 999, {{"DNDAGENOPSCHWERKING", TDbValue::FromInteger(1)}}));
  EXPECT_FALSE(o.dm.BewaarOpSleutel("QryTst", "TbOmgVergunning", 998,
                                    {{"DVZAAKCODE", TDbValue::FromString(std::string(30, 'x'))}}));
  EXPECT_TRUE(o.log.Has(1, "UConnectionAlgemeen",
                        "Update van dataset 'Qrytst2' mislukt! (1 fouten): Record not found or changed by another "
                        "user"));
  const TLogLines::TLine* regel =
      o.log.Find(1, "UConnectionAlgemeen", "Update van dataset 'QryTst' mislukt! (1 fouten): ERROR: ");
  ASSERT_NE(regel, nullptr);
  EXPECT_NE(regel->Text.find("value too long"), std::string::npos) << regel->Text;

  // Inside a transaction a refused write does not abort what follows.
  o.dm.Session().StartTransactie();
  // PostgreSQL refuses further statements once one has failed in a transaction, unless a savepoint
  // is rolled back. The read and the write below succeed only if the refused write was undone on
  // its own.
  EXPECT_FALSE(o.dm.BewaarOpSleutel("QryTst", "TbOmgVergunning", 998,
                                    {{"DVZAAKCODE", TDbValue::FromString(std::string(30, 'x'))}}));
  // The column is still NULL here, which reads as 0 days.
  EXPECT_EQ(o.procedures.LeesDagenOpschWerking(998), 0);
  EXPECT_TRUE(
      o.dm.BewaarOpSleutel("QryTst", "TbOmgVergunning", 998, {{"DNDAGENOPSCHWERKING", TDbValue::FromInteger(3)}}));
  o.dm.Session().CommitTransactie();
  EXPECT_PRED_FORMAT2(GelijkeRijen, Fataal("tbomgvergunning", 998), "2024-04-26 00:00|3");

  // The calculated field of the marking's dataset agrees with the path.
  Sql("insert into tbtermijnbewstappen (dnkeyomgvergunningen, dnkeyorgprocedure, dnvolgnr, dvvoorwaardejn, "
      "dnvoorwaarde, dnvolgnrja, dnvolgnrnee, dntermijnja) values (5, 1, 10, 'N', 90, 20, 30, 2.5), "
      "(5, 1, 90, 'T', null, null, null, null), (5, 2, 91, 'F', null, null, null, null), "
      "(5, 1, 11, 'N', 91, 20, 30, null)");
  // The calculated field needs the case key and key column of the data module to find the
  // condition steps, because the query below selects only 10 and 11.
  o.dm.HuidigeZaakKey = 5;
  o.dm.HuidigeKeyKolom = "DnKeyOmgVergunningen";
  TClientDataSet& ds = o.dm.QryTstappen;
  ds.SetCommandText(
      "select * from TbTermijnBewStappen where DnKeyOmgVergunningen = 5 and dnvolgnr in (10, 11) "
      "order by dnvolgnr");
  ds.Open();
  // Step 10 asks condition 90, which is answered T, so the yes successor 20 is taken and not 30.
  EXPECT_EQ(ds.FieldByName("Volgende").AsInteger(), 20);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("Volgende").AsInteger(), 30);  // condition 91 is another procedure's
  ds.Close();
}

}  // namespace
