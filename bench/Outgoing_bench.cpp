// The cost of the outgoing road of actie A, step by step, on a real
// PostgreSQL server: composing the largest new-case message of the tests
// (module 14 with location, establishment, two contacts and employee) with
// its row reads, the same composing with the rows replayed from memory (the
// composer's own work), the statements one message reads, one post to a
// loopback peer that answers Bv02, and the write-back of the returned code.
//
// Without TAVA_PG_STATE the program starts a throwaway cluster of its own
// with scripts/pg-start.sh and removes it at the end.
#include <benchmark/benchmark.h>

#include "BenchCluster.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "DataModule.h"
#include "LoopbackPeer.h"
#include "RequestContext.h"
#include "TestDatabase.h"
#include "VerstuurBericht.h"
#include "inbound/AanvraagTag.h"
#include "outgoing/ComposerSeed.h"
#include "outgoing/VraagberichtNieuweZaak.h"

namespace {

std::unique_ptr<TTestDatabase> gDatabase;

// A connection that passes statements to the real one and keeps their
// results; in replay mode it answers from what it kept, without the server.
class TReplayConnection final : public TDbConnection {
 public:
  explicit TReplayConnection(TDbConnection& echt) : echt_(echt) {}
  bool Replay = false;
  int Statements = 0;  // row reads
  int Settings = 0;    // settings lookups

  bool Open(const TConnectParams& params) override { return echt_.Open(params); }
  void Close() override {}
  bool Connected() const override { return true; }
  bool ConnectionLost() const override { return false; }
  TSqlDialect Dialect() const override { return echt_.Dialect(); }
  std::string ParameterMarker(std::size_t index) const override { return echt_.ParameterMarker(index); }
  TDbResult Run(const std::string& sql, const std::vector<TDbValue>& params) override {
    if (sql.find("TBINITIALISATIE") != std::string::npos || sql.find("tbinitialisatie") != std::string::npos) {
      ++Settings;
    } else {
      ++Statements;
    }
    if (Replay) return bewaard_.at(sql);
    TDbResult result = echt_.Run(sql, params);
    bewaard_[sql] = result;
    return result;
  }
  TDbResult RunInsertReturningKey(const std::string& sql, const std::vector<TDbValue>& params,
                                  const std::string& keyColumn) override {
    return echt_.RunInsertReturningKey(sql, params, keyColumn);
  }
  std::string LastError() const override { return echt_.LastError(); }

 private:
  TDbConnection& echt_;
  std::map<std::string, TDbResult> bewaard_;
};

struct TOpstelling {
  TFixedClock Klok{EncodeDateTime(2024, 3, 5, 14, 3, 5, 7)};
  TRequestContext Context{Klok};
  TFrmDataModule Dm{Klok};
  std::unique_ptr<TReplayConnection> Replay;

  bool Open() {
    if (!Dm.InitDatamodule(gDatabase->WebService())) return false;
    Replay = std::make_unique<TReplayConnection>(Dm.Session().Connection());
    Dm.Session().Attach(Replay.get(), Dm.DatabaseType());
    Context.ToepOp.Module = 14;
    return true;
  }
  std::string Componeer() {
    TObjVraagberichtNieuweZaak composer(Context);
    return composer.MaakBerichttekst(Dm, vsKennisgeving, 101, "", -1, -1);
  }
};

void BM_ComposeZakLk02WithRowReads(benchmark::State& state) {
  TOpstelling o;
  if (!o.Open()) return state.SkipWithError("cannot connect");
  std::size_t bytes = 0;
  for (auto _ : state) bytes = o.Componeer().size();
  state.counters["row_reads"] = benchmark::Counter(o.Replay->Statements, benchmark::Counter::kAvgIterations);
  state.counters["settings"] = benchmark::Counter(o.Replay->Settings, benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ComposeZakLk02WithRowReads)->Unit(benchmark::kMicrosecond);

void BM_ComposeZakLk02RowsReplayed(benchmark::State& state) {
  TOpstelling o;
  if (!o.Open()) return state.SkipWithError("cannot connect");
  o.Componeer();
  o.Replay->Replay = true;
  for (auto _ : state) benchmark::DoNotOptimize(o.Componeer());
}
BENCHMARK(BM_ComposeZakLk02RowsReplayed)->Unit(benchmark::kMicrosecond);

void BM_PostToLoopbackPeer(benchmark::State& state) {
  TScript script;
  script.Body =
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><Bv02Bericht>"
      "<stuurgegevens><berichtcode>Bv02</berichtcode></stuurgegevens><melding>ZK-1</melding></Bv02Bericht>"
      "</soapenv:Body></soapenv:Envelope>";
  TLoopbackPeer peer(script);
  TOpstelling o;
  if (!o.Open()) return state.SkipWithError("cannot connect");
  const std::string bericht = o.Componeer();
  for (auto _ : state) {
    std::string fout, antwoord;
    VerstuurBericht(peer.Url(), "urn:zakLk02", bericht, false, false, fout, &o.Dm.TblTbWorker, "ISO-8859-1", antwoord);
    if (antwoord.empty()) return state.SkipWithError(fout.c_str());
  }
}
BENCHMARK(BM_PostToLoopbackPeer)->Unit(benchmark::kMicrosecond);

void BM_WriteBackCaseCode(benchmark::State& state) {
  TOpstelling o;
  if (!o.Open()) return state.SkipWithError("cannot connect");
  TObjAanvraagTag tag;
  tag.Initialiseer(o.Dm, o.Context);
  for (auto _ : state) benchmark::DoNotOptimize(tag.ZetZaakcodes(101, "ZK-2024-0815", "", false));
}
BENCHMARK(BM_WriteBackCaseCode)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const TBenchCluster cluster;
  gDatabase = std::make_unique<TTestDatabase>("outgoing_bench");
  composer_test::SqlScript(*gDatabase, composer_test::kSeed);
  benchmark::RunSpecifiedBenchmarks();
  gDatabase.reset();
  benchmark::Shutdown();
  return 0;
}
