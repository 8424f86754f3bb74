/*
 * Feeds INI text straight to the parser and reads it back by section and key, ignoring case, so
 * the rules for odd lines, duplicates and defaults are fixed without touching the disk. Typed
 * reads build on the string rules: text that is no whole number gives the caller's default. The
 * last test covers loading from a file.
 */
#include "IniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"

TEST(IniFile, SectionsAndKeysFollowTheWindowsRules) {
  const TIniFile ini(
      "ignored=before any section\r\n"
      "[TavaServer]\r\n"
      "  Port = 8080  \r\n"
      "port=9090\r\n"                     // the first of a duplicate key counts
      "; Port=1\r\n"
      "no equals sign here\r\n"
      "=no key\r\n"
      "Quoted=\"  a b  \"\r\n"
      "Single='x'\r\n"
      "Unbalanced=\"x'\r\n"
      "Inner=a \"b\" c ; not a comment\r\n"
      "Empty=\r\n"
      "Equals=a=b\r\n"
      "Tab=\tv\t\r\n"
      "[ log ]   trailing text\n"        // LF alone ends a line too
      "Level=7\n"
      "[TAVASERVER]\n"                   // a repeated section does not count
      "Extra=1\n"
      "Port=1\n");
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"tavaserver", "PORT", "8080"},  {"TavaServer", "Quoted", "  a b  "},
      {"TavaServer", "Single", "x"},   {"TavaServer", "Unbalanced", "\"x'"},
      {"TavaServer", "Inner", "a \"b\" c ; not a comment"},
      {"TavaServer", "Empty", ""},     {"TavaServer", "Equals", "a=b"},
      {"TavaServer", "Tab", "v"},      {"Log", "level", "7"},
      {"TavaServer", "Extra", "(none)"}, {"TavaServer", "ignored", "(none)"},
      {"TavaServer", "; Port", "(none)"}, {"Missing", "Port", "(none)"},
  };
  // The default "(none)" tells a key that is absent from one that is present with an empty value,
  // which reads as "".
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "(none)"), c.expected) << c.section << "/" << c.key;
  }
  // Names come back in file order and in the spelling of their first appearance. The second port,
  // the comment, the line without an equals sign and the one without a key leave no entry.
  EXPECT_EQ(ini.ReadSection("TAVASERVER"),
            (std::vector<std::string>{"Port", "Quoted", "Single", "Unbalanced", "Inner", "Empty", "Equals", "Tab"}));
  EXPECT_TRUE(ini.SectionExists("LOG"));
  EXPECT_FALSE(ini.SectionExists("Missing"));
  EXPECT_TRUE(ini.ReadSection("Missing").empty());
}

TEST(IniFile, ATrueValueIsAWholeNumberOtherThanZero) {
  const TIniFile ini("[S]\nOne=1\nZero=0\nMinus=-1\nHex=$10\nWord=true\nYes=yes\nEmpty=\nSpaced= 2 \nFloat=1.0\n");
  struct Case {
    const char* key;
    bool expected;
  } cases[] = {{"One", true},   {"Zero", false}, {"Minus", true}, {"Hex", true},    {"Word", false},
               {"Yes", false},  {"Empty", false}, {"Spaced", true}, {"Float", false}, {"Missing", false}};
  for (const auto& c : cases) EXPECT_EQ(ini.ReadBool("S", c.key, false), c.expected) << c.key;
  // Reading with the default true separates "counts as false" from "falls back": Word gave false
  // above only because false was the default there.
  EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
  EXPECT_TRUE(ini.ReadBool("S", "Word", true));  // not a number: the default
  EXPECT_EQ(ini.ReadInteger("S", "Word", 42), 42);
  EXPECT_EQ(ini.ReadInteger("S", "Minus", 42), -1);
}

TEST(IniFile, LongValuesAreCutAt2047Characters) {
  const std::string value(5000, 'v');
  const TIniFile ini("[S]\nLong=" + value + "\nAfter=ok\n");
  // The other 2953 characters are dropped, not carried over as a new line, so the next key still
  // reads normally.
  EXPECT_EQ(ini.ReadString("S", "Long", ""), std::string(2047, 'v'));
  EXPECT_EQ(ini.ReadString("S", "After", ""), "ok");
}

TEST(IniFile, OddInputReadsWithoutHarm) {
  // Unless the byte order mark is skipped, the first line does not begin with a bracket and the
  // section is lost.
  const TIniFile bom("\xEF\xBB\xBF[S]\nK=v\n");
  EXPECT_EQ(bom.ReadString("s", "k", ""), "v");

  std::string binary;
  // 7919 is odd, so any 256 consecutive steps produce each byte value once; the 4096 bytes hold 16
  // such rounds. The largest product, 4095 * 7919, still fits an int.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
  const TIniFile noise(binary);
  (void)noise.ReadSection("WebServices");

  // The length must be given, or the string would stop at the NUL inside the value. The 15 bytes
  // are the 14 characters of the text and the literal's closing NUL.
  const TIniFile nul(std::string("[S]\nK=a\0b\nL=c\n", 15));
  EXPECT_EQ(nul.ReadString("S", "L", ""), "c");

  // A header without its closing bracket still opens its section, and "[]" opens one whose name is
  // empty.
  const TIniFile unclosed("[S\nK=v\n[]\nE=1\n");
  EXPECT_EQ(unclosed.ReadString("S", "K", ""), "v");
  EXPECT_EQ(unclosed.ReadString("", "E", ""), "1");

  // The empty name is found only after a "[]" line; empty text has no such section.
  EXPECT_FALSE(TIniFile("").SectionExists(""));
}

TEST(IniFile, FromFileReadsTheFileOrNothing) {
  TempFolder folder;
  const std::string path = folder.Write("x.ini", "[A]\r\nB=c\r\n");
  const auto ini = TIniFile::FromFile(path);
  ASSERT_TRUE(ini.has_value());
  EXPECT_EQ(ini->ReadString("a", "b", ""), "c");
  // A missing file gives no object at all, so a caller can tell it from an empty file.
  EXPECT_FALSE(TIniFile::FromFile(folder.Path() + "missing.ini").has_value());
}
