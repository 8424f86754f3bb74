// Hostile notifications through the worker, against the test cluster loaded
// with the demonstration settings: a body that the reader cannot take whole,
// or a case that could never be recognised again, is answered with a fault,
// its reason in the log, and leaves every table as it was, so that the case
// system keeps it and nothing is lost behind an acceptance. With the
// settings' message saving on, each is still saved as it came.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "DemoInstellingen.h"
#include "VerwerkSynchroneKennisgevingWorker.h"
#include "WorkerSupport.h"
#include "ZaakMappen.h"
#include "messages/Meldingen.h"

namespace {

const TFixedClock kKlok(EncodeDateTime(2024, 3, 5, 10, 15, 0));

// The text with the first occurrence of a part replaced; the part must be there.
std::string Vervang(std::string tekst, const std::string& oud, const std::string& nieuw) {
  const std::size_t plaats = tekst.find(oud);
  EXPECT_NE(plaats, std::string::npos) << oud;
  if (plaats != std::string::npos) tekst.replace(plaats, oud.size(), nieuw);
  return tekst;
}

class OnleesbareInvoerTest : public TDatabaseSuite<OnleesbareInvoerTest> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    LaadDemoInstellingen(Database());
    Database().Sql("update tbadm_database_info set databaseversie = '3.1.6'");
    mappen_ = new TZaakMappenWortel();
  }
  static void TearDownTestSuite() {
    delete mappen_;
    TDatabaseSuite::TearDownTestSuite();
  }

  void SetUp() override {
    exe_.Module(EigenModuleNaam());
    exe_.SchrijfIni({EigenModuleNaam()}, &Database(),
                    {"MapOloZaakBenBezig=" + bezig_.Path(), "MapSaveBericht=" + berichten_.Path()});
    houder_ = exe_.Houder();
  }

  std::string Verwerk(const std::string& verzoek) {
    TVerwerkSynchroneKennisgevingWorker worker(TWorkerOmgeving{houder_.get(), &kKlok, {}});
    worker.Initialiseer("TVerwerkSynchroneKennisgevingWorker");
    EXPECT_EQ(worker.Status(), wsGeenFout);
    return worker.Execute(verzoek);
  }

  // Every row of the tables a notification can write, as text.
  static std::string Inhoud() {
    std::string inhoud;
    for (const char* tabel :
         {"tbomgvergunning", "tbmilvergunningen", "tbovvergunningen", "tbklachten", "tbmilinrichtingen",
          "tbcontactadressen", "tbomgvergcontactennn", "tbinbehandelingbij", "tbtermijnbewstappen", "tbchkitwerk",
          "tbvrijevelden", "tbcorrespondentie"}) {
      inhoud += std::string(tabel) + ":\n" +
                Database().Waarden(std::string("select t::text from ") + tabel + " t order by 1").Tekst + "\n";
    }
    return inhoud;
  }

  inline static TZaakMappenWortel* mappen_ = nullptr;
  TExeMap exe_;
  TempFolder bezig_;
  TempFolder berichten_;
  std::unique_ptr<TConfiguratieHouder> houder_;
};

TEST_F(OnleesbareInvoerTest, AHostileNotificationIsAFaultThatChangesNothing) {
  // A stored document whose link and barcode must survive.
  Database().Sql("insert into tbcorrespondentie (dvdmsdoccode, dvdmskenmerk, dvdmsbarcode) "
                 "values ('DOC-7', 'https://zaak.example/doc/7', 'BC-7')");
  const std::string voorbeeld = LeesBronBestand("samples/zakLk02-omgevingsvergunning.xml");
  const std::string identificatie = "0599CASESYSZ2024000000000000000000000042";
  // The sample as a case of its own (the rows must not find each other's
  // case known), with one part replaced.
  const auto vergunning = [&](const char* nummer, const std::string& oud, const std::string& nieuw) {
    return Vervang(Vervang(voorbeeld, identificatie, identificatie.substr(0, 38) + nummer), oud, nieuw);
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
  const struct {
    const char* Naam;
    std::string Verzoek;
    std::string Reden;  // the start of the reason in the log line; "" for a stored notification
  } gevallen[] = {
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
      // Blank lines after the envelope are no cut.
      {"WitregelsNaHetBericht", vergunning("11", "</soapenv:Envelope>\n", "</soapenv:Envelope>\r\n\r\n  \n\n"), ""},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    for (const auto& bestand : std::filesystem::directory_iterator(berichten_.Path())) {
      std::filesystem::remove(bestand.path());
    }
    const bool geweigerd = !g.Reden.empty();
    const std::string voor = Inhoud();
    const std::size_t mark = TTestLog::Get().Markeer();
    const std::string antwoord = Verwerk(g.Verzoek);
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
    // The reason is logged once.
    const std::string foutInvoer = "TVerwerkSynchroneKennisgevingWorker - Foute invoer: ";
    std::vector<std::string> redenen;
    for (const std::string& regel : TTestLog::Get().Regels(mark, "TVerwerkSynchroneKennisgevingWorker")) {
      if (regel.rfind(foutInvoer, 0) == 0) redenen.push_back(regel.substr(foutInvoer.size()));
    }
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
}

}  // namespace
