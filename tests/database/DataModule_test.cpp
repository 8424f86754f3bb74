// The data module: its set-up and connection from a configured web service,
// its log lines, the open handlers by database type, write-back on the
// datasets that have it, and the expiry filters.
#include "DataModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Configuratie.h"
#include "Crypt.h"
#include "Log.h"
#include "TestDatabase.h"

namespace {

class DataModuleTest : public TDatabaseSuite<DataModuleTest> {
 protected:
  static int Connections() {
    return std::stoi(Database()
                         .Sql("select count(*) from pg_stat_activity where datname = current_database() "
                              "and pid <> pg_backend_pid()")
                         .Rows[0][0]
                         .Text);
  }
};

TEST_F(DataModuleTest, ConnectsFromTheWebServiceLogsItsStepsAndClosesWhenFreed) {
  const int before = Connections();
  TLogLines log;
  TWebService service = Database().WebService();
  service.UserAsWritten = Encrypt(service.User);  // enciphered in the configuration
  {
    TFrmDataModule dm;
    dm.SetLog(log.Sink());
    EXPECT_EQ(dm.HuidigeZaakKey, -1);
    EXPECT_FALSE(dm.DbVanaf314 || dm.DbVanaf316);
    ASSERT_TRUE(dm.InitDatamodule(service));
    EXPECT_EQ(dm.DatabaseType(), TDatabaseType::PostgreSQL);
    EXPECT_EQ(dm.ConLumo.Client().Run("select current_user", {}).Rows[0][0].Text, service.User);
    EXPECT_EQ(Connections(), before + 1);
    EXPECT_TRUE(dm.VoerSqlUit("update tbadm_database_info set databaseversie = databaseversie"));

    // Every client dataset got one provider; a second set-up adds none.
    EXPECT_EQ(dm.Providers().size(), dm.ClientDataSets().size());
    dm.MaakProviders();
    EXPECT_EQ(dm.Providers().size(), dm.ClientDataSets().size());
    EXPECT_EQ(dm.Providers().front(), "TblTbWorker");
  }
  const std::vector<TLogLines::TLine> expected = {
      {1, "TFrmDataModule", "init datamodule"},
      {3, "TFrmDataModule", service.Database},
      {3, "UConnectionAlgemeen", "PGS"},
      {3, "UConnectionAlgemeen", "maak connectie"},
      {1, "UConnectionAlgemeen", "open connectie"},
      {1, "UConnectionAlgemeen", "Destroy datamodule"},
  };
  ASSERT_EQ(log.Lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(log.Lines[i].Level, expected[i].Level) << i;
    EXPECT_EQ(log.Lines[i].Source, expected[i].Source) << i;
    EXPECT_EQ(log.Lines[i].Text, expected[i].Text) << i;
  }
  // The server ends the session once the client has gone.
  for (int i = 0; i < 1500 && Connections() != before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Connections(), before);
}

TEST_F(DataModuleTest, UnknownDriverOrWrongPasswordGivesFalseAndTheLogLine) {
  TWebService unknown = Database().WebService();
  unknown.Driver = "Oracle";
  TWebService wrong = Database().WebService();
  wrong.Password = "wrong";
  const struct {
    TWebService service;
    const char* line;
  } cases[] = {{unknown, "Inifile niet goed gedefinieerd"},
               {wrong, "fout met het maken van een connectie: "}};  // and the server's reason
  for (const auto& c : cases) {
    TLogLines log;
    TFrmDataModule dm;
    dm.SetLog(log.Sink());
    EXPECT_FALSE(dm.InitDatamodule(c.service)) << c.line;
    EXPECT_NE(log.Find(1, "UConnectionAlgemeen", c.line), nullptr) << c.line;
    // Without a connection the data functions fail as their contract says:
    // a write gives false, a read raises.
    EXPECT_FALSE(dm.VoerSqlUit("update tbinitialisatie set dvinfo = dvinfo"));
    EXPECT_THROW(dm.RecordBestaat("select 1"), EDatabaseError);
    EXPECT_THROW(dm.LeesInitialisatie("Koppeling ZAAK", "Charset", "S"), EDatabaseError);
  }
  // A data module set up again after a good connection keeps no stale one.
  TFrmDataModule dm;
  dm.SetLog({});
  ASSERT_TRUE(dm.InitDatamodule(Database().WebService()));
  EXPECT_FALSE(dm.InitDatamodule(wrong));
  EXPECT_THROW(dm.RecordBestaat("select 1"), EDatabaseError);
}

TEST_F(DataModuleTest, LinesGoToTheProcessLogWithoutCredentials) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tava-dm-log-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "tava.log").string();
  Log().Open(file, 7);

  TWebService service = Database().WebService();
  {
    TFrmDataModule dm;
    ASSERT_TRUE(dm.InitDatamodule(service));
    // A write-back that finds its row gone.
    Database().Sql("insert into tbinitialisatie (dvsectie, dvitem) values ('dm log', 'gone')");
    dm.TblTbWorker.SetCommandText("select * from TBINITIALISATIE where DVSECTIE = 'dm log'");
    dm.TblTbWorker.Open();
    Database().Sql("delete from tbinitialisatie where dvsectie = 'dm log'");
    dm.TblTbWorker.Edit();
    dm.TblTbWorker.FieldByName("DVSTRING").SetAsString("x");
    dm.TblTbWorker.Post();
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  Log().Open(file, 0);
  std::filesystem::remove_all(folder);

  for (const char* line : {"TFrmDataModule - init datamodule", "UConnectionAlgemeen - open connectie",
                           "UConnectionAlgemeen - Update van dataset 'TblTbWorker' mislukt! (1 fouten)",
                           "UConnectionAlgemeen - Destroy datamodule"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(log.find(service.Password), std::string::npos);
}

TEST_F(DataModuleTest, TableNameIsLoweredOnPostgreSqlOnlyAndParametersKeepTheirValues) {
  const char* statement = "select *\r\nFROM TbContactAdressen  where DnKey = :nKey";
  const struct {
    TDatabaseType type;
    const char* sent;
  } cases[] = {
      {TDatabaseType::PostgreSQL, "select *  FROM tbcontactadressen  where DnKey = :nKey"},
      {TDatabaseType::PostgreSQLSsl, "select *  FROM tbcontactadressen  where DnKey = :nKey"},
      {TDatabaseType::Oracle, statement},
      {TDatabaseType::OracleNet, statement},
      {TDatabaseType::SqlServer, statement},
  };
  for (const auto& c : cases) {
    TFrmDataModule dm;
    dm.ConLumo.DatabaseType = c.type;
    TClientDataSet& ds = dm.TblTblVergunning;
    ds.SetCommandText(statement);
    ds.ParamByName("nKey").SetAsInteger(42);
    dm.AlgemeenBeforeOpen(ds);
    EXPECT_EQ(ds.CommandText(), c.sent);
    EXPECT_EQ(ds.ParamByName("nKey").Value().Int, 42);
  }
}

TEST_F(DataModuleTest, PostedRowsAreWrittenAtOnceOnlyWhereTheDatasetHasWriteBack) {
  Database().Sql("insert into tbinitialisatie (dvsectie, dvitem, dvstring) values "
                 "('dm post', 'A', 'one'), ('dm post', 'B', 'two'), ('dm post', 'C', 'three')");
  TLogLines log;
  TFrmDataModule dm;
  dm.SetLog(log.Sink());
  ASSERT_TRUE(dm.InitDatamodule(Database().WebService()));
  auto value = [](const char* item) {
    return Database()
        .Sql(std::string("select coalesce(max(dvstring), '<none>') from tbinitialisatie where dvsectie = 'dm post' "
                         "and dvitem = '") + item + "'")
        .Rows[0][0]
        .Text;
  };
  const std::string sql = "select * from TBINITIALISATIE where DVSECTIE = 'dm post' order by dvitem";
  const std::size_t linesBefore = log.Lines.size();

  // TblTbWorker writes at once; a row changed behind its back fails, is
  // logged, and the worker goes on.
  dm.TblTbWorker.SetCommandText(sql);
  dm.TblTbWorker.Open();
  Database().Sql("update tbinitialisatie set dvstring = 'theirs' where dvsectie = 'dm post' and dvitem = 'A'");
  dm.TblTbWorker.Edit();
  dm.TblTbWorker.FieldByName("DVSTRING").SetAsString("lost");
  EXPECT_NO_THROW(dm.TblTbWorker.Post());
  EXPECT_TRUE(log.Has(1, "UConnectionAlgemeen",
                      "Update van dataset 'TblTbWorker' mislukt! (1 fouten): Record not found or changed by another "
                      "user"));
  EXPECT_EQ(value("A"), "theirs");
  dm.TblTbWorker.Next();
  dm.TblTbWorker.Edit();
  dm.TblTbWorker.FieldByName("DVSTRING").SetAsString("changed");
  dm.TblTbWorker.Post();
  EXPECT_EQ(value("B"), "changed");
  EXPECT_EQ(log.Lines.size(), linesBefore + 1);

  // QryTst also writes a deletion at once.
  dm.QryTst.SetCommandText(sql);
  dm.QryTst.Open();
  ASSERT_TRUE(dm.QryTst.Locate("dvitem", "C"));
  dm.QryTst.Delete();
  EXPECT_EQ(value("C"), "<none>");

  // A dataset without write-back keeps the change in its change log.
  dm.TblTbTemp1.SetCommandText(sql);
  dm.TblTbTemp1.Open();
  dm.TblTbTemp1.Edit();
  dm.TblTbTemp1.FieldByName("DVSTRING").SetAsString("pending");
  dm.TblTbTemp1.Post();
  EXPECT_EQ(dm.TblTbTemp1.ChangeCount(), 1);
  EXPECT_EQ(value("A"), "theirs");
  EXPECT_EQ(log.Lines.size(), linesBefore + 1);
}

TEST_F(DataModuleTest, ExpiredItemsAreHiddenFromYesterdayOn) {
  Database().Sql("insert into tbprocitems (dnkeyprocedures, dnvolgnr, dvvoorwaardejn, ddvervaldatum) values "
                 "(7001, 1, 'N', '2025-06-09 23:59:59'), (7001, 2, 'N', '2025-06-10 00:00:00'), "
                 "(7001, 3, 'N', '2025-06-10 18:00:00'), (7001, 4, 'N', null), (7002, 5, 'N', null)");
  Database().Sql("insert into tbchkitbeheer (dnkeychecklistnaam, dvitem, ddvervaldatum) values "
                 "(7001, 'old', '2025-06-01'), (7001, 'today', '2025-06-10'), (7001, 'open', null)");
  const TFixedClock clock(EncodeDateTime(2025, 6, 10, 14, 30, 0));
  TFrmDataModule dm(clock);
  ASSERT_TRUE(dm.InitDatamodule(Database().WebService()));

  dm.TblProcItems.ParamByName("nKeyProc").SetAsInteger(7001);
  dm.TblProcItems.Open();
  std::vector<int> shown;
  for (dm.TblProcItems.First(); !dm.TblProcItems.Eof(); dm.TblProcItems.Next()) {
    shown.push_back(dm.TblProcItems.FieldByName("DNVOLGNR").AsInteger());
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 4}));

  dm.TblCheckItemsBeheer.SetCommandText("select * from TbChkItBeheer where DnKeyChecklistNaam = 7001 order by dvitem");
  dm.TblCheckItemsBeheer.Open();
  EXPECT_EQ(dm.TblCheckItemsBeheer.RecordCount(), 2);
  EXPECT_FALSE(dm.TblCheckItemsBeheer.Locate("dvitem", "old"));
}

TEST_F(DataModuleTest, StepRowsDeliverEveryFieldOfTheStepDataset) {
  Database().Sql("insert into tbtermijnbewstappen (dnkeyomgvergunningen, dnvolgnr, dvtermijnomschrijving, dntermijnja) "
                 "values (9001, 1001, 'Ontvangst', 2)");
  TFrmDataModule dm;
  ASSERT_TRUE(dm.InitDatamodule(Database().WebService()));
  dm.QryTstappen.SetCommandText("select * from TbTermijnBewStappen where DnKeyOmgVergunningen = 9001");
  dm.QryTstappen.Open();
  ASSERT_EQ(dm.QryTstappen.RecordCount(), 1);
  EXPECT_EQ(dm.QryTstappen.FieldByName("DVTERMIJNOMSCHRIJVING").AsString(), "Ontvangst");
  EXPECT_EQ(dm.QryTstappen.FieldByName("DNTERMIJNJA").AsInteger(), 2);
  EXPECT_EQ(dm.QryTstappen.FieldByName("DVCODEMEDEWERKERS").Size(), 5);
  EXPECT_NE(dm.QryTstappen.FindField("Volgende"), nullptr);
  EXPECT_EQ(dm.QryTstappen.FindField("DVCODEVOORWIE"), nullptr);  // not one of its fields
}

}  // namespace
