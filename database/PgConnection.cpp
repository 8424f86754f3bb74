// The PostgreSQL client over libpq. Texts travel as Windows-1252 (the
// connection's client_encoding) and parameters are sent as text in the form
// the server gave them, so read values bind back exactly.
#include <libpq-fe.h>

#include <cstdlib>

#include "DbConnection.h"
#include "SqlText.h"

namespace {

// Type identifiers of the server's built-in types.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kVarchar = 1043,
              kBpchar = 1042;

// Connects to a PostgreSQL server, runs statements and copies each result out of libpq's memory
// into a TDbResult. Run is the centre: it sends the parameters as text, turns a failure into
// EDatabaseError with its SQLSTATE, and has each cell converted according to its column's type.
// The insert that returns a key and the commit are both built on it. Open must succeed before Run,
// and a connection marked lost refuses statements until it is opened again.
TFieldType TypeOf(Oid oid) {
  switch (oid) {
    case kBool: return TFieldType::Boolean;
    case kInt2:
    case kInt4:
    case kOid: return TFieldType::Integer;
    case kInt8: return TFieldType::LargeInt;
    case kFloat4:
    case kFloat8:
    // An exact numeric is typed as Float, but its digits survive in Text, which is what Run sends
    // when the value is bound again.
    case kNumeric: return TFieldType::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz: return TFieldType::DateTime;
    default: return TFieldType::String;
  }
}

// Fills the value by hand so that Text is the server's own text, with the typed member derived
// from it. The text is copied because libpq's pointer dies with the result.
TDbValue ReadValue(const PGresult* result, int row, int column, TFieldType type) {
  if (PQgetisnull(result, row, column)) return TDbValue::MakeNull(type);
  TDbValue value;
  value.Type = type;
  value.Null = false;
  value.Text.assign(PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)));
  switch (type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
      value.Int = std::strtoll(value.Text.c_str(), nullptr, 10);
      value.Float = static_cast<double>(value.Int);
      break;
    case TFieldType::Float:
      value.Float = std::strtod(value.Text.c_str(), nullptr);
      break;
    case TFieldType::DateTime: {
      // A time zone suffix of timestamptz is left out of the value; the text
      // keeps it for binding.
      std::string_view text = value.Text;
      // Position 19 lies just past "yyyy-mm-dd hh:nn:ss", so the hyphens of the date are not taken
      // for an offset. In "2024-03-05 14:30:00.25+01" the plus is found at 22 and the first 22
      // characters are parsed. A plain date is shorter than 19, finds nothing and stays whole.
      const std::size_t zone = text.find_first_of("+-", 19);
      if (zone != std::string_view::npos) text = text.substr(0, zone);
      // A text that is no calendar stamp, such as "infinity", gets the default stamp of 30
      // December 1899; Text still holds what the server sent.
      if (!ParseTimestamp(text, value.Stamp)) value.Stamp = TDbTimestamp{};
      break;
    }
    case TFieldType::Boolean:
      value.Int = value.Text == "t" ? 1 : 0;
      break;
    default:
      break;
  }
  return value;
}

class TPgConnection final : public TDbConnection {
 public:
  ~TPgConnection() override { Close(); }

  bool Open(const TConnectParams& params) override {
    Close();
    // Held in named variables because the arrays below store bare pointers, which must stay valid
    // until PQconnectdbParams has returned.
    const std::string port = params.Port > 0 ? std::to_string(params.Port) : std::string();
    const std::string timeout = std::to_string(params.ConnectTimeoutSeconds > 0 ? params.ConnectTimeoutSeconds : 15);
    std::vector<const char*> keys;
    std::vector<const char*> values;
    auto add = [&](const char* key, const std::string& value) {
      // An empty setting is left out altogether, so that libpq applies its own default for it.
      if (value.empty()) return;
      keys.push_back(key);
      values.push_back(value.c_str());
    };
    add("host", params.Host);
    add("port", port);
    add("dbname", params.Database);
    add("user", params.User);
    add("password", params.Password);
    add("sslmode", params.SslMode);
    add("connect_timeout", timeout);
    static const std::string encoding = "WIN1252";
    static const std::string options = "-c standard_conforming_strings=on";
    static const std::string application = "tava";
    add("client_encoding", encoding);
    add("options", options);
    add("application_name", application);
    // Never read passwords or services from files of the process's user.
    static const std::string none = "/dev/null";
    add("passfile", none);
    // libpq finds the end of both arrays by this null entry.
    keys.push_back(nullptr);
    values.push_back(nullptr);

    // The last argument 0 has the database name taken literally; otherwise a name containing "="
    // would be expanded as a connection string.
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    if (conn_ == nullptr) {
      error_ = "out of memory";
      return false;
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
      // A failed attempt still yields a connection object, which holds the message and has to be
      // released: the text is copied first, then Close frees it.
      error_ = Trimmed(PQerrorMessage(conn_));
      Close();
      return false;
    }
    // Server notices are no errors; they are not written anywhere.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Both settings were asked for above, but what counts is what the server reports. Texts are
    // exchanged as Windows-1252 and backslashes in literals must be ordinary characters, so a
    // session with other settings is closed.
    const char* scs = PQparameterStatus(conn_, "standard_conforming_strings");
    const char* encodingNow = PQparameterStatus(conn_, "client_encoding");
    if (scs == nullptr || std::string(scs) != "on" || encodingNow == nullptr || std::string(encodingNow) != "WIN1252") {
      error_ = "the server does not use client_encoding WIN1252 with standard_conforming_strings on";
      Close();
      return false;
    }
    lost_ = false;
    error_.clear();
    return true;
  }

  void Close() override {
    if (conn_ != nullptr) {
      PQfinish(conn_);
      conn_ = nullptr;
    }
  }

  // PQstatus gives the state libpq last saw and sends nothing to the server.
  bool Connected() const override { return conn_ != nullptr && !lost_ && PQstatus(conn_) == CONNECTION_OK; }
  bool ConnectionLost() const override { return lost_; }
  TSqlDialect Dialect() const override { return TSqlDialect::PostgreSQL; }
  // The index goes into the marker unchanged, so it must count from 1, as PostgreSQL's "$1" does.
  std::string ParameterMarker(std::size_t index) const override { return "$" + std::to_string(index); }
  std::string LastError() const override { return error_; }

  TDbResult Run(const std::string& sql, const std::vector<TDbValue>& params) override {
    if (conn_ == nullptr) Fail("not connected");
    if (lost_) Fail("the connection to the server was lost");
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    values.reserve(params.size());
    for (const TDbValue& value : params) {
      if (!value.Null && value.Text.find('\0') != std::string::npos) {
        Fail("A text value with a NUL character cannot be sent to the server");
      }
      // A null pointer is how libpq is told NULL; an empty text is a pointer to "". The pointers
      // refer to the caller's values, which outlive the call.
      values.push_back(value.Null ? nullptr : value.Text.c_str());
      lengths.push_back(value.Null ? 0 : static_cast<int>(value.Text.size()));
      formats.push_back(0);
    }
    // Parameter types are left to the server (type 0), which reads each text
    // as the type of the column or expression it meets.
    PGresult* result = PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                    lengths.data(), formats.data(), 0);
    // No result at all, as when memory runs out or the statement could not be sent, is treated as
    // a fatal error; the message then comes from the connection.
    const ExecStatusType status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      std::string message = result != nullptr ? Trimmed(PQresultErrorMessage(result)) : std::string();
      if (message.empty()) message = Trimmed(PQerrorMessage(conn_));
      const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
      // Copied to a string because the field belongs to the result, which is cleared before the
      // exception is thrown.
      const std::string sqlState = state != nullptr ? state : "";
      if (result != nullptr) PQclear(result);
      if (PQstatus(conn_) == CONNECTION_BAD) lost_ = true;
      Fail(message.empty() ? "statement failed" : message, sqlState);
    }

    TDbResult out;
    const int columns = PQnfields(result);
    out.Columns.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      TDbColumn column;
      column.Name = PQfname(result, c);
      const Oid oid = PQftype(result, c);
      column.Type = TypeOf(oid);
      const int modifier = PQfmod(result, c);
      // For these types the modifier is the declared width plus 4: varchar(40) reports 44, giving
      // Size 40. A column without a width reports -1 and keeps Size 0.
      if ((oid == kVarchar || oid == kBpchar) && modifier > 4) column.Size = modifier - 4;
      out.Columns.push_back(std::move(column));
    }
    const int rows = PQntuples(result);
    out.Rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      std::vector<TDbValue> row;
      row.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) row.push_back(ReadValue(result, r, c, out.Columns[static_cast<std::size_t>(c)].Type));
      out.Rows.push_back(std::move(row));
    }
    const char* affected = PQcmdTuples(result);
    // The count comes as text and is empty for statements that have none, such as "begin", which
    // gives 0. It is read before PQclear, as it lies inside the result.
    out.RowsAffected = (affected != nullptr && *affected != '\0') ? std::strtoll(affected, nullptr, 10) : 0;
    PQclear(result);
    error_.clear();
    return out;
  }

  TDbResult RunInsertReturningKey(const std::string& insertSql, const std::vector<TDbValue>& params,
                                  const std::string& keyColumn) override {
    return Run(InsertReturningKeySql(insertSql, keyColumn, false, false), params);
  }

  // The server answers COMMIT in a transaction that an error aborted with
  // ROLLBACK and no error: such a transaction is rolled back and the commit
  // fails, so that nothing is taken for stored that is not.
  void Commit() override {
    if (conn_ != nullptr && !lost_ && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
      // The rollback comes first because a successful Run clears error_; Fail then sets the
      // message that LastError must show.
      Run("rollback", {});
      Fail("the transaction was aborted by a failed statement and has been rolled back; nothing was stored");
    }
    Run("commit", {});
  }

 private:
  // libpq ends its messages with a newline, which is removed here; a null pointer gives an empty
  // string.
  static std::string Trimmed(const char* text) {
    std::string s = text != nullptr ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
  }

  [[noreturn]] void Fail(const std::string& message, const std::string& sqlState = {}) {
    error_ = message;
    throw EDatabaseError(message, sqlState);
  }

  // Owned by this object and released through Close; null means not open.
  PGconn* conn_ = nullptr;
  // Set when a statement fails on a broken connection. It survives Close, and a successful Open
  // clears it.
  bool lost_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<TDbConnection> CreatePgConnection() { return std::make_unique<TPgConnection>(); }
