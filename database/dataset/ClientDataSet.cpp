// The client dataset: opening a statement, the fields, navigation through the
// rows the filter lets through, and the calculated fields.
#include "DataSet.h"

#include <algorithm>

#include "SqlText.h"

TClientDataSet::TClientDataSet(TDbSession& session, std::string name) : session_(&session), name_(std::move(name)) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::SetCommandText(std::string sql) {
  commandText_ = std::move(sql);
  // The parameter list is rebuilt from the text, so the text must be set before parameter values
  // are given.
  params_.ParseFrom(commandText_);
}

void TClientDataSet::AddPersistentField(std::string name, TFieldType type, int size) {
  // Field definitions are used only while opening, so an open dataset refuses new ones.
  if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
  persistent_.push_back({std::move(name), type, size});
}

void TClientDataSet::AddCalculatedField(std::string name, TFieldType type, int size) {
  if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
  calculated_.push_back({std::move(name), type, size});
}

void TClientDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// Moving or starting a new row posts a pending edit rather than losing it. Post can throw, and
// then the caller's action does not take place.
void TClientDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) Post();
}

// Chooses the values that fields read, and the order matters. A row being calculated comes first,
// then a row being filtered, so that handlers see that row and not the edit buffer or the cursor's
// row. Null means there is no row to read.
const std::vector<TDbValue>* TClientDataSet::ActiveBuffer() const {
  if (calculating_ != nullptr) return calculating_;
  if (evaluating_ != nullptr) return evaluating_;
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return &editBuffer_;
  if (state_ == TDataSetState::Browse && current_ && cursor_ < rows_.size()) {
    return &rows_[cursor_].Values;
  }
  return nullptr;
}

std::vector<TDbValue>* TClientDataSet::WritableBuffer(const TField& field) {
  if (field.FieldKind() == TFieldKind::Calculated) {
    // Calculated fields can be written only while OnCalcFields runs; edit mode does not open them.
    if (calculating_ == nullptr) throw EDatabaseError("Field '" + field.FieldName() + "' cannot be modified");
    return calculating_;
  }
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) {
    throw EDatabaseError("Dataset not in edit or insert mode");
  }
  if (field.ReadOnly) throw EDatabaseError("Field '" + field.FieldName() + "' cannot be modified");
  return &editBuffer_;
}

bool TClientDataSet::Accepts(std::size_t row) {
  if (!Filtered || !OnFilterRecord) return true;
  bool accept = true;
  // The previous row is put back rather than cleared, also after an exception, so a filter check
  // made inside another one returns to the outer row.
  const std::vector<TDbValue>* saved = evaluating_;
  evaluating_ = &rows_[row].Values;
  try {
    OnFilterRecord(*this, accept);
  } catch (...) {
    evaluating_ = saved;
    throw;
  }
  evaluating_ = saved;
  return accept;
}

// Finds the nearest row the filter accepts, with the starting row included; callers that want to
// move on pass the neighbouring index.
std::optional<std::size_t> TClientDataSet::NextVisible(std::size_t from, bool forward) {
  if (forward) {
    for (std::size_t i = from; i < rows_.size(); ++i) {
      if (Accepts(i)) return i;
    }
    return std::nullopt;
  }
  // Counts down without going below zero in an unsigned index: from 2 it visits 2, 1 and 0, then
  // stops.
  for (std::size_t i = from + 1; i-- > 0;) {
    if (i < rows_.size() && Accepts(i)) return i;
  }
  return std::nullopt;
}

bool TClientDataSet::IsEmpty() const { return RecordCount() == 0; }

// Counts the rows the filter accepts by running it over all of them, so the cost grows with the
// row count and the handler is called each time. A closed dataset counts 0.
int TClientDataSet::RecordCount() const {
  if (!Active()) return 0;
  auto* self = const_cast<TClientDataSet*>(this);
  int count = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (self->Accepts(i)) ++count;
  }
  return count;
}

void TClientDataSet::First() {
  CheckBrowseMode();
  const auto first = NextVisible(0, true);
  // An empty view has both ends true at once, and no current row.
  bof_ = true;
  eof_ = !first.has_value();
  cursor_ = first.value_or(0);
  current_ = first.has_value();
}

void TClientDataSet::Last() {
  CheckBrowseMode();
  const auto last = rows_.empty() ? std::nullopt : NextVisible(rows_.size() - 1, false);
  eof_ = true;
  bof_ = !last.has_value();
  cursor_ = last.value_or(0);
  current_ = last.has_value();
}

void TClientDataSet::Next() {
  CheckBrowseMode();
  if (eof_) return;
  // Any move leaves the beginning, as on the platform.
  bof_ = false;
  const auto next = NextVisible(cursor_ + 1, true);
  if (next) {
    cursor_ = *next;
  } else {
    // The cursor stays on the last visible row; the end is reported only by the Next that finds
    // nothing more. A loop until the end thus handles that last row too.
    eof_ = true;
  }
}

void TClientDataSet::Prior() {
  CheckBrowseMode();
  if (bof_) return;
  eof_ = false;
  // At row 0 there is nothing before, and cursor_ - 1 would wrap around.
  const auto prior = cursor_ == 0 ? std::nullopt : NextVisible(cursor_ - 1, false);
  if (prior) {
    cursor_ = *prior;
  } else {
    bof_ = true;
  }
}

// Searches from the first row, whatever the cursor's position, and moves only on a match; on
// failure the cursor and the end flags stay as they were.
bool TClientDataSet::Locate(std::string_view fieldName, const TDbValue& value) {
  CheckBrowseMode();
  const TField& field = FieldByName(fieldName);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TDbValue& candidate = rows_[i].Values[field.Index()];
    bool equal = false;
    if (candidate.Null || value.Null) {
      // Null matches only null, unlike a comparison in SQL.
      equal = candidate.Null && value.Null;
    } else if (candidate.Type == TFieldType::String || value.Type == TFieldType::String) {
      equal = candidate.Text == value.Text;
    } else if (candidate.Type == TFieldType::DateTime || value.Type == TFieldType::DateTime) {
      equal = candidate.Stamp == value.Stamp;
    } else {
      equal = candidate.Float == value.Float;
    }
    // The filter runs only for rows whose value matches, which spares calls to the handler.
    if (equal && Accepts(i)) {
      cursor_ = i;
      current_ = true;
      eof_ = false;
      bof_ = false;
      return true;
    }
  }
  return false;
}

TField* TClientDataSet::FindField(std::string_view name) {
  for (const auto& field : fields_) {
    if (SameTextAscii(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

TField& TClientDataSet::FieldByName(std::string_view name) {
  TField* field = FindField(name);
  if (field == nullptr) throw EDatabaseError("Field '" + std::string(name) + "' not found");
  return *field;
}

// Builds the fields and, for each data field, the result column that fills it. Persistent fields,
// when defined, replace the result's own list: they set the order and types, and columns without a
// definition are left out.
void TClientDataSet::BuildFields(const TDbResult& result, std::vector<std::size_t>& columnOfField) {
  fields_.clear();
  columnOfField.clear();
  auto columnIndex = [&](std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t c = 0; c < result.Columns.size(); ++c) {
      if (SameTextAscii(result.Columns[c].Name, name)) return c;
    }
    return std::nullopt;
  };
  if (!persistent_.empty()) {
    for (const TFieldDef& def : persistent_) {
      const auto column = columnIndex(def.Name);
      if (!column) throw EDatabaseError("Field '" + def.Name + "' not found");
      fields_.push_back(
          std::make_unique<TField>(this, fields_.size(), def.Name, def.Type, def.Size, TFieldKind::Data));
      columnOfField.push_back(*column);
    }
  } else {
    for (std::size_t c = 0; c < result.Columns.size(); ++c) {
      const TDbColumn& column = result.Columns[c];
      // The server's width is no reason to cut a text: it is written whole.
      auto field = std::make_unique<TField>(this, fields_.size(), column.Name, column.Type, column.Size,
                                            TFieldKind::Data, false);
      field->Required = column.Required;
      fields_.push_back(std::move(field));
      columnOfField.push_back(c);
    }
  }
  // Calculated fields must come last: columnOfField has no entries for them, and Open tells them
  // from data fields by that length.
  for (const TFieldDef& def : calculated_) {
    fields_.push_back(
        std::make_unique<TField>(this, fields_.size(), def.Name, def.Type, def.Size, TFieldKind::Calculated));
  }
}

void TClientDataSet::Calculate(TRecord& record) {
  if (calculated_.empty()) return;
  for (const auto& field : fields_) {
    if (field->FieldKind() == TFieldKind::Calculated) {
      // Reset before the handler runs, so a value it does not set becomes null instead of keeping
      // the previous result.
      record.Values[field->Index()] = TDbValue::MakeNull(field->DataType());
    }
  }
  if (!OnCalcFields) return;
  calculating_ = &record.Values;
  try {
    OnCalcFields(*this);
  } catch (...) {
    calculating_ = nullptr;
    throw;
  }
  calculating_ = nullptr;
}

void TClientDataSet::Open() {
  if (Active()) return;
  // Runs before the statement is sent, so the handler can still set the text and parameters.
  if (BeforeOpen) BeforeOpen(*this);
  const TDbResult result = session_->Execute(commandText_, params_);
  std::vector<std::size_t> columnOfField;
  BuildFields(result, columnOfField);
  rows_.clear();
  deleted_.clear();
  rows_.reserve(result.Rows.size());
  for (const auto& source : result.Rows) {
    TRecord record;
    record.Values.reserve(fields_.size());
    for (std::size_t f = 0; f < fields_.size(); ++f) {
      // With 3 data fields and 1 calculated field, indexes 0 to 2 take a column and index 3 starts
      // as null.
      if (f < columnOfField.size()) {
        record.Values.push_back(AsFieldType(source[columnOfField[f]], *fields_[f]));
      } else {
        record.Values.push_back(TDbValue::MakeNull(fields_[f]->DataType()));
      }
    }
    rows_.push_back(std::move(record));
  }
  // The state must be set before First, which refuses a closed dataset. The calculated values come
  // before it too, because the filter may read them.
  state_ = TDataSetState::Browse;
  for (TRecord& record : rows_) Calculate(record);
  First();
  if (AfterOpen) AfterOpen(*this);
}

// Drops the rows, the change log and any unposted edit without writing them. The field
// definitions, text and parameters remain, so the dataset can be opened again.
void TClientDataSet::Close() {
  state_ = TDataSetState::Inactive;
  rows_.clear();
  deleted_.clear();
  editBuffer_.clear();
  fields_.clear();
  cursor_ = 0;
  eof_ = true;
  bof_ = true;
  current_ = false;
}

// Runs the statement for its effect and returns the affected row count; the dataset's own rows and
// state do not change.
std::int64_t TClientDataSet::Execute() { return session_->Execute(commandText_, params_).RowsAffected; }
