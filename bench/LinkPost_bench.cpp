// Posts per second to a local HTTPS peer: a new client for every post, as the
// post routine works, against one client whose connection handle is reused
// (its TLS sessions and trusted certificates stay loaded between posts).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "LoopbackPeer.h"
#include "WebserviceVOSK.h"

namespace {

const std::string kBody =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
    "<genereerZaakIdentificatie_Di02><stuurgegevens><berichtcode>Di02</berichtcode>"
    "<functie>genereerZaakidentificatie</functie></stuurgegevens></genereerZaakIdentificatie_Di02>"
    "</soap:Body></soap:Envelope>";

TLoopbackPeer& Peer() {
  static TLoopbackPeer peer(
      TScript{200, "<soap:Envelope><soap:Body><Du02><zaak><identificatie>1</identificatie></zaak></Du02>"
                   "</soap:Body></soap:Envelope>",
              {}, false, 0},
      TTlsInstelling{TTestCertificaten::Get().ServerCrt, TTestCertificaten::Get().ServerKey, ""});
  return peer;
}

void Instellen(TObjWebserviceVOSK& client) {
  client.Instellen(Peer().Url("https"), "urn:zkn:Di02", "UTF-8", "text/xml");
  client.ZetVertrouwdeCertificaten(TTestCertificaten::Get().CA);
}

void NieuweClientPerPost(benchmark::State& state) {
  for (auto _ : state) {
    TObjWebserviceVOSK client;
    Instellen(client);
    const std::string antwoord = client.Verstuur(kBody, false, TInstellingenLezer());
    if (antwoord.empty()) state.SkipWithError(client.LaatsteFout().c_str());
    benchmark::DoNotOptimize(antwoord);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NieuweClientPerPost)->UseRealTime();

void HergebruikteHandle(benchmark::State& state) {
  TObjWebserviceVOSK client;
  Instellen(client);
  for (auto _ : state) {
    const std::string antwoord = client.Verstuur(kBody, false, TInstellingenLezer());
    if (antwoord.empty()) state.SkipWithError(client.LaatsteFout().c_str());
    benchmark::DoNotOptimize(antwoord);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HergebruikteHandle)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
