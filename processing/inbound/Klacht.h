// A new complaint of the case system (case kind 5): a TbKlachten row with a
// generated complaint number, about an establishment, with the initiator as
// complainant and the notification's address as observation address.
#pragma once

#include <string>

#include "zaak/AanvraagTag.h"

class TObjContact;
class TObjBetrekking;

class TObjKlacht : public TObjAanvraagTag {
 public:
  // Binds the data module; no establishment, texts empty, no complainant and
  // no observation address.
  void Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) override;

  // Makes the complaint. False with Foutmelding set when the nuisance kind is
  // not configured, no number could be made or the row could not be
  // written.
  bool MaakKlacht(const std::string& omschrijving, const std::string& intCode, const std::string& dmsCode);
  // The key of the setting DummyKlachtOverlastKey when its row exists; -1
  // otherwise.
  int GeefOverlastKey();
  // The next complaint number from the setting "NieuweVergunningen" /
  // "Klachten" (prefix and digits, at most 15 characters together).
  void GeefKlachtnummer(std::string& nummer);
  // Writes the row; false with Foutmelding set (the database's message) when
  // the write failed.
  bool VoegKlachtToe(int overlastKey, const std::string& omschrijving, const std::string& intCode,
                     const std::string& dmsCode);

  int InrichtingKey = -1;
  std::string Foutmelding;
  std::string BehandelaarCode;
  std::string Klachtnummer;
  TObjContact* Klager = nullptr;              // not owned
  TObjBetrekking* Waarnemingsadres = nullptr;  // not owned
};
