// The cost of the outgoing road of actie A, step by step, on a real
// PostgreSQL server: composing the largest new-case message of the tests
// (module 14 with location, establishment, two contacts and employee) with
// its row reads, the same composing with the rows replayed from memory (the
// composer's own work), the statements one message reads, one post to a
// loopback peer that answers Bv02, and the write-back of the returned code.
// The change, StUF-LVO status, document offer and barcode messages are
// composed the same two ways, on the rows of their own tests.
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
#include "messages/ComposerSeed.h"
#include "messages/WijzigingSupport.h"
#include "outgoing/VraagberichtDocument.h"
#include "outgoing/VraagberichtLvo.h"
#include "outgoing/VraagberichtNieuweZaak.h"
#include "outgoing/VraagberichtWijzigZaak.h"
#include "zaak/AanvraagTag.h"

namespace {

std::unique_ptr<TTestDatabase> gDatabase;
// The rows of the change and document messages.
std::unique_ptr<TTestDatabase> gWijzigDatabase;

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

  bool Open(const TTestDatabase& database = *gDatabase) {
    if (!Dm.InitDatamodule(database.WebService())) return false;
    Replay = std::make_unique<TReplayConnection>(Dm.Session().Connection());
    Dm.Session().Attach(Replay.get(), Dm.DatabaseType());
    Context.ToepOp.Module = 14;
    return true;
  }
  std::string Componeer() {
    TObjVraagberichtNieuweZaak composer(Context);
    return composer.MaakBerichttekst(Dm, vsKennisgeving, {.ZaakKey = 101});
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

// The change and document messages, by the index of the benchmark's
// argument: case closed (module 2), inspection closed, complaint closed with
// the settings' text, StUF-LVO status (module 14), document offer, barcode
// request.
std::string ComponeerWijziging(TOpstelling& o, std::int64_t soort) {
  const auto zet = [&o](int module) { o.Context.ToepOp.Module = module; };
  // The database is of version 3.1.6, as the input check would find.
  o.Dm.DbVanaf314 = true;
  switch (soort) {
    case 0: {
      zet(2);
      TObjVraagberichtWijzigZaak composer(o.Context);
      return composer.MaakBerichttekst(o.Dm, vsKennisgeving, {.Status = "StatusAfgesloten", .ZaakKey = 201});
    }
    case 1: {
      zet(14);
      TObjVraagberichtWijzigInspectie composer(o.Context);
      return composer.MaakBerichttekst(o.Dm, vsKennisgeving,
                                       {.Status = "StatusAfgesloten", .ZaakKey = 1401, .InspectieKey = 401});
    }
    case 2: {
      zet(4);
      TObjVraagberichtWijzigKlacht composer(o.Context);
      return composer.MaakBerichttekst(o.Dm, vsKennisgeving,
                                       {.Status = "StatusAfgesloten", .ZaakKey = 441, .KlachtKey = 601});
    }
    case 3: {
      zet(14);
      TObjVraagberichtWijzigZaakLVO305 composer(o.Context);
      return composer.MaakBerichttekst(o.Dm, vsKennisgeving, {.Status = "StatusInBehandeling", .ZaakKey = 1401});
    }
    case 4: {
      zet(14);
      TObjVraagberichtAanbiedenDocument composer(o.Context);
      return composer.MaakBerichttekst(
          o.Dm, vsKennisgeving,
          {.Status = "Definitief", .CorrespondentieKey = 801, .Inhoud = "SGVsbG8=", .ZaakIdentificatie = "DMS-W-1401"});
    }
    default: {
      zet(14);
      TObjVraagberichtAanvragenBarcode composer(o.Context);
      return composer.MaakBerichttekst(
          o.Dm, vsLk01,
          {.CorrespondentieKey = 803, .DocumentIdentificatie = "GEN-DOC-803", .ZaakIdentificatie = "INT-W-1401"});
    }
  }
}

void BM_ComposeChangeOrDocumentWithRowReads(benchmark::State& state) {
  TOpstelling o;
  if (!o.Open(*gWijzigDatabase)) return state.SkipWithError("cannot connect");
  std::size_t bytes = 0;
  for (auto _ : state) bytes = ComponeerWijziging(o, state.range(0)).size();
  if (bytes == 0) return state.SkipWithError("no message");
  state.counters["row_reads"] = benchmark::Counter(o.Replay->Statements, benchmark::Counter::kAvgIterations);
  state.counters["settings"] = benchmark::Counter(o.Replay->Settings, benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ComposeChangeOrDocumentWithRowReads)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_ComposeChangeOrDocumentRowsReplayed(benchmark::State& state) {
  TOpstelling o;
  if (!o.Open(*gWijzigDatabase)) return state.SkipWithError("cannot connect");
  if (ComponeerWijziging(o, state.range(0)).empty()) return state.SkipWithError("no message");
  o.Replay->Replay = true;
  for (auto _ : state) benchmark::DoNotOptimize(ComponeerWijziging(o, state.range(0)));
}
BENCHMARK(BM_ComposeChangeOrDocumentRowsReplayed)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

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
  gWijzigDatabase = std::make_unique<TTestDatabase>("outgoing_bench_wijzig");
  composer_test::SqlScript(*gWijzigDatabase, wijziging_test::Seed());
  benchmark::RunSpecifiedBenchmarks();
  gWijzigDatabase.reset();
  gDatabase.reset();
  benchmark::Shutdown();
  return 0;
}
