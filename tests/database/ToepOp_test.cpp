// The module map and the version rule.
#include "ToepOp.h"

#include <gtest/gtest.h>

#include "DataModule.h"
#include "TestDatabase.h"
#include "Version.h"

namespace {

// Pins the fixed tables that turn a module letter into a number and a module into its table and
// column names, and the integer that stands for a database version. That integer ties the parts
// together: the module map reads it to choose the letter of module 13, and the data module derives
// two flags from it. The plain tests set it by hand; the last one reads it from a real view.
TEST(ToepOp, LettersAndModulesConvertBothWays) {
  // Only the first character counts, so "Wxyz" is 14 like "W". It is compared exactly: a small
  // letter, a leading space or an unknown letter gives 0. F and V share module 13, so the way back
  // needs the version.
  const struct {
    const char* letter;
    int module;
  } letters[] = {{"A", 9}, {"B", 1}, {"C", 4}, {"E", 7}, {"F", 13}, {"V", 13}, {"H", 3}, {"I", 6}, {"K", 12},
                 {"L", 10}, {"M", 8}, {"O", 2}, {"P", 11}, {"S", 5}, {"W", 14}, {"Wxyz", 14}, {"Vergunning", 13},
                 {"w", 0}, {"", 0}, {" W", 0}, {"D", 0}, {"\xC9", 0}};
  for (const auto& c : letters) EXPECT_EQ(TToepOp::LetterNaarModule(c.letter), c.module) << c.letter;

  const TToepOp zonderVersie;
  // The index is the module number. Modules 0 and 15, like 255 below, give one space and not an
  // empty text, and 13 gives F without a version.
  const char* expected[] = {" ", "B", "O", "H", "C", "S", "I", "E", "M", "A", "L", "P", "K", "F", "W", " "};
  for (int module = 0; module <= 15; ++module) EXPECT_EQ(zonderVersie.ModuleNaarLetter(module), expected[module]);
  EXPECT_EQ(zonderVersie.ModuleNaarLetter(255), " ");

  // Module 13 follows the request's database version.
  const struct {
    // V needs at least 30106: "3.1.10" becomes 301010 and passes, while "3.2" becomes 302 and an
    // empty text 0, so both stay with F.
    const char* versie;
    const char* letter;
  } versies[] = {{"3.1.6", "V"}, {"3.1.10", "V"}, {"3.1.5", "F"}, {"3.2", "F"}, {"", "F"}};
  for (const auto& c : versies) {
    TVersion versie;
    versie.Nummer = TVersion::VersieNummer(c.versie);
    TToepOp toepOp(&versie);
    toepOp.Module = 13;
    EXPECT_EQ(toepOp.GeefModuleLetter(), c.letter) << c.versie;
  }
}

TEST(ToepOp, CatalogueNamesPerModuleAndSubModule) {
  // Sub-modules matter in the rows of module 7: 1 and 2 have their own number column and contact
  // table, while 0 and 3 fall back to the TbMilInrichtingen names with those two left empty.
  // Capitals are compared exactly.
  const struct {
    int module;
    int sub;
    const char *tabel, *key, *nummer, *contacten;
  } rows[] = {
      {1, 0, "TbBouwvergunningen", "DnKeyBouwvergunningen", "DVBOUWNR", "TbBouwContactenNN"},
      {2, 0, "TbOvVergunningen", "DnKeyOvVergunningen", "DVVERGUNNINGSNR", "TbOvContactenNN"},
      {3, 0, "Tbhandhavingen", "DnKeyhandhavingen", "DVAANSCHRIJFNR", "TbHandhContactenNN"},
      {4, 0, "TbHorecaVergunningen", "DnKeyHorecaVergunningen", "DVVERGNUMMER", "TbHorecaContactenNN"},
      {5, 0, "TbBestemmingsplannen", "DnKeyBestemmingsplannen", "DVNUMMER", "TbBestemContactenNN"},
      {6, 0, "TbInfoAanvragen", "DnKeyInfoAanvraag", "DVINFONUMMER", "TbInfoContactenNN"},
      {7, 0, "TbMilInrichtingen", "DnKeyMilInrichtingen", "", ""},
      {7, 1, "TbMilInrichtingen", "DnKeyMilInrichtingen", "DVINRICHTINGNR", "TbMilContactenNN"},
      {7, 2, "TbMilVergunningen", "DnKeyMilVergunningen", "DVVERGNUMMER", "TbMilVergContactenNN"},
      {7, 3, "TbMilInrichtingen", "DnKeyMilInrichtingen", "", ""},
      {8, 0, "", "", "", ""},
      {13, 0, "TbMilInrichtingen", "DnKeyMilInrichtingen", "", ""},
      {14, 0, "TbOmgVergunning", "DnKeyOmgVergunningen", "DVZAAKCODE", "TbOmgVergContactenNN"},
      {14, 2, "TbOmgVergunning", "DnKeyOmgVergunningen", "DVZAAKCODE", "TbOmgVergContactenNN"},
      {0, 0, "", "", "", ""},
      {15, 1, "", "", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.module) + "/" + std::to_string(r.sub));
    EXPECT_EQ(TToepOp::GeefTabel(r.module, r.sub), r.tabel);
    EXPECT_EQ(TToepOp::GeefKeyKolom(r.module, r.sub), r.key);
    EXPECT_EQ(TToepOp::GeefNummerKolom(r.module, r.sub), r.nummer);
    EXPECT_EQ(TToepOp::GeefContactenTabel(r.module, r.sub), r.contacten);
  }
  const struct {
    int module;
    // An empty text means that the module has no such column, so a caller must test for it before
    // building SQL.
    const char *dms, *soort;
  } columns[] = {{1, "DVDMSCODE", "DNKEYSOORTPLAN"},       {2, "DVDMSCODE", "DVCODESOORTOVVERG"},
                 {3, "DVDMSCODE", ""},                     {4, "DVDMSZAAKCODE", "DNKEYSOORTHORVERG"},
                 {5, "", "DNKEYSOORTBESTPLAN"},            {6, "", "DNKEYSOORTINFOAANVR"},
                 {7, "DVDMSCODE", "DNKEYSOORTMILVERG"},    {13, "", ""},
                 {14, "DVDMSZAAKCODE", "DNKEYSOORTOMGVERG"}, {9, "", ""}};
  for (const auto& c : columns) {
    EXPECT_EQ(TToepOp::GeefDmsKolom(c.module), c.dms) << c.module;
    EXPECT_EQ(TToepOp::GeefSoortKolom(c.module), c.soort) << c.module;
  }
  EXPECT_EQ(TToepOp::MaxNummerLengte, 20);
}

TEST(Version, NumbersReplaceEveryDotByZero) {
  const struct {
    const char* tekst;
    int nummer;
  } cases[] = {{"3.1.0", 30100}, {"3.1.4", 30104}, {"3.1.6", 30106}, {"3.2.0", 30200}, {"3.1.10", 301010},
               {"3.2", 302},     {"", 0},          {"3.1.x", 0},     {"3.1.0 beta", 0}, {"99.99.99.99", 0}};
  for (const auto& c : cases) EXPECT_EQ(TVersion::VersieNummer(c.tekst), c.nummer) << c.tekst;

  const struct {
    const char* database;
    const char* gevraagd;
    // Plain integers are compared, so the number of digits weighs in: 301010 counts as at least
    // 30200, and 302 falls short of 30100.
    bool minimaal;
  } compare[] = {{"3.1.0", "3.1.0", true}, {"3.1.10", "3.1.0", true}, {"3.0.9", "3.1.0", false},
                 {"3.1.10", "3.2.0", true}, {"3.2", "3.1.0", false}};
  for (const auto& c : compare) {
    TVersion versie;
    versie.Nummer = TVersion::VersieNummer(c.database);
    EXPECT_EQ(versie.IsMinimaal(c.gevraagd), c.minimaal) << c.database << " >= " << c.gevraagd;
  }
  EXPECT_FALSE(TVersion().IsMinimaal("3.1.0"));  // nothing read yet

  const struct {
    const char* database;
    bool vanaf314, vanaf316;
  } flags[] = {{"3.1.3", false, false}, {"3.1.4", true, false}, {"3.1.6", true, true}, {"3.1.10", true, true}};
  for (const auto& c : flags) {
    TVersion versie;
    versie.Nummer = TVersion::VersieNummer(c.database);
    // No connection is made: the flags follow from the number alone, from 30104 and 30106 on.
    TFrmDataModule dm;
    dm.SetLog({});
    dm.ZetDatabaseVersie(versie);
    EXPECT_EQ(dm.DbVanaf314, c.vanaf314) << c.database;
    EXPECT_EQ(dm.DbVanaf316, c.vanaf316) << c.database;
  }
}

class VersionTest : public TDatabaseSuite<VersionTest> {};

TEST_F(VersionTest, CreateReadsTheViewEachTimeAndPassesItsErrors) {
  TSQLConnection connection;
  ASSERT_TRUE(MaakConnectie(connection, Database().Gegevens(), {}, {}));
  TVersion versie;
  // The escape string stores a leading space and a trailing tab, which must be gone from Versie
  // and must not turn the number into 0.
  Database().Sql("update tbadm_database_info set databaseversie = E' 3.1.4\\t'");
  versie.Create(connection);
  EXPECT_EQ(versie.Versie, "3.1.4");
  EXPECT_EQ(versie.Nummer, 30104);
  Database().Sql("update tbadm_database_info set databaseversie = '3.1.6'");
  versie.Create(connection);
  EXPECT_EQ(versie.Nummer, 30106);
  // Stands last because nothing here puts the view back. The failed read must reach the caller as
  // an exception.
  Database().Sql("drop view vwadm_database_info");
  EXPECT_THROW(versie.Create(connection), EDatabaseError);
}

}  // namespace
