/*
 * Parses the text in one pass into a vector of sections and an index from the case-folded section
 * name to a position in that vector. Reading goes through Find and FindValue, which fold the asked
 * name with the same AnsiUpperCase that the constructor used for storing; both sides must keep the
 * same folding or lookups miss. The typed readers add the fallback on top of that one lookup.
 */
#include "IniFile.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "TextUtils.h"

namespace {

std::string_view TrimSpace(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(" \t");
  // For "  a b " first is 2 and last is 4, so three characters remain and the inner blank stays.
  return s.substr(first, last - first + 1);
}

std::string_view StripQuotes(std::string_view s) {
  // The size test keeps a lone quote from counting as both ends of a pair.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

}  // namespace

TIniFile::TIniFile(std::string_view text) {
  constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
  if (text.substr(0, Utf8Mark.size()) == Utf8Mark) text.remove_prefix(Utf8Mark.size());

  TSection* current = nullptr;  // null before the first section and in a repeated one
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // Without a line end the rest is consumed whole; npos + 1 would wrap to 0 and the loop would
    // never finish.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimSpace(line);
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // For "[ Log ]" close is 6, so five characters from position 1 are taken and trimmed to
      // "Log". Without a "]" the name runs to the end of the line.
      const std::string name(TrimSpace(line.substr(1, close == std::string_view::npos ? close : close - 1)));
      const std::string folded = AnsiUpperCase(name);
      if (index_.contains(folded)) {
        current = nullptr;
      } else {
        // The size before the append is the position the new section gets. Positions stay right
        // when the vector grows, while the pointer in current is replaced at each append.
        index_.emplace(folded, sections_.size());
        current = &sections_.emplace_back();
      }
      continue;
    }

    const std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    const std::string_view key = TrimSpace(line.substr(0, equals));
    if (key.empty()) continue;
    // Trimming comes before the quotes are removed, so blanks inside the quotes survive.
    std::string_view value = StripQuotes(TrimSpace(line.substr(equals + 1)));
    if (value.size() > MaxValueLength) value = value.substr(0, MaxValueLength);
    // try_emplace leaves an existing key alone, and Keys grows only on a real insertion, so both
    // hold the same keys.
    if (current->Values.try_emplace(AnsiUpperCase(key), value).second) {
      current->Keys.emplace_back(key);
    }
  }
}

std::optional<TIniFile> TIniFile::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return TIniFile(content.view());
}

const TIniFile::TSection* TIniFile::Find(std::string_view section) const {
  const auto it = index_.find(AnsiUpperCase(section));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

const std::string* TIniFile::FindValue(std::string_view section, std::string_view key) const {
  const TSection* s = Find(section);
  if (s == nullptr) return nullptr;
  const auto it = s->Values.find(AnsiUpperCase(key));
  return it == s->Values.end() ? nullptr : &it->second;
}

bool TIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  const TSection* s = Find(section);
  return s == nullptr ? std::vector<std::string>() : s->Keys;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
  const std::string* value = FindValue(section, key);
  return value == nullptr ? std::string(fallback) : *value;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  const std::string* value = FindValue(section, key);
  return value == nullptr ? fallback : StrToIntDef(*value, fallback);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}
