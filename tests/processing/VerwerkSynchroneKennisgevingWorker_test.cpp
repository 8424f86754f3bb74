// The worker's entry against the application database: the input check, the
// routing to the handlers, the answers in StUF-ZKN and StUF-LVO mode for each
// result, the charset rules and the message files of a request.
#include "VerwerkSynchroneKennisgevingWorker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "DataModule.h"
#include "Instellingen.h"
#include "KoppelingWebservice.h"
#include "RequestContext.h"
#include "SqlText.h"
#include "StufNamespaces.h"
#include "WorkerSupport.h"

namespace {

const TFixedClock kKlok(EncodeDateTime(2024, 3, 2, 14, 3, 5, 7));
const std::string kTijdstip = "20240302140305";
const std::string kReferentie = "240302140305";

const std::string kZakLk02 =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\">"
    "<soapenv:Body><ZKN:zakLk02><ZKN:stuurgegevens><StUF:berichtcode>Lk02</StUF:berichtcode>"
    "<StUF:referentienummer>ZS-4711</StUF:referentienummer></ZKN:stuurgegevens>"
    "<ZKN:object><ZKN:omschrijving>caf\xE9</ZKN:omschrijving></ZKN:object></ZKN:zakLk02></soapenv:Body>"
    "</soapenv:Envelope>";

std::string Intern(const std::string& actie) {
  return "<bericht>\r\n  <document>\r\n    <actie>" + actie +
         "</actie>\r\n    <module>W</module>\r\n    <sleutel>12</sleutel>\r\n  </document>\r\n</bericht>";
}

// What the handlers of a test answer, and what they were given.
struct TProef {
  TVerwerkingsResultaat Resultaat = vrGeaccepteerd;
  std::string Foutcode, Foutomschrijving, Tekst;

  int Aanroepen = 0;
  std::string Actie, ElementNaam, Verzoek, Sectie, Charset;
  bool Lvo = false;

  TVerwerkingsResultaat Roep(const char* actie) {
    ++Aanroepen;
    Actie = actie;
    return Resultaat;
  }
};

class TProefZaakSysteem final : public IZaakSysteemNaarLumo {
 public:
  explicit TProefZaakSysteem(TProef& proef) : proef_(proef) {}
  void Initialiseer(TFrmDataModule&, TXMLItem* element, std::string_view requestText) override {
    element_ = element;
    proef_.ElementNaam = element->Name();
    proef_.Verzoek = requestText;
  }
  TVerwerkingsResultaat VerwerkZakLk02() override { return Roep("VerwerkZakLk02"); }
  TVerwerkingsResultaat VerwerkEdcLk02() override { return Roep("VerwerkEdcLk02"); }
  std::string ResultaatTekst() const override { return proef_.Tekst; }
  std::string Referentienummer() const override {
    return ItemTekst(element_->ItemOfName("stuurgegevens"), "referentienummer");
  }

 private:
  TVerwerkingsResultaat Roep(const char* actie) { return proef_.Roep(actie); }
  TProef& proef_;
  TXMLItem* element_ = nullptr;
};

class TProefLumo final : public ILumoNaarZaakSysteem {
 public:
  explicit TProefLumo(TProef& proef) : proef_(proef) {}
  void Initialiseer(TFrmDataModule&, TXMLItem* element, const std::string& sectie, const std::string& charset,
                    bool lvo) override {
    proef_.ElementNaam = element->Name();
    proef_.Sectie = sectie;
    proef_.Charset = charset;
    proef_.Lvo = lvo;
  }
  TVerwerkingsResultaat NieuweZaak() override { return Roep("NieuweZaak"); }
  TVerwerkingsResultaat WijzigZaak() override { return Roep("WijzigZaak"); }
  TVerwerkingsResultaat AanbiedenDocument() override { return Roep("AanbiedenDocument"); }
  TVerwerkingsResultaat AanvragenBarcode() override { return Roep("AanvragenBarcode"); }
  std::string TransportFout() const override { return proef_.Tekst; }
  std::string Foutcode() const override { return proef_.Foutcode; }
  std::string Foutomschrijving() const override { return proef_.Foutomschrijving; }

 private:
  TVerwerkingsResultaat Roep(const char* actie) { return proef_.Roep(actie); }
  TProef& proef_;
};

TBerichtVerwerkers ProefVerwerkers(TProef& proef) {
  return {[&proef](const TVerwerkerOmgeving& omgeving) -> std::unique_ptr<IZaakSysteemNaarLumo> {
            EXPECT_NE(omgeving.Configuratie, nullptr);
            return std::make_unique<TProefZaakSysteem>(proef);
          },
          [&proef](const TVerwerkerOmgeving& omgeving) -> std::unique_ptr<ILumoNaarZaakSysteem> {
            EXPECT_NE(omgeving.Configuratie, nullptr);
            return std::make_unique<TProefLumo>(proef);
          }};
}

// The answer as the message standards' envelope with the fields in their
// fixed order.
std::string Antwoord(bool lvo, const std::string& charset, const std::string& code, const std::string& ref,
                     const std::string& xref, const std::string& extra) {
  auto waarde = [](const std::string& naam, const std::string& tekst) {
    return tekst.empty() ? "<stuf:" + naam + "/>" : "<stuf:" + naam + ">" + tekst + "</stuf:" + naam + ">";
  };
  const std::string element = lvo ? code : code + "Bericht";
  const std::string namespaces =
      lvo ? "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns=\"http://www.egem.nl/StUF/sector/lvo/0305\" "
            "xmlns:stuf=\"http://www.egem.nl/StUF/StUF0300\""
          : "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:stuf=\"http://www.egem.nl/StUF/StUF0301\"";
  return "<?xml version=\"1.0\" encoding=\"" + charset + "\" ?>\r\n<soapenv:Envelope " + namespaces +
         "><soapenv:Body><stuf:" + element + "><stuf:stuurgegevens>" + waarde("berichtcode", code) +
         waarde("referentienummer", ref) + waarde("tijdstipBericht", kTijdstip) + waarde("crossRefnummer", xref) +
         extra + "</stuf:stuurgegevens></stuf:" + element + "></soapenv:Body></soapenv:Envelope>";
}

class WorkerTest : public TDatabaseSuite<WorkerTest> {
 protected:
  void SetUp() override {
    Database().Sql("delete from tbinitialisatie where upper(dvsectie) in ('KOPPELING ZAAK', 'KOPPELINGDOCNAARDMS')");
    Database().Sql("update tbadm_database_info set databaseversie = '3.1.6'");
    berichten_ = exe_.Path() + "Berichten/";
    std::filesystem::create_directories(berichten_);
    exe_.Module(EigenModuleNaam());
    exe_.SchrijfIni({EigenModuleNaam()}, &Database(), {"MapSaveBericht=" + berichten_});
    houder_ = exe_.Houder();
  }

  static void Instelling(const std::string& sectie, const std::string& item, const std::string& tekst,
                         const std::string& logisch = "T") {
    ZetInstellingTekst(Database(), sectie, item, tekst);
    ZetInstelling(Database(), sectie, item, "d1logic", QuoteSqlText(logisch));
  }

  std::unique_ptr<TVerwerkSynchroneKennisgevingWorker> Worker(TBerichtVerwerkers verwerkers = StandaardBerichtVerwerkers()) {
    auto worker = std::make_unique<TVerwerkSynchroneKennisgevingWorker>(TWorkerOmgeving{houder_.get(), &kKlok, {}},
                                                                        std::move(verwerkers));
    worker->Initialiseer("TVerwerkSynchroneKennisgevingWorker");
    EXPECT_EQ(worker->Status(), wsGeenFout);
    return worker;
  }

  std::string Verwerk(const std::string& verzoek, TProef* proef = nullptr) {
    return Worker(proef ? ProefVerwerkers(*proef) : StandaardBerichtVerwerkers())->Execute(verzoek);
  }

  // The saved message files: name after the time stamp, and content.
  std::map<std::string, std::string> Bestanden() const {
    std::map<std::string, std::string> bestanden;
    for (const auto& entry : std::filesystem::directory_iterator(berichten_)) {
      const std::string naam = entry.path().filename().string();
      bestanden[naam.substr(0, 18) == "20240302140305007_" ? naam.substr(18) : naam] = ReadFile(entry.path().string());
    }
    return bestanden;
  }

  TExeMap exe_;
  std::string berichten_;
  std::unique_ptr<TConfiguratieHouder> houder_;
};

TEST_F(WorkerTest, AnswersForEachResultInZknAndLvoMode) {
  const std::string fout = "<stuf:faultcode>StUF058</stuf:faultcode><stuf:faultstring>Zaak &lt;12&gt; onbekend</stuf:faultstring>";
  const std::string geenFout = "<stuf:faultcode/><stuf:faultstring/>";
  const std::string geenConnectie = "<stuf:bericht>Connectie met het zaaksysteem is mislukt</stuf:bericht>";
  for (const bool lvo : {false, true}) {
    SetUp();
    if (lvo) Instelling("Koppeling Zaak", "Methode", "stuf-lvo 305");
    const struct {
      TVerwerkingsResultaat Resultaat;
      std::string Code;
      std::string ExtraIntern;   // internal message: the case system's fault
      std::string ExtraInkomend;  // notification: no fault fields of its own
    } gevallen[] = {
        {vrOnbekendAntwoord, lvo ? "Fo03" : "Fo02", "", ""},
        {vrFout, lvo ? "Fo03" : "Fo02", fout, geenFout},
        {vrGeaccepteerd, lvo ? "Bv03" : "Bv02", "", ""},
        // Nothing came from the case system: the transport's reason with it.
        {vrGeenAntwoord, lvo ? "Fo03" : "Fo02",
         geenConnectie +
             "<stuf:faultstring>Connectie met het zaaksysteem is mislukt: Zaak &lt;12&gt; onbekend</stuf:faultstring>",
         geenConnectie},
    };
    for (const auto& g : gevallen) {
      SCOPED_TRACE(std::string(lvo ? "LVO " : "ZKN ") + std::to_string(g.Resultaat));
      TProef proef;
      proef.Resultaat = g.Resultaat;
      proef.Foutcode = "StUF058";
      proef.Foutomschrijving = "Zaak <12> onbekend";
      EXPECT_EQ(Verwerk(Intern("A"), &proef), Antwoord(lvo, "ISO-8859-1", g.Code, "", "", g.ExtraIntern));
      EXPECT_EQ(proef.Actie, "NieuweZaak");
      EXPECT_EQ(proef.Lvo, lvo);

      // The notification handler's own fault fields do not reach its answer.
      EXPECT_EQ(Verwerk(kZakLk02, &proef), Antwoord(lvo, "ISO-8859-1", g.Code, kReferentie, "ZS-4711", g.ExtraInkomend));
      EXPECT_EQ(proef.Actie, "VerwerkZakLk02");
    }
  }
}

TEST_F(WorkerTest, RoutingByKind) {
  const struct {
    const char* Naam;
    std::string Verzoek;
    int Aanroepen;
    std::string Actie, Element, Sectie;
  } gevallen[] = {
      {"ZakLk02", kZakLk02, 1, "VerwerkZakLk02", "zakLk02", ""},
      {"EdcLk02",
       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
       "xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\"><s:Body><ZKN:edcLk02/></s:Body></s:Envelope>",
       1, "VerwerkEdcLk02", "edcLk02", ""},
      {"NewCase", Intern("a"), 1, "NieuweZaak", "document", "Koppeling ZAAK"},
      {"ChangedCase", Intern("W"), 1, "WijzigZaak", "document", "Koppeling ZAAK"},
      {"Document", Intern("D"), 1, "AanbiedenDocument", "document", "KoppelingDOCNAARDMS"},
      {"Barcode", Intern("b"), 1, "AanvragenBarcode", "document", "KoppelingDOCNAARDMS"},
      {"OtherActie", Intern("X"), 0, "", "", ""},
      {"ZakLa01", "<s:Envelope><s:Body><zakLa01/></s:Body></s:Envelope>", 0, "", "", ""},
      {"BodyWithoutMessage", "<s:Envelope><s:Body/></s:Envelope>", 0, "", "", ""},
      {"NotXml", "geen xml", 0, "", "", ""},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    TProef proef;
    const std::string antwoord = Verwerk(g.Verzoek, &proef);
    EXPECT_EQ(proef.Aanroepen, g.Aanroepen);
    EXPECT_EQ(proef.Actie, g.Actie);
    EXPECT_EQ(proef.ElementNaam, g.Element);
    EXPECT_EQ(proef.Sectie, g.Sectie);
    if (g.Aanroepen == 0) {
      EXPECT_NE(antwoord.find("<stuf:berichtcode>Fo02</stuf:berichtcode>"), std::string::npos) << antwoord;
    } else if (g.Sectie.empty()) {
      EXPECT_EQ(proef.Verzoek, g.Verzoek);  // the request as received, untrimmed
    }
  }
}

TEST_F(WorkerTest, InputCheck) {
  Instelling("Koppeling Zaak", "Methode", "StUF-LVO 305", "F");  // only a switched-on row counts
  const struct {
    const char* Naam;
    std::string Verzoek;
    std::string Versie;
    TWorkerStatus Status;
    std::vector<std::string> Regels;
  } gevallen[] = {
      {"Blanks", " \r\n\t ", "3.1.6", wsLeegBericht,
       {"Execute", "TestInvoerberichtAlgemeen", "Foute invoer: PcsXmlBericht is leeg"}},
      {"VersionBelow310", Intern("A"), "3.0.9", wsDatabaseVersie,
       {"Execute", "TestInvoerberichtAlgemeen",
        "Databaseversie '3.0.9' is lager dan 3.1.0: het bericht wordt niet verwerkt"}},
      {"UnknownRequest", "<a/>", "3.1.0", wsGeenFout,
       {"Execute", "TestInvoerberichtAlgemeen",
        "Onbekend bericht: geen element gelezen (geen SOAP Body en geen element document)"}},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    Database().Sql("update tbadm_database_info set databaseversie = '" + g.Versie + "'");
    TProef proef;
    auto worker = Worker(ProefVerwerkers(proef));
    const std::size_t mark = TTestLog::Get().Markeer();
    EXPECT_EQ(worker->Execute(g.Verzoek), Antwoord(false, "ISO-8859-1", "Fo02", "", "", "<stuf:faultcode/><stuf:faultstring/>"));
    EXPECT_EQ(worker->Status(), g.Status);
    EXPECT_EQ(proef.Aanroepen, 0);
    std::vector<std::string> verwacht;
    for (const std::string& regel : g.Regels) verwacht.push_back("TVerwerkSynchroneKennisgevingWorker - " + regel);
    EXPECT_EQ(TTestLog::Get().Regels(mark, "TVerwerkSynchroneKennisgevingWorker"), verwacht);
  }

  // In StUF-LVO mode an empty request gets a Fo03.
  Database().Sql("update tbinitialisatie set d1logic = 'T' where upper(dvitem) = 'METHODE'");
  EXPECT_NE(Verwerk("").find("<stuf:Fo03><stuf:stuurgegevens><stuf:berichtcode>Fo03</stuf:berichtcode>"),
            std::string::npos);
}

TEST_F(WorkerTest, VersionFlagsOfTheDataModuleFollowTheDatabase) {
  const struct {
    const char* Versie;
    bool Vanaf314, Vanaf316;
    const char* Letter13;
  } gevallen[] = {{"3.1.3", false, false, "F"}, {"3.1.4", true, false, "F"}, {"3.1.6", true, true, "V"}};
  for (const auto& g : gevallen) {
    Database().Sql(std::string("update tbadm_database_info set databaseversie = '") + g.Versie + "'");
    auto worker = Worker();
    ASSERT_TRUE(worker->TestInvoerberichtAlgemeen("<a/>"));
    EXPECT_EQ(worker->DataModule()->DbVanaf314, g.Vanaf314) << g.Versie;
    EXPECT_EQ(worker->DataModule()->DbVanaf316, g.Vanaf316) << g.Versie;
    EXPECT_EQ(worker->Context().Versie.Versie, g.Versie);
    EXPECT_EQ(worker->Context().ToepOp.ModuleNaarLetter(13), g.Letter13);
  }
}

TEST_F(WorkerTest, WithoutAConfigurationEveryRequestGetsAFo02WithoutTheDatabase) {
  TExeMap leeg;
  const auto houder = leeg.Houder();
  const std::string fo02 = Antwoord(false, "ISO-8859-1", "Fo02", "", "", "<stuf:faultcode/><stuf:faultstring/>");
  for (const std::string& verzoek : {std::string(), kZakLk02}) {
    TProef proef;
    TVerwerkSynchroneKennisgevingWorker worker(TWorkerOmgeving{houder.get(), &kKlok, {}}, ProefVerwerkers(proef));
    worker.Initialiseer("TVerwerkSynchroneKennisgevingWorker");
    EXPECT_EQ(worker.DataModule(), nullptr);
    EXPECT_EQ(worker.Execute(verzoek), fo02);
    EXPECT_EQ(proef.Aanroepen, 0);
  }

  // The connection is refused: Fo02 in "ISO-8859-1" whatever the settings say.
  Instelling("Koppeling ZAAK", "Charset", "UTF-8");
  TExeMap zonderDatabase;
  zonderDatabase.Module(EigenModuleNaam());
  zonderDatabase.SchrijfIni({EigenModuleNaam()}, nullptr);
  const auto houder2 = zonderDatabase.Houder();
  TVerwerkSynchroneKennisgevingWorker worker(TWorkerOmgeving{houder2.get(), &kKlok, {}});
  worker.Initialiseer("TVerwerkSynchroneKennisgevingWorker");
  EXPECT_EQ(worker.Status(), wsConnectie);
  EXPECT_EQ(worker.Execute(kZakLk02), fo02);

  // A worker as the service makes it, with the process's configuration (no
  // TAVA.INI beside this program).
  TVerwerkSynchroneKennisgevingWorker standaard;
  standaard.Initialiseer("TVerwerkSynchroneKennisgevingWorker");
  const std::string antwoord = standaard.Execute(kZakLk02);
  EXPECT_EQ(antwoord.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<soapenv:Envelope ", 0), 0u);
  EXPECT_NE(antwoord.find("<stuf:berichtcode>Fo02</stuf:berichtcode>"), std::string::npos);
}

TEST_F(WorkerTest, CharsetOfTheAnswer) {
  Instelling("Koppeling ZAAK", "Charset", "UTF-8");
  Instelling("KoppelingDOCNAARDMS", "Charset", "windows-1252");
  TProef proef;
  proef.Resultaat = vrFout;
  proef.Foutomschrijving = "caf\xE9";
  const std::string utf8 = Verwerk(Intern("A"), &proef);
  EXPECT_EQ(utf8, Antwoord(false, "UTF-8", "Fo02", "", "",
                           "<stuf:faultcode/><stuf:faultstring>caf\xC3\xA9</stuf:faultstring>"));
  EXPECT_EQ(proef.Charset, "UTF-8");
  for (const char* actie : {"D", "B"}) {
    EXPECT_EQ(Verwerk(Intern(actie), &proef),
              Antwoord(false, "windows-1252", "Fo02", "", "", "<stuf:faultcode/><stuf:faultstring>caf\xE9</stuf:faultstring>"));
    EXPECT_EQ(proef.Charset, "windows-1252");
  }
  EXPECT_EQ(Verwerk(kZakLk02, &proef).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", 0), 0u);
  EXPECT_EQ(Verwerk("<x/>", &proef).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", 0), 0u);
}

TEST_F(WorkerTest, MessageFilesOfARequest) {
  const std::string fo02 = Antwoord(false, "ISO-8859-1", "Fo02", "", "", "<stuf:faultcode/><stuf:faultstring/>");
  const std::string utf8Verzoek = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                                  kZakLk02.substr(0, kZakLk02.find("caf\xE9")) + "caf\xC3\xA9" +
                                  kZakLk02.substr(kZakLk02.find("caf\xE9") + 4);
  const std::string zakAntwoord =
      Antwoord(false, "ISO-8859-1", "Fo02", kReferentie, "ZS-4711", "<stuf:faultcode/><stuf:faultstring/>");

  // Saving off: nothing is saved.
  Verwerk(kZakLk02);
  Verwerk(Intern("D"));
  Verwerk(" <onbekend/> ");
  EXPECT_TRUE(Bestanden().empty());

  // "Koppeling Zaak" on: the notification and its answer, and an unknown
  // request as received, but not the answer to it.
  Instelling("KOPPELING ZAAK", "SaveBericht", "", "t");
  EXPECT_EQ(Verwerk(utf8Verzoek), zakAntwoord);
  EXPECT_EQ(Verwerk(" <onbekend/>\r\n"), fo02);
  EXPECT_EQ(Verwerk("<s:Envelope><s:Body><zakLa01/></s:Body></s:Envelope>"), fo02);
  EXPECT_EQ(Bestanden(), (std::map<std::string, std::string>{
                             {"Bericht_Van_Zaak_Naar_Tava.xml", utf8Verzoek + "\r\n"},
                             {"Bericht_Van_Tava_Naar_Zaak.xml", zakAntwoord + "\r\n"},
                             {"Bericht_Van_Onbekend_Naar_Tava.xml", " <onbekend/>\r\n\r\n"},
                             {"Bericht_Van_Onbekend_Naar_Tava_1.xml",
                              "<s:Envelope><s:Body><zakLa01/></s:Body></s:Envelope>\r\n"},
                         }));

  // An internal message follows the setting of its own section.
  std::filesystem::remove_all(berichten_);
  std::filesystem::create_directories(berichten_);
  Database().Sql("delete from tbinitialisatie where upper(dvitem) = 'SAVEBERICHT'");
  Instelling("KoppelingDOCNAARDMS", "SaveBericht", "", "T");
  EXPECT_EQ(Verwerk(Intern("A")), fo02);
  EXPECT_TRUE(Bestanden().empty());
  EXPECT_EQ(Verwerk(Intern("D")), fo02);
  EXPECT_EQ(Bestanden(), (std::map<std::string, std::string>{
                             {"Bericht_Van_Lumo_Naar_Tava.xml",
                              "<document><actie>D</actie><module>W</module><sleutel>12</sleutel></document>\r\n"},
                             {"Bericht_Van_Tava_Naar_Lumo.xml", fo02 + "\r\n"},
                         }));
}

TEST_F(WorkerTest, AnUnreadableNotificationIsAFaultThatKeepsItsReferenceNumbers) {
  // No ontvanger: the notification cannot be read.
  EXPECT_EQ(Verwerk(kZakLk02), Antwoord(false, "ISO-8859-1", "Fo02", kReferentie, "ZS-4711",
                                        "<stuf:faultcode/><stuf:faultstring/>"));
}

TEST_F(WorkerTest, EverySetUpRecordsTheVersion) {
  Database().Sql("delete from tbinitialisatie where upper(dvitem) = 'VERSIENUMMER'");
  Verwerk("<a/>");
  Verwerk("<a/>");
  const TDbResult r = Database().Sql(
      "select dvsectie, dvitem, dvinfo from tbinitialisatie where upper(dvitem) = 'VERSIENUMMER'");
  ASSERT_EQ(r.Rows.size(), 1u);
  EXPECT_EQ(r.Rows[0][0].Text, "Koppeling ZAAK");
  EXPECT_EQ(r.Rows[0][1].Text, "Versienummer");
  EXPECT_EQ(r.Rows[0][2].Text, "14:03:05");
}

}  // namespace
