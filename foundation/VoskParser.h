// The one object through which a message text is read and built: set the
// text (parse it), get the text, start a new root, add elements with typed
// values. A text that cannot be read never raises: it only sets Status to 4
// and leaves the tree as far as it was read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DateTime.h"
#include "Stream.h"
#include "ZvXMLParser.h"

class TVoskParser {
 public:
  static constexpr std::uint8_t StatusNew = 0;
  static constexpr std::uint8_t StatusLoaded = 3;
  static constexpr std::uint8_t StatusFailed = 4;

  // Encoding "ISO-8859-1", CrLfInAsString on, an empty nameless root.
  TVoskParser() = default;
  virtual ~TVoskParser() = default;
  TVoskParser(const TVoskParser&) = delete;
  TVoskParser& operator=(const TVoskParser&) = delete;

  // Loads the document from the text; Status 3 on success, 4 on any error.
  virtual void SetXML(std::string_view value);
  // The same for a text the parser may keep as it is, without a copy.
  void SetXML(std::string&& value);
  // The same for a text that the caller keeps while the load runs, read
  // where it stands: the parser keeps no copy, and XML() is empty after it.
  void ReadXML(std::string_view value);
  void SetXML(const char* value) { SetXML(std::string_view(value)); }
  // The document as text: the header line, an optional style-sheet line and
  // the tree. The text is also kept in XML().
  std::string GetXML();

  // Clears the document and names its root; Encoding, StyleSheet and
  // CrLfInAsString stay as they were.
  TXMLItem* NewRoot(std::string_view name);
  // Appends a child named Name to Parent, or to Root() when Parent is null.
  // Throws std::logic_error when Parent is null before the first NewRoot.
  TXMLItem* AddItem(TXMLItem* parent, std::string_view name);

  // AddItem, then the element's text from the value:
  //   a whole number as decimal text; a floating-point number as "0.00"
  //   (at least one digit before ".", exactly two after, halves rounded away
  //   from zero); a date as "yyyy-mm-dd" (time of day dropped; date 0 gives
  //   no text); a text unchanged unless it is blank. Truth values, nulls and
  //   64-bit numbers give no text.
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, int value);
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, double value);
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, TDateTime value);
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, std::string_view value);
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, const std::string& value);
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, const char* value);
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, bool value);
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, long value);
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, long long value);
  TXMLItem* AddValue(TXMLItem* parent, std::string_view name, std::nullptr_t value);

  const std::string& XML() const { return xml_; }
  TXMLItem* Root() const { return root_; }
  TZvXMLParser& Parser() { return parser_; }
  const TZvXMLParser& Parser() const { return parser_; }
  std::uint8_t Status() const { return status_; }
  // Why the last SetXML failed (the reader's message); empty after success.
  const std::string& LoadError() const { return loadError_; }

 private:
  TMemoryStream stream_;
  std::string xml_;
  TXMLItem* root_ = nullptr;
  TZvXMLParser parser_;
  std::uint8_t status_ = StatusNew;
  std::string loadError_;

  // Parses text (xml_ or the caller's).
  void Load(std::string_view text);
};

// A floating-point number in the pattern "0.00", locale-free.
std::string FormatFloat00(double value);
