// Replays the statements of one request, as the database's statement log
// recorded them, with plain libpq on a fresh connection of its own: the
// baseline of the inbound road benchmark (bench/wrk-inbound.sh). Each round
// opens a connection of its own before the clock starts, as each request of
// the service does (so the server's caches of a new session are cold alike),
// then sends every statement in order, one round trip each; the median round
// is printed in milliseconds.
// Usage: ReplayStatements HOST PORT DATABASE USER PASSWORD FILE [ROUNDS]
// FILE: one statement per line, its parameters already written in.
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: %s HOST PORT DATABASE USER PASSWORD FILE [ROUNDS]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> statements;
  std::ifstream in(argv[6]);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) statements.push_back(line);
  }
  const int rounds = argc > 7 ? std::max(1, std::atoi(argv[7])) : 200;
  const char* keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
  const char* values[] = {argv[1], argv[2], argv[3], argv[4], argv[5], "WIN1252", nullptr};
  std::vector<double> times;
  int failed = 0;
  for (int r = 0; r < rounds; ++r) {
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
      std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(conn));
      PQfinish(conn);
      return 1;
    }
    const auto begin = std::chrono::steady_clock::now();
    for (const std::string& sql : statements) {
      PGresult* result = PQexec(conn, sql.c_str());
      const ExecStatusType status = PQresultStatus(result);
      if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) ++failed;
      PQclear(result);
    }
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    PQfinish(conn);
  }
  std::sort(times.begin(), times.end());
  std::printf("%.3f %zu %d\n", times[times.size() / 2], statements.size(), failed);
  return 0;
}
