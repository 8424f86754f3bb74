#include <gtest/gtest.h>

#include <string>

#include "XmlTestSupport.h"
#include "ZvXMLParser.h"

namespace {

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";

// Root a with x=1, the text t<u and one empty child b.
void BuildSample(TZvXMLParser& doc) {
  doc.Root().SetName("a");
  doc.Root().Params().Add("x=1");
  doc.Root().SetText("t<u");
  doc.Root().New()->SetName("b");
}

}  // namespace

TEST(XMLWriting, EncodeTable) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a&b<c>d\"e", "a&amp;b&lt;c&gt;d&quot;e"},
      {"x\r\ny", "x<br/>y"},
      {"x\ry\nz'\xE9", "x\ry\nz'\xE9"},       // lone breaks, apostrophes and high bytes stay
      {"&amp;", "&amp;amp;"},
      {"<![CDATA[a<b]]>", "<![CDATA[a<b]]>"},   // exactly one CDATA section stays raw
      {"<![cdata[a<b]]>", "&lt;![cdata[a&lt;b]]&gt;"},  // markers in lower case are text to a reader
      // Anything more than one section is escaped like any text.
      {"<![CDATA[x]]></a><b>", "&lt;![CDATA[x]]&gt;&lt;/a&gt;&lt;b&gt;"},
      {"<![CDATA[x]]>y", "&lt;![CDATA[x]]&gt;y"},
      {"<![CDATA[x]]><![CDATA[y]]>", "&lt;![CDATA[x]]&gt;&lt;![CDATA[y]]&gt;"},
      {"<![CDATA[x", "&lt;![CDATA[x"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeXMLText(c.in), c.out) << c.in;
}

TEST(XMLWriting, OneLineFormHasNoFinalLineBreak) {
  TZvXMLParser doc;
  BuildSample(doc);
  doc.SetCrLfInAsString(false);
  EXPECT_EQ(SaveText(doc), kHeader + "<a x=\"1\">t&lt;u<b/></a>");
}

TEST(XMLWriting, IndentedFormPutsEachPartOnItsOwnLine) {
  TZvXMLParser doc;
  BuildSample(doc);
  EXPECT_EQ(SaveText(doc), kHeader +
                               "  <a x=\"1\">\r\n"
                               "    t&lt;u\r\n"
                               "    <b/>\r\n"
                               "  </a>\r\n");
  EXPECT_EQ(doc.Root().AsString(), "<a x=\"1\">\r\n  t&lt;u\r\n  <b/>\r\n</a>\r\n");
}

TEST(XMLWriting, ElementsTextsAndAttributes) {
  TZvXMLParser doc;
  doc.SetCrLfInAsString(false);
  TXMLItem& r = doc.Root();
  r.SetName("r");
  r.SetText("   ");  // blank text is not written
  TXMLItem* a = r.New();
  a->SetName("a");
  a->SetText(" x ");  // a text is written untrimmed
  a->Params().Add("q=say \"hi\" & <go>");
  a->Params().Add("bare");  // a line without "=" has no name
  TXMLItem* b = r.New();
  b->SetName("b");
  b->SetText("\t");
  b->Params().Add("n=1");
  b->Params().Add("N=2");  // written with the value of the first line of that name
  r.New()->SetName("c");
  r.SubItems(2)->New()->SetName("d");
  EXPECT_EQ(SaveText(doc), kHeader +
                               "<r><a q=\"say &quot;hi&quot; &amp; &lt;go&gt;\" =\"\"> x </a>"
                               "<b n=\"1\" N=\"1\"/><c><d/></c></r>");
}

TEST(XMLWriting, StyleSheetLineAndSaveEvents) {
  TZvXMLParser doc;
  doc.SetCrLfInAsString(false);
  doc.Root().SetName("a");
  doc.StyleSheet = "s.xsl";
  doc.Encoding = "UTF-8";
  int saved = 0;
  doc.OnSaved = [&](TZvXMLParser&) { ++saved; };
  EXPECT_EQ(SaveText(doc),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
            "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\r\n<a/>");
  EXPECT_EQ(saved, 1);
  TMemoryStream xsl;
  doc.SaveToStream(xsl, true);
  EXPECT_EQ(xsl.DataString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<a/>");
  doc.BeforeSave = [](TZvXMLParser&, bool& allow) { allow = false; };
  EXPECT_EQ(SaveText(doc), "");
}

TEST(XMLWriting, RoundTripsAreNotSymmetric) {
  // CR LF goes out as <br/> and comes back as CR LF plus an element br.
  TZvXMLParser doc;
  doc.SetCrLfInAsString(false);
  doc.Root().SetName("a");
  doc.Root().SetText("x\r\ny");
  const std::string text = SaveText(doc);
  EXPECT_EQ(text, kHeader + "<a>x<br/>y</a>");
  TZvXMLParser back;
  LoadText(back, text);
  EXPECT_EQ(Dump(back.Root()), "a{x\r\ny}(br)");

  // A CDATA text goes out raw and comes back as a start tag.
  doc.Root().SetText("<![CDATA[z]]>");
  LoadText(back, SaveText(doc));
  EXPECT_EQ(Dump(back.Root()), "a(![CDATA[z]])");

  // Attributes and escaped texts survive.
  TZvXMLParser plain;
  plain.SetCrLfInAsString(false);
  LoadText(plain, "<a x=\"1 &amp; 2\" y=\"&quot;\"><b>p&lt;q</b></a>");
  const std::string once = SaveText(plain);
  EXPECT_EQ(once, kHeader + "<a x=\"1 &amp; 2\" y=\"&quot;\"><b>p&lt;q</b></a>");
}

TEST(XMLWriting, FilesRoundTrip) {
  const std::string name = ::testing::TempDir() + "/xml-writing-test.xml";
  TZvXMLParser doc;
  BuildSample(doc);
  int saved = 0;
  doc.OnSaved = [&](TZvXMLParser&) { ++saved; };
  doc.SaveToFile(name);
  EXPECT_EQ(saved, 1);  // once, after the file is closed
  TZvXMLParser back;
  back.LoadFromFile(name);
  EXPECT_EQ(Dump(back.Root()), "a[x=1]{t<u}(b)");
  EXPECT_THROW(back.LoadFromFile(name + ".missing"), std::runtime_error);
}
