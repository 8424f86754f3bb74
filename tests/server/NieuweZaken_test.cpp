// The main job end to end: the sample notifications of samples/, posted to
// the installed tavaserver over HTTP, against a database loaded with the
// demonstration settings, each store a new case of its kind; a replay is
// known and stores nothing more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ServerProcess.h"
#include "TavaIni.h"
#include "DemoInstellingen.h"
#include "TestDatabase.h"

namespace {

class NieuweZakenTest : public TDatabaseSuite<NieuweZakenTest> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    LaadDemoInstellingen(Database());
    server_.Start({"log", "bezig"}, [](const std::string& dir) {
      TTavaIni::EenModule(Database().WebService(),
                          {"Level=4", "Bestand=" + dir + "log/tava.log", "MapOloZaakBenBezig=" + dir + "bezig"})
          .Schrijf(dir);
    });
  }
  static void TearDownTestSuite() {
    server_.Stop();
    TDatabaseSuite::TearDownTestSuite();
  }

  static HttpAnswer Post(const std::string& sample) {
    return server_.PostService(LeesBronBestand("samples/" + sample + ".xml"), "text/xml; charset=UTF-8");
  }

  static inline TInstalledServer server_;
};

TEST_F(NieuweZakenTest, EverySampleStoresItsCaseAndAReplayStoresNothingMore) {
  const struct {
    const char* sample;
    const char* referentie;
    std::string sql;
    std::string verwacht;
  } gevallen[] = {
      {"zakLk02-omgevingsvergunning", "CASESYS-2024-000101",
       "select dvzaakcode, ddfataledatum, (select count(*) from tbtermijnbewstappen t where t.dnkeyomgvergunningen = "
       "o.dnkey), (select count(*) from tbomgvergcontactennn c where c.dnkeyomgvergunningen = o.dnkey) "
       "from tbomgvergunning o",
       "OMV2024-0001|2024-04-30 00:00:00|3|2|"},
      {"zakLk02-milieuvergunning", "CASESYS-2024-000102",
       "select dvvergnummer, dnkeymilinrichtingen from tbmilvergunningen", "MIL-00001|2|"},
      {"zakLk02-overige-vergunning", "CASESYS-2024-000103",
       "select dvvergunningsnr, dvdmscode from tbovvergunningen", "EV-0001|Z-2024-0077|"},
      {"zakLk02-klacht", "CASESYS-2024-000104",
       "select dvcodeexternebron, dvklagerachternaam, dvcodemedewerkers from tbklachten",
       "KL0000000000001|Jansen|JDV|"},
  };
  for (const auto& g : gevallen) {
    for (int keer = 0; keer < 2; ++keer) {
      const HttpAnswer answer = Post(g.sample);
      EXPECT_EQ(answer.Status, 200) << g.sample;
      EXPECT_NE(answer.Body.find("<stuf:berichtcode>Bv02</stuf:berichtcode>"), std::string::npos)
          << g.sample << ": " << answer.Body;
      EXPECT_NE(answer.Body.find(std::string("<stuf:crossRefnummer>") + g.referentie + "</stuf:crossRefnummer>"),
                std::string::npos)
          << g.sample;
      EXPECT_PRED_FORMAT2(GelijkeRijen, Database().Waarden(g.sql), g.verwacht)
          << g.sample << (keer == 0 ? "" : " (replay)");
    }
  }
  // The folders lie under the default root beside tavaserver.
  EXPECT_TRUE(std::filesystem::is_directory(server_.Dir() + "Zaakmappen/Zaken/Omgeving/2024/OMV2024-0001/Post"));
  EXPECT_TRUE(std::filesystem::is_directory(server_.Dir() + "Zaakmappen/Zaken/Milieu/2024/MIL-00001"));
  EXPECT_TRUE(std::filesystem::is_directory(server_.Dir() + "Zaakmappen/Zaken/Overig/2024/EV-0001"));
}

}  // namespace
