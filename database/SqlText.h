// Helpers for statement texts: the one quoting of text values, named
// parameters, the table a statement reads from or inserts into.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text as an SQL string literal: in single quotes, each single quote inside
// doubled. Raises EDatabaseError for a text with a NUL byte, which no statement
// can carry.
std::string QuoteSqlText(std::string_view text);

// A statement whose ":name" parameters are replaced by the client's markers.
struct TParsedStatement {
  std::string Text;                     // the statement with markers
  std::vector<std::string> Names;       // parameter names, in order of first appearance
  std::vector<std::size_t> Occurrences; // for each marker in the text, its index into Names
};

// Finds ":name" parameters (a letter, digit or underscore run after a colon)
// outside quoted literals ('...'), quoted names ("..."), comments and "::"
// casts. marker(n) gives the text for the n-th marker (1-based), "$n" or "?".
// Names are matched without regard to case.
TParsedStatement ParseNamedParameters(std::string_view sql, const std::function<std::string(std::size_t)>& marker);

// The first position of the four letters "from" (any case, also inside a
// longer word), or npos.
std::size_t FindFirstFrom(std::string_view sql);

// The table named after the first "from": the run of characters after the
// blanks that follow it, up to the next blank. Empty when there is none.
std::string TableAfterFirstFrom(std::string_view sql);

// The statement text prepared for PostgreSQL: line ends become blanks and the
// table after the first "from" is written in lower case; everything else stays
// as it was.
std::string TabelnaamKleineLetters(std::string_view sql);

// The table of a statement "insert into TABLE ...", or empty for any other
// statement and for an insert that already returns something.
std::string InsertTargetTable(std::string_view sql);

// Insert statement text with the key column returned, in the server's dialect:
// PostgreSQL appends "returning KEY"; SQL Server puts "output inserted.KEY"
// before the VALUES or SELECT part; Oracle appends "returning KEY into ?".
std::string InsertReturningKeySql(std::string_view insertSql, std::string_view keyColumn, bool sqlServer,
                                  bool oracle);

// Lower case of ASCII letters only (texts are single-byte Windows-1252).
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
