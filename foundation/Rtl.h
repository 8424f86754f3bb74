// Single-byte (Windows-1252) string routines with the platform's semantics:
// Trim removes every character with a code up to 32, and the case-insensitive
// comparisons fold the accented letters of the code page as well as A to Z.
#pragma once

#include <string>
#include <string_view>

char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// Equal without regard to case (accented letters included).
bool AnsiSameText(std::string_view a, std::string_view b);
// Position of the first occurrence of needle in haystack at or after `from`,
// without regard to case; npos when there is none.
std::size_t AnsiFindText(std::string_view haystack, std::string_view needle,
                         std::size_t from = 0);
bool AnsiStartsText(std::string_view prefix, std::string_view s);

// Without leading and trailing characters of code 0 to 32.
std::string_view TrimView(std::string_view s);
std::string Trim(std::string_view s);
// True when s holds nothing but characters of code 0 to 32.
bool IsBlankText(std::string_view s);

// Every occurrence of `from` replaced by `to`, left to right, without
// overlap; the inserted text is not searched again. An empty `from` changes
// nothing.
std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);
