// Escaping and unescaping of element texts and attribute values.
#include "xml/Escaping.h"

#include "Rtl.h"
#include "ZvXMLParser.h"

namespace xml_detail {

std::string DecodeOnce(std::string_view s, std::vector<std::uint32_t>* inserted) {
  std::string out;
  out.reserve(s.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '&' && c != '<') continue;
    const TDecodePattern* p = PatternAt(s, i);
    if (p == nullptr) continue;
    out.append(s.substr(copied, i - copied));
    const char r = p->replacement[0];
    if (inserted != nullptr && (r == '&' || r == '<' || r == '>')) {
      inserted->push_back(static_cast<std::uint32_t>(out.size()));
    }
    out.append(p->replacement);
    i += p->text.size() - 1;
    copied = i + 1;
  }
  out.append(s.substr(copied));
  return out;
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
