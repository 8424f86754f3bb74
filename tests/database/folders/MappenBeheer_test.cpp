// Case folders and the default hyperlink: the templates of the settings
// table, the filling of the placeholders, where a Windows template lands
// under the folder root, and the folders made on disk.
#include "folders/MappenBeheer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "DataModule.h"
#include "TestDatabase.h"
#include "TempFolder.h"

namespace {

// Checks the steps from a stored folder template to a folder on disk, first one by one without a
// database and then together. Templates are chosen by module and kind key, their placeholders are
// filled, and the result is mapped under a root and created. The hyperlink takes the same first
// steps but stays a Windows path. The database tests share rows that are inserted once and only
// read, while each test has its own data module and root folder.
TEST(MappenBeheerTest, PlaceholdersAreFilledAtTheirFirstOccurrenceWithoutRegardToCase) {
  const TDateTime maart = EncodeDate(2024, 3, 5);
  const struct {
    // A second occurrence of the same placeholder stays as text. The closing percent sign belongs
    // to the name, so %zaakjaar% does not match inside %zaakjaarmaand%. Date 0 is 30 December
    // 1899, hence 1899 and 189912.
    const char* sjabloon;
    TDateTime datum;
    const char* verwacht;
  } cases[] = {
      {"D:\\Zaken\\%zaakjaar%\\%zaaknr%", maart, "D:\\Zaken\\2024\\2024-0007"},
      {"%ZAAKJAARMAAND%/%ZaakNr%", maart, "202403/2024-0007"},
      {"%zaaknr%-%zaaknr%", maart, "2024-0007-%zaaknr%"},
      {"%zaakjaar%%zaakjaar%", maart, "2024%zaakjaar%"},
      {"%zaakjaar%/%zaakjaarmaand%", TDateTime(0), "1899/189912"},
      {"geen", maart, "geen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TObjMappenBeheer::VervangParameters(c.sjabloon, "2024-0007", c.datum), c.verwacht) << c.sjabloon;
  }
}

TEST(MappenBeheerTest, WindowsTemplatesLandUnderTheRootAndNothingLeadsOutOfIt) {
  const std::string root = "/srv/zaken/";
  const struct {
    // A drive letter goes, and so do the server and share of a network path; empty and "." parts
    // are skipped. A path already under the root is not nested again, but the match must end at a
    // folder border, so /srv/zakenarchief is refused. A ".." is refused, not resolved, as are
    // characters such as a colon, a star, a bar or a tab.
    const char* map;
    const char* verwacht;  // nullptr: refused
  } cases[] = {
      {"D:\\Zaken\\2024\\OMV-1", "/srv/zaken/Zaken/2024/OMV-1"},
      {"d:/Zaken/OMV-1", "/srv/zaken/Zaken/OMV-1"},
      {"\\\\fileserver\\dossiers\\Zaken\\OMV-1", "/srv/zaken/Zaken/OMV-1"},
      {"Zaken\\\\.\\OMV-1\\", "/srv/zaken/Zaken/OMV-1"},
      {"/srv/zaken/Zaken/OMV-1", "/srv/zaken/Zaken/OMV-1"},
      {"D:\\", "/srv/zaken"},
      {"/srv/zakenarchief/OMV-1", nullptr},
      {"/etc/OMV-1", nullptr},
      {"D:\\Zaken\\..\\..\\etc", nullptr},
      {"..", nullptr},
      {"Zaken\\OMV:1", nullptr},
      {"Zaken\\OMV*1", nullptr},
      {"Zaken\\OMV\t1", nullptr},
      {"Zaken\\a|b", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> pad = ZaakmapOpSchijf(c.map, root);
    if (c.verwacht == nullptr) {
      EXPECT_FALSE(pad.has_value()) << c.map << " gave " << pad.value_or("");
    } else {
      EXPECT_EQ(pad.value_or("<refused>"), c.verwacht) << c.map;
    }
  }
}

TEST(MappenBeheerTest, KindConditionCountsOnlyForModuleSixWithAKindKey) {
  // A blank condition holds for any kind, key -1 means that no kind is given, and module 14
  // ignores the condition.
  EXPECT_TRUE(TObjMappenBeheer::VoorwaardeGeldig("3;12;", 6, 12));
  EXPECT_TRUE(TObjMappenBeheer::VoorwaardeGeldig("112;", 6, 12));  // a substring test, as designed
  EXPECT_FALSE(TObjMappenBeheer::VoorwaardeGeldig("3;", 6, 12));
  EXPECT_TRUE(TObjMappenBeheer::VoorwaardeGeldig(" \t", 6, 12));
  EXPECT_TRUE(TObjMappenBeheer::VoorwaardeGeldig("3;", 6, -1));
  EXPECT_TRUE(TObjMappenBeheer::VoorwaardeGeldig("3;", 14, 12));
}

class MappenBeheerDatabaseTest : public TDatabaseSuite<MappenBeheerDatabaseTest> {
 protected:
  static void SetUpTestSuite() {
    // The insert needs the database that the base class sets up, so this call comes first.
    TDatabaseSuite::SetUpTestSuite();
    // DVITEM starts with the name of the module, D1LOGIC switches a folder template on, and DVINFO
    // holds the kind condition. The mixed capitals in section and item are deliberate data: these
    // rows must be found too.
    Database().Sql(
        "insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic, dvinfo) values "
        "('AanmaakMappen', 'OMGEVING_DOSSIER', 'D:\\Dossiers\\%zaakjaar%\\%zaaknr%', 'T', null),"
        "('AANMAAKMAPPEN', 'Omgeving_Post', 'D:\\Dossiers\\%zaakjaar%\\%zaaknr%\\Post', 'T', null),"
        "('AANMAAKMAPPEN', 'OMGEVING_UIT', 'D:\\Uit\\%zaaknr%', 'F', null),"
        "('AANMAAKMAPPEN', 'OMGEVINGXOUD', 'Omgevingxoud\\%zaaknr%', 'T', null),"
        "('AANMAAKMAPPEN', 'INFO_A', 'Info\\A', 'T', '3;12;'),"
        "('AANMAAKMAPPEN', 'INFO_B', 'Info\\B', 'T', '3;'),"
        "('AANMAAKMAPPEN', 'INFO_C', 'Info\\C', 'T', '  '),"
        "('AANMAAKMAPPEN', 'BOUW_GEBLOKT', 'Bezet\\%zaaknr%', 'T', null),"
        "('AANMAAKMAPPEN', 'BOUW_GEWOON', 'Bouw\\%zaakjaarmaand%', 'T', null),"
        "('AANMAAKMAPPEN', 'BOUW_BUITEN', 'D:\\..\\buiten', 'T', null),"
        "('Hyperlink_basis', 'Omgeving', '\\\\fs\\dossiers\\%zaakjaar%\\%zaaknr%', 'F', null),"
        "('Hyperlink_basis', 'OMGEVING', 'tweede', 'T', null),"
        "('Hyperlink_basis', 'Info', 'info\\%zaaknr%', 'T', '5;')");
  }

  void SetUp() override {
    dm_ = std::make_unique<TFrmDataModule>();
    dm_->SetLog({});
    // A fatal failure here keeps the test body from running without a connection.
    ASSERT_TRUE(dm_->InitDatamodule(Database().WebService()));
  }

  std::unique_ptr<TFrmDataModule> dm_;
  TempFolder root_;
};

TEST_F(MappenBeheerDatabaseTest, FoldersOfTheModuleAreMadeUnderTheRootWithModeAtMost0750) {
  const TDateTime datum = EncodeDate(2024, 3, 5);
  ::umask(0);  // the mode must not rely on the process's umask
  EXPECT_TRUE(AanmakenMappen(dm_->TblTbWorker, 14, "OMV2024-0007", datum, 0, false, -1, root_.Path()));
  ::umask(022);
  // The dataset belongs to the data module and is used by others, so it must be closed again.
  EXPECT_FALSE(dm_->TblTbWorker.Active());

  const std::string zaak = root_.Path() + "Dossiers/2024/OMV2024-0007";
  EXPECT_TRUE(std::filesystem::is_directory(zaak + "/Post"));
  // The underscore of the pattern stands for any character, as the
  // application has always read it.
  EXPECT_TRUE(std::filesystem::is_directory(root_.Path() + "Omgevingxoud/OMV2024-0007"));
  EXPECT_FALSE(std::filesystem::exists(root_.Path() + "Uit"));  // D1LOGIC "F"
  // Dossiers has no template of its own; as a parent made on the way it must get the same mode.
  for (const std::string& map : {root_.Path() + "Dossiers", zaak, zaak + "/Post"}) {
    struct stat info {};
    ASSERT_EQ(::stat(map.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u) << map;
  }
  // Made again: existing folders count as made.
  EXPECT_TRUE(AanmakenMappen(dm_->TblTbWorker, 14, "OMV2024-0007", datum, 0, true, -1, root_.Path()));
}

TEST_F(MappenBeheerDatabaseTest, AFailedFolderDoesNotStopTheOthers) {
  // This file blocks Bezet/B-1, and the template with ".." is refused, so the result is false.
  // Bouw/202403 must still be made, whatever the order of the rows.
  root_.Write("Bezet", "a file where a folder should be");
  EXPECT_FALSE(AanmakenMappen(dm_->TblTbWorker, 1, "B-1", EncodeDate(2024, 3, 5), 0, true, -1, root_.Path()));
  EXPECT_TRUE(std::filesystem::is_directory(root_.Path() + "Bouw/202403"));
  EXPECT_FALSE(std::filesystem::exists(root_.Path() + "../buiten"));
}

TEST_F(MappenBeheerDatabaseTest, ARootThatCannotHoldFoldersFailsWithoutRaising) {
  // A file where the root should be (tests run as root, so a folder without
  // write permission would not stop them).
  const std::string root = root_.Write("geen-map", "x") + "/";
  EXPECT_FALSE(AanmakenMappen(dm_->TblTbWorker, 14, "OMV-9", EncodeDate(2024, 3, 5), 0, false, -1, root));
}

TEST_F(MappenBeheerDatabaseTest, TemplatesFollowModuleSubModuleAndKindKey) {
  TObjAanmakenMappen mappen;
  mappen.ZetDataset(dm_->TblTbWorker);
  using V = std::vector<std::string>;
  // Templates come back unfilled. Kind 12 passes "3;12;" and the blank condition but not "3;";
  // with -1 all three pass.
  EXPECT_EQ(mappen.GeefSjablonen(6, 0, 12), (V{"Info\\A", "Info\\C"}));
  EXPECT_EQ(mappen.GeefSjablonen(6, 0, -1), (V{"Info\\A", "Info\\B", "Info\\C"}));
  EXPECT_TRUE(mappen.GeefSjablonen(7, 0, -1).empty());
  EXPECT_TRUE(mappen.GeefSjablonen(9, 0, -1).empty());
  // Without templates there is nothing to make, and that counts as success.
  EXPECT_TRUE(AanmakenMappen(dm_->TblTbWorker, 7, "M-1", EncodeDate(2024, 3, 5), 0, false, -1, root_.Path()));
}

TEST_F(MappenBeheerDatabaseTest, HyperlinkComesFromTheFirstRowWhateverItsLogicFlag) {
  auto& ds = dm_->TblTbWorker;
  // The row inserted first wins over "tweede" although its D1LOGIC is F. The server and share stay
  // in the link, unlike in a folder on disk.
  EXPECT_EQ(BepaalDefaultHyperlink(ds, 14, "OMV2024-0007", EncodeDate(2024, 3, 5), 0, -1),
            "\\\\fs\\dossiers\\2024\\OMV2024-0007");
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(BepaalDefaultHyperlink(ds, 6, "I-1", EncodeDate(2024, 3, 5), 0, -1), "info\\I-1");
  EXPECT_EQ(BepaalDefaultHyperlink(ds, 6, "I-1", EncodeDate(2024, 3, 5), 0, 12), "");  // first row's condition fails
  EXPECT_EQ(BepaalDefaultHyperlink(ds, 7, "M-1", EncodeDate(2024, 3, 5), 0, -1), "");
  EXPECT_EQ(BepaalDefaultHyperlink(ds, 1, "B-1", EncodeDate(2024, 3, 5), 0, -1), "");  // no template
}

}  // namespace
