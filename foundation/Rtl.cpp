/*
 * Folds case one byte at a time through two 256-entry tables that are built at compile time, and
 * builds the case-insensitive comparison and search on them. Because a byte folds to exactly one
 * byte, folding never changes a text's length or positions. Trimming and replacing work on plain
 * byte values and do not use the tables.
 */
#include "Rtl.h"

#include <cstring>

namespace {

// Windows-1252 upper and lower case pairs outside A-Z: S/s caron, OE/oe,
// Z/z caron, Y/y diaeresis and the Latin-1 letters 0xC0-0xDE / 0xE0-0xFE
// (without the multiplication and division signs).
struct CaseTables {
  unsigned char upper[256];
  unsigned char lower[256];
  constexpr CaseTables() : upper(), lower() {
    // Each byte first maps to itself, so characters without a pair, such as digits, pass
    // unchanged.
    for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
    Pair('A', 'a', 26);
    Pair(0x8A, 0x9A, 1);
    Pair(0x8C, 0x9C, 1);
    Pair(0x8E, 0x9E, 1);
    Pair(0x9F, 0xFF, 1);
    // 23 letters from 0xC0 end at 0xD6, and the next run starts at 0xD8, which leaves out the
    // signs 0xD7 and 0xF7.
    Pair(0xC0, 0xE0, 23);  // up to 0xD6
    Pair(0xD8, 0xF8, 7);   // 0xD8 to 0xDE
  }
  constexpr void Pair(int up, int low, int count) {
    for (int k = 0; k < count; ++k) {
      upper[low + k] = static_cast<unsigned char>(up + k);
      lower[up + k] = static_cast<unsigned char>(low + k);
    }
  }
};

constexpr CaseTables kTables;

const CaseTables& Tables() { return kTables; }

}  // namespace

char AnsiUpperChar(char c) {
  // char may be signed: 0xE9 would then be a negative index without the cast.
  return static_cast<char>(Tables().upper[static_cast<unsigned char>(c)]);
}

char AnsiLowerChar(char c) {
  return static_cast<char>(Tables().lower[static_cast<unsigned char>(c)]);
}

std::string AnsiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiUpperChar(c);
  return out;
}

std::string AnsiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiLowerChar(c);
  return out;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const CaseTables& t = Tables();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (t.lower[static_cast<unsigned char>(a[i])] != t.lower[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}

std::size_t AnsiFindText(std::string_view haystack, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  // The size is compared first, so that the subtraction cannot wrap below zero.
  if (haystack.size() < needle.size() || from > haystack.size() - needle.size()) {
    return std::string_view::npos;
  }
  const char up = AnsiUpperChar(needle[0]);
  const char low = AnsiLowerChar(needle[0]);
  const std::string_view rest = needle.substr(1);
  // The last start at which the needle still fits: 7 for a haystack of 10 and a needle of 3.
  const std::size_t last = haystack.size() - needle.size();
  for (std::size_t i = from; i <= last; ++i) {
    if (up == low) {
      // A first character without case: let memchr find the candidates.
      const void* hit = std::memchr(haystack.data() + i, up, last - i + 1);
      if (hit == nullptr) return std::string_view::npos;
      // Moves the loop on to the candidate; if the rest does not match there, the search resumes
      // one position later.
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
    } else if (haystack[i] != up && haystack[i] != low) {
      continue;
    }
    if (AnsiSameText(haystack.substr(i + 1, rest.size()), rest)) return i;
  }
  return std::string_view::npos;
}

bool AnsiStartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && AnsiSameText(s.substr(0, prefix.size()), prefix);
}

// The result points into the bytes of s, so these must outlive it; Trim makes a copy instead.
std::string_view TrimView(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

bool IsBlankText(std::string_view s) { return TrimView(s).empty(); }

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // find would match an empty text at the same position each time, and the loop below would never
  // end.
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (true) {
    const std::size_t hit = s.find(from, i);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(i, hit - i));
    out.append(to);
    // Continues after the match: replacing "aa" by "b" in "aaa" gives "ba".
    i = hit + from.size();
  }
  out.append(s.substr(i));
  return out;
}
