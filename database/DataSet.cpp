/*
 * Runs SQL with named parameters and holds query results as rows in memory that can be filtered,
 * edited and later written back. Open sends the command text through the session, converts each
 * column to its field's type and places the cursor; fields then read and write whichever row
 * buffer the dataset currently exposes. Post and Delete only record changes, with the old values
 * and a sequence number, and ApplyUpdates turns them into insert, update and delete statements in
 * that sequence. The session sits between dataset and connection: it binds parameters and
 * remembers the last generated dnkey per table. Parameters must be assigned after the command text
 * and before Open or Execute, because setting the text rebuilds them.
 */
#include "DataSet.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Rtl.h"
#include "SqlText.h"

namespace {

// Accepts a whole decimal number with optional surrounding blanks: " 12 " gives 12, while "12a",
// "12.0" and an empty text are refused. On failure value keeps what it held, so the caller must
// test the result.
bool ParseInteger(std::string_view text, std::int64_t& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  // strtoll reports overflow only through errno and does not reset it, so an old error would
  // otherwise reject a valid number.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(trimmed.c_str(), &end, 10);
  // end must have reached the end of the trimmed text; otherwise strtoll stopped at a character
  // that is not part of the number.
  if (errno != 0 || end != trimmed.c_str() + trimmed.size()) return false;
  value = parsed;
  return true;
}

bool ParseFloat(std::string_view text, double& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(trimmed.c_str(), &end);
  if (end != trimmed.c_str() + trimmed.size()) return false;
  value = parsed;
  return true;
}

// Both session caches use this key, so a table written as "TbKlachten" in one statement and
// "TBKLACHTEN" in another shares one entry.
std::string KeyOfTable(std::string_view table) { return LowerAscii(table); }

bool IsWhole(TFieldType type) { return type == TFieldType::Integer || type == TFieldType::LargeInt; }

}  // namespace

// A column value as the type of the field that reads it (a persistent field
// may name another type than the column has). The text stays the server's,
// so the value still binds back exactly.
TDbValue AsFieldType(TDbValue value, const TField& field) {
  const TFieldType target = field.DataType();
  // Null needs no conversion, only the field's type, and a String field takes the Text member
  // whatever the column's type was.
  if (value.Null || value.Type == target || target == TFieldType::String) {
    // Read as text, the server's text is the value.
    value.Type = target;
    return value;
  }
  bool ok = true;
  // Both whole types keep their number in Int, so only the type tag set at the end changes.
  if (IsWhole(target) && IsWhole(value.Type)) {
  } else if (IsWhole(target) && value.Type == TFieldType::Float) {
    // With the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
    // becomes 4.
    value.Int = static_cast<std::int64_t>(std::nearbyint(value.Float));
  } else if (target == TFieldType::Float && IsWhole(value.Type)) {
    value.Float = static_cast<double>(value.Int);
  } else if (value.Type == TFieldType::String) {
    if (IsWhole(target)) {
      ok = ParseInteger(value.Text, value.Int);
    } else if (target == TFieldType::Float) {
      ok = ParseFloat(value.Text, value.Float);
    } else if (target == TFieldType::DateTime) {
      ok = ParseTimestamp(Trim(value.Text), value.Stamp);
    } else {
      ok = false;
    }
  } else {
    // The pairs left over, such as a date read as a number or a Boolean read as anything but text,
    // have no conversion and end in the exception below.
    ok = false;
  }
  if (!ok) {
    throw EDatabaseError("Type mismatch for field '" + field.FieldName() + "', expecting: " +
                         FieldTypeName(target) + " actual: " + FieldTypeName(value.Type));
  }
  // Set only after the check, because the error message still needs the type the column really
  // had.
  value.Type = target;
  return value;
}

// ---------------------------------------------------------------------------
// Parameters

void TParam::SetAsString(std::string_view text) { SetValue(TDbValue::FromString(std::string(text))); }
void TParam::SetAsInteger(std::int64_t number) { SetValue(TDbValue::FromInteger(number)); }
void TParam::SetAsFloat(double number) { SetValue(TDbValue::FromFloat(number)); }
void TParam::SetAsDateTime(TDateTime value) { SetValue(TDbValue::FromDateTime(value)); }

// The typed setters above all end here. The assigned mark is what Execute tests, so a parameter
// that was never set is told apart from one that was set to null.
void TParam::SetValue(const TDbValue& value) {
  value_ = value;
  assigned_ = true;
}

// Binds an explicit null. The parameter counts as assigned, so Execute accepts it; the type
// travels along with the null value.
void TParam::Clear(TFieldType type) {
  value_ = TDbValue::MakeNull(type);
  assigned_ = true;
}

TParam& TParams::operator[](std::size_t index) {
  if (index >= items_.size()) throw EDatabaseError("Parameter index out of range");
  return items_[index];
}

const TParam& TParams::operator[](std::size_t index) const {
  if (index >= items_.size()) throw EDatabaseError("Parameter index out of range");
  return items_[index];
}

TParam* TParams::FindParam(std::string_view name) {
  for (TParam& param : items_) {
    if (SameTextAscii(param.Name(), name)) return &param;
  }
  return nullptr;
}

const TParam* TParams::FindParam(std::string_view name) const {
  for (const TParam& param : items_) {
    if (SameTextAscii(param.Name(), name)) return &param;
  }
  return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) {
  TParam* param = FindParam(name);
  if (param == nullptr) throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
  return *param;
}

// Discards the earlier parameters with their values. Only the names are used here, so the "?"
// marker is a filler; Execute parses the text again with the connection's own markers.
void TParams::ParseFrom(std::string_view sql) {
  items_.clear();
  const TParsedStatement parsed = ParseNamedParameters(sql, [](std::size_t) { return std::string("?"); });
  for (const std::string& name : parsed.Names) items_.emplace_back(name);
}

// ---------------------------------------------------------------------------
// Session

TDbConnection& TDbSession::Connection() const {
  if (connection_ == nullptr) throw EDatabaseError("No database connection");
  return *connection_;
}

// Replaces the named parameters by the connection's markers and builds the matching list of
// positional values. Inserts take a separate path so that the generated key can be remembered;
// other statements run directly.
TDbResult TDbSession::Execute(const std::string& sql, const TParams& params) {
  TDbConnection& connection = Connection();
  const TParsedStatement parsed =
      ParseNamedParameters(sql, [&](std::size_t n) { return connection.ParameterMarker(n); });
  std::vector<TDbValue> values;
  values.reserve(parsed.Occurrences.size());
  // One value is added per occurrence, not per name. With names a and b and occurrences 0, 0, 1
  // the list becomes a, a, b.
  for (const std::size_t index : parsed.Occurrences) {
    const std::string& name = parsed.Names[index];
    const TParam* param = params.FindParam(name);
    if (param == nullptr || !param->Assigned()) throw EDatabaseError("No value for parameter '" + name + "'");
    values.push_back(param->Value());
  }
  // An empty name means the statement is not an insert whose target could be determined.
  const std::string table = InsertTargetTable(parsed.Text);
  if (!table.empty()) return ExecuteInsert(table, parsed.Text, values);
  return connection.Run(parsed.Text, values);
}

// Expects SQL that already has positional markers, with values in marker order. Besides Execute,
// WriteChange calls it directly for new rows, so both routes update the remembered key.
TDbResult TDbSession::ExecuteInsert(const std::string& table, const std::string& sql,
                                    const std::vector<TDbValue>& values) {
  TDbConnection& connection = Connection();
  // Asking for dnkey back from a table without that column would make the insert itself fail. Such
  // an insert leaves no remembered key.
  if (!TableHasColumn(table, "dnkey")) return connection.Run(sql, values);
  try {
    TDbResult result = connection.RunInsertReturningKey(sql, values, "dnkey");
    int key = 0;
    // The key is the first column of the last returned row; with no row or a null there, 0 is
    // remembered.
    if (!result.Rows.empty() && !result.Rows.back().empty() && !result.Rows.back().front().Null) {
      key = static_cast<int>(result.Rows.back().front().Int);
    }
    RememberInsertKey(table, key);
    return result;
  } catch (...) {
    // A failed insert overwrites the key of an earlier successful one, so that LastInsertKey
    // cannot hand out the key of another row as if it belonged to this insert.
    RememberInsertKey(table, 0);
    throw;
  }
}

// No value means that this session has not tried a keyed insert into the table; 0 means that the
// last attempt failed or returned no key. Callers should keep the two apart.
std::optional<int> TDbSession::LastInsertKey(std::string_view table) const {
  const auto found = lastKeys_.find(KeyOfTable(table));
  if (found == lastKeys_.end()) return std::nullopt;
  return found->second;
}

void TDbSession::RememberInsertKey(std::string_view table, int key) { lastKeys_[KeyOfTable(table)] = key; }

// Fetches the column names once per table and keeps them for the life of the session, so a column
// added later is not noticed by this session.
bool TDbSession::TableHasColumn(const std::string& table, std::string_view column) {
  const std::string key = KeyOfTable(table);
  auto found = keyColumns_.find(key);
  if (found == keyColumns_.end()) {
    std::vector<std::string> names;
    // The probe may fail, for instance on a missing table, and the savepoint keeps that failure
    // apart from a transaction the caller has running.
    TSavepoint savepoint(*this);
    try {
      // The table name comes from the statement the service itself wrote.
      const TDbResult result = Connection().Run("select * from " + table + " where 1 = 0", {});
      for (const TDbColumn& c : result.Columns) names.push_back(LowerAscii(c.Name));
      savepoint.Gelukt();
    } catch (const EDatabaseError&) {
      // While the connection is still up, the failure is cached as an empty column list and the
      // table counts as not having the column. A lost connection is passed on instead, so that it
      // is not cached as a fact about the table.
      if (!Connection().Connected()) throw;
    }
    found = keyColumns_.emplace(key, std::move(names)).first;
  }
  const std::string wanted = LowerAscii(column);
  return std::find(found->second.begin(), found->second.end(), wanted) != found->second.end();
}

// ---------------------------------------------------------------------------
// Fields

bool TField::IsNull() const { return Value().Null; }

// Fetches the value anew from the dataset's active buffer on each call, so one TField serves
// whichever row is current. Without a current row it returns a shared default value instead of
// throwing. The reference is valid only until the buffer changes.
const TDbValue& TField::Value() const {
  static const TDbValue kNull;
  const std::vector<TDbValue>* buffer = owner_->ActiveBuffer();
  if (buffer == nullptr || index_ >= buffer->size()) return kNull;
  return (*buffer)[index_];
}

std::string TField::AsString() const {
  const TDbValue& v = Value();
  if (v.Null) return {};
  switch (v.Type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: return std::to_string(v.Int);
    case TFieldType::Float: return FormatFloat(v.Float);
    case TFieldType::DateTime: return FormatTimestamp(v.Stamp);
    case TFieldType::Boolean: return v.Int != 0 ? "True" : "False";
    default: return v.Text;
  }
}

std::int64_t TField::AsLargeInt() const {
  const TDbValue& v = Value();
  if (v.Null) return 0;
  switch (v.Type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Boolean: return v.Int;
    // Rounds to nearest with halves to even, whereas the date case below cuts off the time of day:
    // day number 1.75 gives 1.
    case TFieldType::Float: return static_cast<std::int64_t>(std::nearbyint(v.Float));
    case TFieldType::DateTime: return static_cast<std::int64_t>(DateTimeFromTimestamp(v.Stamp).Value);
    default: {
      std::int64_t number = 0;
      if (!ParseInteger(v.Text, number)) throw EDatabaseError("'" + v.Text + "' is not a valid integer value");
      return number;
    }
  }
}

int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

double TField::AsFloat() const {
  const TDbValue& v = Value();
  if (v.Null) return 0.0;
  switch (v.Type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Boolean: return static_cast<double>(v.Int);
    case TFieldType::Float: return v.Float;
    case TFieldType::DateTime: return DateTimeFromTimestamp(v.Stamp).Value;
    default: {
      double number = 0;
      if (!ParseFloat(v.Text, number)) throw EDatabaseError("'" + v.Text + "' is not a valid floating point value");
      return number;
    }
  }
}

TDateTime TField::AsDateTime() const {
  const TDbValue& v = Value();
  if (v.Null) return TDateTime(0.0);
  switch (v.Type) {
    case TFieldType::DateTime: return DateTimeFromTimestamp(v.Stamp);
    case TFieldType::Float: return TDateTime(v.Float);
    case TFieldType::Integer:
    case TFieldType::LargeInt: return TDateTime(static_cast<double>(v.Int));
    default: {
      TDbTimestamp stamp;
      if (!ParseTimestamp(Trim(v.Text), stamp)) throw EDatabaseError("'" + v.Text + "' is not a valid date and time");
      return DateTimeFromTimestamp(stamp);
    }
  }
}

// Text counts as true only for T, TRUE, Y or 1, in upper or lower case; other text is false and
// raises no error. A floating-point number is rounded first, so 0.4 is false.
bool TField::AsBoolean() const {
  const TDbValue& v = Value();
  if (v.Null) return false;
  if (v.Type == TFieldType::String) {
    const std::string upper = UpperAscii(Trim(v.Text));
    return upper == "T" || upper == "TRUE" || upper == "Y" || upper == "1";
  }
  return AsLargeInt() != 0;
}

// The single point where the setters write. WritableBuffer comes first and throws when the dataset
// or field may not be changed, so a refused write leaves the row as it was.
void TField::Store(TDbValue value) {
  std::vector<TDbValue>* buffer = owner_->WritableBuffer(*this);
  // The value takes the field's own type, so setters must already have filled the member that
  // belongs to that type.
  value.Type = type_;
  (*buffer)[index_] = std::move(value);
}

// Parses the text according to the field's type and throws, without touching the row, when it does
// not fit. An empty text stays an empty text in a String field and becomes false in a Boolean
// field.
void TField::SetAsString(std::string_view text) {
  // An empty text makes a number or date field NULL, as on the platform.
  if (text.empty() && (IsWhole(type_) || type_ == TFieldType::Float || type_ == TFieldType::DateTime)) {
    Clear();
    return;
  }
  switch (type_) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: {
      std::int64_t number = 0;
      if (!ParseInteger(text, number)) throw EDatabaseError("'" + std::string(text) + "' is not a valid integer value");
      SetAsInteger(number);
      return;
    }
    case TFieldType::Float: {
      double number = 0;
      if (!ParseFloat(text, number)) {
        throw EDatabaseError("'" + std::string(text) + "' is not a valid floating point value");
      }
      SetAsFloat(number);
      return;
    }
    case TFieldType::DateTime: {
      TDbTimestamp stamp;
      if (!ParseTimestamp(Trim(text), stamp)) {
        throw EDatabaseError("'" + std::string(text) + "' is not a valid date and time");
      }
      Store(TDbValue::FromTimestamp(stamp));
      return;
    }
    case TFieldType::Boolean: {
      const std::string upper = UpperAscii(Trim(text));
      SetAsBoolean(upper == "T" || upper == "TRUE" || upper == "Y" || upper == "1");
      return;
    }
    default: {
      std::string value(text);
      // Longer text is cut silently at the field size, counted in bytes: with size 3, "abcd" is
      // stored as "abc". Size 0 means no limit.
      if (size_ > 0 && value.size() > static_cast<std::size_t>(size_)) value.resize(static_cast<std::size_t>(size_));
      Store(TDbValue::FromString(std::move(value)));
      return;
    }
  }
}

void TField::SetAsInteger(std::int64_t number) {
  switch (type_) {
    case TFieldType::Float: Store(TDbValue::FromFloat(static_cast<double>(number))); return;
    case TFieldType::DateTime: SetAsDateTime(TDateTime(static_cast<double>(number))); return;
    case TFieldType::Boolean: Store(TDbValue::FromBoolean(number != 0)); return;
    case TFieldType::Integer:
    case TFieldType::LargeInt: Store(TDbValue::FromInteger(number)); return;
    // Going through SetAsString applies the size limit to numbers stored as text as well.
    default: SetAsString(std::to_string(number)); return;
  }
}

void TField::SetAsFloat(double number) {
  switch (type_) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: Store(TDbValue::FromInteger(static_cast<std::int64_t>(std::nearbyint(number)))); return;
    case TFieldType::DateTime: SetAsDateTime(TDateTime(number)); return;
    case TFieldType::Float: Store(TDbValue::FromFloat(number)); return;
    default: SetAsString(FormatFloat(number)); return;
  }
}

void TField::SetAsDateTime(TDateTime value) {
  switch (type_) {
    case TFieldType::Float: Store(TDbValue::FromFloat(value.Value)); return;
    case TFieldType::DateTime: Store(TDbValue::FromDateTime(value)); return;
    case TFieldType::String: SetAsString(FormatTimestamp(TimestampFromDateTime(value))); return;
    // Whole-number and Boolean fields refuse a date rather than dropping its time part.
    default: throw EDatabaseError("Field '" + name_ + "' cannot hold a date and time");
  }
}

void TField::SetAsBoolean(bool value) {
  if (type_ == TFieldType::String) {
    SetAsString(value ? "T" : "F");
    return;
  }
  if (type_ == TFieldType::Boolean) {
    Store(TDbValue::FromBoolean(value));
    return;
  }
  SetAsInteger(value ? 1 : 0);
}

// Picks the setter by the type of the incoming value; that setter then converts to the type of the
// field. Null is handled first because a null value also carries a type.
void TField::SetValue(const TDbValue& value) {
  if (value.Null) {
    Clear();
    return;
  }
  switch (value.Type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: SetAsInteger(value.Int); return;
    case TFieldType::Float: SetAsFloat(value.Float); return;
    case TFieldType::DateTime:
      if (type_ == TFieldType::DateTime) {
        // Stored directly, so the timestamp is not converted to a day number and back.
        Store(value);
      } else {
        SetAsDateTime(DateTimeFromTimestamp(value.Stamp));
      }
      return;
    case TFieldType::Boolean: SetAsBoolean(value.Int != 0); return;
    default: SetAsString(value.Text); return;
  }
}

void TField::Clear() { Store(TDbValue::MakeNull(type_)); }

// ---------------------------------------------------------------------------
// Client dataset

TClientDataSet::TClientDataSet(TDbSession& session, std::string name) : session_(&session), name_(std::move(name)) {}

TClientDataSet::~TClientDataSet() = default;

// Rebuilding the parameters drops the values assigned to them, even when the new text uses the
// same names.
void TClientDataSet::SetCommandText(std::string sql) {
  commandText_ = std::move(sql);
  params_.ParseFrom(commandText_);
}

// Definitions are read when Open builds the fields, so they can only be added while the dataset is
// closed. Once one exists, Open creates data fields for the defined columns only and leaves out
// the others.
void TClientDataSet::AddPersistentField(std::string name, TFieldType type, int size) {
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

// Called before moves, searches, new rows and ApplyUpdates: an edit in progress is posted first.
// When Post throws, for instance on a missing required value, the operation that called this does
// not take place and the edit stays open.
void TClientDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) Post();
}

// Decides which row the fields see. A row being calculated comes first, then a row being tested by
// the filter, then the edit buffer, then the row under the cursor. This order lets handlers read
// ordinary fields while the cursor stays where it is.
const std::vector<TDbValue>* TClientDataSet::ActiveBuffer() const {
  if (calculating_ != nullptr) return calculating_;
  if (evaluating_ != nullptr) return evaluating_;
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return &editBuffer_;
  if (state_ == TDataSetState::Browse && current_ && cursor_ < rows_.size()) {
    return &rows_[cursor_].Values;
  }
  return nullptr;
}

// Calculated fields can be written only while OnCalcFields runs, and go straight into the row
// being calculated. Data fields need Edit or Insert mode and go to the edit buffer, so stored rows
// stay unchanged until Post.
std::vector<TDbValue>* TClientDataSet::WritableBuffer(const TField& field) {
  if (field.FieldKind() == TFieldKind::Calculated) {
    if (calculating_ == nullptr) throw EDatabaseError("Field '" + field.FieldName() + "' cannot be modified");
    return calculating_;
  }
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) {
    throw EDatabaseError("Dataset not in edit or insert mode");
  }
  if (field.ReadOnly) throw EDatabaseError("Field '" + field.FieldName() + "' cannot be modified");
  return &editBuffer_;
}

// Points the fields at the given row while the filter handler runs, without moving the cursor.
bool TClientDataSet::Accepts(std::size_t row) {
  if (!Filtered || !OnFilterRecord) return true;
  bool accept = true;
  // The previous pointer is restored rather than cleared, also after an exception, so that a
  // filter test started inside another one hands back the right row.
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

// Searches from the given row, that row included, for one the filter accepts. It does not move the
// cursor; the callers do.
std::optional<std::size_t> TClientDataSet::NextVisible(std::size_t from, bool forward) {
  if (forward) {
    for (std::size_t i = from; i < rows_.size(); ++i) {
      if (Accepts(i)) return i;
    }
    return std::nullopt;
  }
  // The index is unsigned, so it is lowered inside the test: from 2 the loop visits rows 2, 1 and
  // 0 and then stops without passing below zero.
  for (std::size_t i = from + 1; i-- > 0;) {
    if (i < rows_.size() && Accepts(i)) return i;
  }
  return std::nullopt;
}

bool TClientDataSet::IsEmpty() const { return RecordCount() == 0; }

// Counts the rows that pass the filter, so with a filter active each call, including one through
// IsEmpty, runs the handler for all rows.
int TClientDataSet::RecordCount() const {
  if (!Active()) return 0;
  // The filter handler takes a non-const dataset, and Accepts sets evaluating_ for the duration of
  // the test.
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
  bof_ = true;
  eof_ = !first.has_value();
  cursor_ = first.value_or(0);
  // With no visible row both bof_ and eof_ are true and there is no current row, so a loop until
  // the end does not start.
  current_ = first.has_value();
}

void TClientDataSet::Last() {
  CheckBrowseMode();
  // The empty case is split off because size() - 1 would wrap around for an unsigned size.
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
    // The cursor stays on the last visible row. The end is reported only by the step beyond it, so
    // a loop that reads and then calls Next also handles the last row.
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

// Moves to the first row, from the top, that holds the value and passes the filter. When there is
// none the cursor keeps its place, though an edit in progress has then already been posted.
bool TClientDataSet::Locate(std::string_view fieldName, const TDbValue& value) {
  CheckBrowseMode();
  const TField& field = FieldByName(fieldName);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TDbValue& candidate = rows_[i].Values[field.Index()];
    bool equal = false;
    if (candidate.Null || value.Null) {
      // Unlike in SQL, null matches null here, so a search for an empty column works.
      equal = candidate.Null && value.Null;
    } else if (candidate.Type == TFieldType::String || value.Type == TFieldType::String) {
      // As soon as one side is text the Text members are compared exactly, including upper and
      // lower case.
      equal = candidate.Text == value.Text;
    } else if (candidate.Type == TFieldType::DateTime || value.Type == TFieldType::DateTime) {
      equal = candidate.Stamp == value.Stamp;
    } else {
      equal = candidate.Float == value.Float;
    }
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

// Creates the fields for one result and notes for each data field which result column fills it.
// Data fields come first and calculated ones last; Open relies on that order to tell them apart by
// position.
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
      // A persistent field whose column is absent from the result makes Open fail, rather than
      // leaving a field that has no source.
      if (!column) throw EDatabaseError("Field '" + def.Name + "' not found");
      fields_.push_back(
          std::make_unique<TField>(this, fields_.size(), def.Name, def.Type, def.Size, TFieldKind::Data));
      columnOfField.push_back(*column);
    }
  } else {
    for (std::size_t c = 0; c < result.Columns.size(); ++c) {
      const TDbColumn& column = result.Columns[c];
      auto field =
          std::make_unique<TField>(this, fields_.size(), column.Name, column.Type, column.Size, TFieldKind::Data);
      field->Required = column.Required;
      fields_.push_back(std::move(field));
      columnOfField.push_back(c);
    }
  }
  for (const TFieldDef& def : calculated_) {
    fields_.push_back(
        std::make_unique<TField>(this, fields_.size(), def.Name, def.Type, def.Size, TFieldKind::Calculated));
  }
}

void TClientDataSet::Calculate(TRecord& record) {
  if (calculated_.empty()) return;
  for (const auto& field : fields_) {
    if (field->FieldKind() == TFieldKind::Calculated) {
      // Cleared before the handler runs, so a field the handler leaves alone is null and does not
      // keep the result of earlier values.
      record.Values[field->Index()] = TDbValue::MakeNull(field->DataType());
    }
  }
  if (!OnCalcFields) return;
  // From here until the reset below, fields read from and write to this record. The reset also
  // happens on an exception; otherwise later reads would keep going to this row.
  calculating_ = &record.Values;
  try {
    OnCalcFields(*this);
  } catch (...) {
    calculating_ = nullptr;
    throw;
  }
  calculating_ = nullptr;
}

// Does nothing on a dataset that is already open; call Close first to run the statement again.
// BeforeOpen runs before the command text is used, so a handler can still change the statement or
// its parameters.
void TClientDataSet::Open() {
  if (Active()) return;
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
      // Positions beyond the column list belong to the calculated fields; they get a null
      // placeholder that Calculate fills below.
      if (f < columnOfField.size()) {
        record.Values.push_back(AsFieldType(source[columnOfField[f]], *fields_[f]));
      } else {
        record.Values.push_back(TDbValue::MakeNull(fields_[f]->DataType()));
      }
    }
    rows_.push_back(std::move(record));
  }
  // Must come before First, which refuses to work on a closed dataset.
  state_ = TDataSetState::Browse;
  for (TRecord& record : rows_) Calculate(record);
  First();
  if (AfterOpen) AfterOpen(*this);
}

// Drops the rows together with changes not yet applied, and destroys the fields, so pointers and
// references to a TField are invalid afterwards. The command text, parameters and field
// definitions remain for the next Open.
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

std::int64_t TClientDataSet::Execute() { return session_->Execute(commandText_, params_).RowsAffected; }

// Starts a row of nulls in the edit buffer. Neither the rows nor the cursor change before Post, so
// Cancel returns to the row that was current.
void TClientDataSet::Append() {
  CheckBrowseMode();
  editBuffer_.clear();
  for (const auto& field : fields_) editBuffer_.push_back(TDbValue::MakeNull(field->DataType()));
  insertAt_ = rows_.size();
  state_ = TDataSetState::Insert;
}

void TClientDataSet::Insert() {
  CheckBrowseMode();
  const bool empty = IsEmpty();
  Append();
  // Append has just set the position to the end; this moves it to the current row, so the new row
  // lands in front of that one.
  insertAt_ = empty ? rows_.size() : std::min(cursor_, rows_.size());
}

void TClientDataSet::Edit() {
  CheckActive();
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return;
  // Without a visible row to edit, a new one is started, so callers can edit and post without
  // testing for an empty dataset.
  if (IsEmpty()) {
    Append();
    return;
  }
  editBuffer_ = rows_[cursor_].Values;
  state_ = TDataSetState::Edit;
}

// Moves the edit buffer into the rows and records the change for ApplyUpdates; nothing goes to the
// database here. Outside Edit and Insert mode it does nothing.
void TClientDataSet::Post() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  for (const auto& field : fields_) {
    if (field->FieldKind() == TFieldKind::Data && field->Required && editBuffer_[field->Index()].Null) {
      throw EDatabaseError("Field '" + field->FieldName() + "' must have a value");
    }
  }
  if (state_ == TDataSetState::Insert) {
    TRecord record;
    record.Values = std::move(editBuffer_);
    record.Original.assign(record.Values.size(), TDbValue());
    record.Status = TStatus::Inserted;
    // The sequence number is shared by inserts, edits and deletes, so that ApplyUpdates can replay
    // them in the order they were made.
    record.Order = ++changeOrder_;
    Calculate(record);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(insertAt_), std::move(record));
    cursor_ = insertAt_;
    current_ = true;
  } else {
    TRecord& record = rows_[cursor_];
    // Only the first edit since the last write saves the old values; later edits must keep them,
    // because the update finds its row by what the database still holds. A new row stays Inserted
    // when edited, so it leads to one insert with its latest values.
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
  if (AfterPost) AfterPost(*this);
}

void TClientDataSet::Cancel() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  editBuffer_.clear();
  state_ = TDataSetState::Browse;
}

// Removes the current row and keeps it aside for ApplyUpdates. In Insert mode it only drops the
// unfinished row.
void TClientDataSet::Delete() {
  CheckActive();
  if (state_ == TDataSetState::Insert) {
    Cancel();
    return;
  }
  if (state_ == TDataSetState::Edit) Cancel();
  if (IsEmpty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
  TRecord record = std::move(rows_[cursor_]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_));
  // A row that was never written needs no delete statement and simply disappears.
  if (record.Status != TStatus::Inserted) {
    // A Modified row already holds the database's values in Original, and the delete must search
    // by those, not by the edited ones.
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

// Changes are written to the first table named after "from" in the command text. The loop strips
// trailing characters that belong to the statement, so "t;" becomes "t".
std::string TClientDataSet::UpdateTableName() const {
  std::string table = TableAfterFirstFrom(commandText_);
  while (!table.empty() && (table.back() == ';' || table.back() == ')')) table.pop_back();
  return table;
}

std::string TClientDataSet::Marker(std::size_t index) const { return session_->Connection().ParameterMarker(index); }

// Matches the row on the old values of all data fields, so a row that someone else changed in one
// of these columns is not found and not overwritten. Each value is added before its marker is
// made: after one assignment in the set part, the first marker here has index 2.
std::string TClientDataSet::WhereClause(const TRecord& record, std::vector<TDbValue>& values) const {
  std::string where;
  for (const auto& field : fields_) {
    if (field->FieldKind() != TFieldKind::Data) continue;
    if (!where.empty()) where += " and ";
    const TDbValue& old = record.Original[field->Index()];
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
  try {
    std::vector<TDbValue> values;
    // Tested before the status, because a deleted record still carries the Unmodified or Modified
    // status it had.
    if (deleted) {
      const std::string sql = "delete from " + table + " where " + WhereClause(record, values);
      // No row hit means that the old values no longer match what the table holds; this is
      // reported as an error although the statement itself succeeded.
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
        // Null columns are left out of the insert, so the database can fill in a default or
        // generate the key.
        if (value.Null) continue;
        if (!columns.empty()) {
          columns += ", ";
          markers += ", ";
        }
        values.push_back(value);
        columns += field->FieldName();
        markers += Marker(values.size());
      }
      const std::string sql = columns.empty() ? "insert into " + table + " default values"
                                              : "insert into " + table + " (" + columns + ") values (" + markers + ")";
      const TDbResult result = session_->ExecuteInsert(table, sql, values);
      // The row learns the key the database gave it, so that a later change
      // of the same row finds it.
      TField* key = FindField("dnkey");
      // A key that was filled in beforehand is kept; only a null one takes the returned value.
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
      // Only columns that differ from the saved values are set. When an edit put back the old
      // values nothing is sent, and the change counts as written.
      if (value.SameAs(record.Original[field->Index()])) continue;
      if (!assignments.empty()) assignments += ", ";
      if (value.Null) {
        assignments += field->FieldName() + " = null";
      } else {
        values.push_back(value);
        assignments += field->FieldName() + " = " + Marker(values.size());
      }
    }
    if (assignments.empty()) {
      savepoint.Gelukt();
      return true;
    }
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

// Writes the pending changes one by one and returns the number that failed. A negative maxErrors
// sets no limit, 0 stops at the first failure, and 2 stops at the third. Changes written before a
// stop count as done; failed ones and those not reached stay pending.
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
  // Statements must follow the order of the edits: a row deleted to make room for a new one with
  // the same key has to go first. The sequence numbers are unique, so the order is fully
  // determined.
  std::sort(changes.begin(), changes.end(), [](const TChange& a, const TChange& b) { return a.Order < b.Order; });

  int errors = 0;
  // Finished deletes are only marked during the loop, because removing them at once would shift
  // the indexes kept in changes.
  std::vector<bool> deletedDone(deleted_.size(), false);
  for (const TChange& change : changes) {
    TRecord& record = change.Deleted ? deleted_[change.Index] : rows_[change.Index];
    std::string error;
    if (WriteChange(record, change.Deleted, error)) {
      if (change.Deleted) {
        deletedDone[change.Index] = true;
      } else {
        record.Status = TStatus::Unmodified;
        // The old values are no longer needed: the next Post on this row saves the values just
        // written as its new starting point.
        record.Original.clear();
      }
      continue;
    }
    applyErrors_.push_back(error);
    ++errors;
    if (maxErrors >= 0 && errors > maxErrors) break;
  }
  std::vector<TRecord> remaining;
  for (std::size_t i = 0; i < deleted_.size(); ++i) {
    if (!deletedDone[i]) remaining.push_back(std::move(deleted_[i]));
  }
  deleted_ = std::move(remaining);
  return errors;
}

// Forgets the pending changes without writing them. Rows keep their present values and count as
// unmodified, and deleted rows cannot be restored afterwards.
void TClientDataSet::MergeChangeLog() {
  for (TRecord& record : rows_) {
    record.Status = TStatus::Unmodified;
    record.Original.clear();
  }
  deleted_.clear();
}

// Ends an edit in progress, drops new rows and gives edited rows their old values back. Deleted
// rows return at the end of the list, not at their former position.
void TClientDataSet::CancelUpdates() {
  Cancel();
  std::vector<TRecord> restored;
  for (TRecord& record : rows_) {
    if (record.Status == TStatus::Inserted) continue;
    if (record.Status == TStatus::Modified) record.Values = record.Original;
    record.Status = TStatus::Unmodified;
    record.Original.clear();
    restored.push_back(std::move(record));
  }
  for (TRecord& record : deleted_) {
    record.Status = TStatus::Unmodified;
    restored.push_back(std::move(record));
  }
  rows_ = std::move(restored);
  deleted_.clear();
  // First throws on a closed dataset, so it is called only when there is one open.
  if (Active()) First();
}

// Applies the changes and turns a failure into one log line and a false result. With a limit of 0
// the work stops at the first failure, so the count logged is 1.
bool ApplyAndReport(TClientDataSet& dataSet, const TLogSink& log) {
  const int errors = dataSet.ApplyUpdates(0);
  if (errors == 0) return true;
  SchrijfLog(log, 1,
             "Update van dataset " + QuoteSqlText(dataSet.Name()) + " mislukt! (" + std::to_string(errors) +
                 " fouten)");
  // Drops the failed change and those not reached, so that a later call does not try them again.
  // The rows in memory keep the unwritten values until the dataset is closed and reopened.
  dataSet.MergeChangeLog();
  return false;
}
