// The database connection of a data module: which vendor a driver code
// selects, the connection parameters of each vendor, and the opening with the
// user-name retry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DbConnection.h"
#include "DbTypes.h"

struct TWebService;

enum class TDatabaseType : std::int8_t {
  Onbekend = -1,
  Oracle = 0,        // through the Oracle client
  OracleNet = 1,     // Oracle, direct
  SqlServer = 2,
  PostgreSQL = 3,
  PostgreSQLSsl = 4,  // PostgreSQL, TLS required
};

bool IsOracle(TDatabaseType type);
bool IsPostgreSQL(TDatabaseType type);

// The plain values of a configured web service that the connection needs.
struct TConnectieGegevens {
  std::string Driver;         // driver code
  std::string Host;
  int Port = 0;
  std::string Instance;
  std::string Database;
  std::string UserAsWritten;  // the user name as the configuration holds it
  std::string User;           // the deciphered user name
  std::string Password;       // the deciphered password
};

// Names under which the ODBC drivers of the vendors are registered
// (odbcinst.ini); settings of the host.
struct TOdbcDriverNames {
  std::string Oracle = "Oracle 21 ODBC driver";
  std::string SqlServer = "ODBC Driver 18 for SQL Server";
};

// The connection component of the data module: driver names and libraries of
// the original driver layer (kept as data), its parameter list of
// "Name=Value" lines, and the client that really connects.
class TSQLConnection {
 public:
  std::string ConnectionName;
  std::string DriverName;
  std::string GetDriverFunc;
  std::string LibraryName;
  std::string VendorLib;
  bool LoginPrompt = false;
  std::vector<std::string> Params;

  TDatabaseType DatabaseType = TDatabaseType::Onbekend;
  // Where the client connects; user name and password come from Params.
  TConnectParams Endpoint;
  int ConnectTimeoutSeconds = 15;

  TSQLConnection();

  // The value of a parameter line (name compared without regard to case), or "".
  std::string ParamValue(std::string_view name) const;
  // Sets a parameter line, appending it when there is none.
  void SetParam(std::string_view name, std::string_view value);

  // Opens a new client connection with the current parameters; false on
  // failure (the reason in LastError()).
  bool Open();
  void Close();
  bool Connected() const;
  std::string LastError() const;
  // The open client; raises EDatabaseError when not connected.
  TDbConnection& Client();

 private:
  std::unique_ptr<TDbConnection> client_;
  std::string error_;
};

// The connection values of a configured web service: the user name as
// written, the deciphered user name and the deciphered password.
TConnectieGegevens ConnectieGegevens(const TWebService& webService);

// The process log as a sink of the database layer: each line goes to Log().
const TLogSink& ProcesLog();

// The parameter list a connection component carries from its design; the
// PostgreSQL types keep it.
std::vector<std::string> DesignTimeParams();

// "Ora", "Ora TNS" -> Oracle; "Ora NET" -> OracleNet; "sql", "MSS" ->
// SqlServer; "PGS" -> PostgreSQL; "PGR" -> PostgreSQLSsl (any case);
// anything else Onbekend. Logs the driver code at level 3.
TDatabaseType BepaalDatabaseType(std::string_view driverCode, const TLogSink& log = ProcesLog());

// Sets the driver names, libraries and parameters of the type on the
// connection, and where its client connects. False (and a level-1 log line)
// for an unknown type.
bool ZetConnectieParameters(TSQLConnection& connection, const TConnectieGegevens& gegevens, TDatabaseType type,
                            const TOdbcDriverNames& drivers = {}, const TLogSink& log = ProcesLog());

// Opens the connection with the user name as set; when that fails, once more
// with the deciphered user name. The result is whether it is open. When both
// fail, the level-1 line "fout met het maken van een connectie: " carries the
// driver's reasons, on one line and without the password.
bool OpenConnectie(TSQLConnection& connection, const std::string& decipheredUserName,
                   const TLogSink& log = ProcesLog());

// Works out the type, sets the parameters and opens the connection.
bool MaakConnectie(TSQLConnection& connection, const TConnectieGegevens& gegevens,
                   const TOdbcDriverNames& drivers = {}, const TLogSink& log = ProcesLog());
// The same for a configured web service: the user name as written first, then
// the deciphered one; the password deciphered. Credentials are never logged.
bool MaakConnectie(TSQLConnection& connection, const TWebService& webService, const TOdbcDriverNames& drivers = {},
                   const TLogSink& log = ProcesLog());

// A log line of this unit, source "UConnectionAlgemeen".
void SchrijfLog(const TLogSink& log, int level, const std::string& text);
void SchrijfLog(int level, const std::string& text);

// A value for an ODBC connection string: braced when it holds ";", "{", "}",
// "=" or a blank, with "}" doubled inside.
std::string OdbcConnectionStringValue(std::string_view value);
