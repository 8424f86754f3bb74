// Small helpers for the XML model tests: load a text into a document, show a
// tree in one compact line, and read a text as a conforming XML reader does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Stream.h"
#include "ZvXMLParser.h"

// name[attr|attr]{text}(child,child); parts that are empty are left out.
inline std::string Dump(const TXMLItem& item) {
  std::string out = item.Name();
  if (item.Params().Count() > 0) {
    out += '[';
    for (int i = 0; i < item.Params().Count(); ++i) {
      if (i > 0) out += '|';
      out += item.Params()[i];
    }
    out += ']';
  }
  if (!item.Text().empty()) out += "{" + item.Text() + "}";
  if (item.SubItemCount() > 0) {
    out += '(';
    for (int i = 0; i < item.SubItemCount(); ++i) {
      if (i > 0) out += ',';
      out += Dump(*item.SubItems(i));
    }
    out += ')';
  }
  return out;
}

inline void LoadText(TZvXMLParser& doc, std::string_view text) {
  TMemoryStream stream{std::string(text)};
  doc.LoadFromStream(stream);
}

inline std::string SaveText(TZvXMLParser& doc) {
  TMemoryStream stream;
  doc.SaveToStream(stream, false);
  return stream.DataString();
}

// Whether xmllint, a conforming XML reader, can be run.
bool XmllintBeschikbaar();

// What xmllint reads as the string value of the XPath expression in the
// text, in UTF-8; none when it finds the text not well-formed. With
// encoding, the text is read in that encoding (its declaration made to name
// it), as a reader that follows an HTTP header's charset reads it.
std::optional<std::string> ConformGelezen(std::string text, const std::string& xpath,
                                          const std::string& encoding = {});
