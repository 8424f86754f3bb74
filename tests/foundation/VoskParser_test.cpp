/*
 * Drives TVoskParser both ways: SetXML loads text that is checked through Status, XML and the
 * parser's tree, and NewRoot, AddItem and AddValue build a tree that GetXML writes. Status is 0
 * before a load, 3 after one that succeeds and 4 after one that fails, so bad input shows up as a
 * status and not as an exception. Building starts with NewRoot, because adding to a fresh parser
 * throws.
 */
#include "VoskParser.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "XmlTestSupport.h"

namespace {
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";
}

TEST(VoskParser, SetXMLReportsSuccessOrFailureByStatus) {
  TVoskParser p;
  EXPECT_EQ(p.Status(), 0);
  p.SetXML("");
  EXPECT_EQ(p.Status(), 3);
  EXPECT_EQ(Dump(p.Parser().Root()), "");

  // The input ends inside the text of c. That still counts as a load, and both open elements and
  // the text y are kept.
  p.SetXML("<a><b>x</b><c>y");
  EXPECT_EQ(p.Status(), 3);
  EXPECT_EQ(p.XML(), "<a><b>x</b><c>y");
  EXPECT_EQ(Dump(p.Parser().Root()), "a(b{x},c{y})");

  p.SetXML("<a><b>x</b><c");  // an unclosed "<" fails; what was read stays
  EXPECT_EQ(p.Status(), 4);
  EXPECT_EQ(Dump(p.Parser().Root()), "a(b{x})");
}

TEST(VoskParser, TheDocumentTellsWhetherItsRootWasClosed) {
  const struct {
    const char* text;
    int status;
    bool closed;
  } cases[] = {
      {"<a><b>x</b></a>", 3, true},
      {"<a><b>x</b></a>\r\n\r\n  \n", 3, true},  // blank lines after the root
      {"<a><b>x</b>", 3, false},                   // ends before the root's end tag
      {"<a><b>x</b><c>y", 3, false},
      {"<a><b>x</b><c", 4, false},  // cut inside a tag
      {"<a/>", 3, false},           // the root stays nameless and open
      {"", 3, false},
  };
  // One parser serves all the cases, so each load must also reset what the previous one left: the
  // case after the cut tag has to go from 4 back to 3.
  TVoskParser p;
  for (const auto& c : cases) {
    p.SetXML(c.text);
    EXPECT_EQ(p.Status(), c.status) << c.text;
    EXPECT_EQ(p.Parser().RootClosed(), c.closed) << c.text;
  }
}

TEST(VoskParser, BadInputEndsInATreeOrAFailedLoad) {
  struct Case {
    const char* what;
    // A std::string with an explicit length, since a plain C string would end at the zero byte
    // that one of the cases carries.
    std::string text;
    int status;
  } cases[] = {
      {"a million levels",
       [] {
         std::string s;
         s.reserve(3'000'000);
         for (int i = 0; i < 1'000'000; ++i) s += "<a>";
         return s;
       }(),
       4},
      {"unclosed start", "<a", 4},
      {"lone lt", "<", 4},
      {"zero byte", std::string("<a>x\0y</a>", 10), 3},
      {"binary", std::string("\x01\xff<\xfe>\x80</>\x02", 10), 3},
      {"long line, read whole by the retry", "<a>" + std::string(5'000'000, 'x') + "</a>", 3},
      {"long text over windows",
       [] {
         std::string s = "<a>";
         // A line feed after every million characters gives a reading window a place to end, which
         // the single long line in the case above lacks.
         for (int i = 0; i < 10; ++i) s += std::string(1'000'000, 'x') + "\n";
         return s + "</a>";
       }(),
       3},
  };
  for (const Case& c : cases) {
    TVoskParser p;
    p.SetXML(c.text);
    EXPECT_EQ(p.Status(), c.status) << c.what;
  }

  // At the nesting limit the tree reads; one level deeper fails.
  std::string deep;
  // None of these elements is closed, so the depth equals the number of start tags and the root
  // counts as the first level.
  for (int i = 0; i < TXMLItem::MaxDepth; ++i) deep += "<a>";
  TVoskParser ok;
  ok.SetXML(deep);
  EXPECT_EQ(ok.Status(), 3);
  TVoskParser tooDeep;
  tooDeep.SetXML(deep + "<a>");
  EXPECT_EQ(tooDeep.Status(), 4);
}

// Guards against joins that copy or unescape the whole text again for each comment, which would
// make the time grow with the square of the input.
TEST(VoskParser, SixtyFourMebibytesOfSmallComments) {
  std::string text = "<a>";
  const std::string unit = "x<!---->\n";
  const std::size_t count = (64u << 20) / unit.size();
  text.reserve(count * unit.size() + 8);
  for (std::size_t i = 0; i < count; ++i) text += unit;
  text += "</a>";
  TVoskParser p;
  p.SetXML(text);
  ASSERT_EQ(p.Status(), 3);
  // One text: the comments split none, the line feeds between them stay.
  EXPECT_EQ(p.Parser().Root().Text().size(), count + (count - 1));

  // A long chain of escapes among many joins: each text is unescaped once.
  const int joins = 100'000;
  // Only the leading "&amp;" is an entity, so one pass turns it into "&" and leaves the other
  // 99,999 "amp;" and the "lt;" as plain text. The size is 1 + 99,999 * 4 + 3 + 100,000 = 500,000.
  // Unescaping again at a join would shorten it.
  std::string chain = "<a>&";
  for (int i = 0; i < joins; ++i) chain += "amp;";
  chain += "lt;";
  for (int i = 0; i < joins; ++i) chain += "<!---->y";
  chain += "</a>";
  TVoskParser q;
  q.SetXML(chain);
  ASSERT_EQ(q.Status(), 3);
  const std::string& t = q.Parser().Root().Text();
  ASSERT_EQ(t.size(), 1u + static_cast<std::size_t>(joins - 1) * 4 + 3 + static_cast<std::size_t>(joins));
  EXPECT_EQ(t.substr(0, 9), "&amp;amp;");
  EXPECT_EQ(t.substr(t.size() - 6, 6), "yyyyyy");
  EXPECT_EQ(t.substr(1 + static_cast<std::size_t>(joins - 1) * 4, 8), "lt;yyyyy");
}

// A null parent adds to the root. Doubles get two decimals with halves rounded away from zero
// (0.125 gives 0.13), and a result of zero loses its minus sign. Strings of blanks only become
// empty, while blanks around other text stay. The bool, long, long long and nullptr values give an
// item without text.
TEST(VoskParser, AddValueTextsByType) {
  TVoskParser p;
  p.Parser().SetCrLfInAsString(false);
  TXMLItem* root = p.NewRoot("r");
  EXPECT_EQ(p.Root(), root);
  struct Case {
    TXMLItem* item;
    const char* text;
  } cases[] = {
      {p.AddValue(nullptr, "i", 42), "42"},
      {p.AddValue(nullptr, "n", -7), "-7"},
      {p.AddValue(nullptr, "d1", 3.14159), "3.14"},
      {p.AddValue(nullptr, "d2", 2.0), "2.00"},
      {p.AddValue(nullptr, "d3", -0.5), "-0.50"},
      {p.AddValue(nullptr, "d4", 0.125), "0.13"},
      {p.AddValue(nullptr, "d5", 2.675), "2.68"},
      {p.AddValue(nullptr, "d6", -0.001), "0.00"},
      {p.AddValue(nullptr, "d7", 9.995), "10.00"},
      {p.AddValue(nullptr, "d8", 1234567.891), "1234567.89"},
      {p.AddValue(nullptr, "t1", EncodeDateTime(2024, 3, 5, 14, 30, 0)), "2024-03-05"},
      {p.AddValue(nullptr, "t2", TDateTime(0)), ""},
      {p.AddValue(nullptr, "s1", "abc"), "abc"},
      {p.AddValue(nullptr, "s2", std::string("   ")), ""},
      {p.AddValue(nullptr, "s3", std::string(" abc ")), " abc "},
      {p.AddValue(nullptr, "s4", std::string("\t\r\n")), ""},
      {p.AddValue(nullptr, "b", true), ""},
      {p.AddValue(nullptr, "l", 5L), ""},
      {p.AddValue(nullptr, "ll", 5LL), ""},
      {p.AddValue(nullptr, "z", nullptr), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.item->Text(), c.text) << c.item->Name();
  TXMLItem* sub = p.AddItem(root, "sub");
  p.AddValue(sub, "v", "w");
  EXPECT_EQ(sub->SubItems(0)->Text(), "w");
  // The extra one is sub; its own child v does not count for the root.
  EXPECT_EQ(root->SubItemCount(), static_cast<int>(std::size(cases)) + 1);
}

TEST(VoskParser, NewRootDiscardsTheLoadedTreeButKeepsTheSettings) {
  TVoskParser p;
  p.SetXML("<old><x/></old>");
  p.Parser().Encoding = "UTF-8";
  p.Parser().SetCrLfInAsString(false);
  p.NewRoot("new");
  p.AddValue(nullptr, "v", "1 & 2");
  const std::string out = p.GetXML();
  EXPECT_EQ(out, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<new><v>1 &amp; 2</v></new>");
  // GetXML also stores what it wrote, so XML no longer returns the text that was loaded.
  EXPECT_EQ(p.XML(), out);
}

TEST(VoskParser, AddItemWithoutARootIsRefused) {
  TVoskParser p;
  EXPECT_THROW(p.AddItem(nullptr, "x"), std::logic_error);
  EXPECT_THROW(p.AddValue(nullptr, "x", 1), std::logic_error);
}
