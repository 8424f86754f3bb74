// The edcLk02 against the test cluster: the document object, the length
// and version rules, the one matching row, the columns written, and a row
// that cannot be written.
#include <gtest/gtest.h>

#include "DataModule.h"
#include "GelezenMelding.h"
#include "RequestContext.h"
#include "TestDatabase.h"
#include "inbound/ZaakSysteemNaarLumo.h"
#include "messages/Meldingen.h"

namespace {

// This is the longest identification that is accepted: the same text with one more character gives
// vrFout in the range test. Its row holds it in dvintdoccode, while the shorter identifications
// are found through dvdmsdoccode.
const std::string kLang = "D123456789012345678901234567890123456789";  // 40 characters

// Verwerk sends one message through the whole handling, Document and Rij write and read the row
// around it. SetUp renews the data module but removes no rows, so the tests use identifications of
// their own and read rows back by key.
class DocumentMeldingTest : public TDatabaseSuite<DocumentMeldingTest> {
 protected:
  void SetUp() override { dm_ = VerbondenDataModule(Database()); }
  // The melding owns the parsed tree that Element() points into, so it has to live until the
  // handling is done. Text and reference number are copied to the fixture because the zaak object
  // ends with this call.
  TVerwerkingsResultaat Verwerk(const TEdcLk02& bericht, bool vanaf314 = true) {
    const std::string xml = bericht.Xml();
    TGelezenMelding melding(xml);
    TRequestContext context;
    TObjZaakSysteemNaarLumo zaak(context);
    // Set on every call, since dm_ serves a whole test and a case with false would otherwise carry
    // over to the next message.
    dm_->DbVanaf314 = vanaf314;
    zaak.Initialiseer(*dm_, melding.Element(), xml);
    const TVerwerkingsResultaat resultaat = zaak.VerwerkEdcLk02();
    tekst_ = zaak.ResultaatTekst();
    referentie_ = zaak.Referentienummer();
    return resultaat;
  }
  // Inserts a row with a recognisable old link and barcode, so that an untouched row can be told
  // from a cleared one, and returns its key. An empty code becomes SQL null. The codes are pasted
  // between quotes as they are, so they may not contain a quote themselves.
  static int Document(const std::string& intCode, const std::string& dmsCode) {
    auto tekst = [](const std::string& t) { return t.empty() ? std::string("null") : "'" + t + "'"; };
    return Database().Sleutel("insert into tbcorrespondentie (dvintdoccode, dvdmsdoccode, dvdmskenmerk, dvdmsbarcode) "
                              "values (" + tekst(intCode) + ", " + tekst(dmsCode) + ", 'oude link', 'OUD')");
  }
  static TRijen Rij(int key) {
    return Database().Waarden("select dvdmsdoccode, dvdmskenmerk, dvdmsbarcode from tbcorrespondentie where dnkey = " +
                              std::to_string(key));
  }

  std::unique_ptr<TFrmDataModule> dm_;
  std::string tekst_, referentie_;
};

TEST_F(DocumentMeldingTest, TheMatchingDocumentTakesLinkBarcodeAndCode) {
  const int lang = Document(kLang, "");
  const int kort = Document("", "DMS-0001");
  TEdcLk02 bericht;
  bericht.TweeObjecten = true;  // the second object counts, also without mutatiesoort W
  bericht.Identificatie = kLang;
  bericht.Link = "https://zaak.example/doc?id=1&amp;v=2";
  // The documentkenmerk stands before the barcode here, so both are read; the second message below
  // has them the other way round. The quote in the barcode has to reach the row as plain text.
  bericht.Extra = {{"documentkenmerk", "DK-9"}, {"barcode", "BC'1"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_EQ(referentie_, "ZS-0100");
  // The row had no DMS code, so the documentkenmerk DK-9 fills it, and the &amp; of the XML is
  // stored as a single &.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(lang), "DK-9|https://zaak.example/doc?id=1&v=2|BC'1|");

  // A short identification: looked up by DMS code, which stays; a barcode
  // before the documentkenmerk ends the reading; no link clears the link.
  bericht = TEdcLk02();
  bericht.Identificatie = "DMS-0001";
  bericht.Extra = {{"barcode", "BC2"}, {"documentkenmerk", "DK-X"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(kort), "DMS-0001|<null>|BC2|");
  // A short identification never changes the document code.
  bericht.Extra = {{"documentkenmerk", "DK-Y"}};
  EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd);
  // BC2 of the previous message is gone: a message without a barcode writes null over the old one,
  // just as a missing link does.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(kort), "DMS-0001|<null>|<null>|");
}

TEST_F(DocumentMeldingTest, IdentificationsOutOfRangeAreFaultsAndUnmatchedOnesChangeNothing) {
  const int dubbel1 = Document("", "DUBBEL");
  const int dubbel2 = Document("", "DUBBEL");
  const int oud = Document("", "OUD-DB");
  // Both ends of the length rule are faults: 0 and 41 characters. The others are accepted without
  // a write: DUBBEL matches two rows, GEEN matches none, and OUD-DB does have its one row but is
  // handled as a database before 3.1.4.
  const struct {
    std::string id;
    bool vanaf314;
    TVerwerkingsResultaat resultaat;
  } gevallen[] = {
      {"", true, vrFout},     {kLang + "X", true, vrFout}, {"DUBBEL", true, vrGeaccepteerd},
      {"GEEN", true, vrGeaccepteerd}, {"OUD-DB", false, vrGeaccepteerd},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.id);
    TEdcLk02 bericht;
    bericht.Identificatie = g.id;
    bericht.Link = "nieuw";
    EXPECT_EQ(Verwerk(bericht, g.vanaf314), g.resultaat);
  }
  for (const int key : {dubbel1, dubbel2}) EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(key), "DUBBEL|oude link|OUD|");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(oud), "OUD-DB|oude link|OUD|");
  // Without an object the read fails.
  TGelezenMelding melding("<s:Envelope><s:Body><edcLk02/></s:Body></s:Envelope>");
  TRequestContext context;
  TObjZaakSysteemNaarLumo zaak(context);
  zaak.Initialiseer(*dm_, melding.Element(), "");
  EXPECT_EQ(zaak.VerwerkEdcLk02(), vrFout);
}

// The steps of the handling are called one by one here, in their order of reading, searching and
// writing, because the row has to disappear between the search and the write.
TEST_F(DocumentMeldingTest, ARowRemovedAfterItWasFoundIsNotMadeAgain) {
  const int key = Document("", "WEG");
  TEdcLk02 bericht;
  bericht.Identificatie = "WEG";
  bericht.Link = "nieuw";
  const std::string xml = bericht.Xml();
  TGelezenMelding melding(xml);
  TRequestContext context;
  TObjZaakSysteemNaarLumo zaak(context);
  zaak.Initialiseer(*dm_, melding.Element(), xml);
  ASSERT_TRUE(zaak.LeesDocument());
  ASSERT_EQ(zaak.ZoekCorrespondentie(), key);
  Database().Sql("delete from tbcorrespondentie where dnkey = " + std::to_string(key));
  // An update that reaches no row is no failure, so the result is true; the count below then shows
  // that no row was inserted in its place.
  EXPECT_TRUE(zaak.ZetDocumentgegevens(key));
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Database().Waarden("select count(*) from tbcorrespondentie where dvdmskenmerk = 'nieuw'"), "0|");
}

TEST_F(DocumentMeldingTest, ARowThatCannotBeWrittenIsAFaultAndChangesNothing) {
  Database().Sql(
      "create function weiger() returns trigger language plpgsql as $$ begin "
      "if new.dvdmsbarcode = 'WEIGER' then raise exception 'barcode geweigerd'; end if; return new; end $$");
  // sqlVoor brings in the obstacle and sqlNa takes it away again. In the second case the barcode
  // has 12 characters against a column of 8, while the old value OUD still fits, so the column can
  // be narrowed with the row in place.
  const struct {
    const char* wat;
    std::string barcode;
    std::string sqlVoor, sqlNa;
    std::string reden;
    bool herhaal;  // after the repair the retry stores the barcode whole
  } gevallen[] = {
      {"refused by a trigger", "WEIGER",
       "create trigger weiger before update on tbcorrespondentie for each row execute function weiger()",
       "drop trigger weiger on tbcorrespondentie", "barcode geweigerd", false},
      // A text longer than its column is refused, never cut.
      {"barcode longer than its column", "BC0000000305",
       "alter table tbcorrespondentie alter column dvdmsbarcode type varchar(8)",
       "alter table tbcorrespondentie alter column dvdmsbarcode type text",
       "value too long for type character varying(8)", true},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.wat);
    // The row is made before the obstacle, with the barcode's text as its DMS code, so the message
    // finds it and only the update is refused.
    const int key = Document("", g.barcode);
    Database().Sql(g.sqlVoor);
    TEdcLk02 bericht;
    bericht.Identificatie = g.barcode;
    bericht.Link = "nieuw";
    bericht.Extra = {{"barcode", g.barcode}};
    EXPECT_EQ(Verwerk(bericht), vrFout);
    Database().Sql(g.sqlNa);
    EXPECT_NE(tekst_.find(g.reden), std::string::npos) << tekst_;
    // The link nieuw would have fitted, yet the old one is still there: the columns are written
    // together or not at all.
    EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(key), g.barcode + "|oude link|OUD|");
    if (!g.herhaal) continue;
    EXPECT_EQ(Verwerk(bericht), vrGeaccepteerd) << tekst_;
    EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(key), g.barcode + "|nieuw|" + g.barcode + "|");
  }
  // Possible only now that the first case has dropped its trigger, because PostgreSQL refuses to
  // drop a function that a trigger still uses.
  Database().Sql("drop function weiger()");
}

}  // namespace
