/*
 * Fixes the edge cases of small text helpers: what counts as a blank, where lengths stop, and
 * which letters fold. Text is handled as single bytes in Windows-1252, so accented letters appear
 * as hex escapes. Mostly tables of input and expected output drive the checks, with empty input
 * among the cases of nearly every helper.
 */
#include "TextUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(TextUtils, TrimmingTakesOnlyCode32AsBlank) {
  struct Case {
    std::string in, both, right;
  } cases[] = {
      {" 42 ", "42", " 42"},
      {"  a  ", "a", "  a"},
      {"x\t", "x\t", "x\t"},        // a tab is no blank
      {"\t x \t", "\t x \t", "\t x \t"},
      {"   ", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimBlanks(c.in), c.both) << "[" << c.in << "]";
    EXPECT_EQ(TrimRightBlanks(c.in), c.right) << "[" << c.in << "]";
  }
  EXPECT_EQ(TrimLeftChar("000120", '0'), "120");
  // Trimming takes the whole run of the character, where StripTrailingChar further down takes one.
  EXPECT_EQ(TrimRightChar("a//", '/'), "a");
}

TEST(TextUtils, PaddingStopsAt255) {
  // Blanks around the number go first, so the width counts digits alone: "42" gets three zeros.
  EXPECT_EQ(PadZeros(" 42 ", 5), "00042");
  EXPECT_EQ(PadZeros("123456", 5), "123456");
  // A width of 300 is held to 255, which gives 254 zeros and the digit.
  EXPECT_EQ(PadZeros("7", 300), std::string(254, '0') + "7");
  // The limit applies to the padding; text that is already longer comes back whole.
  EXPECT_EQ(PadLeft(std::string(300, 'x'), '0', 400), std::string(300, 'x'));
  EXPECT_EQ(PadLeft("ab", '*', 0), "ab");
  EXPECT_EQ(PadLeft("ab", '*', -3), "ab");
  EXPECT_EQ(PadZeros("", 3), "000");
}

TEST(TextUtils, TrailingCharacterIsStrippedOnce) {
  // The literal holds two backslashes, of which one remains.
  EXPECT_EQ(StripTrailingBackslash("map\\\\"), "map\\");
  EXPECT_EQ(StripTrailingBackslash("map"), "map");
  EXPECT_EQ(StripTrailingBackslash(""), "");
  EXPECT_EQ(StripTrailingChar("map//", '/'), "map/");
  // Empty text has no last character, and NUL stands for that.
  EXPECT_EQ(LastChar(""), '\0');
  EXPECT_EQ(LastChar("ab"), 'b');
}

TEST(TextUtils, ReplaceAllIsCaseSensitiveLeftToRightAndWithoutOverlap) {
  // In "aaaa" the two pairs each become one a, giving "aa"; searching the result again would
  // shrink it to "a". An empty new text deletes the matches.
  struct Case {
    std::string s, oldText, newText, expected;
  } cases[] = {
      {"aXbXc", "X", "YY", "aYYbYYc"},
      {"AxA", "a", "b", "AxA"},
      {"aaaa", "aa", "a", "aa"},          // inserted text is not searched again
      {"aaa", "aa", "b", "ba"},           // no overlap
      {"x\r\ny\nz", "\r\n", " ", "x y\nz"},
      {"abc", "", "zz", "abc"},           // an empty Old ends and changes nothing
      {"", "a", "b", ""},
      {"abab", "ab", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceAll(c.s, c.oldText, c.newText), c.expected) << c.s << " / " << c.oldText;
  }
}

TEST(TextUtils, ReplaceFirstTextIgnoresCaseAndReplacesOnce) {
  // The first place is replaced although its case differs, and the second stays although its
  // spelling matches exactly.
  EXPECT_EQ(ReplaceFirstText("D:\\%ZAAKJAAR%\\%zaakjaar%", "%zaakjaar%", "2024"),
            "D:\\2024\\%zaakjaar%");
  EXPECT_EQ(ReplaceFirstText("abc", "x", "y"), "abc");
  EXPECT_EQ(ReplaceFirstText("abc", "", "y"), "abc");
  EXPECT_EQ(ReplaceFirstText("\xC9t\xC9", "\xE9", "e"), "et\xC9");  // accented capitals fold too
}

TEST(TextUtils, RemoveBlank) {
  EXPECT_EQ(RemoveBlank("1234 AB"), "1234AB");
  EXPECT_EQ(RemoveBlank(" 1 2 3"), "123");
  EXPECT_EQ(RemoveBlank("1\t2"), "1\t2");
  EXPECT_EQ(RemoveBlank(""), "");
  // At most 250 characters follow the place of the first blank.
  const std::string longText = "ab " + std::string(300, 'x');
  // The first blank is at index 2, and of the 300 characters after it 250 are kept. Without a
  // blank, as in the next check, nothing is cut.
  EXPECT_EQ(RemoveBlank(longText), "ab" + std::string(250, 'x'));
  EXPECT_EQ(RemoveBlank(std::string(300, 'y')), std::string(300, 'y'));
}

TEST(TextUtils, UpperFirstOnlyTouchesAsciiLetters) {
  EXPECT_EQ(UpperFirst("jansen"), "Jansen");
  EXPECT_EQ(UpperFirst(""), "");
  // An accented first letter stays as it is, although the case-insensitive helpers do fold that
  // same byte.
  EXPECT_EQ(UpperFirst("\xE9lise"), "\xE9lise");
  EXPECT_EQ(UpperFirst("1a"), "1a");
}

TEST(TextUtils, IntToStrZero) {
  // The width is a minimum, so longer numbers are not cut. Zeros go in front of the finished text,
  // sign included: -5 at width 4 becomes "00-5".
  struct Case {
    int n;
    std::uint16_t width;
    std::string expected;
  } cases[] = {
      {7, 2, "07"},         {2024, 4, "2024"}, {12345, 4, "12345"}, {7, 0, "7"},
      {-5, 4, "00-5"},      {0, 3, "000"},     {INT_MIN, 1, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(IntToStrZero(c.n, c.width), c.expected) << c.n << "," << c.width;
}

TEST(TextUtils, GetYear) {
  EXPECT_EQ(GetYear(EncodeDate(1999, 12, 31)), 1999);
  // The time of day must not push the year up, even one second before midnight.
  EXPECT_EQ(GetYear(EncodeDateTime(2000, 1, 1, 23, 59, 59)), 2000);
}

// Hex follows "$" or "0x", so "$1A" is 1 * 16 + 10 = 26. Eight hex digits fill the 32 bits and are
// read as signed, which makes "$FFFFFFFF" -1; a ninth digit overflows to the default. Blanks may
// lead but not trail. The default -99 equals none of the valid results, so a fallback cannot pass
// for a number.
TEST(TextUtils, StrToIntDefReadsWholeNumbersOnly) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"4", 4},          {"-3", -3},          {"+7", 7},           {"  12", 12},
      {"$1A", 26},       {"0x10", 16},        {"$FFFFFFFF", -1},   {"2147483647", 2147483647},
      {"-2147483648", INT_MIN},
      {"", -99},         {"abc", -99},        {"12 ", -99},        {"1.5", -99},
      {"true", -99},     {"2147483648", -99}, {"$100000000", -99}, {"-", -99},
      {"$", -99},        {"0x", -99},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, -99), c.expected) << "[" << c.text << "]";
}

TEST(TextUtils, AnsiSameTextFoldsWindows1252Letters) {
  EXPECT_TRUE(AnsiSameText("Lm_RoreZUR_VSK", "LM_ROREZUR_vsk"));
  // The distance between cases varies: 0xE9 and 0xC9 are 0x20 apart, 0x9A and 0x8A 0x10, and 0xFF
  // pairs with 0x9F.
  EXPECT_TRUE(AnsiSameText("\xE9\x9A\xFF", "\xC9\x8A\x9F"));
  // These two are also 0x20 apart, so folding by that bit alone would wrongly make them equal.
  EXPECT_FALSE(AnsiSameText("\xF7", "\xD7"));  // division and multiplication signs differ
  EXPECT_FALSE(AnsiSameText("ab", "abc"));
}
