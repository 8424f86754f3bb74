// The transaction of a session over either client: commit and rollback,
// savepoints around statements whose failure the caller swallows, and the
// locks that hold to the end of the transaction.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DataFuncties.h"
#include "DataModule.h"
#include "DataSet.h"
#include "TestDatabase.h"

namespace {

struct TSessie {
  // advisoryLocks: the PostgreSQL type (advisory locks), else a vendor whose
  // locks hold inside this process only.
  TSessie(const TTestDatabase& database, bool odbc, bool advisoryLocks = true)
      : Connection(database.Connect(odbc)),
        Session(Connection.get(), advisoryLocks ? TDatabaseType::PostgreSQL : TDatabaseType::SqlServer, Log.Sink()),
        Cmd(Session, "CmdTemp"),
        Tabel(Session, "TblTbWorker") {
    Tabel.AfterPost = [this](TClientDataSet& d) { ApplyAndReport(d, Session.Log()); };
  }
  int Voer(const std::string& sql) {
    int aantal = 0;
    return VoerSqlUitMetParameter(Cmd, sql, aantal, "x").empty() ? aantal : -1;
  }
  TLogLines Log;
  std::unique_ptr<TDbConnection> Connection;
  TDbSession Session;
  TSQLDataSet Cmd;
  TClientDataSet Tabel;
};

class TransactieTest : public TDatabaseSuite<TransactieTest, ::testing::TestWithParam<bool>> {
 protected:
  static std::string Telling(const std::string& sectie) {
    return Database().Sql("select count(*) from tbinitialisatie where dvsectie = '" + sectie + "'").Rows[0][0].Text;
  }
  std::string Sectie(const char* naam) const { return std::string(naam) + (GetParam() ? " odbc" : " libpq"); }
};

TEST_P(TransactieTest, CommitKeepsRollbackUndoesAndSwallowedFailuresDoNotAbort) {
  TSessie s(Database(), GetParam());
  const std::string sectie = Sectie("tx");
  const std::string insert = "insert into tbinitialisatie (dvsectie, dvitem) values ('" + sectie + "', :item)";

  const int eigenKey = GetParam() ? -6 : -5;
  s.Session.StartTransactie();
  EXPECT_EQ(s.Voer(insert), 1);
  EXPECT_EQ(s.Voer("update tbinitialisatie set dnkey = 'geen getal' where dvitem = :item"), -1);
  EXPECT_FALSE(OpenQuery(s.Tabel, "select * from tabel_die_er_niet_is"));
  // A failed post is logged and the transaction goes on.
  ASSERT_TRUE(OpenQuery(s.Tabel, "select * from tbinitialisatie where dnkey = -1"));
  s.Tabel.Append();
  s.Tabel.FieldByName("dvsectie").SetAsString(sectie);
  s.Tabel.FieldByName("dnkey").SetAsInteger(eigenKey);
  s.Tabel.Post();
  EXPECT_TRUE(s.Tabel.ApplyErrors().empty());
  s.Tabel.Append();
  s.Tabel.FieldByName("dvsectie").SetAsString(sectie);
  s.Tabel.FieldByName("dfnumber1").SetAsString("");  // an empty text makes a number NULL
  s.Tabel.Post();
  EXPECT_TRUE(s.Tabel.ApplyErrors().empty());
  s.Tabel.Close();
  s.Tabel.Open();
  s.Tabel.Append();
  s.Tabel.FieldByName("dnkey").SetAsInteger(eigenKey);  // the same key again: fails
  s.Tabel.Post();
  EXPECT_FALSE(s.Tabel.ApplyErrors().empty());
  s.Tabel.Close();
  EXPECT_EQ(s.Voer(insert), 1);
  EXPECT_EQ(Telling(sectie), "0");  // not visible before the commit
  s.Session.CommitTransactie();
  EXPECT_EQ(Telling(sectie), "4");

  s.Session.StartTransactie();
  EXPECT_EQ(s.Voer(insert), 1);
  s.Session.RollbackTransactie();
  EXPECT_FALSE(s.Session.InTransactie());
  EXPECT_EQ(Telling(sectie), "4");
  // Outside a transaction every statement is written at once.
  EXPECT_EQ(s.Voer(insert), 1);
  EXPECT_EQ(Telling(sectie), "5");
}

TEST_P(TransactieTest, ATransactionThatAFailedStatementAbortedIsNotCommitted) {
  // PostgreSQL's ODBC driver undoes a failed statement on its own, so that
  // the transaction goes on there.
  if (GetParam()) GTEST_SKIP() << "the transaction is not aborted through ODBC";
  TSessie s(Database(), GetParam());
  const std::string sectie = Sectie("afgebroken");
  const std::string insert = "insert into tbinitialisatie (dvsectie, dvitem) values ('" + sectie + "', :item)";
  s.Session.StartTransactie();
  EXPECT_EQ(s.Voer(insert), 1);
  // A statement that fails outside a savepoint aborts the transaction.
  EXPECT_THROW(s.Session.Execute("update tbinitialisatie set dnkey = 'geen getal'", TParams()), EDatabaseError);
  EXPECT_THROW(s.Session.CommitTransactie(), EDatabaseError);
  EXPECT_FALSE(s.Session.InTransactie());
  EXPECT_EQ(Telling(sectie), "0");
  // The connection goes on outside the transaction.
  EXPECT_EQ(s.Voer(insert), 1);
  EXPECT_EQ(Telling(sectie), "1");
}

TEST_P(TransactieTest, ALockHoldsToTheEndOfTheTransaction) {
  for (const bool advisory : {true, false}) {
    SCOPED_TRACE(advisory ? "advisory lock" : "lock in the process");
    TSessie a(Database(), GetParam(), advisory);
    TSessie b(Database(), GetParam(), advisory);
    a.Session.StartTransactie();
    a.Session.VergrendelTotEindeTransactie("zaak:Z-1");
    a.Session.VergrendelTotEindeTransactie("zaak:Z-1");  // again in the same transaction
    std::chrono::steady_clock::time_point genomen;
    std::thread ander([&] {
      b.Session.StartTransactie();
      b.Session.VergrendelTotEindeTransactie("zaak:Z-1");
      genomen = std::chrono::steady_clock::now();
      b.Session.CommitTransactie();
    });
    // Another key is free.
    b.Session.VergrendelTotEindeTransactie("zaak:Z-2");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto vrij = std::chrono::steady_clock::now();
    a.Session.RollbackTransactie();
    ander.join();
    EXPECT_GE(genomen, vrij);
    // Outside a transaction nothing is locked.
    a.Session.VergrendelTotEindeTransactie("zaak:Z-1");
  }
}

TEST_P(TransactieTest, TwoTransactionsNeverChooseTheSameNumber) {
  if (GetParam()) GTEST_SKIP() << "the data module connects through libpq";
  auto module = [] {
    auto dm = std::make_unique<TFrmDataModule>();
    dm->SetLog({});
    if (!dm->InitDatamodule(Database().WebService())) throw std::runtime_error("no connection");
    return dm;
  };
  auto a = module();
  auto b = module();
  a->Session().StartTransactie();
  const std::string eerste = a->NieuwNummer("NR", 3, "tbomgvergunning", "dvzaakcode");
  std::string tweede;
  std::thread ander([&] {
    b->Session().StartTransactie();
    tweede = b->NieuwNummer("NR", 3, "tbomgvergunning", "dvzaakcode");
    b->VoerSqlUit("insert into tbomgvergunning (dvzaakcode) values ('" + tweede + "')");
    b->Session().CommitTransactie();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(a->VoerSqlUit("insert into tbomgvergunning (dvzaakcode) values ('" + eerste + "')"));
  a->Session().CommitTransactie();
  ander.join();
  EXPECT_EQ(eerste, "NR001");
  EXPECT_EQ(tweede, "NR002");
}

INSTANTIATE_TEST_SUITE_P(Clients, TransactieTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "odbc" : "libpq"; });

}  // namespace
