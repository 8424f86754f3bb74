// Actie A end to end under load: the internal message posted to the
// installed tavaserver by 8 connections at once; each request sets up its
// worker and database connection, reads the case's rows, composes the
// zakLk02, posts it to a loopback peer that answers Bv02, writes the code
// back and answers Bv02. The throwaway cluster and the peer are the tests'.
//
// Without TAVA_PG_STATE the program starts a throwaway cluster of its own
// with scripts/pg-start.sh and removes it at the end.
#include <benchmark/benchmark.h>

#include "BenchCluster.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "Instellingen.h"
#include "LoopbackPeer.h"
#include "ServerProcess.h"
#include "TavaIni.h"
#include "TestDatabase.h"
#include "messages/ComposerSeed.h"

namespace {

constexpr const char* Service = TInstalledServer::Service;
const std::string kVerzoek =
    "<bericht><document><actie>A</actie><module>W</module><sleutel>101</sleutel></document></bericht>";

std::unique_ptr<TTestDatabase> gDatabase;
std::unique_ptr<TLoopbackPeer> gPeer;
TInstalledServer gServer;

void BM_ActieAThroughTavaserver(benchmark::State& state) {
  HttpClient client(gServer.Port());
  for (auto _ : state) {
    const HttpAnswer answer = client.Send("POST", Service, kVerzoek, {{"Content-Type", "text/xml"}});
    if (answer.Body.find("<stuf:berichtcode>Bv02</stuf:berichtcode>") == std::string::npos) {
      state.SkipWithError("no Bv02");
      break;
    }
  }
}
BENCHMARK(BM_ActieAThroughTavaserver)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same road without composing, posting and writing back: an internal
// message with an unknown action, answered with a fault after the set-up.
void BM_UnknownActionThroughTavaserver(benchmark::State& state) {
  HttpClient client(gServer.Port());
  for (auto _ : state) {
    benchmark::DoNotOptimize(client.Send("POST", Service, "<bericht><document><actie>X</actie></document></bericht>",
                                         {{"Content-Type", "text/xml"}}));
  }
}
BENCHMARK(BM_UnknownActionThroughTavaserver)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const TBenchCluster cluster;
  gDatabase = std::make_unique<TTestDatabase>("actiea_bench");
  composer_test::SqlScript(*gDatabase, composer_test::kSeed);
  TScript script;
  script.Body =
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><Bv02Bericht>"
      "<stuurgegevens><berichtcode>Bv02</berichtcode></stuurgegevens><melding>ZK-1</melding></Bv02Bericht>"
      "</soapenv:Body></soapenv:Envelope>";
  gPeer = std::make_unique<TLoopbackPeer>(script);
  ZetZaakSysteemAdres(*gDatabase, gPeer->Url());

  gServer.Start({}, [](const std::string& dir) {
    TTavaIni ini = TTavaIni::EenModule(gDatabase->WebService(), {"Level=0"});
    ini.Diensten.front().second.Omschrijving = "Benchmark";
    ini.Schrijf(dir);
  });

  benchmark::RunSpecifiedBenchmarks();
  std::fprintf(stderr, "posts at the peer: %zu\n", gPeer->Ontvangen().size());
  gServer.Stop();
  gPeer.reset();
  gDatabase.reset();
  benchmark::Shutdown();
  return 0;
}
