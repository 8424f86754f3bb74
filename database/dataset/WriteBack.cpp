// Writing a client dataset's change log back to the database: every posted
// row as an INSERT, UPDATE or DELETE on the table after the first FROM, every
// value bound.
#include "DataSet.h"

#include <algorithm>

#include "SqlText.h"

std::string TClientDataSet::UpdateTableName() const {
  // The name may still carry the end of the statement: "klant);" loses first the semicolon and
  // then the bracket, and becomes "klant".
  std::string table = TableAfterFirstFrom(commandText_);
  while (!table.empty() && (table.back() == ';' || table.back() == ')')) table.pop_back();
  return table;
}

// Markers count from 1: callers add the value first and then pass the size of the list.
std::string TClientDataSet::Marker(std::size_t index) const { return session_->Connection().ParameterMarker(index); }

// Matches the row on the original value of each data field, so a row that someone else changed or
// removed in the meantime is not found. Numbering goes on from the values already in the list:
// after two assignments the first comparison takes marker 3.
std::string TClientDataSet::WhereClause(const TRecord& record, std::vector<TDbValue>& values) const {
  std::string where;
  for (const auto& field : fields_) {
    if (field->FieldKind() != TFieldKind::Data) continue;
    if (!where.empty()) where += " and ";
    const TDbValue& old = record.Original[field->Index()];
    // In SQL a comparison "= null" is never true, so NULL needs its own test, and it binds no
    // value.
    if (old.Null) {
      where += field->FieldName() + " is null";
    } else {
      values.push_back(old);
      where += field->FieldName() + " = " + Marker(values.size());
    }
  }
  return where;
}

bool TClientDataSet::WriteChange(TRecord& record, bool deleted, std::string& error) {
  const std::string table = UpdateTableName();
  if (table.empty()) {
    error = "No table to write to in the statement of dataset '" + name_ + "'";
    return false;
  }
  // A failed change is reported, not raised: inside a transaction it must
  // not abort the rest.
  TSavepoint savepoint(*session_);
  // A return without Gelukt lets the savepoint undo the statement. Only EDatabaseError becomes a
  // reported text; other exceptions pass to the caller, with the savepoint rolled back on the way.
  try {
    std::vector<TDbValue> values;
    if (deleted) {
      const std::string sql = "delete from " + table + " where " + WhereClause(record, values);
      // No row affected means that the WHERE with the original values found nothing.
      if (session_->Connection().Run(sql, values).RowsAffected == 0) {
        error = "Record not found or changed by another user";
        return false;
      }
      savepoint.Gelukt();
      return true;
    }
    if (record.Status == TStatus::Inserted) {
      std::string columns;
      std::string markers;
      for (const auto& field : fields_) {
        if (field->FieldKind() != TFieldKind::Data) continue;
        const TDbValue& value = record.Values[field->Index()];
        // NULL fields are left out so that the database can fill in its defaults. With A = 1, B
        // NULL and C = 2 the statement names A and C, with markers 1 and 2.
        if (value.Null) continue;
        if (!columns.empty()) {
          columns += ", ";
          markers += ", ";
        }
        values.push_back(value);
        columns += field->FieldName();
        markers += Marker(values.size());
      }
      // With all data fields NULL there is no column to name, and an empty column list would not
      // be valid SQL.
      const std::string sql = columns.empty() ? "insert into " + table + " default values"
                                              : "insert into " + table + " (" + columns + ") values (" + markers + ")";
      const TDbResult result = session_->ExecuteInsert(table, sql, values);
      // The row learns the key the database gave it, so that a later change
      // of the same row finds it.
      TField* key = FindField("dnkey");
      // Only an empty key is filled in; one the row already had stays.
      if (key != nullptr && key->FieldKind() == TFieldKind::Data && record.Values[key->Index()].Null &&
          !result.Rows.empty() && !result.Rows.back().empty() && !result.Rows.back().front().Null) {
        TDbValue value = result.Rows.back().front();
        value.Type = key->DataType();
        record.Values[key->Index()] = value;
      }
      savepoint.Gelukt();
      return true;
    }
    std::string assignments;
    for (const auto& field : fields_) {
      if (field->FieldKind() != TFieldKind::Data) continue;
      const TDbValue& value = record.Values[field->Index()];
      // Only changed fields are written, so an update leaves the other columns out of its SET
      // list.
      if (value.SameAs(record.Original[field->Index()])) continue;
      if (!assignments.empty()) assignments += ", ";
      if (value.Null) {
        assignments += field->FieldName() + " = null";
      } else {
        values.push_back(value);
        assignments += field->FieldName() + " = " + Marker(values.size());
      }
    }
    // The row was posted without a real difference. It counts as written, as an UPDATE with
    // nothing to set would not be valid SQL.
    if (assignments.empty()) {
      savepoint.Gelukt();
      return true;
    }
    // The assignments have to be complete before WhereClause adds its values, because the markers
    // follow the order of the list.
    const std::string sql = "update " + table + " set " + assignments + " where " + WhereClause(record, values);
    if (session_->Connection().Run(sql, values).RowsAffected == 0) {
      error = "Record not found or changed by another user";
      return false;
    }
    savepoint.Gelukt();
    return true;
  } catch (const EDatabaseError& e) {
    error = e.what();
    return false;
  }
}

// Writes the pending changes and returns the number that failed. With maxErrors 0 it stops at the
// first failure, with 2 at the third, and with a negative number it goes through them all.
int TClientDataSet::ApplyUpdates(int maxErrors) {
  CheckBrowseMode();
  applyErrors_.clear();
  struct TChange {
    std::uint64_t Order;
    bool Deleted;
    std::size_t Index;
  };
  std::vector<TChange> changes;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].Status != TStatus::Unmodified) changes.push_back({rows_[i].Order, false, i});
  }
  for (std::size_t i = 0; i < deleted_.size(); ++i) changes.push_back({deleted_[i].Order, true, i});
  // Changed and deleted rows are kept in separate lists; sorting merges them into one sequence.
  // Rows with orders 3 and 1 and a deletion with order 2 are written as 1, 2, 3.
  std::sort(changes.begin(), changes.end(), [](const TChange& a, const TChange& b) { return a.Order < b.Order; });

  int errors = 0;
  // Only flagged during the loop, as the changes hold positions in deleted_ that removing an entry
  // would shift.
  std::vector<bool> deletedDone(deleted_.size(), false);
  for (const TChange& change : changes) {
    TRecord& record = change.Deleted ? deleted_[change.Index] : rows_[change.Index];
    std::string error;
    if (WriteChange(record, change.Deleted, error)) {
      if (change.Deleted) {
        deletedDone[change.Index] = true;
      } else {
        // A written row leaves the change log here; a failed one keeps its status and original
        // values, so a next call tries it again.
        record.Status = TStatus::Unmodified;
        record.Original.clear();
      }
      continue;
    }
    applyErrors_.push_back(error);
    ++errors;
    if (maxErrors >= 0 && errors > maxErrors) break;
  }
  // Deletions that failed, or were not reached after a stop, stay for a next call.
  std::vector<TRecord> remaining;
  for (std::size_t i = 0; i < deleted_.size(); ++i) {
    if (!deletedDone[i]) remaining.push_back(std::move(deleted_[i]));
  }
  deleted_ = std::move(remaining);
  return errors;
}
// Builds one log line: two errors a and b end it with "(2 fouten): a; b".
std::string MisluktRegel(const std::string& dataSetNaam, const std::vector<std::string>& fouten) {
  std::string regel = "Update van dataset " + QuoteSqlText(dataSetNaam) + " mislukt! (" +
                      std::to_string(fouten.size()) + " fouten)";
  // The database's own text of each refused row says why.
  for (std::size_t i = 0; i < fouten.size(); ++i) regel += (i == 0 ? ": " : "; ") + fouten[i];
  return regel;
}

bool ApplyAndReport(TClientDataSet& dataSet, const TLogSink& log) {
  // Stops at the first failure. Changes written before it are not undone here; that is up to a
  // transaction around the call.
  const int errors = dataSet.ApplyUpdates(0);
  if (errors == 0) return true;
  SchrijfLog(log, 1, MisluktRegel(dataSet.Name(), dataSet.ApplyErrors()));
  dataSet.MergeChangeLog();
  return false;
}
