#include "inbound/Contact.h"

#include "DataFuncties.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "Rtl.h"
#include "SqlText.h"
#include "TextUtils.h"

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

void ZetVeldWaarde(TField& veld, const std::string& tekst) {
  if (tekst.empty()) {
    veld.Clear();
  } else {
    veld.SetAsString(tekst);
  }
}

// ---------------------------------------------------------------------------
// TObjContact

void TObjContact::Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) {
  TObjAanvraagTag::Initialiseer(dataModule, context);
  for (std::string* tekst : {&Bsn, &Voorletters, &Voorvoegsel, &Achternaam, &Geslacht, &StatutaireNaam, &NnpId,
                             &Straat, &Huisnummer, &Huisletter, &Huisnummertoevoeging, &Postcode, &Woonplaats,
                             &VestStraat, &VestHuisnummer, &VestHuisletter, &VestHuisnummertoevoeging, &VestPostcode,
                             &VestWoonplaats, &FFoutmelding}) {
    tekst->clear();
  }
  ContactKey = -1;
}

bool TObjContact::Lees(const TXMLItem*) { return false; }

bool TObjContact::Bewaar() { return false; }

std::string TObjContact::GeefGeslacht(std::string_view geslachtsaanduiding) {
  const std::string geslacht = UpperAscii(geslachtsaanduiding);
  return geslacht == "M" || geslacht == "V" || geslacht == "O" ? geslacht : "O";
}

std::string TObjContact::FormatteerVoorletters(std::string_view voorletters) {
  if (voorletters.empty()) return {};
  std::string tekst;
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
  std::string aanhef = geslacht == "M" ? "Geachte heer " : geslacht == "V" ? "Geachte mevrouw " : "Geachte heer/mevrouw ";
  aanhef = TrimRightBlanks(aanhef + UpperFirst(voorvoegsel));
  return aanhef + " " + TrimRightBlanks(achternaam);
}

void TObjContact::LeesAdres(const TXMLItem* adres) {
  if (adres == nullptr) return;
  Woonplaats = ItemTekst(adres, "wpl.woonplaatsNaam");
  Straat = ItemTekst(adres, "gor.straatnaam");
  Postcode = ItemTekst(adres, "aoa.postcode");
  Huisnummer = ItemTekst(adres, "aoa.huisnummer");
  Huisletter = ItemTekst(adres, "aoa.huisletter");
  Huisnummertoevoeging = ItemTekst(adres, "aoa.huisnummertoevoeging");
}

void TObjContact::LeesVestigingsadres(const TXMLItem* adres) {
  if (adres == nullptr) return;
  VestWoonplaats = ItemTekst(adres, "wpl.woonplaatsNaam");
  VestStraat = ItemTekst(adres, "gor.straatnaam");
  VestPostcode = ItemTekst(adres, "aoa.postcode");
  VestHuisnummer = ItemTekst(adres, "aoa.huisnummer");
  VestHuisletter = ItemTekst(adres, "aoa.huisletter");
  VestHuisnummertoevoeging = ItemTekst(adres, "aoa.huisnummertoevoeging");
}

bool TObjContact::MagOverschrijven() {
  return FDataModule->LeesInitialisatie("Koppeling ZAAK", "BestaandContactNietOverschrijven ", "L").AlsTekst() != "T";
}

int TObjContact::ZoekOp(const std::string& kolom, const std::string& waarde) {
  if (waarde.empty()) return -1;
  TClientDataSet& rijen = *FWerkDataset;
  int key = -1;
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
  ContactKey = ZoekOp(kolom, waarde);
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
  if (!rij.ApplyErrors().empty()) {
    for (const std::string& fout : rij.ApplyErrors()) {
      if (!FFoutmelding.empty()) FFoutmelding += "; ";
      FFoutmelding += fout;
    }
    ContactKey = -1;
    return false;
  }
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
  ZetVeldWaarde(rij.FieldByName("DVWOONPLAATSNAAM"), Woonplaats);
  ZetVeldWaarde(rij.FieldByName("DVSTRAATNAAM"), Straat);
  ZetVeldWaarde(rij.FieldByName("DVHUISNUMMER"), Huisnummer);
  ZetVeldWaarde(rij.FieldByName("DVHUISLETTER"), Huisletter);
  ZetVeldWaarde(rij.FieldByName("DVHUISNUMMERTOEVOEGING"), Huisnummertoevoeging);
  ZetVeldWaarde(rij.FieldByName("DVPOSTCODE"), FormatteerPostcode(Postcode));
  ZetVeldWaarde(rij.FieldByName("DVVESTPLAATS"), VestWoonplaats);
  ZetVeldWaarde(rij.FieldByName("DVVESTSTRAAT"), VestStraat);
  ZetVeldWaarde(rij.FieldByName("DVVESTHUISNR"), VestHuisnummer);
  ZetVeldWaarde(rij.FieldByName("DVVESTHUISLETTER"), VestHuisletter);
  ZetVeldWaarde(rij.FieldByName("DVVESTHUISTOEV"), VestHuisnummertoevoeging);
  ZetVeldWaarde(rij.FieldByName("DVVESTPC"), FormatteerPostcode(VestPostcode));
}

void TObjContact::ZetBriefaanhef(TClientDataSet& rij) const {
  const std::string aanhef = Briefaanhef(Geslacht, Voorvoegsel, Achternaam);
  if (!aanhef.empty()) ZetVeldWaarde(rij.FieldByName("DVBRIEFAANHEF"), aanhef);
}

void TObjContact::SchrijfKlager() {
  TClientDataSet& klacht = *FWerkDataset;
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERBSN"), Bsn);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERVOORL"), FormatteerVoorletters(Voorletters));
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERVOORVOEG"), Voorvoegsel);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERACHTERNAAM"), Achternaam);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERGESLACHT"), Geslacht);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERWOONPLAATS"), Woonplaats);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERSTRAAT"), Straat);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERHUISNR"), Huisnummer);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERHUISLETTER"), Huisletter);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERHUISNRTOEV"), Huisnummertoevoeging);
  ZetVeldWaarde(klacht.FieldByName("DVKLAGERPOSTCODE"), FormatteerPostcode(Postcode));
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
  LeesAdres(adres);
  LeesVestigingsadres(adres);
  return true;
}

int TObjContactPersoon::Zoek() { return ContactKey = ZoekOp("DVSOFINUMMER", Bsn); }

bool TObjContactPersoon::Bewaar() { return BewaarOp("DVSOFINUMMER", Bsn); }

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
  ZetVeldWaarde(rij.FieldByName("DVBEDRIJFSNAAM"), StatutaireNaam);
  ZetVeldWaarde(rij.FieldByName("DVHANDELSNAAM"), StatutaireNaam);
}
