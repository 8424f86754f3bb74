// The messages about documents of the application's correspondence: the
// edcLk02 that offers a document to the case system (actie D), and the
// edcLk01 with which the system asks the case system to register a document
// and hand out its barcode (actie B). Both read the correspondence row
// (TbCorrespondentie), its document row (TbDocumenten) and the case record
// of the current module; both are written in section "KoppelingDOCNAARDMS".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "outgoing/Vraagbericht.h"

// The file name part of a stored document path: the text after its last
// backslash or colon (the application stores Windows paths; a "/" is part of
// the name).
std::string DocumentBestandsnaam(std::string_view pad);

// The name text of a person: "surname, initials infix", each part without
// leading and trailing blanks and control characters; the separators only
// between parts that are there.
std::string FormatteerNaam(std::string_view achternaam, std::string_view voorletters, std::string_view voorvoegsel);

class TObjVraagberichtAanbiedenDocument : public TObjVraagbericht {
 public:
  using TObjVraagbericht::TObjVraagbericht;

  // The entry of the document messages (slot 11). Berichtsoort 0 for the
  // offer, 1 for the barcode request; reads the status, the correspondence
  // key, the content, both identifications and the known flag, which says
  // the document already has its identification in the case system. The
  // empty text when there is no message: no correspondence row, or a module
  // without a key column in the correspondence (GeenBerichtReden says
  // which).
  std::string MaakBerichttekst(TFrmDataModule& dataModule, std::uint8_t berichtsoort,
                               const TVraagberichtInvoer& invoer) override;

 protected:
  void MaakObject() override;                // slot 3
  std::string GeefMutatiesoort() override;   // slot 4: "W" for a known document
  std::string GeefOmschrijving() override;   // slot 7: the document type
  std::string GeefEntiteittype() override;   // slot 8: "EDC"
  virtual void MaakDocumentgegevens();       // slot 12
  virtual std::string GeefTitel();           // slot 13

  // Opens the correspondence row, its document row and the case record; true
  // when the document row could be read.
  bool OpenDocument();
  // The type text of section "PXDoctype" for a type name; empty when there
  // is none.
  std::string GeefDoctypeUitInstelling(const std::string& typenaam);
  std::string GeefVertrouwelijkheid();
  std::string GeefAuteur();

  TXMLItem* FObject = nullptr;
  std::int32_t FCorrespondentieKey = -1;
  std::string FInhoud;
  std::string FDocumentIdentificatie;
  std::string FZaakIdentificatie;
  TClientDataSet* FCorrespondentie = nullptr;
  TClientDataSet* FDocument = nullptr;
  bool FBekend = false;
};

// The barcode request: the document entity without the document data, with
// an empty title.
class TObjVraagberichtAanvragenBarcode : public TObjVraagberichtAanbiedenDocument {
 public:
  using TObjVraagberichtAanbiedenDocument::TObjVraagberichtAanbiedenDocument;

 protected:
  std::string GeefEntiteittype() override;  // slot 8: "EDC"
  std::string GeefBerichtcode() override;   // slot 9: "Lk01"
  void MaakDocumentgegevens() override;     // slot 12: nothing
  std::string GeefTitel() override;         // slot 13: empty
};
