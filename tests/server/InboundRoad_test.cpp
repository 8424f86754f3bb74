// Notifications of the case system through the installed web server with
// the real module, against a database of the throwaway cluster: a known case
// whose codes are kept in step, a case found by the application's own
// kenmerk, a document notification, and a new case that cannot be created
// yet, with the rows checked column by column.
#include <gtest/gtest.h>

#include <regex>

#include "ServerProcess.h"
#include "TavaIni.h"
#include "TestDatabase.h"
#include "messages/Meldingen.h"

namespace {

const std::string kLang = "ZAAK-0000-1111-2222-3333-4444-5555-6666!";  // 40 characters

class InboundRoadTest : public TDatabaseSuite<InboundRoadTest> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    Database().Sql(
        "insert into tbinitialisatie (dvsectie, dvitem, dvstring) values "
        "('Koppeling ZAAK', 'Charset', 'UTF-8'), ('Koppeling ZAAK', 'ZaakTypeKlacht', 'ZT-KL')");
    server_.Start({}, [](const std::string& dir) {
      TTavaIni::EenModule(Database().WebService(),
                          {"Level=7", "Bestand=" + dir + "tava.log", "MapOloZaakBenBezig=" + dir})
          .Schrijf(dir);
    });
  }
  static void TearDownTestSuite() {
    server_.Stop();
    TDatabaseSuite::TearDownTestSuite();
  }

  static HttpAnswer Post(const std::string& body) {
    return server_.PostService(body, "text/xml; charset=utf-8");
  }
  // The answer's code and crossRefnummer.
  static std::string Antwoord(const HttpAnswer& answer) {
    std::smatch code, cross;
    std::regex_search(answer.Body, code, std::regex("<stuf:berichtcode>([A-Za-z0-9]+)</stuf:berichtcode>"));
    std::regex_search(answer.Body, cross, std::regex("<stuf:crossRefnummer>([^<]*)</stuf:crossRefnummer>"));
    return std::to_string(answer.Status) + " " + (code.empty() ? "" : code[1].str()) + " " +
           (cross.empty() ? "" : cross[1].str());
  }
  static TRijen Rij(const std::string& sql) { return Database().Waarden(sql); }

  static inline TInstalledServer server_;
};

TEST_F(InboundRoadTest, AKnownCaseGetsItsCodesAndIsAcceptedOnce) {
  const int key = Database().Sleutel("insert into tbomgvergunning (dvzaakcode, dvintzaakcode) values ('W2024-001', '" +
                                     kLang + "')");
  TZakLk02 bericht;
  bericht.Referentie = "ZS-KNOWN-1";
  bericht.Identificatie = kLang;
  bericht.Encoding = "UTF-8";
  bericht.Omschrijving = "Verbouw caf\xC3\xA9";
  bericht.Kenmerken = {{"CASESYS", "Z-2024-0042"}, {"OLO", "1234567"}};
  EXPECT_EQ(Antwoord(Post(bericht.Xml())), "200 Bv02 ZS-KNOWN-1");
  const std::string sql = "select dvzaakcode, dvintzaakcode, dvdmszaakcode, dvlvoaanvraagnr from tbomgvergunning "
                          "where dnkey = " + std::to_string(key);
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(sql), "W2024-001|" + kLang + "|Z-2024-0042|1234567|");
  // Sent again: known, nothing changes.
  bericht.Kenmerken = {{"CASESYS", "z-2024-0042"}, {"OLO", "7654321"}};
  EXPECT_EQ(Antwoord(Post(bericht.Xml())), "200 Bv02 ZS-KNOWN-1");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(sql), "W2024-001|" + kLang + "|Z-2024-0042|1234567|");
  EXPECT_FALSE(std::filesystem::exists(server_.Dir() + "BezigMetZaak.txt"));
}

TEST_F(InboundRoadTest, OwnKenmerkAndDocumentNotification) {
  const int key = Database().Sleutel("insert into tbomgvergunning (dvzaakcode) values ('W2024-002')");
  TZakLk02 bericht;
  bericht.Referentie = "ZS-OWN";
  bericht.Identificatie = "Z-2024-0077";
  bericht.Kenmerken = {{"LUMOKOP", "LUMOKOP_" + std::to_string(key) + "_w"}};
  EXPECT_EQ(Antwoord(Post(bericht.Xml())), "200 Bv02 ZS-OWN");
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Rij("select dvintzaakcode, dvdmszaakcode from tbomgvergunning where dnkey = " + std::to_string(key)),
      "<null>|Z-2024-0077|");

  const int document = Database().Sleutel("insert into tbcorrespondentie (dvintdoccode) values ('" + kLang + "')");
  TEdcLk02 edc;
  edc.Referentie = "ZS-DOC";
  edc.Identificatie = kLang;
  edc.Link = "https://zaken.example/d/9";
  edc.Extra = {{"documentkenmerk", "DOC-9"}, {"barcode", "BC-9"}};
  EXPECT_EQ(Antwoord(Post(edc.Xml())), "200 Bv02 ZS-DOC");
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Rij("select dvintdoccode, dvdmsdoccode, dvdmskenmerk, dvdmsbarcode from tbcorrespondentie where dnkey = " +
          std::to_string(document)),
      kLang + "|DOC-9|https://zaken.example/d/9|BC-9|");
  edc.Identificatie = kLang + "X";
  EXPECT_EQ(Antwoord(Post(edc.Xml())), "200 Fo02 ZS-DOC");
}

TEST_F(InboundRoadTest, ANewCaseWithoutItsLocationIsAFaultThatStoresNothing) {
  const std::string telling = "select count(*) from tbomgvergunning";
  const std::string voor = Rij(telling).Tekst;
  TZakLk02 bericht;
  bericht.Referentie = "ZS-NEW";
  bericht.Identificatie = "Z-NIEUW-1";
  EXPECT_EQ(Antwoord(Post(bericht.Xml())), "200 Fo02 ZS-NEW");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(telling), voor);
  EXPECT_NE(ReadFile(server_.Dir() + "tava.log")
                .find("Zaak in Lumo met identificatie 'Z-NIEUW-1', perceeladres niet gevonden "),
            std::string::npos);
  // A compressed body is no text to read: a fault that names its coding;
  // the codings of the header are a list, and identity is named in any case.
  const std::string gzipBody("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xb3\x01\x00", 13);
  const struct {
    std::string Codering;
    std::string Body;
    std::string Antwoord;
  } coderingen[] = {{"gzip", gzipBody, "200 Fo02 "},
                    {"identity, gzip", gzipBody, "200 Fo02 "},
                    {"Identity", bericht.Xml(), "200 Fo02 ZS-NEW"}};
  for (const auto& c : coderingen) {
    SCOPED_TRACE(c.Codering);
    const HttpAnswer gecodeerd =
        HttpClient(server_.Port())
            .Send("POST", TInstalledServer::Service, c.Body,
                  {{"Content-Type", "text/xml; charset=utf-8"}, {"Content-Encoding", c.Codering}});
    EXPECT_EQ(Antwoord(gecodeerd), c.Antwoord);
    EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(telling), voor);
    EXPECT_EQ(ReadFile(server_.Dir() + "tava.log")
                  .find("Foute invoer: het bericht is gecodeerd met Content-Encoding \"" + c.Codering +
                        "\", die niet wordt gedecodeerd") == std::string::npos,
              c.Body != gzipBody);
  }
  // Hostile texts and a long description are read and answered like any other.
  bericht.Identificatie = "x'); delete from tbomgvergunning; --";
  bericht.Omschrijving = std::string(5000, 'o');
  bericht.Zaaktype = "' or ''='";
  EXPECT_EQ(Antwoord(Post(bericht.Xml())), "200 Fo02 ZS-NEW");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(telling), voor);
}

}  // namespace
