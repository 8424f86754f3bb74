// A reader of ini files ("[section]" lines, then "key=value" lines) that
// answers as the Windows profile functions do, so that a "TAVA.INI" written
// for the original platform reads the same:
//   - sections and keys are found without regard to case (Windows-1252);
//   - sections and keys are listed in file order; of a section or key that
//     occurs twice, the first counts;
//   - blanks and tabs around section names, keys and values are dropped, and
//     a value enclosed in a matching pair of single or double quotes loses
//     them;
//   - a value is cut after 2,047 characters;
//   - a line without "=" inside a section, and a line starting with ";",
//     carries no key; lines before the first section belong to none;
//   - lines end in CR LF or LF.
// The whole file is read once; the object does not change afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TIniFile {
 public:
  static constexpr std::size_t MaxValueLength = 2047;

  explicit TIniFile(std::string_view text);
  // The file read from disk; nothing when it cannot be opened or read.
  static std::optional<TIniFile> FromFile(const std::string& path);

  bool SectionExists(std::string_view section) const;
  // The keys of a section in file order, each once, as first written.
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // A whole number as StrToIntDef reads it; fallback when the key is missing
  // or its value is not a whole number.
  int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
  // True when the value is a whole number other than 0; a word such as
  // "true" counts as false. Fallback when the key is missing.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

 private:
  struct TSection {
    std::vector<std::string> Keys;                         // file order, first spelling
    std::unordered_map<std::string, std::string> Values;  // folded key -> first value
  };
  const TSection* Find(std::string_view section) const;
  const std::string* FindValue(std::string_view section, std::string_view key) const;

  std::vector<TSection> sections_;
  std::unordered_map<std::string, std::size_t> index_;  // folded name -> sections_
};
