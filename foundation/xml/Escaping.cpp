// Escaping and unescaping of element texts and attribute values.
#include "xml/Escaping.h"

#include "Rtl.h"
#include "ZvXMLParser.h"

namespace xml_detail {

namespace {

struct TNamedPattern {
  std::string_view text;
  std::string_view replacement;
};
constexpr TNamedPattern kNamedPatterns[] = {
    {"<br/>", "\r\n"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}, {"&apos;", "'"},
};

// Windows-1252 bytes 80 to 9F hex and the code points they stand for; the
// five that Windows-1252 leaves unassigned are 0.
constexpr std::uint16_t kHoog[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "&#N;" or "&#xH;" at position i.
TDecodeMatch ReferenceAt(std::string_view s, std::size_t i) {
  TDecodeMatch m;
  std::size_t p = i + 2;
  const bool hex = p < s.size() && s[p] == 'x';
  if (hex) ++p;
  const std::size_t first = p;
  std::uint32_t code = 0;
  bool inRange = true;
  while (p < s.size() && p - first <= kMaxReferenceDigits) {
    const int d = DigitValue(s[p], hex);
    if (d < 0) break;
    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    if (code > 0x10FFFF) {
      inRange = false;
      code = 0x110000;  // kept from growing further
    }
    ++p;
  }
  const std::size_t digits = p - first;
  if (digits == 0 || digits > kMaxReferenceDigits || p >= s.size() || s[p] != ';') return m;
  if (!inRange || code == 0) return m;
  m.length = p + 1 - i;
  m.replacement[0] = Windows1252Character(code);
  m.replacementSize = 1;
  return m;
}

}  // namespace

char Windows1252Character(std::uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  if (codePoint >= 0x100) {
    for (std::uint32_t k = 0; k < 32; ++k) {
      if (kHoog[k] == codePoint) return static_cast<char>(0x80 + k);
    }
  }
  return '?';
}

TDecodeMatch MatchAt(std::string_view s, std::size_t i, bool references) {
  TDecodeMatch m;
  const char c = s[i];
  if (!MayStartPattern(c)) return m;
  if (references && c == '&' && i + 1 < s.size() && s[i + 1] == '#') return ReferenceAt(s, i);
  for (const TNamedPattern& p : kNamedPatterns) {
    if (!references && p.text == "&apos;") continue;
    if (StartsAt(s, i, p.text)) {
      m.length = p.text.size();
      m.replacementSize = p.replacement.size();
      for (std::size_t k = 0; k < m.replacementSize; ++k) m.replacement[k] = p.replacement[k];
      return m;
    }
  }
  return m;
}

std::string DecodeOnce(std::string_view s, std::vector<std::uint32_t>* inserted, bool references) {
  std::string out;
  out.reserve(s.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!MayStartPattern(s[i])) continue;
    const TDecodeMatch m = MatchAt(s, i, references);
    if (m.length == 0) continue;
    out.append(s.substr(copied, i - copied));
    for (const char r : m.Replacement()) {
      if (inserted != nullptr && r != '\r' && r != '\n') inserted->push_back(static_cast<std::uint32_t>(out.size()));
      out.push_back(r);
    }
    i += m.length - 1;
    copied = i + 1;
  }
  out.append(s.substr(copied));
  return out;
}

bool PatternCoversAny(std::string_view s, const std::vector<std::uint32_t>& inserted) {
  for (const std::uint32_t c : inserted) {
    // The nearest "&" or "<" at or before c, within a pattern's length.
    std::size_t start = c;
    std::size_t back = 0;
    while (!MayStartPattern(s[start]) && start > 0 && back + 1 < kMaxPatternLength) {
      --start;
      ++back;
    }
    if (!MayStartPattern(s[start])) continue;
    if (MatchAt(s, start, true).length > c - start) return true;
  }
  return false;
}

}  // namespace xml_detail

using xml_detail::DecodeOnce;

namespace {

bool IsSingleCDataSection(std::string_view s) {
  constexpr std::string_view open = "<![CDATA[";
  constexpr std::string_view close = "]]>";
  if (!AnsiStartsText(open, s) || s.size() < open.size() + close.size()) return false;
  return s.find(close, open.size()) == s.size() - close.size();
}

}  // namespace

std::string EncodeXMLText(std::string_view s) {
  // Only a text that is exactly one CDATA section goes out as it stands; a
  // text that merely begins like one could otherwise carry raw markup.
  if (IsSingleCDataSection(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r':
        if (i + 1 < s.size() && s[i + 1] == '\n') {
          out += "<br/>";
          ++i;
        } else {
          out.push_back(c);
        }
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string DecodeXMLText(std::string_view s) { return DecodeOnce(s, nullptr); }

std::string DecodeXMLEntities(std::string_view s) { return DecodeOnce(s, nullptr, false); }
