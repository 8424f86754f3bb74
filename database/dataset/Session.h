// What the datasets of one data module share: the connection and its vendor,
// the log, statements with named parameters, and the keys of the data
// module's own inserts.
#pragma once

#include <functional>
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
    inTransactie_ = false;
    savepoints_ = 0;
    GeefProcesSlotenVrij();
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

  // One transaction for the storing of one notification. While it is open,
  // a statement whose failure its caller swallows runs under a savepoint
  // (TSavepoint), so that the failure undoes that statement only and the
  // transaction goes on.
  void StartTransactie();
  void CommitTransactie();
  // Ends the transaction without its changes; never raises (a connection
  // that is gone has ended it on the server already).
  void RollbackTransactie() noexcept;
  bool InTransactie() const { return inTransactie_; }
  // Runs werk as one transaction: committed when it gives true, rolled back
  // when it gives false or raises (the exception passes on). The database's
  // text of a refused commit, after which nothing of werk stays; empty
  // otherwise.
  std::string InEenTransactie(const std::function<bool()>& werk);
  // A lock on the key, held to the end of the transaction: PostgreSQL's
  // advisory transaction lock on a hash of the key (so it holds between
  // processes), for other vendors a lock inside this process. Outside a
  // transaction nothing is locked.
  void VergrendelTotEindeTransactie(const std::string& sleutel);

 private:
  friend class TSavepoint;
  void GeefProcesSlotenVrij() noexcept;

  bool inTransactie_ = false;
  int savepoints_ = 0;
  std::vector<std::string> procesSloten_;
  TDbConnection* connection_ = nullptr;
  TDatabaseType type_ = TDatabaseType::Onbekend;
  TLogSink log_;
  std::map<std::string, int> lastKeys_;
  std::map<std::string, std::vector<std::string>> keyColumns_;
};

// A savepoint for one statement whose failure the caller swallows: set when
// a transaction is open, released by Gelukt, rolled back to when the scope is
// left without it (also by an exception). Outside a transaction it does
// nothing.
class TSavepoint {
 public:
  explicit TSavepoint(TDbSession& session);
  ~TSavepoint();
  TSavepoint(const TSavepoint&) = delete;
  TSavepoint& operator=(const TSavepoint&) = delete;
  void Gelukt();

 private:
  TDbSession* session_ = nullptr;  // none outside a transaction
  std::string naam_;
};

// A read whose failure may only mean that the thing read is not there: a
// table, view, column or function that the schema of an older database
// lacks (IsOntbrekendObject). Such a failure gives false, the read undone
// under its savepoint inside a transaction; every other error of the read (a
// character the connection cannot carry, a time-out, a lock, a lost
// connection) passes to the caller, so that the request fails instead of
// going on as if the row were missing.
bool LeesTenzijOntbrekend(TDbSession& session, const std::function<void()>& lees);
