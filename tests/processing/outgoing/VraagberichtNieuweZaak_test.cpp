// The new-case messages: whole messages against their goldens, the value
// sources per module, and the settings that change the contact and employee
// blocks.
#include "outgoing/VraagberichtNieuweZaak.h"

#include <gtest/gtest.h>

#include "ComposerFixture.h"
#include "KoppelingWebservice.h"
#include "VoskParser.h"

using namespace composer_test;

namespace {

// Each helper sets the module first and then makes a fresh composer, so a test can compose several
// messages in a row and change settings or rows in between.
class NieuweZaakBerichten : public TComposerSuite<NieuweZaakBerichten> {
 protected:
  // An empty result means that no message was made; the reason is not kept here. The kind defaults
  // to Lk02, and the identification is handed over even when it is empty.
  std::string Zaak(int module, int subModule, int key, std::uint8_t soort = vsKennisgeving,
                   const std::string& identificatie = {}) {
    ZetModule(module, subModule);
    TObjVraagberichtNieuweZaak composer(Context());
    composer.ZetIdentificatie(identificatie);
    return composer.MaakBerichttekst(Dm(), soort, {.ZaakKey = key});
  }
  std::string Inspectie(int module, int key, int inspectieKey) {
    ZetModule(module);
    TObjVraagberichtNieuweInspectie composer(Context());
    return composer.MaakBerichttekst(Dm(), vsKennisgeving, {.ZaakKey = key, .InspectieKey = inspectieKey});
  }
  // The object of a composed message, read back.
  static const TXMLItem* Object(TVoskParser& lezer, const std::string& tekst) {
    // The prefixes are stripped so that the tests can look elements up by their plain names. The
    // returned pointer refers to the tree inside the reader, so the reader must outlive it.
    lezer.SetXML(VerwijderPrefixen(tekst));
    // The first element under the body is taken whatever it is called, which serves zakLk01 and
    // zakLk02 alike. The lookups are not checked on the way, so the text passed in must be a
    // composed message.
    const TXMLItem* bericht = lezer.Parser().Root().ItemOfName("soapenv:Body")->SubItems(0);
    return bericht->ItemOfName("object");
  }
};

TEST_F(NieuweZaakBerichten, WholeMessagesMatchTheirGoldens) {
  EXPECT_TRUE(GelijkAanGolden("zaklk02-module14.xml", Zaak(14, 0, 101)));
  EXPECT_TRUE(GelijkAanGolden("zaklk02-module3.xml", Zaak(3, 0, 103)));
  EXPECT_TRUE(GelijkAanGolden("zaklk02-module7-2.xml", Zaak(7, 2, 105)));
  EXPECT_TRUE(GelijkAanGolden("zaklk02-module7-1.xml", Zaak(7, 1, 601)));
  EXPECT_TRUE(GelijkAanGolden("zaklk01-zonder-lokatie.xml", Zaak(14, 0, 102, vsLk01, "ZAAK-ID-0001")));
  EXPECT_TRUE(GelijkAanGolden("zaklk02-inspectie.xml", Inspectie(14, 101, 301)));
}

// Case 101 of module 14 also has a golden under the seed's own charset, so the two files show what
// the charset alone changes.
TEST_F(NieuweZaakBerichten, Utf8SectionFoldsFreeTextsAndSendsValidUtf8) {
  Instelling("Koppeling ZAAK", "Charset", "dvstring", "'UTF-8'");
  EXPECT_TRUE(GelijkAanGolden("zaklk02-module14-utf8.xml", Zaak(14, 0, 101)));
}

TEST_F(NieuweZaakBerichten, ValueSourcesPerModule) {
  struct TGeval {
    // Inspectie -1 asks for the case message; another value asks for the inspection message of
    // that key, with Key as its case.
    int Module, SubModule, Key, Inspectie;
    std::string Code, Start, Gepland, Uiterlijk;
    bool Verantwoordelijke, Belanghebbende;
  };
  // 18991230 is day zero of TDateTime. In the module 3 row the planned end 20250228 is the start
  // 20240229 plus one calendar year, as 2025 has no 29 February.
  const std::vector<TGeval> gevallen = {
      {2, 0, 104, -1, "ZT-OV", "20240102", "20240404", "20240404", false, false},
      {3, 0, 103, -1, "ZT-HANDH", "20240229", "20250228", "", true, true},
      {7, 2, 105, -1, "ZT-MIL", "20240103", "18991230", "18991230", false, false},
      {7, 1, 601, -1, "ZT-MIL", "18991230", "18991230", "18991230", false, false},
      {14, 0, 101, -1, "ZT-OMG", "20240229", "20240601", "20240601", true, false},
      {14, 0, 101, 301, "ZT-INSP", "18991230", "", "", true, true},
  };
  for (const TGeval& g : gevallen) {
    const std::string tekst = g.Inspectie == -1 ? Zaak(g.Module, g.SubModule, g.Key) : Inspectie(g.Module, g.Key, g.Inspectie);
    TVoskParser lezer;
    const TXMLItem* object = Object(lezer, tekst);
    // The checks below dereference the object, so the test has to stop here when there is none.
    ASSERT_NE(object, nullptr) << g.Module << "/" << g.SubModule;
    const std::string wat = std::to_string(g.Module) + "/" + std::to_string(g.SubModule) + " " + std::to_string(g.Inspectie);
    EXPECT_EQ(ItemTekst(object->ItemOfName("isVan")->ItemOfName("gerelateerde"), "code"), g.Code) << wat;
    EXPECT_EQ(ItemTekst(object, "startdatum"), g.Start) << wat;
    // The table has no column of its own for the registration date: it must equal the start date
    // in each row.
    EXPECT_EQ(ItemTekst(object, "registratiedatum"), g.Start) << wat;
    EXPECT_EQ(ItemTekst(object, "einddatumGepland"), g.Gepland) << wat;
    EXPECT_EQ(ItemTekst(object, "uiterlijkeEinddatum"), g.Uiterlijk) << wat;
    EXPECT_EQ(object->ItemOfName("heeftAlsVerantwoordelijke") != nullptr, g.Verantwoordelijke) << wat;
    EXPECT_EQ(object->ItemOfName("heeftAlsBelanghebbende") != nullptr, g.Belanghebbende) << wat;
  }
}

TEST_F(NieuweZaakBerichten, EstablishmentContactsComeFromItsOwnLinkTable) {
  // Establishment 601 and permit 601 share a key number; the permit's
  // applicant (801, with a BSN) must not be sent for the establishment.
  const std::string tekst = Zaak(7, 1, 601);
  // The whole text is searched, not one element, so the number is caught wherever it might turn
  // up.
  EXPECT_EQ(tekst.find("123456782"), std::string::npos);
  // Without this check the one above would also pass on a message that had no contacts at all.
  EXPECT_NE(tekst.find("<ns1:inn.nnpId>BIN-998877</ns1:inn.nnpId>"), std::string::npos);
}

TEST_F(NieuweZaakBerichten, CompletenessSettingLeavesOutOnlyAnIncompleteRepresentative) {
  Instelling("Koppeling ZAAK", "UitgaandBSNKVKVerplicht", "d1logic", "'T'");
  // Case 104: the representative 803 has no BSN and is left out; the
  // applicant link names a missing contact row and still gives an (empty)
  // natural person.
  TVoskParser lezer;
  const TXMLItem* object = Object(lezer, Zaak(2, 0, 104));
  EXPECT_EQ(object->ItemOfName("heeftAlsGemachtigde"), nullptr);
  const TXMLItem* persoon =
      object->ItemOfName("heeftAlsInitiator")->ItemOfName("gerelateerde")->ItemOfName("natuurlijkPersoon");
  ASSERT_NE(persoon, nullptr);
  // The attributes are read as name=value, each closed by CRLF, so this pins their order as well
  // as their values.
  EXPECT_EQ(persoon->ItemOfName("inp.bsn")->Params().Text(), "StUF:noValue=waardeOnbekend\r\nxsi:nil=true\r\n");
  EXPECT_EQ(ItemTekst(persoon, "geslachtsaanduiding"), "O");
  // A link row without a contact key is such a link too.
  Wijzig("update tbovcontactennn set dnkeycontactadressen = null where dnkeycontactadressen = 999",
         "update tbovcontactennn set dnkeycontactadressen = 999 where dnkeyovvergunningen = 104 and "
         "dvcodeadressoort = 'AVR'");
  // The reader now holds a newly parsed message. The person found before belonged to the previous
  // one and has to be looked up again.
  const TXMLItem* initiator = Object(lezer, Zaak(2, 0, 104))->ItemOfName("heeftAlsInitiator");
  ASSERT_NE(initiator, nullptr);
  persoon = initiator->ItemOfName("gerelateerde")->ItemOfName("natuurlijkPersoon");
  ASSERT_NE(persoon, nullptr);
  EXPECT_EQ(persoon->ItemOfName("geslachtsnaam")->Params().Text(), "StUF:noValue=waardeOnbekend\r\nxsi:nil=true\r\n");

  // A company needs its BIN, or with UitgaandnnpidVestiging its establishment
  // number, which is then also its nnpId.
  Wijzig("update tbcontactadressen set dvbin = null where dnkey = 802",
         "update tbcontactadressen set dvbin = 'BIN-998877' where dnkey = 802");
  // Contact 802 has just lost its BIN, so as an incomplete company it drops out as representative
  // of case 101.
  EXPECT_EQ(Object(lezer, Zaak(14, 0, 101))->ItemOfName("heeftAlsGemachtigde"), nullptr);
  Instelling("Koppeling ZAAK", "UitgaandnnpidVestiging", "d1logic", "'T'");
  // The BIN is still null here; the establishment number alone now makes the company complete.
  const TXMLItem* gemachtigde = Object(lezer, Zaak(14, 0, 101))->ItemOfName("heeftAlsGemachtigde");
  ASSERT_NE(gemachtigde, nullptr);
  EXPECT_EQ(ItemTekst(gemachtigde->ItemOfName("gerelateerde")->ItemOfName("nietNatuurlijkPersoon"), "inn.nnpId"),
            "VEST-000111");
}

TEST_F(NieuweZaakBerichten, EmployeeCodeOnlyWhenPassedOnAsOne) {
  Instelling("Koppeling Zaak", "BehandelaarDoorgeven", "dfnumber2", "2");
  TVoskParser lezer;
  const TXMLItem* medewerker = Object(lezer, Zaak(14, 0, 101))
                                   ->ItemOfName("heeftAlsVerantwoordelijke")
                                   ->ItemOfName("gerelateerde")
                                   ->ItemOfName("medewerker");
  ASSERT_NE(medewerker, nullptr);
  // With the value 2 the code goes out as nil, while the block itself and the initials below are
  // still sent.
  EXPECT_EQ(medewerker->ItemOfName("identificatie")->Params().Text(), "StUF:noValue=geenWaarde\r\nxsi:nil=true\r\n");
  EXPECT_EQ(ItemTekst(medewerker, "voorletters"), "J.");

  // This is the same item in its logical column: 'F' removes the whole employee block, where the
  // number above emptied just the code.
  Instelling("Koppeling Zaak", "BehandelaarDoorgeven", "d1logic", "'F'");
  EXPECT_EQ(Object(lezer, Zaak(14, 0, 101))->ItemOfName("heeftAlsVerantwoordelijke"), nullptr);
}

TEST_F(NieuweZaakBerichten, NoMessageForACaseKeyWithoutRowOrForAnInspectionOfNoCase) {
  EXPECT_EQ(Zaak(14, 0, 4711), "");
  // Key 101 does exist under module 14; what stops this message is module 5, which has no case
  // view.
  EXPECT_EQ(Zaak(5, 0, 101), "");
  EXPECT_EQ(Inspectie(0, -1, 301), "");
}

}  // namespace
