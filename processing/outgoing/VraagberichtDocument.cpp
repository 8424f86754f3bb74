#include "outgoing/VraagberichtDocument.h"

#include "DataFuncties.h"
#include "DataModule.h"
#include "Rtl.h"
#include "SqlText.h"
#include "ToepOp.h"
#include "VoskParser.h"

namespace {

std::string Decimaal(std::int64_t getal) { return std::to_string(getal); }

// The prefix of a document type whose text is a setting of "PXDoctype", and
// the longest type name after it.
constexpr std::string_view PxdPrefix = "PXD-";
constexpr std::size_t PxdNaamLengte = 50;

}  // namespace

std::string DocumentBestandsnaam(std::string_view pad) {
  const std::size_t scheiding = pad.find_last_of("\\:");
  return std::string(scheiding == std::string_view::npos ? pad : pad.substr(scheiding + 1));
}

std::string FormatteerNaam(std::string_view achternaam, std::string_view voorletters, std::string_view voorvoegsel) {
  const std::string naam = Trim(achternaam);
  const std::string letters = Trim(voorletters);
  const std::string tussen = Trim(voorvoegsel);
  std::string tekst = naam;
  if (!naam.empty() && (!letters.empty() || !tussen.empty())) tekst += ", ";
  tekst += letters;
  if (!letters.empty() && !tussen.empty()) tekst += ' ';
  tekst += tussen;
  return tekst;
}

std::string TObjVraagberichtAanbiedenDocument::MaakBerichttekst(TFrmDataModule& dataModule, std::uint8_t berichtsoort,
                                                                const TVraagberichtInvoer& invoer) {
  BereidVoor(dataModule, berichtsoort, std::string(SectieDocument));
  FCorrespondentie = &dataModule.TblTbCorrespondentie;
  FDocument = &dataModule.TblTbDocumenten;
  FZaakRecord = &dataModule.TblTblVergunning;
  FLokaties = &dataModule.TblVwLokaties;
  FInspectieKey = -1;
  FKlachtKey = -1;
  FCorrespondentieKey = invoer.CorrespondentieKey;
  FStatus = invoer.Status;
  FInhoud = invoer.Inhoud;
  FDocumentIdentificatie = invoer.DocumentIdentificatie;
  FZaakIdentificatie = invoer.ZaakIdentificatie;
  FBekend = invoer.Bekend;
  if (!OpenDocument()) return {};
  return BouwBericht();
}

bool TObjVraagberichtAanbiedenDocument::OpenDocument() {
  OpenQuery(*FCorrespondentie, "select * from TbCorrespondentie where dnkey = " + Decimaal(FCorrespondentieKey));
  if (!FCorrespondentie->Active() || FCorrespondentie->IsEmpty()) {
    ZetGeenBerichtReden("Geen bericht: geen correspondentie met sleutel " + Decimaal(FCorrespondentieKey) +
                        " in TbCorrespondentie");
    return false;
  }
  // The correspondence row names its case by the key column of the module.
  // A module without one has no cases with correspondence: no message.
  const std::string keyKolom = TToepOp::GeefKeyKolom(Module(), SubModule());
  if (keyKolom.empty() || FCorrespondentie->FindField(keyKolom) == nullptr) {
    ZetGeenBerichtReden("Geen bericht: module " + Decimaal(Module()) +
                        " heeft geen sleutelkolom in TbCorrespondentie");
    return false;
  }
  OpenQuery(*FDocument, "select * from TbDocumenten where dnkey = " +
                            Decimaal(VeldGetal(FCorrespondentie, "DnKeyDocumenten")));
  FZaakKey = static_cast<std::int32_t>(VeldGetal(FCorrespondentie, keyKolom));
  // The case record serves the municipality code of the edcLk01; a module
  // without a case view leaves it closed, and the message is made all the
  // same.
  OpenZaakRecord();
  if (!FDocument->Active()) {
    ZetGeenBerichtReden("Geen bericht: document van correspondentie " + Decimaal(FCorrespondentieKey) +
                        " niet te lezen uit TbDocumenten");
    return false;
  }
  return true;
}

// Slot 3.
void TObjVraagberichtAanbiedenDocument::MaakObject() {
  FObject = VoegEntiteitToe(FHuidigItem, "ns:object", GeefEntiteittype());
  VoegToe(FObject, "ns:identificatie", FDocumentIdentificatie);
  VoegWaardeToe(FObject, "ns:dct.omschrijving", true, GeefOmschrijving());
  VoegWaardeToe(FObject, "ns:creatiedatum", true, DatumTekst(VeldDatum(FCorrespondentie, "ddbriefdatum")));
  VoegWaardeToe(FObject, "ns:titel", true, GeefTitel());
  MaakDocumentgegevens();
  TXMLItem* relevant = VoegEntiteitToe(FObject, "ns:isRelevantVoor", "EDCZAK");
  TXMLItem* gerelateerde = VoegEntiteitToe(relevant, "ns:gerelateerde", "ZAK");
  VoegToe(gerelateerde, "ns:identificatie", FZaakIdentificatie);
}

// Slot 4.
std::string TObjVraagberichtAanbiedenDocument::GeefMutatiesoort() { return FBekend ? "W" : "T"; }

// Slot 7: the document type. A type "PXD-name" takes its text from the
// settings when there is one; otherwise, and for any other type, the type
// goes out as stored, prefix included. Never folded.
std::string TObjVraagberichtAanbiedenDocument::GeefOmschrijving() {
  const std::string doctype = Veld(FDocument, "dvdmsdoctype");
  if (AnsiStartsText(PxdPrefix, doctype)) {
    const std::string tekst = GeefDoctypeUitInstelling(doctype.substr(PxdPrefix.size(), PxdNaamLengte));
    if (!tekst.empty()) return tekst;
  }
  return doctype;
}

// Slot 8.
std::string TObjVraagberichtAanbiedenDocument::GeefEntiteittype() { return "EDC"; }

// Slot 12.
void TObjVraagberichtAanbiedenDocument::MaakDocumentgegevens() {
  VoegWaardeToe(FObject, "ns:formaat", true, "doc");
  VoegWaardeToe(FObject, "ns:taal", true, "NL");
  VoegWaardeToe(FObject, "ns:status", true, FStatus);
  VoegWaardeToe(FObject, "ns:verzenddatum", true, DatumTekst(VeldDatum(FCorrespondentie, "ddbriefdatum")));
  VoegWaardeToe(FObject, "ns:vertrouwelijkAanduiding", true, GeefVertrouwelijkheid());
  VoegWaardeToe(FObject, "ns:auteur", true, GeefAuteur());
  TXMLItem* inhoud = VoegToe(FObject, "ns:inhoud", FInhoud);
  inhoud->Params().Add("stuf:bestandsnaam=" + DocumentBestandsnaam(Veld(FCorrespondentie, "dvdocfilenaam")));
}

// Slot 13.
std::string TObjVraagberichtAanbiedenDocument::GeefTitel() { return NaarTekenset(Veld(FDocument, "dvomschrijving")); }

std::string TObjVraagberichtAanbiedenDocument::GeefDoctypeUitInstelling(const std::string& typenaam) {
  if (typenaam.empty()) return {};
  // Upper-cased as the settings lookup does it, so that the server's upper()
  // and this one agree.
  return GeefTekstUitSql("select DVSTRING from TBINITIALISATIE where upper(DVSECTIE) = " +
                         QuoteSqlText(UpperAscii("PXDoctype")) + " and upper(DVITEM) = " +
                         QuoteSqlText(UpperAscii(typenaam)));
}

std::string TObjVraagberichtAanbiedenDocument::GeefVertrouwelijkheid() {
  const std::string vertrouwelijk = Veld(FDocument, "DvDmsVertrouwelijk");
  if (!vertrouwelijk.empty()) return vertrouwelijk;
  return GeefInstelling("DefaultVertrouwelijkheid");
}

std::string TObjVraagberichtAanbiedenDocument::GeefAuteur() {
  TSluitAltijd sluit(*FWerkDataset);
  OpenQuery(*FWerkDataset, "select dvomschrijving, dvvoorletters, dvtussenvoegsel from TbMedewerkers where dvcode = " +
                               QuoteSqlText(Veld(FCorrespondentie, "DvCodeEigenaar")));
  return NaarTekenset(FormatteerNaam(Veld(FWerkDataset, "dvomschrijving"), Veld(FWerkDataset, "dvvoorletters"),
                                     Veld(FWerkDataset, "dvtussenvoegsel")));
}

// The barcode request.

std::string TObjVraagberichtAanvragenBarcode::GeefEntiteittype() { return "EDC"; }
std::string TObjVraagberichtAanvragenBarcode::GeefBerichtcode() { return "Lk01"; }
void TObjVraagberichtAanvragenBarcode::MaakDocumentgegevens() {}
std::string TObjVraagberichtAanvragenBarcode::GeefTitel() { return {}; }
