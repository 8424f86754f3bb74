// The composer base: value rules, folding, dates, the frame of a case
// message and the cases in which no message is made; and the two small
// requests of the identification flow against their goldens.
#include "outgoing/Vraagbericht.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ComposerFixture.h"
#include "VoskParser.h"
#include "outgoing/VraagberichtIdentificatie.h"

using namespace composer_test;

namespace {

// Opens the helpers of the base to the tests.
class TProbe : public TObjVraagbericht {
 public:
  using TObjVraagbericht::DatumPlusEenJaarTekst;
  using TObjVraagbericht::DatumTekst;
  using TObjVraagbericht::FBouwer;
  using TObjVraagbericht::FUtf8;
  using TObjVraagbericht::GeefPerceelKey;
  using TObjVraagbericht::NaarTekenset;
  using TObjVraagbericht::TObjVraagbericht;
  using TObjVraagbericht::VoegGetalToe;
  using TObjVraagbericht::VoegToe;
  using TObjVraagbericht::VoegWaardeOnbekendToe;
  using TObjVraagbericht::VoegWaardeToe;
};

// The written tree without its header line.
std::string Boom(TVoskParser& bouwer) {
  // The tree starts after the first CRLF, which ends the XML header; the 2 skips those two
  // characters. Callers switch off line breaks in the output first, so the rest is one line that
  // can be compared whole.
  const std::string tekst = bouwer.GetXML();
  return tekst.substr(tekst.find("\r\n") + 2);
}

// A whole number handed to a text rule does not compile: it can never end up
// as an empty element through the builder's 64-bit overload.
template <class T>
concept TekstRegelNeemt = requires(TProbe p, TXMLItem* i, T waarde) { p.VoegToe(i, "x", waarde); };
// The two accepted types guard the concept itself: if VoegToe were renamed, the concept would be
// false for every type and the refusals below would hold without proving anything.
static_assert(TekstRegelNeemt<std::string>);
static_assert(TekstRegelNeemt<const char*>);
static_assert(!TekstRegelNeemt<std::int64_t>);
// int and bool convert to other number types by themselves, so refusing the 64-bit type does not
// cover them; each needs its own check.
static_assert(!TekstRegelNeemt<int>);
static_assert(!TekstRegelNeemt<bool>);

TEST(VraagberichtWaarden, EachRuleWritesTheValueOrItsEmptyForm) {
  struct TGeval {
    // Names the rule to call: plain is VoegToe, gW is VoegWaardeToe with its flag on, gW-off the
    // same with the flag off, and wO is VoegWaardeOnbekendToe.
    const char* Regel;
    std::string Waarde;
    std::string Verwacht;
  };
  // A blank is not the same as empty: "" under gW gives the nil attributes, but " " gives a bare
  // <x/>. Blanks beside other text stay, as in "x ", and a CRLF inside a value becomes <br/>.
  const std::vector<TGeval> gevallen = {
      {"plain", "", "<x/>"},
      {"plain", " ", "<x/>"},
      {"plain", "\t", "<x/>"},
      {"plain", "x ", "<x>x </x>"},
      {"plain", "a&b<\"c", "<x>a&amp;b&lt;&quot;c</x>"},
      {"plain", "r1\r\nr2", "<x>r1<br/>r2</x>"},
      {"gW", "", "<x stuf:noValue=\"geenWaarde\" xsi:nil=\"true\"/>"},
      {"gW", " ", "<x/>"},
      {"gW", " v", "<x> v</x>"},
      {"gW-off", "", "<x/>"},
      {"wO", "", "<x stuf:noValue=\"waardeOnbekend\" xsi:nil=\"true\"/>"},
      {"wO", " ", "<x/>"},
      {"wO", "w", "<x>w</x>"},
  };
  const TFixedClock klok(Nu());
  const TRequestContext context(klok);
  for (const TGeval& g : gevallen) {
    TProbe probe(context);
    // The rules write through the builder. The probe is given one by hand, so they can be tested
    // without a database or a whole message.
    probe.FBouwer = std::make_unique<TVoskParser>();
    probe.FBouwer->Parser().SetCrLfInAsString(false);
    TXMLItem* root = probe.FBouwer->NewRoot("r");
    // Copied into a std::string so that the comparisons below look at the characters and not at
    // the pointers.
    const std::string regel = g.Regel;
    if (regel == "plain") {
      probe.VoegToe(root, "x", g.Waarde);
    } else if (regel == "gW") {
      probe.VoegWaardeToe(root, "x", true, g.Waarde);
    } else if (regel == "gW-off") {
      probe.VoegWaardeToe(root, "x", false, g.Waarde);
    } else {
      // What is left is wO; a new rule name in the table needs its own branch before this one.
      probe.VoegWaardeOnbekendToe(root, "x", g.Waarde);
    }
    EXPECT_EQ(Boom(*probe.FBouwer), "<r>" + g.Verwacht + "</r>") << g.Regel << " [" << g.Waarde << "]";
  }
}

TEST(VraagberichtWaarden, WholeNumbersAreWrittenInDecimal) {
  const TFixedClock klok(Nu());
  const TRequestContext context(klok);
  TProbe probe(context);
  probe.FBouwer = std::make_unique<TVoskParser>();
  probe.FBouwer->Parser().SetCrLfInAsString(false);
  TXMLItem* root = probe.FBouwer->NewRoot("r");
  // 4294967296 is 2 to the power 32, one more than 32 unsigned bits can hold; a value cut to 32
  // bits would come out as 0.
  probe.VoegGetalToe(root, "n", 4294967296LL);
  probe.VoegGetalToe(root, "n", -1);
  EXPECT_EQ(Boom(*probe.FBouwer), "<r><n>4294967296</n><n>-1</n></r>");
}

TEST(VraagberichtWaarden, FoldingOnlyWhenTheMessageIsUtf8) {
  struct TGeval {
    bool Utf8;
    std::string In, Uit;
  };
  // Accented letters lose their accent, quotes and backticks disappear, and other characters above
  // ASCII become an underscore: C6 r F8 gives "_r_". Without UTF-8 the text is left as it is.
  const std::vector<TGeval> gevallen = {
      {true, "Caf\xe9", "Cafe"},
      {true, "\xc6r\xf8", "_r_"},
      {true, "\"x\"", "x"},
      {true, "a`b", "ab"},
      {true, "\xc0\xc9\xcc\xd3\xdc\xe0\xe8\xec\xf2\xf9", "AEIOUaeiou"},
      {true, "\x80\xff", "__"},
      {true, "plain", "plain"},
      {false, "Caf\xe9 \"x\" a`b \xc6", "Caf\xe9 \"x\" a`b \xc6"},
  };
  const TFixedClock klok(Nu());
  const TRequestContext context(klok);
  for (const TGeval& g : gevallen) {
    TProbe probe(context);
    probe.FUtf8 = g.Utf8;
    EXPECT_EQ(probe.NaarTekenset(g.In), g.Uit) << g.In;
    // Folding a folded text must change nothing, so a value that passes through the rule twice is
    // not damaged: "Cafe" stays "Cafe".
    EXPECT_EQ(probe.NaarTekenset(probe.NaarTekenset(g.In)), g.Uit) << "twice: " << g.In;
  }
}

TEST(VraagberichtWaarden, DatesAndThePlusOneYearRule) {
  EXPECT_EQ(TProbe::DatumTekst(TDateTime()), "18991230");
  // The time of day is dropped and not rounded, so one second before midnight still gives the same
  // day.
  EXPECT_EQ(TProbe::DatumTekst(EncodeDateTime(2024, 2, 29, 23, 59, 59)), "20240229");
  // Day zero stands for no date here and gives an empty text, not a date in 1900.
  EXPECT_EQ(TProbe::DatumPlusEenJaarTekst(TDateTime()), "");
  EXPECT_EQ(TProbe::DatumPlusEenJaarTekst(EncodeDate(2024, 2, 29)), "20250228");
  // This shows that a calendar year is added and not 365 days: 365 days after 31 December 2023 is
  // 30 December 2024. The leap day above could not tell the two apart.
  EXPECT_EQ(TProbe::DatumPlusEenJaarTekst(EncodeDate(2023, 12, 31)), "20241231");
}

TEST(VraagberichtWaarden, ZaakViewPerModule) {
  EXPECT_EQ(GeefZaakView(1, 0), "VwBouwVergObjStrSp");
  EXPECT_EQ(GeefZaakView(2, 0), "VwOvVergStraat");
  EXPECT_EQ(GeefZaakView(3, 0), "VwHandhStraat");
  EXPECT_EQ(GeefZaakView(4, 0), "VwHorecaVergStraat");
  EXPECT_EQ(GeefZaakView(7, 1), "VwMilInrObjStraat");
  EXPECT_EQ(GeefZaakView(7, 2), "VwMilVergObjStraat");
  // Within module 7, submodule 1 has a view of its own; submodule 0 gets the same view as 2.
  EXPECT_EQ(GeefZaakView(7, 0), "VwMilVergObjStraat");
  EXPECT_EQ(GeefZaakView(14, 0), "VwOmgVergObjStraat");
  // The empty name is the sign that a module has no case view; the frame test below shows it
  // ending in no message.
  for (int module : {0, 5, 6, 13}) EXPECT_EQ(GeefZaakView(module, 0), "") << module;
}

class VraagberichtFrame : public TComposerSuite<VraagberichtFrame> {};

TEST_F(VraagberichtFrame, NoMessageWithoutCaseViewOrWithoutTheCaseRow) {
  struct TGeval {
    int Module, SubModule, Key;
    std::string Reden;
  };
  // The first two rows fail on the module although key 101 exists for module 14, and the last two
  // fail on the key. -1 is looked up like any other key.
  for (const TGeval& g : std::vector<TGeval>{
           {5, 0, 101, "Geen bericht: module 5 heeft geen zaakview"},
           {0, 0, 101, "Geen bericht: module 0 heeft geen zaakview"},
           {14, 0, 999, "Geen bericht: geen zaak met sleutel 999 in VwOmgVergObjStraat"},
           {14, 0, -1, "Geen bericht: geen zaak met sleutel -1 in VwOmgVergObjStraat"},
       }) {
    ZetModule(g.Module, g.SubModule);
    // The base class is composed directly, which shows that these checks belong to it and are not
    // left to the derived composers.
    TObjVraagbericht composer(Context());
    EXPECT_EQ(composer.MaakBerichttekst(Dm(), vsKennisgeving, {.ZaakKey = g.Key}), "") << g.Module << "/" << g.Key;
    EXPECT_EQ(composer.GeenBerichtReden(), g.Reden);
  }
}

TEST_F(VraagberichtFrame, FrameOfACaseMessageByMessageKind) {
  ZetModule(14);
  const std::string kop =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:stuf=\"http://www.egem.nl/StUF/StUF0301\" "
      "xmlns:ns1=\"http://www.egem.nl/StUF/sector/bg/0310\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<soapenv:Header/><soapenv:Body>";
  // Just the message code varies. The fixed clock of 5 March 2024, 14:03:05 shows up twice: with a
  // two-digit year in the reference number and with four digits in the time stamp.
  const auto stuurgegevens = [](const std::string& code) {
    return "<ns:stuurgegevens><stuf:berichtcode>" + code +
           "</stuf:berichtcode><stuf:zender><stuf:organisatie>ZendOrg</stuf:organisatie>"
           "<stuf:applicatie>TavaApp</stuf:applicatie><stuf:administratie>G0363</stuf:administratie></stuf:zender>"
           "<stuf:ontvanger><stuf:organisatie>OntvOrg</stuf:organisatie><stuf:applicatie>ZaakApp</stuf:applicatie>"
           "<stuf:administratie>G0363</stuf:administratie></stuf:ontvanger>"
           "<stuf:referentienummer>240305140305</stuf:referentienummer>"
           "<stuf:tijdstipBericht>20240305140305</stuf:tijdstipBericht><stuf:entiteittype>ZAK</stuf:entiteittype>"
           "</ns:stuurgegevens>";
  };
  {
    TObjVraagbericht composer(Context());
    // The base adds no object of its own, so the message closes right after the parameters. That
    // lets the frame be compared in full.
    EXPECT_EQ(composer.MaakBerichttekst(Dm(), vsKennisgeving, {.ZaakKey = 101}),
              kop + "<ns:zakLk02>" + stuurgegevens("Lk02") +
                  "<ns:parameters><stuf:mutatiesoort>T</stuf:mutatiesoort></ns:parameters>"
                  "</ns:zakLk02></soapenv:Body></soapenv:Envelope>");
  }
  {
    TObjVraagbericht composer(Context());
    // Against Lk02 three things differ: the name of the message element, the code, and the added
    // indicatorOvername.
    EXPECT_EQ(composer.MaakBerichttekst(Dm(), vsLk01, {.ZaakKey = 101}),
              kop + "<ns:zakLk01>" + stuurgegevens("Lk01") +
                  "<ns:parameters><stuf:mutatiesoort>T</stuf:mutatiesoort>"
                  "<stuf:indicatorOvername>V</stuf:indicatorOvername></ns:parameters>"
                  "</ns:zakLk01></soapenv:Body></soapenv:Envelope>");
  }
}

TEST_F(VraagberichtFrame, CharsetAsWrittenAndMissingSettingsGiveEmptyElements) {
  ZetModule(14);
  Instelling("Koppeling ZAAK", "Charset", "dvstring", "'utf-8'");
  Wijzig("delete from tbinitialisatie where dvitem = 'Zender_Organisatie' and dvsectie = 'Koppeling ZAAK'", "");
  // The municipality code of the parcel goes out as the administratie. chr(233) is an accented e,
  // so the stored value has both an accent and quotes to fold, and arrives as Ge1.
  Wijzig("update tbperceeladressen set dvgemeenteid = 'G' || chr(233) || '\"1\"' where dnkey = 501",
         "update tbperceeladressen set dvgemeenteid = 'G0363' where dnkey = 501");
  TObjVraagbericht composer(Context());
  const std::string tekst = composer.MaakBerichttekst(Dm(), vsKennisgeving, {.ZaakKey = 101});
  // rfind with position 0 can match just at the start, so this tests that the text begins with the
  // header. The charset is repeated in the spelling of the setting.
  EXPECT_EQ(tekst.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n", 0), 0u);
  EXPECT_NE(tekst.find("<stuf:zender><stuf:organisatie/><stuf:applicatie>TavaApp</stuf:applicatie>"
                       "<stuf:administratie>Ge1</stuf:administratie>"),
            std::string::npos)
      << tekst;
  // "UTF8" names UTF-8 too: the text goes out as UTF-8, but only "UTF-8"
  // folds.
  Instelling("Koppeling ZAAK", "Charset", "dvstring", "'UTF8'");
  TObjVraagbericht zonderVouwen(Context());
  const std::string utf8 = zonderVouwen.MaakBerichttekst(Dm(), vsKennisgeving, {.ZaakKey = 101});
  // The accented e goes out as the two bytes C3 A9, and the quotes are kept and escaped, where
  // folding gave Ge1 above.
  EXPECT_NE(utf8.find("<stuf:administratie>G\xc3\xa9&quot;1&quot;</stuf:administratie>"), std::string::npos) << utf8;

  // Under ISO-8859-1 the characters of Windows-1252 that it lacks go as
  // references, the others as its own bytes: a conforming reader reads
  // "G€Œé".
  Instelling("Koppeling ZAAK", "Charset", "dvstring", "'ISO-8859-1'");
  // This adds the euro sign (8364) and the OE ligature (338), which Windows-1252 has and
  // ISO-8859-1 lacks. The undo statement given to Wijzig above resets this same column.
  Database().Sql("update tbperceeladressen set dvgemeenteid = 'G' || chr(8364) || chr(338) || chr(233) where dnkey = 501");
  TObjVraagbericht latin1(Context());
  const std::string iso = latin1.MaakBerichttekst(Dm(), vsKennisgeving, {.ZaakKey = 101});
  EXPECT_EQ(iso.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n", 0), 0u);
  EXPECT_NE(iso.find("<stuf:administratie>G&#8364;&#338;\xe9</stuf:administratie>"), std::string::npos) << iso;
  // Windows-1252 puts those two characters in the range 80 to 9F, where ISO-8859-1 has control
  // codes. One such byte in the text would mean that a character went out unconverted.
  EXPECT_TRUE(std::none_of(iso.begin(), iso.end(), [](char c) {
    // The cast is needed because char may be signed: a byte such as 80 would then be negative and
    // slip past the comparison.
    return static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F;
  }));
}

TEST_F(VraagberichtFrame, ParcelKeyByModuleAndWithoutRecord) {
  TProbe zonderRecord(Context());
  // No message has been composed with this probe, so it has no case record to read from; -1 says
  // so.
  EXPECT_EQ(zonderRecord.GeefPerceelKey(), -1);
  // Module 7/1 is read from the establishment's view through DnPerceelKey.
  ZetModule(7, 1);
  TObjVraagbericht inrichting(Context());
  const std::string tekst = inrichting.MaakBerichttekst(Dm(), vsKennisgeving, {.ZaakKey = 602});
  // The parcel key itself is not visible in the message. It shows through the municipality code of
  // the parcel it leads to, here G0999 and not the G0363 of the other frame tests.
  EXPECT_NE(tekst.find("<stuf:administratie>G0999</stuf:administratie>"), std::string::npos) << tekst;
}

class IdentificatieBerichten : public TComposerSuite<IdentificatieBerichten> {};

TEST_F(IdentificatieBerichten, Di02ForACaseAndForADocument) {
  {
    TObjVraagberichtGenereerIdentificatie composer(Context());
    // ObjectSoort selects what an identification is asked for: 0 for a case, 1 for a document.
    EXPECT_TRUE(GelijkAanGolden("di02-zaak.xml", composer.MaakBerichttekst(Dm(), vsDi02, {.ObjectSoort = 0})));
  }
  {
    TObjVraagberichtGenereerIdentificatie composer(Context());
    EXPECT_TRUE(GelijkAanGolden("di02-document.xml", composer.MaakBerichttekst(Dm(), vsDi02, {.ObjectSoort = 1})));
  }
}

TEST_F(IdentificatieBerichten, ZakLv01AsksForTheShortCode) {
  TObjVraagberichtLangeZaakcode composer(Context());
  // The ampersand in the code makes the golden cover the escaping of the value as well.
  EXPECT_TRUE(GelijkAanGolden("zaklv01.xml", composer.MaakBerichttekst(Dm(), vsLv01, {.Zaakcode = "KORT-&-17"})));
}

TEST_F(IdentificatieBerichten, SectionCharsetNamesTheHeaderAndNothingIsFolded) {
  Instelling("KoppelingDOCNAARDMS", "Charset", "dvstring", "'UTF-8'");
  // The value holds a quote and an accented e, the two things that folding would change: the quote
  // would vanish and the letter would become a plain e.
  Instelling("KoppelingDOCNAARDMS", "Zender_Applicatie", "dvstring", "'App\"" "\xe9" "'");
  TObjVraagberichtLangeZaakcode composer(Context());
  const std::string tekst = composer.MaakBerichttekst(Dm(), vsLv01, {.Zaakcode = ""});
  EXPECT_EQ(tekst.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", 0), 0u);
  // Settings go out unfolded, and as valid UTF-8.
  EXPECT_NE(tekst.find("<stuf:applicatie>App&quot;\xc3\xa9</stuf:applicatie>"), std::string::npos) << tekst;
  // An empty case code does not stop this request: the element is still written, without content.
  EXPECT_NE(tekst.find("<ns:gelijk stuf:entiteittype=\"ZAK\"><ns:identificatie/></ns:gelijk>"), std::string::npos);
  // The case section keeps its own charset.
  TObjVraagberichtGenereerIdentificatie zaak(Context());
  // The UTF-8 setting above was made in the other section, so this header must still show the
  // seed's ISO-8859-1.
  EXPECT_EQ(zaak.MaakBerichttekst(Dm(), vsDi02, {.ObjectSoort = 0})
                .rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>", 0),
            0u);
}

TEST(ComposerTekstTest, SchoneTekst) {
  // This is stricter than NaarTekenset: an accented letter becomes an underscore and does not keep
  // its base letter. It works per byte, so the two bytes of a UTF-8 character give two
  // underscores. Double quotes and backticks are removed; single quotes stay.
  const struct {
    std::string Tekst;
    std::string Schoon;
  } gevallen[] = {
      {"", ""},
      {"gewone tekst 123", "gewone tekst 123"},
      {"\"woord\"", "woord"},
      {"a`b", "ab"},
      {"caf\xE9 en \xE9\xE9n", "caf_ en __n"},
      {"`\"\x80\"`", "_"},
      {"UTF-8 \xC3\xA9", "UTF-8 __"},
      {"'enkel'", "'enkel'"},
  };
  for (const auto& g : gevallen) EXPECT_EQ(SchoneTekst(g.Tekst), g.Schoon) << g.Tekst;
}

}  // namespace
