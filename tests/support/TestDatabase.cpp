#include "TestDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

std::map<std::string, std::string> ReadState() {
  const char* fromEnvironment = std::getenv("TAVA_PG_STATE");
  const std::string path = fromEnvironment != nullptr ? fromEnvironment : TAVA_PG_STATE_FILE;
  std::ifstream in(path);
  if (!in) {
    throw std::runtime_error("no test database cluster: " + path +
                             " is missing (run the tests through ctest, which starts the cluster)");
  }
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

std::unique_ptr<TDbConnection> ConnectTo(const TConnectParams& params) {
  auto connection = CreatePgConnection();
  if (!connection->Open(params)) throw std::runtime_error("cannot reach the test cluster: " + connection->LastError());
  return connection;
}

TConnectParams ParamsFor(const std::string& database, bool tcp) {
  const TTestCluster& cluster = TTestCluster::Get();
  TConnectParams params;
  params.Host = tcp ? cluster.Host : cluster.SocketDir;
  params.Port = cluster.Port;
  params.Database = database;
  params.User = cluster.User;
  params.Password = cluster.Password;
  params.ConnectTimeoutSeconds = 5;
  return params;
}

}  // namespace

const TTestCluster& TTestCluster::Get() {
  static const TTestCluster cluster = [] {
    const auto state = ReadState();
    TTestCluster c;
    c.SocketDir = state.at("TAVA_PG_SOCKET_DIR");
    c.Host = state.at("TAVA_PG_HOST");
    c.Port = std::stoi(state.at("TAVA_PG_PORT"));
    c.User = state.at("TAVA_PG_USER");
    c.Password = state.at("TAVA_PG_PASSWORD");
    c.Template = state.at("TAVA_PG_TEMPLATE");
    return c;
  }();
  return cluster;
}

TTestDatabase::TTestDatabase(std::string_view label) {
  static std::atomic<int> counter{0};
  std::string clean;
  for (const char c : label) clean += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  name_ = "t_" + clean.substr(0, 30) + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  auto server = ConnectTo(ParamsFor("postgres", false));
  server->Run("drop database if exists " + name_, {});
  server->Run("create database " + name_ + " template " + TTestCluster::Get().Template, {});
  admin_ = ConnectTo(ParamsFor(name_, false));
}

TTestDatabase::~TTestDatabase() {
  try {
    admin_.reset();
    auto server = ConnectTo(ParamsFor("postgres", false));
    server->Run("drop database if exists " + name_ + " with (force)", {});
  } catch (const std::exception&) {
    // The cluster goes away with the fixture in any case.
  }
}

TConnectParams TTestDatabase::Params(bool tcp) const { return ParamsFor(name_, tcp); }

TWebService TTestDatabase::WebService() const {
  const TTestCluster& cluster = TTestCluster::Get();
  TWebService service;
  service.Omschrijving = "test";
  service.Driver = "PGS";
  service.Host = cluster.Host;
  service.Port = cluster.Port;
  service.Database = name_;
  service.UserAsWritten = cluster.User;
  service.User = cluster.User;
  service.Password = cluster.Password;
  return service;
}

TConnectieGegevens TTestDatabase::Gegevens() const { return ConnectieGegevens(WebService()); }

std::unique_ptr<TDbConnection> TTestDatabase::Connect() const { return ConnectTo(Params()); }

namespace {

// Writes odbcinst.ini with PostgreSQL's ANSI driver into a private folder and
// points unixODBC at it; nothing under /etc is touched.
const std::string& PrivateOdbcDriver() {
  static const std::string name = [] {
    const char* candidates[] = {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so", "/usr/lib/aarch64-linux-gnu/odbc/psqlodbca.so",
                                "/usr/lib/odbc/psqlodbca.so", "/usr/lib64/psqlodbca.so"};
    std::string driver;
    for (const char* candidate : candidates) {
      if (access(candidate, R_OK) == 0) {
        driver = candidate;
        break;
      }
    }
    if (driver.empty()) throw std::runtime_error("PostgreSQL's ODBC driver (odbc-postgresql) is not installed");
    char folder[] = "/tmp/tava-odbc.XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("cannot make a folder for odbcinst.ini");
    std::ofstream ini(std::string(folder) + "/odbcinst.ini");
    ini << "[TavaTestPostgreSQL]\nDescription=PostgreSQL ANSI for the tests\nDriver=" << driver << "\n";
    std::ofstream(std::string(folder) + "/odbc.ini");
    setenv("ODBCSYSINI", folder, 1);
    setenv("ODBCINI", (std::string(folder) + "/odbc.ini").c_str(), 1);
    return std::string("TavaTestPostgreSQL");
  }();
  return name;
}

}  // namespace

TConnectParams TTestDatabase::OdbcParams() const {
  const TTestCluster& cluster = TTestCluster::Get();
  TConnectParams params;
  params.Dialect = TSqlDialect::PostgreSQL;
  params.User = cluster.User;
  params.Password = cluster.Password;
  params.ConnectTimeoutSeconds = 5;
  params.OdbcConnectionString = "Driver={" + PrivateOdbcDriver() + "};Servername=" + cluster.Host +
                                ";Port=" + std::to_string(cluster.Port) + ";Database=" + name_ +
                                ";ConnSettings={set client_encoding to 'WIN1252'};";
  return params;
}

std::unique_ptr<TDbConnection> TTestDatabase::Connect(bool odbc) const {
  if (!odbc) return Connect();
  auto connection = CreateOdbcConnection();
  if (!connection->Open(OdbcParams())) throw std::runtime_error("ODBC connection failed: " + connection->LastError());
  return connection;
}

TDbResult TTestDatabase::Sql(const std::string& sql) const {
  if (!admin_->Connected()) const_cast<TTestDatabase*>(this)->admin_ = ConnectTo(Params());
  return admin_->Run(sql, {});
}

TRijen TTestDatabase::Waarden(const std::string& sql, const std::string& rijEinde) const {
  const TDbResult r = Sql(sql);
  TRijen rijen;
  rijen.RijEinde = rijEinde;
  for (const TDbColumn& kolom : r.Columns) rijen.Kolommen.push_back(kolom.Name);
  for (const auto& rij : r.Rows) {
    for (const TDbValue& v : rij) rijen.Tekst += (v.Null ? std::string("<null>") : v.Text) + "|";
    rijen.Tekst += rijEinde;
  }
  return rijen;
}

int TTestDatabase::Sleutel(const std::string& insert) const {
  return std::stoi(Sql(insert + " returning dnkey").Rows.at(0).at(0).Text);
}

std::unique_ptr<TFrmDataModule> VerbondenDataModule(const TTestDatabase& database) {
  auto dataModule = std::make_unique<TFrmDataModule>();
  dataModule->SetLog({});
  if (!dataModule->InitDatamodule(database.WebService())) throw std::runtime_error("no connection to the test database");
  return dataModule;
}
