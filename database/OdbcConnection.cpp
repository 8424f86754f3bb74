// The ODBC client over unixODBC, for the vendors reached through their ODBC
// drivers. Values read keep their native form (whole numbers, doubles, time
// stamps with their fraction, decimals as text) so that they bind back exactly.
#include <sql.h>
#include <sqlext.h>

#include <cstring>

#include "ConnectionAlgemeen.h"
#include "DbConnection.h"
#include "SqlText.h"

namespace {

// Opens one ODBC connection and runs statements on it, turning rows into TDbValue and driver
// diagnostics into EDatabaseError. Run and RunInsertReturningKey both go through Execute, which
// allocates a statement handle, lets Bind attach the parameters, executes, describes the columns
// and has Read fetch each cell. Open must have succeeded first, and each Open begins with Close.
// The flag lost_ is shared: a failing statement can set it, after which Execute refuses to run
// until a new Open succeeds. Transactions work by switching the connection's autocommit off and on
// again around SQLEndTran.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The diagnostic records of a handle, joined; sets lost when one of them says
// that the connection is gone (SQLSTATE class 08), and sqlState to the
// SQLSTATE of the first record.
std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, bool* lost, std::string* sqlState = nullptr) {
  std::string text;
  // Records count from 1, and the loop ends at the first number for which the driver has no
  // record, or after 19 of them. A handle without records gives an empty text, for which several
  // callers put in a message of their own.
  for (SQLSMALLINT record = 1; record < 20; ++record) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &native, message,
                                       static_cast<SQLSMALLINT>(sizeof message), &length);
    if (!Succeeded(rc)) break;
    if (lost != nullptr && state[0] == '0' && state[1] == '8') *lost = true;
    if (sqlState != nullptr && record == 1) *sqlState = reinterpret_cast<const char*>(state);
    if (!text.empty()) text += "; ";
    text += reinterpret_cast<const char*>(message);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Maps the driver's column type to the layer's type. Exact decimals share Float with the binary
// types, so the decimal flag is what later makes Read fetch them as text instead of as a rounded
// double.
TFieldType TypeOf(SQLSMALLINT sqlType, bool& decimal) {
  decimal = false;
  switch (sqlType) {
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_TINYINT: return TFieldType::Integer;
    case SQL_BIGINT: return TFieldType::LargeInt;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return TFieldType::Float;
    case SQL_DECIMAL:
    case SQL_NUMERIC: decimal = true; return TFieldType::Float;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: return TFieldType::DateTime;
    case SQL_BIT: return TFieldType::Boolean;
    // Types not named above, such as wide character and time-of-day columns, are fetched as text.
    default: return TFieldType::String;
  }
}

// Frees the statement on every way out of Execute, the exceptions thrown by Bind, Read and
// FailStatement included.
struct TStatementHandle {
  SQLHSTMT Handle = SQL_NULL_HSTMT;
  ~TStatementHandle() {
    if (Handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, Handle);
  }
};

// Buffers of the bound parameters, alive until the statement has run.
struct TBoundParameter {
  // SQL_NULL_DATA for a NULL and the length in bytes for a text. Numbers and time stamps that are
  // not NULL are bound without an indicator.
  SQLLEN Indicator = 0;
  SQLBIGINT Int = 0;
  SQLDOUBLE Float = 0;
  SQL_TIMESTAMP_STRUCT Stamp{};
  std::string Text;
};

class TOdbcConnection final : public TDbConnection {
 public:
  ~TOdbcConnection() override {
    // The connection handle has to go before the environment it was allocated from; ODBC refuses
    // to free an environment that still has connections.
    Close();
    if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  bool Open(const TConnectParams& params) override {
    Close();
    dialect_ = params.Dialect;
    // The environment outlives Close and is reused by a later Open; only the connection handle is
    // made anew.
    if (env_ == SQL_NULL_HENV) {
      if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
        error_ = "cannot set up ODBC";
        env_ = SQL_NULL_HENV;
        return false;
      }
      // The version must be declared before a connection handle is allocated, otherwise the driver
      // manager rejects that allocation as a sequence error.
      SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
      // No connection handle exists yet, so the reason is recorded on the environment.
      error_ = Diagnostics(SQL_HANDLE_ENV, env_, nullptr);
      dbc_ = SQL_NULL_HDBC;
      return false;
    }
    // Zero or a negative number of seconds becomes 15, since ODBC reads a timeout of 0 as waiting
    // without limit.
    const SQLULEN timeout = static_cast<SQLULEN>(params.ConnectTimeoutSeconds > 0 ? params.ConnectTimeoutSeconds : 15);
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);
    SQLSetConnectAttr(dbc_, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);

    std::string text = params.OdbcConnectionString;
    // The separator is added where it is missing, so that UID starts an attribute of its own:
    // "Server=x" becomes "Server=x;UID=...", while "Server=x;" is left as it is.
    if (!text.empty() && text.back() != ';') text += ';';
    text += "UID=" + OdbcConnectionStringValue(params.User) + ";PWD=" + OdbcConnectionStringValue(params.Password) + ";";
    SQLCHAR out[2048];
    SQLSMALLINT outLength = 0;
    // SQL_DRIVER_NOPROMPT keeps the driver from showing a dialog: incomplete connection data makes
    // the call fail instead. The driver writes the completed connection string to out, which is
    // why that buffer is cleared as well.
    const SQLRETURN rc =
        SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLSMALLINT>(text.size()),
                         out, static_cast<SQLSMALLINT>(sizeof out), &outLength, SQL_DRIVER_NOPROMPT);
    // The connection text holds the password: it is wiped, never kept.
    std::fill(text.begin(), text.end(), '\0');
    std::memset(out, 0, sizeof out);
    if (!Succeeded(rc)) {
      // The diagnostics belong to the handle and must be read before it is freed. No disconnect is
      // needed here, as the connection was never made.
      error_ = Diagnostics(SQL_HANDLE_DBC, dbc_, nullptr);
      if (error_.empty()) error_ = "the ODBC connection failed";
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
      dbc_ = SQL_NULL_HDBC;
      return false;
    }
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    open_ = true;
    lost_ = false;
    error_.clear();
    return true;
  }

  void Close() override {
    if (dbc_ != SQL_NULL_HDBC) {
      // A connected handle must be disconnected before it can be freed. The flag open_ tells the
      // two cases apart. Close leaves lost_ as it was, so ConnectionLost still answers after it.
      if (open_) SQLDisconnect(dbc_);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
      dbc_ = SQL_NULL_HDBC;
    }
    open_ = false;
  }

  // Answers from the flags alone, without asking the server; a connection that dropped while idle
  // is noticed at the next statement that fails.
  bool Connected() const override { return open_ && !lost_; }
  bool ConnectionLost() const override { return lost_; }
  TSqlDialect Dialect() const override { return dialect_; }

  // The driver's own transaction calls: committing each statement is
  // switched off for the transaction and on again when it ends.
  void BeginTransaction() override { ZetAutocommit(false); }
  void Commit() override { EindTransactie(SQL_COMMIT); }
  void Rollback() override { EindTransactie(SQL_ROLLBACK); }
  std::string ParameterMarker(std::size_t) const override { return "?"; }
  std::string LastError() const override { return error_; }

  TDbResult Run(const std::string& sql, const std::vector<TDbValue>& params) override {
    return Execute(sql, params, nullptr);
  }

  // SQL Server and the other non-Oracle dialects return the key as a result row of the insert
  // itself; Oracle writes it to an output parameter, from which a result of the same shape is
  // built. Callers can therefore read the key from the first row in both cases.
  TDbResult RunInsertReturningKey(const std::string& insertSql, const std::vector<TDbValue>& params,
                                  const std::string& keyColumn) override {
    const bool sqlServer = dialect_ == TSqlDialect::SqlServer;
    const bool oracle = dialect_ == TSqlDialect::Oracle;
    const std::string sql = InsertReturningKeySql(insertSql, keyColumn, sqlServer, oracle);
    if (!oracle) {
      TDbResult result = Execute(sql, params, nullptr);
      // The count is taken from the returned keys, because ODBC leaves it to the driver whether
      // SQLRowCount means anything for a statement that returns rows.
      result.RowsAffected = static_cast<std::int64_t>(result.Rows.size());
      return result;
    }
    // Oracle hands the key back in an output parameter after the others.
    SQLBIGINT key = 0;
    SQLLEN indicator = 0;
    // The driver writes to key and indicator while the statement executes, so both are locals that
    // outlive the call to Execute. The number is one past the ordinary parameters: with three
    // values the key is parameter 4.
    TDbResult result = Execute(sql, params, [&](SQLHSTMT statement, SQLUSMALLINT number) {
      return SQLBindParameter(statement, number, SQL_PARAM_OUTPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &key, 0,
                              &indicator);
    });
    TDbColumn column;
    column.Name = keyColumn;
    column.Type = TFieldType::LargeInt;
    result.Columns = {column};
    result.Rows.clear();
    // A NULL key leaves the result without rows, not with a row holding 0.
    if (indicator != SQL_NULL_DATA) result.Rows.push_back({TDbValue::FromInteger(key)});
    return result;
  }

 private:
  using TExtraBinder = std::function<SQLRETURN(SQLHSTMT, SQLUSMALLINT)>;

  // Keeps the message for LastError as well as throwing it, so both tell the same.
  [[noreturn]] void Fail(const std::string& message, const std::string& sqlState = {}) {
    error_ = message;
    throw EDatabaseError(message, sqlState);
  }

  // Must run while the statement handle is still alive, since the message and SQLSTATE are read
  // from it; the exception then unwinds Execute, which frees the handle. The fallback text serves
  // for a driver that leaves no record.
  [[noreturn]] void FailStatement(SQLHSTMT statement, const char* fallback) {
    std::string sqlState;
    std::string message = Diagnostics(SQL_HANDLE_STMT, statement, &lost_, &sqlState);
    if (message.empty()) message = fallback;
    // The driver knows when the server went away under the statement.
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (Succeeded(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE) {
      lost_ = true;
    }
    Fail(message, sqlState);
  }

  // Attaches one value to the parameter marker with this number, counted from 1. SQLBindParameter
  // stores addresses and the driver reads them at execution, so the value is first copied to
  // bound, which must neither move nor die before then.
  void Bind(SQLHSTMT statement, SQLUSMALLINT number, const TDbValue& value, TBoundParameter& bound) {
    SQLRETURN rc;
    if (value.Null) {
      // A NULL keeps the type of its value, so that the server accepts it
      // for a column of that type.
      bound.Indicator = SQL_NULL_DATA;
      SQLSMALLINT cType = SQL_C_CHAR;
      SQLSMALLINT sqlType = SQL_VARCHAR;
      SQLULEN size = 1;
      SQLSMALLINT digits = 0;
      if (value.Type == TFieldType::Integer || value.Type == TFieldType::LargeInt) {
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
      } else if (value.Type == TFieldType::Float) {
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
      } else if (value.Type == TFieldType::DateTime) {
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // A time stamp with nine fraction digits takes 29 characters: 19 for "yyyy-mm-dd
        // hh:mm:ss", one for the point and nine digits.
        size = 29;
        digits = 9;
      }
      rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, nullptr, 0,
                            &bound.Indicator);
    } else if ((value.Type == TFieldType::Integer || value.Type == TFieldType::LargeInt) && !value.Decimal) {
      bound.Int = value.Int;
      rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &bound.Int, 0, nullptr);
    } else if (value.Type == TFieldType::Float && !value.Decimal) {
      bound.Float = value.Float;
      rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &bound.Float, 0,
                            nullptr);
    } else if (value.Type == TFieldType::DateTime) {
      const TDbTimestamp& s = value.Stamp;
      bound.Stamp.year = static_cast<SQLSMALLINT>(s.Year);
      bound.Stamp.month = static_cast<SQLUSMALLINT>(s.Month);
      bound.Stamp.day = static_cast<SQLUSMALLINT>(s.Day);
      bound.Stamp.hour = static_cast<SQLUSMALLINT>(s.Hour);
      bound.Stamp.minute = static_cast<SQLUSMALLINT>(s.Minute);
      bound.Stamp.second = static_cast<SQLUSMALLINT>(s.Second);
      // ODBC counts the fraction in billionths of a second, the same unit as Nanosecond, so it is
      // copied without scaling here and in Read.
      bound.Stamp.fraction = static_cast<SQLUINTEGER>(s.Nanosecond);
      rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 29, 9,
                            &bound.Stamp, 0, nullptr);
    } else {
      // Takes strings, booleans and decimals, all sent by their Text. The NUL check comes before
      // anything is bound, so such a value stops the statement before it executes.
      if (value.Text.find('\0') != std::string::npos) {
        Fail("A text value with a NUL character cannot be sent to the server");
      }
      bound.Text = value.Text;
      bound.Indicator = static_cast<SQLLEN>(bound.Text.size());
      const bool decimal = value.Decimal;
      SQLSMALLINT scale = 0;
      if (decimal) {
        const std::size_t point = bound.Text.find('.');
        // The scale is the number of characters after the point: "12.50" has length 5 and its
        // point at index 2, giving 5 - 2 - 1 = 2. A decimal without a point has scale 0.
        if (point != std::string::npos) scale = static_cast<SQLSMALLINT>(bound.Text.size() - point - 1);
      }
      // An empty text is declared one character wide, because drivers may reject a column size of
      // 0. The indicator still says length 0, so an empty string arrives, not a NULL.
      const SQLULEN size = bound.Text.empty() ? 1 : bound.Text.size();
      rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, decimal ? SQL_NUMERIC : SQL_VARCHAR,
                            decimal ? 38 : size, scale, bound.Text.data(), static_cast<SQLLEN>(bound.Text.size()),
                            &bound.Indicator);
    }
    if (!Succeeded(rc)) FailStatement(statement, "cannot bind a parameter");
  }

  // Fetches one cell of the current row in the C type that suits the column. Execute calls it from
  // left to right, the order in which every driver supports SQLGetData. The NULL check comes
  // before the buffer is used, since the driver leaves the buffer unset for a NULL.
  TDbValue Read(SQLHSTMT statement, SQLUSMALLINT number, TFieldType type, bool decimal) {
    SQLLEN indicator = 0;
    SQLRETURN rc;
    if ((type == TFieldType::Integer || type == TFieldType::LargeInt)) {
      SQLBIGINT v = 0;
      rc = SQLGetData(statement, number, SQL_C_SBIGINT, &v, 0, &indicator);
      if (!Succeeded(rc)) FailStatement(statement, "cannot read a value");
      if (indicator == SQL_NULL_DATA) return TDbValue::MakeNull(type);
      TDbValue value = TDbValue::FromInteger(v);
      value.Type = type;
      return value;
    }
    if (type == TFieldType::Float && !decimal) {
      SQLDOUBLE v = 0;
      rc = SQLGetData(statement, number, SQL_C_DOUBLE, &v, 0, &indicator);
      if (!Succeeded(rc)) FailStatement(statement, "cannot read a value");
      if (indicator == SQL_NULL_DATA) return TDbValue::MakeNull(type);
      return TDbValue::FromFloat(v);
    }
    if (type == TFieldType::DateTime) {
      SQL_TIMESTAMP_STRUCT v{};
      rc = SQLGetData(statement, number, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &indicator);
      if (!Succeeded(rc)) FailStatement(statement, "cannot read a value");
      if (indicator == SQL_NULL_DATA) return TDbValue::MakeNull(type);
      TDbTimestamp stamp;
      stamp.Year = v.year;
      stamp.Month = v.month;
      stamp.Day = v.day;
      stamp.Hour = v.hour;
      stamp.Minute = v.minute;
      stamp.Second = v.second;
      stamp.Nanosecond = static_cast<std::int32_t>(v.fraction);
      return TDbValue::FromTimestamp(stamp);
    }
    // Text in pieces: the driver says how much is left.
    std::string text;
    char buffer[4096];
    for (;;) {
      rc = SQLGetData(statement, number, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
      if (rc == SQL_NO_DATA) break;
      if (!Succeeded(rc)) FailStatement(statement, "cannot read a value");
      if (indicator == SQL_NULL_DATA) return TDbValue::MakeNull(type);
      // A piece holds at most 4095 characters, as the driver ends each with a NUL. The indicator
      // gives what was left before the call: 10000 characters come as 4095, 4095 (5905 left) and
      // 1810, which fits and ends the loop. SQL_NO_TOTAL means that the rest is unknown, so the
      // buffer counts as full.
      if (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer)) {
        text.append(buffer, sizeof buffer - 1);
        continue;
      }
      text.append(buffer, static_cast<std::size_t>(indicator));
      break;
    }
    TDbValue value = TDbValue::FromString(std::move(text));
    value.Type = type;
    if (type == TFieldType::Float) {
      // Text stays the exact value that Bind sends back; Float is the nearest double, for
      // calculating.
      value.Decimal = true;
      value.Float = std::strtod(value.Text.c_str(), nullptr);
    } else if (type == TFieldType::Boolean) {
      value.Int = (value.Text == "1" || value.Text == "t" || value.Text == "T") ? 1 : 0;
    }
    return value;
  }

  // The one route by which statements reach the server. It throws on failure and otherwise returns
  // the complete result in memory. The extra binder, when given, adds one parameter after those in
  // params.
  TDbResult Execute(const std::string& sql, const std::vector<TDbValue>& params, const TExtraBinder& extra) {
    if (!open_) Fail("not connected");
    if (lost_) Fail("the connection to the server was lost");
    TStatementHandle statement;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &statement.Handle))) {
      statement.Handle = SQL_NULL_HSTMT;
      Fail(Diagnostics(SQL_HANDLE_DBC, dbc_, &lost_));
    }
    // Sized once, before binding starts: a vector that grew would move its elements and leave the
    // driver with addresses of freed memory.
    std::vector<TBoundParameter> bound(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      Bind(statement.Handle, static_cast<SQLUSMALLINT>(i + 1), params[i], bound[i]);
    }
    if (extra && !Succeeded(extra(statement.Handle, static_cast<SQLUSMALLINT>(params.size() + 1)))) {
      FailStatement(statement.Handle, "cannot bind a parameter");
    }
    std::string text = sql;
    const SQLRETURN rc =
        SQLExecDirect(statement.Handle, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    // SQL_NO_DATA is no error here: ODBC 3 returns it for an update or delete that matched no
    // rows.
    if (!Succeeded(rc) && rc != SQL_NO_DATA) FailStatement(statement.Handle, "statement failed");

    TDbResult out;
    SQLLEN affected = 0;
    // A driver that does not know the count reports -1, which leaves RowsAffected at 0.
    if (Succeeded(SQLRowCount(statement.Handle, &affected)) && affected > 0) out.RowsAffected = affected;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.Handle, &columns);
    std::vector<bool> decimals(static_cast<std::size_t>(columns), false);
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      SQLCHAR name[256] = {0};
      SQLSMALLINT nameLength = 0;
      SQLSMALLINT sqlType = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
      if (!Succeeded(SQLDescribeCol(statement.Handle, static_cast<SQLUSMALLINT>(c), name, sizeof name, &nameLength,
                                    &sqlType, &size, &digits, &nullable))) {
        FailStatement(statement.Handle, "cannot describe a column");
      }
      TDbColumn column;
      column.Name = reinterpret_cast<const char*>(name);
      bool decimal = false;
      column.Type = TypeOf(sqlType, decimal);
      decimals[static_cast<std::size_t>(c - 1)] = decimal;
      // A varchar(50) gets Size 50. Long text types report 0 or a very large width, and those keep
      // Size 0, meaning no width.
      if ((sqlType == SQL_VARCHAR || sqlType == SQL_CHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_WCHAR) &&
          size > 0 && size < 8000) {
        column.Size = static_cast<int>(size);
      }
      // A column the server fills itself (an identity key) is not required
      // of a new row.
      SQLLEN autoUnique = SQL_FALSE;
      SQLColAttribute(statement.Handle, static_cast<SQLUSMALLINT>(c), SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr,
                      &autoUnique);
      column.Required = nullable == SQL_NO_NULLS && autoUnique != SQL_TRUE;
      out.Columns.push_back(std::move(column));
    }
    // Fetching from a statement without a result set, such as an update, is a cursor error in
    // ODBC, hence the test.
    if (columns > 0) {
      for (;;) {
        const SQLRETURN fetched = SQLFetch(statement.Handle);
        if (fetched == SQL_NO_DATA) break;
        if (!Succeeded(fetched)) FailStatement(statement.Handle, "cannot fetch a row");
        std::vector<TDbValue> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
          const auto index = static_cast<std::size_t>(c - 1);
          row.push_back(Read(statement.Handle, static_cast<SQLUSMALLINT>(c), out.Columns[index].Type, decimals[index]));
        }
        out.Rows.push_back(std::move(row));
      }
    }
    error_.clear();
    return out;
  }

  void ZetAutocommit(bool aan) {
    if (dbc_ == SQL_NULL_HDBC) throw EDatabaseError("No database connection");
    const SQLRETURN rc = SQLSetConnectAttr(
        dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(aan ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    if (!Succeeded(rc)) Fail(SQL_HANDLE_DBC, dbc_);
  }

  // Ends the transaction before autocommit goes back on, for switching it on commits whatever is
  // still open: the other way round, a rollback would store the changes. When SQLEndTran fails the
  // exception comes first, and the connection stays in manual commit mode.
  void EindTransactie(SQLSMALLINT soort) {
    if (dbc_ == SQL_NULL_HDBC) throw EDatabaseError("No database connection");
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, soort);
    if (!Succeeded(rc)) Fail(SQL_HANDLE_DBC, dbc_);
    ZetAutocommit(true);
  }

  // For the transaction calls, whose diagnostics sit on the connection handle instead of on a
  // statement.
  [[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle) {
    error_ = Diagnostics(type, handle, nullptr);
    if (error_.empty()) error_ = "the ODBC transaction call failed";
    throw EDatabaseError(error_);
  }

  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool open_ = false;
  // Set by failed statements and cleared only by an Open that succeeds.
  bool lost_ = false;
  TSqlDialect dialect_ = TSqlDialect::SqlServer;
  std::string error_;
};

}  // namespace

std::unique_ptr<TDbConnection> CreateOdbcConnection() { return std::make_unique<TOdbcConnection>(); }
