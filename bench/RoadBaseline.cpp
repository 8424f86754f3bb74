// The baseline of the whole-road benchmark (wrk-road.sh): the statements one
// request of the road sends to the database, replayed with plain libpq on a
// fresh connection of their own, with the connection's time measured apart.
// The connection is made as the data module makes it (same parameters), and
// once more without the encryption probes libpq makes by default (sslmode
// and gssencmode "prefer"), which a server without TLS always refuses.
//
//   RoadBaseline HOST PORT DATABASE USER [ROUNDS]   (password in PGPASSWORD)
//
// Prints the medians in milliseconds: "connect", "connect-no-probes",
// "statements".
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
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

PGresult* Exec(PGconn* conn, const char* sql, const std::vector<const char*>& params = {}) {
  PGresult* result = PQexecParams(conn, sql, static_cast<int>(params.size()), nullptr, params.data(), nullptr,
                                  nullptr, 0);
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    std::fprintf(stderr, "RoadBaseline: %s: %s", sql, PQresultErrorMessage(result));
    std::exit(1);
  }
  return result;
}

// The road's statements for an internal message of an unknown action: the
// version row read and updated, the settings read, the database version.
void Statements(PGconn* conn) {
  PGresult* row = Exec(conn,
                       "select * from tbinitialisatie where upper(DVSECTIE) = 'KOPPELING ZAAK'  and "
                       "upper(DVITEM) = 'VERSIENUMMER'");
  if (PQntuples(row) == 1) {
    auto field = [&](const char* name) { return PQgetvalue(row, 0, PQfnumber(row, name)); };
    PQclear(Exec(conn,
                 "update tbinitialisatie set dddatum = $1 where dnkey = $2 and dvsectie = $3 and dvitem = $4 and "
                 "dvstring = $5 and d1logic is null and dfnumber1 is null and dfnumber2 is null and dddatum = $6 "
                 "and dvinfo = $7",
                 {field("dddatum"), field("dnkey"), field("dvsectie"), field("dvitem"), field("dvstring"),
                  field("dddatum"), field("dvinfo")}));
  }
  PQclear(row);
  PQclear(Exec(conn, "select * from tbinitialisatie where upper(DVSECTIE) = 'KOPPELING ZAAK'  and upper(DVITEM) = 'CHARSET'"));
  PQclear(Exec(conn,
               "select * from tbinitialisatie where upper(DVSECTIE) = 'KOPPELING ZAAK'  and upper(DVITEM) = 'METHODE' "
               "and D1LOGIC = 'T'"));
  PQclear(Exec(conn, "select databaseversie from VWADM_DATABASE_INFO"));
  PQclear(Exec(conn,
               "select * from tbinitialisatie where upper(DVSECTIE) = 'KOPPELING ZAAK'  and upper(DVITEM) = 'SAVEBERICHT'"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: RoadBaseline HOST PORT DATABASE USER [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 31;
  std::vector<double> connect, connectNoProbes, statements;
  // A first connection, not timed: it loads what a running server has loaded
  // long before (the crypto library's algorithms for the password exchange).
  PQfinish(Connect(argv[1], argv[2], argv[3], argv[4], true));
  for (int i = 0; i < rounds; ++i) {
    const Clock::time_point t0 = Clock::now();
    PGconn* conn = Connect(argv[1], argv[2], argv[3], argv[4], true);
    const Clock::time_point t1 = Clock::now();
    Statements(conn);
    const Clock::time_point t2 = Clock::now();
    PQfinish(conn);
    connect.push_back(Ms(t0, t1));
    statements.push_back(Ms(t1, t2));

    const Clock::time_point t3 = Clock::now();
    PQfinish(Connect(argv[1], argv[2], argv[3], argv[4], false));
    connectNoProbes.push_back(Ms(t3, Clock::now()));
  }
  std::printf("connect %.2f\nconnect-no-probes %.2f\nstatements %.2f\n", Median(connect), Median(connectNoProbes),
              Median(statements));
  return 0;
}
