// The document offer (edcLk02) and the barcode request (edcLk01), against
// the rows of wijzig_document_seed.sql; the name text of the author.
#include <gtest/gtest.h>

#include "ComposerFixture.h"
#include "messages/WijzigingSupport.h"
#include "outgoing/VraagberichtDocument.h"

namespace {

using composer_test::GelijkAanGolden;
using wijziging_test::Waarde;

class DocumentBerichtTest : public composer_test::TComposerSuite<DocumentBerichtTest> {
 public:
  static std::string Seed() { return wijziging_test::Seed(); }

 protected:
  // Composes as actie D (kind 0) and actie B (kind 1) do, for a document of
  // a module 14 case.
  std::string Aanbieden(int correspondentie, const std::string& documentId, const std::string& zaakId, bool bekend,
                        int module = 14) {
    ZetModule(module);
    TObjVraagberichtAanbiedenDocument composer(Context());
    std::string tekst =
        composer.MaakBerichttekst(Dm(), 0,
                                  {.Status = "Definitief",
                                   .CorrespondentieKey = correspondentie,
                                   .Inhoud = "SGVsbG8gd2VyZWxk",
                                   .DocumentIdentificatie = documentId,
                                   .ZaakIdentificatie = zaakId,
                                   .Bekend = bekend});
    reden_ = composer.GeenBerichtReden();
    return tekst;
  }
  std::string Barcode(int correspondentie, const std::string& documentId, const std::string& zaakId) {
    ZetModule(14);
    TObjVraagberichtAanvragenBarcode composer(Context());
    return composer.MaakBerichttekst(
        Dm(), 1,
        {.CorrespondentieKey = correspondentie, .DocumentIdentificatie = documentId, .ZaakIdentificatie = zaakId});
  }

  std::string reden_;
};

TEST_F(DocumentBerichtTest, MessagesMatchTheirGoldenFiles) {
  // A "pxd-" type with its setting, a drive-and-folders path, the default
  // confidentiality, an author with infix.
  EXPECT_TRUE(GelijkAanGolden("document_aanbieden.xml", Aanbieden(801, "", "DMS-W-1401", false)));
  // The prefixed type without a setting goes out whole; a NULL letter date is
  // day zero, never nil; the barcode's title is always nil.
  EXPECT_TRUE(GelijkAanGolden("barcode_aanvragen.xml", Barcode(803, "GEN-DOC-803", "INT-W-1401")));
  // UTF-8: title and author folded, type, confidentiality and file name
  // unfolded and converted.
  Instelling("KoppelingDOCNAARDMS", "Charset", "dvstring", "'utf-8'");
  EXPECT_TRUE(GelijkAanGolden("document_bekend_utf8.xml", Aanbieden(802, "INT-DOC-802", "INT-W-1401", true)));
}

TEST_F(DocumentBerichtTest, FileNameIsTheTextAfterTheLastBackslashOrColon) {
  const struct {
    const char* pad;
    const char* naam;
  } gevallen[] = {
      {"C:\\Lumo\\Brieven\\Besluit 1.docx", "Besluit 1.docx"},
      {"D:brief.doc", "brief.doc"},
      {"\\\\server\\share:x\\y.doc", "y.doc"},
      {"map/sub/brief.doc", "map/sub/brief.doc"},
      {"brief.doc", "brief.doc"},
      {"C:\\Lumo\\", ""},
      {"", ""},
  };
  for (const auto& g : gevallen) EXPECT_EQ(DocumentBestandsnaam(g.pad), g.naam) << g.pad;
}

// A correspondence row whose document row is missing still gives the
// message: the document's fields are empty and carry the no-value
// attributes; the file name attribute is written empty.
TEST_F(DocumentBerichtTest, AMissingDocumentRowGivesNilValues) {
  const std::string bericht = Aanbieden(804, "", "DMS-W-1401", false);
  ASSERT_FALSE(bericht.empty()) << reden_;
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:dct.omschrijving"), "(nil)");
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:titel"), "(nil)");
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:creatiedatum"), "18991230");
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:vertrouwelijkAanduiding"), "ZAAKVERTROUWELIJK");
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:auteur"), "Jansen, J.J. van");
  EXPECT_NE(bericht.find("<ns:inhoud stuf:bestandsnaam=\"\">SGVsbG8gd2VyZWxk</ns:inhoud>"), std::string::npos);
  EXPECT_EQ(Waarde(bericht, "ns:object/ns:identificatie"), "");
}

TEST_F(DocumentBerichtTest, ConfidentialityAndAuthorFallBackToNil) {
  // No default confidentiality, an owner without an employee row.
  Instelling("KoppelingDOCNAARDMS", "DefaultVertrouwelijkheid", "dvstring", "null");
  Wijzig("update tbcorrespondentie set dvcodeeigenaar = 'XXX' where dnkey = 801",
         "update tbcorrespondentie set dvcodeeigenaar = 'JJA' where dnkey = 801");
  const std::string aanbod = Aanbieden(801, "", "DMS-W-1401", false);
  EXPECT_EQ(Waarde(aanbod, "ns:object/ns:vertrouwelijkAanduiding"), "(nil)");
  EXPECT_EQ(Waarde(aanbod, "ns:object/ns:auteur"), "(nil)");
}

TEST_F(DocumentBerichtTest, NoMessageWithoutTheCorrespondenceRowOrAKeyColumn) {
  EXPECT_EQ(Aanbieden(9999, "", "X", false), "");
  EXPECT_NE(reden_.find("correspondentie met sleutel 9999"), std::string::npos) << reden_;
  // Module 0 (a letter that names no module) has no key column: no message,
  // where reading the case key would otherwise fail the request.
  EXPECT_EQ(Aanbieden(801, "", "X", false, 0), "");
  EXPECT_NE(reden_.find("sleutelkolom"), std::string::npos) << reden_;
}

TEST(DocumentAuteurTest, NameText) {
  const struct {
    const char *achternaam, *voorletters, *voorvoegsel, *naam;
  } cases[] = {
      {"Jansen", "J.", "van", "Jansen, J. van"},
      {"", "J.", "van", "J. van"},
      {"Jansen", "", "", "Jansen"},
      {" Jansen\t", " J. ", "", "Jansen, J."},
      {"Jansen", "", "van", "Jansen, van"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatteerNaam(c.achternaam, c.voorletters, c.voorvoegsel), c.naam) << c.naam;
}

}  // namespace
