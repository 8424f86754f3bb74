// Reading the name and the attributes of a start-tag or empty-element token.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "StringList.h"

namespace xml_detail {

// The element name of a tag whose first blank and first "/" are known.
std::string TagNameAt(std::string_view token, std::size_t blank, std::size_t slash);
// The attributes of a tag whose first blank is known, into Params.
void ParseAttributesAt(std::string_view token, std::size_t blank, TStringList& params);

}  // namespace xml_detail
