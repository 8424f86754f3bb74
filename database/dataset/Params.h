// The parameters of a statement, bound by name (":name" in the text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DbTypes.h"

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
  // A date outside the years 1 to 9999 binds as NULL.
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
