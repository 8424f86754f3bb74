// Actie W, D and B through the installed web server: the application's
// internal message over HTTP in, the composed messages at loopback peers that
// play the case system, the codes in the correspondence rows, the answer back.
#include <gtest/gtest.h>

#include "Instellingen.h"
#include "LoopbackPeer.h"
#include "ServerProcess.h"
#include "TavaIni.h"
#include "TestDatabase.h"
#include "messages/ComposerSeed.h"
#include "messages/LumoBerichten.h"
#include "messages/WijzigingSupport.h"

namespace {

using namespace lumo_test;

class ActieWDBServer : public TDatabaseSuite<ActieWDBServer> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    composer_test::SqlScript(Database(), wijziging_test::Seed());
    hoofd_ = new TLoopbackPeer(Script(200, Bv02("ZK-MELDING")));
    vrij_ = new TLoopbackPeer(Script(200, DocumentDu02("GEN-E2E")));
    // The case section outside Methode 1, the document section in Methode 1
    // (the barcode request exists only there).
    const auto zet = [](const std::string& sectie, const std::string& item, const std::string& waarde) {
      ZetInstellingTekst(Database(), sectie, item, waarde);
    };
    zet("Koppeling ZAAK", "Ontvangstadres", hoofd_->Url("http", "/lk02"));
    zet("Koppeling ZAAK", "HTTPSoapAction_zakLk02", "urn:zakLk02");
    zet("KoppelingDOCNAARDMS", "Ontvangstadres", hoofd_->Url("http", "/edc02"));
    zet("KoppelingDOCNAARDMS", "Ontvangstadres_Asynchroon", hoofd_->Url("http", "/edc01"));
    zet("KoppelingDOCNAARDMS", "Ontvangstadres_VrijeBerichten", vrij_->Url("http", "/vrij"));
    zet("KoppelingDOCNAARDMS", "HTTPSoapAction_edcLk02", "urn:edcLk02");
    zet("KoppelingDOCNAARDMS", "HTTPSoapAction_edcLk01", "urn:edcLk01");
    zet("KoppelingDOCNAARDMS", "HTTPSoapAction_genereerDocumentIdentificatie_Di02", "urn:Di02");
    ZetInstelling(Database(), "KoppelingDOCNAARDMS", "Methode", "dfnumber1", "1");

    server_.Start({"log"}, [](const std::string& dir) {
      TTavaIni::EenModule(Database().WebService(), {"Level=7", "Bestand=" + dir + "log/tava.log"}).Schrijf(dir);
    });
  }
  static void TearDownTestSuite() {
    server_.Stop();
    delete vrij_;
    delete hoofd_;
    TDatabaseSuite::TearDownTestSuite();
  }

  static HttpAnswer Post(const std::string& body) {
    return server_.PostService(body, "text/xml");
  }
  static std::string Rij(const std::string& kolommen, int key) {
    return Database()
        .Sql("select " + kolommen + " from tbcorrespondentie where dnkey = " + std::to_string(key))
        .Rows.at(0)
        .at(0)
        .Text;
  }

  static TLoopbackPeer* hoofd_;
  static TLoopbackPeer* vrij_;
  static inline TInstalledServer server_;
};
TLoopbackPeer* ActieWDBServer::hoofd_ = nullptr;
TLoopbackPeer* ActieWDBServer::vrij_ = nullptr;

TEST_F(ActieWDBServer, EachActionGoesOutAndItsCodesComeBack) {
  // W: the change message; nothing is written back.
  HttpAnswer answer = Post(Document("W", "W", "1401", "<status>StatusAfgesloten</status>"));
  EXPECT_EQ(answer.Status, 200);
  EXPECT_EQ(Code(answer.Body), "Bv02") << answer.Body;
  std::vector<TOntvangen> posts = hoofd_->Ontvangen();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].Doel, "/lk02");
  EXPECT_EQ(posts[0].Kop("SOAPAction").value_or(""), "\"urn:zakLk02\"");
  EXPECT_EQ(wijziging_test::Waarde(posts[0].Body, "ns:parameters/stuf:mutatiesoort"), "W");
  EXPECT_EQ(wijziging_test::Waarde(posts[0].Body, "ns:object/ns:heeft/ns:gerelateerde/ns:omschrijving"),
            "Afgesloten-S");

  // D in Methode 1: a Di02 for the document's identification, then the offer.
  answer = Post(Document("D", "W", "801",
                         "<status>Definitief</status><inhoud>SGVsbG8=</inhoud><intzaakcode>INT-W-1401</intzaakcode>"));
  EXPECT_EQ(Code(answer.Body), "Bv02") << answer.Body;
  posts = hoofd_->Ontvangen();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].Doel, "/edc02");
  EXPECT_EQ(posts[1].Kop("SOAPAction").value_or(""), "\"urn:edcLk02\"");
  EXPECT_EQ(wijziging_test::Waarde(posts[1].Body, "ns:object/ns:identificatie"), "GEN-E2E");
  EXPECT_EQ(wijziging_test::Waarde(posts[1].Body, "ns:object/ns:inhoud"), "SGVsbG8=");
  EXPECT_EQ(Rij("coalesce(dvintdoccode, '-') || ' ' || coalesce(dlinhoudisnaardms, '-')", 801), "GEN-E2E T");

  // B: a Di02, then the barcode request; the row is marked.
  answer = Post(Document("B", "W", "803", "<intzaakcode>INT-W-1401</intzaakcode>"));
  EXPECT_EQ(Code(answer.Body), "Bv02") << answer.Body;
  posts = hoofd_->Ontvangen();
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[2].Doel, "/edc01");
  EXPECT_EQ(posts[2].Kop("SOAPAction").value_or(""), "\"urn:edcLk01\"");
  EXPECT_EQ(Berichtnaam(posts[2].Body), "edcLk01");
  EXPECT_EQ(Rij("dvdmsbarcode || ' ' || dvdmsdoccode || ' ' || dvintdoccode", 803), "Is aangevraagd GEN-E2E GEN-E2E");

  const std::vector<TOntvangen> di02 = vrij_->Ontvangen();
  ASSERT_EQ(di02.size(), 2u);
  for (const TOntvangen& o : di02) EXPECT_EQ(Berichtnaam(o.Body), "genereerDocumentIdentificatie_Di02");
}

}  // namespace
