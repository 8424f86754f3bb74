// The contacts of an incoming case: a natural person or a company as the
// case system names it (initiator or authorised representative), read from
// its block of the notification, found in the contact table TBCONTACTADRESSEN
// by BSN or nnpId, and used as found, overwritten or inserted. Also the
// formatting of initials, postcode and salutation, and the field setter that
// makes a field NULL for an empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zaak/AanvraagTag.h"

class TClientDataSet;
class TField;
class TXMLItem;

// Sets the field's text; an empty text makes the field NULL.
void ZetVeldWaarde(TField& veld, const std::string& tekst);

// One address of a contact, as the message gives it.
struct TContactAdres {
  std::string Straat;
  std::string Huisnummer;
  std::string Huisletter;
  std::string Huisnummertoevoeging;
  std::string Postcode;
  std::string Woonplaats;
};

class TObjContact : public TObjAanvraagTag {
 public:
  // Binds the data module and empties every field; no key yet.
  void Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) override;
  // Fills the fields from the contact's block; false in the base.
  virtual bool Lees(const TXMLItem* element);
  // Finds the contact's row and uses it as it is, overwrites it or inserts a
  // new one. True when the contact has a key afterwards; otherwise the key is
  // -1 and Foutmelding says why (the database's message where it gave one).
  virtual bool Bewaar();

  // Writes the contact into the complainant columns (DVKLAGER...) of the
  // complaint row that is open for editing in the work dataset.
  void SchrijfKlager();

  // A found contact may be overwritten unless the setting "Koppeling ZAAK" /
  // "BestaandContactNietOverschrijven " (with its trailing blank) is "T".
  bool MagOverschrijven();

  // "M", "V" or "O" as the upper-cased text is one of them; "O" otherwise.
  static std::string GeefGeslacht(std::string_view geslachtsaanduiding);
  // "jp" gives "J.P.": a point after every character that has none after it,
  // upper case, and a closing point.
  static std::string FormatteerVoorletters(std::string_view voorletters);
  // "1234AB" gives "1234 AB"; a text with a blank stays as it is.
  static std::string FormatteerPostcode(std::string_view postcode);
  // The letter salutation of a person ("Geachte heer Van der Berg"); empty
  // when sex or surname is missing.
  static std::string Briefaanhef(std::string_view geslacht, std::string_view voorvoegsel,
                                 std::string_view achternaam);

  // Home address from the address block (verblijfsadres or bezoekadres);
  // nothing when there is no block.
  void LeesAdres(const TXMLItem* adres);
  // The same block as visiting address.
  void LeesVestigingsadres(const TXMLItem* adres);

  const std::string& Foutmelding() const { return FFoutmelding; }

  // Person.
  std::string Bsn;
  std::string Voorletters;
  std::string Voorvoegsel;
  std::string Achternaam;
  std::string Geslacht;
  // Company.
  std::string StatutaireNaam;
  std::string NnpId;
  // Home address (DVSTRAATNAAM ...) and visiting address (DVVESTSTRAAT ...).
  TContactAdres Adres;
  TContactAdres Vestigingsadres;
  // DnKey of the contact's row; -1 when there is none.
  std::int32_t ContactKey = -1;

 protected:
  // The newest contact without expiry date whose column holds the value; -1
  // for an empty value, when there is none, or when the table or column is
  // not there. Any other failure of the search passes to the caller.
  int ZoekOp(const std::string& kolom, const std::string& waarde);
  // The save of a person or a company: found by the value of its column,
  // which is written only into a new row.
  bool BewaarOp(const std::string& kolom, const std::string& waarde);
  // Sets the name columns of the row being edited or inserted.
  virtual void ZetNaamKolommen(TClientDataSet& rij) = 0;
  // Sets the home and visiting address columns.
  void ZetAdresKolommen(TClientDataSet& rij) const;
  // Sets DVBRIEFAANHEF when there is a salutation; leaves it otherwise.
  void ZetBriefaanhef(TClientDataSet& rij) const;

  std::string FFoutmelding;
};

class TObjContactPersoon : public TObjContact {
 public:
  bool Lees(const TXMLItem* element) override;
  bool Bewaar() override;
  // The contact by BSN; sets and gives the key.
  int Zoek();

 protected:
  void ZetNaamKolommen(TClientDataSet& rij) override;
};

class TObjContactBedrijf : public TObjContact {
 public:
  bool Lees(const TXMLItem* element) override;
  bool Bewaar() override;
  // The contact by nnpId; sets and gives the key.
  int Zoek();

 protected:
  void ZetNaamKolommen(TClientDataSet& rij) override;
};
