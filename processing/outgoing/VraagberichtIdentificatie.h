// The small requests with which the system asks the case system for codes
// when the case system hands out the identifications: the Di02 request for a
// new case or document identification, and the zakLv01 question for the case
// whose identificatie is a short case code. Neither reads a case record:
// they need only the settings of their section.
#pragma once

#include "outgoing/Vraagbericht.h"

// genereerZaakIdentificatie_Di02 / genereerDocumentIdentificatie_Di02.
class TObjVraagberichtGenereerIdentificatie : public TObjVraagbericht {
 public:
  using TObjVraagbericht::TObjVraagbericht;

  // The entry (slot 11); reads the object kind. 0: a case, section
  // "Koppeling ZAAK"; 1: a document, section "KoppelingDOCNAARDMS". Never the
  // empty text.
  std::string MaakBerichttekst(TFrmDataModule& dataModule, std::uint8_t berichtsoort,
                               const TVraagberichtInvoer& invoer) override;

 protected:
  void MaakBericht() override;
  void MaakStuurgegevens() override;
  std::string GeefBerichtnaam() override;
  std::string GeefSectie() const;
  // "genereer" + Zaak|Document + "identificatie".
  std::string GeefFunctie() const;

  std::uint8_t FObjectSoort = 0;
};

// The zakLv01 question "which case has this short code".
class TObjVraagberichtLangeZaakcode : public TObjVraagbericht {
 public:
  using TObjVraagbericht::TObjVraagbericht;

  // The entry (slot 11); reads the short case code. Section
  // "KoppelingDOCNAARDMS". Never the empty text.
  std::string MaakBerichttekst(TFrmDataModule& dataModule, std::uint8_t berichtsoort,
                               const TVraagberichtInvoer& invoer) override;

 protected:
  void MaakBericht() override;
  void MaakParameters() override;
  std::string GeefBerichtnaam() override;
  void MaakGelijk();
  void MaakScope();

  std::string FZaakcode;
};
