// One column of a client dataset: read and set by type, and the conversion of
// a server value to the type of the field that holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DbTypes.h"

class TClientDataSet;

enum class TFieldKind { Data, Calculated };

// One column of a client dataset. Reading a NULL gives "", 0 or date 0.
class TField {
 public:
  // cutsToSize: a text set on the field is cut to its width. Only a field
  // declared with its width (a persistent or calculated field) cuts; a field
  // made from a column of the server writes its text whole, and a text the
  // column cannot hold is refused by the database when it is written.
  TField(TClientDataSet* owner, std::size_t index, std::string name, TFieldType type, int size, TFieldKind kind,
         bool cutsToSize = true)
      : owner_(owner),
        index_(index),
        name_(std::move(name)),
        type_(type),
        size_(size),
        kind_(kind),
        cutsToSize_(cutsToSize) {}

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
  // field, in its calculation). A text longer than the declared width of a
  // field that cuts is cut to the width; every other text is kept whole. A
  // date outside the years 1 to 9999 is stored as NULL.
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
  bool cutsToSize_;
};

// A value read from the server as the type of the field that holds it;
// raises EDatabaseError "Type mismatch for field ..." where none fits.
TDbValue AsFieldType(TDbValue value, const TField& field);
