/*
 * Small text helpers that trim, pad, replace and convert numbers. They take their text as a view
 * and return a new string, so the caller's text is never changed. The trimming and padding
 * functions for blanks and zeros are thin layers over general ones that take the character as a
 * parameter. Unusable input is answered with an unchanged copy, an empty text or the caller's
 * fallback, not with an exception of their own.
 */
#include "TextUtils.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
constexpr char Blank = ' ';
constexpr std::size_t PadLeftCap = 255;
constexpr std::size_t RemoveBlankTail = 250;
}  // namespace

std::string TrimLeftChar(std::string_view s, char ch) {
  const std::size_t first = s.find_first_not_of(ch);
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string TrimRightChar(std::string_view s, char ch) {
  const std::size_t last = s.find_last_not_of(ch);
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string TrimBlanks(std::string_view s) { return TrimRightChar(TrimLeftChar(s, Blank), Blank); }

std::string TrimRightBlanks(std::string_view s) { return TrimRightChar(s, Blank); }

std::string PadLeft(std::string_view s, char ch, int len) {
  std::string result(s);
  if (len <= 0) return result;
  // The cap limits only the padding: a text already longer than 255 characters comes back whole,
  // as does one longer than len.
  const std::size_t target = std::min(static_cast<std::size_t>(len), PadLeftCap);
  if (result.size() < target) result.insert(0, target - result.size(), ch);
  return result;
}

// Blanks go first so that they don't count towards the width: " 42 " with len 5 gives "00042".
std::string PadZeros(std::string_view s, int len) { return PadLeft(TrimBlanks(s), '0', len); }

char LastChar(std::string_view s) { return s.empty() ? '\0' : s.back(); }

// Takes off one character at most, where TrimRightChar takes the whole run. The test for an empty
// text comes first because LastChar answers '\0' for it, which would match a ch of '\0'.
std::string StripTrailingChar(std::string_view s, char ch) {
  if (!s.empty() && LastChar(s) == ch) s.remove_suffix(1);
  return std::string(s);
}

std::string StripTrailingBackslash(std::string_view s) { return StripTrailingChar(s, '\\'); }

std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText) {
  // An empty oldText would be found at every position without moving pos forward, and the loop
  // would not end.
  if (oldText.empty()) return std::string(s);
  std::string result;
  result.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t hit = s.find(oldText, pos);
    if (hit == std::string_view::npos) break;
    result.append(s.substr(pos, hit - pos));
    result.append(newText);
    // The search resumes after the match and never looks at inserted text, so newText may contain
    // oldText. "aaa" with "aa" replaced by "b" gives "ba".
    pos = hit + oldText.size();
  }
  if (pos < s.size()) result.append(s.substr(pos));
  return result;
}

std::string ReplaceFirstText(std::string_view s, std::string_view oldText,
                             std::string_view newText) {
  if (oldText.empty() || oldText.size() > s.size()) return std::string(s);
  for (std::size_t pos = 0; pos + oldText.size() <= s.size(); ++pos) {
    if (AnsiSameText(s.substr(pos, oldText.size()), oldText)) {
      std::string result(s.substr(0, pos));
      result.append(newText);
      result.append(s.substr(pos + oldText.size()));
      return result;
    }
  }
  return std::string(s);
}

std::string RemoveBlank(std::string_view s) {
  const std::size_t first = s.find(Blank);
  if (first == std::string_view::npos) return std::string(s);
  std::string result(s.substr(0, first));
  // The size less first counts the characters kept from beyond the first blank. Copying stops at
  // 250 of them and the rest is dropped; a text without blanks has already been returned at full
  // length.
  for (std::size_t i = first + 1; i < s.size() && result.size() - first < RemoveBlankTail; ++i) {
    if (s[i] != Blank) result.push_back(s[i]);
  }
  return result;
}

std::string UpperFirst(std::string_view s) {
  std::string result(s);
  // Only a to z are raised; an accented first letter stays as it is.
  if (!result.empty() && result[0] >= 'a' && result[0] <= 'z') {
    result[0] = static_cast<char>(result[0] - 'a' + 'A');
  }
  return result;
}

std::string IntToStrZero(int n, std::uint16_t width) {
  std::string text = std::to_string(n);
  if (width == 0 || text.size() >= width) return text;
  text.insert(0, width - text.size(), '0');
  return text;
}

int GetYear(TDateTime date) { return DecodeDate(date).Year; }

void ShowError(std::string_view /*text*/) {
  // No interactive user exists in a service process: there is nobody to show
  // the text to, and the only caller never asks for it to be reported.
}

int StrToIntDef(std::string_view s, int fallback) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == Blank) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  }
  // A sign or prefix without digits, such as "-" or "0x", ends here, as does an empty text.
  if (i >= s.size()) return fallback;
  // Decimal values must fit a signed 32-bit number; hexadecimal ones may use
  // all 32 bits and then wrap.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull
                                         : static_cast<std::uint64_t>(std::numeric_limits<int>::max()) +
                                               (negative ? 1 : 0);
  std::uint64_t value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return fallback;
    }
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Testing after each digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit arithmetic can't overflow however long the text is.
    if (value > limit) return fallback;
  }
  // Negation is done on unsigned bits, so "-2147483648" works without overflowing an int.
  // "$FFFFFFFF" gives -1, and so does "-$1".
  const auto bits = static_cast<std::uint32_t>(negative ? (~value + 1) : value);
  return static_cast<int>(bits);
}
