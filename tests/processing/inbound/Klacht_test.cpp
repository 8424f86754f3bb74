// A new complaint against the test cluster: the complaint number from its
// setting, the row with complainant and observation address, the internal
// case code only from database version 3.1.4, and the failures.
#include "inbound/Klacht.h"

#include <gtest/gtest.h>

#include "DataModule.h"
#include "RequestContext.h"
#include "TestDatabase.h"
#include "inbound/Betrekking.h"
#include "inbound/Contact.h"

namespace {

// Data module and context share this fixed moment, so the dates in the rows can be compared
// literally. The time of 14:30 shows that only the day is stored: the row gets 2024-03-07
// 00:00:00.
class FixedClock : public TClock {
 public:
  TDateTime Now() const override { return EncodeDateTime(2024, 3, 7, 14, 30, 0); }
};

// The kind of nuisance and the check constraint are made once for the suite; complaints and
// settings are renewed before each test, so numbering starts at 1 every time and a test may change
// a setting without restoring it.
class KlachtTest : public TDatabaseSuite<KlachtTest> {
 protected:
  // Hides the function of the same name in the base class, which therefore has to be called here,
  // and first, because the statements below need its database.
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    Database().Sql("insert into tbklachtoverlast (dnkey, dvomsoverlast) values (4, 'Geluid')");
    // Lets a test make the write of a complaint fail.
    Database().Sql("alter table tbklachten add constraint klacht_weiger check (dvklachtoms <> 'Weiger')");
  }
  void SetUp() override {
    Database().Sql("delete from tbklachten");
    Database().Sql("delete from tbinitialisatie");
    // The nuisance key 4 refers to the row made in SetUpTestSuite. The number setting gives the
    // prefix KL and leaves the number of digits null, which yields 13 digits, 15 characters in
    // all.
    Database().Sql("insert into tbinitialisatie (dvsectie, dvitem, dvstring, dfnumber2) values "
                   "('Koppeling Zaak', 'DummyKlachtOverlastKey', null, 4), ('NieuweVergunningen', 'Klachten', 'KL', null)");
    dm_ = std::make_unique<TFrmDataModule>(clock_);
    dm_->SetLog({});
    ASSERT_TRUE(dm_->InitDatamodule(Database().WebService()));
    dm_->DbVanaf314 = true;
    klacht_.Initialiseer(*dm_, context_);
    klacht_.InrichtingKey = 12;
    klacht_.BehandelaarCode = "JDV";
  }
  // Ordered by key, so complaints appear in the order in which they were stored; each row ends in
  // a line break.
  static TRijen Rij(const std::string& kolommen) {
    return Database().Waarden("select " + kolommen + " from tbklachten order by dnkey", "\n");
  }

  FixedClock clock_;
  TRequestContext context_{clock_};
  std::unique_ptr<TFrmDataModule> dm_;
  TObjKlacht klacht_;
};

TEST_F(KlachtTest, PersonComplainantAndObservationAddressFillTheRow) {
  TObjContactPersoon klager;
  klager.Initialiseer(*dm_, context_);
  klager.Bsn = "999990019";
  // Given without points and in lower case; the row has J.P. instead. The complainant's postcode
  // 1234ab likewise gets a space, while that of the observation address is stored as given.
  klager.Voorletters = "jp";
  klager.Voorvoegsel = "van der";
  klager.Achternaam = "Jansen";
  klager.Geslacht = "O";
  klager.Adres.Straat = "Dorpsstraat";
  klager.Adres.Huisnummer = "12";
  klager.Adres.Postcode = "1234ab";
  klager.Adres.Woonplaats = "Voorbeeldstad";
  TObjBetrekking adres;
  adres.Initialiseer(*dm_, context_);
  adres.Straat = "Plein";
  adres.Postcode = "1234AC";
  adres.Woonplaats = "Voorbeeldstad";
  klacht_.Klager = &klager;
  klacht_.Waarnemingsadres = &adres;

  // Long enough to show through length(dvklachtoms) that the description is stored whole.
  const std::string lang(300, 'x');
  ASSERT_TRUE(klacht_.MaakKlacht(lang, "0599CASESYSZ2024000000000000000000000044", "Z-2024-0044"))
      << klacht_.Foutmelding;
  EXPECT_EQ(klacht_.Klachtnummer, "KL0000000000001");
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Rij("dnkeymilinrichtingen, dnkeyklachtoverlast, dvcodemedewerkers, dvklagerbsn, dvklagervoorl, "
          "dvklagervoorvoeg, dvklagerachternaam, dvklagergeslacht, dvklagerwoonplaats, dvklagerstraat, "
          "dvklagerhuisnr, dvklagerhuisletter, dvklagerpostcode, dvwaarnemingpc, dvwaarnemingstraat, "
          "dvwaarnemingplaats, dvcodeexternebron, dvintzaakcode, dvdmszaakcode, length(dvklachtoms), "
          "dddatumklacht, dddatumoverlast"),
      "12|4|JDV|999990019|J.P.|van der|Jansen|O|Voorbeeldstad|Dorpsstraat|12|<null>|1234 ab|1234AC|Plein|"
      "Voorbeeldstad|KL0000000000001|0599CASESYSZ2024000000000000000000000044|Z-2024-0044|300|"
      "2024-03-07 00:00:00|2024-03-07 00:00:00|\n");
}

TEST_F(KlachtTest, CompanyComplainantLeavesThePersonColumnsEmptyAndNumbersFollowOn) {
  // Asks for 20 digits, yet the numbers below keep the same 15 characters as with the null of
  // SetUp.
  Database().Sql("update tbinitialisatie set dfnumber2 = 20 where dvitem = 'Klachten'");
  TObjContactBedrijf bedrijf;
  bedrijf.Initialiseer(*dm_, context_);
  bedrijf.StatutaireNaam = "Bouwadvies Noord B.V.";
  bedrijf.NnpId = "123456789";
  bedrijf.Adres.Woonplaats = "Havenstad";
  klacht_.Klager = &bedrijf;
  // The same object makes both complaints, so the second call has to determine a new number and
  // may not reuse the Klachtnummer left by the first.
  ASSERT_TRUE(klacht_.MaakKlacht("Stank", "Z-1", "Z-1"));
  ASSERT_TRUE(klacht_.MaakKlacht("Stank", "Z-2", "Z-2"));
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Rij("dvklagerbsn, dvklagervoorl, dvklagerachternaam, dvklagergeslacht, dvklagerwoonplaats, "
                          "dvcodeexternebron, dvintzaakcode"),
                      "<null>|<null>|<null>|<null>|Havenstad|KL0000000000001|Z-1|\n"
                      "<null>|<null>|<null>|<null>|Havenstad|KL0000000000002|Z-2|\n");
}

TEST_F(KlachtTest, InternalCaseCodeOnlyFromDatabaseVersion314) {
  // Overrides the true of SetUp. The internal code then stays null, while the DMS code is still
  // written.
  dm_->DbVanaf314 = false;
  ASSERT_TRUE(klacht_.MaakKlacht("Stank", "0599CASESYSZ2024000000000000000000000044", "Z-2024-0044"));
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij("dvintzaakcode, dvdmszaakcode"), "<null>|Z-2024-0044|\n");
}

TEST_F(KlachtTest, FailuresGiveTheirTextAndWriteNothing) {
  // This description breaks the check constraint, so the insert itself fails and the database's
  // text, with the constraint's name, ends up in Foutmelding.
  EXPECT_FALSE(klacht_.MaakKlacht("Weiger", "Z-1", "Z-1"));
  EXPECT_NE(klacht_.Foutmelding.find("klacht_weiger"), std::string::npos) << klacht_.Foutmelding;

  // There is no kind of nuisance with key 99. This failure comes from checking the setting and has
  // a fixed text, unlike the database error above.
  Database().Sql("update tbinitialisatie set dfnumber2 = 99 where dvitem = 'DummyKlachtOverlastKey'");
  EXPECT_FALSE(klacht_.MaakKlacht("Stank", "Z-1", "Z-1"));
  EXPECT_EQ(klacht_.Foutmelding, "Key DummyKlachtOverlastKey is niet correct");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij("dnkey"), "");
}

}  // namespace
