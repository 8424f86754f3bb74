// New cases of the case system against the test cluster, loaded with the
// demonstration settings: the sample notifications of samples/ make a whole
// permit of each kind and a complaint (rows column by column, steps with
// their deadlines, checklist, free fields, folders on disk), the failure
// branches answer with their texts and leave nothing behind, and two
// concurrent numberings of one kind never share a number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "Configuratie.h"
#include "DataModule.h"
#include "GelezenMelding.h"
#include "Instellingen.h"
#include "RequestContext.h"
#include "TempFolder.h"
#include "DemoInstellingen.h"
#include "TestDatabase.h"
#include "ZaakMappen.h"
#include "inbound/Vergunning.h"
#include "inbound/ZaakSysteemNaarLumo.h"

namespace {

// The tests replace literal pieces of these samples, such as dorpsstraat or the startdatum
// 20240305, so the wording of a sample is part of what they rely on.
std::string Voorbeeld(const std::string& naam) { return LeesBronBestand("samples/" + naam + ".xml"); }

// The initiator of a sample as a company, or as a person.
const std::string kBedrijf =
    "<ZKN:heeftAlsInitiator><ZKN:gerelateerde><ZKN:nietNatuurlijkPersoon StUF:entiteittype=\"NNP\">"
    "<BG:inn.nnpId>345678901</BG:inn.nnpId><BG:statutaireNaam>Initiatief B.V.</BG:statutaireNaam>"
    "<BG:bezoekadres><BG:wpl.woonplaatsNaam>Havenstad</BG:wpl.woonplaatsNaam></BG:bezoekadres>"
    "</ZKN:nietNatuurlijkPersoon></ZKN:gerelateerde></ZKN:heeftAlsInitiator>";
// The gender is a lower-case v on purpose of comparison: the complaint row is expected to hold V.
// The number 999991772 is what the contact counts search for, as 345678901 is for the company.
const std::string kPersoon =
    "<ZKN:heeftAlsInitiator><ZKN:gerelateerde><ZKN:natuurlijkPersoon StUF:entiteittype=\"NPS\">"
    "<BG:inp.bsn>999991772</BG:inp.bsn><BG:geslachtsnaam>Smit</BG:geslachtsnaam>"
    "<BG:voorletters>a</BG:voorletters><BG:geslachtsaanduiding>v</BG:geslachtsaanduiding>"
    "<BG:verblijfsadres><BG:wpl.woonplaatsNaam>Voorbeeldstad</BG:wpl.woonplaatsNaam></BG:verblijfsadres>"
    "</ZKN:natuurlijkPersoon></ZKN:gerelateerde></ZKN:heeftAlsInitiator>";

// Puts another initiator in the place of the first one in the XML. The pattern uses [\s\S] because
// a point does not match a line break, and the lazy *? stops at the first closing tag. Without
// such a block the text comes back unchanged. A $ in the replacement would be read as a format
// sign.
std::string MetInitiator(const std::string& xml, const std::string& initiator) {
  static const std::regex blok("<ZKN:heeftAlsInitiator[\\s\\S]*?</ZKN:heeftAlsInitiator>");
  return std::regex_replace(xml, blok, initiator, std::regex_constants::format_first_only);
}

// A test takes a sample, alters it where needed, sends it through Verwerk and reads the tables
// back. SetUp renews the rows that a notification writes, but not the settings, kinds and
// constraints: a test that changes those puts them back itself, because the whole suite shares one
// database.
class NieuweZaakTest : public TDemoSuite<NieuweZaakTest> {
 protected:
  // Hides the base class's function, so it has to call that one itself before it can add to the
  // demonstration data. The blanks around Vandaag are there to be trimmed when the field is copied
  // to a permit.
  static void SetUpTestSuite() {
    TDemoSuite::SetUpTestSuite();
    // A free field that expires today is still copied.
    Database().Sql("insert into tbvrijeveldenbetekenissen (dvvantoepop, dnvolgorde, ddvervaldatum, dvomschrijving, "
                   "dvsoort) values ('W', 3, current_date, ' Vandaag ', 'S')");
  }

  // Also called by hand inside the loops below, to give each case empty tables and a new data
  // module. With the permits and complaints gone, numbering starts again at 1, and the expected
  // numbers such as OMV2024-0001 rely on that.
  void SetUp() override {
    for (const char* tabel : {"tbomgvergunning", "tbmilvergunningen", "tbovvergunningen", "tbklachten",
                              "tbinbehandelingbij", "tbcontactadressen", "tbomgvergcontactennn",
                              "tbmilvergcontactennn", "tbovcontactennn", "tbtermijnbewstappen", "tbchkitwerk",
                              "tbvrijevelden"}) {
      Database().Sql(std::string("delete from ") + tabel);
    }
    // Keys 1 and 2 are the demonstration establishments, which the settings and samples refer to;
    // anything above them was made by a notification.
    Database().Sql("delete from tbmilinrichtingen where dnkey > 2");
    dm_ = std::make_unique<TFrmDataModule>();
    dm_->SetLog({});
    ASSERT_TRUE(dm_->InitDatamodule(Database().WebService()));
    // The folder is filled in while the object can still be changed; after that configuratie_
    // shares it as const with each handling object.
    auto configuratie = std::make_shared<TtpvConfiguratie>();
    configuratie->MapOloZaakBenBezig = bezig_.Path();
    configuratie_ = configuratie;
  }

  // Runs a case notification from XML to result, with a new context and handling object each time
  // but with the dm_ of the test, so a log sink set on dm_ beforehand also receives these lines.
  // The result text is kept in tekst_, since the zaak object is gone after the return.
  TVerwerkingsResultaat Verwerk(const std::string& xml) {
    TGelezenMelding melding(xml);
    TRequestContext context;
    TObjZaakSysteemNaarLumo zaak(context, configuratie_);
    zaak.Wachten.Maximaal = std::chrono::milliseconds(200);
    dm_->DbVanaf314 = true;
    zaak.Initialiseer(*dm_, melding.Element(), xml);
    const TVerwerkingsResultaat resultaat = zaak.VerwerkZakLk02();
    tekst_ = zaak.ResultaatTekst();
    return resultaat;
  }

  // The rows of a statement, columns separated by "|", rows by "\n".
  static TRijen Waarden(const std::string& sql) { return Database().Waarden(sql, "\n"); }
  // The argument is pasted behind "from", and count(*) gives one row even for an empty table, so
  // Rows[0][0] exists here.
  static int Aantal(const std::string& tabel) {
    return std::stoi(Database().Sql("select count(*) from " + tabel).Rows[0][0].Text);
  }
  // The value is a piece of SQL, not plain text: a string brings its own quotes, as in "'XYZ'".
  // The column decides what kind of setting is written, dvstring for a text and d1logic for a
  // switch.
  static void Instelling(const std::string& item, const std::string& kolom, const std::string& waarde) {
    ZetInstelling(Database(), "Koppeling ZAAK", item, kolom, waarde);
  }

  TempFolder bezig_;
  std::shared_ptr<const TtpvConfiguratie> configuratie_;
  std::unique_ptr<TFrmDataModule> dm_;
  std::string tekst_;
};

TEST_F(NieuweZaakTest, AnOmgevingsvergunningIsStoredWhole) {
  ASSERT_EQ(Verwerk(Voorbeeld("zakLk02-omgevingsvergunning")), vrGeaccepteerd) << tekst_;
  // A notification without remarks answers with a single space, not with an empty text.
  EXPECT_EQ(tekst_, " ");
  // The key is read back instead of assumed, because deleting rows does not reset the numbering of
  // keys. Without a row, at(0) throws and ends the test here.
  const std::string key = Database().Sql("select dnkey from tbomgvergunning").Rows.at(0)[0].Text;
  // The dates count from the startdatum, 5 March 2024: 14 days on is 19 March for the publication
  // and 56 days on is 30 April for the fatal date. The year in the hyperlink follows the
  // startdatum too.
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Waarden("select dnkeysoortomgverg, dnkeyperceeladressen, dnkeymilinrichtingen, dvintzaakcode, "
              "dvzaakcode, dvaanvraagnaam, dvdmszaakcode, ddaanvraag, ddpublaanvrg, dvlvoaanvraagnr, "
              "dvhyperlink, ddfataledatum from tbomgvergunning"),
      "10|2|<null>|0599CASESYSZ2024000000000000000000000042|OMV2024-0001|"
      "Verbouwen woning en plaatsen dakkapel|Z-2024-0042|2024-03-05 00:00:00|2024-03-19 00:00:00|1234567|"
      "\\\\fileserver\\zaken\\Omgeving\\2024\\OMV2024-0001|2024-04-30 00:00:00|\n");
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarden("select dnkeyomgvergunningen, dlactief, dvcodemedewerker from tbinbehandelingbij"),
                      key + "|T|JDV|\n");
  // Two contacts come from one notification, a person as AVR and a company as GEM. The person's
  // number goes to dvsofinummer and the company's to dvbin, and each leaves the other column null.
  // Sorting on the address kind makes the order of the rows certain.
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Waarden("select n.dnkeyomgvergunningen, n.dvcodeadressoort, c.dvsofinummer, c.dvbin, c.dvvoorletters, "
              "c.dvbriefaanhef, c.dvpostcode from tbomgvergcontactennn n join tbcontactadressen c "
              "on c.dnkey = n.dnkeycontactadressen order by n.dvcodeadressoort"),
      key + "|AVR|999993653|<null>|J.P.|Geachte heer Van der Berg|1234 ab|\n" + key +
          "|GEM|<null>|123456789|<null>|<null>|5678 CD|\n");
  // The first step is finished on arrival, with the startdatum as both deadline and completion
  // date. The other two are open, and their deadlines fall on the publication and fatal dates of
  // the permit row.
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Waarden("select dnvolgnr, dvtermijnomschrijving, dddeadline, ddafgehandeld from tbtermijnbewstappen "
              "where dnkeyomgvergunningen = " +
              key + " order by dnvolgnr"),
      "1001|Aanvraag ontvangen|2024-03-05 00:00:00|2024-03-05 00:00:00|\n"
      "1002|Ontvankelijkheid beoordeeld|2024-03-19 00:00:00|<null>|\n"
      "1003|Besluit genomen|2024-04-30 00:00:00|<null>|\n");
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Waarden("select dvitem from tbchkitwerk where dnkeyomgvergunningen = " + key + " order by dnvolgnritem"),
      "Plattegrond|\nGevelaanzichten|\n");
  // The expired meaning is left out; the one that expires today is copied, trimmed.
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Waarden("select dvomschrijving, dnvolgorde, dvsoort from tbvrijevelden where dnkeyomgvergunningen = " + key +
              " order by dnvolgorde"),
      "Welstandsadvies nodig|1|L|\nVandaag|3|S|\n");
  // The hyperlink in the row names a file server, while the folders are made under MappenWortel();
  // the two share the part from Omgeving onwards.
  EXPECT_TRUE(std::filesystem::is_directory(MappenWortel() + "Zaken/Omgeving/2024/OMV2024-0001/Post"));

  // A second permit of the kind takes the next number.
  std::string tweede = Voorbeeld("zakLk02-omgevingsvergunning");
  // Identification, DMS code and OLO number are all replaced, so that the second notification
  // stands for another case than the first.
  tweede = Vervang(tweede, "0599CASESYSZ2024000000000000000000000042", "0599CASESYSZ2024000000000000000000000099");
  tweede = Vervang(tweede, "Z-2024-0042", "Z-2024-0099");
  tweede = Vervang(tweede, "<ZKN:kenmerk>1234567</ZKN:kenmerk>", "<ZKN:kenmerk>7654321</ZKN:kenmerk>");
  ASSERT_EQ(Verwerk(tweede), vrGeaccepteerd) << tekst_;
  EXPECT_PRED_FORMAT2(GelijkeRijen, Waarden("select dvzaakcode from tbomgvergunning order by dnkey"),
                      "OMV2024-0001|\nOMV2024-0002|\n");
}

TEST_F(NieuweZaakTest, EveryKindIsStoredWithAPersonAndWithACompany) {
  // One expected row serves both initiators, because the columns chosen here do not depend on who
  // applies. In the milieuvergunning the publication date lies 28 days after 5 March 2024, on 2
  // April, and the fatal date 182 days after it, on 3 September.
  const struct {
    const char* voorbeeld;
    const char* tabel;
    const char* kolommen;
    const char* verwacht;
  } soorten[] = {
      {"zakLk02-omgevingsvergunning", "tbomgvergunning", "dvzaakcode, dnkeyperceeladressen", "OMV2024-0001|2|"},
      // The establishment's own parcel; always listed for a milieuvergunning;
      // no hyperlink template for its sub-module 0 question.
      {"zakLk02-milieuvergunning", "tbmilvergunningen",
       "dvvergnummer, dnkeymilinrichtingen, dnkeymilwerkz, dvpublbouwwerk, dvdmscode, dvolonummer, dvhyperlink, "
       "ddontvangstdatum, ddmeetdatum, ddpublaanvrg, ddfataledatum",
       "MIL-00001|2|1|Uitbreiden opslag gevaarlijke stoffen|Z-2024-0043|1234568||2024-03-05 00:00:00|"
       "2024-03-05 00:00:00|2024-04-02 00:00:00|2024-09-03 00:00:00|"},
      // A short identification: no internal code, the identification as DMS
      // code; no OLO number; the description in both columns.
      {"zakLk02-overige-vergunning", "tbovvergunningen",
       "dvcodesoortovverg, dvvergunningsnr, dnkeyperceeladressen, dnkeymilinrichtingen, dvintzaakcode, dvdmscode, "
       "dnkeyovwerkz, dvomschrijving, dvpublbouwwerk, dvhyperlink",
       "EVEN|EV-0001|2|<null>|<null>|Z-2024-0077|1|Buurtfeest op het plein op 15 juni|"
       "Buurtfeest op het plein op 15 juni|\\\\fileserver\\zaken\\Overig\\2024\\EV-0001|"},
      {"zakLk02-klacht", "tbklachten", "dvcodeexternebron, dvwaarnemingpc, dvwaarnemingstraat, dvdmszaakcode",
       "KL0000000000001|1234AB|dorpsstraat|Z-2024-0044|"},
  };
  for (const auto& soort : soorten) {
    for (const bool bedrijf : {false, true}) {
      // Four kinds with two initiators make eight runs within one test. Each needs empty tables,
      // otherwise the second run of a kind would get number 2 and the counts below would add up.
      SetUp();
      const std::string& initiator = bedrijf ? kBedrijf : kPersoon;
      ASSERT_EQ(Verwerk(MetInitiator(Voorbeeld(soort.voorbeeld), initiator)), vrGeaccepteerd)
          << soort.voorbeeld << ": " << tekst_;
      EXPECT_PRED_FORMAT2(GelijkeRijen, Waarden(std::string("select ") + soort.kolommen + " from " + soort.tabel),
                          std::string(soort.verwacht) + "\n")
          << soort.voorbeeld;
      if (std::string(soort.tabel) == "tbklachten") {
        // A company fills only the place of residence of these four columns. The person's gender,
        // given as v, is stored as V.
        EXPECT_PRED_FORMAT2(GelijkeRijen,
                            Waarden("select dvklagerbsn, dvklagerachternaam, dvklagergeslacht, dvklagerwoonplaats from "
                                    "tbklachten"),
                            bedrijf ? "<null>|<null>|<null>|Havenstad|\n" : "999991772|Smit|V|Voorbeeldstad|\n");
        // The unknown chamber-of-commerce number made a new establishment.
        EXPECT_PRED_FORMAT2(
            GelijkeRijen,
            Waarden("select k.dnkeymilinrichtingen = i.dnkey, i.dvkvknr, i.dvhandelsnaam from tbklachten k, "
                    "tbmilinrichtingen i where i.dnkey > 2"),
            "t|87654321|Supermarkt Het Plein|\n");
      } else {
        // Counts on the initiator's own number, so that the other contact of the
        // omgevingsvergunning is left out.
        EXPECT_PRED_FORMAT2(GelijkeRijen,
                            Waarden("select count(*) from tbcontactadressen where " +
                                    std::string(bedrijf ? "dvbin = '345678901'" : "dvsofinummer = '999991772'")),
                            "1|\n")
            << soort.voorbeeld;
        // Each kind of permit has a link table of its own. The omgevingsvergunning has two links
        // because its sample also names an authorised person, whom MetInitiator leaves in place;
        // the other kinds have the initiator alone.
        EXPECT_EQ(Aantal(std::string(soort.tabel) == "tbomgvergunning"     ? "tbomgvergcontactennn"
                         : std::string(soort.tabel) == "tbmilvergunningen" ? "tbmilvergcontactennn"
                                                                           : "tbovcontactennn"),
                  std::string(soort.tabel) == "tbomgvergunning" ? 2 : 1)
            << soort.voorbeeld;
      }
    }
  }
}

// Each case breaks one thing, sends a notification, repairs it and then checks three things: the
// fault with its text, the empty tables, and, for the cases with a heelSql, that the same
// notification succeeds after the repair.
TEST_F(NieuweZaakTest, FailuresAnswerWithTheirTextAndLeaveNothingBehind) {
  const std::string omg = Voorbeeld("zakLk02-omgevingsvergunning");
  const std::string id = "'0599CASESYSZ2024000000000000000000000042'";
  const std::string klachtId = "'0599CASESYSZ2024000000000000000000000044'";
  // A trigger that refuses a row, as a rule of the application database may.
  Database().Sql("create function proef_weiger() returns trigger language plpgsql as "
                 "$$ begin raise exception 'proef_weiger %', tg_argv[0]; end $$");
  // Builds a trigger that refuses the rows for which the condition holds, "true" for all of them.
  // The table's name is passed on to the function and comes back in the error, so the expected
  // text shows which write was refused. Trigger names count per table in PostgreSQL, so two tables
  // can carry a proef_weiger at the same time.
  const auto weiger = [](const std::string& wat, const std::string& tabel, const std::string& voorwaarde) {
    return "create trigger proef_weiger " + wat + " on " + tabel + " for each row when (" + voorwaarde +
           ") execute function proef_weiger('" + tabel + "')";
  };
  const auto weigerNiet = [](const std::string& tabel) { return "drop trigger proef_weiger on " + tabel; };
  // Two statements as one.
  const auto beide = [](const std::string& eerste, const std::string& tweede) {
    return "do $$ begin " + eerste + "; " + tweede + "; end $$";
  };
  // The description as the sample has it, far longer than the 10 characters to which its column is
  // narrowed. The retry has to give it back in full.
  const std::string klachtOms =
      "Geluidsoverlast door koelinstallatie van de supermarkt, vooral in de avond en de vroege ochtend";
  // The text has to match as a whole, so literal brackets are escaped and the variable part of a
  // database error is written as .*, which does not match a line break: the error therefore has to
  // arrive on one line. A case without heelSql ends after the check on empty tables.
  const struct {
    const char* wat;
    std::string xml;
    std::string sqlVoor;
    std::string sqlNa;
    std::string tekst;  // a regular expression
    // After the repair the retry stores the text whole: this statement then
    // gives this row.
    std::string heelSql = "";
    std::string heel = "";
  } gevallen[] = {
      {"unknown address without dummy parcel", Vervang(omg, "dorpsstraat", "elders"),
       "update tbinitialisatie set dfnumber2 = 999 where dvitem = 'DummyLokatiePerceelkey'",
       "update tbinitialisatie set dfnumber2 = 1 where dvitem = 'DummyLokatiePerceelkey'",
       "Zaak in Lumo met identificatie " + id + ", perceeladres niet gevonden "},
      {"milieuvergunning without establishment",
       std::regex_replace(Voorbeeld("zakLk02-milieuvergunning"),
                          std::regex("<ZKN:heeftBetrekkingOp[\\s\\S]*?</ZKN:heeftBetrekkingOp>"), ""),
       "update tbinitialisatie set dfnumber2 = 999 where dvitem = 'DummyInrichtingkey'",
       "update tbinitialisatie set dfnumber2 = 1 where dvitem = 'DummyInrichtingkey'",
       "Zaak in Lumo met identificatie '0599CASESYSZ2024000000000000000000000043', inrichting niet gevonden "},
      {"kind without a row", Vervang(omg, "ZT-OMV-REG", "ZT-ONBEKEND"),
       "update tbinitialisatie set dfnumber2 = 999 where dvitem = 'Onbekende vergunning'",
       "update tbinitialisatie set dfnumber2 = 10 where dvitem = 'Onbekende vergunning'",
       "Zaak in Lumo met identificatie " + id +
           ", aanmaken vergunning is mislukt: Fout bij het genereren van een vergunningnummer"},
      // The counter has no room left: the number does not fit its column.
      {"mask of 21 characters", omg, "update tbsoortomgverg set dvmasker = 'OMGEVINGSVERGUNNING21' where dnkey = 10",
       "update tbsoortomgverg set dvmasker = 'OMV2024-' where dnkey = 10",
       "Zaak in Lumo met identificatie " + id +
           ", aanmaken vergunning is mislukt: ERROR: .*value too long for type character varying\\(20\\).*"},
      {"work kind of a milieuvergunning", Voorbeeld("zakLk02-milieuvergunning"),
       "update tbinitialisatie set dfnumber2 = 999 where dvitem = 'DummyMeldingMilWerzKey'",
       "update tbinitialisatie set dfnumber2 = 1 where dvitem = 'DummyMeldingMilWerzKey'",
       "Zaak in Lumo met identificatie '0599CASESYSZ2024000000000000000000000043', aanmaken vergunning is "
       "mislukt: Key DummyMeldingMilWerzKey is niet correct"},
      // A failure after the permit row: the whole notification is rolled back.
      {"handler row refused", omg, "alter table tbinbehandelingbij add constraint weiger_behandelaar check (false)",
       "alter table tbinbehandelingbij drop constraint weiger_behandelaar",
       "Zaak in Lumo met identificatie " + id + ", toevoegen behandelaar is mislukt: ERROR: .*\"weiger_behandelaar\" DETAIL: .*"},
      {"contact row refused", omg, "alter table tbcontactadressen add constraint weiger_contact check (false)",
       "alter table tbcontactadressen drop constraint weiger_contact",
       "Zaak in Lumo met identificatie " + id + ", opslaan contact is mislukt: ERROR: .*\"weiger_contact\" DETAIL: .*"},
      {"contact link refused", omg, "alter table tbomgvergcontactennn add constraint weiger_link check (false)",
       "alter table tbomgvergcontactennn drop constraint weiger_link",
       "Zaak in Lumo met identificatie " + id + ", koppelen contact is mislukt: ERROR: .*\"weiger_link\" DETAIL: .*"},
      {"complaint without establishment",
       std::regex_replace(Voorbeeld("zakLk02-klacht"),
                          std::regex("<ZKN:heeftBetrekkingOp StUF:entiteittype=\"ZAKOBJ\" StUF:verwerkingssoort="
                                     "\"T\">\\s*<ZKN:gerelateerde>\\s*<ZKN:vestiging[\\s\\S]*?</ZKN:heeftBetrekkingOp>"),
                          ""),
       "update tbinitialisatie set dfnumber2 = 999 where dvitem = 'DummyInrichtingkey'",
       "update tbinitialisatie set dfnumber2 = 1 where dvitem = 'DummyInrichtingkey'",
       "Klacht in Lumo met identificatie '0599CASESYSZ2024000000000000000000000044', inrichting niet gevonden "},
      {"complaint without handler", Voorbeeld("zakLk02-klacht"),
       "update tbinitialisatie set dvstring = 'XYZ' where dvitem = 'DossierBehandelaar'",
       "update tbinitialisatie set dvstring = 'JDV' where dvitem = 'DossierBehandelaar'",
       "Key DossierBehandelaar is niet correct"},
      {"complaint row refused", Voorbeeld("zakLk02-klacht"),
       "alter table tbklachten add constraint weiger_klacht check (false)",
       "alter table tbklachten drop constraint weiger_klacht",
       "Klacht in Lumo met identificatie '0599CASESYSZ2024000000000000000000000044', aanmaken klacht is mislukt: "
       "ERROR: .*\"weiger_klacht\" DETAIL: .*"},
      // A text longer than its column is refused, never cut.
      {"company name longer than its column", MetInitiator(omg, kBedrijf),
       "alter table tbcontactadressen alter column dvbedrijfsnaam type varchar(10)",
       "alter table tbcontactadressen alter column dvbedrijfsnaam type text",
       "Zaak in Lumo met identificatie " + id +
           ", opslaan contact is mislukt: ERROR: .*value too long for type character varying\\(10\\).*",
       "select dvbedrijfsnaam from tbcontactadressen where dvbin = '345678901'", "Initiatief B.V.|\n"},
      {"complaint description longer than its column", Voorbeeld("zakLk02-klacht"),
       "alter table tbklachten alter column dvklachtoms type varchar(10)",
       "alter table tbklachten alter column dvklachtoms type text",
       "Klacht in Lumo met identificatie " + klachtId +
           ", aanmaken klacht is mislukt: ERROR: .*value too long for type character varying\\(10\\).*",
       "select dvklachtoms from tbklachten", klachtOms + "|\n"},
      // The procedure is part of the permit.
      {"step insert refused", omg, weiger("before insert", "tbtermijnbewstappen", "new.dnvolgnr = 1002"),
       weigerNiet("tbtermijnbewstappen"),
       "Zaak in Lumo met identificatie " + id + ", toevoegen procedures is mislukt: ERROR: .*proef_weiger "
       "tbtermijnbewstappen.*"},
      {"deadline update refused", omg,
       weiger("before update of dddeadline", "tbtermijnbewstappen", "new.dnvolgnr = 1003"),
       weigerNiet("tbtermijnbewstappen"),
       "Zaak in Lumo met identificatie " + id + ", toevoegen procedures is mislukt: ERROR: .*proef_weiger "
       "tbtermijnbewstappen.*"},
      {"checklist item refused", omg, weiger("before insert", "tbchkitwerk", "true"), weigerNiet("tbchkitwerk"),
       "Zaak in Lumo met identificatie " + id + ", toevoegen procedures is mislukt: ERROR: .*proef_weiger "
       "tbchkitwerk.*"},
      {"fatal date refused", omg, weiger("before update of ddfataledatum", "tbomgvergunning", "true"),
       weigerNiet("tbomgvergunning"),
       "Zaak in Lumo met identificatie " + id + ", toevoegen procedures is mislukt: ERROR: .*proef_weiger "
       "tbomgvergunning.*",
       "select ddfataledatum from tbomgvergunning", "2024-04-30 00:00:00|\n"},
      // Of two refused writes the fault names the first.
      {"step insert and fatal date refused", omg,
       beide(weiger("before insert", "tbtermijnbewstappen", "new.dnvolgnr = 1002"),
             weiger("before update of ddfataledatum", "tbomgvergunning", "true")),
       beide(weigerNiet("tbtermijnbewstappen"), weigerNiet("tbomgvergunning")),
       "Zaak in Lumo met identificatie " + id + ", toevoegen procedures is mislukt: ERROR: .*proef_weiger "
       "tbtermijnbewstappen.*"},
      // A refused establishment is not one that was not found.
      {"establishment insert refused", Voorbeeld("zakLk02-klacht"), weiger("before insert", "tbmilinrichtingen", "true"),
       weigerNiet("tbmilinrichtingen"),
       "Klacht in Lumo met identificatie " + klachtId + ", aanmaken inrichting is mislukt: ERROR: .*proef_weiger "
       "tbmilinrichtingen.*"},
      {"establishment insert of a permit refused",
       Vervang(Voorbeeld("zakLk02-milieuvergunning"), "000012345678", "000087654321"),
       weiger("before insert", "tbmilinrichtingen", "true"), weigerNiet("tbmilinrichtingen"),
       "Zaak in Lumo met identificatie '0599CASESYSZ2024000000000000000000000043', aanmaken inrichting is "
       "mislukt: ERROR: .*proef_weiger tbmilinrichtingen.*",
       "select i.dvvestigingsnr, i.dvhandelsnaam from tbmilvergunningen v join tbmilinrichtingen i "
       "on i.dnkey = v.dnkeymilinrichtingen",
       "000087654321|Garage De Hoek|\n"},
  };
  for (const auto& g : gevallen) {
    SetUp();
    Database().Sql(g.sqlVoor);
    // The result is kept and the obstacle removed before anything is checked, so the next case
    // finds the ordinary database again whatever the outcome of this one.
    const TVerwerkingsResultaat resultaat = Verwerk(g.xml);
    Database().Sql(g.sqlNa);
    EXPECT_EQ(resultaat, vrFout) << g.wat;
    EXPECT_TRUE(std::regex_match(tekst_, std::regex(g.tekst))) << g.wat << ": " << tekst_;
    // SetUp emptied these tables, so a count above 0 can only be a row that the failed
    // notification left. That matters most for the late failures: with a refused fatal date, for
    // example, the permit had already been inserted.
    for (const char* tabel : {"tbomgvergunning", "tbmilvergunningen", "tbklachten", "tbinbehandelingbij",
                              "tbcontactadressen", "tbtermijnbewstappen", "tbchkitwerk", "tbvrijevelden"}) {
      EXPECT_EQ(Aantal(tabel), 0) << g.wat << ": " << tabel;
    }
    // Only the two demonstration establishments may remain. The complaint sample makes a new one
    // for its unknown number, and when the complaint row is then refused, that establishment has
    // to be rolled back as well.
    EXPECT_EQ(Aantal("tbmilinrichtingen"), 2) << g.wat;
    if (g.heelSql.empty()) continue;
    // Sent again without a SetUp in between, so the retry runs on exactly what the failure left
    // behind.
    EXPECT_EQ(Verwerk(g.xml), vrGeaccepteerd) << g.wat << ": " << tekst_;
    EXPECT_PRED_FORMAT2(GelijkeRijen, Waarden(g.heelSql), g.heel) << g.wat;
  }
  // The cases have dropped their triggers by now; as long as one of them still used the function,
  // PostgreSQL would refuse this.
  Database().Sql("drop function proef_weiger()");
}

TEST_F(NieuweZaakTest, WhatAPermitCanDoWithoutIsNamedInTheLogText) {
  // Without a valid handler setting, and without address kinds for the
  // module, the permit is stored all the same and the text says what is
  // missing. So it is without a free field that the database refuses, which
  // the log names with the database's text.
  Instelling("DossierBehandelaar", "dvstring", "'XYZ'");
  Database().Sql("update tbadressoort set dvvantoepop = 'O'");
  // The check names Vandaag without blanks, although the meaning was entered with them, because
  // the text is trimmed before it is stored.
  Database().Sql("alter table tbvrijevelden add constraint weiger_vrij_veld check (dvomschrijving <> 'Vandaag')");
  // Collects the log lines of this test. It is a local variable while dm_ belongs to the fixture,
  // so the sink is taken off again as soon as the notification is handled.
  TLogLines log;
  dm_->SetLog(log.Sink());
  const TVerwerkingsResultaat resultaat = Verwerk(Voorbeeld("zakLk02-omgevingsvergunning"));
  dm_->SetLog({});
  // Constraint, setting and address kinds are put back before the first check, because a failing
  // ASSERT leaves the test at once and would pass the changed database on to the following tests.
  Database().Sql("alter table tbvrijevelden drop constraint weiger_vrij_veld");
  Instelling("DossierBehandelaar", "dvstring", "'JDV'");
  Database().Sql("update tbadressoort set dvvantoepop = 'OEW'");
  EXPECT_EQ(resultaat, vrGeaccepteerd);
  const TLogLines::TLine* regel =
      log.Find(1, "TObjVergunning", "Vrij veld 'Vandaag' van vergunning OMV2024-0001 niet opgeslagen: ERROR: ");
  ASSERT_NE(regel, nullptr);
  EXPECT_NE(regel->Text.find("weiger_vrij_veld"), std::string::npos) << regel->Text;
  // The refused field costs only itself. In PostgreSQL an error makes the rest of a transaction
  // unusable unless it is rolled back to a savepoint, so a write that may fail has to be kept
  // apart from the permit's other writes.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Waarden("select dvomschrijving from tbvrijevelden"), "Welstandsadvies nodig|\n");
  // The remarks stand one after the other, separated by a space, in a fixed order: first the two
  // address kinds, then the handler.
  EXPECT_EQ(tekst_,
            "Adressoort aanvrager niet goed gedefinieerd Adressoort gemachtigde niet goed gedefinieerd Key "
            "DossierBehandelaar is niet correct");
  EXPECT_EQ(Aantal("tbomgvergunning"), 1);
  // An invalid handler setting means no handler row at all, not a row with the code XYZ.
  EXPECT_EQ(Aantal("tbinbehandelingbij"), 0);
  EXPECT_EQ(Aantal("tbomgvergcontactennn"), 0);
  EXPECT_EQ(Aantal("tbcontactadressen"), 2);  // saved, not linked

  // So is a known establishment whose new trade name the database refuses:
  // the permit is stored with the establishment as it was.
  SetUp();
  Database().Sql("alter table tbmilinrichtingen add constraint weiger_handelsnaam check (dvhandelsnaam <> 'Nieuw')");
  log.Lines.clear();
  dm_->SetLog(log.Sink());
  // Only the trade name differs from the sample, so the notification still finds establishment 2
  // and tries to rename it. The constraint could be added because no existing row has the name
  // Nieuw.
  const TVerwerkingsResultaat milieu =
      Verwerk(Vervang(Voorbeeld("zakLk02-milieuvergunning"), "handelsnaam>Garage De Hoek<", "handelsnaam>Nieuw<"));
  dm_->SetLog({});
  Database().Sql("alter table tbmilinrichtingen drop constraint weiger_handelsnaam");
  EXPECT_EQ(milieu, vrGeaccepteerd) << tekst_;
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarden("select v.dvvergnummer, i.dnkey, i.dvhandelsnaam from tbmilvergunningen v "
                              "join tbmilinrichtingen i on i.dnkey = v.dnkeymilinrichtingen"),
                      "MIL-00001|2|Garage De Hoek|\n");
  // The fault is logged under another source than the free field above, since the establishment is
  // handled by TObjBetrekking; the line names the key of the establishment and the database's
  // reason.
  const TLogLines::TLine* handelsnaam =
      log.Find(1, "TObjBetrekking", "Handelsnaam van inrichting 2 niet bijgewerkt: ERROR: ");
  ASSERT_NE(handelsnaam, nullptr);
  EXPECT_NE(handelsnaam->Text.find("weiger_handelsnaam"), std::string::npos) << handelsnaam->Text;
}

TEST_F(NieuweZaakTest, FoldersFollowTheirSwitchAndAFailedFolderIsNamed) {
  // SetUp empties tables but not folders, so a folder left by an earlier permit EV-0001 would
  // spoil the check that none is made.
  std::filesystem::remove_all(MappenWortel() + "Zaken/Overig");
  Instelling("AanmaakMappen", "d1logic", "'F'");
  ASSERT_EQ(Verwerk(Voorbeeld("zakLk02-overige-vergunning")), vrGeaccepteerd);
  EXPECT_FALSE(std::filesystem::exists(MappenWortel() + "Zaken/Overig/2024/EV-0001"));
  EXPECT_EQ(tekst_, " ");

  // A folder that cannot be made is named with the reason; the permit is
  // stored all the same.
  Instelling("AanmaakMappen", "d1logic", "'T'");
  // Starts with a space, the same one that makes up the whole text when there is nothing to
  // report.
  const std::string mislukt = " Zaak in Lumo met vergunning 'EV-0001': aanmaken mappen is mislukt: ";
  const std::string zaakmap = MappenWortel() + "Zaken/Overig/2024/EV-0001";
  const struct {
    const char* wat;
    const char* sjabloon;
    bool bestand;  // a file where the case's folder should be
    std::string tekst;
  } gevallen[] = {
      {"template outside the root", "D:\\..\\%zaaknr%", false,
       mislukt + "D:\\..\\EV-0001 (geen geldige mapnaam onder " + MappenWortel() + ")"},
      {"a file at the folder's path", "D:\\Zaken\\Overig\\%zaakjaar%\\%zaaknr%", true,
       mislukt + "D:\\Zaken\\Overig\\2024\\EV-0001 (" + zaakmap + " bestaat al en is geen map)"},
  };
  for (const auto& g : gevallen) {
    // Makes the next permit EV-0001 again, the number that both the expected text and the path of
    // the blocking file contain.
    SetUp();
    std::filesystem::remove_all(MappenWortel() + "Zaken/Overig");
    if (g.bestand) {
      std::filesystem::create_directories(MappenWortel() + "Zaken/Overig/2024");
      // The stream is a temporary object, so the file is written and closed at the end of this
      // statement, before the notification is handled.
      std::ofstream(zaakmap) << "geen map";
    }
    Database().Sql(std::string("update tbinitialisatie set dvstring = '") + g.sjabloon +
                   "' where dvitem = 'OVERIGE_DOSSIER'");
    const TVerwerkingsResultaat resultaat = Verwerk(Voorbeeld("zakLk02-overige-vergunning"));
    // The template is put back before the checks, and has to equal the one in the demonstration
    // settings, which other tests expect in their hyperlinks.
    Database().Sql("update tbinitialisatie set dvstring = 'D:\\Zaken\\Overig\\%zaakjaar%\\%zaaknr%' "
                   "where dvitem = 'OVERIGE_DOSSIER'");
    EXPECT_EQ(resultaat, vrGeaccepteerd) << g.wat;
    EXPECT_EQ(tekst_, g.tekst) << g.wat;
    EXPECT_EQ(Aantal("tbovvergunningen"), 1) << g.wat;
  }
  std::filesystem::remove_all(MappenWortel() + "Zaken/Overig");
}

TEST_F(NieuweZaakTest, PermitNumbersFitTwentyCharactersAndDatesCountFromTheStartdatum) {
  // The mask OMV24- has 6 characters, which leaves 14 of the 20 for the counter. No length given,
  // or 16, both come down to 14 digits; a length of 4 is used as it is and gives OMV24-0001.
  // Periods that are null count as 0 days.
  const struct {
    const char* masker;
    const char* cijfers;  // DnLenOphoger as SQL
    const char* termijnen;  // dnPublAanvrgPer, DnFatalePeriode as SQL
    const char* nummer;
    int publicatie;
    int fataal;
  } soorten[] = {
      {"OMV24-", "null", "14, 56", "OMV24-00000000000001", 14, 56},
      {"OMV24-", "16", "null, null", "OMV24-00000000000001", 0, 0},
      {"OMV24-", "4", "7, 1", "OMV24-0001", 7, 1},
  };
  for (const auto& soort : soorten) {
    Database().Sql(std::string("update tbsoortomgverg set dvmasker = '") + soort.masker + "', dnlenophoger = " +
                   soort.cijfers + ", (dnpublaanvrgper, dnfataleperiode) = (" + soort.termijnen + ") where dnkey = 10");
    TRequestContext context;
    context.ToepOp.Module = 14;
    TObjVergunning vergunning;
    vergunning.Initialiseer(*dm_, context);
    vergunning.SoortKey = 10;
    // Called on its own, without storing a permit, so the counter stands at 1 in every case.
    // Besides the number it also fills in the two periods of the kind.
    EXPECT_TRUE(vergunning.BepaalNummer()) << soort.cijfers;
    EXPECT_EQ(vergunning.Zaaknummer, soort.nummer) << soort.cijfers;
    EXPECT_EQ(vergunning.PublicatieTermijn, soort.publicatie) << soort.cijfers;
    EXPECT_EQ(vergunning.FataleTermijn, soort.fataal) << soort.cijfers;
  }
  // Puts back the demonstration values, on which the 0001 with four digits and the periods of 14
  // and 56 days in the other tests depend.
  Database().Sql("update tbsoortomgverg set dvmasker = 'OMV2024-', dnlenophoger = 4, dnpublaanvrgper = 14, "
                 "dnfataleperiode = 56 where dnkey = 10");

  // A startdatum that cannot be read is date 0: the periods count from
  // 30 December 1899. (Without the automatic procedure, whose recalculation
  // would set the fatal date anew.)
  Database().Sql("update tbprocedures set dlauto = 'F'");
  const TVerwerkingsResultaat resultaat = Verwerk(
      Vervang(Voorbeeld("zakLk02-omgevingsvergunning"), "<ZKN:startdatum>20240305", "<ZKN:startdatum>2024-03-05"));
  Database().Sql("update tbprocedures set dlauto = 'T'");
  ASSERT_EQ(resultaat, vrGeaccepteerd) << tekst_;
  // From 30 December 1899, 14 days lead to 13 January 1900 and 56 days to 24 February. The
  // folder's year follows that date and becomes 1899, while the 2024 in the number is part of the
  // mask and stays.
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarden("select ddaanvraag, ddpublaanvrg, ddfataledatum, dvhyperlink from tbomgvergunning"),
                      "1899-12-30 00:00:00|1900-01-13 00:00:00|1900-02-24 00:00:00|"
                      "\\\\fileserver\\zaken\\Omgeving\\1899\\OMV2024-0001|\n");
}

TEST_F(NieuweZaakTest, ADateBeyondTheYear9999IsStoredAsNullWithALogLineNotMovedIntoRange) {
  // The insert's own dates, without the recalculation of the automatic
  // procedure.
  Database().Sql("update tbprocedures set dlauto = 'F'");
  const std::string buiten = ": termijn van vergunning OMV2024-0001 valt buiten het datumbereik";
  const std::string publicatie = "Geen publicatiedatum" + buiten;
  const std::string fataal = "Geen fatale datum" + buiten;
  // The last day that can be stored is 31 December 9999. Starting on that day, both periods pass
  // it. Starting on 17 December, 14 days end exactly on it and are still stored, while 56 days go
  // beyond it, so only the fatal date is missing.
  const struct {
    const char* startdatum;
    const char* datums;  // ddaanvraag, ddpublaanvrg (14 days on), ddfataledatum (56 days on)
    std::vector<std::string> regels;
  } gevallen[] = {
      {"99991231", "9999-12-31 00:00:00|<null>|<null>|\n", {publicatie, fataal}},
      {"99991217", "9999-12-17 00:00:00|9999-12-31 00:00:00|<null>|\n", {fataal}},
  };
  TLogLines log;
  for (const auto& g : gevallen) {
    SetUp();
    log.Lines.clear();
    // SetUp has just replaced dm_, so the sink has to be attached again for every case; the lines
    // of the previous case are cleared for the same reason of a separate count.
    dm_->SetLog(log.Sink());
    EXPECT_EQ(Verwerk(Vervang(Voorbeeld("zakLk02-omgevingsvergunning"), "<ZKN:startdatum>20240305",
                              std::string("<ZKN:startdatum>") + g.startdatum)),
              vrGeaccepteerd)
        << tekst_;
    EXPECT_PRED_FORMAT2(GelijkeRijen, Waarden("select ddaanvraag, ddpublaanvrg, ddfataledatum from tbomgvergunning"),
                        g.datums);
    std::vector<std::string> regels;
    // Other parts of the handling write to the same log, so only the lines of the permit at level
    // 4 are kept. Comparing the lists checks the order too: publication first, then the fatal
    // date.
    for (const TLogLines::TLine& regel : log.Lines) {
      if (regel.Source == "TObjVergunning" && regel.Level == 4) regels.push_back(regel.Text);
    }
    EXPECT_EQ(regels, g.regels) << g.startdatum;
  }
  dm_->SetLog({});
  Database().Sql("update tbprocedures set dlauto = 'T'");
}

TEST_F(NieuweZaakTest, AnAddressKindIsTheOneMatchOfItsTagElseTheDefaultOfTheModule) {
  // Gives AVR a tag that does not match, so that it can only be chosen as the default.
  const std::string avrElders = "update tbadressoort set dvlvotag = 'elders' where dvcode = 'AVR'";
  // An unfinished insert: each case adds the tag and the module letters. The rows get keys above
  // 2, by which they are removed after the case.
  const std::string av2 = "insert into tbadressoort (dnkey, dvcode, dvlvotag, dvvantoepop) values (3, 'AV2', ";
  // Module 14 goes with the letter W in dvvantoepop. A tag matches regardless of case and as part
  // of a longer text. With two matches neither is chosen and the default AVR applies, even if it
  // is one of the two. In the last case AV2 and AV3 both match, but AVR is limited to OE, so the
  // default fails too and the code is empty.
  const struct {
    const char* wat;
    std::vector<std::string> sql;  // on top of the demonstration rows AVR (tag of the initiator) and GEM, for OEW
    const char* code;
  } gevallen[] = {
      {"one match", {}, "AVR"},
      {"one match of another code", {avrElders, av2 + "'zkn:isaangevraagddoor>', 'W')"}, "AV2"},
      {"a match of another module only", {avrElders, av2 + "'isAangevraagdDoor>', 'OE')"}, "AVR"},
      {"two matches", {av2 + "'isAangevraagdDoor>', 'W')"}, "AVR"},
      {"two matches, default not of the module",
       {avrElders, av2 + "'isAangevraagdDoor>', 'W')",
        "insert into tbadressoort (dnkey, dvcode, dvlvotag, dvvantoepop) values (4, 'AV3', 'isAangevraagdDoor>', 'OW')",
        "update tbadressoort set dvvantoepop = 'OE' where dvcode = 'AVR'"},
       ""},
  };
  const std::string xml = Voorbeeld("zakLk02-omgevingsvergunning");
  for (const auto& g : gevallen) {
    for (const std::string& sql : g.sql) Database().Sql(sql);
    TGelezenMelding melding(xml);
    TRequestContext context;
    TObjZaakSysteemNaarLumo zaak(context, configuratie_);
    zaak.Initialiseer(*dm_, melding.Element(), xml);
    context.ToepOp.Module = 14;
    // A value that no case expects, so a call that leaves the code untouched is noticed, also
    // where the outcome has to be empty.
    std::string code = "vooraf";
    zaak.GeefAdressoort("isAangevraagdDoor>", "AVR", code);
    // Rows and the AVR tag are restored within the loop, because each case describes its changes
    // from the demonstration rows and not from the previous case.
    Database().Sql("delete from tbadressoort where dnkey > 2");
    Database().Sql("update tbadressoort set dvlvotag = 'ZKN:heeftAlsInitiator ZKN:isAangevraagdDoor>', "
                   "dvvantoepop = 'OEW' where dvcode = 'AVR'");
    EXPECT_EQ(code, g.code) << g.wat;
  }
}

TEST_F(NieuweZaakTest, HostileTextIsStoredLiterallyAndCutBeforeQuoting) {
  // A quote at the last position the description's column keeps, and a
  // backslash before a quote.
  const auto omschrijving = [](std::size_t breedte) {
    return std::string(breedte - 1, 'a') + "'b\\'c" + std::string(10, 'd');
  };
  // The width is that of the column which cuts the description, 50 or 100 characters. The overige
  // vergunning stores the text twice: dvomschrijving is cut, dvpublbouwwerk keeps it whole,
  // including the backslash and the second quote.
  const struct {
    const char* voorbeeld;
    const char* beschrijving;  // the sample's description
    std::size_t breedte;
    bool dmsCode;  // the DMS code with a quote too
    const char* sql;
    std::string verwacht;
  } soorten[] = {
      {"zakLk02-overige-vergunning", "Buurtfeest op het plein op 15 juni", 50, true,
       "select dvomschrijving, dvpublbouwwerk, dvdmscode from tbovvergunningen",
       std::string(49, 'a') + "'|" + omschrijving(50) + "|Z-'77|\n"},
      {"zakLk02-omgevingsvergunning", "Verbouwen woning en plaatsen dakkapel", 50, false,
       "select dvaanvraagnaam from tbomgvergunning", std::string(49, 'a') + "'|\n"},
      {"zakLk02-milieuvergunning", "Uitbreiden opslag gevaarlijke stoffen", 100, false,
       "select dvpublbouwwerk from tbmilvergunningen", std::string(99, 'a') + "'|\n"},
  };
  for (const auto& soort : soorten) {
    SetUp();
    // Quotes and backslashes have no special meaning in the text of an XML element, so they can be
    // put in without escaping.
    std::string xml = Vervang(Voorbeeld(soort.voorbeeld), soort.beschrijving, omschrijving(soort.breedte));
    if (soort.dmsCode) xml = Vervang(xml, "Z-2024-0077", "Z-'77");
    ASSERT_EQ(Verwerk(xml), vrGeaccepteerd) << soort.voorbeeld << ": " << tekst_;
    EXPECT_PRED_FORMAT2(GelijkeRijen, Waarden(soort.sql), soort.verwacht) << soort.voorbeeld;
  }
}

TEST_F(NieuweZaakTest, ConcurrentPermitsOfOneKindGetDistinctNumbers) {
  // Each worker numbers and stores a permit in a transaction of its own and
  // keeps it open a while, as a slow notification would: the numbering lock
  // makes the others wait for it.
  constexpr int kAantal = 4;
  std::vector<std::thread> werkers;
  // Has its full size before the threads start, and each worker writes only its own element, so no
  // lock is needed. The main thread checks the texts after the joins.
  std::vector<std::string> fouten(kAantal);
  for (int i = 0; i < kAantal; ++i) {
    // The index is captured by value because the loop goes on changing i while the threads run;
    // the rest is shared by reference and outlives them, since they are joined below.
    werkers.emplace_back([&, i] {
      try {
        // A transaction belongs to a session, so each worker opens its own data module; with a
        // shared one the permits would not compete with each other.
        TFrmDataModule dm;
        dm.SetLog({});
        if (!dm.InitDatamodule(Database().WebService())) throw std::runtime_error("no connection");
        TRequestContext context;
        TObjVergunning vergunning;
        vergunning.Initialiseer(dm, context);
        vergunning.SoortKey = 10;
        vergunning.PerceelKey = 2;
        vergunning.Identificatie = vergunning.IdentificatieCode = "GELIJKTIJDIG-" + std::to_string(i);
        vergunning.Startdatum = EncodeDate(2024, 3, 5);
        // The transaction starts before the numbering, so that the number and the row that uses it
        // are committed together. A worker that waited then sees the committed row and counts on
        // from there.
        dm.Session().StartTransactie();
        if (!vergunning.MaakVergunning()) throw std::runtime_error(vergunning.Foutmelding);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dm.Session().CommitTransactie();
      } catch (const std::exception& fout) {
        // An exception that left the thread function would end the whole program, so it is kept as
        // text and reported by the main thread.
        fouten[i] = fout.what();
      }
    });
  }
  for (auto& werker : werkers) werker.join();
  for (const std::string& fout : fouten) EXPECT_EQ(fout, "");
  // Four distinct numbers from 0001 up to 0004 show that none was given twice and none was
  // skipped.
  EXPECT_PRED_FORMAT2(
      GelijkeRijen, Waarden("select count(distinct dvzaakcode), min(dvzaakcode), max(dvzaakcode) from tbomgvergunning"),
      "4|OMV2024-0001|OMV2024-0004|\n");
}

}  // namespace
