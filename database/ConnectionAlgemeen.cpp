/*
 * Opens the database connection of a web service from its settings. MaakConnectie turns the driver
 * code into a database type, fills a TSQLConnection for that type and opens it, first with the
 * user name as written and then, if that fails, with the deciphered one. A TSQLConnection keeps
 * text lines in Params beside an Endpoint for the client; Open takes only the user name and
 * password from the lines. The settings therefore have to be in place before Open, which makes a
 * PostgreSQL or an ODBC client to suit the type. Progress and failures go to the log sink the
 * caller passes.
 */
#include "ConnectionAlgemeen.h"

#include "Configuratie.h"
#include "Log.h"
#include "Rtl.h"
#include "SqlText.h"
#include "TextUtils.h"

namespace {

constexpr const char* kSource = "UConnectionAlgemeen";

const std::vector<std::string>& CommonParams() {
  static const std::vector<std::string> params = {"BlobSize=-1", "Oracle TransIsolation=ReadCommited",
                                                  "LongStrings=TRUE", "EnableBCD=FALSE"};
  return params;
}

// The driver's reason for a failed opening, fit for one log line: line
// breaks become blanks, and the password never stands in it, whatever the
// driver chose to echo.
std::string RedenVoorLog(std::string reden, const std::string& password) {
  // Line breaks go first, so that a reason ending in one loses it to Trim: "refused\r\n" becomes
  // "refused". An empty password is skipped, as there is nothing to mask.
  for (char& c : reden) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  if (!password.empty()) reden = ReplaceAll(reden, password, "***");
  reden = Trim(reden);
  return reden.empty() ? std::string("geen reden gegeven") : reden;
}

}  // namespace

bool IsOracle(TDatabaseType type) { return type == TDatabaseType::Oracle || type == TDatabaseType::OracleNet; }

// Open chooses the client by this test; a known type not named here goes to ODBC.
bool IsPostgreSQL(TDatabaseType type) {
  return type == TDatabaseType::PostgreSQL || type == TDatabaseType::PostgreSQLSsl;
}

void SchrijfLog(const TLogSink& log, int level, const std::string& text) {
  // An empty sink is allowed and means no logging.
  if (log) log(level, kSource, text);
}

void SchrijfLog(int level, const std::string& text) { SchrijfLog(ProcesLog(), level, text); }

const TLogSink& ProcesLog() {
  static const TLogSink sink = [](int level, const std::string& source, const std::string& text) {
    Log().Write(level, source, text);
  };
  return sink;
}

TConnectieGegevens ConnectieGegevens(const TWebService& webService) {
  TConnectieGegevens g;
  g.Driver = webService.Driver;
  g.Host = webService.Host;
  g.Port = webService.Port;
  g.Instance = webService.Instance;
  g.Database = webService.Database;
  g.UserAsWritten = webService.UserAsWritten;
  g.User = webService.User;
  g.Password = webService.Password;
  return g;
}

std::string OdbcConnectionStringValue(std::string_view value) {
  // A plain value passes bare; an empty one or one with a special character goes in braces with
  // each closing brace doubled, so that it cannot end the value early: a;b}c becomes {a;b}}c}. A
  // driver name must come without braces of its own, since {X} would become {{X}}}.
  if (!value.empty() && value.find_first_of(";{}= ") == std::string_view::npos) return std::string(value);
  std::string braced = "{";
  for (const char c : value) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

std::vector<std::string> DesignTimeParams() {
  // The last three lines are empty slots that SetParam fills in place. The PostgreSQL types keep
  // the list a connection starts with; Oracle and SQL Server replace it.
  return {"BlobSize=-1",   "DriverName=Oracle Net (Core Lab)", "ErrorResourceFile=", "LocaleCode=0000",
          "Oracle TransIsolation=ReadCommited", "RoleName=Normal", "LongStrings=True", "EnableBCD=False",
          "InternalName=", "UseQuoteChar=False", "FetchAll=False", "CharLength=0", "Charset=",
          "DataBase=",     "User_Name=",       "Password="};
}

TSQLConnection::TSQLConnection() : Params(DesignTimeParams()) {}

// The name is matched without regard to case, the first matching line wins, and the value is all
// that follows the first equals sign, so it may hold further ones. A missing name and an empty
// value both give an empty text.
std::string TSQLConnection::ParamValue(std::string_view name) const {
  for (const std::string& line : Params) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos && SameTextAscii(std::string_view(line).substr(0, equals), name)) {
      return line.substr(equals + 1);
    }
  }
  return {};
}

// Changes the same line ParamValue would read and keeps its place and the spelling of its name:
// setting "database" to x turns "DataBase=" into "DataBase=x". A name not yet there is added at
// the end.
void TSQLConnection::SetParam(std::string_view name, std::string_view value) {
  for (std::string& line : Params) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos && SameTextAscii(std::string_view(line).substr(0, equals), name)) {
      line = line.substr(0, equals + 1) + std::string(value);
      return;
    }
  }
  Params.push_back(std::string(name) + "=" + std::string(value));
}

bool TSQLConnection::Open() {
  // Drops an earlier client first, so the same object can be opened again, as OpenConnectie does
  // for its second try. A failed Open thus also ends the earlier connection.
  Close();
  TConnectParams params = Endpoint;
  params.User = ParamValue("User_Name");
  params.Password = ParamValue("Password");
  params.ConnectTimeoutSeconds = ConnectTimeoutSeconds;
  if (DatabaseType == TDatabaseType::Onbekend) {
    error_ = "no database type";
    return false;
  }
  client_ = IsPostgreSQL(DatabaseType) ? CreatePgConnection() : CreateOdbcConnection();
  if (client_->Open(params)) {
    error_.clear();
    return true;
  }
  // Keeps the reason before the client that holds it is destroyed; LastError returns this copy
  // from then on.
  error_ = client_->LastError();
  client_.reset();
  return false;
}

void TSQLConnection::Close() {
  if (client_) client_->Close();
  client_.reset();
}

bool TSQLConnection::Connected() const { return client_ && client_->Connected(); }

std::string TSQLConnection::LastError() const { return client_ ? client_->LastError() : error_; }

// The reference holds until Close or the next Open, both of which destroy the client.
TDbConnection& TSQLConnection::Client() {
  if (!client_) throw EDatabaseError("not connected");
  return *client_;
}

// Case does not matter, but blanks do: "pgs" is PostgreSQL, "PGS " is unknown. An unknown or empty
// code is no error here; ZetConnectieParameters refuses it.
TDatabaseType BepaalDatabaseType(std::string_view driverCode, const TLogSink& log) {
  SchrijfLog(log, 3, std::string(driverCode));
  const std::string code = UpperAscii(driverCode);
  if (code == "ORA" || code == "ORA TNS") return TDatabaseType::Oracle;
  if (code == "ORA NET") return TDatabaseType::OracleNet;
  if (code == "SQL" || code == "MSS") return TDatabaseType::SqlServer;
  if (code == "PGS") return TDatabaseType::PostgreSQL;
  if (code == "PGR") return TDatabaseType::PostgreSQLSsl;
  return TDatabaseType::Onbekend;
}

bool ZetConnectieParameters(TSQLConnection& connection, const TConnectieGegevens& g, TDatabaseType type,
                            const TOdbcDriverNames& drivers, const TLogSink& log) {
  const std::string port = std::to_string(g.Port);
  auto names = [&](const char* connectionName, const char* driverName, const char* func, const char* library,
                   const char* vendor) {
    connection.ConnectionName = connectionName;
    connection.DriverName = driverName;
    connection.GetDriverFunc = func;
    connection.LibraryName = library;
    connection.VendorLib = vendor;
  };
  // Replaces the whole list, so it has to come before the SetParam calls of its case, whose lines
  // would otherwise be lost.
  auto cleared = [&](std::vector<std::string> first) {
    connection.Params = std::move(first);
    for (const std::string& line : CommonParams()) connection.Params.push_back(line);
  };

  TConnectParams endpoint;
  endpoint.Host = g.Host;
  endpoint.Port = g.Port;
  endpoint.Database = g.Database;
  switch (type) {
    case TDatabaseType::Oracle:
      names("Oracle( Core Lab)", "Oracle( Core Lab)", "getSQLDriverORA", "dbexpoda.dll", "oci.dll");
      cleared({"DatabaseVendor=Oracle", "DriverName=Oracle (Core Lab)"});
      connection.Params.push_back("RowsetSize=350");
      connection.SetParam("DataBase", g.Database);
      endpoint.Dialect = TSqlDialect::Oracle;
      endpoint.OdbcConnectionString =
          "Driver=" + OdbcConnectionStringValue(drivers.Oracle) + ";DBQ=" + OdbcConnectionStringValue(g.Database) + ";";
      break;
    case TDatabaseType::OracleNet:
      names("Oracle NET (Core Lab)", "Oracle NET (Core Lab)", "getSQLDriverORANET", "dbexpoda.dll", "dbexpoda.DLL");
      cleared({"DriverName=Oracle NET (Core Lab)"});
      connection.SetParam("DataBase", g.Host + ":" + port + ":" + g.Database);
      endpoint.Dialect = TSqlDialect::Oracle;
      // host:port:SID as a full connect descriptor, without the client's name files.
      endpoint.OdbcConnectionString =
          "Driver=" + OdbcConnectionStringValue(drivers.Oracle) + ";DBQ=" +
          OdbcConnectionStringValue("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=" + g.Host + ")(PORT=" + port +
                                    "))(CONNECT_DATA=(SID=" + g.Database + ")))") +
          ";";
      break;
    case TDatabaseType::SqlServer: {
      names("SQLServerConnection", "SQLServer", "getSQLDriverSQLServer", "dbexpsda.dll", "sqloledb.dll");
      cleared({"DriverName=SQLServer)"});
      // Host db1 with instance s2 gives db1\s2; without an instance the host stands alone.
      const std::string server = g.Instance.empty() ? g.Host : g.Host + "\\" + g.Instance;
      connection.SetParam("DataBase", server + "/" + g.Database);
      endpoint.Dialect = TSqlDialect::SqlServer;
      endpoint.OdbcConnectionString = "Driver=" + OdbcConnectionStringValue(drivers.SqlServer) +
                                      ";Server=" + OdbcConnectionStringValue(server) +
                                      ";Database=" + OdbcConnectionStringValue(g.Database) + ";";
      break;
    }
    case TDatabaseType::PostgreSQL:
      names("PGEConnection", "PostgreSQL", "getSQLDriverPOSTGRESQL", "dbexppge.dll", "libpq.dll");
      connection.SetParam("DataBase", g.Host + ":" + port + "/" + g.Database);
      break;
    case TDatabaseType::PostgreSQLSsl:
      names("Devart PostgreSQL", "PostgreSQL", "getSQLDriverPostgreSQL", "dbexppgsql.dll", "not used");
      connection.SetParam("DataBase", g.Host + "/" + g.Database);
      connection.SetParam("SSLMode", "REQUIRE");
      connection.SetParam("Port", port);
      // This is the setting that reaches the client; the SSLMode line above stays in Params.
      endpoint.SslMode = "require";
      break;
    case TDatabaseType::Onbekend:
    default:
      SchrijfLog(log, 1, "Inifile niet goed gedefinieerd");
      // Returns with the connection untouched, so MaakConnectie stops before any opening is tried.
      return false;
  }
  connection.SetParam("User_Name", g.UserAsWritten);
  connection.SetParam("Password", g.Password);
  connection.DatabaseType = type;
  // Assigned as a whole, so nothing of an earlier type's endpoint, such as its ODBC string or
  // SslMode, remains.
  connection.Endpoint = endpoint;
  return true;
}

bool OpenConnectie(TSQLConnection& connection, const std::string& decipheredUserName, const TLogSink& log) {
  SchrijfLog(log, 1, "open connectie");
  if (!connection.Open()) {
    // Copied now because the second Open overwrites it.
    const std::string eerste = connection.LastError();
    // The deciphered name stays in Params whatever the outcome, so a later Open of this connection
    // starts with it.
    connection.SetParam("User_Name", decipheredUserName);
    if (!connection.Open()) {
      // Both attempts' reasons: either user name may be the one meant.
      const std::string password = connection.ParamValue("Password");
      std::string tekst = "fout met het maken van een connectie: " + RedenVoorLog(eerste, password);
      const std::string tweede = connection.LastError();
      if (tweede != eerste) {
        tekst += "; met de ontcijferde gebruikersnaam: " + RedenVoorLog(tweede, password);
      }
      SchrijfLog(log, 1, tekst);
    }
  }
  return connection.Connected();
}

bool MaakConnectie(TSQLConnection& connection, const TConnectieGegevens& gegevens, const TOdbcDriverNames& drivers,
                   const TLogSink& log) {
  const TDatabaseType type = BepaalDatabaseType(gegevens.Driver, log);
  SchrijfLog(log, 3, "maak connectie");
  if (!ZetConnectieParameters(connection, gegevens, type, drivers, log)) return false;
  return OpenConnectie(connection, gegevens.User, log);
}

bool MaakConnectie(TSQLConnection& connection, const TWebService& webService, const TOdbcDriverNames& drivers,
                   const TLogSink& log) {
  return MaakConnectie(connection, ConnectieGegevens(webService), drivers, log);
}
