/*
 * Reads a person or a company from its block of the message and keeps it in the contact table.
 * Initialiseer comes first, then Lees, then Zoek or Bewaar. Both classes pass their own number
 * column to the shared ZoekOp and BewaarOp, and BewaarOp calls back into ZetNaamKolommen for the
 * columns that differ. ContactKey carries the result and FFoutmelding the reason of a failed save.
 * Searches and saves use one work dataset, so they replace what was open there.
 */
#include "inbound/Contact.h"

#include "DataFuncties.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "Rtl.h"
#include "SqlText.h"
#include "TextUtils.h"

void ZetVeldWaarde(TField& veld, const std::string& tekst) {
  if (tekst.empty()) {
    veld.Clear();
  } else {
    veld.SetAsString(tekst);
  }
}

namespace {

void LeesAdresblok(const TXMLItem* blok, TContactAdres& adres) {
  if (blok == nullptr) return;
  adres.Woonplaats = ItemTekst(blok, "wpl.woonplaatsNaam");
  adres.Straat = ItemTekst(blok, "gor.straatnaam");
  adres.Postcode = ItemTekst(blok, "aoa.postcode");
  adres.Huisnummer = ItemTekst(blok, "aoa.huisnummer");
  adres.Huisletter = ItemTekst(blok, "aoa.huisletter");
  adres.Huisnummertoevoeging = ItemTekst(blok, "aoa.huisnummertoevoeging");
}

// The address columns of a contact row, in the order they are set: place,
// street, house number, letter, suffix, postcode.
struct TAdresKolommen {
  // ZetAdres pairs these with its values by position, so a column out of place would receive
  // another part of the address.
  const char* Kolommen[6];
};
constexpr TAdresKolommen kWoonadres{
    {"DVWOONPLAATSNAAM", "DVSTRAATNAAM", "DVHUISNUMMER", "DVHUISLETTER", "DVHUISNUMMERTOEVOEGING", "DVPOSTCODE"}};
constexpr TAdresKolommen kVestigingsadres{
    {"DVVESTPLAATS", "DVVESTSTRAAT", "DVVESTHUISNR", "DVVESTHUISLETTER", "DVVESTHUISTOEV", "DVVESTPC"}};

void ZetAdres(TClientDataSet& rij, const TAdresKolommen& kolommen, const TContactAdres& adres) {
  // Only the postcode is reformatted; the other parts go in as read.
  const std::string waarden[6] = {adres.Woonplaats, adres.Straat,
                                  adres.Huisnummer, adres.Huisletter,
                                  adres.Huisnummertoevoeging, TObjContact::FormatteerPostcode(adres.Postcode)};
  for (std::size_t i = 0; i < 6; ++i) ZetVeldWaarde(rij.FieldByName(kolommen.Kolommen[i]), waarden[i]);
}

}  // namespace

// ---------------------------------------------------------------------------
// TObjContact

void TObjContact::Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) {
  TObjAanvraagTag::Initialiseer(dataModule, context);
  for (std::string* tekst : {&Bsn, &Voorletters, &Voorvoegsel, &Achternaam, &Geslacht, &StatutaireNaam, &NnpId,
                             &FFoutmelding}) {
    tekst->clear();
  }
  Adres = {};
  Vestigingsadres = {};
  ContactKey = -1;
}

bool TObjContact::Lees(const TXMLItem*) { return false; }

bool TObjContact::Bewaar() { return false; }

std::string TObjContact::GeefGeslacht(std::string_view geslachtsaanduiding) {
  const std::string geslacht = UpperAscii(geslachtsaanduiding);
  // "v" gives "V"; "x" or an empty text gives "O". A person filled by Lees thus has a sex in every
  // case, and only a missing surname leaves the salutation empty.
  return geslacht == "M" || geslacht == "V" || geslacht == "O" ? geslacht : "O";
}

std::string TObjContact::FormatteerVoorletters(std::string_view voorletters) {
  if (voorletters.empty()) return {};
  std::string tekst;
  // Stops one short of the end, because it looks at the next character. For "j.p" the "j" is
  // followed by a point and gets none, the point is copied, and "p" is added and closed after the
  // loop, giving "J.P.".
  for (std::size_t i = 0; i + 1 < voorletters.size(); ++i) {
    tekst += voorletters[i];
    if (voorletters[i] != '.' && voorletters[i + 1] != '.') tekst += '.';
  }
  tekst += voorletters.back();
  tekst = AnsiUpperCase(tekst);
  if (tekst.back() != '.') tekst += '.';
  return tekst;
}

std::string TObjContact::FormatteerPostcode(std::string_view postcode) {
  if (postcode.empty() || postcode.find(' ') != std::string_view::npos) return std::string(postcode);
  std::string tekst(postcode.substr(0, 4));
  tekst += ' ';
  if (postcode.size() > 4) tekst += postcode.substr(4, 2);
  return tekst;
}

std::string TObjContact::Briefaanhef(std::string_view geslacht, std::string_view voorvoegsel,
                                     std::string_view achternaam) {
  if (geslacht.empty() || achternaam.empty()) return {};
  std::string aanhef = geslacht == "M"   ? "Geachte heer "
                       : geslacht == "V" ? "Geachte mevrouw "
                                         : "Geachte heer/mevrouw ";
  // Trimming here leaves one blank before the surname. "V", "van der", "Berg" gives "Geachte
  // mevrouw Van der Berg"; without a prefix the blank after "mevrouw" goes first, giving "Geachte
  // mevrouw Berg".
  aanhef = TrimRightBlanks(aanhef + UpperFirst(voorvoegsel));
  return aanhef + " " + TrimRightBlanks(achternaam);
}

void TObjContact::LeesAdres(const TXMLItem* adres) { LeesAdresblok(adres, Adres); }

void TObjContact::LeesVestigingsadres(const TXMLItem* adres) { LeesAdresblok(adres, Vestigingsadres); }

bool TObjContact::MagOverschrijven() {
  return FDataModule->LeesInitialisatie("Koppeling ZAAK", "BestaandContactNietOverschrijven ", "L").AlsTekst() != "T";
}

int TObjContact::ZoekOp(const std::string& kolom, const std::string& waarde) {
  if (waarde.empty()) return -1;
  TClientDataSet& rijen = *FWerkDataset;
  int key = -1;
  // The column name goes into the SQL unquoted, so it must be a fixed name, as Zoek and Bewaar
  // pass it; only the value is quoted. The descending order puts the highest key first.
  if (OpenQuery(rijen, "Select dnkey from TBCONTACTADRESSEN where " + kolom + " = " + QuoteSqlText(waarde) +
                           " and DDVERVALDATUM is null order by dnkey DESC") &&
      !IsLeeg(rijen)) {
    key = rijen.FieldByName("dnkey").AsInteger();
  }
  rijen.Close();
  return key;
}

bool TObjContact::BewaarOp(const std::string& kolom, const std::string& waarde) {
  FFoutmelding.clear();
  // An empty number skips the search and leaves -1, so the select below normally finds no row and
  // each save of such a contact inserts a new one.
  ContactKey = ZoekOp(kolom, waarde);
  // Success without writing: the name and address of the message are not taken over.
  if (ContactKey != -1 && !MagOverschrijven()) return true;

  TClientDataSet& rij = *FWerkDataset;
  TSluitAltijd sluit(rij);
  rij.Close();
  rij.SetCommandText("Select * from TBCONTACTADRESSEN where DnKey = " + std::to_string(ContactKey));
  rij.Open();
  // Also a contact that was found but has gone since becomes a new row.
  const bool nieuw = IsLeeg(rij);
  if (nieuw) {
    rij.Append();
    ZetVeldWaarde(rij.FieldByName(kolom), waarde);
  } else {
    rij.Edit();
  }
  ZetNaamKolommen(rij);
  ZetAdresKolommen(rij);
  // The work dataset writes the posted row at once and keeps the errors of
  // that write.
  rij.Post();
  // Errors "a" and "b" are joined to "a; b". The key becomes -1 even when an existing row was
  // found, so GeefInitiatorKey and its counterpart do not give out a contact whose save failed.
  if (!rij.ApplyErrors().empty()) {
    for (const std::string& fout : rij.ApplyErrors()) {
      if (!FFoutmelding.empty()) FFoutmelding += "; ";
      FFoutmelding += fout;
    }
    ContactKey = -1;
    return false;
  }
  // An overwritten row keeps the key it was found by; only an inserted one needs its key fetched,
  // and a key that is not positive counts as a failed save.
  if (nieuw) {
    // The key the database gave this very insert.
    ContactKey = FDataModule->GeefMaxKey("TBCONTACTADRESSEN");
    if (ContactKey <= 0) {
      ContactKey = -1;
      FFoutmelding = "Contact niet opgeslagen in TBCONTACTADRESSEN";
    }
  }
  return ContactKey != -1;
}

void TObjContact::ZetAdresKolommen(TClientDataSet& rij) const {
  ZetAdres(rij, kWoonadres, Adres);
  ZetAdres(rij, kVestigingsadres, Vestigingsadres);
}

void TObjContact::ZetBriefaanhef(TClientDataSet& rij) const {
  const std::string aanhef = Briefaanhef(Geslacht, Voorvoegsel, Achternaam);
  if (!aanhef.empty()) ZetVeldWaarde(rij.FieldByName("DVBRIEFAANHEF"), aanhef);
}

// The complaint row has to be opened after any Zoek or Bewaar of this contact, as those close the
// same dataset. Initials and postcode are formatted as for a contact row, and posting is left to
// the caller.
void TObjContact::SchrijfKlager() {
  TClientDataSet& klacht = *FWerkDataset;
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERBSN"), Bsn);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERVOORL"), FormatteerVoorletters(Voorletters));
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERVOORVOEG"), Voorvoegsel);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERACHTERNAAM"), Achternaam);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERGESLACHT"), Geslacht);
  ZetAdres(klacht,
           {{"DVKLAGERWOONPLAATS", "DVKLAGERSTRAAT", "DVKLAGERHUISNR", "DVKLAGERHUISLETTER", "DVKLAGERHUISNRTOEV",
             "DVKLAGERPOSTCODE"}},
           Adres);
}

// ---------------------------------------------------------------------------
// Person

bool TObjContactPersoon::Lees(const TXMLItem* element) {
  Bsn = ItemTekst(element, "inp.bsn");
  Achternaam = ItemTekst(element, "geslachtsnaam");
  Voorletters = ItemTekst(element, "voorletters");
  Voorvoegsel = ItemTekst(element, "voorvoegselGeslachtsnaam");
  Geslacht = GeefGeslacht(ItemTekst(element, "geslachtsaanduiding"));
  const TXMLItem* adres = element == nullptr ? nullptr : element->ItemOfName("verblijfsadres");
  // One block serves both addresses, so the home and visiting columns get the same values.
  LeesAdres(adres);
  LeesVestigingsadres(adres);
  return true;
}

int TObjContactPersoon::Zoek() { return ContactKey = ZoekOp("DVSOFINUMMER", Bsn); }

bool TObjContactPersoon::Bewaar() { return BewaarOp("DVSOFINUMMER", Bsn); }

// Runs while BewaarOp has the row in edit or insert mode. An empty text clears its column, so
// overwriting a contact from a message without a prefix removes the stored prefix.
void TObjContactPersoon::ZetNaamKolommen(TClientDataSet& rij) {
  ZetVeldWaarde(rij.FieldByName("DVACHTERNAAM"), Achternaam);
  ZetVeldWaarde(rij.FieldByName("DVVOORLETTERS"), FormatteerVoorletters(Voorletters));
  ZetVeldWaarde(rij.FieldByName("DVVOORVOEGSEL"), Voorvoegsel);
  ZetVeldWaarde(rij.FieldByName("DVGESLACHT"), Geslacht);
  ZetBriefaanhef(rij);
}

// ---------------------------------------------------------------------------
// Company

bool TObjContactBedrijf::Lees(const TXMLItem* element) {
  NnpId = ItemTekst(element, "inn.nnpId");
  StatutaireNaam = ItemTekst(element, "statutaireNaam");
  const TXMLItem* adres = element == nullptr ? nullptr : element->ItemOfName("bezoekadres");
  LeesAdres(adres);
  LeesVestigingsadres(adres);
  return true;
}

int TObjContactBedrijf::Zoek() { return ContactKey = ZoekOp("DVBIN", NnpId); }

bool TObjContactBedrijf::Bewaar() { return BewaarOp("DVBIN", NnpId); }

void TObjContactBedrijf::ZetNaamKolommen(TClientDataSet& rij) {
  // The block brings a single name, so it fills both name columns. DVBIN is left to BewaarOp,
  // which sets it in a new row only.
  ZetVeldWaarde(rij.FieldByName("DVBEDRIJFSNAAM"), StatutaireNaam);
  ZetVeldWaarde(rij.FieldByName("DVHANDELSNAAM"), StatutaireNaam);
}
