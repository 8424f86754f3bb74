// The proxy rows of the settings table, read through a client dataset of the
// data module against the application schema on the test cluster.
#include "ProxyInstellingen.h"

#include <gtest/gtest.h>

#include "DataSet.h"
#include "TestDatabase.h"
#include "WebserviceVOSK.h"

namespace {

class ProxyInstellingenTest : public TDatabaseSuite<ProxyInstellingenTest> {
 protected:
  // Each test starts without proxy rows. The section is compared in upper case, so rows written as
  // ProxyParams go as well.
  void SetUp() override {
    Database().Sql("delete from tbinitialisatie where upper(dvsectie) = 'PROXYPARAMS'");
    connection_ = Database().Connect();
    session_ = std::make_unique<TDbSession>(connection_.get(), TDatabaseType::PostgreSQL);
    dataset_ = std::make_unique<TClientDataSet>(*session_, "TblTbWorker");
  }
  // waarden is a piece of SQL with the four values for dvstring, d1logic, dfnumber2 and dvinfo in
  // that order, with their own quotes. A quote inside a value must be doubled by the caller.
  void Rij(const std::string& sectie, const std::string& item, const std::string& waarden) {
    Database().Sql("insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic, dfnumber2, dvinfo) values ('" +
                   sectie + "', '" + item + "', " + waarden + ")");
  }

  // Members are destroyed in reverse order: first the dataset, then the session it uses, then the
  // connection the session points to. This order must stay.
  std::unique_ptr<TDbConnection> connection_;
  std::unique_ptr<TDbSession> session_;
  std::unique_ptr<TClientDataSet> dataset_;
};

TEST_F(ProxyInstellingenTest, StatementsQuoteUpperCasedSectionAndItem) {
  EXPECT_EQ(ProxyInstellingSql("ProxyServer"),
            "select * from TBINITIALISATIE where upper(DVSECTIE) = 'PROXYPARAMS'  and upper(DVITEM) = 'PROXYSERVER'");
  // The second argument adds the condition that the row is switched on, D1LOGIC = 'T'.
  EXPECT_EQ(ProxyInstellingSql("BasisAuthentication", true),
            "select * from TBINITIALISATIE where upper(DVSECTIE) = 'PROXYPARAMS'  and upper(DVITEM) = "
            "'BASISAUTHENTICATION' and D1LOGIC = 'T'");
  // A quote in the name is doubled, so it stays inside the SQL string.
  EXPECT_EQ(ProxyInstellingSql("o'neil"),
            "select * from TBINITIALISATIE where upper(DVSECTIE) = 'PROXYPARAMS'  and upper(DVITEM) = 'O''NEIL'");
}

TEST_F(ProxyInstellingenTest, ReadsTheFirstMatchingRowAndClosesTheDataset) {
  // Section and item are stored in mixed case and are still found, because the statement puts the
  // columns in upper case too.
  Rij("ProxyParams", "ProxyServer", "'proxy.gemeente.local', null, 3128, null");
  Rij("PROXYPARAMS", "BasisAuthentication", "'tava', 'T', null, 'ge''heim'");
  Rij("PROXYPARAMS", "PROXYSERVER ", "'met-spatie', null, 1, null");  // an item ending in a blank is another item
  Rij("Andere", "PROXYSERVER", "'andere-sectie', null, 1, null");

  const TInstellingenLezer lezer = DatasetInstellingenLezer(dataset_.get());
  const std::optional<TInstellingRij> server = lezer(ProxyInstellingSql("PROXYSERVER"));
  ASSERT_TRUE(server);
  EXPECT_EQ(server->DvString, "proxy.gemeente.local");
  EXPECT_EQ(server->DfNumber2, 3128);
  // A null column is read as an empty text, not as a failure.
  EXPECT_EQ(server->D1Logic, "");
  // The reader closes the dataset before it returns, so the same dataset can serve the next
  // statement.
  EXPECT_FALSE(dataset_->Active());

  const std::optional<TInstellingRij> inlog = lezer(ProxyInstellingSql("BASISAUTHENTICATION", true));
  ASSERT_TRUE(inlog);
  EXPECT_EQ(inlog->DvString, "tava");
  EXPECT_EQ(inlog->DvInfo, "ge'heim");
  EXPECT_EQ(lezer(ProxyInstellingSql("PROXYDETECTEREN")), std::nullopt);
}

TEST_F(ProxyInstellingenTest, FailuresCountAsNoRow) {
  Rij("PROXYPARAMS", "PROXYSERVER", "'p', null, 1, null");
  // Without a dataset the reader can still be called and reports no row, even though a matching
  // one exists.
  EXPECT_EQ(DatasetInstellingenLezer(nullptr)(ProxyInstellingSql("PROXYSERVER")), std::nullopt);
  const TInstellingenLezer lezer = DatasetInstellingenLezer(dataset_.get());
  // The database's error does not reach the caller. It gives the same result as a missing row, and
  // the dataset is closed again.
  EXPECT_EQ(lezer("select * from bestaat_niet"), std::nullopt);
  EXPECT_FALSE(dataset_->Active());
  EXPECT_TRUE(lezer(ProxyInstellingSql("PROXYSERVER")));  // the dataset is usable again
}

TEST_F(ProxyInstellingenTest, TheClientChoosesItsProxyFromTheRows) {
  TObjWebserviceVOSK client;
  // The file does not exist, so the registry settings offer no proxy and a proxy found below must
  // come from the rows.
  client.ZetRegisterBestand("/nonexistent/internet-settings.reg");
  const TInstellingenLezer lezer = DatasetInstellingenLezer(dataset_.get());

  EXPECT_EQ(client.ZetProxy(lezer), std::nullopt);

  Rij("PROXYPARAMS", "PROXYSERVER", "'proxy', null, 8080, null");
  Rij("PROXYPARAMS", "BASISAUTHENTICATION", "'tava', 'F', null, 'geheim'");
  std::optional<TProxyKeuze> keuze = client.ZetProxy(lezer);
  ASSERT_TRUE(keuze);
  EXPECT_EQ(keuze->Host, "proxy");
  EXPECT_EQ(keuze->Port, 8080);
  EXPECT_FALSE(keuze->BasisAuthenticatie);  // the login row is not switched on

  // Switching on the login row is enough: the next ZetProxy reads the table again and now takes
  // over the user and password.
  Database().Sql("update tbinitialisatie set d1logic = 'T' where upper(dvitem) = 'BASISAUTHENTICATION'");
  keuze = client.ZetProxy(lezer);
  ASSERT_TRUE(keuze);
  EXPECT_TRUE(keuze->BasisAuthenticatie);
  EXPECT_EQ(keuze->Gebruiker, "tava");
  EXPECT_EQ(keuze->Wachtwoord, "geheim");

  // Detection in lower case takes the registry, which has no proxy here.
  Rij("PROXYPARAMS", "ProxyDetecteren", "null, 't', null, null");
  EXPECT_TRUE(client.ProxyDetecteren(lezer));
  // The PROXYSERVER row is still there, but detection goes before it, so no proxy is chosen.
  EXPECT_EQ(client.ZetProxy(lezer), std::nullopt);
  // A reader that gives no rows counts as detection switched off.
  EXPECT_FALSE(client.ProxyDetecteren(DatasetInstellingenLezer(nullptr)));
}

}  // namespace
