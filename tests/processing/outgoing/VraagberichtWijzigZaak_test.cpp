// The case-change messages of cases, inspections and complaints, and the
// StUF-LVO status message, against the rows of wijzig_document_seed.sql.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ComposerFixture.h"
#include "messages/WijzigingSupport.h"
#include "outgoing/VraagberichtLvo.h"
#include "outgoing/VraagberichtWijzigZaak.h"

namespace {

using composer_test::GelijkAanGolden;
using wijziging_test::Waarde;

// Lets one table drive several composer classes: a row names its composer here and Maak builds it.
enum class TComposer { Zaak, Inspectie, Klacht, Lvo };

std::unique_ptr<TObjVraagbericht> Maak(TComposer soort, const TRequestContext& context) {
  // There is no default label, so a compiler that checks switches over enums can report a new
  // enumerator that has no case.
  switch (soort) {
    case TComposer::Zaak:
      return std::make_unique<TObjVraagberichtWijzigZaak>(context);
    case TComposer::Inspectie:
      return std::make_unique<TObjVraagberichtWijzigInspectie>(context);
    case TComposer::Klacht:
      return std::make_unique<TObjVraagberichtWijzigKlacht>(context);
    // The last kind leaves the switch and is made by the return below it, so that every path out
    // of the function returns a composer.
    case TComposer::Lvo:
      break;
  }
  return std::make_unique<TObjVraagberichtWijzigZaakLVO305>(context);
}

class WijzigZaakTest : public composer_test::TComposerSuite<WijzigZaakTest> {
 public:
  // Replaces the seed of the suite base, which gets this class as its template argument and can
  // therefore find the function by name. The keys in the tables below refer to the rows of this
  // seed.
  static std::string Seed() { return wijziging_test::Seed(); }

 protected:
  // Composes as the internal message's actie W does.
  std::string Bericht(TComposer soort, int module, int subModule, int zaakKey, const std::string& status,
                      int inspectieKey = -1, int klachtKey = -1, std::uint8_t berichtsoort = 0) {
    // The module decides which case view is read, so it is set before the composer starts its
    // work.
    ZetModule(module, subModule);
    auto composer = Maak(soort, Context());
    // The status and all three keys are handed over whatever the composer; -1 stands for no
    // inspection or no complaint.
    std::string tekst = composer->MaakBerichttekst(
        Dm(), berichtsoort,
        {.Status = status, .ZaakKey = zaakKey, .InspectieKey = inspectieKey, .KlachtKey = klachtKey});
    // The composer ends with this function, so its reason is copied into the fixture. It belongs
    // to the latest call, and a test must look at it before composing again.
    reden_ = composer->GeenBerichtReden();
    return tekst;
  }
  // Puts blocking in use. In the table below, a case that is closed or withdrawn then goes out
  // without an end date, and the blocked status is the one that brings a date.
  void Blokkering() { Instelling("Koppeling ZAAK", "StatusGeblokkeerd", "dvstring", "'Geblokkeerd-S'"); }
  // Takes the result text from the settings or the decision kind instead of building a sentence.
  // This has an effect from database version 3.1.4 on; before that the sentence stays.
  void Afspraak() { Instelling("Koppeling Zaak", "ResultaatOmschrijvingAfspraak", "d1logic", "'T'"); }

  std::string reden_;
};

// The golden files hold the exact bytes each message must have on the wire;
// they were written by hand from the element tables.
TEST_F(WijzigZaakTest, MessagesMatchTheirGoldenFiles) {
  EXPECT_TRUE(GelijkAanGolden("wijzig_zaak_module2_afgesloten.xml",
                              Bericht(TComposer::Zaak, 2, 0, 201, "StatusAfgesloten")));
  // Status names are compared without regard to case; Lk01 adds the
  // indicatorOvername.
  EXPECT_TRUE(GelijkAanGolden("wijzig_zaak_module3_ingetrokken_lk01.xml",
                              Bericht(TComposer::Zaak, 3, 0, 301, "statusingetrokken", -1, -1, 1)));
  // An inspection message takes two keys: 1401 for the case it belongs to and 401 for the
  // inspection itself.
  EXPECT_TRUE(GelijkAanGolden("wijzig_inspectie_afgesloten.xml",
                              Bericht(TComposer::Inspectie, 14, 0, 1401, "StatusAfgesloten", 401)));
  EXPECT_TRUE(GelijkAanGolden("lvo_module14.xml", Bericht(TComposer::Lvo, 14, 0, 1401, "StatusInBehandeling")));
  // Outside module 14 the identificatie is empty; the message kind has no
  // effect on this message.
  EXPECT_TRUE(GelijkAanGolden("lvo_module2.xml", Bericht(TComposer::Lvo, 2, 0, 201, "StatusAfgesloten", -1, -1, 1)));
  // UTF-8: the result text from the settings goes out unfolded, converted to
  // UTF-8.
  Instelling("Koppeling ZAAK", "Charset", "dvstring", "'UTF-8'");
  // The charset and this setting hold for every message composed after them, so the goldens that
  // rely on the seed's settings have to come first.
  Afspraak();
  EXPECT_TRUE(GelijkAanGolden("wijzig_klacht_afspraak_utf8.xml",
                              Bericht(TComposer::Klacht, 4, 0, 441, "StatusAfgesloten", -1, 601)));
}

TEST_F(WijzigZaakTest, GoldenFilesAreWellFormed) {
  // Without xmllint the test is skipped, not failed, so a machine that lacks the tool can still
  // run the suite.
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  // This walks the whole golden folder, so files that belong to other suites are checked as well.
  // Subfolders are not entered.
  for (const auto& entry : std::filesystem::directory_iterator(composer_test::GoldenMap())) {
    if (entry.path().extension() != ".xml") continue;
    // The single quotes keep a path with blanks together as one argument for the shell.
    const std::string opdracht = "xmllint --noout '" + entry.path().string() + "'";
    // A failure does not end the loop, so one run names every malformed file.
    EXPECT_EQ(std::system(opdracht.c_str()), 0) << entry.path();
  }
}

// Result sentence, end date and planned end date by composer, status,
// database version and settings. The clock says 5 March 2024.
TEST_F(WijzigZaakTest, ResultAndEndDatesByStatusComposerVersionAndSettings) {
  struct Geval {
    const char* wat;
    TComposer composer;
    // The keys are read together with the composer: -1 fills the inspection or complaint column
    // where the row has none.
    int module, subModule, zaak, inspectie, klacht;
    const char* status;
    // These three set the scene for a row: whether the database is at 3.1.4 or later, whether
    // Afspraak is called and whether Blokkering is called. The fields after them are the expected
    // values.
    bool vanaf314, afspraak, blokkering;
    // The version can change the identification: case 201 goes out as INT-OV-201 from 3.1.4 on and
    // as DMS-OV-201 before it. Case 301 carries its DMS code even in the newer version.
    const char* identificatie;
    // For case 201, closed, this is the sentence with the decision date 29-02-2024 by default, and
    // Verleend-DMS once the settings are used. "(nil)" is how a nil element reads back.
    const char* omschrijving;
    // A closed, withdrawn or lapsed case has an end date unless blocking is in use. A lapsed
    // inspection or complaint has none: inspection 401 names 05-03-2024 in its sentence but sends
    // nil here.
    const char* einddatum;
    // The planned end does not follow the status: case 201 keeps 20240630 in each of its rows.
    // Where there is no date, a case sends 18991230 (711), but an inspection (402) or complaint
    // (602) sends nil.
    const char* gepland;
  } gevallen[] = {
      {"closed, blocking in use: no end date, the sentence still names the decision date", TComposer::Zaak, 2, 0, 201,
       -1, -1, "StatusAfgesloten", true, false, true, "INT-OV-201",
       "Op 29-02-2024 is de zaak verleend\r\n\"met\" voorwaarden & <\xE9> afgesloten.", "(nil)", "20240630"},
      {"blocked for good", TComposer::Zaak, 2, 0, 201, -1, -1, "StatusGeblokkeerd", true, false, true, "INT-OV-201",
       "Op 01-03-2024 is de zaak definitief afgesloten.", "20240301", "20240630"},
      {"closed permit, settings: the decision kind's DMS code", TComposer::Zaak, 2, 0, 201, -1, -1,
       "StatusAfgesloten", true, true, false, "INT-OV-201", "Verleend-DMS", "20240229", "20240630"},
      {"settings before 3.1.4: the sentence, and the DMS code as identification", TComposer::Zaak, 2, 0, 201, -1, -1,
       "StatusAfgesloten", false, true, false, "DMS-OV-201",
       "Op 29-02-2024 is de zaak verleend\r\n\"met\" voorwaarden & <\xE9> afgesloten.", "20240229", "20240630"},
      {"enforcement closed", TComposer::Zaak, 3, 0, 301, -1, -1, "StatusAfgesloten", true, false, false,
       "DMS-HH-301", "Op 02-03-2024 is de zaak afgesloten.", "20240302", "20250228"},
      {"enforcement closed, settings", TComposer::Zaak, 3, 0, 301, -1, -1, "StatusAfgesloten", true, true, false,
       "DMS-HH-301", "Hah-I", "20240302", "20250228"},
      {"withdrawn", TComposer::Zaak, 2, 0, 201, -1, -1, "StatusIngetrokken", true, false, false, "INT-OV-201",
       "Op 10-01-2024 is de zaak door de aanvrager ingetrokken.", "20240110", "20240630"},
      {"withdrawn, blocking in use", TComposer::Zaak, 2, 0, 201, -1, -1, "StatusIngetrokken", true, false, true,
       "INT-OV-201", "Op 10-01-2024 is de zaak door de aanvrager ingetrokken.", "(nil)", "20240630"},
      {"withdrawn, settings", TComposer::Zaak, 2, 0, 201, -1, -1, "StatusIngetrokken", true, true, false,
       "INT-OV-201", "Ingetrokken-I", "20240110", "20240630"},
      {"lapsed: today in text and date", TComposer::Zaak, 14, 0, 1401, -1, -1, "StatusVervallen", true, false,
       false, "INT-W-1401", "Op 05-03-2024 is de zaak vervallen.", "20240305", "20240531"},
      {"in handling again", TComposer::Zaak, 14, 0, 1401, -1, -1, "StatusInBehandeling", true, false, false,
       "INT-W-1401", "Op 05-03-2024 is de zaak wederom in behandeling genomen.", "(nil)", "20240531"},
      {"in handling again, settings", TComposer::Zaak, 14, 0, 1401, -1, -1, "StatusInBehandeling", true, true,
       false, "INT-W-1401", "InBehandeling-I", "(nil)", "20240531"},
      {"closed permit of module 14, settings", TComposer::Zaak, 14, 0, 1401, -1, -1, "StatusAfgesloten", true, true,
       false, "INT-W-1401", "Vergund-DMS", "20240304", "20240531"},
      {"establishment (7/1), settings: no decision kind", TComposer::Zaak, 7, 1, 711, -1, -1, "StatusAfgesloten",
       true, true, false, "INT-E-711", "(nil)", "18991230", "18991230"},
      {"environmental permit (7/2), settings", TComposer::Zaak, 7, 2, 721, -1, -1, "StatusAfgesloten", true, true,
       false, "INT-MV-721", "Verleend-DMS", "20240215", "20240731"},
      {"unknown status", TComposer::Zaak, 14, 0, 1401, -1, -1, "StatusOnbekend", true, false, false, "INT-W-1401",
       "(nil)", "(nil)", "20240531"},
      {"inspection withdrawn: nothing", TComposer::Inspectie, 14, 0, 1401, 401, -1, "StatusIngetrokken", true,
       false, false, "INT-IT-401", "(nil)", "(nil)", "20241120"},
      {"inspection lapsed", TComposer::Inspectie, 14, 0, 1401, 401, -1, "StatusVervallen", true, false, false,
       "INT-IT-401", "Op 05-03-2024 is het toezichttraject vervallen.", "(nil)", "20241120"},
      {"inspection in handling again", TComposer::Inspectie, 14, 0, 1401, 401, -1, "StatusInBehandeling", true,
       false, false, "INT-IT-401", "Op 05-03-2024 is het toezichttraject wederom in behandeling genomen.", "(nil)",
       "20241120"},
      {"inspection closed, settings", TComposer::Inspectie, 14, 0, 1401, 401, -1, "StatusAfgesloten", true, true,
       false, "INT-IT-401", "Insp-I", "20240301", "20241120"},
      {"inspection closed, settings before 3.1.4", TComposer::Inspectie, 14, 0, 1401, 401, -1, "StatusAfgesloten",
       false, true, false, "DMS-IT-401", "Op 01-03-2024 is het toezichttraject afgehandeld.", "20240301",
       "20241120"},
      {"inspection without dates", TComposer::Inspectie, 14, 0, 1401, 402, -1, "StatusAfgesloten", true, false,
       false, "DMS-IT-402", "Op 30-12-1899 is het toezichttraject afgehandeld.", "18991230", "(nil)"},
      {"complaint closed", TComposer::Klacht, 4, 0, 441, -1, 601, "StatusAfgesloten", true, false, false,
       "INT-KL-601", "Op 04-03-2024 is de klacht afgehandeld.", "20240304", "20240310"},
      {"complaint in handling again", TComposer::Klacht, 4, 0, 441, -1, 601, "StatusInBehandeling", true, false,
       false, "INT-KL-601", "Op 05-03-2024 is de klacht wederom in behandeling genomen.", "(nil)", "20240310"},
      {"complaint lapsed: no sentence", TComposer::Klacht, 4, 0, 441, -1, 601, "StatusVervallen", true, false, false,
       "INT-KL-601", "(nil)", "(nil)", "20240310"},
      {"complaint lapsed, settings", TComposer::Klacht, 4, 0, 441, -1, 601, "StatusVervallen", true, true, false,
       "INT-KL-601", "Vervallen-I", "(nil)", "20240310"},
      {"complaint closed, settings, without a closing kind", TComposer::Klacht, 4, 0, 441, -1, 602,
       "StatusAfgesloten", true, true, false, "INT-KL-602", "(nil)", "18991230", "(nil)"},
  };
  for (const Geval& g : gevallen) {
    // The rows share the same checks, so this text is what tells which row a failure belongs to.
    SCOPED_TRACE(g.wat);
    if (g.afspraak) Afspraak();
    if (g.blokkering) Blokkering();
    // Assigned for each row, so the version of one row cannot carry over into the next.
    Dm().DbVanaf314 = g.vanaf314;
    const std::string bericht = Bericht(g.composer, g.module, g.subModule, g.zaak, g.status, g.inspectie, g.klacht);
    // A failure here leaves the whole test, as the checks below need a message to read; the rows
    // after it are then not run.
    ASSERT_FALSE(bericht.empty()) << reden_;
    EXPECT_EQ(Waarde(bericht, "ns:object/ns:identificatie"), g.identificatie);
    EXPECT_EQ(Waarde(bericht, "ns:object/ns:resultaat/ns:omschrijving"), g.omschrijving);
    EXPECT_EQ(Waarde(bericht, "ns:object/ns:einddatum"), g.einddatum);
    EXPECT_EQ(Waarde(bericht, "ns:object/ns:einddatumGepland"), g.gepland);
    // The status block names the status whatever it is.
    EXPECT_EQ(Waarde(bericht, "ns:object/ns:heeft/ns:datumStatusGezet"), "20240305");
    // Undoes the settings of this row, so that the next one starts from the seed again. Without it
    // a row with blocking would change the end dates of the rows after it. The framework calls
    // TearDown once more after the test, so it must bear being called twice.
    TearDown();
  }
}

// The pieces of the sentence are joined as stored: an empty decision text
// leaves two blanks (read from the text itself: the reader folds blanks). A
// NULL decision date is day zero.
TEST_F(WijzigZaakTest, AnEmptyDecisionTextAndNullDatesAreSentAsStored) {
  const std::string bericht = Bericht(TComposer::Zaak, 2, 0, 202, "StatusAfgesloten");
  EXPECT_NE(bericht.find("<ns:omschrijving>Op 30-12-1899 is de zaak  afgesloten.</ns:omschrijving>"),
            std::string::npos);
  // A closed case sends a missing decision date as 18991230; nil is kept for a status that gives
  // no end date at all.
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:einddatum"), "18991230");
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:einddatumGepland"), "18991230");
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:identificatie"), "DMS-OV-202");
}

TEST_F(WijzigZaakTest, AStatusWithoutSettingsLeavesTheStatusDescriptionNil) {
  const std::string bericht = Bericht(TComposer::Zaak, 14, 0, 1401, "StatusOnbekend");
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:heeft/ns:gerelateerde/ns:omschrijving"), "(nil)");
  // The status block is still filled in when the description is unknown: its sequence number goes
  // out as usual.
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:heeft/ns:gerelateerde/ns:volgnummer"), "1");
  // In StUF-LVO mode the code is then empty, and the message goes all the same.
  const std::string lvo = Bericht(TComposer::Lvo, 14, 0, 1401, "StatusOnbekend");
  EXPECT_EQ(Waarde(lvo, "ns:body/ns:update/ns:object/ns1:code"), "");
}

// No row, no message: the entry gives the empty text and says why.
TEST_F(WijzigZaakTest, NoMessageWithoutItsRows) {
  struct Geval {
    const char* wat;
    TComposer composer;
    // There is no submodule here; the call below passes 0. The keys 9999, 9998 and 9997 differ per
    // table, so a reason that names the key also shows which lookup failed.
    int module, zaak, inspectie, klacht;
    bool vanaf314;
    // Just a fragment of the reason, searched for in the whole text, so the wording around it may
    // change without breaking the row.
    const char* reden;
  } gevallen[] = {
      {"module without a case view", TComposer::Zaak, 5, 1, -1, -1, true, "zaakview"},
      {"case key without a row", TComposer::Zaak, 14, 9999, -1, -1, true, "9999"},
      {"StUF-LVO, case key without a row", TComposer::Lvo, 14, 9999, -1, -1, true, "9999"},
      {"inspection without its case (no module)", TComposer::Inspectie, 0, -1, 401, -1, true, "zaakview"},
      {"inspection key without a row", TComposer::Inspectie, 14, 1401, 9998, -1, true, "inspectie met sleutel 9998"},
      {"complaint without its case", TComposer::Klacht, 0, -1, -1, 601, true, "zaakview"},
      {"complaint key without a row", TComposer::Klacht, 4, 441, -1, 9997, true, "klacht met sleutel 9997"},
      {"complaint without its internal code", TComposer::Klacht, 4, 441, -1, 603, true, "interne zaakcode"},
  };
  for (const Geval& g : gevallen) {
    SCOPED_TRACE(g.wat);
    Dm().DbVanaf314 = g.vanaf314;
    // Each row uses the closed status, which does give a message in the test above, so the empty
    // text comes from the module or the keys.
    EXPECT_EQ(Bericht(g.composer, g.module, 0, g.zaak, "StatusAfgesloten", g.inspectie, g.klacht), "");
    // Checking the reason as well keeps a row from passing because some other precondition failed
    // first.
    EXPECT_NE(reden_.find(g.reden), std::string::npos) << reden_;
  }
}

}  // namespace
