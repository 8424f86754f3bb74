/*
 * Turns the two role blocks of a case object into contacts, saves those and gives out their keys.
 * Lees hands each role to LeesRol, which creates a person or a company as BepaalContactSoort
 * decides; BewaarContacten later saves whatever was created. The contacts hold their own keys, so
 * the key getters read them from there, and Lees has to come before BewaarContacten.
 */
#include "inbound/AanvraagdDoor.h"

#include "ZvXMLParser.h"

TContactSoort TObjAanvraagdDoor::BepaalContactSoort(const TXMLItem* gerelateerde) {
  if (gerelateerde == nullptr) return csGeen;
  if (gerelateerde->ItemOfName("nietNatuurlijkPersoon") != nullptr) return csBedrijf;
  if (gerelateerde->ItemOfName("natuurlijkPersoon") != nullptr) return csPersoon;
  return csGeen;
}

void TObjAanvraagdDoor::LeesRol(const TXMLItem* object, const char* rol, std::unique_ptr<TObjContactPersoon>& persoon,
                                std::unique_ptr<TObjContactBedrijf>& bedrijf) {
  // Lees has already turned away a null object, so it is used unchecked here.
  const TXMLItem* blok = object->ItemOfName(rol);
  const TXMLItem* gerelateerde = blok == nullptr ? nullptr : blok->ItemOfName("gerelateerde");
  switch (BepaalContactSoort(gerelateerde)) {
    case csPersoon:
      persoon = std::make_unique<TObjContactPersoon>();
      // Initialiseer must come before Lees, as it empties every field; it also binds the data
      // module that a later Bewaar works through.
      persoon->Initialiseer(*FDataModule, *FContext);
      persoon->Lees(gerelateerde->ItemOfName("natuurlijkPersoon"));
      break;
    case csBedrijf:
      bedrijf = std::make_unique<TObjContactBedrijf>();
      bedrijf->Initialiseer(*FDataModule, *FContext);
      bedrijf->Lees(gerelateerde->ItemOfName("nietNatuurlijkPersoon"));
      break;
    case csGeen:
      break;
  }
}

bool TObjAanvraagdDoor::Lees(const TXMLItem* object) {
  if (object == nullptr) return true;
  LeesRol(object, "heeftAlsInitiator", InitiatorPersoon, InitiatorBedrijf);
  LeesRol(object, "heeftAlsGemachtigde", GemachtigdePersoon, GemachtigdeBedrijf);
  return true;
}

bool TObjAanvraagdDoor::BewaarContacten() {
  FFoutmelding.clear();
  // Borrowed pointers only; the unique_ptr members stay the owners.
  TObjContact* const contacten[] = {InitiatorPersoon.get(), InitiatorBedrijf.get(), GemachtigdePersoon.get(),
                                    GemachtigdeBedrijf.get()};
  for (TObjContact* contact : contacten) {
    if (contact == nullptr) continue;
    if (!contact->Bewaar()) {
      // Contacts saved earlier in the loop keep their keys; nothing is undone here.
      FFoutmelding = contact->Foutmelding();
      return false;
    }
  }
  return true;
}

TObjContact* TObjAanvraagdDoor::GeefInitiator() const {
  if (InitiatorPersoon) return InitiatorPersoon.get();
  return InitiatorBedrijf.get();
}

TObjContact* TObjAanvraagdDoor::GeefGemachtigde() const {
  if (GemachtigdePersoon) return GemachtigdePersoon.get();
  return GemachtigdeBedrijf.get();
}

int TObjAanvraagdDoor::GeefInitiatorKey() const {
  const TObjContact* contact = GeefInitiator();
  return contact == nullptr ? -1 : contact->ContactKey;
}

int TObjAanvraagdDoor::GeefGemachtigdeKey() const {
  const TObjContact* contact = GeefGemachtigde();
  return contact == nullptr ? -1 : contact->ContactKey;
}
