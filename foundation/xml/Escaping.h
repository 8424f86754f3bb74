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

// The five unescaping patterns. None of them can overlap another, and the
// characters they leave behind never complete a later pattern of the same
// pass, so one left-to-right scan gives what five replace-alls in a row give.
struct TDecodePattern {
  std::string_view text;
  std::string_view replacement;
};
inline constexpr TDecodePattern kDecodePatterns[] = {
    {"<br/>", "\r\n"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"},
};

// The pattern that starts at position i, or nullptr.
inline const TDecodePattern* PatternAt(std::string_view s, std::size_t i) {
  const char c = s[i];
  if (c != '&' && c != '<') return nullptr;
  for (const TDecodePattern& p : kDecodePatterns) {
    if (StartsAt(s, i, p.text)) return &p;
  }
  return nullptr;
}

// One unescaping pass. When `inserted` is given, it receives the positions
// in the result of the characters a replacement produced that can take part
// in a pattern of the next pass ("&" and "<" can start one, ">" can end one).
std::string DecodeOnce(std::string_view s, std::vector<std::uint32_t>* inserted);

}  // namespace xml_detail
