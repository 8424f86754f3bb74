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

constexpr const char* Service = "/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService";
class NieuweZakenTest : public TDatabaseSuite<NieuweZakenTest> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    LaadDemoInstellingen(Database());
    folder_ = new TempFolder();
    const std::string& dir = folder_->Path();
    InstallInto(dir);
    folder_->MakeFolder("log");
    folder_->MakeFolder("bezig");
    TTavaIni::EenModule(Database().WebService(),
                        {"Level=4", "Bestand=" + dir + "log/tava.log", "MapOloZaakBenBezig=" + dir + "bezig"})
        .Schrijf(dir);
    server_ = new ServerProcess(dir);
  }
  static void TearDownTestSuite() {
    delete server_;
    delete folder_;
    TDatabaseSuite::TearDownTestSuite();
  }

  static HttpAnswer Post(const std::string& sample) {
    return HttpClient(server_->Port())
        .Send("POST", Service, LeesBronBestand("samples/" + sample + ".xml"),
              {{"Content-Type", "text/xml; charset=UTF-8"}});
  }
  static std::string Waarden(const std::string& sql) {
    std::string tekst;
    for (const auto& rij : Database().Sql(sql).Rows) {
      for (const TDbValue& v : rij) tekst += (v.Null ? std::string("<null>") : v.Text) + "|";
    }
    return tekst;
  }

  static TempFolder* folder_;
  static ServerProcess* server_;
};
TempFolder* NieuweZakenTest::folder_ = nullptr;
ServerProcess* NieuweZakenTest::server_ = nullptr;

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
      EXPECT_EQ(Waarden(g.sql), g.verwacht) << g.sample << (keer == 0 ? "" : " (replay)");
    }
  }
  // The folders lie under the default root beside tavaserver.
  EXPECT_TRUE(std::filesystem::is_directory(folder_->Path() + "Zaakmappen/Zaken/Omgeving/2024/OMV2024-0001/Post"));
  EXPECT_TRUE(std::filesystem::is_directory(folder_->Path() + "Zaakmappen/Zaken/Milieu/2024/MIL-00001"));
  EXPECT_TRUE(std::filesystem::is_directory(folder_->Path() + "Zaakmappen/Zaken/Overig/2024/EV-0001"));
}

}  // namespace
