#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Rtl.h"
#include "XmlTestSupport.h"
#include "ZvXMLParser.h"

using namespace std::string_literals;

namespace {

std::string Read(std::string_view text) {
  TZvXMLParser doc;
  LoadText(doc, text);
  return Dump(doc.Root());
}

}  // namespace

TEST(XMLReading, ForgivingRulesTable) {
  struct Case {
    std::string input;
    std::string tree;
  } cases[] = {
      {"", ""},
      {"<a/>", "(a)"},  // an empty element alone is a child of the nameless root
      {"<a></a>", "a"},
      {"<a x=\"1\"/>", "(a[x=1])"},
      {"<a x=\"1\" />", "(a[x=1])"},
      {"<a x=\"1\" >t</a>", "a[x=1]{t}"},
      {"<a x = \"1\" y=\"p q\" z='s'/>", "(a[x=1|y=p q|z=s])"},
      {"<a x=\"\"/>", "(a[x=\"\"])"},          // two quotes are the value
      {"<a x=\" \" y=\"2\"/>", "(a[y=2])"},     // a blank value drops its line
      {"<a x='p q' y=\"'t Hoekje\" z='\"'/>", "(a[x=p q|y='t Hoekje|z=\"])"},  // either quote groups
      {"<a checked x=\"1\"/>", "(a[x=1])"},     // a bare word has no value
      {"<a x=\"1\" x=\"2\"/>", "(a[x=2|x=\"2\"])"},  // the first line of a name gets the value
      {"<a x=\"&lt;&amp;lt;\"/>", "(a[x=<&lt;])"},
      {"<a x=\"1>2\">", "a[x=\"1]{2\">}"},      // quotes do not stop a tag
      {"<a>&amp;lt;</a>", "a{&lt;}"},            // each entity once
      {"<a>&lt;br/&gt;</a>", "a{<br/>}"},
      // Character references and &apos; read as the Windows-1252 character
      // ("?" for one it lacks); code 0, no number or an escaped one stay.
      {"<a>&#65;&apos;&nbsp;&#x20AC;&#351;&#0;&#x;&#12a;&amp;#233;</a>", "a{A'&nbsp;\x80?&#0;&#x;&#12a;&#233;}"},
      // Leading zeros as XML reads them; what XML does not allow stays.
      {"<a>&#0000000000000000233;&#x00000000000000000000E9;&#X15F;&#x110000;&#1;&#xD800;</a>",
       "a{\xE9\xE9&#X15F;&#x110000;&#1;&#xD800;}"},
      // Line ends as XML reads them: CR LF and a lone CR are a line feed;
      // blanks fold, tabs stay.
      {"<a>x\r\ny   z</a>", "a{x\ny z}"},
      {"<a>Verbouwen woning\r\nen aanbouw garage</a>", "a{Verbouwen woning\nen aanbouw garage}"},
      {"<a>x\n\ry</a>", "a{x\n\ny}"},
      {"<a>x\ty\nz\rw</a>", "a{x\ty\nz\nw}"},
      {"<a>  x  </a>", "a{x}"},
      {"<a>t1<b/>t2</a>", "a{t1\r\nt2}(b)"},
      // A comment is no text and splits none: the texts on either side are
      // one, their blanks folded as in one text; a child element still splits.
      {"<a>x<!---->y</a>", "a{xy}"},
      {"<a>Verbouwen woning <!-- x -->en plaatsen dakkapel</a>", "a{Verbouwen woning en plaatsen dakkapel}"},
      {"<a> <!--s--> x  <!--1--><!--2-->  y <!--e--> </a>", "a{x y}"},
      {"<a>x<!--1-->y<!--2--><b/>z</a>", "a{xy\r\nz}(b)"},
      {"<a>x\r<!---->\ny</a>", "a{x\n\ny}"},  // line ends read on either side
      {"<a><!-- x > y <b/> -->z</a>", "a{z}"},   // a comment ends at its "-->"
      {"<a><b></c>x</a>", "a{x}(b)"},            // end tags are not compared
      {"<a>", "a"},
      {"<a></a><b/>x", "a"},                     // after the root has closed
      {"</x></y><a/>", ""},
      {"<!DOCTYPE a><a/>", "!DOCTYPE(a)"},
      {"<a><![CDATA[x]]></a>", "a(![CDATA[x]])"},
      {"<?php x?><a/>", "?php(a)"},
      {"<a\r\n  x=\"1\"/>", "(a[x=1])"},
      // Tab, CR and LF separate like a blank, and may stand before ">".
      {"<a\n  x=\"1\"/>", "(a[x=1])"},
      {"<a\r\nx=\"1\"\ty='2'\n/>", "(a[x=1|y=2])"},
      {"<a\tx=\"1\"\r>t</a\n>", "a[x=1]{t}"},
      {"<a x=\"p\tq\r\nr\"/>", "(a[x=p\tqr])"},  // inside a value they stay as in a text
      {"<A><B/></A>", "A(B)"},
      {"<a>x\0<b/></a>"s, "a{x}"},               // a zero byte ends the data
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.input), c.tree) << "input: " << c.input;
  }
}

TEST(XMLReading, DeclarationsOnlySetTheStyleSheet) {
  TZvXMLParser doc;
  LoadText(doc, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>");
  EXPECT_EQ(doc.Encoding, "ISO-8859-1");
  EXPECT_EQ(doc.StyleSheet, "");

  struct Case {
    const char* input;
    const char* styleSheet;
  } cases[] = {
      {"<?xml-stylesheet type=\"text/xsl\" href=\"Stijl.XSL\"?><a/>", "Stijl.XSL"},
      {"<?XML-STYLESHEET TYPE=\"text/xsl\" HREF=\"b.xsl\"?><a/>", "b.xsl"},
      // Without HREF=" the text from the sixth character up to the first quote.
      {"<?xml-stylesheet type=\"text/xsl\" href='c.xsl'?><a/>", "-stylesheet type="},
      {"<?xml-stylesheet href='c.xsl'?><a/>", ""},
  };
  for (const Case& c : cases) {
    TZvXMLParser d;
    LoadText(d, c.input);
    EXPECT_EQ(d.StyleSheet, c.styleSheet) << c.input;
    EXPECT_EQ(Dump(d.Root()), "(a)");
  }
}

TEST(XMLReading, JoinedTextsAreEachUnescapedOnce) {
  EXPECT_EQ(Read("<a>A &amp;lt; B<c/>C</a>"), "a{A &lt; B\r\nC}(c)");
  EXPECT_EQ(Read("<a>&amp;amp;lt;<b/>x<c/>&amp;#60;</a>"), "a{&amp;lt;\r\nx\r\n&#60;}(b,c)");
  EXPECT_EQ(Read("<a>&lt;br/&gt;<c/>x</a>"), "a{<br/>\r\nx}(c)");
  // A text that unescapes to blanks only is replaced by the next one.
  EXPECT_EQ(Read("<a>&#32;<c/>x<c/>y</a>"), "a{x\r\ny}(c,c)");
  EXPECT_EQ(Read("<a><br/><!---->x</a>"), "a{x}(br)");
  // Texts joined over a comment: each part unescaped once.
  EXPECT_EQ(Read("<a>&amp;lt;<!--x-->b &lt;br/&gt;<!---->&#32;<!---->&amp;amp;</a>"), "a{&lt;b <br/> &amp;}");
}

TEST(XMLReading, JoinsMatchTheRuleOnRandomTexts) {
  // Each text unescaped once; joined by CR LF where a child element stands
  // between them, unless what came before is blank; joined as they are over
  // a comment.
  const char* pieces[] = {"&", "amp;", "lt;", "gt;", "quot;", "<br/>", "br/", "&gt;", "x", "&lt;", " ",
                          "&#", "#", "3", "8", "6;", ";", "&#38;", "&#x26;", "&#59;", "apos;", "&#60;", "&#32;"};
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    const int parts = 1 + static_cast<int>(rng() % 5);
    std::string xml = "<a>";
    std::string expected;
    for (int p = 0; p < parts; ++p) {
      std::string raw;
      const int n = 1 + static_cast<int>(rng() % 6);
      for (int k = 0; k < n; ++k) raw += pieces[rng() % std::size(pieces)];
      // The raw text as the tokenizer sees it: "<" inside would start a tag,
      // so "<br/>" pieces stand as "&lt;br/&gt;" in the source; blanks at
      // either end are not part of a text, and blanks in a row fold.
      std::string source;
      for (char c : raw) {
        if (c == '<') {
          source += "&lt;";
        } else if (c == '>') {
          source += "&gt;";
        } else {
          source += c;
        }
      }
      source = NormalizeTokenText(Trim(source));
      if (source.empty()) continue;
      const bool overComment = xml.ends_with("<!---->");
      xml += source + (rng() % 2 == 0 ? "<!---->" : "<b/>");
      if (overComment) {
        expected += DecodeXMLText(source);
      } else if (IsBlankText(expected)) {
        expected = DecodeXMLText(source);
      } else {
        expected += "\r\n" + DecodeXMLText(source);
      }
    }
    xml += "</a>";
    TZvXMLParser doc;
    LoadText(doc, xml);
    ASSERT_EQ(doc.Root().Text(), expected) << xml;
  }
}

TEST(XMLReading, WindowRulesWithASmallBuffer) {
  // A text that crosses the window end reads as it does anywhere else.
  const struct {
    std::string text;
    std::string read;
  } texts[] = {
      {std::string(40, 'x') + "\r\n" + std::string(40, 'y'), std::string(40, 'x') + "\n" + std::string(40, 'y')},
      {"R00 &amp;lt;x&amp;gt;\nR01 &amp;lt;x&amp;gt;\nR02 &amp;lt;x&amp;gt;\nR03 &amp;lt;x&amp;gt;",
       "R00 &lt;x&gt;\nR01 &lt;x&gt;\nR02 &lt;x&gt;\nR03 &lt;x&gt;"},
      // The blanks around the window end fold as in one text.
      {std::string(40, 'x') + "  \n\r  " + std::string(40, 'y'), std::string(40, 'x') + " \n\n " + std::string(40, 'y')},
      // A comment just before the window end, and just after it.
      {std::string(40, 'x') + " <!-- x -->\n" + std::string(40, 'y'), std::string(40, 'x') + " \n" + std::string(40, 'y')},
      {std::string(40, 'x') + " \n<!-- x --> " + std::string(40, 'y'), std::string(40, 'x') + " \n " + std::string(40, 'y')},
  };
  for (const auto& t : texts) {
    const std::string xml = "<a>" + t.text + "</a>";
    TZvXMLParser small;
    TMemoryStream s1(xml);
    small.Root().LoadFromStreamWithBuffer(s1, 64);
    EXPECT_EQ(small.Root().Text(), t.read) << t.text;
    TZvXMLParser large;
    LoadText(large, xml);
    EXPECT_EQ(large.Root().Text(), t.read) << t.text;
  }

  // A comment that crosses the window end ends at its "-->" all the same.
  const std::string commentaar = "<a>x\n" + std::string(30, ' ') + "<!-- <b/>\n > <c/>\n" + std::string(10, ' ') + "-->\n<d/></a>";
  TZvXMLParser c;
  TMemoryStream s0(commentaar);
  c.Root().LoadFromStreamWithBuffer(s0, 64);
  EXPECT_EQ(Dump(c.Root()), "a{x}(d)");

  // A tag that crosses the window end is completed from the next fill.
  const std::string tag = "<a>\n" + std::string(50, ' ') + "<b\r\n x=\"1\" y=\"2\"/></a>";
  TZvXMLParser t;
  TMemoryStream s2(tag);
  t.Root().LoadFromStreamWithBuffer(s2, 64);
  EXPECT_EQ(Dump(t.Root()), "a(b[x=1|y=2])");

  // No line feed in a full buffer.
  TZvXMLParser f;
  TMemoryStream s3("<a>" + std::string(100, 'x') + "</a>");
  try {
    f.Root().LoadFromStreamWithBuffer(s3, 64);
    FAIL() << "expected a parser error";
  } catch (const EParserError& e) {
    EXPECT_STREQ(e.what(), "Line too long on line 1");
  }
  // The line number counts the line feeds passed between tokens.
  TMemoryStream s4("<a>\n\n<b>\n" + std::string(100, 'x') + "</b></a>");
  try {
    f.Root().LoadFromStreamWithBuffer(s4, 64);
    FAIL() << "expected a parser error";
  } catch (const EParserError& e) {
    EXPECT_STREQ(e.what(), "Line too long on line 4");
  }
}

TEST(XMLReading, FiveMillionByteWindowCases) {
  // A 5,000,000-byte text whose only line feed (if any) stands at a given
  // byte: the normal buffer holds 4,096,000 bytes, the retry the whole text
  // in one window, whatever its lines.
  auto make = [](std::size_t lf) {
    std::string s = "<a>" + std::string(5'000'000 - 7, 'x') + "</a>";
    if (lf != 0) s[lf] = '\n';
    return s;
  };
  struct Case {
    std::size_t lf;
    int attempts;
    bool loads;
  } cases[] = {{0, 2, true}, {4'500'000, 2, true}, {2'500'000, 1, true}};
  for (const Case& c : cases) {
    TZvXMLParser doc;
    int attempts = 0;
    doc.BeforeLoad = [&](TZvXMLParser&, bool&) { ++attempts; };
    const std::string text = make(c.lf);
    ASSERT_EQ(text.size(), 5'000'000u);
    TMemoryStream stream(text);
    if (c.loads) {
      EXPECT_NO_THROW(doc.LoadFromStream(stream)) << c.lf;
      EXPECT_EQ(doc.Root().Name(), "a");
      // Read as one text (the lone line feed stays), whether in one window
      // or, with the normal buffer, in two.
      EXPECT_EQ(doc.Root().Text().size(), 5'000'000u - 7);
    } else {
      try {
        doc.LoadFromStream(stream);
        ADD_FAILURE() << "expected a parser error";
      } catch (const EParserError& e) {
        EXPECT_STREQ(e.what(), "Line too long on line 1");
      }
    }
    EXPECT_EQ(attempts, c.attempts) << c.lf;
  }
}

TEST(XMLReading, LoadEventsAndTheChangeEventDuringALoad) {
  TZvXMLParser doc;
  int changes = 0;
  int loaded = 0;
  doc.XMLItemChanged = [&](TZvXMLParser&, TXMLItem&) { ++changes; };
  doc.OnLoaded = [&](TZvXMLParser&) { ++loaded; };
  LoadText(doc, "<a><b>t</b></a>");
  EXPECT_EQ(changes, 0);  // switched off while reading
  EXPECT_EQ(loaded, 1);
  ASSERT_TRUE(doc.XMLItemChanged);  // and put back afterwards
  doc.Root().SetText("x");
  EXPECT_EQ(changes, 1);

  // Put back after a failed load too; the partial tree stays.
  TMemoryStream bad("<a><b>t</b><c");
  EXPECT_THROW(doc.LoadFromStream(bad), EParserError);
  EXPECT_TRUE(doc.XMLItemChanged);
  EXPECT_EQ(Dump(doc.Root()), "a(b{t})");

  doc.BeforeLoad = [](TZvXMLParser&, bool& allow) { allow = false; };
  LoadText(doc, "<z/>");
  EXPECT_EQ(Dump(doc.Root()), "a(b{t})");
}
