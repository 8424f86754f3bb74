// The connection baseline of the road benchmarks (bench/served.sh): a
// connection made with plain libpq as the data module makes it (same
// parameters), and once more without the encryption probes libpq makes by
// default (sslmode and gssencmode "prefer"), which a server without TLS
// always refuses. The statements are replayed apart (ReplayStatements).
//
//   RoadBaseline HOST PORT DATABASE USER [ROUNDS]   (password in PGPASSWORD)
//
// Prints the medians in milliseconds: "connect", "connect-no-probes".
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

PGconn* Connect(const char* host, const char* port, const char* database, const char* user, bool probes) {
  const char* password = std::getenv("PGPASSWORD");
  std::vector<const char*> keys = {"host", "port", "dbname", "user", "password", "connect_timeout",
                                   "client_encoding", "options", "application_name", "passfile"};
  std::vector<const char*> values = {host, port, database, user, password == nullptr ? "" : password, "15",
                                     "WIN1252", "-c standard_conforming_strings=on", "tava", "/dev/null"};
  if (!probes) {
    keys.insert(keys.end(), {"sslmode", "gssencmode"});
    values.insert(values.end(), {"disable", "disable"});
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "RoadBaseline: %s", PQerrorMessage(conn));
    std::exit(1);
  }
  return conn;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: RoadBaseline HOST PORT DATABASE USER [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 31;
  std::vector<double> connect, connectNoProbes;
  // A first connection, not timed: it loads what a running server has loaded
  // long before (the crypto library's algorithms for the password exchange).
  PQfinish(Connect(argv[1], argv[2], argv[3], argv[4], true));
  for (int i = 0; i < rounds; ++i) {
    const Clock::time_point t0 = Clock::now();
    PGconn* conn = Connect(argv[1], argv[2], argv[3], argv[4], true);
    connect.push_back(Ms(t0, Clock::now()));
    PQfinish(conn);

    const Clock::time_point t3 = Clock::now();
    PQfinish(Connect(argv[1], argv[2], argv[3], argv[4], false));
    connectNoProbes.push_back(Ms(t3, Clock::now()));
  }
  std::printf("connect %.2f\nconnect-no-probes %.2f\n", Median(connect), Median(connectNoProbes));
  return 0;
}
