// Reading a zakLk02 into the notification's objects: the stuurgegevens and
// the failed reads, the object of a change, kenmerken and their bron kinds,
// related objects by the entity type among their attributes, the case's
// texts and date, and the sort of the initiator.
#include <gtest/gtest.h>

#include "DataModule.h"
#include "GelezenMelding.h"
#include "RequestContext.h"
#include "TestDatabase.h"
#include "inbound/AanvraagdDoor.h"
#include "inbound/Betrekking.h"
#include "inbound/ZaakSysteemNaarLumo.h"
#include "messages/Meldingen.h"

namespace {

class ZaakLezerTest : public TDatabaseSuite<ZaakLezerTest> {
 protected:
  void SetUp() override { dm_ = VerbondenDataModule(Database()); }

  // Reads the text; the notification object stays for the checks.
  bool Lees(const std::string& xml) {
    melding_ = std::make_unique<TGelezenMelding>(xml);
    zaak_ = std::make_unique<TObjZaakSysteemNaarLumo>(context_);
    zaak_->Initialiseer(*dm_, melding_->Element(), xml);
    return zaak_->LeesBericht();
  }

  std::unique_ptr<TFrmDataModule> dm_;
  TRequestContext context_;
  std::unique_ptr<TGelezenMelding> melding_;
  std::unique_ptr<TObjZaakSysteemNaarLumo> zaak_;
};

const std::string kKop =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><zakLk02>";
const std::string kStaart = "</zakLk02></s:Body></s:Envelope>";

TEST_F(ZaakLezerTest, TheReadFailsWithoutOntvangerOrObjectAndKeepsWhatItRead) {
  const std::string object = "<object><identificatie>Z1</identificatie></object>";
  const struct {
    const char* naam;
    std::string inhoud;
    bool gelezen;
    const char* referentie;
    const char* zender;
  } gevallen[] = {
      {"complete", "<stuurgegevens><referentienummer>R1</referentienummer><zender><applicatie>ZS</applicatie>"
                   "</zender><ontvanger><applicatie>LUMO</applicatie></ontvanger></stuurgegevens>" + object,
       true, "R1", "ZS"},
      {"no stuurgegevens", object, false, "", ""},
      {"no ontvanger: zender not read", "<stuurgegevens><referentienummer>R2</referentienummer><zender>"
                                        "<applicatie>ZS</applicatie></zender></stuurgegevens>" + object,
       false, "R2", ""},
      {"empty ontvanger", "<stuurgegevens><ontvanger><applicatie></applicatie></ontvanger></stuurgegevens>" + object,
       false, "", ""},
      {"no object", "<stuurgegevens><ontvanger><applicatie>LUMO</applicatie></ontvanger></stuurgegevens>", false, "",
       ""},
      // Names in any case; only direct children count.
      {"case of names", "<STUURGEGEVENS><Ontvanger><APPLICATIE>LUMO</APPLICATIE></Ontvanger></STUURGEGEVENS>" + object,
       true, "", ""},
      {"nested too deep", "<x><stuurgegevens><ontvanger><applicatie>LUMO</applicatie></ontvanger></stuurgegevens></x>" +
                              object,
       false, "", ""},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.naam);
    EXPECT_EQ(Lees(kKop + g.inhoud + kStaart), g.gelezen);
    EXPECT_EQ(zaak_->Referentienummer(), g.referentie);
    EXPECT_EQ(zaak_->ZenderApplicatie(), g.zender);
  }
}

TEST_F(ZaakLezerTest, AChangeReadsTheSecondObjectWhenThereIsOne) {
  TZakLk02 bericht;
  bericht.EersteObject = "<ZKN:object><ZKN:identificatie>OUD</ZKN:identificatie></ZKN:object>";
  for (const char* soort : {"W", "w"}) {
    bericht.Mutatiesoort = soort;
    ASSERT_TRUE(Lees(bericht.Xml()));
    EXPECT_EQ(zaak_->Identificatie(), "Z-2024-0042");
  }
  bericht.Mutatiesoort = "T";
  ASSERT_TRUE(Lees(bericht.Xml()));
  EXPECT_EQ(zaak_->Identificatie(), "OUD");
  bericht.Mutatiesoort = "W";
  bericht.EersteObject.clear();
  ASSERT_TRUE(Lees(bericht.Xml()));
  EXPECT_EQ(zaak_->Identificatie(), "Z-2024-0042");
}

TEST(KenmerkTest, BronKindLaterTestsWin) {
  const struct {
    const char *bron, *ontvanger, *zender;
    int soort;
  } gevallen[] = {
      {"LUMO", "lumo", "ZS", bkEigen},   {"olo", "LUMO", "ZS", bkOlo},      {"AIM", "LUMO", "ZS", bkAim},
      {"zs", "LUMO", "ZS", bkZaakSysteem}, {"X", "LUMO", "ZS", bkOverig},  {"OLO", "OLO", "ZS", bkOlo},
      {"", "LUMO", "", bkZaakSysteem},   {"LUMO", "LUMO", "LUMO", bkZaakSysteem},
  };
  for (const auto& g : gevallen) {
    EXPECT_EQ(TObjKenmerk::BepaalBronSoort(g.bron, g.ontvanger, g.zender), g.soort) << g.bron << "/" << g.zender;
  }
}

TEST_F(ZaakLezerTest, KenmerkenKeepTheirOrderAndOnlyTheFirstOfABronCounts) {
  TZakLk02 bericht;
  bericht.Kenmerken = {{"OLO", "111"}, {"CASESYS", "Z-42"}, {"olo", "222"}, {"LUMOKOP", "x_5_W"}};
  ASSERT_TRUE(Lees(bericht.Xml()));
  ASSERT_EQ(zaak_->Kenmerken().size(), 4u);
  EXPECT_EQ(zaak_->GeefKenmerk(bkOlo), "111");
  EXPECT_EQ(zaak_->GeefKenmerk(bkZaakSysteem), "Z-42");
  EXPECT_EQ(zaak_->GeefKenmerk(bkEigen), "x_5_W");
  EXPECT_EQ(zaak_->GeefKenmerk(bkAim), "");
  EXPECT_EQ(zaak_->Vergunning()->OloNummer, "111");
  EXPECT_EQ(zaak_->ZaaktypeCode(), "ZT-OMV-REG");
}

TEST_F(ZaakLezerTest, RelatedObjectsQualifyByTheEntityTypeAmongTheirAttributes) {
  const std::string adres = "<BG:wpl.woonplaatsNaam>Voorbeeldstad</BG:wpl.woonplaatsNaam>"
                            "<BG:gor.openbareRuimteNaam>Dorpsstraat</BG:gor.openbareRuimteNaam>"
                            "<BG:huisnummer>12</BG:huisnummer>";
  auto betrekking = [](const std::string& gerelateerde) {
    return "<ZKN:heeftBetrekkingOp StUF:entiteittype=\"ZAKOBJ\"><ZKN:gerelateerde>" + gerelateerde +
           "</ZKN:gerelateerde></ZKN:heeftBetrekkingOp>";
  };
  const struct {
    const char* naam;
    std::string inhoud;
    std::vector<int> soorten;  // after the default object
  } gevallen[] = {
      {"address", betrekking("<ZKN:adres StUF:entiteittype=\"AOA\">" + adres + "</ZKN:adres>"), {1}},
      {"entity type not first", betrekking("<ZKN:adres StUF:sleutel=\"1\" StUF:entiteittype=\"AOA\">" + adres +
                                           "</ZKN:adres>"),
       {1}},
      {"address without attributes, then establishment",
       betrekking("<ZKN:adres>" + adres + "</ZKN:adres><ZKN:vestiging StUF:entiteittype=\"VES\">"
                  "<BG:vestigingsNummer>000012345678</BG:vestigingsNummer></ZKN:vestiging>"),
       {2}},
      {"address before establishment", betrekking("<ZKN:vestiging StUF:entiteittype=\"VES\"/>"
                                                  "<ZKN:adres StUF:entiteittype=\"aoa\">" + adres + "</ZKN:adres>"),
       {1}},
      {"public space", betrekking("<ZKN:openbareRuimte StUF:entiteittype=\"OPR\">" + adres + "</ZKN:openbareRuimte>"),
       {3}},
      {"wrong type", betrekking("<ZKN:adres StUF:entiteittype=\"VES\">" + adres + "</ZKN:adres>"), {}},
      {"no gerelateerde", "<ZKN:heeftBetrekkingOp><ZKN:adres StUF:entiteittype=\"AOA\"/></ZKN:heeftBetrekkingOp>", {}},
      {"two blocks", betrekking("<ZKN:openbareRuimte StUF:entiteittype=\"OPR\"/>") +
                         betrekking("<ZKN:adres StUF:entiteittype=\"AOA\">" + adres + "</ZKN:adres>"),
       {3, 1}},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.naam);
    TZakLk02 bericht;
    bericht.Inhoud = g.inhoud;
    ASSERT_TRUE(Lees(bericht.Xml()));
    std::vector<int> soorten;
    for (std::size_t i = 1; i < zaak_->Betrekkingen().size(); ++i) soorten.push_back(zaak_->Betrekkingen()[i]->Soort);
    EXPECT_EQ(soorten, g.soorten);
    EXPECT_EQ(zaak_->Betrekkingen().front()->Soort, bsStandaard);
  }
  // The first of kind a, else of kind b, else the default object.
  EXPECT_EQ(zaak_->GeefBetrekking(bsOpenbareRuimte, bsAdres)->Soort, bsOpenbareRuimte);
  EXPECT_EQ(zaak_->GeefBetrekking(bsVestiging, bsAdres)->Soort, bsAdres);
  EXPECT_EQ(zaak_->GeefBetrekking(bsVestiging, bsVestiging)->Soort, bsStandaard);
  EXPECT_EQ(zaak_->GeefBetrekking(bsAdres, bsOpenbareRuimte)->Woonplaats, "Voorbeeldstad");
}

TEST(VergunningLezerTest, StartDateIsYyyymmddElseDateZero) {
  const struct {
    const char* tekst;
    double datum;
  } gevallen[] = {
      {"20240305", EncodeDate(2024, 3, 5).Value}, {"20240305123000", EncodeDate(2024, 3, 5).Value},
      {"", 0},           {"2024030", 0},          {"2024-03-05", 0},
      {"20241305", 0},   {"20240230", 0},         {"2024 305", 0},
      {"+2024035", 0},
  };
  for (const auto& g : gevallen) EXPECT_EQ(TObjVergunning::LeesDatum(g.tekst).Value, g.datum) << g.tekst;
}

TEST_F(ZaakLezerTest, TheCaseTakesItsTextsAndTheModuleMapStartsAtFourteen) {
  TZakLk02 bericht;
  bericht.Omschrijving = "";
  bericht.Startdatum = "2024-03-05";
  context_.ToepOp.Module = 3;
  ASSERT_TRUE(Lees(bericht.Xml()));
  const TObjVergunning& zaak = *zaak_->Vergunning();
  EXPECT_EQ(zaak.Omschrijving, "?");
  EXPECT_EQ(zaak.Identificatie, "Z-2024-0042");
  EXPECT_EQ(zaak.Startdatum.Value, 0);
  EXPECT_EQ(zaak.SoortKey, -1);
  EXPECT_EQ(zaak.ZaakKey, -1);
  EXPECT_EQ(context_.ToepOp.Module, 14);
  EXPECT_EQ(context_.ToepOp.SubModule, 0);
}

TEST_F(ZaakLezerTest, AnInitiatorWithBothBlocksIsACompany) {
  TZakLk02 bericht;
  bericht.Inhoud =
      "<ZKN:heeftAlsInitiator><ZKN:gerelateerde><ZKN:natuurlijkPersoon StUF:entiteittype=\"NPS\">"
      "<BG:inp.bsn>999990019</BG:inp.bsn></ZKN:natuurlijkPersoon><ZKN:nietNatuurlijkPersoon "
      "StUF:entiteittype=\"NNP\"><BG:inn.nnpId>123456789</BG:inn.nnpId><BG:statutaireNaam>Bouw B.V.</BG:statutaireNaam>"
      "</ZKN:nietNatuurlijkPersoon></ZKN:gerelateerde></ZKN:heeftAlsInitiator>"
      "<ZKN:heeftAlsGemachtigde><ZKN:gerelateerde><ZKN:natuurlijkPersoon StUF:entiteittype=\"NPS\">"
      "<BG:inp.bsn>999990020</BG:inp.bsn><BG:geslachtsnaam>Berg</BG:geslachtsnaam></ZKN:natuurlijkPersoon>"
      "</ZKN:gerelateerde></ZKN:heeftAlsGemachtigde>";
  ASSERT_TRUE(Lees(bericht.Xml()));
  const TObjAanvraagdDoor& aanvrager = *zaak_->Aanvrager();
  EXPECT_EQ(aanvrager.InitiatorPersoon, nullptr);
  ASSERT_NE(aanvrager.InitiatorBedrijf, nullptr);
  EXPECT_EQ(aanvrager.InitiatorBedrijf->NnpId, "123456789");
  ASSERT_NE(aanvrager.GemachtigdePersoon, nullptr);
  EXPECT_EQ(aanvrager.GemachtigdePersoon->Achternaam, "Berg");
}

}  // namespace
