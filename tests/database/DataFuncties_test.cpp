// The data functions against the test cluster: the settings lookup, key
// read-back, numbering, the single-value readers and statements, and the
// failure contract of each.
#include "DataFuncties.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "Configuratie.h"
#include "DataModule.h"
#include "TestDatabase.h"

namespace {

// The tests share one database and what one of them stores stays visible to the next. They
// therefore work with their own rows and prefixes, or clear away what would disturb another test.
class DataFunctiesTest : public TDatabaseSuite<DataFunctiesTest> {
 protected:
  // This hides the function of the same name in the base, so the base version has to be called
  // explicitly, and first: the insert below needs the database it prepares. GoogleTest runs it
  // once, before the first test of the suite.
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    Database().Sql(
        "insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic, dfnumber1, dfnumber2, dddatum, dvinfo) values "
        "('Koppeling ZAAK', 'Charset', 'UTF-8', 'T', 1, 2.5, '2024-03-01 12:30:00', 'info'),"
        "('Koppeling ZAAK', 'Methode', 'StUF-LVO 305', 'F', 1.6, 2.5, null, null),"
        "('Koppeling ZAAK', 'BestaandContactNietOverschrijven ', null, 'T', null, null, null, null),"
        "('Koppeling ZAAK', 'Leeg', null, null, null, null, null, null),"
        "('Sectie''s', 'O''Neill: item', 'quoted', null, null, null, null, null),"
        "('Koppeling ZAAK', 'Dubbel', 'eerste', null, null, null, null, null)");
  }

  // A data module connected to the suite's database.
  static std::unique_ptr<TFrmDataModule> Module(const TClock& clock = SystemClock()) {
    auto dm = std::make_unique<TFrmDataModule>(clock);
    dm->SetLog({});
    // A failed connection is thrown because the ASSERT macros cannot be used in a function that
    // returns a value. It also lets the threads of the concurrency test catch the failure.
    if (!dm->InitDatamodule(Database().WebService())) throw std::runtime_error("no connection");
    return dm;
  }
  // Reads the first column of the first row directly from the database, without a data module, so
  // that results are checked independently of the code under test. No row and a NULL value both
  // give "<null>".
  static std::string One(const std::string& sql) {
    const TDbResult r = Database().Sql(sql);
    return r.Rows.empty() || r.Rows[0][0].Null ? "<null>" : r.Rows[0][0].Text;
  }
};

TEST_F(DataFunctiesTest, SettingsLookupReadsEachTypeWithTheDefaultsOfAMissingRow) {
  auto dm = Module();
  // The type picks the column: S reads DVSTRING, L D1LOGIC, I DVINFO, N1 DFNUMBER1, N2 DFNUMBER2
  // and D DDDATUM. With logisch set, a row counts only if its D1LOGIC is "T"; otherwise the result
  // is that of a missing row.
  const struct {
    const char* sectie;
    const char* item;
    const char* soort;
    bool logisch;
    const char* tekst;  // AlsTekst of the value
  } cases[] = {
      {"Koppeling ZAAK", "Charset", "S", false, "UTF-8"},
      {"koppeling zaak", "CHARSET", "s", false, "UTF-8"},  // section, item and type in any case
      {"Koppeling ZAAK", "Charset", "L", false, "T"},
      {"Koppeling ZAAK", "Charset", "I", false, "info"},
      {"Koppeling ZAAK", "Charset", "N1", false, "1"},
      {"Koppeling ZAAK", "Methode", "N1", false, "2"},     // rounded to a whole number
      {"Koppeling ZAAK", "Charset", "N2", false, "2.5"},
      {"Koppeling ZAAK", "Charset", "D", false, "2024-03-01 12:30:00.000"},
      {"Koppeling ZAAK", "Methode", "S", false, "StUF-LVO 305"},
      {"Koppeling ZAAK", "Methode", "S", true, ""},        // D1LOGIC is "F"
      {"Koppeling ZAAK", "Charset", "S", true, "UTF-8"},
      {"Sectie's", "o'neill: ITEM", "S", false, "quoted"},
      {"Koppeling ZAAK", "BestaandContactNietOverschrijven ", "L", false, "T"},
      {"Koppeling ZAAK", "BestaandContactNietOverschrijven", "L", false, ""},  // the blank counts
      {"Koppeling ZAAK", "Dubbel", "S", false, "eerste"},
      // NULL columns read as the empty text, 0 or date 0.
      {"Koppeling ZAAK", "Leeg", "S", false, ""},
      {"Koppeling ZAAK", "Leeg", "N1", false, "0"},
      {"Koppeling ZAAK", "Leeg", "N2", false, "0"},
      {"Koppeling ZAAK", "Leeg", "D", false, "1899-12-30 00:00:00.000"},
      // No row.
      {"Koppeling ZAAK", "Ontbreekt", "S", false, ""},
      {"Koppeling ZAAK", "Ontbreekt", "L", false, ""},
      {"Koppeling ZAAK", "Ontbreekt", "I", false, ""},
      {"Koppeling ZAAK", "Ontbreekt", "N1", false, "0"},
      {"Koppeling ZAAK", "Ontbreekt", "N2", false, "1.5e-45"},
      {"Koppeling ZAAK", "Ontbreekt", "D", false, "1900-01-01 00:00:00.000"},
  };
  for (const auto& c : cases) {
    const TInstelling waarde = dm->LeesInitialisatie(c.sectie, c.item, c.soort, c.logisch);
    EXPECT_EQ(waarde.AlsTekst(), c.tekst) << c.sectie << "/" << c.item << "/" << c.soort;
    // The lookup must close its query again, whether or not a row was found.
    EXPECT_FALSE(dm->QryInitialisatie.Active());
  }
  // For N2 a missing row gives 1.5E-45 and a NULL column gives 0, so a caller can tell the two
  // apart. Read as a whole number the difference disappears, since both become 0.
  EXPECT_EQ(dm->LeesInitialisatie("Koppeling ZAAK", "Ontbreekt", "N2").AlsGeheel(), 0);
  EXPECT_DOUBLE_EQ(dm->LeesInitialisatie("Koppeling ZAAK", "Ontbreekt", "N2").AlsGetal(), 1.5E-45);
  // The row exists, but the type is not a known one. The value then stays unassigned, which
  // Toegekend shows, and no exception is raised.
  EXPECT_FALSE(dm->LeesInitialisatie("Koppeling ZAAK", "Charset", "X").Toegekend());

  // The statement as sent: section and item upper-cased and quoted, two
  // blanks before the first "and", the table lowered for PostgreSQL.
  dm->LeesInitialisatie("Sectie's", "Item", "S", true);
  // The text of the command remains readable after the query has been closed.
  EXPECT_EQ(dm->QryInitialisatie.CommandText(),
            "select * from tbinitialisatie where upper(DVSECTIE) = 'SECTIE''S'  and upper(DVITEM) = 'ITEM' "
            "and D1LOGIC = 'T'");

  // The character set comes from the item 'Charset' of the given section. Without such a row the
  // answer is ISO-8859-1, so the caller always gets a usable name unless the query itself fails.
  EXPECT_EQ(dm->GeefCharset("Koppeling ZAAK"), "UTF-8");
  EXPECT_EQ(dm->GeefCharset("KoppelingDOCNAARDMS"), "ISO-8859-1");
  EXPECT_EQ(dm->GeefCharset(""), "ISO-8859-1");
  // The explicit length keeps the NUL character in the string; built from a plain literal it would
  // end after "a". Such a name raises an error and is not cut off silently.
  EXPECT_THROW(dm->LeesInitialisatie("Koppeling ZAAK", std::string("a\0b", 3), "S"), EDatabaseError);
}

TEST_F(DataFunctiesTest, ErrorsOfTheLookupAndTheVersionViewsReachTheCaller) {
  // A database of its own, because views are dropped and a table is renamed here. In the shared
  // one this would break the other tests of the suite.
  TTestDatabase broken("broken settings");
  broken.Sql("drop view vwadm_database_info");
  broken.Sql("alter table tbinitialisatie rename to tbinitialisatie_weg");
  TFrmDataModule dm;
  dm.SetLog({});
  ASSERT_TRUE(dm.InitDatamodule(broken.WebService()));
  EXPECT_THROW(dm.LeesInitialisatie("Koppeling ZAAK", "Charset", "S"), EDatabaseError);
  // The fallback of GeefCharset is meant for a missing row. A query that fails passes its error
  // on, so a broken database is not mistaken for the default character set.
  EXPECT_THROW(dm.GeefCharset("Koppeling ZAAK"), EDatabaseError);
  // A view that is not listed gives no version; a missing view list passes.
  EXPECT_FALSE(dm.DatabaseVersieMinimaal("3.1.0"));
  EXPECT_EQ(GeefDatabaseInfo(dm.CmdTemp, dm.TblTbTemp1, "DATABASEVERSIE"), "");
  broken.Sql("drop view vwadm_views");
  EXPECT_THROW(dm.DatabaseVersieMinimaal("3.1.0"), EDatabaseError);
}

TEST_F(DataFunctiesTest, VersionTestReadsTheViewAndComparesByNumber) {
  auto dm = Module();
  // The outcomes fit a comparison of the digits with the points left out: 3.1.10 counts as 3110
  // and passes 3.2.0 as 320, whereas 3.2 counts as 32 and falls short of 310. Surrounding white
  // space does not matter, and an empty version counts as 0.
  const struct {
    const char* database;
    const char* gevraagd;
    bool minimaal;
  } cases[] = {
      {"3.1.6", "3.1.4", true},  {"3.1.6", "3.1.6", true},  {"3.1.5", "3.1.6", false},
      {" 3.1.10\t", "3.2.0", true}, {"3.2", "3.1.0", false}, {"", "3.1.0", false},
      {"", "0", true},
  };
  for (const auto& c : cases) {
    Database().Sql(std::string("update tbadm_database_info set databaseversie = '") + c.database + "'");
    EXPECT_EQ(dm->DatabaseVersieMinimaal(c.gevraagd), c.minimaal) << c.database << " >= " << c.gevraagd;
  }
  Database().Sql("update tbadm_database_info set databaseversie = ' 3.1.4 '");
  // The value is trimmed and the column name may be in any case. A column that does not exist
  // gives the empty text, not an error.
  EXPECT_EQ(GeefDatabaseInfo(dm->CmdTemp, dm->TblTbTemp1, "databaseversie"), "3.1.4");
  EXPECT_EQ(GeefDatabaseInfo(dm->CmdTemp, dm->TblTbTemp1, "geen_kolom"), "");
  // Leaves a plain version behind, as later tests use the same database.
  Database().Sql("update tbadm_database_info set databaseversie = '3.1.6'");
}

TEST_F(DataFunctiesTest, KeyReadBackGivesThisModulesOwnInsertEvenWhenAnotherInsertsBetween) {
  auto a = Module();
  auto b = Module();
  // Never inserted here: the largest key, 0 for an empty table.
  EXPECT_EQ(a->GeefMaxKey("TbVrijeVelden"), 0);
  // This row is added outside the module, so the module has no insert of its own to report and
  // falls back on the largest key, 77. The spelling of the table name may differ between calls.
  Database().Sql("insert into tbvrijevelden (dnkey) values (77)");
  EXPECT_EQ(a->GeefSleutel("TBVRIJEVELDEN"), 77);

  // The order matters: module a inserts first, then b, then a third connection. The largest key
  // belongs to the third row, so a simple maximum would be wrong for both modules.
  ASSERT_TRUE(a->VoerSqlUit("insert into TBCONTACTADRESSEN (DVACHTERNAAM) values ('van A')"));
  ASSERT_TRUE(b->VoerSqlUit("insert into TbContactAdressen (DVACHTERNAAM) values ('van B')"));
  Database().Sql("insert into tbcontactadressen (dvachternaam) values ('van de applicatie')");
  const int keyA = a->GeefMaxKey("TBCONTACTADRESSEN");
  const int keyB = b->GeefSleutel("tbcontactadressen");
  EXPECT_EQ(One("select dvachternaam from tbcontactadressen where dnkey = " + std::to_string(keyA)), "van A");
  EXPECT_EQ(One("select dvachternaam from tbcontactadressen where dnkey = " + std::to_string(keyB)), "van B");
  // Reading back does not use up the key: a second call, through the other function, gives the
  // same one.
  EXPECT_EQ(a->GeefSleutel("TBCONTACTADRESSEN"), keyA);

  // A row posted through write-back, and a parameterised insert.
  a->TblTbWorker.SetCommandText("select * from TBCONTACTADRESSEN where DnKey = -1");
  a->TblTbWorker.Open();
  a->TblTbWorker.Append();
  a->TblTbWorker.FieldByName("DVACHTERNAAM").SetAsString("gepost");
  a->TblTbWorker.Post();
  EXPECT_EQ(One("select dvachternaam from tbcontactadressen where dnkey = " +
                std::to_string(a->GeefMaxKey("TBCONTACTADRESSEN"))),
            "gepost");
  int aantal = 0;
  // The name travels as a parameter, so its quote needs no doubling. The function gets just the
  // module's CmdTemp, yet the module must afterwards read back the key of this insert.
  ASSERT_EQ(VoerSqlUitMetParameter(b->CmdTemp, "insert into TBCONTACTADRESSEN (DVACHTERNAAM) values (:naam)", aantal,
                                   "O'Brien"),
            "");
  EXPECT_EQ(One("select dvachternaam from tbcontactadressen where dnkey = " +
                std::to_string(b->GeefSleutel("TBCONTACTADRESSEN"))),
            "O'Brien");

  // After a failed insert the read-back gives 0, not the newest existing key.
  EXPECT_FALSE(a->VoerSqlUit("insert into TBCONTACTADRESSEN (DDVERVALDATUM) values ('geen datum')"));
  EXPECT_EQ(a->GeefMaxKey("TBCONTACTADRESSEN"), 0);
  EXPECT_EQ(a->GeefSleutel("TBCONTACTADRESSEN"), 0);
  EXPECT_THROW(a->GeefMaxKey("TbBestaatNiet"), EDatabaseError);
}

TEST_F(DataFunctiesTest, EightModulesInsertingAtOnceEachReadBackTheirOwnRows) {
  constexpr int kThreads = 8;
  constexpr int kRows = 200;
  // One slot per thread, allocated before the threads start. Each thread writes only its own
  // element and the vector never grows, so no lock is needed.
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is copied because the loop variable changes while the thread runs. The
    // reference to errors stays valid since all threads are joined before the vector goes away.
    threads.emplace_back([t, &errors] {
      // An exception that leaves a thread function ends the whole program, so it is caught and
      // handed to the main thread as text.
      try {
        auto dm = Module();
        TClientDataSet& ds = dm->TblTbWorker;
        ds.SetCommandText("select dnkey, dvachternaam from TBCONTACTADRESSEN where DnKey = -1");
        ds.Open();
        for (int i = 0; i < kRows; ++i) {
          const std::string naam = "thread " + std::to_string(t) + " row " + std::to_string(i);
          // Even rows are posted through the dataset and odd rows go through a statement. Together
          // with the division by three below, rows 0 to 3 already cover both ways of inserting
          // with both ways of reading back.
          if (i % 2 == 0) {
            ds.Append();
            ds.FieldByName("DVACHTERNAAM").SetAsString(naam);
            ds.Post();
          } else if (!dm->VoerSqlUit("insert into TBCONTACTADRESSEN (DVACHTERNAAM) values ('" + naam + "')")) {
            throw std::runtime_error("insert failed");
          }
          const int key = i % 3 == 0 ? dm->GeefSleutel("TBCONTACTADRESSEN") : dm->GeefMaxKey("TBCONTACTADRESSEN");
          // Key and name are tested together, so a key belonging to another thread's row finds
          // nothing and is reported as a mismatch.
          const std::string stored =
              dm->RecordBestaat("select 1 from TBCONTACTADRESSEN where DnKey = " + std::to_string(key) +
                                " and DVACHTERNAAM = '" + naam + "'")
                  ? naam
                  : "another row";
          if (stored != naam) {
            errors[static_cast<std::size_t>(t)] = naam + " read back key " + std::to_string(key);
            return;
          }
        }
      } catch (const std::exception& e) {
        errors[static_cast<std::size_t>(t)] = e.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& error : errors) EXPECT_EQ(error, "");
  // A total of 8 * 200 = 1600 shows that no insert was lost, in addition to the keys having
  // matched.
  EXPECT_EQ(One("select count(*) from tbcontactadressen where dvachternaam like 'thread %'"),
            std::to_string(kThreads * kRows));
}

TEST_F(DataFunctiesTest, NieuwNummerFindsTheNextFreeNumberAfterThePrefix) {
  // Each prefix group serves a case below: 2024E has a gap, so 13 follows the highest number 12
  // and not 7; P5x has a letter after its digit; K7 shows that width 0 ignores existing numbers,
  // as K1 is taken and K2 is the answer.
  Database().Sql("insert into tbklachten (dvcodeexternebron) values ('2024E0007'), ('2024E0012'), ('2023E0099'), "
                 "('2024F9999'), ('P01'), ('P5x'), ('K7'), ('K1'), ('W2024-9')");
  auto dm = Module();
  const struct {
    const char* prefix;
    int width;
    const char* nummer;
  } cases[] = {
      {"2025E", 4, "2025E0001"},  // no number with the prefix yet
      {"2024E", 4, "2024E0013"},
      {"2024F", 4, "2024F10000"},  // past the width the number keeps its digits
      {"P", 2, "P02"},             // "5x" is no number: from 1, past the taken P01
      {"K", 0, "K2"},              // width 0: no digits read, no padding
      {"W2024-", 1, "W2024-10"},
      {"O'", 3, "O'001"},          // a quote in the prefix is only a character
  };
  // NieuwNummer does not store the number it returns, so the cases do not influence one another
  // and a caller has to insert it itself.
  for (const auto& c : cases) {
    EXPECT_EQ(dm->NieuwNummer(c.prefix, c.width, "TBKLACHTEN", "DVCODEEXTERNEBRON"), c.nummer) << c.prefix;
  }
  EXPECT_TRUE(dm->QryTemp.Active());  // the last count stays open
  // A failing first step counts as no number; the count's error passes.
  EXPECT_THROW(dm->NieuwNummer("X", 4, "TBKLACHTEN", "DVGEENKOLOM"), EDatabaseError);
}

TEST_F(DataFunctiesTest, NieuwInrichtingNummerTakesPrefixAndWidthFromTheSettings) {
  Database().Sql("insert into tbmilinrichtingen (dvinrichtingnr) values ('2025E0003'), ('INR-0041')");
  // The fixed date makes the default prefix predictable: the year 2025 gives "2025E", and after
  // 2025E0003 comes 2025E0004.
  const TFixedClock clock(EncodeDate(2025, 5, 20));
  auto dm = Module(clock);
  // The statement is left open on purpose: each case adds its prefix for DVSTRING, its width for
  // DFNUMBER2 and the closing bracket.
  const std::string row = "insert into tbinitialisatie (dvsectie, dvitem, dvstring, dfnumber2) values "
                          "('NieuweVergunningen', 'Milieu-inrichtingen', ";
  // A width of 0 gives four digits here, the same as without a setting: 42 becomes 0042. The whole
  // number is held to 20 characters, so a prefix of 18 reduces a width of 6 to 2.
  const struct {
    const char* setting;  // prefix and width, or none
    const char* nummer;
  } cases[] = {
      {nullptr, "2025E0004"},
      {"'INR-', 0", "INR-0042"},
      {"'INR-', 6", "INR-000042"},  // the digits after the prefix, however wide
      {"'ABCDEFGHIJKLMNOPQR', 6", "ABCDEFGHIJKLMNOPQR01"},  // 18 characters leave a width of 2
      {"'', 6", "2025E0004"},
  };
  for (const auto& c : cases) {
    // The previous setting goes first, so that the lookup finds at most one row; the first case
    // needs none at all.
    Database().Sql("delete from tbinitialisatie where dvsectie = 'NieuweVergunningen'");
    if (c.setting != nullptr) Database().Sql(row + c.setting + ")");
    EXPECT_EQ(dm->NieuwInrichtingNummer(), c.nummer) << (c.setting ? c.setting : "no setting");
  }
  Database().Sql("delete from tbinitialisatie where dvsectie = 'NieuweVergunningen'");
}

TEST_F(DataFunctiesTest, QueriesAndStatementsFailAsTheirContractSays) {
  Database().Sql("insert into tbmedewerkers (dvcode, dvomschrijving) values ('AB', 'Aa'), ('CD', 'Bb'), ('EF', null)");
  auto dm = Module();
  TClientDataSet& ds = dm->TblTbTemp1;

  // OpenQuery reports whether the statement ran, not whether it found anything: a failing one
  // gives false, an empty result gives true. IsLeeg is needed for the second question, and a
  // closed dataset counts as empty there.
  EXPECT_FALSE(OpenQuery(ds, "select * from TbBestaatNiet"));
  EXPECT_FALSE(ds.Active());
  EXPECT_TRUE(IsLeeg(ds));
  EXPECT_TRUE(OpenQuery(ds, "select * from TbMedewerkers where DvCode = 'XX'"));
  EXPECT_TRUE(IsLeeg(ds));
  EXPECT_TRUE(OpenQuery(ds, "select * from TbMedewerkers where DvCode = 'AB'"));
  EXPECT_FALSE(IsLeeg(ds));
  // RecordBestaat does not distinguish an error from a missing row; both give false.
  EXPECT_FALSE(dm->RecordBestaat("select * from TbBestaatNiet"));
  EXPECT_FALSE(dm->RecordBestaat("select * from TbMedewerkers where DvCode = 'XX'"));
  EXPECT_TRUE(dm->RecordBestaat("select * from TbMedewerkers where DvCode = 'CD'"));

  // Two rows on purpose. Normally the first row counts, and its first column unless a name is
  // given; with the last argument set, more than one row yields the default instead.
  const std::string twee = "select dvomschrijving, dvcode from TbMedewerkers where DvCode in ('AB', 'CD') order by dvcode";
  EXPECT_EQ(GeefStringUitSql(ds, twee, "standaard"), "Aa");
  EXPECT_EQ(GeefStringUitSql(ds, twee, "standaard", "DVCODE"), "AB");
  EXPECT_EQ(GeefStringUitSql(ds, twee, "standaard", "", true), "standaard");
  // The row exists but its value is NULL, which is treated like having no value at all.
  EXPECT_EQ(GeefStringUitSql(ds, "select dvomschrijving from TbMedewerkers where dvcode = 'EF'", "standaard"),
            "standaard");
  // There are two fallbacks: -1 when no row is found and -2 when a single row was demanded but
  // several came back.
  EXPECT_EQ(GeefIntegerUitSql(ds, "select count(*) from TbMedewerkers where dvcode = 'AB'", -1, -2), 1);
  EXPECT_EQ(GeefIntegerUitSql(ds, "select dnkey from TbMedewerkers where dvcode in ('AB', 'CD')", -1, -2, "", true), -2);
  EXPECT_EQ(GeefIntegerUitSql(ds, "select dnkey from TbMedewerkers where dvcode = 'XX'", -1, -2), -1);
  EXPECT_FALSE(ds.Active());
  // Unlike OpenQuery, the single-value readers let the error through. The dataset must be closed
  // even then, as the check after these two lines shows.
  EXPECT_THROW(GeefStringUitSql(ds, "select * from TbBestaatNiet", ""), EDatabaseError);
  EXPECT_THROW(GeefIntegerUitSql(ds, "select * from TbBestaatNiet", 0, 0), EDatabaseError);
  EXPECT_FALSE(ds.Active());

  // True means that at least one row was changed. An update that hits nothing gives false, just
  // like a statement that fails.
  EXPECT_TRUE(dm->VoerSqlUit("update TbMedewerkers set dvvoorletters = 'X.' where dvcode = 'AB'"));
  EXPECT_FALSE(dm->VoerSqlUit("update TbMedewerkers set dvvoorletters = 'X.' where dvcode = 'XX'"));
  EXPECT_FALSE(dm->VoerSqlUit("update TbBestaatNiet set a = 1"));

  // The count is added to what the variable already holds and does not replace it: 5 plus the two
  // updated rows makes 7. After a failure it must still be 7.
  int aantal = 5;
  EXPECT_EQ(VoerSqlUitMetParameters(dm->CmdTemp, "update TbMedewerkers set dvtussenvoegsel = :tv where dvcode in (:a, 'CD')",
                                    aantal, "van 't", "AB"),
            "");
  EXPECT_EQ(aantal, 7);
  EXPECT_EQ(One("select string_agg(dvtussenvoegsel, '|' order by dvcode) from tbmedewerkers where dvcode in ('AB', 'CD')"),
            "van 't|van 't");
  // Success is the empty text and failure the reason, so the result has to be compared with "" and
  // cannot be used as a yes or no.
  const std::string fout = VoerSqlUitMetParameter(dm->CmdTemp, "update TbBestaatNiet set a = :a", aantal, "x");
  EXPECT_NE(fout.find("tbbestaatniet"), std::string::npos) << fout;
  EXPECT_EQ(aantal, 7);
  // The condition matches no row, so an error here can only come from the NUL character in the
  // parameter value.
  EXPECT_NE(VoerSqlUitMetParameter(dm->CmdTemp, "update TbMedewerkers set dvcode = :a where 1 = 0", aantal,
                                   std::string("a\0b", 3)),
            "");
  EXPECT_FALSE(dm->CmdTemp.Active());
}

TEST_F(DataFunctiesTest, VerversEnZoekReturnsToTheRowOrElseToTheFirst) {
  Database().Sql("insert into tbhandhovertreding (dnkey, dvomschrijving) values (501, 'een'), (502, 'twee'), (503, 'drie')");
  auto dm = Module();
  TClientDataSet& ds = dm->TblTblVergunning;
  ds.SetCommandText("select * from TbHandhovertreding where dnkey between 501 and 503 order by dnkey");
  ds.Open();
  // Moves to the second row, 502, so that returning to the current row can be told apart from
  // landing on the first.
  ds.Next();
  // Changed behind the dataset's back: the new text appears only if the rows are really fetched
  // again.
  Database().Sql("update tbhandhovertreding set dvomschrijving = 'twee bis' where dnkey = 502");
  dm->VerversEnZoek(ds, 0);  // the current row's key
  EXPECT_EQ(ds.FieldByName("dvomschrijving").AsString(), "twee bis");
  dm->VerversEnZoek(ds, 503);
  EXPECT_EQ(ds.FieldByName("DnKey").AsInteger(), 503);
  // Key 999 is not in the result, so the position falls back to the first row, 501.
  dm->VerversEnZoek(ds, 999);
  EXPECT_EQ(ds.FieldByName("DnKey").AsInteger(), 501);
  ds.SetCommandText("select * from TbBestaatNiet");
  // A refresh that fails is not passed on as an exception, so a caller cannot rely on one to
  // notice it.
  EXPECT_NO_THROW(dm->VerversEnZoek(ds, 501));
}

TEST_F(DataFunctiesTest, EmptyTextFieldsBecomeNullWhileEditing) {
  auto dm = Module();
  TClientDataSet& ds = dm->TblTbTemp1;
  ds.SetCommandText("select * from TBCONTACTADRESSEN where DnKey = -1");
  ds.Open();
  WisLegeTekstvelden(ds);  // browsing: nothing to do
  // Appending puts the dataset in an editing state, the one in which the fields are cleared. The
  // row is never posted, so nothing reaches the table.
  ds.Append();
  ds.FieldByName("DVACHTERNAAM").SetAsString(" \t\r\n");
  // A field with real content keeps its surrounding blanks; the function clears fields but does
  // not trim them.
  ds.FieldByName("DVVOORLETTERS").SetAsString(" J ");
  ds.FieldByName("DVPOSTCODE").SetAsString("");
  WisLegeTekstvelden(ds);
  EXPECT_TRUE(ds.FieldByName("DVACHTERNAAM").IsNull());
  EXPECT_TRUE(ds.FieldByName("DVPOSTCODE").IsNull());
  EXPECT_EQ(ds.FieldByName("DVVOORLETTERS").AsString(), " J ");
}

TEST_F(DataFunctiesTest, MessageFolderKeepsItsCaseAndIsNamedAlsoWhenMissing) {
  // The process number keeps simultaneous runs out of each other's folder. The capitals in the
  // name show that the path is not converted to lower case.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("Tava-Berichten-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The result ends in exactly one slash: trailing blanks are dropped and a double slash is
  // reduced to one. No configured folder stays empty, as a lone slash would point to the root.
  const struct {
    std::string configured;
    std::string folder;
  } cases[] = {
      {folder.string() + "  ", folder.string() + "/"},
      {folder.string() + "//", folder.string() + "/"},
      // Named, so that a message that cannot be saved there is logged.
      {folder.string() + "/ontbreekt", folder.string() + "/ontbreekt/"},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto configuratie = std::make_shared<TtpvConfiguratie>();
    configuratie->MapSaveBericht = c.configured;
    // The module is not connected to a database here, since the folder comes from the
    // configuration alone.
    const TFrmDataModule dm(SystemClock(), configuratie);
    EXPECT_EQ(dm.GeefMapSaveBericht(), c.folder) << c.configured;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
