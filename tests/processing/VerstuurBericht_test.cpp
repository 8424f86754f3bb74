// One post through the outbound client to a loopback peer: what the peer
// received and the answer and error text the caller gets, and the proxy read
// from the settings rows through the data module's work dataset.
#include "VerstuurBericht.h"

#include <gtest/gtest.h>

#include <optional>

#include "DataModule.h"
#include "LoopbackPeer.h"
#include "TestDatabase.h"

namespace {

const std::string kBody = "<soap:Envelope><soap:Body><zakLk01/></soap:Body></soap:Envelope>";


struct TPostGeval {
  const char* Naam;
  std::optional<TScript> Peer;  // none: nothing listens
  std::string Antwoord;
  std::optional<std::string> Fout;  // none: any non-empty text
};

TEST(VerstuurBerichtTest, AnswerAndErrorByPeerBehaviour) {
  const TPostGeval gevallen[] = {
      {"Ok", ScriptAntwoord(200, "<a>&lt;b&gt;</a>"), "<a>&lt;b&gt;</a>", ""},
      {"Leeg", ScriptAntwoord(204, ""), "", ""},
      {"SoapFout", ScriptAntwoord(500, "<Fault>x &lt;</Fault>"), "", "<Fault>x &lt;</Fault>"},
      {"NiemandLuistert", std::nullopt, "", std::nullopt},
  };
  for (const TPostGeval& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    std::optional<TLoopbackPeer> peer;
    std::string url = "http://127.0.0.1:1/zaak";
    if (g.Peer) url = peer.emplace(*g.Peer).Url();

    std::string fout = "oud", antwoord = "oud";
    VerstuurBericht(url, "urn:zkn:zakLk01", kBody, false, false, fout, nullptr, "UTF-8", antwoord);
    EXPECT_EQ(antwoord, g.Antwoord);
    if (g.Fout) {
      EXPECT_EQ(fout, *g.Fout);
    } else {
      EXPECT_FALSE(fout.empty());
    }
    if (!peer) continue;
    const std::vector<TOntvangen> ontvangen = peer->Ontvangen();
    ASSERT_EQ(ontvangen.size(), 1u);
    EXPECT_EQ(ontvangen[0].Body, kBody);
    EXPECT_EQ(ontvangen[0].Kop("SOAPAction"), "\"urn:zkn:zakLk01\"");
    EXPECT_EQ(ontvangen[0].Kop("Content-Type"), "text/xml; charset=UTF-8");
    EXPECT_EQ(ontvangen[0].Kop("Accept"), std::nullopt);
  }
}

class VerstuurBerichtProxyTest : public TDatabaseSuite<VerstuurBerichtProxyTest> {};

TEST_F(VerstuurBerichtProxyTest, TheProxyComesFromTheRowsOfTheWorkDataset) {
  TLoopbackPeer peer(ScriptAntwoord(200, "<ok/>"));
  TLoopbackProxy proxy("tava", "ge'heim");
  Database().Sql("insert into tbinitialisatie (dvsectie, dvitem, dvstring, dfnumber2) values ('PROXYPARAMS', "
                 "'PROXYSERVER', '127.0.0.1', " + std::to_string(proxy.Port()) + ")");
  Database().Sql("insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic, dvinfo) values ('PROXYPARAMS', "
                 "'BASISAUTHENTICATION', 'tava', 'T', 'ge''heim')");
  TFrmDataModule dm;
  ASSERT_TRUE(dm.InitDatamodule(Database().WebService()));

  std::string fout, antwoord;
  VerstuurBericht(peer.Url(), "", kBody, true, false, fout, &dm.TblTbWorker, "ISO-8859-1", antwoord);
  EXPECT_EQ(antwoord, "<ok/>");
  EXPECT_EQ(fout, "");
  const auto verzoeken = proxy.Verzoeken();
  ASSERT_EQ(verzoeken.size(), 1u);
  EXPECT_EQ(verzoeken[0].Kop("Proxy-Authorization"), BasicAuthorization("tava", "ge'heim"));
  EXPECT_FALSE(dm.TblTbWorker.Active());

  // Without the proxy switch the rows are not read.
  VerstuurBericht(peer.Url(), "", kBody, false, false, fout, &dm.TblTbWorker, "ISO-8859-1", antwoord);
  EXPECT_EQ(antwoord, "<ok/>");
  EXPECT_EQ(proxy.Verzoeken().size(), 1u);
}

}  // namespace
