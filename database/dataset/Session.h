// What the datasets of one data module share: the connection and its vendor,
// the log, statements with named parameters, and the keys of the data
// module's own inserts.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ConnectionAlgemeen.h"
#include "DbConnection.h"
#include "DbTypes.h"
#include "dataset/Params.h"

// What the datasets of one data module share: the connection, its vendor,
// the log, and the keys of this data module's own inserts.
class TDbSession {
 public:
  TDbSession() = default;
  TDbSession(TDbConnection* connection, TDatabaseType type, TLogSink log = {})
      : connection_(connection), type_(type), log_(std::move(log)) {}

  void Attach(TDbConnection* connection, TDatabaseType type) {
    connection_ = connection;
    type_ = type;
    keyColumns_.clear();
  }
  bool HasConnection() const { return connection_ != nullptr; }
  // Raises EDatabaseError when there is none.
  TDbConnection& Connection() const;
  TDatabaseType DatabaseType() const { return type_; }
  const TLogSink& Log() const { return log_; }
  void SetLog(TLogSink log) { log_ = std::move(log); }

  // Runs a statement whose ":name" parameters take their values from params.
  // An INSERT into a table with a DNKEY column returns the new key, which is
  // remembered for the table. Raises EDatabaseError on failure.
  TDbResult Execute(const std::string& sql, const TParams& params);
  // Runs an INSERT with positional values and remembers the new key of a
  // table with a DNKEY column (0 when the insert failed).
  TDbResult ExecuteInsert(const std::string& table, const std::string& sql, const std::vector<TDbValue>& values);

  // The key of this data module's last insert into the table: 0 after a
  // failed insert; none when it inserted nothing there.
  std::optional<int> LastInsertKey(std::string_view table) const;
  void RememberInsertKey(std::string_view table, int key);

  // Whether the table has a column of that name (asked once per table).
  bool TableHasColumn(const std::string& table, std::string_view column);

 private:
  TDbConnection* connection_ = nullptr;
  TDatabaseType type_ = TDatabaseType::Onbekend;
  TLogSink log_;
  std::map<std::string, int> lastKeys_;
  std::map<std::string, std::vector<std::string>> keyColumns_;
};
