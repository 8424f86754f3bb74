/*
 * Keeps the lines in one vector and splits a line into name and value only when asked, so no
 * separate index of names has to be kept in step. Access by index passes a range check that throws
 * before the vector is touched. Searches run from the front and the first match wins; reading or
 * setting a value by name builds on that search. The whole list can also be written out as one
 * text and rebuilt from one.
 */
#include "StringList.h"

#include <stdexcept>

#include "Rtl.h"

namespace {

void CheckIndex(int index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
}

}  // namespace

const std::string& TStringList::operator[](int index) const {
  CheckIndex(index, lines_.size());
  return lines_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, std::string line) {
  CheckIndex(index, lines_.size());
  lines_[static_cast<std::size_t>(index)] = std::move(line);
}

int TStringList::Add(std::string line) {
  lines_.push_back(std::move(line));
  return Count() - 1;
}

void TStringList::Insert(int index, std::string line) {
  // Index equal to Count is allowed and appends. For anything outside 0 .. Count, CheckIndex
  // throws, so the insert never sees a bad position.
  if (index < 0 || index > Count()) CheckIndex(index, lines_.size());
  lines_.insert(lines_.begin() + index, std::move(line));
}

void TStringList::Delete(int index) {
  CheckIndex(index, lines_.size());
  lines_.erase(lines_.begin() + index);
}

std::string TStringList::Names(int index) const {
  const std::string& line = (*this)[index];
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& line = (*this)[index];
  const std::size_t eq = line.find('=');
  // Only the first "=" splits: "a=b=c" has the value "b=c".
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i];
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && AnsiSameText(line.substr(0, eq), name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int TStringList::IndexOf(std::string_view line) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (AnsiSameText(lines_[i], line)) return static_cast<int>(i);
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  int i = IndexOfName(name);
  if (!value.empty()) {
    // The empty line only gives Put an index to overwrite. A found line is rewritten whole, so
    // setting "size" to "2" turns "Size=1" into "size=2".
    if (i < 0) i = Add(std::string());
    std::string line(name);
    line += '=';
    line += value;
    Put(i, std::move(line));
  } else if (i >= 0) {
    Delete(i);
  }
}

std::string TStringList::Text() const {
  std::string out;
  for (const std::string& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  lines_.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    lines_.emplace_back(text.substr(start, i - start));
    // CR followed by LF is skipped as one break, so "a\r\n\r\nb" gives "a", "" and "b".
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
}
