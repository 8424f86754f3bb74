// Hostile notifications through the worker, against the test cluster loaded
// with the demonstration settings: a body that the reader cannot take whole,
// or a case that could never be recognised again, is answered with a fault,
// its reason in the log, and leaves every table as it was, so that the case
// system keeps it and nothing is lost behind an acceptance. With the
// settings' message saving on, each is still saved as it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "DemoWorker.h"
#include "TextUtils.h"
#include "ZaakMappen.h"
#include "messages/Meldingen.h"

namespace {

const std::string kSoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
const std::string kBgDeclaratie = "xmlns:BG=\"http://www.egem.nl/StUF/sector/bg/0310\"";

// Every element of the StUF namespaces under the prefix env (a tail of the
// envelope's soapenv), declared afresh on each element for the element's own
// namespace, so that a child rebinds what its parent bound and the parent's
// binding holds again after it.
std::string PrefixPerElement(const std::string& tekst) {
  const std::map<std::string, std::string> namespaces = {{"ZKN", "http://www.egem.nl/StUF/sector/zkn/0310"},
                                                         {"StUF", "http://www.egem.nl/StUF/StUF0301"},
                                                         {"BG", "http://www.egem.nl/StUF/sector/bg/0310"}};
  std::string uit;
  std::size_t i = 0;
  for (std::size_t lt = tekst.find('<'); lt != std::string::npos; lt = tekst.find('<', i)) {
    const std::size_t gt = tekst.find('>', lt);
    std::string tag = tekst.substr(lt, gt + 1 - lt);
    const std::size_t naam = tag[1] == '/' ? 2 : 1;
    const std::size_t dubbelepunt = tag.find(':', naam);
    const std::size_t naamEinde = tag.find_first_of(" />", naam);
    if (dubbelepunt < naamEinde && namespaces.contains(tag.substr(naam, dubbelepunt - naam))) {
      const std::string uri = namespaces.at(tag.substr(naam, dubbelepunt - naam));
      tag = tag.substr(0, naam) + "env" + tag.substr(dubbelepunt, naamEinde - dubbelepunt) +
            (naam == 2 ? "" : " xmlns:env=\"" + uri + "\"") + tag.substr(naamEinde);
    }
    uit += tekst.substr(i, lt - i) + tag;
    i = gt + 1;
  }
  return uit + tekst.substr(i);
}

// A text of single bytes (Latin-1) in UTF-16 with its byte-order mark.
std::string Utf16(const std::string& tekst, bool littleEndian) {
  std::string uit = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char c : tekst) {
    uit += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return uit;
}

// The same in UTF-32LE.
std::string Utf32Le(const std::string& tekst) {
  std::string uit("\xFF\xFE\0\0", 4);
  for (const char c : tekst) uit += std::string{c, '\0', '\0', '\0'};
  return uit;
}

class OnleesbareInvoerTest : public TDemoWorkerSuite<OnleesbareInvoerTest> {
 protected:
  static void SetUpTestSuite() {
    TDemoWorkerSuite::SetUpTestSuite();
    Database().Sql("update tbadm_database_info set databaseversie = '3.1.6'");
  }

  void SetUp() override { MaakIni({"MapSaveBericht=" + berichten_.Path()}); }

  // The description of the newest permit and the surname of its applicant
  // (the sample's BSN), as stored.
  static std::string NieuwsteVergunning() {
    return Database()
        .Waarden("select v.dvaanvraagnaam, c.dvachternaam from tbomgvergunning v "
                 "join tbomgvergcontactennn k on k.dnkeyomgvergunningen = v.dnkey "
                 "join tbcontactadressen c on c.dnkey = k.dnkeycontactadressen "
                 "where v.dnkey = (select max(dnkey) from tbomgvergunning) and c.dvsofinummer = '999993653'")
        .Tekst;
  }

  // Empties the folder of saved messages.
  void LeegBerichten() const {
    for (const auto& bestand : std::filesystem::directory_iterator(berichten_.Path())) {
      std::filesystem::remove(bestand.path());
    }
  }

  // A statement and the rows it gives (as Waarden writes them).
  struct TControle {
    std::string Sql;
    std::string Waarden;
  };

  struct TGeval {
    const char* Naam;
    std::string Verzoek;
    std::string Reden;            // the start of the reason in the log line; "" for a stored notification
    std::string Opgeslagen = {};  // when given: NieuwsteVergunning() afterwards
    std::string ContentType = {};
    TControle Daarna = {};  // when given: the rows that the statement gives afterwards
  };

  // A refused notification is a fault with its reference number that
  // changes no table and logs its reason once; a stored one is a Bv02 that
  // logs none. Either is saved as it came, with its answer.
  void Controleer(const TGeval& g) {
    SCOPED_TRACE(g.Naam);
    LeegBerichten();
    const bool geweigerd = !g.Reden.empty();
    const std::string voor = Inhoud();
    const std::size_t mark = TTestLog::Get().Markeer();
    const std::string antwoord = Verwerk(g.Verzoek, g.ContentType);
    EXPECT_NE(antwoord.find(geweigerd ? "<stuf:berichtcode>Fo02</stuf:berichtcode>"
                                      : "<stuf:berichtcode>Bv02</stuf:berichtcode>"),
              std::string::npos)
        << antwoord;
    EXPECT_EQ(antwoord.find("<stuf:crossRefnummer/>"), std::string::npos) << antwoord;
    if (geweigerd) {
      EXPECT_EQ(Inhoud(), voor);
    } else {
      EXPECT_NE(Inhoud(), voor);
    }
    if (!g.Opgeslagen.empty()) {
      EXPECT_EQ(NieuwsteVergunning(), g.Opgeslagen);
    }
    if (!g.Daarna.Sql.empty()) {
      EXPECT_EQ(Database().Waarden(g.Daarna.Sql).Tekst, g.Daarna.Waarden) << g.Daarna.Sql;
    }
    // The reason is logged once.
    // The reasons of "Foute invoer" lines.
    const std::vector<std::string> redenen = WorkerRegels(mark, "Foute invoer: ");
    EXPECT_EQ(redenen.size(), geweigerd ? 1u : 0u) << ::testing::PrintToString(redenen);
    if (geweigerd && !redenen.empty()) {
      EXPECT_EQ(redenen[0].rfind(g.Reden, 0), 0u) << redenen[0];
    }

    // The notification as it came, and the answer to it.
    std::map<std::string, std::string> bestanden;
    for (const auto& bestand : std::filesystem::directory_iterator(berichten_.Path())) {
      const std::string naam = bestand.path().filename().string();
      bestanden[naam.substr(naam.find('_') + 1)] = ReadFile(bestand.path().string());
    }
    EXPECT_EQ(bestanden, (std::map<std::string, std::string>{{"Bericht_Van_Zaak_Naar_Tava.xml", g.Verzoek + "\r\n"},
                                                             {"Bericht_Van_Tava_Naar_Zaak.xml", antwoord + "\r\n"}}));
  }

  TempFolder berichten_;
};

TEST_F(OnleesbareInvoerTest, AHostileNotificationIsAFaultThatChangesNothing) {
  // A stored document whose link and barcode must survive.
  Database().Sql("insert into tbcorrespondentie (dvdmsdoccode, dvdmskenmerk, dvdmsbarcode) "
                 "values ('DOC-7', 'https://zaak.example/doc/7', 'BC-7')");
  const std::string voorbeeld = LeesBronBestand("samples/zakLk02-omgevingsvergunning.xml");
  const std::string identificatie = "0599CASESYSZ2024000000000000000000000042";
  // The sample as a case of its own (the rows must not find each other's
  // case known, by its identificatie or a kenmerk), with one part replaced.
  const auto vergunning = [&](const char* nummer, const std::string& oud, const std::string& nieuw) {
    return Vervang(EigenZaak(voorbeeld, nummer), oud, nieuw);
  };
  const std::string omschrijving = "Verbouwen woning en plaatsen dakkapel";
  TEdcLk02 document;
  document.Identificatie = std::string("DOC-7\0-OTHER-DOCUMENT", 21);
  document.Link = "https://zaak.example/doc/other";
  document.Extra = {{"barcode", "BC-OTHER"}};

  // The sample cut off: before its omschrijving, and inside that start tag.
  const auto afgebroken = [&](const char* nummer, std::size_t extra) {
    const std::string verzoek = vergunning(nummer, omschrijving, omschrijving);
    return verzoek.substr(0, verzoek.find("<ZKN:omschrijving>") + extra);
  };
  // The sample twice in one body, the second without its declaration.
  const std::string tweemaal = vergunning("17", omschrijving, omschrijving) +
                               vergunning("17", omschrijving, omschrijving).substr(voorbeeld.find("<soapenv:Envelope"));
  // A document notification on one line of more than the reader's buffer.
  TEdcLk02 eenRegel;
  eenRegel.Identificatie = "DOC-7";
  eenRegel.Link = "https://zaak.example/doc/7-groot";
  eenRegel.Extra = {{"inhoud", std::string(5'000'000, 'Q')}};
  // A document notification whose barcode element names itself in single quotes.
  TEdcLk02 barcode;
  barcode.Identificatie = "DOC-7";
  barcode.Link = "https://zaak.example/doc/7";
  barcode.Extra = {{"barcode", "BC-8"}};
  const TControle barcodeOpgeslagen{"select dvdmsbarcode from tbcorrespondentie where dvdmsdoccode = 'DOC-7'",
                                    "BC-8|"};
  // The sample stored on its parcel, not on parcel 1 ("Onbekend").
  const TControle opHetPerceel{"select p.dvobjstraat, p.dvobjhuisnummer, p.dvobjhuisletter from tbomgvergunning v "
                               "join tbperceeladressen p on p.dnkey = v.dnkeyperceeladressen "
                               "where v.dnkey = (select max(dnkey) from tbomgvergunning)",
                               "Dorpsstraat|12|A|"};
  const std::string adres = "<ZKN:adres StUF:entiteittype=\"AOA\" StUF:verwerkingssoort=\"I\">";
  // A namespace that is none of the vocabulary's.
  const std::string ander = "xmlns:X=\"http://example.org/other\"";
  // The newest permit's internal case code, and its parcel (1 is the dummy).
  const auto zaakcode = [](const std::string& code) {
    return TControle{"select dvintzaakcode from tbomgvergunning where dnkey = (select max(dnkey) from tbomgvergunning)",
                     code + "|"};
  };
  const TControle opDeDummy{"select dnkeyperceeladressen from tbomgvergunning "
                            "where dnkey = (select max(dnkey) from tbomgvergunning)",
                            "1|"};
  const auto aoa = [&](const char* nummer, const std::string& attributen) {
    return vergunning(nummer, adres, "<ZKN:adres " + attributen + ">");
  };
  // The sample's zakLk02 element, for a second one in its Body.
  const std::string zakLk02 = voorbeeld.substr(voorbeeld.find("<ZKN:zakLk02>"),
                                               voorbeeld.find("</soapenv:Body>") - voorbeeld.find("<ZKN:zakLk02>"));
  // An edcLk02 whose first extra element is not the barcode.
  const auto barcodeNa = [&](const std::string& eerste, const std::string& waarde) {
    TEdcLk02 melding = barcode;
    melding.Extra = {{"eerste", "QR"}, {"barcode", waarde}};
    return Vervang(melding.Xml(), "<StUF:extraElement naam=\"eerste\">QR</StUF:extraElement>", eerste);
  };
  const auto barcodeIs = [](const std::string& waarde) {
    return TControle{"select dvdmsbarcode from tbcorrespondentie where dvdmsdoccode = 'DOC-7'", waarde + "|"};
  };
  // Every attribute (and the declaration's) in single quotes.
  std::string enkel = EigenZaak(voorbeeld, "27");
  std::replace(enkel.begin(), enkel.end(), '"', '\'');
  const TGeval gevallen[] = {
      {"NulInEenTekst", vergunning("01", omschrijving, std::string("a\0b", 3)), "het bericht bevat een nul-byte"},
      {"NulInDeIdentificatieVanEenDocument", document.Xml(), "het bericht bevat een nul-byte"},
      {"CdataSectie", vergunning("02", omschrijving, "<![CDATA[Verbouwen <woning>]]>"),
       "het bericht bevat een CDATA-sectie"},
      {"Documenttypedeclaratie",
       vergunning("03", "<ZKN:omschrijving>", "<!DOCTYPE omschrijving><ZKN:omschrijving>"),
       "het bericht bevat een documenttypedeclaratie"},
      {"Verwerkingsinstructie", vergunning("04", "<ZKN:omschrijving>", "<?opmaak vet?><ZKN:omschrijving>"),
       "het bericht bevat een verwerkingsinstructie"},
      // Markup that the reader gets only after the prefixes are stripped or
      // the text is converted from UTF-8 (the sample declares UTF-8): "Ф"
      // has no Windows-1252 character and becomes "?".
      {"CdataSectieMetPrefix", vergunning("05", omschrijving, "<ZKN:![CDATA[Verbouwen <woning>]]>"),
       "het bericht bevat een CDATA-sectie"},
      {"DocumenttypedeclaratieMetPrefix",
       vergunning("06", "<ZKN:omschrijving>", "<ZKN:!DOCTYPE omschrijving><ZKN:omschrijving>"),
       "het bericht bevat een documenttypedeclaratie"},
      {"VerwerkingsinstructieMetPrefix",
       vergunning("07", "<ZKN:omschrijving>", "<ZKN:?opmaak vet?><ZKN:omschrijving>"),
       "het bericht bevat een verwerkingsinstructie"},
      {"Utf8ElementnaamWordtVerwerkingsinstructie",
       vergunning("08", "<ZKN:omschrijving>", "<\xD0\xA4xml>x</\xD0\xA4xml><ZKN:omschrijving>"),
       "het bericht bevat een verwerkingsinstructie"},
      {"AfgebrokenVoorEenElement", afgebroken("09", 0), "het bericht is afgebroken"},
      {"AfgebrokenInEenStarttag", afgebroken("10", 8), "het bericht kan niet worden gelezen: Unclosed tag"},
      {"LegeIdentificatie", Vervang(voorbeeld, identificatie, ""), "de zaak heeft geen identificatie"},
      {"IdentificatieVan41Tekens", Vervang(voorbeeld, identificatie, identificatie + "3"),
       "de identificatie van de zaak is langer dan 40 tekens"},
      // A character that Windows-1252 lacks reads as "?", as another would.
      {"IdentificatieMetEenTekenDatWindows1252NietKent",
       Vervang(voorbeeld, identificatie, "0599-Z-2026-\xC5\x9F" "1"),
       "de identificatie van de zaak '0599-Z-2026-?1' bevat een teken dat Windows-1252 niet kent"},
      {"IdentificatieMetEenVerwijzingNaarEenTekenDatWindows1252NietKent",
       Vervang(voorbeeld, identificatie, "0599-Z-2026-&#322;1"),
       "de identificatie van de zaak '0599-Z-2026-?1' bevat een teken dat Windows-1252 niet kent"},
      {"DocumentidentificatieMetEenTekenDatWindows1252NietKent", Vervang(barcode.Xml(), ">DOC-7<", ">DOC-&#351;<"),
       "de identificatie van het document 'DOC-?' bevat een teken dat Windows-1252 niet kent"},
      // Blank lines after the envelope are no cut.
      {"WitregelsNaHetBericht", vergunning("11", "</soapenv:Envelope>\n", "</soapenv:Envelope>\r\n\r\n  \n\n"), ""},
      // Texts that the reader would read otherwise than they were written.

      {"GroterDanTussenAanhalingstekens",
       vergunning("14", "<ZKN:omschrijving>", "<ZKN:omschrijving StUF:sleutelVerzendend=\"a>b\">"),
       "het bericht bevat een tag met ongepaarde aanhalingstekens"},
      {"LeegElementTussenAanhalingstekens",
       vergunning("15", "<ZKN:omschrijving>", "<ZKN:omschrijving StUF:sleutelVerzendend=\"a/>b\">"),
       "het bericht bevat een tag met ongepaarde aanhalingstekens"},
      {"VerkeerdeEindtag", vergunning("16", "</BG:geslachtsnaam>", "</BG:geslachtsnaamX>"),
       "het bericht bevat een eindtag </geslachtsnaamX> in het element geslachtsnaam"},
      {"TweedeEnvelop", tweemaal, "het bericht bevat meer na het einde van het element soapenv:Envelope"},
      // What the reader reads as written.
      {"GewoonCommentaar", vergunning("18", "<BG:inp.bsn>", "<!-- opmerking van de behandelaar --><BG:inp.bsn>"), ""},
      {"GroterDanInEenTekst", vergunning("19", omschrijving, "Dakkapel > 2 meter"), "", "Dakkapel > 2 meter|Berg|"},
      {"Tekenverwijzingen",
       Vervang(vergunning("20", omschrijving, "Caf&#233; &apos;t Hoekje &#x20AC; &amp;#233;"), ">Berg<",
               ">M&#252;ller-&#351;en<"),
       "", "Caf\xE9 't Hoekje \x80 &#233;|M\xFCller-?en|"},
      {"EenRegelVanVijfMiljoenBytes", eenRegel.Xml(), ""},
      // Legal XML, read as it was written.
      {"CommentaarNaHetBericht",
       vergunning("21", "</soapenv:Envelope>\n", "</soapenv:Envelope>\n<!-- verzonden door CASESYS -->\n"), ""},
      {"RegeleindenInEenStarttag",
       vergunning("22", adres, "<ZKN:adres\n  StUF:entiteittype=\"AOA\"\n  StUF:verwerkingssoort=\"I\"\n>"), "", "", "",
       opHetPerceel},
      {"TabsInEenStarttag",
       vergunning("23", adres, "<ZKN:adres\tStUF:entiteittype=\"AOA\"\tStUF:verwerkingssoort=\"I\">"), "", "", "",
       opHetPerceel},
      {"RegeleindeInEenEindtag", vergunning("24", "</ZKN:adres>", "</ZKN:adres\n>"), "", "", "", opHetPerceel},
      {"EnkeleAanhalingstekens", enkel, "", omschrijving + "|Berg|", "", opHetPerceel},
      {"GroterDanTussenEnkeleAanhalingstekens",
       vergunning("25", "<ZKN:omschrijving>", "<ZKN:omschrijving StUF:sleutelVerzendend='a>b'>"),
       "het bericht bevat een tag met ongepaarde aanhalingstekens"},
      {"EntiteittypeNietHetEersteAttribuut",
       vergunning("26", adres, "<ZKN:adres StUF:verwerkingssoort=\"I\" StUF:entiteittype=\"AOA\">"), "", "", "",
       opHetPerceel},
      {"BarcodeNaamTussenEnkeleAanhalingstekens",
       Vervang(barcode.Xml(), "naam=\"barcode\"", "naam='barcode'"), "", "", "", barcodeOpgeslagen},
      {"LeegCommentaarInEenElement", vergunning("28", "<BG:inp.bsn>", "<!--><BG:inp.bsn>"),
       "het bericht kan niet worden gelezen: Unclosed tag"},
      {"CrTussenDeAttributen",
       vergunning("44", adres, "<ZKN:adres StUF:verwerkingssoort=\"I\"\rStUF:entiteittype=\"AOA\">"), "", "", "",
       opHetPerceel},
      {"ApostrofTussenDubbeleAanhalingstekens",
       vergunning("45", "<ZKN:omschrijving>", "<ZKN:omschrijving StUF:sleutelVerzendend=\"'t Hoekje\">"), "",
       omschrijving + "|Berg|"},
      {"BlankVoorEenWaardeTussenEnkeleAanhalingstekens",
       vergunning("46", adres, "<ZKN:adres StUF:entiteittype= 'AOA' StUF:verwerkingssoort='I'>"), "", "", "",
       opHetPerceel},
      // A line end in a text is a line feed, however it was written.
      {"CrLfInEenTekst", vergunning("47", omschrijving, "Verbouwen woning\r\nen aanbouw garage"), "",
       "Verbouwen woning\nen aanbouw garage|Berg|"},
      // Namespaces as XML declares them: every element of the sample is
      // read, its applicant and address included, whatever the prefixes.
      {"BlankenRondHetIsgelijkteken",
       vergunning("48", kBgDeclaratie, "xmlns:BG \n=\t\"http://www.egem.nl/StUF/sector/bg/0310\""), "",
       omschrijving + "|Berg|", "", opHetPerceel},
      {"StaartVanDeEnvelopprefix",
       ReplaceAll(ReplaceAll(EigenZaak(voorbeeld, "49"), "BG:", "env:"), "xmlns:BG=", "xmlns:env="), "",
       omschrijving + "|Berg|", "", opHetPerceel},
      {"StaartVanSoapEnv",
       ReplaceAll(ReplaceAll(ReplaceAll(EigenZaak(voorbeeld, "50"), "soapenv", "SOAP-ENV"), "BG:", "ENV:"),
                  "xmlns:BG=", "xmlns:ENV="),
       "", omschrijving + "|Berg|", "", opHetPerceel},
      {"TekstMetPrefixEnEnvelope", vergunning("51", omschrijving, "Dakkapel, zie bijlage XBG:Envelope"), "",
       "Dakkapel, zie bijlage XBG:Envelope|Berg|", "", opHetPerceel},
      {"TweedeSoapPrefixOpDeBody",
       Vervang(Vervang(EigenZaak(voorbeeld, "52"), "<soapenv:Body>",
                       "<s2:Body xmlns:s2=\"" + kSoapNamespace + "\">"),
               "</soapenv:Body>", "</s2:Body>"),
       "", omschrijving + "|Berg|", "", opHetPerceel},
      {"PrefixPerElement", PrefixPerElement(EigenZaak(voorbeeld, "53")), "", omschrijving + "|Berg|", "",
       opHetPerceel},
      {"OngedeclareerdePrefix",
       ReplaceAll(ReplaceAll(EigenZaak(voorbeeld, "54"), "<BG:", "<Q:"), "</BG:", "</Q:"),
       "het bericht bevat een element Q:"},
      // An element of another namespace is passed over, whatever its name.
      {"VreemdInpBsnVoorHetEchte",
       vergunning("64", "<BG:inp.bsn>", "<X:inp.bsn " + ander + ">123456782</X:inp.bsn><BG:inp.bsn>"), "",
       omschrijving + "|Berg|"},
      {"VreemdeGeslachtsnaamVoorDeEchte",
       vergunning("65", "<BG:geslachtsnaam>", "<X:geslachtsnaam " + ander + ">Vreemd</X:geslachtsnaam><BG:geslachtsnaam>"),
       "", omschrijving + "|Berg|"},
      {"VreemdeIdentificatieVoorDeEchte",
       vergunning("66", "<ZKN:identificatie>", "<X:identificatie " + ander + ">0599-FOREIGN</X:identificatie><ZKN:identificatie>"),
       "", "", "", zaakcode(identificatie.substr(0, 38) + "66")},
      {"ExtraElementVanEenAndereNamespace",
       vergunning("67", "<ZKN:omschrijving>", "<X:toelichting " + ander + ">t</X:toelichting><ZKN:omschrijving>"), "",
       omschrijving + "|Berg|", "", opHetPerceel},
      {"StufAttributenOnderEenAnderePrefix",
       aoa("68", "s:entiteittype=\"AOA\" s:verwerkingssoort=\"I\" xmlns:s=\"http://www.egem.nl/StUF/StUF0301\""), "",
       omschrijving + "|Berg|", "", opHetPerceel},
      {"ZknAlsStandaardNamespace",
       ReplaceAll(ReplaceAll(EigenZaak(voorbeeld, "69"), "ZKN:", ""), "xmlns:ZKN=", "xmlns="),
       "", omschrijving + "|Berg|", "", opHetPerceel},
      // One notification a post.
      {"TweedeElementInDeBody", vergunning("70", "</ZKN:zakLk02>", "</ZKN:zakLk02>" + zakLk02),
       "de soapenv:Body bevat meer dan een element (zakLk02, zakLk02)"},
      {"TweedeBody", vergunning("71", "</soapenv:Body>", "</soapenv:Body><soapenv:Body>" + zakLk02 + "</soapenv:Body>"),
       "het bericht bevat meer dan een element soapenv:Body"},
      // A location is an address only for StUF's entity type AOA.
      {"EntiteittypeAOAX", aoa("72", "StUF:entiteittype=\"AOAX\""), "", "", "", opDeDummy},
      {"EntiteittypeVanEenAndereNamespace", aoa("73", "X:entiteittype=\"AOA\" " + ander), "", "", "", opDeDummy},
      {"EntiteittypeZonderNamespace", aoa("74", "entiteittype=\"AOA\""), "", "", "", opDeDummy},
      {"EntiteittypeOnderEenOngebondenPrefix", aoa("75", "Q:entiteittype=\"AOA\""),
       "het bericht bevat een attribuut Q:entiteittype waarvan geen namespace-declaratie de prefix Q bindt"},
      {"EntiteittypeInEenAnderAttribuut",
       aoa("76", "StUF:entiteittype=\"TGO\" StUF:sleutelVerzendend=\"entiteittype=AOA\""), "", "", "", opDeDummy},
      // An extra element is StUF's, by the whole name in its naam.
      {"BarcodetypeVoorDeBarcode",
       barcodeNa("<StUF:extraElement naam=\"barcodetype\">QR</StUF:extraElement>", "BC-9"), "", "", "",
       barcodeIs("BC-9")},
      {"BijnaamBarcodeVoorDeBarcode",
       barcodeNa("<StUF:extraElement bijnaam=\"barcode\" naam=\"soort\">QR</StUF:extraElement>", "BC-10"), "", "",
       "", barcodeIs("BC-10")},
      {"VreemdExtraElementVoorDeBarcode",
       barcodeNa("<X:extraElement " + ander + " naam=\"barcode\">QR</X:extraElement>", "BC-11"), "", "", "",
       barcodeIs("BC-11")},
      // A comment ends at its "-->", whatever it holds.
      {"ElementUitgecommentarieerd",
       vergunning("77", "<ZKN:startdatum>", "<!-- <einddatum /> --><ZKN:startdatum>"), "", omschrijving + "|Berg|"},
      {"CommentaarMetEenElement",
       vergunning("13", "<BG:inp.bsn>", "<!-- note: <BG:x>1</BG:x> > --><BG:inp.bsn>"), "", omschrijving + "|Berg|"},
      // A comment is no text: the texts around it are one.
      {"CommentaarInEenTekst", vergunning("12", "woning en", "woning <!-- x -->en"), "", omschrijving + "|Berg|"},
      // Line ends that are lone CRs read as line feeds.
      {"AlleenCrAlsRegeleinde",
       ReplaceAll(vergunning("78", omschrijving, "Verbouwen woning\ren aanbouw garage"), "\n", "\r"), "",
       "Verbouwen woning\nen aanbouw garage|Berg|"},
      // Markup before the root: refused as the notification it holds.
      {"DocumenttypedeclaratieVoorDeWortel",
       vergunning("55", "<soapenv:Envelope", "<!DOCTYPE soapenv:Envelope>\n<soapenv:Envelope"),
       "het bericht bevat een documenttypedeclaratie"},
  };
  for (const TGeval& g : gevallen) Controleer(g);
}

TEST_F(OnleesbareInvoerTest, TheEncodingOfANotificationIsFoundAsXmlSays) {
  const std::string voorbeeld = LeesBronBestand("samples/zakLk02-omgevingsvergunning.xml");
  const std::string declaratie = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // The sample as a case of its own, with another declaration (or none) and
  // the description in the given bytes.
  const auto vergunning = [&](const char* nummer, const std::string& kop, const std::string& beschrijving) {
    std::string tekst = EigenZaak(voorbeeld, nummer);
    tekst = Vervang(tekst, "Verbouwen woning en plaatsen dakkapel", beschrijving);
    return Vervang(tekst, declaratie + "\n", kop);
  };
  const std::string utf8 = "Caf\xC3\xA9 dakkapel";
  const std::string latin1 = "Caf\xE9 dakkapel";
  const std::string opgeslagen = "Caf\xE9 dakkapel|Berg|";
  const std::string geenUtf8 = "het bericht bevat een byte die geen UTF-8 is op positie ";
  const TGeval gevallen[] = {
      {"Utf8ZonderDeclaratie", vergunning("31", "", utf8), "", opgeslagen, "text/xml; charset=UTF-8"},
      {"Utf8MetDeclaratieZonderEncoding", vergunning("32", "<?xml version=\"1.0\"?>\n", utf8), "", opgeslagen},
      {"Utf8MetByteOrderMark", vergunning("33", "\xEF\xBB\xBF", utf8), "", opgeslagen, "text/xml"},
      {"Utf8GedeclareerdMaarLatin1", vergunning("34", declaratie + "\n", latin1), geenUtf8, "",
       "text/xml; charset=UTF-8"},
      // The declaration goes before the Content-Type.
      {"Iso88591Gedeclareerd",
       vergunning("35", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "Caf\xC3\xA9 dakkapel"), "",
       "Caf\xC3\xA9 dakkapel|Berg|", "text/xml; charset=UTF-8"},
      // Another named encoding is read as that encoding.
      {"Iso885915Gedeclareerd",
       vergunning("36", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n", "\xA4 \xBCuvre"), "",
       "\x80 \x8Cuvre|Berg|"},
      {"OnbekendeCharset", vergunning("37", "", latin1), "het bericht is in een onbekende tekenset \"X-ONBEKEND\"", "",
       "text/xml; charset=X-ONBEKEND"},
      // What UTF-8 is: a byte-order mark or a quoted charset says so for
      // bytes that are not, and overlong forms, surrogates and codes past
      // U+10FFFF are no UTF-8.
      {"ByteOrderMarkMaarLatin1", vergunning("38", "\xEF\xBB\xBF", latin1), geenUtf8, "", "text/xml"},
      {"CharsetTussenAanhalingstekensMaarLatin1", vergunning("39", "", latin1), geenUtf8, "",
       "text/xml; charset=\"UTF-8\""},
      {"OverlangeVormVanDrieBytes", vergunning("40", declaratie + "\n", "Caf\xE0\x80\xA9"), geenUtf8},
      {"OverlangeVormVanTweeBytes", vergunning("41", declaratie + "\n", "Caf\xC1\xA9"), geenUtf8},
      {"Surrogaat", vergunning("42", declaratie + "\n", "Caf\xED\xA0\x80"), geenUtf8},
      {"VoorbijU10FFFF", vergunning("43", declaratie + "\n", "Caf\xF4\x90\x80\x80"), geenUtf8},
      {"OverlangeVormVanVierBytes", vergunning("56", declaratie + "\n", "Caf\xF0\x80\x80\xA9"), geenUtf8},
      // A declaration of UTF-16 in single bytes cannot be true: the
      // Content-Type decides.
      {"Utf16GedeclareerdInEnkeleBytes",
       vergunning("57", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", latin1), "", opgeslagen,
       "text/xml; charset=ISO-8859-1"},
      // ISO-8859-1 is read as Windows-1252, where 80 hex is the euro sign;
      // the bytes that Windows-1252 leaves unassigned are no character.
      {"Iso88591MetByte80", vergunning("58", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "\x80 dakkapel"),
       "", "\x80 dakkapel|Berg|"},
      {"Iso88591MetByte81", vergunning("59", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "Caf\x81 dakkapel"),
       "", "Caf? dakkapel|Berg|"},
      {"CharsetMetConverteroptie", vergunning("60", "", utf8), "het bericht is in een onbekende tekenset \"UTF-8//TRANSLIT\"",
       "", "text/xml; charset=UTF-8//TRANSLIT"},
      {"EncodingMetEenRegeleinde",
       vergunning("61", "<?xml version=\"1.0\" encoding=\"X\nONBEKEND\"?>\n", latin1),
       "het bericht is in een onbekende tekenset \"X?ONBEKEND\" (volgens de XML-declaratie)"},
      // UTF-16 with its byte-order mark, as a conforming writer declares it.
      {"Utf16LeMetByteOrderMark",
       Utf16(vergunning("62", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", latin1), true), "", opgeslagen},
      {"Utf32LeMetByteOrderMark",
       Utf32Le(vergunning("79", "<?xml version=\"1.0\" encoding=\"UTF-32\"?>\n", latin1)), "", opgeslagen},
      {"Iso88591MetDeVijfOnbezetteBytes",
       vergunning("80", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "Caf\x81\x8D\x8F\x90\x9D dakkapel"), "",
       "Caf????? dakkapel|Berg|"},
      {"Utf16BeMetByteOrderMark",
       Utf16(vergunning("63", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", latin1), false), "", opgeslagen,
       "text/xml; charset=UTF-16"},
  };
  for (const TGeval& g : gevallen) Controleer(g);
}

}  // namespace
