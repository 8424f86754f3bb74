/*
 * Reads and writes the value of one column in the dataset's current row, converting between whole
 * numbers, floats, dates, booleans and text. The As... readers take the value through Value(),
 * which looks it up in the owner's active buffer on each call, and choose the conversion by the
 * type of the stored value. The Set... methods choose by the type of the field instead, hand over
 * to one another where another form suits it better, and end in Store, which writes to the buffer
 * the owner gives out. AsFieldType stands apart from the buffers: it converts a value to the type
 * of a field and returns it.
 */
#include "dataset/Field.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "DataSet.h"
#include "Rtl.h"
#include "SqlText.h"

namespace {

// Takes the text only when the whole of it, blanks around it aside, is one decimal number: "12"
// passes, "12a" and "1.5" fail because strtoll stops before the end. On failure the output keeps
// its old value.
bool ParseInteger(std::string_view text, std::int64_t& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  // strtoll reports overflow only through errno and does not reset it on success, so an older
  // error would otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(trimmed.c_str(), &end, 10);
  if (errno != 0 || end != trimmed.c_str() + trimmed.size()) return false;
  value = parsed;
  return true;
}

// The same whole-text rule as ParseInteger: "1e3" gives 1000, while "1.5x" is refused because
// strtod stops at the x.
bool ParseFloat(std::string_view text, double& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(trimmed.c_str(), &end);
  if (end != trimmed.c_str() + trimmed.size()) return false;
  value = parsed;
  return true;
}

bool IsWhole(TFieldType type) { return type == TFieldType::Integer || type == TFieldType::LargeInt; }

}  // namespace

// A column value as the type of the field that reads it (a persistent field
// may name another type than the column has). The text stays the server's,
// so the value still binds back exactly.
TDbValue AsFieldType(TDbValue value, const TField& field) {
  const TFieldType target = field.DataType();
  // NULL needs no conversion but still takes the field's type, so that the type of the result does
  // not depend on whether the row had a value.
  if (value.Null || value.Type == target || target == TFieldType::String) {
    // Read as text, the server's text is the value.
    value.Type = target;
    return value;
  }
  bool ok = true;
  // Both whole types keep their number in Int, so only the type set at the end changes.
  if (IsWhole(target) && IsWhole(value.Type)) {
  } else if (IsWhole(target) && value.Type == TFieldType::Float) {
    // Rounds by the current rounding mode, by default to the even neighbour at a half: 2.5 gives 2
    // and 3.5 gives 4.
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
    // Other pairs have no conversion here, such as a date read by a number field or a number read
    // by a boolean field.
    ok = false;
  }
  // Type is replaced only after this check, so the message can still name the type the value came
  // with.
  if (!ok) {
    throw EDatabaseError("Type mismatch for field '" + field.FieldName() + "', expecting: " +
                         FieldTypeName(target) + " actual: " + FieldTypeName(value.Type));
  }
  value.Type = target;
  return value;
}

bool TField::IsNull() const { return Value().Null; }

// Gives a reference into the active row, or to a shared static value when there is no active row
// or it has no place at this index. The static keeps that second reference valid after the return.
// A reference into the row is good only as long as the row's buffer stays as it is, so don't hold
// on to it across changes of the dataset.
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

// Floats round to the nearest whole number, but a date drops its fraction: a date value of
// 45000.75 gives 45000, where the float 45000.75 gives 45001. Text must be a whole number, else
// EDatabaseError is raised.
std::int64_t TField::AsLargeInt() const {
  const TDbValue& v = Value();
  if (v.Null) return 0;
  switch (v.Type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Boolean: return v.Int;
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
    // A number is taken as the TDateTime value itself, the reverse of what AsFloat gives for a
    // date.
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
// raises nothing. Other types go through AsLargeInt, so a float is rounded first: 0.4 is false and
// 0.6 is true.
bool TField::AsBoolean() const {
  const TDbValue& v = Value();
  if (v.Null) return false;
  if (v.Type == TFieldType::String) {
    const std::string upper = UpperAscii(Trim(v.Text));
    return upper == "T" || upper == "TRUE" || upper == "Y" || upper == "1";
  }
  return AsLargeInt() != 0;
}

// The setters all end here. The value takes the field's own type, so a number made by FromInteger
// becomes a LargeInt in a LargeInt field, and later readers can rely on the type in the buffer.
void TField::Store(TDbValue value) {
  std::vector<TDbValue>* buffer = owner_->WritableBuffer(*this);
  value.Type = type_;
  (*buffer)[index_] = std::move(value);
}

void TField::SetAsString(std::string_view text) {
  // An empty text makes a number or date field NULL, as on the platform.
  if (text.empty() && (IsWhole(type_) || type_ == TFieldType::Float || type_ == TFieldType::DateTime)) {
    // Only a text of length zero comes here. One of blanks goes on to the parser, which refuses
    // it, so it raises an error instead of making the field NULL.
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
      // Stored as the parsed stamp, without the detour through the floating-point number of a
      // TDateTime that SetAsDateTime would take.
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
      // A size of 0 means that no width is known, so nothing is cut then.
      if (cutsToSize_ && size_ > 0 && value.size() > static_cast<std::size_t>(size_)) {
        value.resize(static_cast<std::size_t>(size_));
      }
      Store(TDbValue::FromString(std::move(value)));
      return;
    }
  }
}

// Gives the number the form the field holds. A text field goes on to SetAsString, so the cut to
// its width applies there too. The two setters call each other but cannot loop: SetAsString comes
// here only for whole-number fields, and those go straight to Store.
void TField::SetAsInteger(std::int64_t number) {
  switch (type_) {
    case TFieldType::Float: Store(TDbValue::FromFloat(static_cast<double>(number))); return;
    case TFieldType::DateTime: SetAsDateTime(TDateTime(static_cast<double>(number))); return;
    case TFieldType::Boolean: Store(TDbValue::FromBoolean(number != 0)); return;
    case TFieldType::Integer:
    case TFieldType::LargeInt: Store(TDbValue::FromInteger(number)); return;
    default: SetAsString(std::to_string(number)); return;
  }
}

void TField::SetAsFloat(double number) {
  switch (type_) {
    case TFieldType::Integer:
    // The same rounding as on reading: 2.5 set on a whole-number field is stored as 2.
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
    case TFieldType::String:
      // As a date column: a value outside the years 1 to 9999 is NULL.
      if (!DateTimeInRange(value)) {
        Clear();
        return;
      }
      SetAsString(FormatTimestamp(TimestampFromDateTime(value)));
      return;
    // Whole-number and boolean fields refuse a date, although AsLargeInt can read a date as a
    // number.
    default: throw EDatabaseError("Field '" + name_ + "' cannot hold a date and time");
  }
}

void TField::SetAsBoolean(bool value) {
  if (type_ == TFieldType::String) {
    // AsBoolean reads these two letters back as true and false.
    SetAsString(value ? "T" : "F");
    return;
  }
  if (type_ == TFieldType::Boolean) {
    Store(TDbValue::FromBoolean(value));
    return;
  }
  SetAsInteger(value ? 1 : 0);
}

// Copies a value of whatever type into this field by way of the setter for the value's type, so
// the conversions and refusals of that setter apply. An empty text copied to a number field
// therefore becomes NULL.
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
        // Between two date values the stamp is kept as it is; only a field of another type gets it
        // by way of TDateTime.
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
