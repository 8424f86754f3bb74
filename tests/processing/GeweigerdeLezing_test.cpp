// Reads that the database refuses, and faults that must name their reason,
// through the worker against the test cluster loaded with the demonstration
// settings and a loopback peer that plays the case system.
//
// The service's connection speaks Windows-1252; the test database is UTF8,
// so a row holding a character that Windows-1252 lacks ("Ł") is one that the
// server refuses to send. Such a read ends the request (the HTTP 500 page,
// its reason in the log): nothing is stored and nothing is sent, where
// before the row counted as missing and the handling went on without it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DemoWorker.h"
#include "LoopbackPeer.h"
#include "TextUtils.h"
#include "ZaakMappen.h"
#include "messages/Meldingen.h"

namespace {

const std::string kIdentificatie = "0599CASESYSZ2024000000000000000000000042";

// A Bv02 of the case system.
const std::string kBv02 =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\"><soapenv:Body><StUF:Bv02Bericht><StUF:stuurgegevens>"
    "<StUF:berichtcode>Bv02</StUF:berichtcode></StUF:stuurgegevens><StUF:melding>ZK-1</StUF:melding>"
    "</StUF:Bv02Bericht></soapenv:Body></soapenv:Envelope>";

class GeweigerdeLezingTest : public TDemoWorkerSuite<GeweigerdeLezingTest> {
 protected:
  static void SetUpTestSuite() {
    TDemoWorkerSuite::SetUpTestSuite();
    Database().Sql("update tbadm_database_info set databaseversie = '3.1.6'");
    // The handler goes along with a new case.
    Database().Sql("insert into tbinitialisatie (dvsectie, dvitem, d1logic, dfnumber2) "
                   "values ('Koppeling ZAAK', 'BehandelaarDoorgeven', 'T', 1)");
  }

  void SetUp() override {
    MaakIni();
    // The sample without its OLO number, so that a case is known by its
    // codes alone.
    voorbeeld_ = Vervang(LeesBronBestand("samples/zakLk02-omgevingsvergunning.xml"), "<ZKN:bron>OLO</ZKN:bron>",
                         "<ZKN:bron>ANDERS</ZKN:bron>");
  }

  // The stored sample case (made once) and the internal message of actie A
  // for it, posted to the peer.
  std::string ActieA(const TLoopbackPeer& peer) {
    if (Database().Waarden("select count(*) from tbomgvergunning where dvintzaakcode = '" + kIdentificatie + "'")
            .Tekst == "0|") {
      EXPECT_NE(Verwerk(voorbeeld_).find("<stuf:berichtcode>Bv02</stuf:berichtcode>"), std::string::npos);
    }
    Database().Sql("update tbinitialisatie set dvstring = '" + peer.Url() +
                   "' where dvsectie = 'Koppeling ZAAK' and dvitem = 'Ontvangstadres'");
    const std::string sleutel =
        Database().Sql("select dnkey from tbomgvergunning where dvintzaakcode = '" + kIdentificatie + "'")
            .Rows.at(0)
            .at(0)
            .Text;
    return "<bericht><document><actie>A</actie><module>W</module><sleutel>" + sleutel +
           "</sleutel></document></bericht>";
  }

  std::string voorbeeld_;
};

TEST_F(GeweigerdeLezingTest, ARefusedReadEndsTheRequestWithNothingStoredOrSent) {
  const std::string letter = "chr(321)";  // "Ł", which Windows-1252 lacks
  struct TGeval {
    const char* Naam;
    std::string Zet, Herstel;  // statements that put the letter in, and take it out again
    std::function<std::string(const TLoopbackPeer&)> Verzoek;
  };
  const std::string permit = " where dvintzaakcode = '" + kIdentificatie + "'";
  const TGeval gevallen[] = {
      // Known by its codes: the view's DMS code cannot be read.
      {"KnownCase", "update tbomgvergunning set dvdmszaakcode = dvdmszaakcode || " + letter + permit,
       "update tbomgvergunning set dvdmszaakcode = replace(dvdmszaakcode, " + letter + ", '')" + permit,
       [&](const TLoopbackPeer& peer) {
         ActieA(peer);  // the case is stored first
         return voorbeeld_;
       }},
      {"FreeFieldMeaning", "update tbvrijeveldenbetekenissen set dvomschrijving = dvomschrijving || " + letter,
       "update tbvrijeveldenbetekenissen set dvomschrijving = replace(dvomschrijving, " + letter + ", '')",
       [&](const TLoopbackPeer&) { return EigenZaak(voorbeeld_, "51"); }},
      {"FolderTemplate",
       "update tbinitialisatie set dvstring = dvstring || " + letter + " where upper(dvsectie) = 'AANMAAKMAPPEN'",
       "update tbinitialisatie set dvstring = replace(dvstring, " + letter + ", '') where upper(dvsectie) = 'AANMAAKMAPPEN'",
       [&](const TLoopbackPeer&) { return EigenZaak(voorbeeld_, "52"); }},
      {"ApplicantOfActieA",
       "update tbcontactadressen set dvachternaam = " + letter + " || 'ukasiewicz' where dvsofinummer = '999993653'",
       "update tbcontactadressen set dvachternaam = 'Berg' where dvsofinummer = '999993653'",
       [&](const TLoopbackPeer& peer) { return ActieA(peer); }},
      {"HandlerOfActieA", "update tbmedewerkers set dvomschrijving = 'Vries' || " + letter + " where dvcode = 'JDV'",
       "update tbmedewerkers set dvomschrijving = 'Vries' where dvcode = 'JDV'",
       [&](const TLoopbackPeer& peer) { return ActieA(peer); }},
      // The proxy of the case section, read just before the post.
      {"ProxyOfActieA",
       "with proxy as (insert into tbinitialisatie (dvsectie, dvitem, dvstring, dfnumber2) values ('PROXYPARAMS', "
       "'PROXYSERVER', 'proxy' || " + letter + ", 8080)) "
       "update tbinitialisatie set d1logic = 'T' where dvsectie = 'Koppeling ZAAK' and dvitem = 'Proxy'",
       "with proxy as (delete from tbinitialisatie where dvsectie = 'PROXYPARAMS') "
       "update tbinitialisatie set d1logic = 'F' where dvsectie = 'Koppeling ZAAK' and dvitem = 'Proxy'",
       [&](const TLoopbackPeer& peer) { return ActieA(peer); }},
  };
  for (const TGeval& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    TLoopbackPeer peer(ScriptAntwoord(200, kBv02));
    const std::string verzoek = g.Verzoek(peer);
    // Read before the letter goes in: the test's own connection cannot read
    // it either.
    const std::string voor = Inhoud();
    Database().Sql(g.Zet);
    const std::size_t mark = TTestLog::Get().Markeer();
    std::string fout;
    try {
      const std::string antwoord = Verwerk(verzoek);
      ADD_FAILURE() << "answered: " << antwoord;
    } catch (const std::exception& e) {
      fout = e.what();
    }
    Database().Sql(g.Herstel);
    EXPECT_NE(fout.find("has no equivalent in encoding"), std::string::npos) << fout;
    EXPECT_EQ(Inhoud(), voor);
    EXPECT_TRUE(peer.Ontvangen().empty());
    const std::vector<std::string> regels = WorkerRegels(mark);
    ASSERT_FALSE(regels.empty());
    EXPECT_EQ(regels.back(), "Verzoek afgebroken met HTTP 500: " + fout);
  }
}

TEST_F(GeweigerdeLezingTest, ATableThatAnOlderSchemaLacksStillCountsAsMissing) {
  struct TWeg {
    TWeg() { Database().Sql("alter table tbvrijeveldenbetekenissen rename to tbvrijeveldenbetekenissen_weg"); }
    ~TWeg() { Database().Sql("alter table tbvrijeveldenbetekenissen_weg rename to tbvrijeveldenbetekenissen"); }
  };
  std::string antwoord;
  {
    const TWeg weg;
    antwoord = Verwerk(EigenZaak(voorbeeld_, "53"));
  }
  EXPECT_NE(antwoord.find("<stuf:berichtcode>Bv02</stuf:berichtcode>"), std::string::npos) << antwoord;
  EXPECT_EQ(Database()
                .Waarden("select count(*) from tbvrijevelden f join tbomgvergunning v on f.dnkeyomgvergunningen = "
                         "v.dnkey where v.dvintzaakcode = '" + kIdentificatie.substr(0, 38) + "53'")
                .Tekst,
            "0|");
  EXPECT_EQ(Database().Waarden("select count(*) from tbomgvergunning where dvintzaakcode = '" +
                               kIdentificatie.substr(0, 38) + "53'")
                .Tekst,
            "1|");
}

TEST_F(GeweigerdeLezingTest, EveryFaultAnswerLogsItsReason) {
  TEdcLk02 zonderIdentificatie;
  zonderIdentificatie.Identificatie = "";
  const std::string zonderOntvanger =
      voorbeeld_.substr(0, voorbeeld_.find("<StUF:ontvanger>")) +
      voorbeeld_.substr(voorbeeld_.find("</StUF:ontvanger>") + std::string("</StUF:ontvanger>").size());
  struct TGeval {
    const char* Naam;
    std::function<std::string(const TLoopbackPeer&)> Verzoek;
    TScript Peer;
    std::string Reden;  // the start of the worker's last line; "{url}" stands for the peer's address
  };
  const TGeval gevallen[] = {
      {"ZakLk02WithoutOntvanger", [&](const TLoopbackPeer&) { return zonderOntvanger; }, {},
       "Foute invoer: de zakLk02 heeft geen ontvanger (stuurgegevens/ontvanger/applicatie)"},
      {"ActieX",
       [](const TLoopbackPeer&) {
         return std::string("<bericht><document><actie>X</actie><module>W</module><sleutel>1</sleutel></document>"
                            "</bericht>");
       },
       {}, "Onbekend bericht: intern bericht met actie 'X' (bekend zijn A, W, D en B)"},
      {"EdcLk02WithEmptyIdentificatie", [&](const TLoopbackPeer&) { return zonderIdentificatie.Xml(); }, {},
       "Foute invoer: het document heeft geen identificatie"},
      {"ZakLk01InTheBody", [&](const TLoopbackPeer&) { return ReplaceAll(EigenZaak(voorbeeld_, "54"), "zakLk02", "zakLk01"); },
       {}, "Onbekend bericht: de SOAP Body bevat zakLk01"},
      {"Reply204", [&](const TLoopbackPeer& peer) { return ActieA(peer); }, ScriptAntwoord(204, ""),
       "Geen antwoord van het zaaksysteem op Lk02 van {url}: HTTP 204, zonder inhoud"},
      {"EmptyReply500", [&](const TLoopbackPeer& peer) { return ActieA(peer); }, ScriptAntwoord(500, ""),
       "Geen antwoord van het zaaksysteem op Lk02 van {url}: HTTP 500, zonder inhoud"},
      {"HtmlIn200", [&](const TLoopbackPeer& peer) { return ActieA(peer); },
       ScriptAntwoord(200, "<html>\r\n<body>Proxy error</body></html>", {"Content-Type: text/html"}),
       "Antwoord van het zaaksysteem niet herkend op Lk02 van {url}: HTTP 200, begin van de inhoud: "
       "<html> <body>Proxy error</body></html>"},
  };
  for (const TGeval& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    TLoopbackPeer peer(g.Peer);
    const std::string verzoek = g.Verzoek(peer);
    const std::size_t mark = TTestLog::Get().Markeer();
    const std::string antwoord = Verwerk(verzoek);
    EXPECT_NE(antwoord.find("<stuf:berichtcode>Fo02</stuf:berichtcode>"), std::string::npos) << antwoord;
    const std::vector<std::string> regels = WorkerRegels(mark);
    ASSERT_FALSE(regels.empty());
    const std::string reden = ReplaceAll(g.Reden, "{url}", peer.Url());
    EXPECT_EQ(regels.back().substr(0, reden.size()), reden) << regels.back();
  }
}

TEST_F(GeweigerdeLezingTest, AnEnvelopeInTheDefaultNamespaceIsReadAsOneWithPrefixes) {
  const std::string zonderPrefix =
      ReplaceAll(ReplaceAll(EigenZaak(voorbeeld_, "55"), "xmlns:soapenv=", "xmlns="), "soapenv:", "");
  ASSERT_NE(zonderPrefix.find("<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\""), std::string::npos);
  const std::string antwoord = Verwerk(zonderPrefix);
  EXPECT_NE(antwoord.find("<stuf:berichtcode>Bv02</stuf:berichtcode>"), std::string::npos) << antwoord;
  EXPECT_EQ(Database().Waarden("select dvaanvraagnaam from tbomgvergunning where dvintzaakcode = '" +
                               kIdentificatie.substr(0, 38) + "55'")
                .Tekst,
            "Verbouwen woning en plaatsen dakkapel|");
}

}  // namespace
