/*
 * Checks the text functions that prepare a SOAP message before its elements are looked up by plain
 * name. LeesNamespaces and VerwijderPrefixen resolve prefixes by the namespace they are bound to,
 * remove those of the StUF namespaces, keep one prefix for the envelope and put a # before names
 * that belong elsewhere. The result is then read with TVoskParser, and ItemTekst fetches a child's
 * text from the parsed tree. VervangAccenten and BevatSpeciaalTeken work on single bytes, not on
 * UTF-8 sequences.
 */
#include "KoppelingWebservice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VoskParser.h"

namespace {

// The sector elements use the prefix ns and the StUF ones stuf, the attribute included, so one
// message covers elements and attributes of both namespaces.
const char* kZakLk02 =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:ns=\"http://www.egem.nl/StUF/sector/zkn/0310\" "
    "xmlns:stuf=\"http://www.egem.nl/StUF/StUF0301\">"
    "<soapenv:Body><ns:zakLk02><ns:stuurgegevens><stuf:berichtcode>Lk02</stuf:berichtcode>"
    "</ns:stuurgegevens><ns:object stuf:entiteittype=\"ZAK\"/></ns:zakLk02></soapenv:Body>"
    "</soapenv:Envelope>";

}  // namespace

TEST(VerwijderPrefixen, KeepsTheEnvelopePrefixAndStripsTheOthers) {
  // Lists the declared prefixes in order of appearance, without the one the envelope itself uses.
  EXPECT_EQ(NamespacePrefixen(kZakLk02), (std::vector<std::string>{"ns", "stuf"}));
  const std::string out = VerwijderPrefixen(kZakLk02);
  // The declarations stay in the text although the elements no longer use them. The attribute does
  // not lose its prefix but gets the fixed one: stuf:entiteittype becomes StUF:entiteittype.
  EXPECT_EQ(out,
            "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:ns=\"http://www.egem.nl/StUF/sector/zkn/0310\" "
            "xmlns:stuf=\"http://www.egem.nl/StUF/StUF0301\">"
            "<soapenv:Body><zakLk02><stuurgegevens><berichtcode>Lk02</berichtcode>"
            "</stuurgegevens><object StUF:entiteittype=\"ZAK\"/></zakLk02></soapenv:Body>"
            "</soapenv:Envelope>");
  TVoskParser p;
  p.SetXML(out);
  // The envelope's elements keep their prefix, so they are looked up with it, while the elements
  // inside the Body go by their plain names.
  const TXMLItem* body = p.Parser().Root().ItemOfName("soapenv:Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->SubItems(0)->Name(), "zakLk02");
  EXPECT_EQ(ItemTekst(body->SubItems(0)->ItemOfName("stuurgegevens"), "BERICHTCODE"), "Lk02");
}

// Each case gives a text and the exact text expected back. A # in the expected text marks a name
// whose prefix is unbound or whose namespace is not accepted at that place. No XML name can start
// with #, so a marked element cannot be taken for a known one.
TEST(VerwijderPrefixen, EdgeCases) {
  // The namespaces carry their own quotes, so they can be put directly behind xmlns= in the texts
  // below.
  const std::string soap = "\"http://schemas.xmlsoap.org/soap/envelope/\"";
  const std::string soap12 = "\"http://www.w3.org/2003/05/soap-envelope\"";
  const std::string zkn = "\"http://www.egem.nl/StUF/sector/zkn/0310\"";
  const std::string bg = "\"http://www.egem.nl/StUF/sector/bg/0310\"";
  const std::string stuf = "\"http://www.egem.nl/StUF/StUF0301\"";
  const std::string ander = "\"http://example.org/other\"";
  struct Case {
    const char* what;
    std::string in;
    std::string out;
    // Being marked and being unbound are different things: <a:a:x/> and elements of another
    // namespace are marked, yet this stays empty because their prefix is bound. For an attribute
    // it holds the attribute's name, such as q:x.
    std::string ongebonden = {};  // the first element whose prefix nothing binds
  } cases[] = {
      {"empty", "", ""},
      {"no declarations", "<a:x><b:y/></a:x>", "<#a:x><#b:y/></#a:x>", "a:x"},
      {"default namespace is not a prefix", "<x xmlns=" + zkn + "><p:y/></x>", "<x xmlns=" + zkn + "><#p:y/></x>",
       "p:y"},
      {"a tail of the envelope prefix is a prefix of its own",
       "<soapenv:Envelope xmlns:soapenv=" + soap + " xmlns:env=" + zkn + "><env:a/></soapenv:Envelope>",
       "<soapenv:Envelope xmlns:soapenv=" + soap + " xmlns:env=" + zkn + "><a/></soapenv:Envelope>"},
      {"a text or comment naming P:Envelope decides nothing",
       "<r xmlns:p=" + zkn + "><t>Xp:Envelope</t><!-- <p:Envelope> --><p:a/></r>",
       "<r xmlns:p=" + zkn + "><t>Xp:Envelope</t><!-- <p:Envelope> --><a/></r>"},
      {"prefixes are case-sensitive", "<R xmlns:p=" + zkn + "><p:a/><P:b/></p:a></R>",
       "<R xmlns:p=" + zkn + "><a/><#P:b/></a></R>", "P:b"},
      {"markup other than tags stays", "<r xmlns:p=" + zkn + "><t>&lt;<![CDATA[<p:x>]]></t></r>",
       "<r xmlns:p=" + zkn + "><t>&lt;<![CDATA[<p:x>]]></t></r>"},
      {"a comment ends at its -->", "<r xmlns:p=" + zkn + "><!-- a > <p:x> --><p:y/></r>",
       "<r xmlns:p=" + zkn + "><!-- a > <p:x> --><y/></r>"},
      {"declared twice", "<p:r xmlns:p=" + zkn + "><p:a xmlns:p=" + zkn + "/></p:r>",
       "<r xmlns:p=" + zkn + "><a xmlns:p=" + zkn + "/></r>"},
      {"a prefixed name inside a name", "<r xmlns:a=" + zkn + "><a:a:x/></r>", "<r xmlns:a=" + zkn + "><#a:a:x/></r>"},
      {"declaration without =", "<p:r xmlns:p", "<#p:r xmlns:p", "p:r"},
      {"empty prefix", "<r xmlns:=" + zkn + "><:a/></r>", "<r xmlns:=" + zkn + "><#:a/></r>", ":a"},
      {"blanks around = and single quotes", "<r xmlns:p \t=\r\n 'http://www.egem.nl/StUF/StUF0301'><p:a/></r>",
       "<r xmlns:p \t=\r\n 'http://www.egem.nl/StUF/StUF0301'><a/></r>"},
      {"a declaration holds for its element only",
       "<r><x xmlns:p=" + zkn + "><p:a/></x><p:b/></r>", "<r><x xmlns:p=" + zkn + "><a/></x><#p:b/></r>", "p:b"},
      {"a prefix per element", "<r><p1:a xmlns:p1=" + zkn + "><p2:b xmlns:p2=" + bg + ">t</p2:b></p1:a></r>",
       "<r><a xmlns:p1=" + zkn + "><b xmlns:p2=" + bg + ">t</b></a></r>"},
      {"the end tag of an undeclared element",
       "<r xmlns:p=" + zkn + "><q:a></q:a></r>", "<r xmlns:p=" + zkn + "><#q:a></#q:a></r>", "q:a"},
      // The envelope's elements, under whatever prefix, take the root's.
      {"a second prefix of the envelope's namespace",
       "<soapenv:Envelope xmlns:soapenv=" + soap + " xmlns:s2=" + soap + "><s2:Body/></soapenv:Envelope>",
       "<soapenv:Envelope xmlns:soapenv=" + soap + " xmlns:s2=" + soap + "><soapenv:Body/></soapenv:Envelope>"},
      {"the envelope's namespace as the default under a prefixed envelope",
       "<e:Envelope xmlns:e=" + soap + "><Body xmlns=" + soap + "><p:x xmlns:p=" + zkn + "/></Body></e:Envelope>",
       "<e:Envelope xmlns:e=" + soap + "><e:Body xmlns=" + soap + "><x xmlns:p=" + zkn + "/></e:Body></e:Envelope>"},
      {"a prefixed Body under an envelope in the default namespace",
       "<Envelope xmlns=" + soap + " xmlns:s=" + soap + "><s:Body/></Envelope>",
       "<soap:Envelope xmlns=" + soap + " xmlns:s=" + soap + "><soap:Body/></soap:Envelope>"},
      {"SOAP 1.2 keeps its prefix",
       "<env:Envelope xmlns:env=" + soap12 + "><env:Body><env:Fault/></env:Body></env:Envelope>",
       "<env:Envelope xmlns:env=" + soap12 + "><env:Body><env:Fault/></env:Body></env:Envelope>"},
      {"the envelope's prefix bound elsewhere inside it",
       "<s:Envelope xmlns:s=" + soap + "><s:Body><s:x xmlns:s=" + zkn + "/></s:Body></s:Envelope>",
       "<s:Envelope xmlns:s=" + soap + "><s:Body><x xmlns:s=" + zkn + "/></s:Body></s:Envelope>"},
      // Elements of another namespace, or of none among the qualified ones,
      // are marked, and so are the envelope's elements without an envelope.
      {"another namespace, as a prefix and as the default",
       "<r xmlns:p=" + zkn + " xmlns:x=" + ander + "><p:a><x:a/><a xmlns=" + ander + "/><a/></p:a></r>",
       "<r xmlns:p=" + zkn + " xmlns:x=" + ander + "><a><#x:a/><#a xmlns=" + ander + "/><#a/></a></r>"},
      {"a Fault's fields in no namespace",
       "<s:Envelope xmlns:s=" + soap + "><s:Body><s:Fault><faultcode>c</faultcode></s:Fault><x/></s:Body></s:Envelope>",
       "<s:Envelope xmlns:s=" + soap + "><s:Body><s:Fault><faultcode>c</faultcode></s:Fault><#x/></s:Body></s:Envelope>"},
      {"SOAP elements under another root", "<Foo xmlns:soap=" + soap + "><soap:Body/></Foo>",
       "<Foo xmlns:soap=" + soap + "><#soap:Body/></Foo>"},
      // StUF's attributes go by the prefix StUF, whatever their own.
      {"attributes", "<r xmlns:s=" + stuf + " xmlns:StUF=" + ander + "><a s:x=\"1\" StUF:x=\"2\" x=\"3\"/></r>",
       "<r xmlns:s=" + stuf + " xmlns:StUF=" + ander + "><a StUF:x=\"1\" #StUF:x=\"2\" x=\"3\"/></r>"},
      {"an attribute whose prefix nothing binds", "<r><a q:x=\"1\"/></r>", "<r><a #q:x=\"1\"/></r>", "q:x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerwijderPrefixen(c.in), c.out) << c.what;
    const TZonderPrefixen gelezen = LeesNamespaces(c.in);
    // The flag must agree with the comparison of the texts in both directions, so a message that
    // needs no change may not be reported as changed.
    EXPECT_EQ(gelezen.Gewijzigd, c.out != c.in) << c.what;
    // Just the first unbound name is reported: in <a:x><b:y/></a:x> that is a:x, although b is
    // unbound too.
    EXPECT_EQ(gelezen.Ongebonden.Element, c.ongebonden) << c.what;
    if (!c.ongebonden.empty()) {
      // The position points at the < of an element but at the name itself for an attribute. In
      // <r><a q:x="1"/></r> it is 6, where q:x starts.
      const std::string begin = gelezen.Ongebonden.Attribuut ? c.ongebonden : "<" + c.ongebonden;
      EXPECT_EQ(c.in.substr(gelezen.Ongebonden.Positie, begin.size()), begin) << c.what;
    }
  }
}

// Guards against work that grows with the square of the number of declarations. Comparing each new
// prefix with all earlier ones would take about 20 billion comparisons here.
TEST(VerwijderPrefixen, ManyDeclarationsAreEachHandledOnce) {
  const std::string envelope = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">";
  std::string text = envelope;
  for (int i = 0; i < 200'000; ++i) {
    // Each element declares a again and adds one new prefix, p0 to p199999. The prefix a is used
    // in the tag before its own declaration, so the tag's attributes have to be read before its
    // name can be resolved.
    text += "<a:x xmlns:a=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:p" + std::to_string(i) + "=\"v\"/>";
  }
  text += "</soapenv:Envelope>";
  const std::vector<std::string> list = NamespacePrefixen(text);
  // The 200000 numbered prefixes plus a, which is listed once in spite of its 200000 declarations.
  ASSERT_EQ(list.size(), 200'001u);
  EXPECT_EQ(list[0], "a");
  const std::string out = VerwijderPrefixen(text);
  EXPECT_EQ(out.find("<a:"), std::string::npos);
  // The 4 extra characters are "<x x": the element without its prefix, a blank and the first
  // letter of xmlns.
  EXPECT_EQ(out.substr(0, envelope.size() + 4), envelope + "<x x");
}

TEST(VervangAccenten, FoldsTheVowelRangesOnly) {
  std::string all;
  // Bytes 128 to 255 in one string, so that byte c of the input is found at index c - 128 of the
  // result.
  for (int c = 128; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string folded = VervangAccenten(all);
  for (int c = 128; c < 256; ++c) {
    const char in = static_cast<char>(c);
    const char out = folded[static_cast<std::size_t>(c - 128)];
    // A byte outside the ranges must come back unchanged, so the input is the expectation until a
    // range replaces it.
    char want = in;
    // Both ends belong to the range. Thus 228 becomes a, while 229 falls outside and stays as it
    // is.
    struct Range {
      int from, to;
      char letter;
    } ranges[] = {{224, 228, 'a'}, {192, 196, 'A'}, {232, 235, 'e'}, {200, 203, 'E'}, {236, 239, 'i'},
                  {204, 207, 'I'}, {242, 246, 'o'}, {210, 214, 'O'}, {249, 252, 'u'}, {217, 220, 'U'}};
    for (const Range& r : ranges) {
      if (c >= r.from && c <= r.to) want = r.letter;
    }
    EXPECT_EQ(out, want) << c;
  }
  // Letters with a mark that are not folded, several of them right beside a range: 197 follows 196
  // and 231 precedes 232. Here each is passed alone, without neighbours.
  for (int c : {197, 198, 216, 229, 231, 241, 248, 253, 255}) {
    EXPECT_EQ(VervangAccenten(std::string(1, static_cast<char>(c))), std::string(1, static_cast<char>(c)));
  }
  // Byte E9 is 233 and falls in the range for e, C9 is 201 and falls in the one for E.
  EXPECT_EQ(VervangAccenten("Caf\xE9 \xC9t\xE9"), "Cafe Ete");
  EXPECT_EQ(VervangAccenten("plain"), "plain");
  // The boundary lies between 7F and 80: a byte counts as special from 128 on.
  EXPECT_TRUE(BevatSpeciaalTeken("a\x80"));
  EXPECT_FALSE(BevatSpeciaalTeken("a\x7F"));
}

TEST(ItemTekst, FindsTheFirstChildWithoutRegardToCase) {
  TVoskParser p;
  p.SetXML("<r><Module> 7 </Module><module>8</module></r>");
  // A missing parent gives an empty text, so a lookup can be nested, as in the first test, without
  // checking the inner result.
  EXPECT_EQ(ItemTekst(nullptr, "module"), "");
  // The first child wins even though the second one matches the name's case exactly.
  EXPECT_EQ(ItemTekst(&p.Parser().Root(), "module"), "7");  // the reader trims texts
  EXPECT_EQ(ItemTekst(&p.Parser().Root(), "absent"), "");
  // The item is added by hand so that its text does not pass through the reader, which would have
  // trimmed it.
  TXMLItem* extra = p.Parser().Root().New();
  extra->SetName("raw");
  extra->SetText(" x ");
  EXPECT_EQ(ItemTekst(&p.Parser().Root(), "RAW"), " x ");  // not trimmed here
}
