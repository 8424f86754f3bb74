// Values, columns and results that travel between the database clients and
// the dataset layer, independent of the vendor.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DateTime.h"

// Raised by the database layer: a failed statement, a missing field, a value
// that cannot be converted. The text is the server's or the layer's message;
// SqlState the five-character SQLSTATE the server or the driver gave, empty
// for the layer's own errors.
class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message, std::string sqlState = {})
      : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
  const std::string& SqlState() const { return sqlState_; }

 private:
  std::string sqlState_;
};

// The error says that a table, view, column or function is not there, as in
// a database of an older schema (SQLSTATE 42P01, 42703, 42704, 42883; ODBC's
// 42S02 and 42S22). Every other error of a read is a failure, not an absence.
bool IsOntbrekendObject(const std::exception& fout);

// The log the database layer writes through: level, source and text, as the
// process log takes them. An empty sink writes nothing.
using TLogSink = std::function<void(int level, const std::string& source, const std::string& text)>;

enum class TFieldType { Unknown, String, Integer, LargeInt, Float, DateTime, Boolean };

const char* FieldTypeName(TFieldType type);

// A calendar time stamp as the server delivers it, with nanoseconds, so that a
// value read can be bound again without rounding.
struct TDbTimestamp {
  int Year = 1899;
  int Month = 12;
  int Day = 30;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  std::int32_t Nanosecond = 0;

  friend bool operator==(const TDbTimestamp&, const TDbTimestamp&) = default;
};

// True for a value on a calendar day from 1 January 1 to 31 December 9999,
// the days a date column holds.
bool DateTimeInRange(TDateTime value);
// The time stamp of a value in that range (a value outside it is held at the
// nearest end: check the range first where that matters).
TDbTimestamp TimestampFromDateTime(TDateTime value);
TDateTime DateTimeFromTimestamp(const TDbTimestamp& stamp);
// "yyyy-mm-dd hh:nn:ss.zzz"; more fraction digits only where the value has them.
std::string FormatTimestamp(const TDbTimestamp& stamp);
// Reads "yyyy-mm-dd[ hh:nn:ss[.fraction]]"; false for any other text.
bool ParseTimestamp(std::string_view text, TDbTimestamp& stamp);

// Shortest text that reads back as the same double ("." as decimal separator).
std::string FormatFloat(double value);

// One value of a row or of a parameter. Text always holds the value as text:
// for a value read from the server, the server's own text; Int, Float and
// Stamp hold the typed value where the type has one. Exact marks a decimal
// that the ODBC layer must send back as its text.
struct TDbValue {
  TFieldType Type = TFieldType::String;
  bool Null = true;
  std::string Text;
  std::int64_t Int = 0;
  double Float = 0.0;
  TDbTimestamp Stamp;
  bool Decimal = false;

  static TDbValue MakeNull(TFieldType type = TFieldType::String);
  static TDbValue FromString(std::string text);
  static TDbValue FromInteger(std::int64_t value);
  static TDbValue FromFloat(double value);
  // NULL for a value outside the years 1 to 9999: a date is never moved
  // into the range.
  static TDbValue FromDateTime(TDateTime value);
  static TDbValue FromTimestamp(const TDbTimestamp& stamp);
  static TDbValue FromBoolean(bool value);

  // Same nullness and, when not NULL, the same text.
  bool SameAs(const TDbValue& other) const { return Null == other.Null && (Null || Text == other.Text); }
};

struct TDbColumn {
  std::string Name;
  TFieldType Type = TFieldType::String;
  int Size = 0;          // characters of a text column with a width, else 0
  bool Required = false; // the column refuses NULL, as far as the client tells
};

struct TDbResult {
  std::vector<TDbColumn> Columns;
  std::vector<std::vector<TDbValue>> Rows;
  std::int64_t RowsAffected = 0;
};

// Which SQL the server speaks, for the few statements that differ by vendor.
enum class TSqlDialect { PostgreSQL, SqlServer, Oracle };

// What a client needs to open a connection. A PostgreSQL client uses Host,
// Port, Database, User, Password and SslMode; an ODBC client uses
// OdbcConnectionString, to which it adds the user name and password.
struct TConnectParams {
  std::string Host;
  int Port = 0;
  std::string Database;
  std::string User;
  std::string Password;
  std::string SslMode;               // empty: the client's default
  std::string OdbcConnectionString;  // "Driver={...};Server=...;..." without UID and PWD
  TSqlDialect Dialect = TSqlDialect::PostgreSQL;
  int ConnectTimeoutSeconds = 15;
};
