// The location of an incoming case: reading the address, establishment and
// public-space blocks, the parcel and establishment searches, the new
// establishment, the dummy fallbacks and the observation address.
#include "inbound/Betrekking.h"

#include <gtest/gtest.h>

#include "DataModule.h"
#include "Instellingen.h"
#include "RequestContext.h"
#include "TestDatabase.h"
#include "XmlTestSupport.h"

namespace {

// Joins the eight fields with bars, so an empty field shows as two adjacent bars or a bar at the
// end. "Utrecht|Neude||||||" is a town and a street followed by six empty fields.
TRijen Velden(const TObjBetrekking& b) {
  return {b.Woonplaats + "|" + b.Straat + "|" + b.Huisnummer + "|" + b.Huisletter + "|" + b.Huisnummertoevoeging +
              "|" + b.Postcode + "|" + b.Vestigingsnummer + "|" + b.Handelsnaam,
          {"Woonplaats", "Straat", "Huisnummer", "Huisletter", "Huisnummertoevoeging", "Postcode", "Vestigingsnummer",
           "Handelsnaam"},
          ""};
}

// The kind passed to LeesAdres decides which elements count. An address ignores vestigingsNummer,
// an establishment takes its address from verblijfsadres with the aoa. names, and a public space
// ignores the house number. Numbers stay text, so the leading zeros of 000012345678 are kept.
TEST(BetrekkingLezenTest, ReadsEachKindFromItsElement) {
  const struct {
    const char* xml;
    std::uint8_t soort;
    const char* velden;
  } cases[] = {
      {"<adres><wpl.woonplaatsNaam>Amsterdam</wpl.woonplaatsNaam><gor.openbareRuimteNaam>Dam"
       "</gor.openbareRuimteNaam><huisnummer>1</huisnummer><huisletter>a</huisletter><huisnummertoevoeging>bis"
       "</huisnummertoevoeging><postcode>1012JS</postcode><vestigingsNummer>x</vestigingsNummer></adres>",
       bsAdres, "Amsterdam|Dam|1|a|bis|1012JS||"},
      {"<vestiging><vestigingsNummer>000012345678</vestigingsNummer><handelsnaam>Bakker &amp; Zn</handelsnaam>"
       "<verblijfsadres><wpl.woonplaatsNaam>Delft</wpl.woonplaatsNaam><gor.openbareRuimteNaam>Markt"
       "</gor.openbareRuimteNaam><aoa.huisnummer>5</aoa.huisnummer><aoa.huisletter>B</aoa.huisletter>"
       "<aoa.huisnummertoevoeging>2</aoa.huisnummertoevoeging><aoa.postcode>2611GP</aoa.postcode>"
       "</verblijfsadres></vestiging>",
       bsVestiging, "Delft|Markt|5|B|2|2611GP|000012345678|Bakker & Zn"},
      // Without verblijfsadres the address stays empty; the address elements
      // of the vestiging itself do not count.
      {"<vestiging><vestigingsNummer>12345678</vestigingsNummer><wpl.woonplaatsNaam>X</wpl.woonplaatsNaam>"
       "</vestiging>",
       bsVestiging, "||||||12345678|"},
      {"<openbareRuimte><wpl.woonplaatsNaam>Utrecht</wpl.woonplaatsNaam><gor.openbareRuimteNaam>Neude"
       "</gor.openbareRuimteNaam><huisnummer>9</huisnummer></openbareRuimte>",
       bsOpenbareRuimte, "Utrecht|Neude||||||"},
  };
  for (const auto& c : cases) {
    TZvXMLParser doc;
    LoadText(doc, c.xml);
    TObjBetrekking b;
    // The root is the address, establishment or public-space element itself, not a parent of it.
    // Reading needs no Initialiseer and no database.
    b.LeesAdres(&doc.Root(), c.soort);
    EXPECT_EQ(b.Soort, c.soort);
    EXPECT_PRED_FORMAT2(GelijkeRijen, Velden(b), c.velden) << c.xml;
  }
}

// ---------------------------------------------------------------------------
// Against the test cluster

class BetrekkingDbTest : public TDatabaseSuite<BetrekkingDbTest> {
 protected:
  // Empties the tables that the tests fill, so that counts and unconditional updates concern just
  // the rows of the current test. Module 14 is the starting point, in which a new establishment
  // may be created; tests that need another module change context_ before they make their object.
  void SetUp() override {
    for (const char* tabel : {"tbperceeladressen", "tbmilinrichtingen", "tbinitialisatie", "tbklachten"}) {
      Database().Sql(std::string("delete from ") + tabel);
    }
    dm_ = std::make_unique<TFrmDataModule>();
    dm_->SetLog({});
    ASSERT_TRUE(dm_->InitDatamodule(Database().WebService()));
    context_.ToepOp.Module = 14;
  }
  // Takes five SQL values in column order: town, street, number, letter and addition. The caller
  // writes the quotes, or null, and gets back the key of the new row.
  static int Perceel(const std::string& values) {
    return Database().Sleutel(
        "insert into tbperceeladressen (dvobjplaats, dvobjstraat, dvobjhuisnummer, dvobjhuisletter, "
        "dvobjhuisnrtoevoeg) values (" +
        values + ")");
  }
  // Takes four SQL values: parcel key, trade name, establishment number and chamber-of-commerce
  // number. The last two are separate columns, and a test fills the one that its number belongs
  // in.
  static int Inrichting(const std::string& values) {
    return Database().Sleutel(
        "insert into tbmilinrichtingen (dnkeyperceeladressen, dvhandelsnaam, dvvestigingsnr, dvkvknr) values (" +
        values + ")");
  }
  // The value is an SQL expression, so text needs its own quotes, as in 'INR-', while a number
  // goes without them.
  static void Instelling(const std::string& sectie, const std::string& item, const std::string& kolom,
                         const std::string& waarde) {
    ZetInstelling(Database(), sectie, item, kolom, waarde);
  }
  static TRijen Waarde(const std::string& sql) { return Database().Waarden(sql); }
  // Initialiseer already looks up the dummy parcel, so settings and parcels have to be in the
  // database before this is called.
  std::unique_ptr<TObjBetrekking> Nieuw(std::uint8_t soort = bsStandaard) {
    auto b = std::make_unique<TObjBetrekking>();
    b->Initialiseer(*dm_, context_);
    b->Soort = soort;
    return b;
  }
  // The address is fixed at Markt 5 in Delft. A test decides whether the parcel search succeeds by
  // adding a parcel with that address or leaving it out.
  std::unique_ptr<TObjBetrekking> Vestiging(const std::string& nummer, const std::string& handelsnaam) {
    auto b = Nieuw(bsVestiging);
    b->Vestigingsnummer = nummer;
    b->Handelsnaam = handelsnaam;
    b->Woonplaats = "Delft";
    b->Straat = "Markt";
    b->Huisnummer = "5";
    return b;
  }

  std::unique_ptr<TFrmDataModule> dm_;
  TRequestContext context_;
};

TEST_F(BetrekkingDbTest, DummyParcelOnlyWhenItsRowExists) {
  EXPECT_EQ(Nieuw()->PerceelKey, -1);  // no setting
  Instelling("Koppeling Zaak", "DummyLokatiePerceelkey", "dfnumber2", "424242");
  EXPECT_EQ(Nieuw()->PerceelKey, -1);  // no such row
  const int dummy = Perceel("'Dummy', 'Dummy', '0', null, null");
  // No where clause is needed, as the setting is the one row in the table.
  Database().Sql("update tbinitialisatie set dfnumber2 = " + std::to_string(dummy));
  auto b = Nieuw();
  EXPECT_EQ(b->PerceelKey, dummy);
  EXPECT_EQ(b->InrichtingKey, -1);
  EXPECT_EQ(b->Soort, bsStandaard);
  // Not found: the dummy parcel stays.
  b->Woonplaats = "Nergens";
  // The failed search does not reset the key to -1.
  b->ZoekPerceel();
  EXPECT_EQ(b->PerceelKey, dummy);
}

// All five parts of the address must match, without regard to case. An empty letter or addition in
// the message matches a null as well as an empty column, but not a filled one: Dam 1 without a
// letter gives the bare parcel although three others share that number.
TEST_F(BetrekkingDbTest, ParcelSearch) {
  const int kaal = Perceel("'Amsterdam', 'Dam', '1', null, null");
  const int letter = Perceel("'Amsterdam', 'Dam', '1', 'A', null");
  const int toevoeging = Perceel("'Amsterdam', 'Dam', '1', null, 'bis'");
  const int beide = Perceel("'Amsterdam', 'Dam', '1', 'a', 'BIS'");
  // The doubled quote is SQL notation; the stored name is 's-Hertogenbosch. This row has empty
  // texts where the others have null.
  const int leeg = Perceel("'''s-Hertogenbosch', 'Markt', '10', '', ''");
  const struct {
    const char *plaats, *straat, *nummer, *letter, *toevoeging;
    int perceel;
  } cases[] = {
      {"AMSTERDAM", "dam", "1", "", "", kaal},
      {"Amsterdam", "Dam", "1", "a", "", letter},
      {"Amsterdam", "Dam", "1", "", "BIS", toevoeging},
      {"Amsterdam", "Dam", "1", "A", "bis", beide},
      {"'s-hertogenbosch", "MARKT", "10", "", "", leeg},
      {"Amsterdam", "Dam", "01", "", "", -1},  // the number is compared as text
      {"Amsterdam", "Dam", "1", "B", "", -1},
      {"Amsterdam' or '1'='1", "Dam", "1", "", "", -1},
  };
  for (const auto& c : cases) {
    auto b = Nieuw(bsAdres);
    b->Woonplaats = c.plaats;
    b->Straat = c.straat;
    b->Huisnummer = c.nummer;
    b->Huisletter = c.letter;
    b->Huisnummertoevoeging = c.toevoeging;
    b->Postcode = "9999XX";  // takes no part
    b->ZoekPerceel();
    // A miss gives -1, because there is no dummy parcel setting in this test. The town with quotes
    // in it is compared as one whole name and therefore matches nothing.
    EXPECT_EQ(b->PerceelKey, c.perceel) << c.plaats << " " << c.letter << " " << c.toevoeging;
  }
}

TEST_F(BetrekkingDbTest, KnownEstablishmentGivesItsKeyAndParcelAndTakesTheTradeName) {
  const int adres = Perceel("'Delft', 'Markt', '5', null, null");
  // The establishment's own parcel lies elsewhere than the address in the message, which shows
  // which of the two is used.
  const int eigen = Perceel("'Delft', 'Elders', '7', null, null");
  const int metPerceel = Inrichting(std::to_string(eigen) + ", 'Oud', '000012345678', null");
  const int zonderPerceel = Inrichting("null, 'Oud', null, '1234567A'");

  auto b = Vestiging("000012345678", "Nieuw & Co");
  ASSERT_TRUE(b->ZoekVergunningLocatie());
  EXPECT_EQ(b->InrichtingKey, metPerceel);
  // The address in the message would have led to the parcel on the Markt; the establishment's own
  // parcel goes before it.
  EXPECT_EQ(b->PerceelKey, eigen);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarde("select dvhandelsnaam from tbmilinrichtingen where dnkey = " + std::to_string(metPerceel)),
                      "Nieuw & Co|");

  // Without a parcel of its own the establishment keeps the searched one;
  // the number is matched without regard to case.
  auto c = Vestiging("1234567a", "");
  ASSERT_TRUE(c->ZoekVergunningLocatie());
  EXPECT_EQ(c->InrichtingKey, zonderPerceel);
  EXPECT_EQ(c->PerceelKey, adres);
  // The empty trade name from the message is written as well: 'Oud' becomes an empty text, not
  // null.
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Waarde("select dvhandelsnaam from tbmilinrichtingen where dnkey = " + std::to_string(zonderPerceel)), "|");
  // Both searches found a row, so none was added.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Waarde("select count(*) from tbmilinrichtingen"), "2|");
}

TEST_F(BetrekkingDbTest, NewEstablishmentWithGeneratedNumber) {
  // The setting gives the prefix and, in dfnumber2, the number of digits: INR- with 3 makes
  // INR-001.
  Instelling("NieuweVergunningen", "Milieu-inrichtingen", "dvstring", "'INR-'");
  Database().Sql("update tbinitialisatie set dfnumber2 = 3");
  const int adres = Perceel("'Delft', 'Markt', '5', null, null");
  Inrichting("null, 'Hoog', null, null");
  // Gives the existing row a key far above those handed out by the sequence, so that taking the
  // largest key of the table would give the wrong row.
  Database().Sql("update tbmilinrichtingen set dnkey = 800000");

  // An unknown chamber-of-commerce number: one new row with that number.
  auto b = Vestiging("87654321", "Bakker's");
  ASSERT_TRUE(b->ZoekVergunningLocatie());
  ASSERT_GT(b->InrichtingKey, 0);
  EXPECT_NE(b->InrichtingKey, 800000);  // the key of its own insert
  EXPECT_EQ(b->PerceelKey, adres);
  // Eight digits go to dvkvknr and leave dvvestigingsnr null. The trade name fills both name
  // columns, and its quote is stored as it is.
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarde("select dnkeyperceeladressen, dvinrichtingnaam, dvhandelsnaam, dvinrichtingnr, dvkvknr, "
                             "dvvestigingsnr from tbmilinrichtingen where dnkey = " +
                             std::to_string(b->InrichtingKey)),
                      std::to_string(adres) + "|Bakker's|Bakker's|INR-001|87654321|<null>|");
  // A second message with the same number finds it.
  auto c = Vestiging("87654321", "Bakker's");
  // The complaint search uses the same number and finds the row that the permit search made.
  ASSERT_TRUE(c->ZoekKlachtLocatie());
  EXPECT_EQ(c->InrichtingKey, b->InrichtingKey);

  // A number of another length: a row without number columns, next number.
  auto d = Vestiging("1234567890", "Tien");
  // Ten characters fit neither number column, so the number is not stored and a later message
  // could not find this row by it.
  ASSERT_TRUE(d->ZoekInrichting());
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarde("select dvinrichtingnr, dvkvknr, dvvestigingsnr from tbmilinrichtingen where dnkey = " +
                             std::to_string(d->InrichtingKey)),
                      "INR-002|<null>|<null>|");
  // The row with the high key and the two new ones.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Waarde("select count(*) from tbmilinrichtingen"), "3|");

  // In module 2 nothing is created.
  context_.ToepOp.Module = 2;
  for (const char* nummer : {"", "1234567890", "11112222"}) {
    auto e = Vestiging(nummer, "Niet");
    // True means that the search ran without error, not that something was found; the key tells
    // that. An empty number, one of an unusual length and an unknown number of eight digits all
    // leave it at -1.
    ASSERT_TRUE(e->ZoekVergunningLocatie());
    EXPECT_EQ(e->InrichtingKey, -1) << nummer;
  }
  EXPECT_PRED_FORMAT2(GelijkeRijen, Waarde("select count(*) from tbmilinrichtingen"), "3|");
}

TEST_F(BetrekkingDbTest, NoEstablishmentIsCreatedForAPermitWithoutParcel) {
  // No parcel and no dummy: the permit cannot be made, so no establishment
  // is left behind for it. A complaint needs no parcel and gets one.
  auto b = Vestiging("11112222", "Wees");
  b->Woonplaats = "Nergens";
  ASSERT_TRUE(b->ZoekVergunningLocatie());
  EXPECT_EQ(b->PerceelKey, -1);
  EXPECT_EQ(b->InrichtingKey, -1);
  EXPECT_PRED_FORMAT2(GelijkeRijen, Waarde("select count(*) from tbmilinrichtingen"), "0|");

  // The same object is searched again, now as a complaint. The new row gets -1 as its parcel key,
  // since no parcel was found.
  ASSERT_TRUE(b->ZoekKlachtLocatie());
  EXPECT_GT(b->InrichtingKey, 0);
  EXPECT_PRED_FORMAT2(GelijkeRijen, Waarde("select dnkeyperceeladressen, dvkvknr from tbmilinrichtingen"),
                      "-1|11112222|");
}

// A permit falls back on the dummy establishment in module 7 with submodule 2, but not in 7/1 or
// 14/0. A complaint does so in both modules tried, 14 and 2. In each case the dummy is used just
// when its row exists.
TEST_F(BetrekkingDbTest, DummyEstablishmentFallbacks) {
  const int adres = Perceel("'Delft', 'Markt', '5', null, null");
  const struct {
    int module, subModule;
    std::uint8_t soort;
    bool klacht, dummyBestaat, dummy;
  } cases[] = {
      {7, 2, bsStandaard, false, true, true},   {7, 2, bsStandaard, false, false, false},
      {7, 2, bsAdres, false, true, true},       {7, 2, bsOpenbareRuimte, false, true, true},
      {7, 1, bsStandaard, false, true, false},  {14, 0, bsAdres, false, true, false},
      {14, 0, bsStandaard, true, true, true},   {2, 0, bsAdres, true, true, true},
      {2, 0, bsAdres, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.module) + "/" + std::to_string(c.subModule) + " soort " + std::to_string(c.soort) +
                 (c.klacht ? " klacht" : " vergunning") + (c.dummyBestaat ? "" : " zonder dummy"));
    // Both tables are refilled for each case, so the key of the dummy differs per case. The parcel
    // table is left alone, which keeps the parcel key valid throughout.
    Database().Sql("delete from tbmilinrichtingen");
    Database().Sql("delete from tbinitialisatie");
    const int dummy = Inrichting("null, 'Dummy', null, null");
    // A key 1000 higher belongs to no row, so the setting is there but points nowhere.
    Instelling("Koppeling Zaak", "DummyInrichtingkey", "dfnumber2",
               std::to_string(c.dummyBestaat ? dummy : dummy + 1000));
    context_.ToepOp.Module = c.module;
    context_.ToepOp.SubModule = c.subModule;
    auto b = Nieuw(c.soort);
    b->Woonplaats = "Delft";
    b->Straat = "Markt";
    b->Huisnummer = "5";
    ASSERT_TRUE(c.klacht ? b->ZoekKlachtLocatie() : b->ZoekVergunningLocatie());
    EXPECT_EQ(b->InrichtingKey, c.dummy ? dummy : -1);
    // Only a permit searches the parcel of an address.
    EXPECT_EQ(b->PerceelKey, c.soort != bsStandaard && !c.klacht ? adres : -1);
  }
}

// SchrijfWaarnemingsadres fills fields of the record that is current in TblTbWorker. The caller
// has to open the dataset and append a record first, and post it afterwards.
TEST_F(BetrekkingDbTest, ObservationAddressOfAComplaint) {
  TClientDataSet& klacht = dm_->TblTbWorker;
  auto b = Nieuw(bsAdres);
  b->Postcode = "1012JS";
  b->Straat = "Dam";
  b->Huisnummer = "1";
  klacht.Close();
  // No row has key -1, so this opens an empty dataset that has all the columns.
  klacht.SetCommandText("select * from TbKlachten where DnKey = -1");
  klacht.Open();
  klacht.Append();
  b->SchrijfWaarnemingsadres();
  klacht.Post();
  klacht.Close();
  // The town was not filled in, and an empty field is stored as null.
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Waarde("select dvwaarnemingpc, dvwaarnemingstraat, dvwaarnemingplaats from tbklachten"),
                      "1012JS|Dam|<null>|");
}

}  // namespace
