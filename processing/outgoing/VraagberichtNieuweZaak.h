// The new-case messages: zakLk02, or zakLk01 when the case system hands out
// the identifications. The frame is the base's; these composers build the
// message object: the case head, the case type, the location, municipality
// and establishment, the applicant and the authorised representative, the
// responsible employee and the first status.
#pragma once

#include "outgoing/Vraagbericht.h"

// Permit and enforcement cases.
class TObjVraagberichtNieuweZaak : public TObjVraagbericht {
 public:
  using TObjVraagbericht::TObjVraagbericht;

  // The case identification that the case system generated (set before the
  // entry; empty when it generates none).
  void ZetIdentificatie(std::string identificatie) { FIdentificatie = std::move(identificatie); }

 protected:
  // Slot 3.
  void MaakObject() override;
  // Slots 12 to 18.
  virtual void MaakInitiator();
  virtual std::string GeefZaaktypeCode();
  virtual std::string GeefStartdatum();
  virtual std::string GeefEinddatumGepland();
  virtual std::string GeefUiterlijkeEinddatum();
  virtual std::string GeefBehandelaar();
  virtual bool HeeftBelanghebbendeVestiging();

  void MaakIsVan();
  void MaakBetrekkingOp();
  void MaakAdres(TXMLItem* gerelateerde);
  void MaakOpenbareRuimte(TXMLItem* gerelateerde);
  void MaakGemeente(TXMLItem* gerelateerde);
  void MaakVestiging(TXMLItem* gerelateerde);
  void MaakVestigingsgegevens(TXMLItem* vestiging);
  void MaakVerblijfsadres(TXMLItem* vestiging);
  void MaakBelanghebbende();
  // The contact of the address kind ("AVR", "GEM") linked to the case; -1
  // when there is none or the module keeps no contacts. With a key, the work
  // dataset stands on the contact's row (its columns NULL when the link names
  // a missing contact) until the caller closes it.
  std::int32_t GeefContactKey(std::string_view adressoort);
  // On the open contact row.
  bool IsContactVolledig();
  bool IsNnpIdVestiging();
  void MaakNatuurlijkPersoon(TXMLItem* parent, TClientDataSet& contact);
  void MaakNietNatuurlijkPersoon(TXMLItem* parent, TClientDataSet& contact);
  void MaakGemachtigde();
  void MaakContactInitiator();
  void MaakEigenOrganisatieInitiator();
  std::string GeefEigenNnpId();
  void MaakVerantwoordelijke();
  void MaakMedewerker(TXMLItem* medewerker, const std::string& code);
  void MaakStatus();

  // The object element, the identification, and whether the case concerns
  // an establishment.
  TXMLItem* FObject = nullptr;
  std::string FIdentificatie;
  bool FVestiging = false;

 private:
  // The columns of a contact's address: home address of a person, visiting
  // address of a company.
  struct TContactAdresKolommen {
    const char* Plaats;
    const char* Straat;
    const char* Postcode;
    const char* Huisnummer;
    const char* Huisletter;
    const char* Toevoeging;
  };
  void MaakContactAdres(TXMLItem* adres, TClientDataSet& contact, const TContactAdresKolommen& kolommen);
  // Adds the contact of the address kind as a person under a new element
  // named relatie with its entity; with checkVolledig an incomplete contact
  // adds nothing.
  void MaakContact(std::string_view adressoort, std::string_view relatie, std::string_view entiteit,
                   bool checkVolledig);
  // "N" with stuf:metagegeven="true", or without attributes.
  void MaakAuthentiek(TXMLItem* parent, bool metagegeven);
  std::string Lokatie(std::string_view kolom) const { return Veld(FLokaties, kolom); }

  // Read once per message: whether a company is identified by its
  // establishment number.
  std::optional<bool> nnpIdVestiging_;
};

// Inspection cases (supervision tracks), on the case the inspection belongs
// to.
class TObjVraagberichtNieuweInspectie : public TObjVraagberichtNieuweZaak {
 public:
  using TObjVraagberichtNieuweZaak::TObjVraagberichtNieuweZaak;

 protected:
  bool OpenZaakRecord() override;
  std::string GeefKenmerk() override;
  std::string GeefOmschrijving() override;
  void MaakInitiator() override;
  std::string GeefZaaktypeCode() override;
  std::string GeefStartdatum() override;
  std::string GeefEinddatumGepland() override;
  std::string GeefUiterlijkeEinddatum() override;
  std::string GeefBehandelaar() override;
  bool HeeftBelanghebbendeVestiging() override;
};
