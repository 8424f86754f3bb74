// The internal message of the application: how it is read, and actie A end
// to end through the worker against the database and a loopback peer that
// plays the case system: the posts the peer saw, the answer, the rows
// written and the log.
#include "outgoing/LumoNaarZaakSysteem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "ComposerFixture.h"
#include "KoppelingWebservice.h"
#include "LumoSupport.h"
#include "TextUtils.h"
#include "WebserviceVOSK.h"
#include "XmlTestSupport.h"
#include "ZvXMLParser.h"

using namespace composer_test;
using namespace lumo_test;

namespace {

class LumoBericht : public TComposerSuite<LumoBericht> {
 protected:
  static void SetUpTestSuite() {
    TComposerSuite<LumoBericht>::SetUpTestSuite();
    SqlScript(Database(),
              "insert into tbinspecties (dnkey, dnkeybouwvergunningen, dnkeyomgvergunningen) values (302, 55, 101);"
              "insert into tbinspecties (dnkey, dnkeymilinrichtingen, dnkeyovvergunningen) values (303, 601, 104);"
              "insert into tbklachten (dnkey, dnkeymilinrichtingen) values (401, 602)");
  }

  // Reads a document element as the worker hands it over.
  std::unique_ptr<TObjLumoNaarZaakSysteem> Lees(const std::string& document) {
    parser_.SetXML(document);
    auto lumo = std::make_unique<TObjLumoNaarZaakSysteem>(Context());
    lumo->Initialiseer(Dm(), parser_.Parser().Root().ItemOfName("document"), "Koppeling ZAAK", "ISO-8859-1", false);
    return lumo;
  }

  TVoskParser parser_;
};

TEST_F(LumoBericht, KindKeysAndModuleOfTheMessage) {
  struct TGeval {
    std::string Actie, Module, Sleutel;
    int Zaak, Inspectie, Klacht, Document;
    std::string ModuleTekst;
    int ToepOpModule, SubModule;
  };
  const std::vector<TGeval> gevallen = {
      {"A", "W", "101", 101, -1, -1, -1, "W", 14, 0},
      {"A", "W", " 101 ", 101, -1, -1, -1, "W", 14, 0},
      {"A", "W", "+7", 7, -1, -1, -1, "W", 14, 0},
      {"A", "W", "12a", -1, -1, -1, -1, "W", 14, 0},
      {"A", "W", "0x1F", -1, -1, -1, -1, "W", 14, 0},
      {"A", "W", "2147483648", -1, -1, -1, -1, "W", 14, 0},
      {"A", "W", "", -1, -1, -1, -1, "W", 14, 0},
      {"A", "w", "101", 101, -1, -1, -1, "w", 0, 0},
      {"A", "E", "105", 105, -1, -1, -1, "E", 7, 2},
      {"A", "F", "601", 601, -1, -1, -1, "F", 7, 1},
      {"A", "V", "601", 601, -1, -1, -1, "V", 7, 1},
      {"d", "W", "9", -1, -1, -1, 9, "W", 14, 0},
      {"B", "H", "9", -1, -1, -1, 9, "H", 3, 0},
      // Inspections ("it" in any case) and complaints through their own rows.
      {"A", "it", "301", 101, 301, -1, -1, "W", 14, 0},
      {"A", "IT", "302", 55, 302, -1, -1, "B", 1, 0},
      {"A", "IT", "303", 601, 303, -1, -1, "V", 7, 1},
      {"A", "IT", "x", -1, -1, -1, -1, "", 0, 0},
      {"A", "IT", "999", -1, 999, -1, -1, "", 0, 0},
      {"A", "K", "401", 602, -1, 401, -1, "V", 7, 1},
  };
  Context().Versie.Create(Dm().ConLumo);
  for (const TGeval& g : gevallen) {
    const auto lumo = Lees(Document(g.Actie, g.Module, g.Sleutel));
    const std::string wat = g.Actie + " " + g.Module + " [" + g.Sleutel + "]";
    EXPECT_EQ(lumo->ZaakKey(), g.Zaak) << wat;
    EXPECT_EQ(lumo->InspectieKey(), g.Inspectie) << wat;
    EXPECT_EQ(lumo->KlachtKey(), g.Klacht) << wat;
    EXPECT_EQ(lumo->DocumentKey(), g.Document) << wat;
    EXPECT_EQ(lumo->ModuleTekst(), g.ModuleTekst) << wat;
    EXPECT_EQ(Context().ToepOp.Module, g.ToepOpModule) << wat;
    EXPECT_EQ(Context().ToepOp.SubModule, g.SubModule) << wat;
  }
  EXPECT_EQ(TObjLumoNaarZaakSysteem::BepaalZaaksoort("o"), zsOverigeVergunning);
  EXPECT_EQ(TObjLumoNaarZaakSysteem::BepaalZaaksoort("e"), zsMilieuvergunning);
  EXPECT_EQ(TObjLumoNaarZaakSysteem::BepaalZaaksoort("h"), zsHandhaving);
  EXPECT_EQ(TObjLumoNaarZaakSysteem::BepaalZaaksoort("ITX"), zsGeen);
}

// Actie A through the worker, with the case system played by loopback peers.
class ActieA : public TLumoSuite<ActieA> {
 protected:
  void SetUp() override {
    TLumoSuite<ActieA>::SetUp();
    Wijzig("update tbomgvergunning set dvdmszaakcode = null, dvintzaakcode = null",
           "update tbomgvergunning set dvdmszaakcode = null, dvintzaakcode = null");
  }
  void TearDown() override {
    Database().Sql("update tbadm_database_info set databaseversie = '3.1.6'");
    TLumoSuite<ActieA>::TearDown();
  }

  // The endpoints and SOAP actions of the case section.
  void Koppeling(const TLoopbackPeer& peer, const TLoopbackPeer& vrij) {
    Instelling("Koppeling ZAAK", "Ontvangstadres", "dvstring", "'" + peer.Url("http", "/lk02") + "'");
    Instelling("Koppeling ZAAK", "Ontvangstadres_Asynchroon", "dvstring", "'" + peer.Url("http", "/lk01") + "'");
    Instelling("Koppeling ZAAK", "Ontvangstadres_VrijeBerichten", "dvstring", "'" + vrij.Url("http", "/vrij") + "'");
    Instelling("Koppeling ZAAK", "HTTPSoapAction_zakLk02", "dvstring", "'urn:zakLk02'");
    Instelling("Koppeling ZAAK", "HTTPSoapAction_zakLk01", "dvstring", "'urn:zakLk01'");
    Instelling("Koppeling ZAAK", "HTTPSoapAction_genereerZaakIdentificatie_Di02", "dvstring", "'urn:Di02'");
  }

  // One actie A for case 101, posted to the peers of the case: the posts
  // they saw, the answer, the codes written back and the log.
  struct TActieGeval {
    std::string Naam;
    bool Methode1 = false;
    std::string Versie = "3.1.6";
    bool Lvo = false;
    TScript Hoofd;                       // the peer of the case message
    TScript Vrij;                        // the peer of the Di02 request
    std::vector<std::string> Posts;      // message element @ path with SOAPAction
    std::string Antwoordcode;
    std::string Foutdeel;                // part of the answer
    std::pair<std::string, std::string> Rij;  // codes of case 101 afterwards
    std::string NietGelezen = {};             // the start of the reason why the reply was not taken as read
    std::string Logdeel = {};                 // part of a line that the request logged
    std::string Charset = {};                 // the case section's Charset; none when empty
    std::string Omschrijving = {};            // SQL expression of case 101's description
    std::string Gelezen = {};                 // that description as a conforming reader reads the post
  };
  void Controleer(const TActieGeval& g) {
    TLoopbackPeer hoofd(g.Hoofd);
    TLoopbackPeer vrij(g.Vrij);
    Koppeling(hoofd, vrij);
    Instelling("Koppeling ZAAK", "Methode", "dfnumber1", g.Methode1 ? "1" : "0");
    Instelling("Koppeling ZAAK", "Methode", "dvstring", g.Lvo ? "'StUF-LVO 305'" : "null");
    Instelling("Koppeling ZAAK", "Methode", "d1logic", "'T'");
    Database().Sql("update tbadm_database_info set databaseversie = '" + g.Versie + "'");
    Database().Sql("update tbomgvergunning set dvdmszaakcode = null, dvintzaakcode = null where dnkey = 101");
    Instelling("Koppeling ZAAK", "Charset", "dvstring", g.Charset.empty() ? "null" : "'" + g.Charset + "'");
    if (!g.Omschrijving.empty()) {
      Database().Sql("update tbomgvergunning set dvaanvraagnaam = " + g.Omschrijving + " where dnkey = 101");
    }

    const std::size_t mark = TTestLog::Get().Markeer();
    const std::string antwoord = Verwerk(Document("A", "W", "101"));
    if (!g.Omschrijving.empty()) {
      Database().Sql("update tbomgvergunning set dvaanvraagnaam = 'Aanvraag \"nieuw\" caf' || chr(233) where dnkey = 101");
    }
    // Every answer reads as XML to the application, whatever the case
    // system's reason held.
    if (XmllintBeschikbaar()) {
      EXPECT_TRUE(ConformGelezen(antwoord, "/*").has_value()) << antwoord;
    }

    std::vector<std::string> posts;
    for (const TLoopbackPeer* peer : {&vrij, &hoofd}) {
      for (const TOntvangen& o : peer->Ontvangen()) {
        posts.push_back(Berichtnaam(o.Body) + " " + o.Doel + " " + o.Kop("SOAPAction").value_or("(none)"));
      }
    }
    EXPECT_EQ(posts, g.Posts);
    EXPECT_EQ(Code(antwoord), g.Antwoordcode) << antwoord;
    if (!g.Foutdeel.empty()) {
      EXPECT_NE(antwoord.find(g.Foutdeel), std::string::npos) << antwoord;
    }
    EXPECT_EQ(Codes("tbomgvergunning", 101), g.Rij);
    const std::string nietGelezen = "TObjLumoNaarZaakSysteem - Antwoord van het zaaksysteem niet gelezen: ";
    std::vector<std::string> redenen;
    for (const std::string& regel : TTestLog::Get().Regels(mark, "TObjLumoNaarZaakSysteem")) {
      if (regel.rfind(nietGelezen, 0) == 0) redenen.push_back(regel.substr(nietGelezen.size()));
    }
    EXPECT_EQ(redenen.size(), g.NietGelezen.empty() ? 0u : 1u) << ::testing::PrintToString(redenen);
    if (!redenen.empty() && !g.NietGelezen.empty()) {
      EXPECT_EQ(redenen[0].find(g.NietGelezen), 0u) << redenen[0];
    }
    if (!g.Logdeel.empty()) {
      const std::vector<std::string> regels = TTestLog::Get().Regels(mark);
      EXPECT_TRUE(std::any_of(regels.begin(), regels.end(),
                              [&](const std::string& regel) { return regel.find(g.Logdeel) != std::string::npos; }))
          << ::testing::PrintToString(regels);
    }
    if (!g.Gelezen.empty() && XmllintBeschikbaar()) {
      // What the case system reads of the description in the message posted.
      EXPECT_EQ(hoofd.Ontvangen().size(), 1u);
      for (const TOntvangen& o : hoofd.Ontvangen()) {
        EXPECT_EQ(ConformGelezen(o.Body, "//*[local-name()='zakLk02']/*[local-name()='object']/*[local-name()='omschrijving']"),
                  g.Gelezen)
            << o.Body;
      }
    }
    if (g.Methode1 && !hoofd.Ontvangen().empty()) {
      // The zakLk01 carries the generated identification and the indicator.
      const std::string body = hoofd.Ontvangen().front().Body;
      EXPECT_NE(body.find("<ns:object stuf:entiteittype=\"ZAK\" stuf:verwerkingssoort=\"T\"><ns:identificatie>" +
                          g.Rij.second + "</ns:identificatie>"),
                std::string::npos);
      EXPECT_NE(body.find("<stuf:indicatorOvername>V</stuf:indicatorOvername>"), std::string::npos);
    }
  }

  // DVDMSZAAKCODE and DVINTZAAKCODE of a row ("-" for NULL).
  std::pair<std::string, std::string> Codes(const std::string& tabel, int key) {
    const TDbResult r = Database().Sql("select coalesce(dvdmszaakcode, '-'), coalesce(dvintzaakcode, '-') from " +
                                       tabel + " where dnkey = " + std::to_string(key));
    return {r.Rows.at(0).at(0).Text, r.Rows.at(0).at(1).Text};
  }
};

TEST_F(ActieA, PostsResultsAndRowsByMethodeVersionAndReply) {
  const std::string geenConnectie = "<stuf:bericht>Connectie met het zaaksysteem is mislukt</stuf:bericht>";
  const std::string lk02 = "zakLk02 /lk02 \"urn:zakLk02\"";
  const std::string bv02 = Antwoord("Bv02Bericht", "Bv02", "<StUF:melding>ZK-0020 &amp; co</StUF:melding>");
  const std::string bv02Bericht = bv02.substr(bv02.find("<StUF:Bv02Bericht>"),
                                              bv02.find("</soapenv:Body>") - bv02.find("<StUF:Bv02Bericht>"));
  // Valid UTF-8 up to its last character, which is the Windows-1252 "\xE9".
  const std::string zonderDeclaratie = Bv02("Z-Caf\xC3\xA9-\xC3\x9F-\xE2\x82\xAC-\xE9");
  // The euro and "oe" of ISO-8859-15, which Windows-1252 reads as currency
  // sign and one half.
  const std::string iso885915 = Bv02("Z-\xA4-\xBD-1");
  const std::string niet = "het bericht bevat ";
  const std::string overgenomen = "Code van het zaaksysteem niet overgenomen: ";
  const std::string reden = "Zaaktype OMV-REG is niet actief";
  const std::string soap12 =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">"
      "<env:Body><env:Fault><env:Code><env:Value>env:Receiver</env:Value></env:Code>"
      "<env:Reason><env:Text xml:lang=\"nl\">" + reden + "</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>";
  const std::string kaleFo02 = Antwoord("Fo02Bericht", "Fo02",
                                        "<StUF:body><StUF:code>StUF058</StUF:code><StUF:plek>server</StUF:plek>"
                                        "<StUF:omschrijving>" + reden + "</StUF:omschrijving></StUF:body>");
  // A SOAP 1.1 fault printed over many lines, its reason far past the start
  // of the body that the log shows.
  const std::string opgemaakt =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soap:Envelope\n    "
      "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
      "  <soap:Body>\n    <soap:Fault>\n" + std::string(160, ' ') + "<faultcode>soap:Server</faultcode>\n"
      "      <faultstring>" + reden + "</faultstring>\n    </soap:Fault>\n  </soap:Body>\n</soap:Envelope>\n";
  const std::string soapNs = "\"http://schemas.xmlsoap.org/soap/envelope/\"";
  const std::string soap12Ns = "\"http://www.w3.org/2003/05/soap-envelope\"";
  const std::string stufNs = "xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\"";
  const std::string ander = "xmlns:X=\"http://example.org/other\"";
  const std::string fo02Bericht = "<StUF:Fo02Bericht><StUF:stuurgegevens><StUF:berichtcode>Fo02</StUF:berichtcode>"
                                  "</StUF:stuurgegevens></StUF:Fo02Bericht>";
  // A SOAP 1.1 fault whose Body and Fault have the prefix tweede.
  const auto soap11Fault = [&](const std::string& envelop, const std::string& tweede) {
    return "<" + envelop + ":Envelope xmlns:" + envelop + "=" + soapNs + " xmlns:" + tweede + "=" + soapNs + "><" +
           tweede + ":Body><" + tweede + ":Fault><faultcode>s2:Server</faultcode><faultstring>" + reden +
           "</faultstring></" + tweede + ":Fault></" + tweede + ":Body></" + envelop + ":Envelope>";
  };
  const std::string soap12Standaard = "<env:Envelope xmlns:env=" + soap12Ns + "><env:Body><Fault xmlns=" + soap12Ns +
                                      "><Code><Value>Receiver</Value></Code><Reason><Text>" + reden +
                                      "</Text></Reason></Fault></env:Body></env:Envelope>";
  const std::string soap12Bv02 = "<env:Envelope xmlns:env=" + soap12Ns + " " + stufNs + "><env:Body>" +
                                 ReplaceAll(bv02Bericht, "ZK-0020 &amp; co", "ZK-0040") + "</env:Body></env:Envelope>";
  const std::string escapedSj = Envelop(EncodeXMLText(ReplaceAll(bv02Bericht, "ZK-0020 &amp; co", "Z&#351;1")));
  const std::vector<TActieGeval> gevallen = {
      {"Bv02 with melding", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-0001")), {},
       {"zakLk02 /lk02 \"urn:zakLk02\""}, "Bv02", "", {"ZK-0001", "-"}},
      {"Bv02 without melding", false, "3.1.6", false, ScriptAntwoord(200, Bv02("")), {},
       {"zakLk02 /lk02 \"urn:zakLk02\""}, "Bv02", "", {"In afwachting", "-"}},
      {"LVO mode answers Bv03", false, "3.1.6", true, ScriptAntwoord(200, Bv02("ZK-0003")), {},
       {"zakLk02 /lk02 \"urn:zakLk02\""}, "Bv03", "", {"ZK-0003", "-"}},
      {"Fo02", false, "3.1.6", false, ScriptAntwoord(200, Antwoord("Fo02Bericht", "Fo02", "<StUF:melding>dubbel</StUF:melding>")),
       {}, {"zakLk02 /lk02 \"urn:zakLk02\""}, "Fo02", "", {"-", "-"}},
      {"HTTP 500 with a SOAP fault", false, "3.1.6", false, ScriptAntwoord(500, kSoapFault), {},
       {"zakLk02 /lk02 \"urn:zakLk02\""}, "Fo02",
       "<stuf:faultcode>SOAP-ENV:Server</stuf:faultcode><stuf:faultstring>Zaaktype onbekend</stuf:faultstring>",
       {"-", "-"}},
      {"HTTP 500 with a SOAP fault in UTF-8: its text in the system's own character set", false, "3.1.6", false,
       ScriptAntwoord(500, SoapFault("Caf\xC3\xA9 gesloten")), {}, {"zakLk02 /lk02 \"urn:zakLk02\""}, "Fo02",
       "<stuf:faultstring>Caf\xE9 gesloten</stuf:faultstring>", {"-", "-"}},
      {"empty 200", false, "3.1.6", false, ScriptAntwoord(200, ""), {}, {"zakLk02 /lk02 \"urn:zakLk02\""}, "Fo02", geenConnectie,
       {"-", "-"}},
      {"garbage", false, "3.1.6", false, ScriptAntwoord(200, "<html>kapot"), {}, {"zakLk02 /lk02 \"urn:zakLk02\""}, "Fo02", "",
       {"-", "-"}, "het bericht is afgebroken"},
      // A reply that ends inside its melding would carry a case code cut short.
      {"Bv02 cut inside its melding", false, "3.1.6", false,
       ScriptAntwoord(200, Bv02("Z-2026-0012").substr(0, Bv02("Z-2026-0012").find("Z-2026-0") + 8)), {},
       {"zakLk02 /lk02 \"urn:zakLk02\""}, "Fo02", "", {"-", "-"}, "het bericht is afgebroken"},
      {"1 MB of garbage", false, "3.1.6", false, ScriptGroot(1'000'000), {}, {"zakLk02 /lk02 \"urn:zakLk02\""}, "Fo02",
       "", {"-", "-"}},
      // A reply is read as it came: an escaped "<" or quote stays a character.
      {"Bv02 with a second melding holding an escaped <", false, "3.1.6", false,
       ScriptAntwoord(200, Antwoord("Bv02Bericht", "Bv02",
                                    "<StUF:melding>ZK-0010</StUF:melding>"
                                    "<StUF:melding>Let op: bouwhoogte &lt; 3 m</StUF:melding>")),
       {}, {lk02}, "Bv02", "", {"ZK-0010", "-"}},
      {"Bv02 with an escaped quote in an attribute", false, "3.1.6", false,
       ScriptAntwoord(200, Antwoord("Bv02Bericht", "Bv02",
                                    "<StUF:melding StUF:omschrijving=\"5&quot; scherm\">ZK-0011</StUF:melding>")),
       {}, {lk02}, "Bv02", "", {"ZK-0011", "-"}},
      {"Bv02 with an escaped reference in its melding", false, "3.1.6", false,
       ScriptAntwoord(200, Bv02("ZK &amp;#60; 12")), {}, {lk02}, "Bv02", "", {"ZK &#60; 12", "-"}},
      // The message escaped as the Body's text, or the whole reply escaped:
      // unescaped once, then read.
      {"Bv02 escaped in the Body", false, "3.1.6", false, ScriptAntwoord(200, Envelop(EncodeXMLText(bv02Bericht))), {},
       {lk02}, "Bv02", "", {"ZK-0020 & co", "-"}},
      {"Bv02 escaped whole", false, "3.1.6", false, ScriptAntwoord(200, EncodeXMLText(bv02)), {}, {lk02}, "Bv02", "",
       {"ZK-0020 & co", "-"}},
      // Without a declaration a reply is read in its Content-Type's charset:
      // without it these bytes would read as Windows-1252.
      {"UTF-8 without a declaration, with its charset", false, "3.1.6", false,
       ScriptAntwoord(200, zonderDeclaratie.substr(zonderDeclaratie.find("<soapenv:Envelope")),
                      {"Content-Type: text/xml; charset=UTF-8"}),
       {}, {lk02}, "Fo02", "", {"-", "-"}, niet + "een byte die geen UTF-8 is", "(UTF-8 volgens de Content-Type)"},
      {"ISO-8859-15 without a declaration, with its charset", false, "3.1.6", false,
       ScriptAntwoord(200, iso885915.substr(iso885915.find("<soapenv:Envelope")),
                      {"Content-Type: text/xml; charset=ISO-8859-15"}),
       {}, {lk02}, "Bv02", "", {"Z-\x80-\x9C-1", "-"}},
      // Not taken as read: nothing is written back.
      {"Bv02 with a CDATA section", false, "3.1.6", false, ScriptAntwoord(200, Bv02("<![CDATA[<b/>Z-2026-000520]]>")),
       {}, {lk02}, "Fo02", "", {"-", "-"}, niet + "een CDATA-sectie"},
      {"Bv02 behind a second Body", false, "3.1.6", false,
       ScriptAntwoord(200, Envelop("<StUF:Bv02Bericht><StUF:stuurgegevens><StUF:berichtcode>Bv02</StUF:berichtcode>"
                                   "</StUF:stuurgegevens><StUF:melding>EVIL-1</StUF:melding></StUF:Bv02Bericht>"
                                   "</soapenv:Body><soapenv:Body>" +
                                   bv02Bericht)),
       {}, {lk02}, "Fo02", "", {"-", "-"}, niet + "meer dan een element soapenv:Body"},
      {"Bv02 with a misspelt end tag", false, "3.1.6", false,
       ScriptAntwoord(200, Antwoord("Bv02Bericht", "Bv02", "<StUF:melding>ZK-0013</StUF:meldingX>")), {}, {lk02},
       "Fo02", "", {"-", "-"}, niet + "een eindtag </meldingX>"},
      {"Bv02 with a comment holding >", false, "3.1.6", false,
       ScriptAntwoord(200, Antwoord("Bv02Bericht", "Bv02", "<!-- a > <b/> --><StUF:melding>ZK-0014</StUF:melding>")),
       {}, {lk02}, "Bv02", "", {"ZK-0014", "-"}},
      {"Bv02 with a quoted >", false, "3.1.6", false,
       ScriptAntwoord(200, Antwoord("Bv02Bericht", "Bv02", "<StUF:melding StUF:x=\"a>b\">ZK-0015</StUF:melding>")),
       {}, {lk02}, "Fo02", "", {"-", "-"}, niet + "een tag met ongepaarde aanhalingstekens"},
      {"Bv02 with an element after the envelope", false, "3.1.6", false,
       ScriptAntwoord(200, Bv02("ZK-0016") + "<StUF:melding>EVIL-2</StUF:melding>"), {}, {lk02}, "Fo02", "",
       {"-", "-"}, niet + "meer na het einde van het element soapenv:Envelope"},
      // A reply declared UTF-8 that is not: its byte would read as "?".
      {"Bv02 with a byte that is no UTF-8", false, "3.1.6", false, ScriptAntwoord(200, Bv02("Z-Caf\xE9-1")), {}, {lk02},
       "Fo02", "", {"-", "-"}, niet + "een byte die geen UTF-8 is"},
      // Codes are taken only as the case system wrote them.
      {"melding with a character Windows-1252 lacks", false, "3.1.6", false,
       ScriptAntwoord(200, Bv02("Z-2026-\xC5\x9F" "1")), {}, {lk02}, "Fo02", "", {"-", "-"}, "",
       overgenomen + "de melding 'Z-2026-?1' in het antwoord op Lk02 bevat een teken dat Windows-1252 niet kent"},
      {"melding with a reference to a character Windows-1252 lacks", false, "3.1.6", false,
       ScriptAntwoord(200, Bv02("Z-2026-&#x142;1")), {}, {lk02}, "Fo02", "", {"-", "-"}, "",
       "bevat een teken dat Windows-1252 niet kent"},
      {"melding with a real question mark", false, "3.1.6", false, ScriptAntwoord(200, Bv02("Z-2026-?1 &#63;")), {},
       {lk02}, "Bv02", "", {"Z-2026-?1 ?", "-"}},
      {"melding of 41 characters", false, "3.1.6", false, ScriptAntwoord(200, Bv02(std::string(41, 'M'))), {}, {lk02},
       "Fo02", "", {"-", "-"}, "", "is langer dan 40 tekens (41)"},
      {"melding of 40 characters", false, "3.1.6", false, ScriptAntwoord(200, Bv02(std::string(40, 'M'))), {}, {lk02},
       "Bv02", "", {std::string(40, 'M'), "-"}},
      {"melding with a comment inside", false, "3.1.6", false, ScriptAntwoord(200, Bv02("Z-2026-<!-- code -->770018")),
       {}, {lk02}, "Bv02", "", {"Z-2026-770018", "-"}},
      {"melding with a tab", false, "3.1.6", false, ScriptAntwoord(200, Bv02("Z-1\tA")), {}, {lk02}, "Fo02", "",
       {"-", "-"}, "", "bevat een stuurteken"},
      // The case system's reason reaches the answer and the log.
      {"HTTP 500 with a SOAP 1.2 fault", false, "3.1.6", false, ScriptAntwoord(500, soap12), {}, {lk02}, "Fo02",
       "<stuf:faultcode>env:Receiver</stuf:faultcode><stuf:faultstring>" + reden + "</stuf:faultstring>", {"-", "-"},
       "", "HTTP 500, reden: env:Receiver " + reden},
      {"HTTP 500 with a bare Fo02", false, "3.1.6", false, ScriptAntwoord(500, kaleFo02), {}, {lk02}, "Fo02",
       "<stuf:faultcode>StUF058</stuf:faultcode><stuf:faultstring>" + reden + "</stuf:faultstring>", {"-", "-"}, "",
       "HTTP 500, reden: StUF058 " + reden},
      {"a Fo02 with its reason in its body", false, "3.1.6", false, ScriptAntwoord(200, kaleFo02), {}, {lk02}, "Fo02",
       "<stuf:faultstring>" + reden + "</stuf:faultstring>", {"-", "-"}, "", "reden: StUF058 " + reden},
      {"HTTP 500 with a SOAP 1.1 fault over many lines", false, "3.1.6", false, ScriptAntwoord(500, opgemaakt), {},
       {lk02}, "Fo02", "<stuf:faultstring>" + reden + "</stuf:faultstring>", {"-", "-"}, "",
       "HTTP 500, reden: soap:Server " + reden},
      // What a reply says is read by namespace and by whole names.
      {"a melding of another namespace before StUF's", false, "3.1.6", false,
       ScriptAntwoord(200, Antwoord("Bv02Bericht", "Bv02",
                                    "<X:melding " + ander + ">ZS-FOREIGN</X:melding><StUF:melding>ZK-0030</StUF:melding>")),
       {}, {lk02}, "Bv02", "", {"ZK-0030", "-"}},
      {"a Bv02Bericht of another namespace", false, "3.1.6", false,
       ScriptAntwoord(200, ReplaceAll(Bv02("ZK-0031"), stufNs, "xmlns:StUF=\"http://example.org/stuf\"")), {}, {lk02},
       "Fo02", "", {"-", "-"}, "", "Antwoord van het zaaksysteem niet herkend"},
      {"berichtcode GeenBv02", false, "3.1.6", false,
       ScriptAntwoord(200, Antwoord("Bv02Bericht", "GeenBv02", "<StUF:melding>ZK-0032</StUF:melding>")), {}, {lk02},
       "Fo02", "", {"-", "-"}, "", "Antwoord van het zaaksysteem niet herkend"},
      {"a Bv02 followed by a Fo02 in the Body", false, "3.1.6", false,
       ScriptAntwoord(200, Envelop(bv02Bericht + fo02Bericht)), {}, {lk02}, "Fo02", "", {"-", "-"},
       "de soapenv:Body bevat meer dan een element"},
      {"an element whose prefix nothing binds", false, "3.1.6", false,
       ScriptAntwoord(200, Antwoord("Bv02Bericht", "Bv02", "<Q:x/><StUF:melding>ZK-0033</StUF:melding>")), {}, {lk02},
       "Fo02", "", {"-", "-"}, niet + "een element Q:x"},
      {"HTTP 500 with a SOAP 1.1 fault under a second prefix", false, "3.1.6", false,
       ScriptAntwoord(500, soap11Fault("soapenv", "s2")), {}, {lk02}, "Fo02",
       "<stuf:faultcode>s2:Server</stuf:faultcode><stuf:faultstring>" + reden + "</stuf:faultstring>", {"-", "-"}, "",
       "HTTP 500, reden: s2:Server " + reden},
      {"HTTP 500 with a SOAP 1.2 fault in the default namespace", false, "3.1.6", false,
       ScriptAntwoord(500, soap12Standaard), {}, {lk02}, "Fo02",
       "<stuf:faultcode>Receiver</stuf:faultcode><stuf:faultstring>" + reden + "</stuf:faultstring>", {"-", "-"}, "",
       "HTTP 500, reden: Receiver " + reden},
      {"HTTP 200 with a SOAP 1.1 fault", false, "3.1.6", false, ScriptAntwoord(200, soap11Fault("soap", "s")), {}, {lk02},
       "Fo02", "<stuf:faultcode>s2:Server</stuf:faultcode><stuf:faultstring>" + reden + "</stuf:faultstring>",
       {"-", "-"}, "", "reden: s2:Server " + reden},
      {"HTTP 200 with a SOAP 1.2 fault", false, "3.1.6", false, ScriptAntwoord(200, soap12), {}, {lk02}, "Fo02",
       "<stuf:faultcode>env:Receiver</stuf:faultcode><stuf:faultstring>" + reden + "</stuf:faultstring>", {"-", "-"},
       "", "reden: env:Receiver " + reden},
      {"a Bv02 in a SOAP 1.2 envelope", false, "3.1.6", false, ScriptAntwoord(200, soap12Bv02), {}, {lk02}, "Bv02", "",
       {"ZK-0040", "-"}},
      // References as XML reads them, and every code through the check.
      {"an escaped Bv02 with a reference to a character Windows-1252 lacks", false, "3.1.6", false,
       ScriptAntwoord(200, escapedSj), {}, {lk02}, "Fo02", "", {"-", "-"}, "",
       "bevat een teken dat Windows-1252 niet kent"},
      {"a reference with leading zeros", false, "3.1.6", false,
       ScriptAntwoord(200, Bv02("Z-&#0000000000000000351;1")), {}, {lk02}, "Fo02", "", {"-", "-"}, "",
       "bevat een teken dat Windows-1252 niet kent"},
      {"a reference with a capital X", false, "3.1.6", false, ScriptAntwoord(200, Bv02("Z-&#X15F;1")), {}, {lk02},
       "Fo02", "", {"-", "-"}, niet + "een tekenreferentie &#X15F; die XML niet toestaat"},
      {"a reference beyond U+10FFFF", false, "3.1.6", false, ScriptAntwoord(200, Bv02("Z-&#x110000;1")), {}, {lk02},
       "Fo02", "", {"-", "-"}, niet + "een tekenreferentie &#x110000; die XML niet toestaat"},
      {"a reference to a character Windows-1252 has", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-Caf&#233;")),
       {}, {lk02}, "Bv02", "", {"ZK-Caf\xE9", "-"}},
      // The case system's reason with a character that XML forbids, which the
      // answer (checked for every row) must not carry. A reference to it makes
      // the fault unreadable (its start is logged); the byte itself is read.
      {"HTTP 500 with a reason holding 01", false, "3.1.6", false, ScriptAntwoord(500, SoapFault("reden\x01x")), {},
       {lk02}, "Fo02", "<stuf:faultstring>reden?x</stuf:faultstring>", {"-", "-"}},
      {"HTTP 500 with a reason holding &#1;", false, "3.1.6", false, ScriptAntwoord(500, SoapFault("reden&#1;x")), {},
       {lk02}, "Fo02", "", {"-", "-"}, "", "HTTP 500, begin van de inhoud: "},
      // The start of a reply in UTF-8 is logged in the log's own text.
      {"HTTP 500 with a UTF-8 text holding a euro sign", false, "3.1.6", false,
       ScriptAntwoord(500, "Storing: \xE2\x82\xAC 5 kwijt", {"Content-Type: text/plain; charset=UTF-8"}), {}, {lk02},
       "Fo02", "", {"-", "-"}, "", "HTTP 500, begin van de inhoud: Storing: \x80 5 kwijt"},
      {"melding with a DEL", false, "3.1.6", false, ScriptAntwoord(200, Bv02("Z-1\x7F" "A")), {}, {lk02}, "Fo02", "",
       {"-", "-"}, "", "bevat een stuurteken"},
      // The description as the case system reads it: no character that XML
      // forbids, CDATA only when it is one section written as XML writes it,
      // and what the encoding lacks still read as written.
      {"a description with 01 and 0B under ISO-8859-1", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-0001")), {},
       {lk02}, "Bv02", "", {"ZK-0001", "-"}, "", "", "ISO-8859-1", "'a' || chr(1) || 'b' || chr(11) || 'c'",
       "a?b\nc"},
      {"a description with 01 and 0B under UTF-8", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-0001")), {},
       {lk02}, "Bv02", "", {"ZK-0001", "-"}, "", "", "UTF-8", "'a' || chr(1) || 'b' || chr(11) || 'c'", "a?b\nc"},
      {"a description with a tab", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-0001")), {}, {lk02}, "Bv02", "",
       {"ZK-0001", "-"}, "", "", "ISO-8859-1", "'a' || chr(9) || 'b'", "a\tb"},
      {"a description in lower-case CDATA markers", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-0001")), {},
       {lk02}, "Bv02", "", {"ZK-0001", "-"}, "", "", "ISO-8859-1", "'<![cdata[kleine letters ' || chr(8364) || ']]>'",
       "<![cdata[kleine letters \xE2\x82\xAC]]>"},
      {"a CDATA description with a euro sign under ISO-8859-1", false, "3.1.6", false,
       ScriptAntwoord(200, Bv02("ZK-0001")), {}, {lk02}, "Bv02", "", {"ZK-0001", "-"}, "", "", "ISO-8859-1",
       "'<![CDATA[prijs ' || chr(8364) || ' <5>]]>'", "prijs \xE2\x82\xAC <5>"},
      {"the Charset UTF-8 with a blank after it", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-0001")), {},
       {lk02}, "Bv02", "", {"ZK-0001", "-"}, "", "", "UTF-8 ", "'caf' || chr(233)", "cafe"},
      {"a plain description", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-0001")), {}, {lk02}, "Bv02", "",
       {"ZK-0001", "-"}, "", "", "ISO-8859-1", "'Dakkapel & erker'", "Dakkapel & erker"},
      {"a euro sign under ISO-8859-1", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-0001")), {}, {lk02},
       "Bv02", "", {"ZK-0001", "-"}, "", "", "ISO-8859-1", "'prijs ' || chr(8364)", "prijs \xE2\x82\xAC"},
      {"a CDATA description under UTF-8", false, "3.1.6", false, ScriptAntwoord(200, Bv02("ZK-0001")), {}, {lk02},
       "Bv02", "", {"ZK-0001", "-"}, "", "", "UTF-8", "'<![CDATA[a < b]]>'", "a < b"},
      {"Methode 1", true, "3.1.6", false, ScriptAntwoord(200, Bv02("genegeerd")), ScriptAntwoord(200, Du02("0599ZAAK42")),
       {"genereerZaakIdentificatie_Di02 /vrij \"urn:Di02\"", "zakLk01 /lk01 \"urn:zakLk01\""}, "Bv02", "",
       {"0599ZAAK42", "0599ZAAK42"}},
      {"Methode 1 in LVO mode", true, "3.1.6", true, ScriptAntwoord(200, Bv02("")), ScriptAntwoord(200, Du02("0599ZAAK43")),
       {"genereerZaakIdentificatie_Di02 /vrij \"urn:Di02\"", "zakLk01 /lk01 \"urn:zakLk01\""}, "Bv03", "",
       {"0599ZAAK43", "0599ZAAK43"}},
      {"Methode 1 before 3.1.4", true, "3.1.3", false, ScriptAntwoord(200, Bv02("x")), ScriptAntwoord(200, Du02("x")), {}, "Bv02", "",
       {"-", "-"}},
      {"Methode 1, Du02 without identificatie", true, "3.1.6", false, ScriptAntwoord(200, Bv02("x")), ScriptAntwoord(200, Du02("")),
       {"genereerZaakIdentificatie_Di02 /vrij \"urn:Di02\""}, "Fo02", "", {"-", "-"}},
      {"Methode 1, Di02 refused", true, "3.1.6", false, ScriptAntwoord(200, Bv02("x")), ScriptAntwoord(500, kSoapFault),
       {"genereerZaakIdentificatie_Di02 /vrij \"urn:Di02\""}, "Fo02", "Zaaktype onbekend", {"-", "-"}},
      // An identification that the zakLk01 would carry and the row could not
      // hold whole: no zakLk01.
      {"Methode 1, Du02 identificatie of 41 characters", true, "3.1.6", false, ScriptAntwoord(200, Bv02("x")),
       ScriptAntwoord(200, Du02(std::string(41, 'I'))), {"genereerZaakIdentificatie_Di02 /vrij \"urn:Di02\""}, "Fo02",
       "", {"-", "-"}, "", "de identificatie '" + std::string(41, 'I') + "' in het antwoord op Di02 is langer dan 40"},
  };
  for (const TActieGeval& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    Controleer(g);
  }
}

// A case system that stays silent is given up at the post's time-out. The
// test runs in a process of its own (ctest entry
// processing_LumoNaarZaakSysteem_TimeOut) whose environment sets the
// time-outs at two seconds; every other post keeps the defaults, which a
// loaded machine meets.
TEST_F(ActieA, SilenceEndsAtThePostTimeOut) {
  if (LinkLimieten().PostMs > 10'000) {
    GTEST_SKIP() << "runs with TAVA_LINK_TIMEOUTS=2,2 (processing_LumoNaarZaakSysteem_TimeOut)";
  }
  Controleer({"silence until the time-out", false, "3.1.6", false, ScriptStil(), {}, {"zakLk02 /lk02 \"urn:zakLk02\""},
              "Fo02", "<stuf:faultstring>Connectie met het zaaksysteem is mislukt: Geen antwoord van het zaaksysteem op Lk02",
              {"-", "-"}, "", "timed out"});
}

TEST_F(ActieA, BadMessagesPostNothingAndNameTheirReason) {
  TLoopbackPeer hoofd(ScriptAntwoord(200, Bv02("ZK-9")));
  TLoopbackPeer vrij(ScriptAntwoord(200, Du02("ID-9")));
  Koppeling(hoofd, vrij);
  struct TGeval {
    std::string Verzoek, Code, Log;
  };
  const std::vector<TGeval> gevallen = {
      {Document("A", "W", "4711"), "Fo02", "Geen bericht: geen zaak met sleutel 4711 in VwOmgVergObjStraat"},
      {Document("A", "W", "12a"), "Fo02", "Geen bericht: geen zaak met sleutel -1 in VwOmgVergObjStraat"},
      {Document("A", "w", "101"), "Fo02", "Geen bericht: module 0 heeft geen zaakview"},
      {Document("A", "S", "101"), "Fo02", "Geen bericht: module 5 heeft geen zaakview"},
      {Document("A", "K", "401"), "Fo02", "Geen bericht: een klacht krijgt geen nieuwe-zaakbericht"},
      {Document("A", "IT", "999"), "Fo02", "Geen bericht: module 0 heeft geen zaakview"},
      {Document("Q", "W", "101"), "Fo02", ""},
      {"<bericht><geendocument/></bericht>", "Fo02", ""},
      // Cut off before its end tags: a message that would be sent as it is.
      {Document("A", "W", "101").substr(0, Document("A", "W", "101").find("</document>")), "Fo02",
       "Foute invoer: het bericht is afgebroken: het element bericht is niet afgesloten"},
  };
  for (const TGeval& g : gevallen) {
    SCOPED_TRACE(g.Verzoek);
    const std::size_t mark = TTestLog::Get().Markeer();
    EXPECT_EQ(Code(Verwerk(g.Verzoek)), g.Code);
    if (!g.Log.empty()) {
      EXPECT_EQ(TTestLog::Get().Regels(mark, "TVerwerkSynchroneKennisgevingWorker").back(),
                "TVerwerkSynchroneKennisgevingWorker - " + g.Log);
    }
  }
  EXPECT_TRUE(hoofd.Ontvangen().empty());
  EXPECT_TRUE(vrij.Ontvangen().empty());
  EXPECT_EQ(Codes("tbomgvergunning", 101), std::make_pair(std::string("-"), std::string("-")));

  // A complaint in Methode 1 still asks for an identification first.
  Instelling("Koppeling ZAAK", "Methode", "dfnumber1", "1");
  EXPECT_EQ(Code(Verwerk(Document("A", "K", "401"))), "Fo02");
  EXPECT_EQ(vrij.Ontvangen().size(), 1u);
  EXPECT_TRUE(hoofd.Ontvangen().empty());
}

TEST_F(ActieA, WithoutEndpointNothingIsPostedAndTheAnswerSaysSo) {
  TLoopbackPeer hoofd(ScriptAntwoord(200, Bv02("ZK-9")));
  TLoopbackPeer vrij(ScriptAntwoord(200, Du02("ID-9")));
  Koppeling(hoofd, vrij);
  Instelling("Koppeling ZAAK", "Ontvangstadres", "dvstring", "null");
  const std::string antwoord = Verwerk(Document("A", "W", "101"));
  EXPECT_NE(antwoord.find("<stuf:bericht>Connectie met het zaaksysteem is mislukt</stuf:bericht>"), std::string::npos)
      << antwoord;
  EXPECT_TRUE(hoofd.Ontvangen().empty());
  EXPECT_EQ(Codes("tbomgvergunning", 101), std::make_pair(std::string("-"), std::string("-")));
}

TEST_F(ActieA, WithNothingListeningTheAnswerSaysTheConnectionFailedAndWhy) {
  TLoopbackPeer hoofd(ScriptAntwoord(200, Bv02("ZK-9")));
  TLoopbackPeer vrij(ScriptAntwoord(200, Du02("ID-9")));
  Koppeling(hoofd, vrij);
  // Port 1 of the loopback address: only root may listen there.
  Instelling("Koppeling ZAAK", "Ontvangstadres", "dvstring", "'http://127.0.0.1:1/lk02'");
  const std::size_t mark = TTestLog::Get().Markeer();
  const std::string antwoord = Verwerk(Document("A", "W", "101"));
  EXPECT_NE(antwoord.find("<stuf:bericht>Connectie met het zaaksysteem is mislukt</stuf:bericht>"), std::string::npos)
      << antwoord;
  EXPECT_NE(antwoord.find("<stuf:faultstring>Connectie met het zaaksysteem is mislukt: Geen antwoord van het "
                          "zaaksysteem op Lk02 van http://127.0.0.1:1/lk02: "),
            std::string::npos)
      << antwoord;
  const std::vector<std::string> regels = TTestLog::Get().Regels(mark, "TVerwerkSynchroneKennisgevingWorker");
  EXPECT_TRUE(std::any_of(regels.begin(), regels.end(), [](const std::string& regel) {
    return regel.find("Geen antwoord van het zaaksysteem op Lk02") != std::string::npos;
  })) << ::testing::PrintToString(regels);
  EXPECT_EQ(Codes("tbomgvergunning", 101), std::make_pair(std::string("-"), std::string("-")));
}

TEST_F(ActieA, InspectionCodesGoToTheInspectionRow) {
  TLoopbackPeer hoofd(ScriptAntwoord(200, Bv02("ZK-INSP")));
  TLoopbackPeer vrij(ScriptAntwoord(200, Du02("ID")));
  Koppeling(hoofd, vrij);
  Wijzig("select 1", "update tbinspecties set dvdmszaakcode = null, dvintzaakcode = null where dnkey = 301");
  EXPECT_EQ(Code(Verwerk(Document("A", "it", "301"))), "Bv02");
  ASSERT_EQ(hoofd.Ontvangen().size(), 1u);
  EXPECT_NE(hoofd.Ontvangen()[0].Body.find("<ns:kenmerk>301_T</ns:kenmerk>"), std::string::npos);
  EXPECT_EQ(Codes("tbinspecties", 301), std::make_pair(std::string("ZK-INSP"), std::string("-")));
  EXPECT_EQ(Codes("tbomgvergunning", 101), std::make_pair(std::string("-"), std::string("-")));
}

TEST_F(ActieA, EstablishmentCodesGoToTheEstablishmentRow) {
  TLoopbackPeer hoofd(ScriptAntwoord(200, Bv02("ZK-INR")));
  TLoopbackPeer vrij(ScriptAntwoord(200, Du02("ID")));
  Koppeling(hoofd, vrij);
  // A permit that shares the establishment's key number.
  Wijzig("insert into tbmilvergunningen (dnkey, dvvergnummer, dvdmscode) values (601, 'M-601', 'PERMIT-601')",
         "delete from tbmilvergunningen where dnkey = 601");
  Wijzig("select 1", "update tbmilinrichtingen set dvdmscode = null where dnkey = 601");
  EXPECT_EQ(Code(Verwerk(Document("A", "F", "601"))), "Bv02");
  EXPECT_EQ(Database().Sql("select dvdmscode from tbmilinrichtingen where dnkey = 601").Rows.at(0).at(0).Text,
            "ZK-INR");
  EXPECT_EQ(Database().Sql("select dvdmscode from tbmilvergunningen where dnkey = 601").Rows.at(0).at(0).Text,
            "PERMIT-601");
}

TEST_F(ActieA, RefusedWriteBackIsLoggedAndEndsTheActionAsAFault) {
  TLoopbackPeer hoofd(ScriptAntwoord(200, Bv02("WEIGER")));
  TLoopbackPeer vrij(ScriptAntwoord(200, Du02("ID")));
  Koppeling(hoofd, vrij);
  Wijzig("alter table tbomgvergunning add constraint proef_weiger check (dvdmszaakcode <> 'WEIGER')",
         "alter table tbomgvergunning drop constraint proef_weiger");
  const std::size_t mark = TTestLog::Get().Markeer();
  EXPECT_EQ(Code(Verwerk(Document("A", "W", "101"))), "Fo02");
  const std::vector<std::string> regels = TTestLog::Get().Regels(mark, "TObjLumoNaarZaakSysteem");
  ASSERT_EQ(regels.size(), 1u);
  EXPECT_EQ(regels[0].rfind("TObjLumoNaarZaakSysteem - Schrijven van de zaakcodes van zaak 101 mislukt: ", 0), 0u)
      << regels[0];
  EXPECT_NE(regels[0].find("proef_weiger"), std::string::npos) << regels[0];
}

TEST_F(ActieA, TestAnswerModeAndMessageFiles) {
  TLoopbackPeer hoofd(ScriptAntwoord(200, Bv02("NIET-GEBRUIKT")));
  TLoopbackPeer vrij(ScriptAntwoord(200, Du02("ID")));
  Koppeling(hoofd, vrij);
  Instelling("Koppeling ZAAK", "SaveBericht", "d1logic", "'T'");
  Instelling("Koppeling ZAAK", "LoadBericht", "d1logic", "'T'");
  {
    std::ofstream(berichten_ + "antwoordbericht.xml", std::ios::binary) << "  \r\n" << Bv02("UIT-BESTAND") << "\r\n";
  }
  EXPECT_EQ(Code(Verwerk(Document("A", "W", "101"))), "Bv02");
  EXPECT_TRUE(hoofd.Ontvangen().empty());
  EXPECT_EQ(Codes("tbomgvergunning", 101), std::make_pair(std::string("UIT-BESTAND"), std::string("-")));
  EXPECT_EQ(Bestanden(), (std::vector<std::string>{"Bericht_Van_Lumo_Naar_Tava.xml", "Bericht_Van_Tava_Naar_Lumo.xml",
                                                  "Bericht_Van_Tava_Naar_Zaak.xml"}));

  // Posting for real saves the case system's reply too.
  std::filesystem::remove_all(berichten_);
  std::filesystem::create_directories(berichten_);
  Instelling("Koppeling ZAAK", "LoadBericht", "d1logic", "'F'");
  EXPECT_EQ(Code(Verwerk(Document("A", "W", "101"))), "Bv02");
  EXPECT_EQ(Bestanden(), (std::vector<std::string>{"Bericht_Van_Lumo_Naar_Tava.xml", "Bericht_Van_Tava_Naar_Lumo.xml",
                                                  "Bericht_Van_Tava_Naar_Zaak.xml", "Bericht_Van_Zaak_Naar_Tava.xml"}));
  EXPECT_EQ(Codes("tbomgvergunning", 101), std::make_pair(std::string("NIET-GEBRUIKT"), std::string("-")));
}

}  // namespace
