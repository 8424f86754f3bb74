// The case table and DMS column of a case kind and module, and the code
// writers against the test cluster.
#include "zaak/AanvraagTag.h"

#include <gtest/gtest.h>

#include "DataModule.h"
#include "RequestContext.h"
#include "TestDatabase.h"

namespace {

TEST(AanvraagTagTest, TableAndDmsColumnByCaseKindAndModule) {
  const struct {
    int soort, module;
    const char* tabel;
    const char* kolom;
  } cases[] = {
      {1, 14, "tbinspecties", "dvdmszaakcode"},  {5, 3, "tbklachten", "dvdmszaakcode"},
      {3, 2, "TbOvVergunningen", "DVDMSCODE"},   {2, 3, "Tbhandhavingen", "DVDMSCODE"},
      {4, 7, "TbMilVergunningen", "DVDMSCODE"},  {3, 14, "TbOmgVergunning", "DVDMSZAAKCODE"},
      {6, 1, "", "DVDMSCODE"},                   {3, 5, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.soort) + "/" + std::to_string(c.module));
    EXPECT_EQ(TObjAanvraagTag::GeefTabel(c.soort, c.module), c.tabel);
    EXPECT_EQ(TObjAanvraagTag::GeefDmsKolom(c.soort, c.module), c.kolom);
  }
}

class AanvraagTagDbTest : public TDatabaseSuite<AanvraagTagDbTest> {
 protected:
  void SetUp() override {
    dm_ = VerbondenDataModule(Database());
    tag_.Initialiseer(*dm_, context_);
  }
  static TRijen Rij(const std::string& sql) { return Database().Waarden(sql); }
  std::unique_ptr<TFrmDataModule> dm_;
  TRequestContext context_;
  TObjAanvraagTag tag_;
};

TEST_F(AanvraagTagDbTest, CodesGoToTheCurrentModulesTableWholeAndBound) {
  const int key = Database().Sleutel("insert into tbomgvergunning (dvzaakcode) values ('Z1')");
  const std::string lang(40, 'x');
  context_.ToepOp.Module = 14;
  EXPECT_EQ(tag_.ZetZaakcodes(key, "O'Brien; drop table tbomgvergunning", lang, true), "");
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Rij("select dvdmszaakcode, dvintzaakcode from tbomgvergunning where dnkey = " + std::to_string(key)),
      "O'Brien; drop table tbomgvergunning|" + std::string(40, 'x') + "|");
  // A code longer than its column is not cut into another code: the
  // database refuses it.
  EXPECT_NE(tag_.ZetZaakcodes(key, "O'Brien; drop table tbomgvergunning", std::string(41, 'y'), true), "");
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Rij("select dvintzaakcode from tbomgvergunning where dnkey = " + std::to_string(key)),
      std::string(40, 'x') + "|");

  tag_.ZetZaakcodes(key, "ANDER", "NIET", false);
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Rij("select dvdmszaakcode, dvintzaakcode from tbomgvergunning where dnkey = " + std::to_string(key)),
      "ANDER|" + std::string(40, 'x') + "|");

  // Module 1 has no code writer: nothing is written.
  context_.ToepOp.Module = 1;
  tag_.ZetZaakcodes(key, "B", "B", true);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Rij("select dvdmszaakcode from tbomgvergunning where dnkey = " + std::to_string(key)), "ANDER|");
}

TEST_F(AanvraagTagDbTest, InspectionCodes) {
  const int key = Database().Sleutel("insert into tbinspecties (dvdmszaakcode) values (null)");
  tag_.ZetInspectieZaakcodes(key, "INS-1", "I", false);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Rij("select dvdmszaakcode, dvintzaakcode from tbinspecties where dnkey = " + std::to_string(key)),
                      "INS-1|<null>|");
  tag_.ZetInspectieZaakcodes(key, "INS-2", "INT-2", true);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Rij("select dvdmszaakcode, dvintzaakcode from tbinspecties where dnkey = " + std::to_string(key)),
                      "INS-2|INT-2|");
}

}  // namespace
