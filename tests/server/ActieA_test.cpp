// Actie A through the installed web server: the application's internal
// message over HTTP in, the composed zakLk02 at a loopback peer that plays the
// case system, the returned case code in the case row, the Bv02 back.
#include <gtest/gtest.h>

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

class ActieAServer : public TDatabaseSuite<ActieAServer> {};

TEST_F(ActieAServer, NewCaseGoesOutAndItsCodeComesBack) {
  TLoopbackPeer peer([] {
    TScript script;
    script.Body = kBv02;
    return script;
  }());
  composer_test::SqlScript(Database(), composer_test::kSeed);
  ZetZaakSysteemAdres(Database(), peer.Url("http", "/zaaksysteem"));

  TInstalledServer server;
  server.Start({"log"}, [](const std::string& dir) {
    TTavaIni::EenModule(Database().WebService(), {"Level=7", "Bestand=" + dir + "log/tava.log"}).Schrijf(dir);
  });

  const HttpAnswer answer = server.PostService(
      "<bericht><document><actie>A</actie><module>W</module><sleutel>101</sleutel></document></bericht>", "text/xml");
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

  EXPECT_EQ(Database().Sql("select dvdmszaakcode from tbomgvergunning where dnkey = 101").Rows.at(0).at(0).Text,
            "ZK-2024-0815");
}

}  // namespace
