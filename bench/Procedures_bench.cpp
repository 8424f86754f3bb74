// The procedure engine: the recalculation of a case's step path held in
// memory, for 20 and 2,000 steps, the same through a real database (load,
// walk, write), and the attachment of a procedure to a new case, with the
// statements it sends per attached item.
//
// Without TAVA_PG_STATE the program starts a throwaway cluster of its own
// with scripts/pg-start.sh and removes it at the end.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchCluster.h"
#include "DataModule.h"
#include "TestDatabase.h"
#include "ToepOp.h"
#include "Version.h"
#include "procedures/Procedures.h"

namespace {

std::unique_ptr<TTestDatabase> gDatabase;

// Passes every statement on to the data module's own connection and counts
// them.
class TTelVerbinding final : public TDbConnection {
 public:
  explicit TTelVerbinding(TDbConnection& echt) : echt_(echt) {}
  bool Open(const TConnectParams& params) override { return echt_.Open(params); }
  void Close() override { echt_.Close(); }
  bool Connected() const override { return echt_.Connected(); }
  bool ConnectionLost() const override { return echt_.ConnectionLost(); }
  TSqlDialect Dialect() const override { return echt_.Dialect(); }
  std::string ParameterMarker(std::size_t index) const override { return echt_.ParameterMarker(index); }
  TDbResult Run(const std::string& sql, const std::vector<TDbValue>& params) override {
    ++Aantal;
    return echt_.Run(sql, params);
  }
  TDbResult RunInsertReturningKey(const std::string& sql, const std::vector<TDbValue>& params,
                                  const std::string& keyColumn) override {
    ++Aantal;
    return echt_.RunInsertReturningKey(sql, params, keyColumn);
  }
  std::string LastError() const override { return echt_.LastError(); }

  std::int64_t Aantal = 0;

 private:
  TDbConnection& echt_;
};

// A data module on the benchmarks' database with a counted connection, in
// module 14, and the engine bound to it.
struct TOmgeving {
  TOmgeving() : toepOp(&versie) {
    if (!dm.InitDatamodule(gDatabase->WebService())) throw std::runtime_error("cannot connect");
    versie.Create(dm.ConLumo);
    teller = std::make_unique<TTelVerbinding>(dm.ConLumo.Client());
    dm.Session().Attach(teller.get(), dm.DatabaseType());
    toepOp.Module = 14;
    procedures.Initialiseer(dm, toepOp, versie);
    procedures.FKeyKolom = TToepOp::GeefKeyKolom(14, 0);
    procedures.FFatalePeriode = 56;
  }
  TFixedClock klok{EncodeDate(2024, 3, 1)};
  TFrmDataModule dm{klok};
  TVersion versie;
  TToepOp toepOp;
  std::unique_ptr<TTelVerbinding> teller;
  TObjProcedures procedures;
};

// A chain of steps 1 -> 2 -> ... -> n of 3 working days each; step 2 is the
// admissibility step.
TStappenPad Keten(int n) {
  std::vector<TStap> stappen;
  for (int i = 1; i <= n; ++i) {
    TStap s;
    s.Key = i;
    s.Procedure = 1;
    s.Volgnr = i;
    s.VoorwaardeJN = "N";
    if (i < n) s.VolgnrJa = s.VolgnrNee = i + 1;
    s.Termijnen = {{3, "Ar"}, {3, "Ar"}};
    s.VanafDeadlJa = s.VanafDeadlNee = "F";
    s.InGebruik = "T";
    s.DeadlineVast = "F";
    if (i == 1) s.Deadline = s.Afgehandeld = EncodeDate(2024, 3, 1);
    if (i == 2) {
      s.Ontvankelijkheid = "T";
      s.Afgehandeld = EncodeDate(2024, 3, 8);
    }
    stappen.push_back(s);
  }
  return TStappenPad(std::move(stappen));
}

void PerStap(benchmark::State& state, std::int64_t stappen) {
  state.counters["per_step"] = benchmark::Counter(
      static_cast<double>(stappen), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PathInMemory(benchmark::State& state) {
  TStappenPad pad = Keten(static_cast<int>(state.range(0)));
  std::int64_t schrijf = 0;
  const TStappenPad::TSchrijver schrijver = [&](const TStap&) { ++schrijf; };
  for (auto _ : state) {
    pad.MarkeerInGebruik(std::nullopt, schrijver);
    benchmark::DoNotOptimize(pad.HerberekenDeadlines(
        1, true, true, [] { return std::int64_t{0}; }, schrijver));
  }
  PerStap(state, state.range(0));
}
BENCHMARK(BM_PathInMemory)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_PathThroughDatabase(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string zaak = std::to_string(1000 + n);
  // The function runs more than once: start from no rows each time.
  gDatabase->Sql("delete from tbtermijnbewstappen where dnkeyomgvergunningen = " + zaak);
  gDatabase->Sql("delete from tbomgvergunning where dnkey = " + zaak);
  gDatabase->Sql("insert into tbomgvergunning (dnkey, ddaanvraag) values (" + zaak + ", '2024-03-01')");
  gDatabase->Sql(
      "insert into tbtermijnbewstappen (dnkeyomgvergunningen, dnkeyorgprocedure, dnvolgnr, "
      "dvvoorwaardejn, dnvolgnrja, dnvolgnrnee, dntermijnja, dveenheidja, dntermijnnee, dveenheidnee, "
      "dlvanafdeadlja, dlvanafdeadlnee, dlingebruik, dldeadlinevast, dlontvankelijkheid) "
      "select " +
      zaak + ", 1, g, 'N', nullif(g + 1, " + std::to_string(n + 1) + "), nullif(g + 1, " + std::to_string(n + 1) +
      "), 3, 'Ar', 3, 'Ar', 'F', 'F', 'T', 'F', "
      "case when g = 2 then 'T' else 'F' end from generate_series(1, " +
      std::to_string(n) + ") g");
  gDatabase->Sql(
      "update tbtermijnbewstappen set dddeadline = '2024-03-01', ddafgehandeld = '2024-03-01' "
      "where dnkeyomgvergunningen = " +
      zaak + " and dnvolgnr = 1");
  TOmgeving o;
  std::int64_t statements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    gDatabase->Sql("update tbtermijnbewstappen set dddeadline = null where dnkeyomgvergunningen = " + zaak +
                   " and dnvolgnr > 1");
    o.teller->Aantal = 0;
    state.ResumeTiming();
    o.procedures.HerberekenDeadlines(1000 + n, 1, true, false);
    statements = o.teller->Aantal;
  }
  PerStap(state, n);
  state.counters["statements"] = static_cast<double>(statements);
}
BENCHMARK(BM_PathThroughDatabase)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

// A procedure of n ordinary items in a chain of 5 days each, with a
// checklist of 5 items, attached to a new case in each round.
void BM_AttachProcedure(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string proc = std::to_string(900 + n);
  for (const char* tabel : {"tbprocedures where dnkey", "tbprocsoortverg where dnkeyprocedures",
                            "tbprocitems where dnkeyprocedures", "tbchecklistnaam where dnkey",
                            "tbkopproccheck where dnkeyprocedure", "tbchkitbeheer where dnkeychecklistnaam"}) {
    gDatabase->Sql(std::string("delete from ") + tabel + " = " + proc);
  }
  gDatabase->Sql("insert into tbprocedures (dnkey, dnvolgnr, dlauto, dvvantoepop) values (" + proc + ", 1, 'T', 'W')");
  gDatabase->Sql("insert into tbprocsoortverg (dnkeyprocedures, dnkeysoortomgverg) values (" + proc + ", " + proc +
                 ")");
  gDatabase->Sql(
      "insert into tbprocitems (dnkeyprocedures, dnvolgnr, dvvoorwaardejn, dnvolgnrja, dnvolgnrnee, "
      "dntermijnja, dveenheidja, dntermijnnee, dveenheidnee, dvomschrijving) select " +
      proc + ", g, 'N', nullif(g + 1, " + std::to_string(n + 1) + "), nullif(g + 1, " + std::to_string(n + 1) +
      "), 5, 'Da', 5, 'Da', 'stap ' || g from generate_series(1, " + std::to_string(n) + ") g");
  gDatabase->Sql("insert into tbchecklistnaam (dnkey, dvnaam) values (" + proc + ", 'lijst')");
  gDatabase->Sql("insert into tbkopproccheck (dnkeyprocedure, dnkeychecklistnaam) values (" + proc + ", " + proc + ")");
  gDatabase->Sql("insert into tbchkitbeheer (dnkeychecklistnaam, dvitem, dnvolgnritem) select " + proc +
                 ", 'punt ' || g, g from generate_series(1, 5) g");
  TOmgeving o;
  static int zaak = 100000;
  std::int64_t statements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++zaak;
    gDatabase->Sql("insert into tbomgvergunning (dnkey, ddaanvraag) values (" + std::to_string(zaak) +
                   ", '2024-03-01')");
    o.teller->Aantal = 0;
    state.ResumeTiming();
    o.procedures.VoegProceduresToe(zaak, 900 + n, 56, EncodeDate(2024, 3, 1), "");
    statements = o.teller->Aantal;
  }
  state.counters["statements"] = static_cast<double>(statements);
  state.counters["statements_per_item"] = static_cast<double>(statements) / (n + 5);
}
BENCHMARK(BM_AttachProcedure)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const TBenchCluster cluster;
  gDatabase = std::make_unique<TTestDatabase>("bench_procedures");
  benchmark::RunSpecifiedBenchmarks();
  gDatabase.reset();
  benchmark::Shutdown();
  return 0;
}
