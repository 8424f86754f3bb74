// What an incoming case is about (heeftBetrekkingOp): an address, an
// establishment or a public space. It finds the parcel address of the
// location, finds or creates the establishment, falls back to the configured
// dummy parcel and establishment, and writes the observation address of a
// complaint.
#pragma once

#include <cstdint>
#include <string>

#include "zaak/AanvraagTag.h"

class TXMLItem;

// The kind of a related object; 0 is the default object every notification
// has.
enum TBetrekkingSoort : std::uint8_t {
  bsStandaard = 0,
  bsAdres = 1,            // AOA
  bsVestiging = 2,        // VES
  bsOpenbareRuimte = 3,   // OPR
};

class TObjBetrekking : public TObjAanvraagTag {
 public:
  // Binds the data module, empties every text, starts with the dummy parcel
  // and no establishment, kind 0.
  void Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) override;

  // Fills the fields from the adres (kind 1), vestiging (2) or openbareRuimte
  // (3) element and sets the kind.
  void LeesAdres(const TXMLItem* element, std::uint8_t soort);

  // Parcel and establishment of a new permit. Always true.
  bool ZoekVergunningLocatie();
  // Parcel and establishment of a new complaint. Always true.
  bool ZoekKlachtLocatie();
  // The parcel address of place, street, house number, letter and suffix;
  // the parcel key stays as it was when there is none.
  void ZoekPerceel();
  // The establishment by its number (vestigingsnummer of 12 or
  // chamber-of-commerce number of 8 characters); a found one gets the trade
  // name of the message, else a new one is inserted outside module 2. With
  // perceelVerplicht no establishment is created while there is no parcel,
  // as its case cannot be made then. Always true.
  bool ZoekInrichting(bool perceelVerplicht = false);
  // Writes postcode, street and place into the observation columns of the
  // complaint row that is open for editing in the work dataset.
  void SchrijfWaarnemingsadres();

  // The configured dummy parcel / establishment when its row exists, else -1.
  int GeefDummyPerceel();
  int GeefDummyInrichting();

  std::string Straat;
  std::string Huisnummer;
  std::string Huisletter;
  std::string Huisnummertoevoeging;
  std::string Postcode;
  std::string Woonplaats;
  std::string Vestigingsnummer;
  std::string Handelsnaam;
  // DnKey of TbPerceelAdressen / TbMilInrichtingen; -1 when none.
  std::int32_t PerceelKey = -1;
  std::int32_t InrichtingKey = -1;
  std::uint8_t Soort = bsStandaard;
  // The database's text when it refused the insert of a new establishment
  // (the establishment key then stays -1); empty otherwise.
  std::string DatabaseFout;

 private:
  void WijzigHandelsnaam();
  // Inserts a new establishment with a new number; the establishment number
  // of the message goes into nummerKolom when that is given.
  void VoegInrichtingToe(const std::string& nummerKolom);
  bool MilieuvergunningModule() const;
  // The key of the setting item of "Koppeling Zaak" when the table has that
  // row, else -1.
  int GeefDummySleutel(const std::string& item, const std::string& tabel);
};
