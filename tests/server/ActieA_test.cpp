// Actie A through the installed web server: the application's internal
// message over HTTP in, the composed zakLk02 at a loopback peer that plays the
// case system, the returned case code in the case row, the Bv02 back; and the
// cap on the case system's reply that the server's environment sets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Instellingen.h"
#include "LoopbackPeer.h"
#include "ServerProcess.h"
#include "TavaIni.h"
#include "TestDatabase.h"
#include "messages/ComposerSeed.h"

namespace {

const std::string kBv02 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
    "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\">"
    "<soapenv:Body><StUF:Bv02Bericht><StUF:stuurgegevens><StUF:berichtcode>Bv02</StUF:berichtcode>"
    "</StUF:stuurgegevens><StUF:melding>ZK-2024-0815</StUF:melding></StUF:Bv02Bericht></soapenv:Body>"
    "</soapenv:Envelope>";

// The text n times over.
std::string Herhaald(const std::string& tekst, std::size_t n) {
  std::string uit;
  for (std::size_t i = 0; i < n; ++i) uit += tekst;
  return uit;
}

// The server runs with its environment's cap on a reply of the case system
// at 2048 bytes.
class ActieAServer : public TDatabaseSuite<ActieAServer> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    composer_test::SqlScript(Database(), composer_test::kSeed);
    setenv("TAVA_LINK_MAX_REPLY", "2048", 1);
    server_.Start({"log"}, [](const std::string& dir) {
      TTavaIni::EenModule(Database().WebService(), {"Level=7", "Bestand=" + dir + "log/tava.log"}).Schrijf(dir);
    });
    unsetenv("TAVA_LINK_MAX_REPLY");
  }
  static void TearDownTestSuite() {
    server_.Stop();
    TDatabaseSuite::TearDownTestSuite();
  }

  static HttpAnswer ActieA() {
    return server_.PostService(
        "<bericht><document><actie>A</actie><module>W</module><sleutel>101</sleutel></document></bericht>",
        "text/xml");
  }
  static std::string Zaakcode() {
    return Database().Sql("select coalesce(dvdmszaakcode, '-') from tbomgvergunning where dnkey = 101").Rows.at(0).at(0).Text;
  }

  static inline TInstalledServer server_;
};

TEST_F(ActieAServer, NewCaseGoesOutAndItsCodeComesBack) {
  TLoopbackPeer peer([] {
    TScript script;
    script.Body = kBv02;
    return script;
  }());
  ZetZaakSysteemAdres(Database(), peer.Url("http", "/zaaksysteem"));

  const HttpAnswer answer = ActieA();
  EXPECT_EQ(answer.Status, 200);
  EXPECT_NE(answer.Body.find("<stuf:Bv02Bericht><stuf:stuurgegevens><stuf:berichtcode>Bv02</stuf:berichtcode>"),
            std::string::npos)
      << answer.Body;

  const std::vector<TOntvangen> posts = peer.Ontvangen();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].Doel, "/zaaksysteem");
  EXPECT_EQ(posts[0].Kop("SOAPAction").value_or(""), "\"urn:zakLk02\"");
  EXPECT_EQ(posts[0].Body.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<soapenv:Envelope ", 0), 0u);
  EXPECT_NE(posts[0].Body.find("<ns:zakLk02><ns:stuurgegevens><stuf:berichtcode>Lk02</stuf:berichtcode>"),
            std::string::npos);
  EXPECT_NE(posts[0].Body.find("<ns:kenmerk><ns:kenmerk>W-2024-101_101_W</ns:kenmerk>"), std::string::npos);

  EXPECT_EQ(Zaakcode(), "ZK-2024-0815");
}

TEST_F(ActieAServer, TheServerTakesRepliesUpToTheCapOfItsEnvironment) {
  struct TGeval {
    std::size_t Bytes;    // the reply, blanks added before its message
    std::string Code;     // the answer's
    std::string Zaakcode; // written back ("-" for none)
    std::string Melding = "ZK-2024-0815";  // the case code the reply carries
    std::string Logdeel = {};              // part of a line of the log
    std::string Voorwerk = {};             // put before the reply's envelope
    std::string Vooraan = {};              // put before the whole reply
  };
  // The database refuses one code with a reason over several lines, as a
  // trigger's does (its DETAIL, HINT and CONTEXT each on a line of their own).
  Database().Sql(
      "create function weiger_zaakcode() returns trigger language plpgsql as $$ begin "
      "if new.dvdmszaakcode = 'ZK-GEWEIGERD' then raise exception 'zaakcode % geweigerd', new.dvdmszaakcode "
      "using detail = 'De zaak is gesloten.', hint = 'Vraag een nieuwe zaak aan.'; end if; return new; end $$");
  Database().Sql(
      "create trigger weiger_zaakcode before update on tbomgvergunning for each row "
      "execute function weiger_zaakcode()");
  const TGeval gevallen[] = {
      {2048, "Bv02", "ZK-2024-0815"},
      {2049, "Fo02", "-"},
      {2048, "Fo02", "-", "ZK-GEWEIGERD",
       "TObjLumoNaarZaakSysteem - Schrijven van de zaakcodes van zaak 101 mislukt: ERROR:  zaakcode ZK-GEWEIGERD "
       "geweigerd DETAIL:  De zaak is gesloten. HINT:  Vraag een nieuwe zaak aan. CONTEXT:  PL/pgSQL function "
       "weiger_zaakcode() line 1 at RAISE"},
      // The start of a reply beyond the cap in the log's own text: each euro
      // sign in UTF-8 (E2 82 AC) as the log's (80), the one that its first
      // 200 bytes cut in two too.
      {2049, "Fo02", "-", "ZK-2024-0815",
       "begin van de inhoud: <?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- storing " + std::string(60, '\x80') +
           " --><soapenv:Envelope",
       "<!-- storing " + Herhaald("\xE2\x82\xAC", 60) + " -->"},
      // A compressed reply that was not asked for is named as such.
      {2049, "Fo02", "-", "ZK-2024-0815",
       "Het antwoord is groter dan 2048 bytes (HTTP 200 (gzip-gecomprimeerd, niet gevraagd), begin van de inhoud: ", "",
       std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10)},
  };
  for (const TGeval& g : gevallen) {
    SCOPED_TRACE(std::to_string(g.Bytes) + " " + g.Melding);
    std::string reply = kBv02;
    reply.replace(reply.find("ZK-2024-0815"), 12, g.Melding);
    reply.insert(reply.find("?>") + 2, g.Voorwerk);
    reply.insert(0, g.Vooraan);
    const std::size_t body = reply.find("<soapenv:Body>") + std::string("<soapenv:Body>").size();
    reply.insert(body, std::string(g.Bytes - reply.size(), ' '));
    TLoopbackPeer peer(ScriptAntwoord(200, reply));
    ZetZaakSysteemAdres(Database(), peer.Url("http", "/zaaksysteem"));
    Database().Sql("update tbomgvergunning set dvdmszaakcode = null where dnkey = 101");

    const HttpAnswer answer = ActieA();
    EXPECT_EQ(answer.Status, 200);
    EXPECT_NE(answer.Body.find("<stuf:berichtcode>" + g.Code + "</stuf:berichtcode>"), std::string::npos)
        << answer.Body;
    EXPECT_EQ(peer.Ontvangen().size(), 1u);
    EXPECT_EQ(Zaakcode(), g.Zaakcode);
    if (g.Bytes > 2048 && g.Vooraan.empty()) {
      EXPECT_NE(answer.Body.find("<stuf:faultstring>Connectie met het zaaksysteem is mislukt: Geen antwoord van "
                                 "het zaaksysteem op Lk02 van " + peer.Url("http", "/zaaksysteem") +
                                 ": Het antwoord is groter dan 2048 bytes (HTTP 200, begin van de inhoud: &lt;?xml version="),
                std::string::npos)
          << answer.Body;
    }
    // The log is one text of whole lines, each with its time: those of the
    // database's reason and of the bodies logged at level 7 too.
    const std::string log = ReadFile(server_.Dir() + "log/tava.log");
    EXPECT_EQ(RegelsZonderTijd(log), std::vector<std::string>());
    if (!g.Logdeel.empty()) {
      EXPECT_NE(log.find(g.Logdeel), std::string::npos) << log;
    }
  }
}

}  // namespace
