// The unescaping of element and attribute texts, shared by the escaping
// routines and the reader's element text.
#pragma once

#include <string>
#include <string_view>

namespace xml_detail {

// One unescaping pass over S, appended to Out: "<br/>" becomes CR LF, the
// entities "&lt;", "&gt;", "&quot;" and "&amp;" their characters, and, where
// `references` is set (the reader's texts and attribute values), "&apos;"
// and the character references "&#N;" and "&#xH;" too (the character of
// that code in Windows-1252, "?" for one it lacks). A reference that XML
// does not allow (CharacterReferenceAt) stays as written.
void DecodeInto(std::string& out, std::string_view s, bool references);

}  // namespace xml_detail
