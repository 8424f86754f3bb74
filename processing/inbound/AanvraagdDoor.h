// Who asked for an incoming case: the initiator (heeftAlsInitiator) and the
// authorised representative (heeftAlsGemachtigde), each a person or a
// company, read from the case object of the notification and saved as
// contacts.
#pragma once

#include <memory>
#include <string>

#include "inbound/Contact.h"
#include "zaak/AanvraagTag.h"

class TXMLItem;

// The sort of contact a gerelateerde holds.
enum TContactSoort : std::uint8_t { csGeen = 0, csPersoon = 1, csBedrijf = 2 };

class TObjAanvraagdDoor : public TObjAanvraagTag {
 public:
  // Reads both roles from the case object (nothing when it is missing); a
  // role without its block stays empty. Always true.
  virtual bool Lees(const TXMLItem* object);

  // Company when the gerelateerde has a nietNatuurlijkPersoon (this test
  // first), else person when it has a natuurlijkPersoon, else none.
  static TContactSoort BepaalContactSoort(const TXMLItem* gerelateerde);

  // Saves the contacts: initiator person, initiator company, representative
  // person, representative company, skipping absent ones and stopping at the
  // first that fails. True when none failed; otherwise Foutmelding holds the
  // failing contact's reason.
  bool BewaarContacten();
  // The contact key of the role's contact; -1 when the role is empty or its
  // contact was not saved.
  int GeefInitiatorKey() const;
  int GeefGemachtigdeKey() const;
  // The initiator's contact (person, else company), or none.
  TObjContact* GeefInitiator() const;
  TObjContact* GeefGemachtigde() const;

  const std::string& Foutmelding() const { return FFoutmelding; }

  std::unique_ptr<TObjContactPersoon> InitiatorPersoon;
  std::unique_ptr<TObjContactBedrijf> InitiatorBedrijf;
  std::unique_ptr<TObjContactPersoon> GemachtigdePersoon;
  std::unique_ptr<TObjContactBedrijf> GemachtigdeBedrijf;

 private:
  // Reads one role into its person or company.
  void LeesRol(const TXMLItem* object, const char* rol, std::unique_ptr<TObjContactPersoon>& persoon,
               std::unique_ptr<TObjContactBedrijf>& bedrijf);

  std::string FFoutmelding;
};
