/*
 * Scans statement texts character by character to quote values, replace named parameters, find
 * table names and make an insert return its key, without a full SQL parser. The scans for
 * parameters, words and column lists share one helper that jumps over literals, quoted names and
 * comments, so text inside those is not taken for syntax. The search for the first "from" does not
 * use it and matches plain letters anywhere. The functions keep no state between calls.
 */
#include "SqlText.h"

#include "DbTypes.h"

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Bytes outside A to Z pass through unchanged, so accented letters keep their case and the locale
// plays no part.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The end (one past) of the quoted literal, quoted name or comment that starts
// at pos, or pos itself when none starts there.
std::size_t SkipQuotedOrComment(std::string_view sql, std::size_t pos) {
  // Needs pos < sql.size(); the callers' loops check that first.
  const char c = sql[pos];
  if (c == '\'' || c == '"') {
    // E'...' literals take backslash escapes; plain ones do not (the
    // connection requires standard_conforming_strings).
    const bool backslashEscapes =
        c == '\'' && pos > 0 && (sql[pos - 1] == 'E' || sql[pos - 1] == 'e') && (pos < 2 || !IsNameChar(sql[pos - 2]));
    std::size_t i = pos + 1;
    while (i < sql.size()) {
      // The character after a backslash is jumped over, so \' does not end the literal. The step
      // may pass the end of the text; the loop then stops and the size is returned.
      if (backslashEscapes && sql[i] == '\\') {
        i += 2;
        continue;
      }
      if (sql[i] == c) {
        // A doubled quote stands for one quote inside the literal: 'it''s' is skipped as one
        // piece.
        if (i + 1 < sql.size() && sql[i + 1] == c) {
          i += 2;
          continue;
        }
        return i + 1;
      }
      ++i;
    }
    // An unterminated literal runs to the end of the text.
    return sql.size();
  }
  if (c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') {
    // The line end is not part of the comment, so the caller handles it as an ordinary character.
    const std::size_t end = sql.find('\n', pos);
    return end == std::string_view::npos ? sql.size() : end;
  }
  if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
    const std::size_t end = sql.find("*/", pos + 2);
    return end == std::string_view::npos ? sql.size() : end + 2;
  }
  return pos;
}

// Words of the statement outside literals and comments, lower-cased.
std::vector<std::pair<std::string, std::size_t>> Words(std::string_view sql) {
  // Each word is paired with its position in the original text, so callers can go back to the
  // spelling before lower-casing.
  std::vector<std::pair<std::string, std::size_t>> words;
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t skipped = SkipQuotedOrComment(sql, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    // Dots and dollar signs count as part of a word, which keeps "schema.table" in one piece.
    if (IsNameChar(sql[i]) || sql[i] == '.' || sql[i] == '$') {
      const std::size_t start = i;
      while (i < sql.size() && (IsNameChar(sql[i]) || sql[i] == '.' || sql[i] == '$')) ++i;
      words.emplace_back(LowerAscii(sql.substr(start, i - start)), start);
      continue;
    }
    ++i;
  }
  return words;
}

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerChar(c);
  return result;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  }
  return true;
}

std::string QuoteSqlText(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    throw EDatabaseError("A text value with a NUL character cannot be placed in a statement");
  }
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  for (const char c : text) {
    // O'Neil becomes 'O''Neil'. Backslashes are left single, which is right only with
    // standard_conforming_strings on.
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  quoted += '\'';
  return quoted;
}

// Copies the text and swaps each parameter for a marker. With "$n" markers, "a = :Id or b = :id"
// becomes "a = $1 or b = $2", with Names {Id} and Occurrences {0, 0}: a repeated name gets a new
// marker but shares one value.
TParsedStatement ParseNamedParameters(std::string_view sql, const std::function<std::string(std::size_t)>& marker) {
  TParsedStatement parsed;
  parsed.Text.reserve(sql.size());
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t skipped = SkipQuotedOrComment(sql, i);
    if (skipped != i) {
      parsed.Text.append(sql.substr(i, skipped - i));
      i = skipped;
      continue;
    }
    const char c = sql[i];
    // Both colons are consumed together; otherwise the second colon of "x::text" would start a
    // parameter called "text".
    if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      parsed.Text += "::";
      i += 2;
      continue;
    }
    if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
      std::size_t end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      const std::string_view name = sql.substr(i + 1, end - i - 1);
      // The size of Names serves as "not found": if no earlier name matches, the new name lands at
      // exactly this index.
      std::size_t index = parsed.Names.size();
      for (std::size_t n = 0; n < parsed.Names.size(); ++n) {
        if (SameTextAscii(parsed.Names[n], name)) {
          index = n;
          break;
        }
      }
      if (index == parsed.Names.size()) parsed.Names.emplace_back(name);
      // Pushed before marker() is called, so the size is already the 1-based number of this
      // marker.
      parsed.Occurrences.push_back(index);
      parsed.Text += marker(parsed.Occurrences.size());
      i = end;
      continue;
    }
    parsed.Text += c;
    ++i;
  }
  return parsed;
}

std::size_t FindFirstFrom(std::string_view sql) {
  // Written as i + 4 <= size because size - 4 would wrap around for a text shorter than four
  // characters.
  for (std::size_t i = 0; i + 4 <= sql.size(); ++i) {
    if (LowerChar(sql[i]) == 'f' && LowerChar(sql[i + 1]) == 'r' && LowerChar(sql[i + 2]) == 'o' &&
        LowerChar(sql[i + 3]) == 'm') {
      return i;
    }
  }
  return std::string_view::npos;
}

namespace {

// Start and length of the table name after the first "from".
bool LocateTableAfterFrom(std::string_view sql, std::size_t& start, std::size_t& length) {
  // Only blanks separate here, so callers first turn line ends into blanks. In "select * from Tb
  // where" the word is at 9, the name starts at 14 and has length 2. A "from" at the very end
  // still gives true, with length 0.
  const std::size_t from = FindFirstFrom(sql);
  if (from == std::string_view::npos) return false;
  std::size_t i = from + 4;
  while (i < sql.size() && sql[i] == ' ') ++i;
  std::size_t end = i;
  while (end < sql.size() && sql[end] != ' ') ++end;
  start = i;
  length = end - i;
  return true;
}

}  // namespace

std::string TableAfterFirstFrom(std::string_view sql) {
  std::string flat(sql);
  for (char& c : flat) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  std::size_t start = 0;
  std::size_t length = 0;
  if (!LocateTableAfterFrom(flat, start, length)) return {};
  return flat.substr(start, length);
}

std::string TabelnaamKleineLetters(std::string_view sql) {
  std::string text(sql);
  if (text.empty()) return text;
  for (char& c : text) {
    // Replaced one for one, so the text keeps its length and the rest stays in place.
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::size_t start = 0;
  std::size_t length = 0;
  if (!LocateTableAfterFrom(text, start, length)) return text;
  // The rest after the name is kept whole: cutting a long statement would
  // send a different statement.
  for (std::size_t i = start; i < start + length; ++i) text[i] = LowerChar(text[i]);
  return text;
}

std::string InsertTargetTable(std::string_view sql) {
  const auto words = Words(sql);
  // The third word is taken as the table, so the statement must begin with "insert into", comments
  // aside.
  if (words.size() < 3 || words[0].first != "insert" || words[1].first != "into") return {};
  for (const auto& word : words) {
    if (word.first == "returning" || word.first == "output") return {};
  }
  // The name as written (it may carry a schema).
  const std::size_t start = words[2].second;
  std::size_t end = start;
  while (end < sql.size() && (IsNameChar(sql[end]) || sql[end] == '.' || sql[end] == '$')) ++end;
  return std::string(sql.substr(start, end - start));
}

std::string InsertReturningKeySql(std::string_view insertSql, std::string_view keyColumn, bool sqlServer,
                                  bool oracle) {
  // Trailing blanks and semicolons go first, since a clause added after a semicolon would fall
  // outside the statement.
  std::string sql(insertSql);
  while (!sql.empty() && (IsSpace(sql.back()) || sql.back() == ';')) sql.pop_back();
  if (sqlServer) {
    // The clause goes after the column list: "insert into T (a) values (1)" with key K becomes
    // "insert into T (a) output inserted.K values (1)".
    const auto words = Words(sql);
    if (words.size() < 3) return sql;
    std::size_t i = words[2].second;
    while (i < sql.size() && (IsNameChar(sql[i]) || sql[i] == '.' || sql[i] == '$')) ++i;
    const std::size_t nameEnd = i;
    while (i < sql.size() && IsSpace(sql[i])) ++i;
    // Without a column list, go back to the end of the name so that the clause follows the table
    // directly.
    if (i >= sql.size() || sql[i] != '(') {
      i = nameEnd;
    } else {
      // Finds the parenthesis that closes the column list. Quoted names are skipped, so a
      // parenthesis inside one does not change the depth.
      int depth = 0;
      while (i < sql.size()) {
        const std::size_t skipped = SkipQuotedOrComment(sql, i);
        if (skipped != i) {
          i = skipped;
          continue;
        }
        if (sql[i] == '(') ++depth;
        if (sql[i] == ')' && --depth == 0) {
          ++i;
          break;
        }
        ++i;
      }
    }
    // A blank is added only when the rest follows without one, as in "(a)values (1)".
    return sql.substr(0, i) + " output inserted." + std::string(keyColumn) +
           (i < sql.size() && !IsSpace(sql[i]) ? " " : "") + sql.substr(i);
  }
  if (oracle) return sql + " returning " + std::string(keyColumn) + " into ?";
  return sql + " returning " + std::string(keyColumn);
}
