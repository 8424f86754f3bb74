// The name and the attributes of a tag.
#include "xml/TagParts.h"

#include <algorithm>
#include <unordered_map>

#include "Rtl.h"
#include "ZvXMLParser.h"

namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

// "Name=value" into Stored, the value as it is stored: when it is longer
// than 2 characters, one leading and one trailing quote of the kind that
// opens it (a double quote when it opens with neither) dropped; trimmed,
// unescaped. False when the value comes out empty.
bool AppendAttributeValue(std::string& stored, std::string_view name, std::string_view value) {
  if (value.size() > 2) {
    const char quote = value.front() == '\'' ? '\'' : '"';
    if (value.front() == quote) value.remove_prefix(1);
    if (value.back() == quote) value.remove_suffix(1);
  }
  value = TrimView(value);
  if (value.empty()) return false;
  if (std::none_of(value.begin(), value.end(), [](char c) { return c == '&' || c == '<'; })) {
    stored.reserve(name.size() + 1 + value.size());
    stored.append(name).append("=").append(value);
    return true;
  }
  const std::string decoded = DecodeXMLText(value);
  if (decoded.empty()) return false;
  stored.append(name).append("=").append(decoded);
  return true;
}

}  // namespace

namespace xml_detail {

std::string TagNameAt(std::string_view token, std::size_t blank, std::size_t slash) {
  if (token.empty()) return std::string();
  if (blank != std::string_view::npos) return std::string(token.substr(1, blank - 1));
  if (slash != std::string_view::npos) return std::string(token.substr(1, slash - 1));
  return std::string(token.substr(1, token.size() - 2));
}

void ParseAttributesAt(std::string_view token, std::size_t blank, TStringList& params) {
  params.Clear();
  if (blank == std::string_view::npos) return;
  std::string_view attrs = token.substr(blank + 1);
  if (attrs.ends_with("/>")) {
    attrs.remove_suffix(2);
  } else if (attrs.ends_with(">")) {
    attrs.remove_suffix(1);
  }
  // Blanks outside quoted values separate the attributes; a value opened by
  // a double or single quote ends at the next quote of that kind. A blank
  // directly before "=" or before a quote disappears, so that blanks around
  // "=" are allowed; every other blank ends a line.
  thread_local std::string scratch;
  std::string& text = scratch;
  text.assign(attrs);
  char* out = text.data();
  std::size_t w = 0;
  char quote = 0;
  const std::size_t n = attrs.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char c = attrs[k];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    }
    if (c == ' ' && quote == 0) {
      const char next = k + 1 < n ? attrs[k + 1] : '\0';
      if (next != '=' && !IsQuote(next)) out[w++] = '\n';
    } else {
      out[w++] = c;
    }
  }
  text.resize(w);
  params.Reserve(static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);

  // Each line (split at CR LF, CR or LF) once, in order. A value is stored
  // under its name, so that of two lines with one name the first receives
  // the value; a value that comes out empty removes its line.
  std::unordered_map<std::string, int> firstOfName;
  auto findName = [&](std::string_view name) -> int {
    if (params.Count() <= 8) {
      for (int k = 0; k < params.Count(); ++k) {
        const std::string& line = params[k];
        if (AnsiSameText(std::string_view(line).substr(0, line.find('=')), name)) return k;
      }
      return -1;
    }
    if (firstOfName.empty()) {
      for (int k = 0; k < params.Count(); ++k) {
        const std::string& line = params[k];
        firstOfName.emplace(AnsiLowerCase(std::string_view(line).substr(0, line.find('='))), k);
      }
    }
    const auto it = firstOfName.find(AnsiLowerCase(name));
    return it == firstOfName.end() ? -1 : it->second;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    const std::string_view line = std::string_view(text).substr(start, i - start);
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;

    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, eq);
    std::string stored;
    if (!AppendAttributeValue(stored, name, line.substr(eq + 1))) continue;
    const int first = findName(name);
    if (first < 0) {
      if (!firstOfName.empty()) firstOfName.emplace(AnsiLowerCase(name), params.Count());
      params.Add(std::move(stored));
    } else {
      params.Put(first, std::move(stored));
      params.Add(std::string(line));
    }
  }
}


}  // namespace xml_detail

std::string TagName(std::string_view token) {
  if (token.empty()) return std::string();
  return xml_detail::TagNameAt(token, token.find(' '), token.find('/'));
}

void ParseAttributes(std::string_view token, TStringList& params) {
  xml_detail::ParseAttributesAt(token, token.find(' '), params);
}
