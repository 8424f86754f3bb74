// Recognising the kind of a request: SOAP envelopes with any prefix, the
// Body's first child, internal messages by their actie, and requests that
// are neither.
#include "AanvraagBericht.h"

#include <gtest/gtest.h>

#include "Tekenset.h"
#include "TextUtils.h"

namespace {

struct TSoortGeval {
  const char* Naam;
  std::string Tekst;
  TBerichtSoort Soort;
  std::string Element;  // name of the element being handled; "" for none
};

std::string Envelope(const std::string& prefix, const std::string& body) {
  return "<" + prefix + ":Envelope xmlns:" + prefix + "=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\">"
         "<" + prefix + ":Body>" + body + "</" + prefix + ":Body></" + prefix + ":Envelope>";
}

TEST(AanvraagBerichtTest, KindOfTheRequest) {
  const std::string zakLk02 = "<ZKN:zakLk02><StUF:stuurgegevens/></ZKN:zakLk02>";
  const TSoortGeval gevallen[] = {
      {"ZakLk02WithPrefixes", Envelope("soapenv", zakLk02), bsZakLk02, "zakLk02"},
      {"OtherEnvelopePrefix", Envelope("SOAP-ENV", "<ZKN:edcLk02/>"), bsEdcLk02, "edcLk02"},
      {"BodyNameWithoutRegardToCase",
       "<s:ENVELOPE xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:body><Z:ZAKLK02 "
       "xmlns:Z=\"http://www.egem.nl/StUF/sector/zkn/0310\"/></s:body></s:ENVELOPE>",
       bsZakLk02, "ZAKLK02"},
      {"KindIsTheWholeName", Envelope("soap", "<ZKN:ZAKLK02_v2/>"), bsOnbekend, "ZAKLK02_v2"},
      {"ZakLa01", Envelope("soap", "<ZKN:zakLa01/>"), bsZakLa01, "zakLa01"},
      {"OnlyTheFirstChildOfTheBodyCounts", Envelope("soap", "<ZKN:iets/>" + zakLk02), bsOnbekend, "iets"},
      {"UnknownMessage", Envelope("soap", "<ZKN:zakLv01/>"), bsOnbekend, "zakLv01"},
      {"EnvelopeAndMessageInTheDefaultNamespace",
       "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body><zakLk02 "
       "xmlns=\"http://www.egem.nl/StUF/sector/zkn/0310\"/></Body></Envelope>",
       bsZakLk02, "zakLk02"},
      {"Soap12Envelope",
       "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
       "xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\"><env:Body>" + zakLk02 + "</env:Body></env:Envelope>",
       bsZakLk02, "zakLk02"},
      // A kind by the namespace of the case sector and the whole name; an
      // envelope by its binding.
      {"ZakLk02InAnotherNamespace", Envelope("soap", "<X:zakLk02 xmlns:X=\"http://example.org/other\"/>"),
       bsOnbekend, "#X:zakLk02"},
      {"ZakLk02InNoNamespace", Envelope("soap", "<zakLk02/>"), bsOnbekend, "#zakLk02"},
      {"ZakLk02Antwoord", Envelope("soap", "<ZKN:zakLk02Antwoord/>"), bsOnbekend, "zakLk02Antwoord"},
      {"TheVocabularyBoundElsewhere",
       ReplaceAll(ReplaceAll(Envelope("soapenv", zakLk02), "http://www.egem.nl/StUF/sector/zkn/0310",
                             "http://example.org/zkn"),
                  "http://www.egem.nl/StUF/StUF0301", "http://example.org/stuf"),
       bsOnbekend, "#ZKN:zakLk02"},
      {"SoapBodyUnderARootThatIsNoEnvelope",
       "<Foo xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
       "xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\"><soap:Body>" + zakLk02 + "</soap:Body></Foo>",
       bsOnbekend, ""},
      {"EnvelopePrefixBoundElsewhere",
       ReplaceAll(Envelope("soapenv", zakLk02), "http://schemas.xmlsoap.org/soap/envelope/", "http://example.org/e"),
       bsOnbekend, ""},
      {"EnvelopeX", ReplaceAll(Envelope("soapenv", zakLk02), "soapenv:Envelope", "soapenv:EnvelopeX"), bsOnbekend, ""},
      {"BodyWithoutMessage", Envelope("soapenv", ""), bsOnbekend, ""},
      {"InternalNewCase", "<bericht><document><actie>A</actie><module>W</module></document></bericht>",
       bsNieuweZaak, "document"},
      {"InternalActieInLowerCase", "<lumo><document><actie>a</actie></document></lumo>", bsNieuweZaak, "document"},
      {"InternalChange", "<x><Document><ACTIE>w</ACTIE></Document></x>", bsWijzigZaak, "Document"},
      {"InternalDocument", "<x><document><actie>D</actie></document></x>", bsAanbiedenDocument, "document"},
      {"InternalBarcode", "<x><document><actie>b</actie></document></x>", bsAanvragenBarcode, "document"},
      {"InternalOtherActie", "<x><document><actie>X</actie></document></x>", bsOnbekend, "document"},
      {"InternalWithoutActie", "<x><document><module>W</module></document></x>", bsOnbekend, "document"},
      {"DocumentUnderARootOfAnotherNamespace",
       "<l:Envelope xmlns:l=\"urn:lumo\"><document><actie>A</actie></document></l:Envelope>",
       bsNieuweZaak, "document"},
      {"RootIsItselfTheDocument", "<document><actie>A</actie></document>", bsOnbekend, ""},
      {"NotXml", "dit is geen bericht", bsOnbekend, ""},
      {"Empty", "", bsOnbekend, ""},
  };
  for (const TSoortGeval& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    TObjAanvraagBericht bericht;
    EXPECT_EQ(bericht.BepaalBerichtsoort(g.Tekst), g.Soort);
    EXPECT_EQ(bericht.Element() == nullptr ? std::string() : bericht.Element()->Name(), g.Element);
    EXPECT_EQ(bericht.Bericht(), g.Tekst);
  }
  // The log names an element of another namespace as it was written.
  TObjAanvraagBericht vreemd;
  vreemd.BepaalBerichtsoort(Envelope("soap", "<X:zakLk02 xmlns:X=\"http://example.org/other\"/>"));
  EXPECT_EQ(vreemd.OnbekendReden(),
            "Onbekend bericht: de SOAP Body bevat X:zakLk02 van een andere namespace (verwerkt worden zakLk02 en "
            "edcLk02)");
}

TEST(AanvraagBerichtTest, SoapPrefixOfTheRoot) {
  const struct {
    std::string Root;
    std::string Prefix;
  } gevallen[] = {{"soapenv:Envelope", "soapenv"}, {"SOAP-ENV:ENVELOPE", "SOAP-ENV"}, {"s:envelopeX", ""},
                  {"Envelope", ""}, {"a:b:Envelope", ""}, {":Envelope", ""}, {"#s:Envelope", ""}};
  for (const auto& g : gevallen) {
    TXMLItem root;
    root.SetName(g.Root);
    EXPECT_EQ(GeefSoapPrefix(root), g.Prefix) << g.Root;
  }
}

TEST(AanvraagBerichtTest, AnUtf8RequestIsReadAsWindows1252) {
  const std::string tekst = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" +
                            Envelope("soapenv", "<ZKN:zakLk02><ZKN:omschrijving>caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD</ZKN:omschrijving></ZKN:zakLk02>");
  TObjAanvraagBericht bericht;
  ASSERT_EQ(bericht.BepaalBerichtsoort(tekst), bsZakLk02);
  EXPECT_EQ(bericht.Element()->ItemOfName("omschrijving")->Text(), "caf\xE9 \x80 ?");
  EXPECT_EQ(bericht.Bericht(), tekst);  // kept as received

  // Without the declaration the Content-Type's charset decides; without
  // one, bytes that are valid UTF-8 are read as UTF-8 (XML's default), and
  // other bytes as they are.
  const struct {
    std::string Tekst;
    std::string ContentType;
    std::string Gelezen;
  } gevallen[] = {
      {Envelope("soapenv", "<ZKN:zakLk02><ZKN:o>\xC3\xA9</ZKN:o></ZKN:zakLk02>"), "", "\xE9"},
      {Envelope("soapenv", "<ZKN:zakLk02><ZKN:o>\xC3\xA9</ZKN:o></ZKN:zakLk02>"), "text/xml; charset=ISO-8859-1", "\xC3\xA9"},
      {Envelope("soapenv", "<ZKN:zakLk02><ZKN:o>\xE9</ZKN:o></ZKN:zakLk02>"), "", "\xE9"},
  };
  for (const auto& g : gevallen) {
    TObjAanvraagBericht zonder;
    ASSERT_EQ(zonder.BepaalBerichtsoort(g.Tekst, g.ContentType), bsZakLk02);
    EXPECT_EQ(zonder.Element()->ItemOfName("o")->Text(), g.Gelezen) << g.ContentType;
  }
}

TEST(TekensetTest, DeclarationAndConversions) {
  const struct {
    std::string Tekst;
    bool Utf8;
  } declaraties[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true},
      {"\xEF\xBB\xBF  <?xml version='1.0' encoding = 'utf8' ?><a/>", true},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", false},
      {"<?xml version=\"1.0\"?><a encoding=\"UTF-8\"/>", false},
      {"<a/><?xml version=\"1.0\" encoding=\"UTF-8\"?>", false},
      {"", false},
  };
  for (const auto& d : declaraties) {
    const std::optional<std::string> encoding = XmlDeclaratieEncoding(d.Tekst);
    EXPECT_EQ(encoding && IsUtf8Naam(*encoding), d.Utf8) << d.Tekst;
  }

  EXPECT_EQ(Utf8NaarWindows1252("\xEF\xBB\xBF" "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xC3"), "a\xE9\x80??" "?");
  EXPECT_EQ(Windows1252NaarUtf8("a\xE9\x80\x81\x9F"), "a\xC3\xA9\xE2\x82\xAC\xC2\x81\xC5\xB8");
  std::string alle;
  for (int c = 1; c < 256; ++c) alle.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8NaarWindows1252(Windows1252NaarUtf8(alle)).size(), alle.size());
}

}  // namespace
