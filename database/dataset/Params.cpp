/*
 * Keeps the named parameters of a statement and the values to bind to them. ParseFrom fills the
 * list from the SQL text, the setters then give the values, and TDbSession::Execute looks them up
 * by name and refuses a parameter that was never assigned.
 */
#include "dataset/Params.h"

#include "SqlText.h"

void TParam::SetAsString(std::string_view text) { SetValue(TDbValue::FromString(std::string(text))); }
void TParam::SetAsInteger(std::int64_t number) { SetValue(TDbValue::FromInteger(number)); }
void TParam::SetAsFloat(double number) { SetValue(TDbValue::FromFloat(number)); }
void TParam::SetAsDateTime(TDateTime value) { SetValue(TDbValue::FromDateTime(value)); }

void TParam::SetValue(const TDbValue& value) {
  value_ = value;
  assigned_ = true;
}

// An explicit NULL counts as assigned, so Execute binds it, where a parameter left alone raises an
// error.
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

// Letter case is ignored for ASCII, and the first match wins. The pointer goes into the list, so
// ParseFrom or Clear makes it invalid.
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

// Earlier values are lost, and the parameters start unassigned.
void TParams::ParseFrom(std::string_view sql) {
  items_.clear();
  // Only the names are used; the rewritten text is dropped, so the marker can be anything.
  const TParsedStatement parsed = ParseNamedParameters(sql, [](std::size_t) { return std::string("?"); });
  for (const std::string& name : parsed.Names) items_.emplace_back(name);
}
