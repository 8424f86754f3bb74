// The same new case posted at once, several times over, to two tavaserver
// processes on one database and one busy-marker folder (two servers behind a
// load balancer while the case system retries): it is stored once, and every
// post is answered Bv02, the later ones finding the case known.
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "DemoInstellingen.h"
#include "ServerProcess.h"
#include "TavaIni.h"
#include "TestDatabase.h"

namespace {

class TweeServersTest : public TDatabaseSuite<TweeServersTest> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    LaadDemoInstellingen(Database());
    server_.Start({"bezig"}, [](const std::string& dir) {
      TTavaIni::EenModule(Database().WebService(),
                          {"Level=4", "Bestand=" + dir + "tava.log", "MapOloZaakBenBezig=" + dir + "bezig"})
          .Schrijf(dir);
    });
    // A second process from the same install: one settings file, one
    // database, one marker folder.
    tweede_ = std::make_unique<ServerProcess>(server_.Dir());
  }
  static void TearDownTestSuite() {
    tweede_.reset();
    server_.Stop();
    TDatabaseSuite::TearDownTestSuite();
  }

  static inline TInstalledServer server_;
  static inline std::unique_ptr<ServerProcess> tweede_;
};

TEST_F(TweeServersTest, TheSameNewCaseAtOnceToTwoServersIsStoredOnce) {
  const std::string bericht = LeesBronBestand("samples/zakLk02-omgevingsvergunning.xml");
  const std::string identificatie = "0599CASESYSZ2024000000000000000000000042";
  ASSERT_NE(bericht.find(identificatie), std::string::npos);

  constexpr int kPerServer = 4;
  std::vector<HttpAnswer> antwoorden(2 * kPerServer);
  std::vector<std::string> fouten(antwoorden.size());
  std::latch start(static_cast<std::ptrdiff_t>(antwoorden.size()));
  std::vector<std::thread> posters;
  for (std::size_t i = 0; i < antwoorden.size(); ++i) {
    const unsigned short port = i % 2 == 0 ? server_.Port() : tweede_->Port();
    posters.emplace_back([&, i, port] {
      try {
        HttpClient client(port);
        start.arrive_and_wait();
        antwoorden[i] =
            client.Send("POST", TInstalledServer::Service, bericht, {{"Content-Type", "text/xml; charset=UTF-8"}});
      } catch (const std::exception& e) {
        fouten[i] = e.what();
      }
    });
  }
  for (std::thread& t : posters) t.join();

  for (std::size_t i = 0; i < antwoorden.size(); ++i) {
    SCOPED_TRACE("post " + std::to_string(i) + (i % 2 == 0 ? " to the first server" : " to the second server"));
    EXPECT_EQ(fouten[i], "");
    EXPECT_EQ(antwoorden[i].Status, 200);
    EXPECT_NE(antwoorden[i].Body.find("<stuf:berichtcode>Bv02</stuf:berichtcode>"), std::string::npos)
        << antwoorden[i].Body;
  }

  // One permit, with one handler and one link per contact.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Database().Waarden("select count(*) from tbomgvergunning"), "1|");
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Database().Waarden("select count(*) from tbomgvergunning where dvintzaakcode = '" + identificatie + "'"), "1|");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Database().Waarden("select count(*) from tbinbehandelingbij"), "1|");
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Database().Waarden("select count(*) - count(distinct (dnkeyomgvergunningen, dnkeycontactadressen, "
                         "dvcodeadressoort)) from tbomgvergcontactennn"),
      "0|");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Database().Waarden("select count(*) from tbomgvergcontactennn"), "2|");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Database().Waarden("select count(*) from tbtermijnbewstappen"), "3|");
  // The marker is gone once the last of them is done.
  EXPECT_FALSE(std::filesystem::exists(server_.Dir() + "bezig/BezigMetZaak.txt"));
}

}  // namespace
