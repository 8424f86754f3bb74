// Small routines on single-byte (Windows-1252) texts shared across the
// system. Callers build file names, case numbers, folder names and message
// texts with them, so each one's result at its edges is fixed.
//
// A blank here is the character with code 32 only: tabs and other control
// characters are not blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DateTime.h"
#include "Rtl.h"  // case folding of Windows-1252 texts

// S without every leading / trailing Ch.
std::string TrimLeftChar(std::string_view s, char ch);
std::string TrimRightChar(std::string_view s, char ch);
// S without its leading and trailing blanks.
std::string TrimBlanks(std::string_view s);
// S without its trailing blanks; leading blanks stay.
std::string TrimRightBlanks(std::string_view s);

// Ch put before S until its length reaches the smaller of len and 255. A
// longer S comes back unchanged.
std::string PadLeft(std::string_view s, char ch, int len);
// PadLeft of TrimBlanks(S) with "0".
std::string PadZeros(std::string_view s, int len);

// The last character of S; the character with code 0 for an empty S.
char LastChar(std::string_view s);
// S without its last character when that is Ch (one character at most).
std::string StripTrailingChar(std::string_view s, char ch);
// StripTrailingChar with "\".
std::string StripTrailingBackslash(std::string_view s);

// S with every occurrence of oldText (compared with case) replaced by newText,
// from left to right, without overlap; the inserted text is not searched
// again. An empty oldText leaves S as it is.
std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText);
// S with the first occurrence of oldText, compared without regard to case,
// replaced by newText. S unchanged when oldText is empty or does not occur.
std::string ReplaceFirstText(std::string_view s, std::string_view oldText,
                             std::string_view newText);

// S without any blank. When S holds blanks, at most 250 characters follow the
// place of its first blank in the result.
std::string RemoveBlank(std::string_view s);
// S with its first character made a capital when it is one of "a" to "z";
// any other first character (an accented letter too) stays.
std::string UpperFirst(std::string_view s);
// N as decimal text with "0" put in front up to width characters; for a
// negative number the zeros go before the minus sign (-5, 4 gives "00-5").
// Width 0, or a text already as long, gives the text itself.
std::string IntToStrZero(int n, std::uint16_t width);

// The year of a date.
int GetYear(TDateTime date);

// Reports a text to an interactive user. The system runs as a service without
// one, so nothing is shown.
void ShowError(std::string_view text);

// A whole number as the platform's integer reader takes it: an optional sign,
// then decimal digits, or hexadecimal after "$", "0x" or "x". Anything else,
// an empty text, or a value outside 32 bits gives fallback. A hexadecimal
// value up to FFFFFFFF wraps into the signed range.
int StrToIntDef(std::string_view s, int fallback);
