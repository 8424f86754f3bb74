// An attribute added to an element of a description or answer the module
// builds.
#pragma once

#include <string>
#include <string_view>

#include "ZvXMLParser.h"

inline void AddParam(TXMLItem* item, std::string_view name, std::string_view value) {
  std::string line(name);
  line += '=';
  line += value;
  item->Params().Add(std::move(line));
}
