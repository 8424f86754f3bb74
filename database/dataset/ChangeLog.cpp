// The change log of a client dataset: editing, inserting and deleting rows,
// and taking or dropping the changes without writing them.
#include "DataSet.h"

#include <algorithm>

// Posts a pending edit first, then starts a buffer with one null per field. The rows stay
// untouched until Post, so Cancel only has to drop the buffer.
void TClientDataSet::Append() {
  CheckBrowseMode();
  editBuffer_.clear();
  for (const auto& field : fields_) editBuffer_.push_back(TDbValue::MakeNull(field->DataType()));
  insertAt_ = rows_.size();
  state_ = TDataSetState::Insert;
}

// Append prepares the buffer; only the target position changes, to the place of the current row.
// If the filter shows no rows, the new one goes to the end.
void TClientDataSet::Insert() {
  CheckBrowseMode();
  const bool empty = IsEmpty();
  Append();
  insertAt_ = empty ? rows_.size() : std::min(cursor_, rows_.size());
}

// Editing works on a copy of the row. With no visible row it starts an insert instead.
void TClientDataSet::Edit() {
  CheckActive();
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return;
  if (IsEmpty()) {
    Append();
    return;
  }
  editBuffer_ = rows_[cursor_].Values;
  state_ = TDataSetState::Edit;
}

void TClientDataSet::Post() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  for (const auto& field : fields_) {
    // Checked before anything is changed: on failure the dataset stays in edit or insert mode with
    // its buffer intact.
    if (field->FieldKind() == TFieldKind::Data && field->Required && editBuffer_[field->Index()].Null) {
      throw EDatabaseError("Field '" + field->FieldName() + "' must have a value");
    }
  }
  if (state_ == TDataSetState::Insert) {
    TRecord record;
    record.Values = std::move(editBuffer_);
    record.Original.assign(record.Values.size(), TDbValue());
    record.Status = TStatus::Inserted;
    record.Order = ++changeOrder_;
    Calculate(record);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(insertAt_), std::move(record));
    cursor_ = insertAt_;
    current_ = true;
  } else {
    TRecord& record = rows_[cursor_];
    // Only the first edit saves the original: a value going 5, 7, 9 keeps 5. An inserted row stays
    // Inserted however often it is edited, since the database does not have it yet.
    if (record.Status == TStatus::Unmodified) {
      record.Original = record.Values;
      record.Status = TStatus::Modified;
      record.Order = ++changeOrder_;
    }
    record.Values = std::move(editBuffer_);
    Calculate(record);
  }
  editBuffer_.clear();
  state_ = TDataSetState::Browse;
  eof_ = false;
  bof_ = false;
  // Runs last, when the dataset is back in browse mode, so the handler sees the posted row.
  if (AfterPost) AfterPost(*this);
}

void TClientDataSet::Cancel() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  editBuffer_.clear();
  state_ = TDataSetState::Browse;
}

void TClientDataSet::Delete() {
  CheckActive();
  if (state_ == TDataSetState::Insert) {
    Cancel();
    return;
  }
  // The unposted edit is dropped, so the log receives the row's last posted values.
  if (state_ == TDataSetState::Edit) Cancel();
  if (IsEmpty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
  TRecord record = std::move(rows_[cursor_]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_));
  // A row inserted and deleted before being written leaves no trace in the log. Other rows move to
  // the deleted list with a new order number, replacing that of an earlier edit.
  if (record.Status != TStatus::Inserted) {
    if (record.Status == TStatus::Unmodified) record.Original = record.Values;
    record.Order = ++changeOrder_;
    deleted_.push_back(std::move(record));
  }
  // Stay on the row that took its place, or the last one.
  const auto next = NextVisible(cursor_, true);
  if (next) {
    cursor_ = *next;
    eof_ = false;
    bof_ = false;
    current_ = true;
  } else {
    const auto last = rows_.empty() ? std::nullopt : NextVisible(rows_.size() - 1, false);
    cursor_ = last.value_or(0);
    eof_ = !last.has_value();
    bof_ = !last.has_value();
    current_ = last.has_value();
  }
  if (AfterDelete) AfterDelete(*this);
}

int TClientDataSet::ChangeCount() const {
  int count = static_cast<int>(deleted_.size());
  for (const TRecord& record : rows_) {
    if (record.Status != TStatus::Unmodified) ++count;
  }
  return count;
}
// Accepts the changes as they stand: the current values become the starting point and the
// originals are forgotten.
void TClientDataSet::MergeChangeLog() {
  for (TRecord& record : rows_) {
    record.Status = TStatus::Unmodified;
    record.Original.clear();
  }
  deleted_.clear();
}

void TClientDataSet::CancelUpdates() {
  // Must come first: First() at the end posts a pending edit, which would bring a change back.
  Cancel();
  std::vector<TRecord> restored;
  for (TRecord& record : rows_) {
    if (record.Status == TStatus::Inserted) continue;
    // The original holds the calculated values too, so nothing is recalculated here.
    if (record.Status == TStatus::Modified) record.Values = record.Original;
    record.Status = TStatus::Unmodified;
    record.Original.clear();
    restored.push_back(std::move(record));
  }
  for (TRecord& record : deleted_) {
    record.Status = TStatus::Unmodified;
    // Deleted rows return at the end, not at their former positions.
    restored.push_back(std::move(record));
  }
  rows_ = std::move(restored);
  deleted_.clear();
  if (Active()) First();
}
