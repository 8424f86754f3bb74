// Driver codes, the connection parameters of each vendor, and opening the
// connection with the user-name retry against the test cluster.
#include "ConnectionAlgemeen.h"

#include <gtest/gtest.h>

#include <chrono>

#include "TestDatabase.h"

namespace {

// Codes match as a whole and without trimming: "ORA NET" is found in capitals, while "Oracle" and
// " Ora" come out as Onbekend although they contain "Ora". The lookup also logs the code it was
// given at level 3, for unknown codes too.
TEST(BepaalDatabaseType, MapsDriverCodesWithoutRegardToCase) {
  const struct {
    const char* code;
    TDatabaseType type;
  } cases[] = {
      {"Ora", TDatabaseType::Oracle},          {"ora", TDatabaseType::Oracle},
      {"Ora TNS", TDatabaseType::Oracle},      {"ORA NET", TDatabaseType::OracleNet},
      {"sql", TDatabaseType::SqlServer},       {"MSS", TDatabaseType::SqlServer},
      {"PGS", TDatabaseType::PostgreSQL},      {"pgr", TDatabaseType::PostgreSQLSsl},
      {"Oracle", TDatabaseType::Onbekend},     {" Ora", TDatabaseType::Onbekend},
      {"", TDatabaseType::Onbekend},
  };
  for (const auto& c : cases) {
    TLogLines log;
    EXPECT_EQ(BepaalDatabaseType(c.code, log.Sink()), c.type) << c.code;
    EXPECT_TRUE(log.Has(3, "UConnectionAlgemeen", c.code)) << c.code;
  }
}

// UserAsWritten and User differ on purpose, so that the parameter checks show which of the two is
// filled in. The password holds ';' and '}', characters with a meaning in an ODBC connection
// string, and must still arrive in Params unchanged.
TConnectieGegevens Sample() {
  TConnectieGegevens g;
  g.Host = "dbhost";
  g.Port = 1521;
  g.Database = "APPDB";
  g.UserAsWritten = "A1B2C3";
  g.User = "appuser";
  g.Password = "p;w}d";
  return g;
}

TEST(ZetConnectieParameters, ComposesEachVendor) {
  const TConnectieGegevens g = Sample();
  // These four entries stand between the vendor's own first entries and the connection data.
  // Params is compared as a whole list, so a change of order fails the test just as a missing
  // entry does.
  const std::vector<std::string> common = {"BlobSize=-1", "Oracle TransIsolation=ReadCommited", "LongStrings=TRUE",
                                           "EnableBCD=FALSE"};
  // Both lists are taken by value, so "first" can be extended and returned without touching the
  // caller's data. For Oracle this gives 2 + 4 + 4 = 10 entries.
  auto with = [&](std::vector<std::string> first, std::vector<std::string> last) {
    first.insert(first.end(), common.begin(), common.end());
    first.insert(first.end(), last.begin(), last.end());
    return first;
  };
  TOdbcDriverNames drivers;
  drivers.Oracle = "Ora ODBC";
  drivers.SqlServer = "MS ODBC";

  TSQLConnection oracle;
  ASSERT_TRUE(ZetConnectieParameters(oracle, g, TDatabaseType::Oracle, drivers));
  EXPECT_EQ(oracle.ConnectionName, "Oracle( Core Lab)");
  EXPECT_EQ(oracle.VendorLib, "oci.dll");
  EXPECT_EQ(oracle.Params, with({"DatabaseVendor=Oracle", "DriverName=Oracle (Core Lab)"},
                                {"RowsetSize=350", "DataBase=APPDB", "User_Name=A1B2C3", "Password=p;w}d"}));
  // Oracle is addressed by database name alone; host and port appear in neither text. User and
  // password are left out of the ODBC string as well.
  EXPECT_EQ(oracle.Endpoint.OdbcConnectionString, "Driver={Ora ODBC};DBQ=APPDB;");

  TSQLConnection net;
  ASSERT_TRUE(ZetConnectieParameters(net, g, TDatabaseType::OracleNet, drivers));
  EXPECT_EQ(net.GetDriverFunc, "getSQLDriverORANET");
  EXPECT_EQ(net.VendorLib, "dbexpoda.DLL");
  // Here host, port and database are joined with colons into one value, in contrast to the plain
  // "APPDB" of the Oracle case above.
  EXPECT_EQ(net.Params, with({"DriverName=Oracle NET (Core Lab)"},
                             {"DataBase=dbhost:1521:APPDB", "User_Name=A1B2C3", "Password=p;w}d"}));
  // The driver differs from that of TDatabaseType::Oracle, but statements must still be written
  // for the same SQL dialect.
  EXPECT_EQ(net.Endpoint.Dialect, TSqlDialect::Oracle);

  TSQLConnection mss;
  ASSERT_TRUE(ZetConnectieParameters(mss, g, TDatabaseType::SqlServer, drivers));
  // Parameter names are looked up without regard to case: "database" here and "DataBase" further
  // down find the same entry.
  EXPECT_EQ(mss.ParamValue("database"), "dbhost/APPDB");
  EXPECT_EQ(mss.Params.front(), "DriverName=SQLServer)");
  EXPECT_EQ(mss.Endpoint.OdbcConnectionString, "Driver={MS ODBC};Server=dbhost;Database=APPDB;");
  TConnectieGegevens withInstance = g;
  withInstance.Instance = "SQLEXPRESS";
  // The same connection object is set up a second time, so the new values must replace those of
  // the first call. The instance goes between host and database, giving dbhost\SQLEXPRESS/APPDB,
  // and the ODBC text must carry it too.
  ASSERT_TRUE(ZetConnectieParameters(mss, withInstance, TDatabaseType::SqlServer, drivers));
  EXPECT_EQ(mss.ParamValue("DataBase"), "dbhost\\SQLEXPRESS/APPDB");
  EXPECT_EQ(mss.Endpoint.OdbcConnectionString, "Driver={MS ODBC};Server=dbhost\\SQLEXPRESS;Database=APPDB;");

  TSQLConnection pgs;
  ASSERT_TRUE(ZetConnectieParameters(pgs, g, TDatabaseType::PostgreSQL, drivers));
  EXPECT_EQ(pgs.ConnectionName, "PGEConnection");
  EXPECT_EQ(pgs.VendorLib, "libpq.dll");
  // PostgreSQL without SSL keeps the design-time list and replaces its last three entries. They
  // are addressed by position from the end, so this relies on DesignTimeParams ending with
  // database, user and password in that order.
  std::vector<std::string> design = DesignTimeParams();
  design[design.size() - 3] = "DataBase=dbhost:1521/APPDB";
  design[design.size() - 2] = "User_Name=A1B2C3";
  design[design.size() - 1] = "Password=p;w}d";
  EXPECT_EQ(pgs.Params, design);
  EXPECT_EQ(pgs.Endpoint.SslMode, "");

  TSQLConnection pgr;
  ASSERT_TRUE(ZetConnectieParameters(pgr, g, TDatabaseType::PostgreSQLSsl, drivers));
  EXPECT_EQ(pgr.VendorLib, "not used");
  // In the SSL variant the port has a parameter of its own and is left out of DataBase, whereas
  // the PGS case above writes dbhost:1521/APPDB.
  EXPECT_EQ(pgr.ParamValue("DataBase"), "dbhost/APPDB");
  EXPECT_EQ(pgr.ParamValue("SSLMode"), "REQUIRE");
  EXPECT_EQ(pgr.ParamValue("Port"), "1521");
  // The parameter holds REQUIRE in capitals, while the endpoint needs the lower-case spelling that
  // libpq knows for sslmode.
  EXPECT_EQ(pgr.Endpoint.SslMode, "require");
  EXPECT_EQ(pgr.Endpoint.Port, 1521);

  TLogLines log;
  TSQLConnection unknown;
  // An unknown type is reported through the return value and a level-1 line, so the caller must
  // test the result before opening the connection.
  EXPECT_FALSE(ZetConnectieParameters(unknown, g, TDatabaseType::Onbekend, drivers, log.Sink()));
  EXPECT_TRUE(log.Has(1, "UConnectionAlgemeen", "Inifile niet goed gedefinieerd"));
}

TEST(OdbcConnectionStringValue, BracesValuesThatWouldBreakTheText) {
  EXPECT_EQ(OdbcConnectionStringValue("plain"), "plain");
  // Without the braces the semicolon would end the value, and PWD=x would be read as a keyword of
  // its own.
  EXPECT_EQ(OdbcConnectionStringValue("a;PWD=x"), "{a;PWD=x}");
  // Inside braces a closing brace is doubled, otherwise it would end the value early: a}b becomes
  // {a}}b}.
  EXPECT_EQ(OdbcConnectionStringValue("a}b"), "{a}}b}");
  EXPECT_EQ(OdbcConnectionStringValue(""), "{}");
}

// Passing the class itself to the base gives this suite its own instantiation, so static members
// of the base are not shared with other suites.
class MaakConnectieTest : public TDatabaseSuite<MaakConnectieTest> {
 protected:
};

TEST_F(MaakConnectieTest, OpensWithTheUserAsWrittenOrElseTheDecipheredOne) {
  // The second pass writes a user name that differs from User, so the connection can succeed only
  // through the retry with g.User.
  for (const bool enciphered : {false, true}) {
    TConnectieGegevens g = Database().Gegevens();
    if (enciphered) g.UserAsWritten = "9F3A0C77";
    TLogLines log;
    TSQLConnection connection;
    ASSERT_TRUE(MaakConnectie(connection, g, {}, log.Sink())) << connection.LastError();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.DatabaseType, TDatabaseType::PostgreSQL);
    // Connected() would be true for either name. Asking the server who is logged in proves which
    // one was accepted.
    EXPECT_EQ(connection.Client().Run("select current_user", {}).Rows[0][0].Text, g.User);
    EXPECT_TRUE(log.Has(3, "UConnectionAlgemeen", "PGS"));
    EXPECT_TRUE(log.Has(3, "UConnectionAlgemeen", "maak connectie"));
    EXPECT_TRUE(log.Has(1, "UConnectionAlgemeen", "open connectie"));
    // A refused first attempt followed by a successful retry must not leave an error line in the
    // log.
    EXPECT_FALSE(log.Has(1, "UConnectionAlgemeen", "fout met het maken van een connectie"));
  }
}

TEST_F(MaakConnectieTest, FailsCleanlyOnBadPasswordUnknownDriverOrNoServer) {
  // A password a driver might echo, so that the check for it is seen.
  constexpr std::string_view Password = "Geheim-Wachtwoord-7741";
  TConnectieGegevens wrongPassword = Database().Gegevens();
  wrongPassword.Password = std::string(Password);
  // The server names the user in its reason: here that is the password too.
  TConnectieGegevens echoed = wrongPassword;
  // User and password are the same text here, so a server message that names the user would reveal
  // the password unless it is masked as "***".
  echoed.UserAsWritten = echoed.User = std::string(Password);
  TConnectieGegevens unknownDriver = Database().Gegevens();
  unknownDriver.Driver = "Oracle";
  TConnectieGegevens noServer = Database().Gegevens();
  noServer.Port = 1;  // nothing listens there
  // Both user names tried, each refused for a reason of its own.
  TConnectieGegevens twoUsers = wrongPassword;
  twoUsers.UserAsWritten = "geschreven_gebruiker";
  twoUsers.User = "ontcijferde_gebruiker";
  // The level-1 line that says what failed and the server's own reason (or
  // reasons) in it.
  const struct {
    const char* what;
    TConnectieGegevens g;
    std::string_view line;
    std::string_view reason;
    // The default lets the other rows leave this field out; an empty value skips the check for a
    // second reason below.
    std::string_view secondReason = {};
  } cases[] = {
      {"user as written and deciphered differ", twoUsers, "fout met het maken van een connectie: ",
       "for user \"geschreven_gebruiker\"", "; met de ontcijferde gebruikersnaam: "},
      {"wrong password", wrongPassword, "fout met het maken van een connectie: ", "password authentication failed"},
      {"the password in the reason", echoed, "fout met het maken van een connectie: ", "for user \"***\""},
      {"unknown driver", unknownDriver, "Inifile niet goed gedefinieerd", ""},
      {"server down", noServer, "fout met het maken van een connectie: ", "refused"},
  };
  for (const auto& c : cases) {
    TLogLines log;
    TSQLConnection connection;
    EXPECT_FALSE(MaakConnectie(connection, c.g, {}, log.Sink())) << c.what;
    EXPECT_FALSE(connection.Connected()) << c.what;
    const TLogLines::TLine* line = log.Find(1, "UConnectionAlgemeen", c.line);
    // The test must stop here when the line is missing, because the next check dereferences the
    // pointer.
    ASSERT_NE(line, nullptr) << c.what;
    EXPECT_NE(line->Text.find(c.reason), std::string::npos) << c.what << ": " << line->Text;
    if (!c.secondReason.empty()) {
      // The search for the second user starts where the second reason begins, which proves the
      // order within the line. If that separator is absent, the search starts at npos and fails
      // too.
      const std::size_t second = line->Text.find(c.secondReason);
      EXPECT_NE(second, std::string::npos) << c.what << ": " << line->Text;
      EXPECT_NE(line->Text.find("for user \"ontcijferde_gebruiker\"", second), std::string::npos)
          << c.what << ": " << line->Text;
    }
    // The check covers the log at all levels, not just the line found above. Line breaks are
    // refused because a server's reason may span several lines, and one log entry must stay one
    // line.
    for (const TLogLines::TLine& l : log.Lines) {
      EXPECT_EQ(l.Text.find(Password), std::string::npos) << c.what << ": " << l.Text;
      EXPECT_EQ(l.Text.find_first_of("\r\n"), std::string::npos) << c.what << ": " << l.Text;
    }
  }
}

TEST_F(MaakConnectieTest, ServerThatNeverAnswersIsGivenUpAfterTheTimeOut) {
  const TSilentServer server;
  TConnectieGegevens silent = Database().Gegevens();
  silent.Port = server.Port();
  TSQLConnection connection;
  // The limit counts per attempt, and MaakConnectie makes two when the first fails, so about four
  // seconds are expected.
  connection.ConnectTimeoutSeconds = 2;
  // The steady clock is used because a change of the system time during the wait would distort the
  // measurement.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(MaakConnectie(connection, silent));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  // Two attempts of two seconds each, with room for a slow machine; no hang.
  EXPECT_LT(seconds.count(), 20);
}

}  // namespace
