// The applicant and its contacts: the formatting rules, reading both roles
// from a case object, and finding, overwriting and inserting contacts in the
// test cluster, with a save that fails reported to the caller.
#include "inbound/Contact.h"

#include <gtest/gtest.h>

#include "DataFuncties.h"
#include "DataModule.h"
#include "RequestContext.h"
#include "TestDatabase.h"
#include "XmlTestSupport.h"
#include "inbound/AanvraagdDoor.h"

namespace {

// Each character becomes a capital followed by a dot, and dots already present are not doubled:
// "a.b" gives "A.B.". A blank is treated as a character too, which is why "J P" gives "J. .P.".
// The case with \xe9 shows that a single-byte accented letter is also capitalised.
TEST(ContactOpmaakTest, Initials) {
  const struct {
    const char* in;
    const char* uit;
  } cases[] = {
      {"", ""},      {"jp", "J.P."},   {"J.P.", "J.P."}, {"j", "J."},   {"J P", "J. .P."},
      {"a.b", "A.B."}, {"jan", "J.A.N."}, {"\xe9", "\xc9."},     {".", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(TObjContact::FormatteerVoorletters(c.in), c.uit) << c.in;
}

// The result is the first four characters, a blank and the next two; what follows is dropped, so
// "1234ABC" gives "1234 AB". Letters keep their case. A text with the blank already in place stays
// as it is, and so does one that starts with a blank.
TEST(ContactOpmaakTest, Postcode) {
  const struct {
    const char* in;
    const char* uit;
  } cases[] = {
      {"", ""}, {"1234AB", "1234 AB"}, {"1234ab", "1234 ab"}, {"1234ABC", "1234 AB"}, {"1234 AB", "1234 AB"},
      {" 1234AB", " 1234AB"},
  };
  for (const auto& c : cases) EXPECT_EQ(TObjContact::FormatteerPostcode(c.in), c.uit) << c.in;
}

// Just the single letters m and v are recognised, in either case; other input, also "man" or
// nothing, becomes "O".
TEST(ContactOpmaakTest, SexAndSalutation) {
  const struct {
    const char* in;
    const char* uit;
  } geslachten[] = {{"m", "M"}, {"V", "V"}, {"o", "O"}, {"X", "O"}, {"", "O"}, {"man", "O"}};
  for (const auto& c : geslachten) EXPECT_EQ(TObjContact::GeefGeslacht(c.in), c.uit) << c.in;

  // The prefix gets a capital because it follows the title, and surplus blanks are removed: "de "
  // and "Vries  " give "De Vries". Without a surname or without a sex there is no salutation at
  // all.
  const struct {
    const char *geslacht, *voorvoegsel, *achternaam, *aanhef;
  } aanhef[] = {
      {"M", "van der", "Berg", "Geachte heer Van der Berg"},
      {"V", "", "Jansen", "Geachte mevrouw Jansen"},
      {"O", "de ", "Vries  ", "Geachte heer/mevrouw De Vries"},
      {"M", "", "", ""},
      {"", "", "Jansen", ""},
  };
  for (const auto& c : aanhef) {
    EXPECT_EQ(TObjContact::Briefaanhef(c.geslacht, c.voorvoegsel, c.achternaam), c.aanhef) << c.achternaam;
  }
}

// A case object with an initiator and a representative as the case system
// writes them, namespace prefixes already removed.
const char* const kObject =
    "<object>"
    "<heeftAlsInitiator><gerelateerde>"
    "<natuurlijkPersoon>"
    "<inp.bsn>123456782</inp.bsn><geslachtsnaam>Berg</geslachtsnaam><voorvoegselGeslachtsnaam>van der"
    "</voorvoegselGeslachtsnaam><voorletters>jp</voorletters><geslachtsaanduiding>v</geslachtsaanduiding>"
    "<verblijfsadres><aoa.postcode>1234ab</aoa.postcode><wpl.woonplaatsNaam>Voorbeeldstad</wpl.woonplaatsNaam>"
    "<gor.straatnaam>Dorpsstraat</gor.straatnaam><aoa.huisnummer>12</aoa.huisnummer>"
    "<aoa.huisletter>a</aoa.huisletter><aoa.huisnummertoevoeging>bis</aoa.huisnummertoevoeging></verblijfsadres>"
    "</natuurlijkPersoon></gerelateerde></heeftAlsInitiator>"
    "<HEEFTALSGEMACHTIGDE><gerelateerde>"
    "<natuurlijkPersoon><inp.bsn>999</inp.bsn></natuurlijkPersoon>"
    "<nietNatuurlijkPersoon><inn.nnpId>987654321</inn.nnpId><statutaireNaam>Bouw &amp; Co B.V.</statutaireNaam>"
    "<bezoekadres><wpl.woonplaatsNaam>Elders</wpl.woonplaatsNaam><aoa.huisnummer>3</aoa.huisnummer></bezoekadres>"
    "</nietNatuurlijkPersoon></gerelateerde></HEEFTALSGEMACHTIGDE>"
    "</object>";

// Element names are matched without regard to case, as the representative's element is written in
// capitals here.
TEST(AanvraagdDoorLezenTest, ReadsPersonInitiatorAndCompanyRepresentative) {
  TZvXMLParser doc;
  LoadText(doc, kObject);
  // This data module is not connected to a database: reading the roles does not need one.
  TFrmDataModule dm;
  TRequestContext context;
  TObjAanvraagdDoor aanvrager;
  aanvrager.Initialiseer(dm, context);
  EXPECT_TRUE(aanvrager.Lees(&doc.Root()));

  ASSERT_NE(aanvrager.InitiatorPersoon, nullptr);
  EXPECT_EQ(aanvrager.InitiatorBedrijf, nullptr);
  const TObjContact& p = *aanvrager.InitiatorPersoon;
  EXPECT_EQ(aanvrager.GeefInitiator(), &p);
  EXPECT_EQ(p.Bsn, "123456782");
  EXPECT_EQ(p.Achternaam, "Berg");
  EXPECT_EQ(p.Voorvoegsel, "van der");
  EXPECT_EQ(p.Voorletters, "jp");  // formatted only when written
  // The sex is normalised while reading, from "v" to "V", unlike the initials.
  EXPECT_EQ(p.Geslacht, "V");
  // The one address block is both home and visiting address.
  for (const TContactAdres* a : {&p.Adres, &p.Vestigingsadres}) {
    EXPECT_EQ(a->Postcode + "|" + a->Woonplaats + "|" + a->Straat + "|" + a->Huisnummer + "|" + a->Huisletter + "|" +
                  a->Huisnummertoevoeging,
              "1234ab|Voorbeeldstad|Dorpsstraat|12|a|bis");
  }
  // The key stays -1 until the contact has been saved.
  EXPECT_EQ(p.ContactKey, -1);

  // A gerelateerde with both blocks holds a company.
  EXPECT_EQ(aanvrager.GemachtigdePersoon, nullptr);
  ASSERT_NE(aanvrager.GemachtigdeBedrijf, nullptr);
  const TObjContact& b = *aanvrager.GemachtigdeBedrijf;
  EXPECT_EQ(b.NnpId, "987654321");
  EXPECT_EQ(b.StatutaireNaam, "Bouw & Co B.V.");
  // The visiting address of a company fills both address blocks, just as the home address of a
  // person does.
  EXPECT_EQ(b.Adres.Woonplaats, "Elders");
  EXPECT_EQ(b.Vestigingsadres.Huisnummer, "3");
  EXPECT_EQ(b.Adres.Straat, "");
  // The 999 in the person block next to the company is not taken over.
  EXPECT_EQ(b.Bsn, "");
  EXPECT_EQ(aanvrager.GeefInitiatorKey(), -1);
  EXPECT_EQ(aanvrager.GeefGemachtigdeKey(), -1);
}

// A missing element at any level leaves the role empty and is no error: Lees still returns true.
// What makes a person is the presence of natuurlijkPersoon, not its content.
TEST(AanvraagdDoorLezenTest, MissingBlocksLeaveRolesEmpty) {
  const struct {
    const char* xml;
    bool persoon;
  } cases[] = {
      {"<object/>", false},
      {"<object><heeftAlsInitiator/></object>", false},
      {"<object><heeftAlsInitiator><gerelateerde><iets/></gerelateerde></heeftAlsInitiator></object>", false},
      // A person without anything is still a person, of sex "O".
      {"<object><heeftAlsInitiator><gerelateerde><natuurlijkPersoon/></gerelateerde></heeftAlsInitiator></object>",
       true},
  };
  TFrmDataModule dm;
  TRequestContext context;
  for (const auto& c : cases) {
    TZvXMLParser doc;
    LoadText(doc, c.xml);
    TObjAanvraagdDoor aanvrager;
    aanvrager.Initialiseer(dm, context);
    EXPECT_TRUE(aanvrager.Lees(&doc.Root()));
    EXPECT_EQ(aanvrager.GeefInitiator() != nullptr, c.persoon) << c.xml;
    EXPECT_EQ(aanvrager.GeefGemachtigde(), nullptr);
    if (c.persoon) {
      EXPECT_EQ(aanvrager.GeefInitiator()->Geslacht, "O");
    } else {
      // Saving is tried just for the cases without a contact, as the data module here has no
      // connection.
      EXPECT_TRUE(aanvrager.BewaarContacten());  // nothing to save
    }
  }
  TObjAanvraagdDoor zonder;
  zonder.Initialiseer(dm, context);
  // No element at all is treated like an object without roles.
  EXPECT_TRUE(zonder.Lees(nullptr));
  EXPECT_EQ(zonder.GeefInitiator(), nullptr);
}

// ---------------------------------------------------------------------------
// Against the test cluster

class ContactDbTest : public TDatabaseSuite<ContactDbTest> {
 protected:
  // Replaces the set-up of the base class, so it has to call that one first; the table must exist
  // before the constraint can be added. The constraint holds for the whole suite. Rows with a null
  // surname, such as companies, still pass, because in SQL a check whose outcome is unknown does
  // not refuse the row.
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    // A contact that the database refuses, to see a failing save.
    Database().Sql("alter table tbcontactadressen add constraint contact_weiger check (dvachternaam <> 'Weiger')");
  }
  void SetUp() override {
    for (const char* tabel : {"tbcontactadressen", "tbinitialisatie", "tbklachten"}) {
      Database().Sql(std::string("delete from ") + tabel);
    }
    dm_ = std::make_unique<TFrmDataModule>();
    // The log is collected, because the test of the failing save looks for its message there.
    dm_->SetLog(log_.Sink());
    ASSERT_TRUE(dm_->InitDatamodule(Database().WebService()));
  }
  template <class T>
  std::unique_ptr<T> Nieuw() {
    auto contact = std::make_unique<T>();
    contact->Initialiseer(*dm_, context_);
    return contact;
  }
  // Fills in raw values such as "jp" and "1234ab", so that the tests can see the formatting at the
  // moment of saving. The second address is a copy: a test that changes Adres afterwards leaves
  // Vestigingsadres as it was.
  std::unique_ptr<TObjContactPersoon> Persoon(const std::string& bsn, const std::string& achternaam) {
    auto p = Nieuw<TObjContactPersoon>();
    p->Bsn = bsn;
    p->Achternaam = achternaam;
    p->Voorletters = "jp";
    p->Voorvoegsel = "van der";
    p->Geslacht = "M";
    p->Adres.Postcode = "1234ab";
    p->Adres.Woonplaats = "Voorbeeldstad";
    p->Adres.Huisnummer = "12";
    p->Adres.Huisletter = "A";
    p->Vestigingsadres = p->Adres;
    return p;
  }
  // Takes five SQL values in column order: citizen number, company number, expiry date, surname
  // and house letter. Returns the key of the new row.
  static int Contact(const std::string& values) {
    return Database().Sleutel(
        "insert into tbcontactadressen (dvsofinummer, dvbin, ddvervaldatum, dvachternaam, dvhuisletter) values (" +
        values + ")");
  }
  static TRijen Rij(int key, const std::string& kolommen) {
    return Database().Waarden("select " + kolommen + " from tbcontactadressen where dnkey = " + std::to_string(key));
  }
  static int Aantal() { return std::stoi(Database().Sql("select count(*) from tbcontactadressen").Rows[0][0].Text); }

  // Declared before dm_ and therefore destroyed after it, as dm_ is given the sink of this log.
  TLogLines log_;
  std::unique_ptr<TFrmDataModule> dm_;
  TRequestContext context_;
};

TEST_F(ContactDbTest, NewPersonIsInsertedFormattedWithTheKeyOfItsOwnInsert) {
  // A row with a far higher key: the new contact's key is that of its own
  // insert, not the table's largest.
  const int hoog = Database().Sleutel("insert into tbcontactadressen (dnkey, dvachternaam) values (900000, 'Ander')");
  auto p = Persoon("123456782", "Berg");
  ASSERT_TRUE(p->Bewaar());
  EXPECT_NE(p->ContactKey, hoog);
  // Both postcodes are formatted and the salutation is built from sex, prefix and surname. The
  // street was left empty and is stored as null; the two company columns are not filled for a
  // person.
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      Rij(p->ContactKey,
          "dvsofinummer, dvachternaam, dvvoorletters, dvvoorvoegsel, dvgeslacht, dvbriefaanhef, dvpostcode, "
          "dvvestpc, dvwoonplaatsnaam, dvvestplaats, dvhuisletter, dvstraatnaam, dvbin, dvbedrijfsnaam"),
      "123456782|Berg|J.P.|van der|M|Geachte heer Van der Berg|1234 ab|1234 ab|Voorbeeldstad|Voorbeeldstad|A|"
      "<null>|<null>|<null>|");
}

// Among the rows with the same number the highest key that has not expired wins. The third row has
// the highest key but expired in 2020, so the second is taken and the other two stay untouched.
TEST_F(ContactDbTest, FoundPersonIsTheNewestUnexpiredAndIsOverwritten) {
  const int oud = Contact("'111', null, null, 'Oud', 'B'");
  const int nieuwer = Contact("'111', null, null, 'Nieuwer', 'B'");
  const int verlopen = Contact("'111', null, '2020-01-01', 'Verlopen', 'B'");
  auto p = Persoon("111", "Berg");
  p->Adres.Huisletter.clear();  // the message lacks the letter
  p->Geslacht = "O";
  p->Voorvoegsel.clear();
  ASSERT_TRUE(p->Bewaar());
  EXPECT_EQ(p->ContactKey, nieuwer);
  // A field that is empty in the message clears the column: the letter 'B' becomes null instead of
  // being kept.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(nieuwer, "dvachternaam, dvhuisletter, dvbriefaanhef, dvsofinummer"),
                      "Berg|<null>|Geachte heer/mevrouw Berg|111|");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(oud, "dvachternaam"), "Oud|");
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(verlopen, "dvachternaam"), "Verlopen|");
  EXPECT_EQ(Aantal(), 3);

  // Only an expired match: a new row.
  Database().Sql("update tbcontactadressen set ddvervaldatum = '2021-01-01'");
  auto q = Persoon("111", "Berg");
  ASSERT_TRUE(q->Bewaar());
  EXPECT_GT(q->ContactKey, verlopen);
  EXPECT_EQ(Aantal(), 4);
}

TEST_F(ContactDbTest, SettingKeepsAFoundContactUnchanged) {
  const int bestaand = Contact("'222', null, null, 'Bestaand', 'B'");
  // Without the trailing blank the item is another setting: still overwritten.
  Database().Sql(
      "insert into tbinitialisatie (dvsectie, dvitem, d1logic) values ('Koppeling ZAAK', "
      "'BestaandContactNietOverschrijven', 'T')");
  auto p = Persoon("222", "Eerste");
  ASSERT_TRUE(p->Bewaar());
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(bestaand, "dvachternaam"), "Eerste|");

  // The item name includes the trailing blank, and that blank is part of the comparison. The
  // section is matched without regard to case.
  Database().Sql(
      "insert into tbinitialisatie (dvsectie, dvitem, d1logic) values ('koppeling zaak', "
      "'BestaandContactNietOverschrijven ', 'T')");
  auto q = Persoon("222", "Tweede");
  // Keeping the contact counts as success, and the object still gets the key of the row it found,
  // so a case can refer to it.
  ASSERT_TRUE(q->Bewaar());
  EXPECT_EQ(q->ContactKey, bestaand);
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(bestaand, "dvachternaam"), "Eerste|");
  EXPECT_EQ(Aantal(), 1);
}

// With an empty number there is nothing to search on, so equal names do not lead to the same row.
// Even a company without any data is inserted. The empty number is stored as null.
TEST_F(ContactDbTest, WithoutBsnOrNnpIdEveryContactIsNew) {
  auto a = Persoon("", "Zonder");
  auto b = Persoon("", "Zonder");
  ASSERT_TRUE(a->Bewaar());
  ASSERT_TRUE(b->Bewaar());
  EXPECT_NE(a->ContactKey, b->ContactKey);
  auto c = Nieuw<TObjContactBedrijf>();
  ASSERT_TRUE(c->Bewaar());
  EXPECT_EQ(Aantal(), 3);
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(a->ContactKey, "dvsofinummer"), "<null>|");
}

TEST_F(ContactDbTest, CompanyByNnpIdWithBothNamesAndNoSalutation) {
  const int bestaand = Contact("null, '987654321', null, null, null");
  // Gives the row values in two columns that belong to persons, to show that saving a company
  // leaves them alone.
  Database().Sql("update tbcontactadressen set dvbriefaanhef = 'Oud', dvvoorletters = 'X.' where dnkey = " +
                 std::to_string(bestaand));
  auto b = Nieuw<TObjContactBedrijf>();
  b->NnpId = "987654321";
  b->StatutaireNaam = "Bouw & Co B.V.";
  // Both postcodes need their own value here, as no address is copied.
  b->Adres.Postcode = b->Vestigingsadres.Postcode = "9999zz";
  ASSERT_TRUE(b->Bewaar());
  EXPECT_EQ(b->ContactKey, bestaand);
  EXPECT_PRED_FORMAT2(
      GelijkeRijen, Rij(bestaand, "dvbedrijfsnaam, dvhandelsnaam, dvbriefaanhef, dvvoorletters, dvpostcode, dvvestpc"),
      "Bouw & Co B.V.|Bouw & Co B.V.|Oud|X.|9999 zz|9999 zz|");

  auto nieuw = Nieuw<TObjContactBedrijf>();
  // Quotes and semicolons in a number are plain data: the text is stored literally, and the search
  // finds it again.
  nieuw->NnpId = "O'Neill; drop table tbcontactadressen";
  nieuw->StatutaireNaam = "Nieuw";
  ASSERT_TRUE(nieuw->Bewaar());
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(nieuw->ContactKey, "dvbin, dvsofinummer, dvbriefaanhef"),
                      "O'Neill; drop table tbcontactadressen|<null>|<null>|");
  EXPECT_EQ(nieuw->Zoek(), nieuw->ContactKey);
}

// The initiator is saved first and is refused by the constraint on the surname. BewaarContacten
// then stops, passes on the message of the database, which names the constraint, and leaves the
// representative unsaved.
TEST_F(ContactDbTest, AFailingSaveIsReportedAndStopsTheOthers) {
  TZvXMLParser doc;
  LoadText(doc,
           "<object><heeftAlsInitiator><gerelateerde><natuurlijkPersoon><inp.bsn>333</inp.bsn>"
           "<geslachtsnaam>Weiger</geslachtsnaam></natuurlijkPersoon></gerelateerde></heeftAlsInitiator>"
           "<heeftAlsGemachtigde><gerelateerde><nietNatuurlijkPersoon><inn.nnpId>444</inn.nnpId>"
           "</nietNatuurlijkPersoon></gerelateerde></heeftAlsGemachtigde></object>");
  // An earlier insert into the table must not lend its key to the failed one.
  auto eerder = Persoon("555", "Eerder");
  ASSERT_TRUE(eerder->Bewaar());

  TObjAanvraagdDoor aanvrager;
  aanvrager.Initialiseer(*dm_, context_);
  aanvrager.Lees(&doc.Root());
  EXPECT_FALSE(aanvrager.BewaarContacten());
  EXPECT_NE(aanvrager.Foutmelding().find("contact_weiger"), std::string::npos) << aanvrager.Foutmelding();
  EXPECT_EQ(aanvrager.GeefInitiatorKey(), -1);
  EXPECT_EQ(aanvrager.GeefGemachtigdeKey(), -1);  // not saved after the failure
  // The one row is the contact saved beforehand.
  EXPECT_EQ(Aantal(), 1);
  EXPECT_NE(log_.Find(1, "UConnectionAlgemeen", "Update van dataset 'TblTbWorker' mislukt! (1 fouten): ERROR: "),
            nullptr);

  // Overwriting a found contact that the database refuses fails as well.
  auto p = Persoon("555", "Weiger");
  // The row is found by its number, but the update is refused. The key is then -1 and not that of
  // the row found, so a caller cannot mistake the failure for a saved contact.
  EXPECT_FALSE(p->Bewaar());
  EXPECT_EQ(p->ContactKey, -1);
  EXPECT_FALSE(p->Foutmelding().empty());
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij(eerder->ContactKey, "dvachternaam"), "Eerder|");
}

// Each role is inserted in turn, the initiator first, which is why the key of the representative
// is the higher one. The single address block of each ends up in both sets of address columns.
TEST_F(ContactDbTest, SavesInOrderAndGivesTheKeysOfBothRoles) {
  TZvXMLParser doc;
  LoadText(doc, kObject);
  TObjAanvraagdDoor aanvrager;
  aanvrager.Initialiseer(*dm_, context_);
  aanvrager.Lees(&doc.Root());
  ASSERT_TRUE(aanvrager.BewaarContacten());
  EXPECT_EQ(aanvrager.Foutmelding(), "");
  const int initiator = aanvrager.GeefInitiatorKey();
  const int gemachtigde = aanvrager.GeefGemachtigdeKey();
  ASSERT_GT(initiator, 0);
  EXPECT_GT(gemachtigde, initiator);
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Rij(initiator, "dvsofinummer, dvgeslacht, dvbriefaanhef, dvhuisnummertoevoeging, dvvesthuistoev"),
                      "123456782|V|Geachte mevrouw Van der Berg|bis|bis|");
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      Rij(gemachtigde, "dvbin, dvbedrijfsnaam, dvwoonplaatsnaam, dvvestplaats, dvsofinummer"),
                      "987654321|Bouw & Co B.V.|Elders|Elders|<null>|");
}

// SchrijfKlager fills the complainant fields of the record that is current in TblTbWorker, so it
// has to be called between Append and Post.
TEST_F(ContactDbTest, ComplainantColumns) {
  TClientDataSet& klacht = dm_->TblTbWorker;
  auto p = Persoon("123456782", "Berg");
  auto b = Nieuw<TObjContactBedrijf>();
  b->StatutaireNaam = "Bouw";
  b->Adres.Straat = "Kade";
  b->Adres.Postcode = "1234AB";
  // Called through the base class, so that person and company each write their own columns.
  for (TObjContact* contact : std::initializer_list<TObjContact*>{p.get(), b.get()}) {
    klacht.Close();
    klacht.SetCommandText("select * from TbKlachten where DnKey = -1");
    klacht.Open();
    klacht.Append();
    contact->SchrijfKlager();
    klacht.Post();
    // Post does not report a refusal itself; the errors of the update have to be asked for.
    ASSERT_TRUE(klacht.ApplyErrors().empty());
    klacht.Close();
  }
  // concat_ws leaves out null columns together with their separator. The person has no street, so
  // the town is followed directly by 12. The last column shows a null citizen number explicitly.
  const TDbResult r = Database().Sql(
      "select concat_ws('|', dvklagerbsn, dvklagervoorl, dvklagervoorvoeg, dvklagerachternaam, dvklagergeslacht, "
      "dvklagerwoonplaats, dvklagerstraat, dvklagerhuisnr, dvklagerhuisletter, dvklagerhuisnrtoev, dvklagerpostcode, "
      "coalesce(dvklagerbsn, 'null')) from tbklachten order by dnkey");
  ASSERT_EQ(r.Rows.size(), 2u);
  EXPECT_EQ(r.Rows[0][0].Text, "123456782|J.P.|van der|Berg|M|Voorbeeldstad|12|A|1234 ab|123456782");
  // Of the company just street and postcode appear; its name is in none of the columns selected
  // here.
  EXPECT_EQ(r.Rows[1][0].Text, "Kade|1234 AB|null");
}

}  // namespace
