// Replays the statements of one request, as the database server logged them,
// with plain libpq on a fresh connection of its own: the floor that the
// service's own work on the same statements is measured against. Opening and
// closing the connection are not measured.
//
// Environment: TAVA_REPLAY_FILE (the statements, written by
// bench/replay-capture.py), TAVA_REPLAY_CONNINFO (a libpq connection string).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TStatement {
  std::string Sql;
  std::vector<std::optional<std::string>> Params;
};

// The file holds, per statement: "S <bytes>\n<sql>\n", "P <count>\n", then per
// parameter "N\n" (NULL) or "V <bytes>\n<value>\n".
std::vector<TStatement> ReadStatements(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<TStatement> statements;
  const auto readBlock = [&in](std::size_t size) {
    std::string text(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    in.get();  // the line end after the block
    return text;
  };
  std::string tag;
  while (in >> tag) {
    if (tag != "S") throw std::runtime_error("bad replay file");
    std::size_t size = 0;
    in >> size;
    in.get();
    TStatement statement{readBlock(size), {}};
    std::size_t count = 0;
    in >> tag >> count;
    in.get();
    for (std::size_t i = 0; i < count; ++i) {
      in >> tag;
      if (tag == "N") {
        in.get();
        statement.Params.emplace_back(std::nullopt);
      } else {
        in >> size;
        in.get();
        statement.Params.emplace_back(readBlock(size));
      }
    }
    statements.push_back(std::move(statement));
  }
  return statements;
}

void ReplayStatements(benchmark::State& state) {
  const char* file = std::getenv("TAVA_REPLAY_FILE");
  const char* conninfo = std::getenv("TAVA_REPLAY_CONNINFO");
  if (file == nullptr || conninfo == nullptr) {
    state.SkipWithError("set TAVA_REPLAY_FILE and TAVA_REPLAY_CONNINFO (bench/wrk-newcase.sh does)");
    return;
  }
  const std::vector<TStatement> statements = ReadStatements(file);
  std::vector<const char*> values;
  for (auto _ : state) {
    // A fresh connection for each replay, as each request has its own, so
    // that the server's caches start cold as they do for the service; its
    // opening is not measured.
    state.PauseTiming();
    PGconn* conn = PQconnectdb(conninfo);
    if (PQstatus(conn) != CONNECTION_OK) {
      state.SkipWithError(PQerrorMessage(conn));
      PQfinish(conn);
      break;
    }
    state.ResumeTiming();
    for (const TStatement& statement : statements) {
      values.clear();
      for (const auto& param : statement.Params) values.push_back(param ? param->c_str() : nullptr);
      PGresult* result = PQexecParams(conn, statement.Sql.c_str(), static_cast<int>(values.size()), nullptr,
                                      values.data(), nullptr, nullptr, 0);
      const ExecStatusType status = PQresultStatus(result);
      if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::cerr << "replay: " << PQresultErrorMessage(result) << "  in: " << statement.Sql << "\n";
      }
      PQclear(result);
    }
    state.PauseTiming();
    PQfinish(conn);
    state.ResumeTiming();
  }
  state.counters["statements"] = static_cast<double>(statements.size());
}
BENCHMARK(ReplayStatements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
