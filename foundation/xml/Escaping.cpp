// Escaping and unescaping of element texts and attribute values.
#include "xml/Escaping.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ZvXMLParser.h"

namespace xml_detail {

namespace {

bool StartsAt(std::string_view s, std::size_t i, std::string_view what) {
  return s.size() - i >= what.size() && s.compare(i, what.size(), what) == 0;
}

// Every pattern begins with "&" or "<".
bool MayStartPattern(char c) { return c == '&' || c == '<'; }

struct TDecodeMatch {
  std::size_t length = 0;  // the pattern's length in the text; 0 when none
  char replacement[2] = {0, 0};
  std::size_t replacementSize = 0;
  std::string_view Replacement() const { return std::string_view(replacement, replacementSize); }
};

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

// The character that Windows-1252 gives a Unicode code point, or "?".
char Windows1252Character(std::uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  if (codePoint >= 0x100) {
    for (std::uint32_t k = 0; k < 32; ++k) {
      if (kHoog[k] == codePoint) return static_cast<char>(0x80 + k);
    }
  }
  return '?';
}

// "&#N;" or "&#xH;" at position i.
TDecodeMatch ReferenceAt(std::string_view s, std::size_t i) {
  TDecodeMatch m;
  const TCharacterReference r = CharacterReferenceAt(s, i);
  if (r.Length == 0) return m;
  m.length = r.Length;
  m.replacement[0] = Windows1252Character(r.Code);
  m.replacementSize = 1;
  return m;
}

// The pattern that starts at position i, if any. Character references and
// "&apos;" are patterns only when `references` is set.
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

}  // namespace

void DecodeInto(std::string& out, std::string_view s, bool references) {
  if (out.empty()) out.reserve(s.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!MayStartPattern(s[i])) continue;
    const TDecodeMatch m = MatchAt(s, i, references);
    if (m.length == 0) continue;
    out.append(s.substr(copied, i - copied));
    out.append(m.Replacement());
    i += m.length - 1;
    copied = i + 1;
  }
  out.append(s.substr(copied));
}

}  // namespace xml_detail

namespace {

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The characters that XML 1.0 allows.
bool IsXmlCharacter(std::uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

}  // namespace

TCharacterReference CharacterReferenceAt(std::string_view s, std::size_t i) {
  TCharacterReference r;
  if (s.substr(i, 2) != "&#") return r;
  std::size_t p = i + 2;
  const bool hex = p < s.size() && s[p] == 'x';
  if (hex) ++p;
  const std::size_t first = p;
  std::uint32_t code = 0;
  for (; p < s.size(); ++p) {
    const int d = DigitValue(s[p], hex);
    if (d < 0) break;
    // Leading zeros change nothing; a code beyond the last code point stays
    // beyond it however many digits follow.
    code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
  }
  if (p == first || p >= s.size() || s[p] != ';' || !IsXmlCharacter(code)) return r;
  r.Length = p + 1 - i;
  r.Code = code;
  return r;
}

namespace {

constexpr std::string_view kCDataOpen = "<![CDATA[";
constexpr std::string_view kCDataClose = "]]>";

// Exactly one CDATA section, its markers as XML writes them (a marker in
// other letter case is text to a reader), with no end marker inside it.
bool IsSingleCDataSection(std::string_view s) {
  if (!s.starts_with(kCDataOpen) || s.size() < kCDataOpen.size() + kCDataClose.size()) return false;
  return s.find(kCDataClose, kCDataOpen.size()) == s.size() - kCDataClose.size();
}

// A character that XML 1.0 does not allow in a document: the controls below
// 20 hex other than tab, line feed and carriage return.
bool IsVerbodenTeken(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// What such a character is written as: a vertical tab or form feed (a line
// break in pasted text) as a line feed, any other as "?".
char VervangingVanVerbodenTeken(char c) { return c == '\v' || c == '\f' ? '\n' : '?'; }

}  // namespace

std::string EncodeXMLText(std::string_view s) {
  // Only a text that is exactly one CDATA section goes out as it stands; a
  // text that merely begins like one could otherwise carry raw markup.
  if (IsSingleCDataSection(s)) {
    std::string out(s);
    for (char& c : out) {
      if (IsVerbodenTeken(c)) c = VervangingVanVerbodenTeken(c);
    }
    return out;
  }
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
      default: out.push_back(IsVerbodenTeken(c) ? VervangingVanVerbodenTeken(c) : c);
    }
  }
  return out;
}

std::string DecodeXMLText(std::string_view s) {
  std::string out;
  xml_detail::DecodeInto(out, s, true);
  return out;
}

std::string DecodeXMLEntities(std::string_view s) {
  std::string out;
  xml_detail::DecodeInto(out, s, false);
  return out;
}
