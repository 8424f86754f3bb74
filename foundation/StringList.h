// An ordered list of text lines with name=value access, as the attribute
// lists of XML elements and other small settings lists use it. A line's name
// is the part before its first "="; a line without "=" has no name. Name
// lookups ignore case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  // Line Index; throws std::out_of_range outside 0 .. Count - 1.
  const std::string& operator[](int index) const;
  void Put(int index, std::string line);
  int Add(std::string line);
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear() { lines_.clear(); }
  void Reserve(int count) { lines_.reserve(static_cast<std::size_t>(count > 0 ? count : 0)); }
  void Assign(const TStringList& other) { lines_ = other.lines_; }

  // The name of line Index: the part before its first "=", or "" when the
  // line holds no "=".
  std::string Names(int index) const;
  // The part of line Index after its first "=", or "" when there is none.
  std::string ValueFromIndex(int index) const;
  // The first line whose name equals Name without regard to case; -1 when
  // there is none. Lines without "=" never match.
  int IndexOfName(std::string_view name) const;
  int IndexOf(std::string_view line) const;
  // The value of the first line named Name, or "".
  std::string Values(std::string_view name) const;
  // Sets the value of the first line named Name, adding "Name=Value" when
  // there is none. An empty Value deletes that line instead.
  void SetValue(std::string_view name, std::string_view value);

  // All lines, each followed by CR LF.
  std::string Text() const;
  // Replaces the lines with those of Text, split at CR LF, CR or LF; a final
  // line break does not start another line.
  void SetText(std::string_view text);

  const std::vector<std::string>& Lines() const { return lines_; }
  friend bool operator==(const TStringList& a, const TStringList& b) {
    return a.lines_ == b.lines_;
  }

 private:
  std::vector<std::string> lines_;
};
