// The dataset layer of the data module: a client dataset over a statement
// with named parameters, fields read by name, a change log, and write-back of
// posted rows as INSERT, UPDATE and DELETE statements on the table after the
// first FROM, every value bound.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ConnectionAlgemeen.h"
#include "DbConnection.h"
#include "DbTypes.h"

class TClientDataSet;

// A statement parameter, bound by name.
class TParam {
 public:
  explicit TParam(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  bool Assigned() const { return assigned_; }
  const TDbValue& Value() const { return value_; }

  void SetAsString(std::string_view text);
  void SetAsInteger(std::int64_t number);
  void SetAsFloat(double number);
  void SetAsDateTime(TDateTime value);
  void SetValue(const TDbValue& value);
  // NULL, of the given type.
  void Clear(TFieldType type = TFieldType::String);

 private:
  std::string name_;
  TDbValue value_;
  bool assigned_ = false;
};

class TParams {
 public:
  std::size_t Count() const { return items_.size(); }
  TParam& operator[](std::size_t index);
  const TParam& operator[](std::size_t index) const;
  TParam* FindParam(std::string_view name);
  const TParam* FindParam(std::string_view name) const;
  // Raises EDatabaseError "Parameter 'X' not found".
  TParam& ParamByName(std::string_view name);
  // Replaces the list by the parameters of a statement text.
  void ParseFrom(std::string_view sql);
  void Clear() { items_.clear(); }

 private:
  std::vector<TParam> items_;
};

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

enum class TFieldKind { Data, Calculated };

// One column of a client dataset. Reading a NULL gives "", 0 or date 0.
class TField {
 public:
  TField(TClientDataSet* owner, std::size_t index, std::string name, TFieldType type, int size, TFieldKind kind)
      : owner_(owner), index_(index), name_(std::move(name)), type_(type), size_(size), kind_(kind) {}

  const std::string& FieldName() const { return name_; }
  TFieldType DataType() const { return type_; }
  // Characters of a text field with a width, else 0.
  int Size() const { return size_; }
  TFieldKind FieldKind() const { return kind_; }
  std::size_t Index() const { return index_; }

  bool Required = false;
  bool ReadOnly = false;

  bool IsNull() const;
  const TDbValue& Value() const;
  std::string AsString() const;
  int AsInteger() const;
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;

  // Setting needs the dataset in edit or insert mode (or, for a calculated
  // field, in its calculation). A text longer than a text field's width is
  // cut to the width.
  void SetAsString(std::string_view text);
  void SetAsInteger(std::int64_t number);
  void SetAsFloat(double number);
  void SetAsDateTime(TDateTime value);
  void SetAsBoolean(bool value);
  void SetValue(const TDbValue& value);
  void Clear();

 private:
  void Store(TDbValue value);

  TClientDataSet* owner_;
  std::size_t index_;
  std::string name_;
  TFieldType type_;
  int size_;
  TFieldKind kind_;
};

enum class TDataSetState { Inactive, Browse, Edit, Insert, CalcFields };

class TClientDataSet {
 public:
  TClientDataSet(TDbSession& session, std::string name);
  virtual ~TClientDataSet();
  TClientDataSet(const TClientDataSet&) = delete;
  TClientDataSet& operator=(const TClientDataSet&) = delete;

  const std::string& Name() const { return name_; }
  TDbSession& Session() const { return *session_; }

  // Setting the text reads its ":name" parameters anew.
  void SetCommandText(std::string sql);
  const std::string& CommandText() const { return commandText_; }
  TParams& Params() { return params_; }
  TParam& ParamByName(std::string_view name) { return params_.ParamByName(name); }

  // Fields that a statement must deliver (by name); when there are any, the
  // dataset has these and no others. Set while closed.
  void AddPersistentField(std::string name, TFieldType type, int size = 0);
  // A field whose value OnCalcFields computes for each row. Set while closed.
  void AddCalculatedField(std::string name, TFieldType type, int size = 0);

  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::Inactive; }
  TDataSetState State() const { return state_; }
  // Runs the command text as a statement (no rows kept); the number of rows
  // it changed.
  std::int64_t Execute();

  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const;
  int RecordCount() const;
  // Goes to the first row whose field equals the value; false (and stays)
  // when there is none.
  bool Locate(std::string_view fieldName, const TDbValue& value);
  bool Locate(std::string_view fieldName, std::int64_t value) { return Locate(fieldName, TDbValue::FromInteger(value)); }
  bool Locate(std::string_view fieldName, std::string_view value) {
    return Locate(fieldName, TDbValue::FromString(std::string(value)));
  }

  std::size_t FieldCount() const { return fields_.size(); }
  TField& Fields(std::size_t index) { return *fields_.at(index); }
  TField* FindField(std::string_view name);
  // Raises EDatabaseError "Field 'X' not found".
  TField& FieldByName(std::string_view name);

  void Append();
  void Insert();
  // On an empty dataset this starts a new row instead.
  void Edit();
  void Post();
  void Cancel();
  void Delete();

  // Rows posted or deleted but not yet written to the database.
  int ChangeCount() const;
  // Writes the change log in the order of the changes. Stops when the errors
  // exceed maxErrors (-1: never). Written changes leave the log; failed ones
  // stay. The result is the number of errors.
  int ApplyUpdates(int maxErrors);
  // The errors of the last ApplyUpdates, one text per failed change.
  const std::vector<std::string>& ApplyErrors() const { return applyErrors_; }
  // Takes the change log as written, without writing it.
  void MergeChangeLog();
  // Drops the change log and restores the rows as they were read.
  void CancelUpdates();

  // The table that posted rows are written to.
  std::string UpdateTableName() const;

  bool Filtered = false;
  std::function<void(TClientDataSet&, bool& accept)> OnFilterRecord;
  std::function<void(TClientDataSet&)> OnCalcFields;
  std::function<void(TClientDataSet&)> BeforeOpen;
  std::function<void(TClientDataSet&)> AfterOpen;
  std::function<void(TClientDataSet&)> AfterPost;
  std::function<void(TClientDataSet&)> AfterDelete;

 private:
  friend class TField;
  enum class TStatus { Unmodified, Inserted, Modified };
  struct TRecord {
    std::vector<TDbValue> Values;
    std::vector<TDbValue> Original;
    TStatus Status = TStatus::Unmodified;
    std::uint64_t Order = 0;
  };

  const std::vector<TDbValue>* ActiveBuffer() const;
  std::vector<TDbValue>* WritableBuffer(const TField& field);
  bool Accepts(std::size_t row);
  std::optional<std::size_t> NextVisible(std::size_t from, bool forward);
  void CheckActive() const;
  void CheckBrowseMode();
  void Calculate(TRecord& record);
  void BuildFields(const TDbResult& result, std::vector<std::size_t>& columnOfField);
  // Writes one change; false with the reason in error.
  bool WriteChange(TRecord& record, bool deleted, std::string& error);
  std::string WhereClause(const TRecord& record, std::vector<TDbValue>& values) const;
  std::string Marker(std::size_t index) const;

  TDbSession* session_;
  std::string name_;
  std::string commandText_;
  TParams params_;
  struct TFieldDef {
    std::string Name;
    TFieldType Type;
    int Size;
  };
  std::vector<TFieldDef> persistent_;
  std::vector<TFieldDef> calculated_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<TRecord> rows_;
  std::vector<TRecord> deleted_;
  std::vector<std::string> applyErrors_;
  TDataSetState state_ = TDataSetState::Inactive;
  std::size_t cursor_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  bool current_ = false;  // the cursor stands on a visible row
  std::vector<TDbValue> editBuffer_;
  std::size_t insertAt_ = 0;
  const std::vector<TDbValue>* evaluating_ = nullptr;  // row under the filter
  std::vector<TDbValue>* calculating_ = nullptr;       // row under OnCalcFields
  std::uint64_t changeOrder_ = 0;
};

// A value read from the server as the type of the field that holds it;
// raises EDatabaseError "Type mismatch for field ..." where none fits.
TDbValue AsFieldType(TDbValue value, const TField& field);

// The SQL dataset of the data module, for statements.
class TSQLDataSet : public TClientDataSet {
 public:
  using TClientDataSet::TClientDataSet;
  std::int64_t ExecSQL() { return Execute(); }
};

// Applies the dataset's change log with no error tolerated. On failure logs at
// level 1, source "UConnectionAlgemeen": Update van dataset 'NAME' mislukt!
// (N fouten), and takes the failed change out of the log so that it cannot
// hold back later ones. True when everything was written.
bool ApplyAndReport(TClientDataSet& dataSet, const TLogSink& log);
