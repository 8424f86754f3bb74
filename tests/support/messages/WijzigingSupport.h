// Test support for the change, status, document and barcode messages: the
// rows of wijzig_document_seed.sql, and reading single values back out of a
// composed message.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Rtl.h"
#include "Tekenset.h"
#include "TempFolder.h"
#include "VoskParser.h"

namespace wijziging_test {

// The seed file is UTF-8; the connection's client encoding is Windows-1252.
inline std::string Seed() {
  return Utf8NaarWindows1252(
      ReadFile((std::filesystem::path(__FILE__).parent_path() / "wijzig_document_seed.sql").string()));
}

// One element of a composed message, found by its path of names below the
// SOAP Body's message element ("ns:object/ns:resultaat/ns:omschrijving");
// null when it is missing. The parser holds the tree.
inline TXMLItem* Element(TVoskParser& parser, const std::string& bericht, std::string_view pad) {
  parser.SetXML(bericht);
  TXMLItem* item = parser.Parser().Root().ItemOfName("soapenv:Body");
  if (item == nullptr || item->SubItemCount() == 0) return nullptr;
  item = item->SubItems(0);
  while (!pad.empty() && item != nullptr) {
    const std::size_t slash = pad.find('/');
    item = item->ItemOfName(pad.substr(0, slash));
    pad = slash == std::string_view::npos ? std::string_view() : pad.substr(slash + 1);
  }
  return item;
}

// Its text, "(nil)" when it carries xsi:nil, "(geen)" when it is missing.
inline std::string Waarde(const std::string& bericht, std::string_view pad) {
  TVoskParser parser;
  const TXMLItem* item = Element(parser, bericht, pad);
  if (item == nullptr) return "(geen)";
  if (item->Params().Values("xsi:nil") == "true") return "(nil)";
  return item->Text();
}

}  // namespace wijziging_test
