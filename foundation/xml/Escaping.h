// The unescaping patterns of element and attribute texts, shared by the
// escaping routines and the reader's element text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xml_detail {

inline bool StartsAt(std::string_view s, std::size_t i, std::string_view what) {
  return s.size() - i >= what.size() && s.compare(i, what.size(), what) == 0;
}

// The patterns that unescaping replaces: "<br/>" (CR LF), the entities
// "&lt;", "&gt;", "&quot;", "&amp;" and "&apos;", and, where character
// references are read, "&#N;" and "&#xH;" (the character of that code in
// Windows-1252, "?" for one it lacks). A reference to code 0 or beyond the
// last Unicode code point, or with more than kMaxReferenceDigits digits,
// is no pattern and stays as written.
//
// No pattern holds "&" or "<" but as its first character, and every one
// begins with one of them; so patterns never overlap, and a pattern that
// covers a position begins at the nearest "&" or "<" at or before it.
inline bool MayStartPattern(char c) { return c == '&' || c == '<'; }
inline constexpr std::size_t kMaxReferenceDigits = 16;
inline constexpr std::size_t kMaxPatternLength = 3 + kMaxReferenceDigits + 1;  // "&#x", digits, ";"

struct TDecodeMatch {
  std::size_t length = 0;  // the pattern's length in the text; 0 when none
  char replacement[2] = {0, 0};
  std::size_t replacementSize = 0;
  std::string_view Replacement() const { return std::string_view(replacement, replacementSize); }
};

// The character that Windows-1252 gives a Unicode code point, or "?".
char Windows1252Character(std::uint32_t codePoint);

// The pattern that starts at position i, if any. Character references and
// "&apos;" are patterns only when `references` is set (the reader's texts
// and attribute values); without it only "<br/>" and the four entities of
// the text as a whole are.
TDecodeMatch MatchAt(std::string_view s, std::size_t i, bool references);

// One unescaping pass. When `inserted` is given, it receives the positions
// in the result of the characters a replacement produced that can take part
// in a pattern of the next pass (every one but CR and LF).
std::string DecodeOnce(std::string_view s, std::vector<std::uint32_t>* inserted, bool references = true);

// Whether a pattern of a next pass covers one of the positions a pass
// produced (`inserted`, as DecodeOnce gives them).
bool PatternCoversAny(std::string_view s, const std::vector<std::uint32_t>& inserted);

}  // namespace xml_detail
