// The application schema as the service's statements use it.
#include <gtest/gtest.h>

#include "TestDatabase.h"

namespace {

class SchemaTest : public TDatabaseSuite<SchemaTest> {
 protected:
};

TEST_F(SchemaTest, DatabaseIsUtf8WithByteOrderAndListsItsViews) {
  const TDbResult settings = Database().Sql(
      "select pg_encoding_to_char(encoding), datcollate, datctype from pg_database where datname = current_database()");
  EXPECT_EQ(settings.Rows[0][0].Text, "UTF8");
  EXPECT_EQ(settings.Rows[0][1].Text, "C");
  EXPECT_EQ(settings.Rows[0][2].Text, "C");

  const char* views[] = {"VWADM_DATABASE_INFO", "VWADM_VIEWS",        "VWPERCEELADRESSEN",  "VWFRMALLEAANVRAGEN",
                         "VWDMSZAAKTYPECODES",  "VWPROCEDURES_SOORTVERG", "VWPROCEDURESTAPPEN", "VWFRMLOKATIES",
                         "VWBOUWVERGOBJSTRSP",  "VWOVVERGSTRAAT",     "VWHANDHSTRAAT",      "VWHORECAVERGSTRAAT",
                         "VWMILINROBJSTRAAT",   "VWMILVERGOBJSTRAAT", "VWOMGVERGOBJSTRAAT", "VWFRMACTIEFINBEHBIJ"};
  for (const char* view : views) {
    EXPECT_EQ(Database().Sql(std::string("Select DvNaam from VWADM_VIEWS where Upper(DvNaam) = '") + view + "'").Rows.size(),
              1u)
        << view;
  }
}

TEST_F(SchemaTest, VersionRowIsSettable) {
  EXPECT_EQ(Database().Sql("select databaseversie from VWADM_DATABASE_INFO").Rows[0][0].Text, "3.1.6");
  Database().Sql("update tbadm_database_info set databaseversie = '3.1.3'");
  EXPECT_EQ(Database().Sql("select * from vwadm_database_info").Rows[0][0].Text, "3.1.3");
  Database().Sql("update tbadm_database_info set databaseversie = '3.1.6'");
}

TEST_F(SchemaTest, NewKeysAreLargerThanEveryKeyAlreadyThere) {
  Database().Sql("insert into tbcontactadressen (dnkey, dvachternaam) values (500, 'fixture')");
  const TDbResult added = Database().Sql("insert into TBCONTACTADRESSEN (DVACHTERNAAM) values ('new') returning dnkey");
  EXPECT_EQ(added.Rows[0][0].Int, 501);
  // Every table the service inserts into gives keys itself.
  const char* tables[] = {"TBINITIALISATIE", "TbTermijnBewStappen", "TbChkItWerk", "TBOMGVERGUNNING",
                          "TBMILVERGUNNINGEN", "TBOVVERGUNNINGEN", "TBINBEHANDELINGBIJ", "TbOvContactenNN",
                          "TbMilVergContactenNN", "TbOmgVergContactenNN", "TBVRIJEVELDEN", "TBMILINRICHTINGEN",
                          "TBCONTACTADRESSEN", "TbKlachten"};
  for (const char* table : tables) {
    EXPECT_EQ(Database().Sql(std::string("insert into ") + table + " default values returning dnkey").Rows.size(), 1u)
        << table;
  }
}

TEST_F(SchemaTest, StatementsOfTheServiceRun) {
  const char* statements[] = {
      "select * from TBPROCITEMS where DnKeyProcedures = 1 order by DVVOORWAARDEJN ASC, DNVOLGNR ASC",
      "select * from TBINITIALISATIE where upper(DVSECTIE) = 'KOPPELING ZAAK'  and upper(DVITEM) = 'CHARSET' and D1LOGIC = 'T'",
      "select DVITEM, DVSTRING, DVINFO from TBINITIALISATIE where upper(DvSectie) = 'AANMAAKMAPPEN' and D1LOGIC = 'T' "
      "and upper(DVITEM) LIKE 'OMGEVING_%'",
      "select Max(DnKey) as MaxKey from TBOMGVERGUNNING",
      "select max(DnKey) Sleutel from TBTERMIJNBEWSTAPPEN",
      "select max(DVINRICHTINGNR) as Dvnummer from TBMILINRICHTINGEN where DVINRICHTINGNR > '2025E' and "
      "DVINRICHTINGNR <= '2025Ezzzzz'",
      "select DNKEY, DNVOLGNR, DDVERVALDATUM from VWPROCEDURES_SOORTVERG WHERE DLAUTO = 'T' AND DVVANTOEPOP = 'W' AND "
      "DNKEYSOORTOMGVERG = 1 ORDER BY DNVOLGNR",
      "select * from VWPROCEDURESTAPPEN where DVVANTOEPOP = 'O'",
      "select DnKeyChecklistNaam, DdVervaldatum from TbKopProcCheck, TbChecklistNaam where  TbChecklistNaam.DnKey = "
      "DnKeyChecklistNaam and DnKeyProcedure = 1",
      "select DvGemeenteId from VwFrmLokaties where dnkeyperceeladressen = 1",
      "select dnkeyModule as DnKey, DvModule, DvIntZaakCode, DvDmsZaakcode from VwFrmAlleAanvragen  where DvIntZaakcode = 'x'",
      "select * from VWDMSZAAKTYPECODES  where upper(DVDMSZAAKTYPECODE) = 'X'",
      "select dvcode, dvMasker, dnLenOphoger, dnPublAanvrgPer, DnFatalePeriode from TbSoortOvVerg where DvCode = 'A'",
      "select dvcode from TbAdresSoort where upper(DvLvoTag) like '%ISAANGEVRAAGDDOOR>%' and DvVanToepop like '%W%'",
      "select * from TBVRIJEVELDENBETEKENISSEN where DVVANTOEPOP = 'W' and DDVERVALDATUM is null order by DNVOLGORDE",
      "select DnPerceelKey from VwPerceelAdressen where  Upper(DvObjplaats) = 'X' and DvObjHuisletter is null",
      "Select dnkey from TBCONTACTADRESSEN where DVSOFINUMMER = '1' and DDVERVALDATUM is null order by dnkey DESC",
      "select dvibbcodemw from vwfrmactiefinbehbij where DnKeyOmgVergunningen = 1",
      "select * from TbKlachten where DnKey = -1",
      "select dvomschrijving, dvvoorletters, dvtussenvoegsel from TbMedewerkers where dvcode = 'AB'",
      "select dnkey from TbCorrespondentie where dvintdoccode = 'x' or dvdmsdoccode = 'x'",
  };
  for (const char* sql : statements) EXPECT_NO_THROW(Database().Sql(sql)) << sql;
}

TEST_F(SchemaTest, CaseViewsDeliverTheColumnsTheMessagesRead) {
  const struct {
    const char* view;
    const char* columns;
  } cases[] = {
      {"VwBouwVergObjStrSp", "DNKEY, DVBOUWNR, DVDMSCODE, DvIntZaakCode, DnKeyPerceeladressen, DnKeyMilinrichtingen, "
                             "ddfataledatum"},
      {"VwOvVergStraat", "DNKEY, DVVERGUNNINGSNR, DVDMSCODE, DvIntZaakCode, DnKeyPerceeladressen, dnkeyovwerkz, "
                         "dvpublbouwwerk, DvCodeSoortOvverg, ddontvangstdatum, ddfataledatum, dvcodeaardbesluit"},
      {"VwHandhStraat", "DNKEY, DVAANSCHRIJFNR, DVDMSCODE, DvIntZaakCode, dnkeyhandhovertreding, ddverzoekdatum, "
                        "ddeinddatum, ddbesluitdatum, dvaardbesluit, ddingetrokken, ddblokkering"},
      {"VwHorecaVergStraat", "DNKEY, DVVERGNUMMER, DVDMSZAAKCODE, DvIntZaakCode, ddfataledatum"},
      {"VwMilVergObjStraat", "DNKEY, DVVERGNUMMER, DVDMSCODE, DvIntZaakCode, DnKeyPerceeladressen, dvwerkzaamheid, "
                             "dvpublbouwwerk, DnKeySoortMilverg, ddontvangstdatum, ddfataledatum, dvcodeaardbesluit"},
      {"VwMilInrObjStraat", "DNKEY, DVINRICHTINGNR, DVDMSCODE, DvIntZaakCode, DnPerceelKey, dvwerkzaamheid, "
                            "dvpublbouwwerk, DnKeySoortMilverg, ddontvangstdatum, ddfataledatum"},
      {"VwOmgVergObjStraat", "DNKEY, DVZAAKCODE, DVDMSZAAKCODE, DvIntZaakCode, dvaanvraagnaam, DnKeySoortOmgverg, "
                             "ddaanvraag, ddfataledatum, DVLVOAANVRAAGNR, dvcodeaardbesluit"},
  };
  for (const auto& c : cases) {
    EXPECT_NO_THROW(Database().Sql(std::string("select ") + c.columns + " from " + c.view + " where dnkey = 1")) << c.view;
  }
}

}  // namespace
