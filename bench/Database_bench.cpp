// The cost of the data module on a real PostgreSQL server: opening a data
// module with its connection, posting one row with key read-back through the
// write-back of a client dataset, and the same insert through plain libpq
// with RETURNING as the baseline.
//
// Without TAVA_PG_STATE the program starts a throwaway cluster of its own
// with scripts/pg-start.sh and removes it at the end.
#include <benchmark/benchmark.h>

#include "BenchCluster.h"
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "Configuratie.h"
#include "DataModule.h"
#include "BenchCluster.h"
#include "TestDatabase.h"

namespace {

// The benchmarks' database, made once the cluster runs.
std::unique_ptr<TTestDatabase> gDatabase;

TTestDatabase& Database() { return *gDatabase; }

void BM_OpenDataModule(benchmark::State& state) {
  const TWebService service = Database().WebService();
  for (auto _ : state) {
    TFrmDataModule dm;
    if (!dm.InitDatamodule(service)) {
      state.SkipWithError("cannot connect");
      break;
    }
    benchmark::DoNotOptimize(dm.ConLumo.Connected());
  }
}
BENCHMARK(BM_OpenDataModule)->Unit(benchmark::kMillisecond);

void BM_PostRowWithKeyReadBack(benchmark::State& state) {
  TFrmDataModule dm;
  if (!dm.InitDatamodule(Database().WebService())) {
    state.SkipWithError("cannot connect");
    return;
  }
  TClientDataSet& ds = dm.TblTbWorker;
  ds.SetCommandText("select * from TBCONTACTADRESSEN where DnKey = -1");
  ds.Open();
  int n = 0;
  for (auto _ : state) {
    ds.Append();
    ds.FieldByName("DVACHTERNAAM").SetAsString("Jansen");
    ds.FieldByName("DVVOORLETTERS").SetAsString("J.P.");
    ds.Post();
    benchmark::DoNotOptimize(dm.GeefSleutel("TBCONTACTADRESSEN"));
    if (++n % 500 == 0) {
      // A worker's dataset holds a few rows; keep this one as small.
      state.PauseTiming();
      ds.Close();
      ds.Open();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PostRowWithKeyReadBack)->Unit(benchmark::kMicrosecond);

void BM_PlainLibpqInsertReturning(benchmark::State& state) {
  const TConnectParams p = Database().Params(true);
  const std::string port = std::to_string(p.Port);
  const char* keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
  const char* values[] = {p.Host.c_str(), port.c_str(), p.Database.c_str(), p.User.c_str(), p.Password.c_str(),
                          "WIN1252", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (PQstatus(conn) != CONNECTION_OK) {
    state.SkipWithError("cannot connect");
    PQfinish(conn);
    return;
  }
  const char* sql = "insert into tbcontactadressen (dvachternaam, dvvoorletters) values ($1, $2) returning dnkey";
  const char* params[] = {"Jansen", "J.P."};
  for (auto _ : state) {
    PGresult* result = PQexecParams(conn, sql, 2, nullptr, params, nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
      state.SkipWithError(PQresultErrorMessage(result));
      PQclear(result);
      break;
    }
    benchmark::DoNotOptimize(std::atoi(PQgetvalue(result, 0, 0)));
    PQclear(result);
  }
  PQfinish(conn);
}
BENCHMARK(BM_PlainLibpqInsertReturning)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const TBenchCluster cluster;
  gDatabase = std::make_unique<TTestDatabase>("bench");
  benchmark::RunSpecifiedBenchmarks();
  gDatabase.reset();
  benchmark::Shutdown();
  return 0;
}
