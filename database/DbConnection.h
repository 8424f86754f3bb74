// The vendor-neutral database connection: open with parameters and a bounded
// connect time, run statements with bound parameters, read typed rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DbTypes.h"

class TDbConnection {
 public:
  virtual ~TDbConnection() = default;

  // Opens the connection; false on failure, with the reason in LastError().
  // Never asks for anything and never waits longer than the connect time-out.
  virtual bool Open(const TConnectParams& params) = 0;
  virtual void Close() = 0;
  // Open and not known to be dropped.
  virtual bool Connected() const = 0;
  // The connection broke under a statement (server gone, connection killed).
  virtual bool ConnectionLost() const = 0;

  virtual TSqlDialect Dialect() const = 0;
  // Text of the n-th parameter marker (1-based) in a statement.
  virtual std::string ParameterMarker(std::size_t index) const = 0;

  // Runs one statement with its parameters, in order of their markers.
  // Raises EDatabaseError with the server's text on failure.
  virtual TDbResult Run(const std::string& sql, const std::vector<TDbValue>& params) = 0;

  // Runs an INSERT so that it returns the keys the server gave the new rows
  // in keyColumn: one row per inserted row, the key in its first column.
  // Raises EDatabaseError on failure.
  virtual TDbResult RunInsertReturningKey(const std::string& insertSql, const std::vector<TDbValue>& params,
                                          const std::string& keyColumn) = 0;

  // The server's or client's text of the last failure.
  virtual std::string LastError() const = 0;

  // A transaction: from BeginTransaction on, statements are not committed one
  // by one; Commit or Rollback ends it. Each raises EDatabaseError on failure;
  // a Commit also when the server had already aborted the transaction and
  // the client can tell (libpq: it is then rolled back, nothing stored).
  // By default the statements of the SQL standard; a client with its own
  // transaction calls overrides them.
  virtual void BeginTransaction() { Run("begin", {}); }
  virtual void Commit() { Run("commit", {}); }
  virtual void Rollback() { Run("rollback", {}); }
};

// A connection for libpq (PostgreSQL) or unixODBC (other vendors).
std::unique_ptr<TDbConnection> CreatePgConnection();
std::unique_ptr<TDbConnection> CreateOdbcConnection();
