// The dataset layer of the data module: a client dataset over a statement
// with named parameters, fields read by name, a change log, and write-back of
// posted rows as INSERT, UPDATE and DELETE statements on the table after the
// first FROM, every value bound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ConnectionAlgemeen.h"
#include "DbConnection.h"
#include "DbTypes.h"
#include "dataset/Field.h"
#include "dataset/Params.h"
#include "dataset/Session.h"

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

// The SQL dataset of the data module, for statements.
class TSQLDataSet : public TClientDataSet {
 public:
  using TClientDataSet::TClientDataSet;
  std::int64_t ExecSQL() { return Execute(); }
};

// The level-1 line of a failed write-back: Update van dataset 'NAME' mislukt!
// (N fouten), followed by ": " and the database's text of each refused row
// (separated by "; ").
std::string MisluktRegel(const std::string& dataSetNaam, const std::vector<std::string>& fouten);

// Applies the dataset's change log with no error tolerated. On failure logs
// MisluktRegel at level 1, source "UConnectionAlgemeen", and takes the failed
// change out of the log so that it cannot hold back later ones; ApplyErrors
// keeps the database's text. True when everything was written.
bool ApplyAndReport(TClientDataSet& dataSet, const TLogSink& log);
