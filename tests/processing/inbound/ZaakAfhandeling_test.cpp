// The handling of a zakLk02 against the test cluster: classification by case
// type, the short-identification and version exits, known cases by internal,
// DMS and short code with their codes kept in step (a code write that the
// database refuses is a fault), cases found by their own,
// OLO or AIM kenmerk, the hand-over of new cases, the busy marker, and the one
// transaction of a notification.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Configuratie.h"
#include "DataFuncties.h"
#include "DataModule.h"
#include "GelezenMelding.h"
#include "RequestContext.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "inbound/ZaakSysteemNaarLumo.h"
#include "messages/Meldingen.h"

namespace {

const std::string kLang = "0123456789012345678901234567890123456789";  // 40 characters

// A notification whose creation step is given by the test.
class TProefMelding : public TObjZaakSysteemNaarLumo {
 public:
  using TObjZaakSysteemNaarLumo::TObjZaakSysteemNaarLumo;
  std::function<TVerwerkingsResultaat(TProefMelding&)> Maak;
  std::string Gemaakt;
  TVerwerkingsResultaat MaakVergunning() override {
    Gemaakt = "vergunning";
    return Maak ? Maak(*this) : TObjZaakSysteemNaarLumo::MaakVergunning();
  }
  TVerwerkingsResultaat MaakKlacht() override {
    Gemaakt = "klacht";
    return Maak ? Maak(*this) : TObjZaakSysteemNaarLumo::MaakKlacht();
  }
};

class ZaakAfhandelingTest : public TDatabaseSuite<ZaakAfhandelingTest> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    Database().Sql(
        "insert into tbinitialisatie (dvsectie, dvitem, dvstring, dfnumber2) values "
        "('Koppeling ZAAK', 'ZaakTypeInspectietraject', 'ZT-INS', null),"
        "('Koppeling ZAAK', 'ZaakTypeHandhaving', 'zt-hh', null),"
        "('Koppeling ZAAK', 'ZaakTypeKlacht', 'ZT-KL', null),"
        "('Koppeling ZAAK', 'Onbekende vergunning', null, 900)");
    Database().Sql(
        "insert into tbsoortomgverg (dnkey, dvomschrijving, dvdmszaaktypecode) values "
        "(10, 'regulier', 'ZT-OMV-REG'), (11, 'dubbel a', 'ZT-DUBBEL'), (12, 'dubbel b', 'zt-dubbel'),"
        "(900, 'onbekend', null)");
    // A kind stored with an empty type code.
    Database().Sql("insert into tbsoortmilverg (dnkey, dvdmszaaktypecode) values (20, 'ZT-MIL'), (22, '')");
    Database().Sql("insert into tbsoortovverg (dnkey, dvcode, dvdmszaaktypecode) values (30, 'APV', 'ZT-APV')");
    // A database whose view gives a module letter in lower case.
    Database().Sql("alter view vwdmszaaktypecodes rename to vwdmszaaktypecodes_basis");
    Database().Sql(
        "create view vwdmszaaktypecodes as select * from vwdmszaaktypecodes_basis "
        "union all select 21, null, 'e', 'ZT-MIL-KLEIN'");
  }

  void SetUp() override {
    dm_ = VerbondenDataModule(Database());
    auto configuratie = std::make_shared<TtpvConfiguratie>();
    configuratie->MapOloZaakBenBezig = bezig_.Path();
    configuratie_ = configuratie;
  }

  TVerwerkingsResultaat Verwerk(const TZakLk02& bericht, bool vanaf314 = true,
                                std::function<TVerwerkingsResultaat(TProefMelding&)> maak = nullptr) {
    const std::string xml = bericht.Xml();
    TGelezenMelding melding(xml);
    TRequestContext context;
    TProefMelding zaak(context, configuratie_);
    zaak.Wachten.Maximaal = std::chrono::milliseconds(200);
    zaak.Maak = std::move(maak);
    dm_->DbVanaf314 = vanaf314;
    zaak.Initialiseer(*dm_, melding.Element(), xml);
    const TVerwerkingsResultaat resultaat = zaak.VerwerkZakLk02();
    tekst_ = zaak.ResultaatTekst();
    soort_ = zaak.ZaakSoort();
    gemaakt_ = zaak.Gemaakt;
    module_ = context.ToepOp.Module;
    EXPECT_EQ(context.ProcesVerwerking, nullptr);
    EXPECT_FALSE(std::filesystem::exists(bezig_.Path() + "BezigMetZaak.txt"));
    return resultaat;
  }

  static TRijen Waarden(const std::string& sql) { return Database().Waarden(sql); }
  static TZakLk02 Bericht(const std::string& id, const std::string& zaaktype = "ZT-OMV-REG") {
    TZakLk02 bericht;
    bericht.Identificatie = id;
    bericht.Zaaktype = zaaktype;
    return bericht;
  }

  TempFolder bezig_;
  std::shared_ptr<const TtpvConfiguratie> configuratie_;
  std::unique_ptr<TFrmDataModule> dm_;
  std::string tekst_, gemaakt_;
  int soort_ = 0, module_ = 0;
};

TEST_F(ZaakAfhandelingTest, CaseTypesGiveTheirKindAndModule) {
  const struct {
    const char* zaaktype;
    int soort, module;
    const char* gemaakt;
  } gevallen[] = {
      {"ZT-OMV-REG", zsOmgevingsvergunning, 14, "vergunning"}, {"zt-mil", zsMilieuvergunning, 7, "vergunning"},
      {"ZT-APV", zsOverigeVergunning, 2, "vergunning"},        {"ZT-KL", zsKlacht, 14, "klacht"},
      {"ZT-MIL-KLEIN", zsMilieuvergunning, 7, "vergunning"},
      {"ZT-DUBBEL", zsOmgevingsvergunning, 14, "vergunning"},  {"ONBEKEND", zsOmgevingsvergunning, 14, "vergunning"},
      // An empty case type code is no inspection although that setting is
      // empty for complaints and enforcement alike, nor the kind stored
      // with an empty type code.
      {"", zsOmgevingsvergunning, 14, "vergunning"},
      // A long identification of an inspection or enforcement case that is
      // not in the database creates nothing.
      {"ZT-INS", zsInspectietraject, 14, ""},                  {"ZT-HH", zsHandhaving, 3, ""},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.zaaktype);
    const TVerwerkingsResultaat resultaat = Verwerk(Bericht(kLang.substr(0, 39) + "A", g.zaaktype));
    EXPECT_EQ(soort_, g.soort);
    EXPECT_EQ(module_, g.module);
    EXPECT_EQ(gemaakt_, g.gemaakt);
    EXPECT_EQ(resultaat, *g.gemaakt ? vrFout : vrGeaccepteerd);
  }
  // A new case goes to its creation, which here finds no location.
  Verwerk(Bericht("KORT-1"));
  EXPECT_EQ(tekst_, "Zaak in Lumo met identificatie 'KORT-1', perceeladres niet gevonden ");
  Verwerk(Bericht("KORT-1", "ZT-KL"));
  EXPECT_EQ(tekst_, "Klacht in Lumo met identificatie 'KORT-1', inrichting niet gevonden ");
}

TEST_F(ZaakAfhandelingTest, ShortInspectionIdsAndOldDatabasesStopEarly) {
  EXPECT_EQ(Verwerk(Bericht("INS-KORT", "ZT-INS")), vrGeaccepteerd);
  EXPECT_EQ(Verwerk(Bericht("HH-KORT", "ZT-HH")), vrGeaccepteerd);
  EXPECT_EQ(gemaakt_, "");
  // A long identification needs database version 3.1.4.
  EXPECT_EQ(Verwerk(Bericht(kLang), false), vrFout);
  EXPECT_EQ(gemaakt_, "");
  EXPECT_EQ(tekst_, "Zaak met identificatie '" + kLang +
                        "' van 40 tekens: de database is ouder dan versie 3.1.4 en heeft geen interne zaakcode");
}

TEST_F(ZaakAfhandelingTest, AKnownCaseKeepsItsCodesInStep) {
  const std::string id = kLang.substr(0, 38) + "KN";
  auto zaak = [&](const std::string& waarden) {
    Database().Sql("delete from tbomgvergunning where dvintzaakcode = '" + id + "' or dvdmszaakcode like 'KN-%'");
    return Database().Sleutel(
        "insert into tbomgvergunning (dvintzaakcode, dvdmszaakcode, dvlvoaanvraagnr) values (" + waarden + ")");
  };
  auto codes = [&](int key) {
    return Waarden("select dvintzaakcode, dvdmszaakcode, dvlvoaanvraagnr from tbomgvergunning where dnkey = " +
                   std::to_string(key));
  };
  TZakLk02 bericht = Bericht(id);
  bericht.Kenmerken = {{"CASESYS", "KN-1"}, {"OLO", "OLO-77"}};

  // Found by internal code without a DMS code: both codes and the OLO number.
  int key = zaak("'" + id + "', null, null");
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(key), id + "|KN-1|OLO-77|");
  // An empty OLO number is no OLO number.
  key = zaak("'" + id + "', '', ''");
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(key), id + "|KN-1|OLO-77|");
  // The same DMS code in another case: nothing is written.
  key = zaak("'" + id + "', 'kn-1', 'ANDER'");
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(key), id + "|kn-1|ANDER|");
  // Without a case-system kenmerk the DMS column takes the identification.
  bericht.Kenmerken = {};
  key = zaak("'" + id + "', '', null");
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(key), id + "|" + id + "|<null>|");
  // Two rows with the internal code: known, nothing written.
  zaak("'" + id + "', null, null");
  Database().Sleutel("insert into tbomgvergunning (dvintzaakcode) values ('" + id + "')");
  bericht.Kenmerken = {{"CASESYS", "KN-2"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Waarden("select count(*) from tbomgvergunning where dvdmszaakcode is not null and dvintzaakcode = '" + id + "'"),
      "0|");
  // Found by DMS code: an empty internal code is filled, a filled one kept.
  key = zaak("null, 'KN-3', null");
  bericht.Kenmerken = {{"CASESYS", "KN-3"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(key), id + "|KN-3|<null>|");
  key = zaak("'ANDERE-CODE', 'KN-3', null");
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(key), "ANDERE-CODE|KN-3|<null>|");
  // A stored OLO number is kept when the DMS code is written.
  bericht.Kenmerken = {{"CASESYS", "KN-4"}, {"OLO", "OLO-77"}};
  key = zaak("'" + id + "', null, 'ANDER'");
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(key), id + "|KN-4|ANDER|");
  // Without a case-system kenmerk a stored DMS code is kept.
  bericht.Kenmerken = {};
  key = zaak("'" + id + "', 'KN-5', null");
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(key), id + "|KN-5|<null>|");
  // A case known by its internal code whose DMS code is another case's, with
  // kenmerken that name two more cases: only its own row is written.
  key = zaak("'" + id + "', null, null");
  const int dmsZaak = Database().Sleutel("insert into tbomgvergunning (dvdmszaakcode) values ('KN-6')");
  const int eigenZaak = Database().Sleutel("insert into tbomgvergunning (dvzaakcode) values ('KN-EIGEN')");
  const int oloZaak = Database().Sleutel("insert into tbomgvergunning (dvlvoaanvraagnr) values ('OLO-KN')");
  bericht.Kenmerken = {{"CASESYS", "KN-6"}, {"LUMOKOP", "x_" + std::to_string(eigenZaak) + "_W"}, {"OLO", "OLO-KN"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(key), id + "|KN-6|OLO-KN|");
  EXPECT_PRED_FORMAT2(GelijkeRijen, codes(dmsZaak) + codes(eigenZaak) + codes(oloZaak),
                      "<null>|KN-6|<null>|<null>|<null>|<null>|<null>|<null>|OLO-KN|");
  EXPECT_EQ(gemaakt_, "");
}

TEST_F(ZaakAfhandelingTest, AShortIdentificationIsKnownByItsDmsCodeInTheTableOfItsKind) {
  Database().Sleutel("insert into tbomgvergunning (dvdmszaakcode) values ('O''K-1')");
  Database().Sleutel("insert into tbklachten (dvdmszaakcode) values ('KL-1')");
  EXPECT_EQ(Verwerk(Bericht("O'K-1")), vrGeaccepteerd);
  EXPECT_EQ(Verwerk(Bericht("KL-1", "ZT-KL")), vrGeaccepteerd);
  EXPECT_EQ(gemaakt_, "");
  // A complaint is not known by a permit's code.
  EXPECT_EQ(Verwerk(Bericht("O'K-1", "ZT-KL")), vrFout);
  EXPECT_EQ(gemaakt_, "klacht");
  // An empty identification is neither the empty DMS code of some case nor
  // a new case: it is refused before both.
  Database().Sleutel("insert into tbomgvergunning (dvdmszaakcode) values ('')");
  EXPECT_EQ(Verwerk(Bericht("")), vrFout);
  EXPECT_EQ(gemaakt_, "");
}

TEST_F(ZaakAfhandelingTest, OwnKenmerkFindsTheCaseOnlyInTheTableOfItsKind) {
  const int vergunning = Database().Sleutel("insert into tbomgvergunning (dvzaakcode) values ('EIGEN')");
  const int klacht = Database().Sleutel("insert into tbklachten (dvdmszaakcode) values (null)");
  const int milieu = Database().Sleutel("insert into tbmilvergunningen (dvvergnummer) values ('EIGEN')");
  const std::string v = std::to_string(vergunning), k = std::to_string(klacht), m = std::to_string(milieu);
  const struct {
    const char* naam;
    std::string kenmerk, zaaktype;
    bool gevonden;
    std::string controle, verwacht;
  } gevallen[] = {
      {"permit, letter w", "LUMOKOP_" + v + "_w", "ZT-OMV-REG", true,
       "select dvdmszaakcode from tbomgvergunning where dnkey = " + v, "EK-1|"},
      {"environmental permit, letter M", "x_" + m + "_M", "ZT-OMV-REG", true,
       "select dvdmscode from tbmilvergunningen where dnkey = " + m, "EK-2|"},
      {"complaint, letter K", "x_" + k + "_K", "ZT-KL", true, "select dvdmszaakcode from tbklachten where dnkey = " + k,
       "EK-3|"},
      // A complaint never takes a permit's key, nor a permit a complaint's.
      {"complaint, letter W", "x_" + v + "_W", "ZT-KL", false,
       "select dvdmszaakcode from tbomgvergunning where dnkey = " + v, "EK-1|"},
      {"permit, letter K", "x_" + k + "_K", "ZT-OMV-REG", false,
       "select dvdmszaakcode from tbklachten where dnkey = " + k, "EK-3|"},
      {"unknown letter", "x_" + v + "_E", "ZT-OMV-REG", false, "", ""},
      {"one underscore", v + "_W", "ZT-OMV-REG", false, "", ""},
      {"key no number", "x_1 or 1=1_W", "ZT-OMV-REG", false, "", ""},
      {"key of no row", "x_999999_W", "ZT-OMV-REG", false, "", ""},
  };
  int n = 0;
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.naam);
    TZakLk02 bericht = Bericht("EK-" + std::to_string(++n), g.zaaktype);
    bericht.Kenmerken = {{"LUMOKOP", g.kenmerk}};
    EXPECT_EQ(Verwerk(bericht), g.gevonden ? vrGeaccepteerd : vrFout);
    EXPECT_EQ(tekst_, g.gevonden                 ? "Zaak in Lumo gevuld met dmscode " + bericht.Identificatie
                      : g.zaaktype == "ZT-KL" ? "Klacht in Lumo met identificatie '" + bericht.Identificatie +
                                                    "', inrichting niet gevonden "
                                              : "Zaak in Lumo met identificatie '" + bericht.Identificatie +
                                                    "', perceeladres niet gevonden ");
    if (!g.controle.empty()) {
      EXPECT_PRED_FORMAT2(GelijkeRijen, Waarden(g.controle), g.verwacht);
    }
  }
}

TEST_F(ZaakAfhandelingTest, OloAndAimNumbersFindPermitsAndALongIdWritesBothCodes) {
  const int oud = Database().Sleutel("insert into tbomgvergunning (dvlvoaanvraagnr) values ('olo-5')");
  const int nieuw = Database().Sleutel("insert into tbomgvergunning (dvlvoaanvraagnr) values ('OLO-5')");
  const int milieu = Database().Sleutel("insert into tbmilvergunningen (dvolonummer) values ('OLO-5')");
  const int aim = Database().Sleutel("insert into tbmilvergunningen (dvolonummer) values ('AIM-9')");
  TZakLk02 bericht = Bericht(kLang.substr(0, 38) + "OL");
  bericht.Kenmerken = {{"OLO", "OLO-5"}, {"CASESYS", "ZS-OLO"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_EQ(module_, 14);
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Waarden("select dnkey, dvintzaakcode, dvdmszaakcode from tbomgvergunning where dnkey in (" + std::to_string(oud) +
              ", " + std::to_string(nieuw) + ") order by dnkey"),
      std::to_string(oud) + "|<null>|<null>|" + std::to_string(nieuw) + "|" + bericht.Identificatie + "|ZS-OLO|");
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarden("select dvdmscode from tbmilvergunningen where dnkey = " + std::to_string(milieu)),
                      "<null>|");
  // The own kenmerk goes before the OLO kenmerk, wherever it stands.
  const int eigen = Database().Sleutel("insert into tbomgvergunning (dvzaakcode) values ('EIGEN-OLO')");
  bericht = Bericht("EIGEN-KORT");
  bericht.Kenmerken = {{"OLO", "OLO-5"}, {"LUMOKOP", "x_" + std::to_string(eigen) + "_W"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarden("select dnkey, dvdmszaakcode from tbomgvergunning where dnkey in (" +
                              std::to_string(nieuw) + ", " + std::to_string(eigen) + ") order by dnkey"),
                      std::to_string(nieuw) + "|ZS-OLO|" + std::to_string(eigen) + "|EIGEN-KORT|");

  bericht = Bericht("AIM-KORT");
  bericht.Kenmerken = {{"AIM", "aim-9"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_EQ(module_, 7);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarden("select dvdmscode from tbmilvergunningen where dnkey = " + std::to_string(aim)),
                      "AIM-KORT|");

  // An OLO or AIM kenmerk without text finds no case stored without number.
  const int zonder = Database().Sleutel("insert into tbomgvergunning (dvlvoaanvraagnr) values ('')");
  const int zonderMilieu = Database().Sleutel("insert into tbmilvergunningen (dvolonummer) values ('')");
  for (const char* bron : {"OLO", "AIM"}) {
    SCOPED_TRACE(bron);
    bericht = Bericht(std::string("LEEG-") + bron);
    bericht.Kenmerken = {{bron, ""}};
    EXPECT_EQ(Verwerk(bericht), vrFout);
    EXPECT_EQ(gemaakt_, "vergunning");
  }
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarden("select dvdmszaakcode from tbomgvergunning where dnkey = " + std::to_string(zonder)),
                      "<null>|");
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarden("select dvdmscode from tbmilvergunningen where dnkey = " + std::to_string(zonderMilieu)),
                      "<null>|");

  // Complaints are not looked up by OLO or AIM number.
  bericht = Bericht("KL-OLO", "ZT-KL");
  bericht.Kenmerken = {{"OLO", "OLO-5"}};
  EXPECT_EQ(Verwerk(bericht), vrFout);
  EXPECT_EQ(gemaakt_, "klacht");
}

TEST_F(ZaakAfhandelingTest, TheNotificationIsOneTransaction) {
  auto telling = [] { return Waarden("select count(*) from tbomgvergunning where dvzaakcode = 'TX'"); };
  auto schrijf = [](TVerwerkingsResultaat resultaat) {
    return [resultaat](TProefMelding& zaak) {
      // A failing statement that the caller swallows does not end the
      // transaction: the statements after it still count.
      EXPECT_FALSE(zaak.DataModule()->VoerSqlUit("update tbomgvergunning set dnkey = 'x'"));
      EXPECT_TRUE(zaak.DataModule()->VoerSqlUit("insert into tbomgvergunning (dvzaakcode) values ('TX')"));
      if (resultaat == vrGeenAntwoord) throw std::runtime_error("verbinding weg");
      return resultaat;
    };
  };
  EXPECT_EQ(Verwerk(Bericht("TX-1"), true, schrijf(vrFout)), vrFout);
  EXPECT_PRED_FORMAT2(GelijkeRijen, telling(), "0|");
  EXPECT_THROW(Verwerk(Bericht("TX-2"), true, schrijf(vrGeenAntwoord)), std::runtime_error);
  EXPECT_PRED_FORMAT2(GelijkeRijen, telling(), "0|");
  EXPECT_EQ(Verwerk(Bericht("TX-3"), true, schrijf(vrGeaccepteerd)), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, telling(), "1|");
  // The data module is usable again after each of them.
  EXPECT_FALSE(dm_->Session().InTransactie());
  EXPECT_TRUE(dm_->RecordBestaat("select 1"));
}

TEST_F(ZaakAfhandelingTest, ACodeWriteTheDatabaseRefusesIsAFaultAndLeavesTheRowAsItWas) {
  Database().Sql("create function weiger_zaakcodes() returns trigger language plpgsql as "
                 "$$ begin raise exception 'zaakcodes geweigerd'; end $$");
  // Rows marked WEIGER refuse every change; WEIGER-OLO refuses its OLO number.
  Database().Sql("create trigger weiger_zaakcodes before update on tbomgvergunning for each row when "
                 "(old.dvzaakcode = 'WEIGER' or (old.dvzaakcode = 'WEIGER-OLO' and "
                 "new.dvlvoaanvraagnr is distinct from old.dvlvoaanvraagnr)) execute function weiger_zaakcodes()");
  const std::string lang = kLang.substr(0, 37);
  const struct {
    const char* naam;
    std::string rij;  // dvzaakcode, dvintzaakcode, dvdmszaakcode
    std::string id;
    std::vector<std::pair<std::string, std::string>> kenmerken;
    bool eigenKenmerk;  // an own kenmerk naming the row
  } gevallen[] = {
      {"known by internal code: its DMS code", "'WEIGER', '" + lang + "RF1', null", lang + "RF1",
       {{"CASESYS", "RF-1"}}, false},
      {"known by DMS code: its internal code", "'WEIGER', null, 'RF-2'", lang + "RF2", {{"CASESYS", "RF-2"}}, false},
      {"known by internal code: its OLO number after the DMS code", "'WEIGER-OLO', '" + lang + "RF3', null",
       lang + "RF3", {{"CASESYS", "RF-3"}, {"OLO", "OLO-RF"}}, false},
      {"own kenmerk, long identification", "'WEIGER', null, null", lang + "RF4", {}, true},
      {"own kenmerk, short identification", "'WEIGER', null, null", "RF-5", {}, true},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.naam);
    const std::string key = std::to_string(Database().Sleutel(
        "insert into tbomgvergunning (dvzaakcode, dvintzaakcode, dvdmszaakcode) values (" + g.rij + ")"));
    const std::string codes =
        "select dvintzaakcode, dvdmszaakcode, dvlvoaanvraagnr from tbomgvergunning where dnkey = " + key;
    const std::string voor = Waarden(codes).Tekst;
    TZakLk02 bericht = Bericht(g.id);
    bericht.Kenmerken = g.kenmerken;
    if (g.eigenKenmerk) bericht.Kenmerken.push_back({"LUMOKOP", "x_" + key + "_W"});
    EXPECT_EQ(Verwerk(bericht), vrFout);
    EXPECT_EQ(
        tekst_.rfind("Zaak in Lumo met identificatie '" + g.id + "', bijwerken zaakcodes is mislukt: ERROR:", 0), 0u)
        << tekst_;
    EXPECT_NE(tekst_.find("zaakcodes geweigerd"), std::string::npos) << tekst_;
    EXPECT_EQ(tekst_.find('\n'), std::string::npos) << tekst_;
    EXPECT_PRED_FORMAT2(GelijkeRijen, Waarden(codes), voor);
    EXPECT_EQ(gemaakt_, "");
  }
  Database().Sql("drop trigger weiger_zaakcodes on tbomgvergunning");
}

TEST_F(ZaakAfhandelingTest, TheDatabaseGoingAwayMidNotificationLeavesNothingAndIsAFault) {
  const TVerwerkingsResultaat resultaat = Verwerk(Bericht("WEG-1"), true, [](TProefMelding& zaak) {
    TFrmDataModule& dm = *zaak.DataModule();
    EXPECT_TRUE(dm.VoerSqlUit("insert into tbomgvergunning (dvzaakcode) values ('WEG')"));
    const std::string pid = GeefStringUitSql(dm.QryTemp, "select pg_backend_pid()", "");
    Database().Sql("select pg_terminate_backend(" + pid + ")");
    return vrGeaccepteerd;
  });
  EXPECT_EQ(resultaat, vrFout);
  EXPECT_EQ(tekst_.rfind("Opslaan in de database mislukt: ", 0), 0u) << tekst_;
  EXPECT_PRED_FORMAT2(GelijkeRijen, Waarden("select count(*) from tbomgvergunning where dvzaakcode = 'WEG'"), "0|");
}

TEST_F(ZaakAfhandelingTest, TheBusyMarkerIsHeldWhileTheCaseIsStoredAndWaitsForTheOtherProcess) {
  bool gezien = false;
  Verwerk(Bericht("BZ-1"), true, [&](TProefMelding&) {
    gezien = std::filesystem::exists(bezig_.Path() + "BezigMetZaak.txt");
    return vrGeaccepteerd;
  });
  EXPECT_TRUE(gezien);
  // A notification that cannot be read takes no marker.
  TZakLk02 zonderOntvanger = Bericht("BZ-2");
  zonderOntvanger.Ontvanger = "";
  gezien = false;
  EXPECT_EQ(Verwerk(zonderOntvanger, true, [&](TProefMelding&) {
              gezien = true;
              return vrGeaccepteerd;
            }),
            vrFout);
  EXPECT_FALSE(gezien);
  // The other process's marker held longer than the wait: the storing goes on
  // after it.
  std::ofstream(bezig_.Path() + "BezigMetOlo.txt").close();
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(Verwerk(Bericht("BZ-3"), true, [](TProefMelding&) { return vrGeaccepteerd; }), vrGeaccepteerd);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(200));
  std::filesystem::remove(bezig_.Path() + "BezigMetOlo.txt");
}

TEST_F(ZaakAfhandelingTest, HostileTextsAreStoredAsTheyAre) {
  const std::string id = "Q'; drop table tbomgvergunning; --";
  const int key = Database().Sleutel("insert into tbomgvergunning (dvzaakcode) values ('HOSTIEL')");
  TZakLk02 bericht = Bericht(id, "x' or '1'='1");
  bericht.Kenmerken = {{"LUMOKOP", "a_" + std::to_string(key) + "_W"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarden("select dvdmszaakcode from tbomgvergunning where dnkey = " + std::to_string(key)),
                      id + "|");
  EXPECT_EQ(tekst_, "Zaak in Lumo gevuld met dmscode " + id);
}

}  // namespace
