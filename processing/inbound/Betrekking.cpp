/*
 * Places a case on a parcel and an establishment. Initialiseer starts from the dummy parcel,
 * LeesAdres takes the texts and the kind from the message, and ZoekVergunningLocatie or
 * ZoekKlachtLocatie then chooses by that kind which searches run and where a dummy stands in. The
 * results stay in PerceelKey and InrichtingKey. The searches share one work dataset and close it
 * when done, so a row held open there does not outlive them.
 */
#include "inbound/Betrekking.h"

#include "DataFuncties.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "RequestContext.h"
#include "SqlText.h"
#include "inbound/Contact.h"

namespace {

// The value upper-cased (as the server's upper does in the application
// database) and quoted.
std::string Hoofdletters(const std::string& waarde) { return QuoteSqlText(UpperAscii(waarde)); }

// The condition on an optional address column: equal to the value, or
// without value when the message has none. The application may keep a
// missing letter or suffix as NULL or as an empty text.
std::string OptioneleKolom(const std::string& kolom, const std::string& waarde) {
  // An empty Huisletter asks for rows without a letter, while "a" asks for Upper(DvObjHuisletter)
  // = 'A'. Leaving the condition out for an empty letter would let number 10 match 10A as well.
  if (waarde.empty()) return " and (" + kolom + " is null or " + kolom + " = '') ";
  return " and Upper(" + kolom + ") = " + Hoofdletters(waarde);
}

}  // namespace

void TObjBetrekking::Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) {
  TObjAanvraagTag::Initialiseer(dataModule, context);
  for (std::string* tekst :
       {&Straat, &Huisnummer, &Huisletter, &Huisnummertoevoeging, &Postcode, &Woonplaats, &Vestigingsnummer,
        &Handelsnaam}) {
    tekst->clear();
  }
  // Needs the data module, so it has to follow the base Initialiseer.
  PerceelKey = GeefDummyPerceel();
  InrichtingKey = -1;
  Soort = bsStandaard;
}

int TObjBetrekking::GeefDummyPerceel() { return GeefDummySleutel("DummyLokatiePerceelkey", "TbPerceelAdressen"); }

int TObjBetrekking::GeefDummyInrichting() { return GeefDummySleutel("DummyInrichtingkey", "TbMilInrichtingen"); }

int TObjBetrekking::GeefDummySleutel(const std::string& item, const std::string& tabel) {
  const auto key = FDataModule->LeesInitialisatie("Koppeling Zaak", item, "N2").AlsGeheel();
  // A setting of 12 counts only while the table has a row with DnKey 12; the check keeps a key
  // that points nowhere out of the case.
  return FDataModule->RecordBestaat("select dnKey from " + tabel + " where DnKey = " + std::to_string(key))
             ? static_cast<int>(key)
             : -1;
}

void TObjBetrekking::LeesAdres(const TXMLItem* element, std::uint8_t soort) {
  // An address names number, letter, suffix and postcode plainly; the
  // verblijfsadres of an establishment with the prefix "aoa.".
  const auto leesAdres = [this](const TXMLItem* adres, const std::string& aoa) {
    Woonplaats = ItemTekst(adres, "wpl.woonplaatsNaam");
    Straat = ItemTekst(adres, "gor.openbareRuimteNaam");
    Huisnummer = ItemTekst(adres, aoa + "huisnummer");
    Huisletter = ItemTekst(adres, aoa + "huisletter");
    Huisnummertoevoeging = ItemTekst(adres, aoa + "huisnummertoevoeging");
    Postcode = ItemTekst(adres, aoa + "postcode");
  };
  // Only the fields of the given kind are filled below; the others keep what they had, which is
  // empty after Initialiseer.
  Soort = soort;
  switch (soort) {
    case bsAdres:
      leesAdres(element, "");
      break;
    case bsVestiging: {
      Vestigingsnummer = ItemTekst(element, "vestigingsNummer");
      Handelsnaam = ItemTekst(element, "handelsnaam");
      const TXMLItem* adres = element == nullptr ? nullptr : element->ItemOfName("verblijfsadres");
      if (adres != nullptr) leesAdres(adres, "aoa.");
      break;
    }
    case bsOpenbareRuimte:
      Woonplaats = ItemTekst(element, "wpl.woonplaatsNaam");
      Straat = ItemTekst(element, "gor.openbareRuimteNaam");
      break;
    default:
      break;
  }
}

void TObjBetrekking::ZoekPerceel() {
  TClientDataSet& rijen = *FWerkDataset;
  // Upper and lower case do not matter, and the postcode plays no part. The house number is
  // compared directly, without the NULL alternative that letter and suffix have.
  const std::string sql = "select DnPerceelKey from VwPerceelAdressen where  Upper(DvObjplaats) = " +
                          Hoofdletters(Woonplaats) + " and Upper(DvObjStraat) = " + Hoofdletters(Straat) +
                          " and Upper(DvObjHuisnummer) = " + Hoofdletters(Huisnummer) +
                          OptioneleKolom("DvObjHuisletter", Huisletter) +
                          OptioneleKolom("DvObjHuisnrToevoeg", Huisnummertoevoeging);
  if (OpenQuery(rijen, sql) && !IsLeeg(rijen)) PerceelKey = rijen.FieldByName("DnPerceelKey").AsInteger();
  rijen.Close();
}

bool TObjBetrekking::MilieuvergunningModule() const {
  return FContext->ToepOp.Module == 7 && FContext->ToepOp.SubModule == 2;
}

bool TObjBetrekking::ZoekVergunningLocatie() {
  if (Soort == bsStandaard) {
    if (MilieuvergunningModule()) InrichtingKey = GeefDummyInrichting();
    return true;
  }
  // The parcel comes first, since ZoekInrichting uses PerceelKey both to decide whether it may
  // insert and as the parcel of the new row.
  ZoekPerceel();
  if (Soort == bsVestiging) {
    ZoekInrichting(true);
  } else if (MilieuvergunningModule() && InrichtingKey == -1) {
    InrichtingKey = GeefDummyInrichting();
  }
  return true;
}

bool TObjBetrekking::ZoekKlachtLocatie() {
  // Only an establishment leads to a parcel search here; a complaint about an address or a public
  // space keeps the parcel key it had.
  if (Soort == bsVestiging) {
    ZoekPerceel();
    ZoekInrichting();
  } else if (InrichtingKey == -1) {
    InrichtingKey = GeefDummyInrichting();
  }
  return true;
}

bool TObjBetrekking::ZoekInrichting(bool perceelVerplicht) {
  // In module 7 with perceelVerplicht, PerceelKey -1 gives false and PerceelKey 5 gives true. This
  // governs creation only: an existing establishment is still looked up and used.
  const bool maakNieuwe = FContext->ToepOp.Module != 2 && !(perceelVerplicht && PerceelKey == -1);
  const std::size_t lengte = Vestigingsnummer.size();
  // A number of another length, also an empty one, is not searched for; an establishment inserted
  // here gets no value from Vestigingsnummer.
  if (lengte != 12 && lengte != 8) {
    if (maakNieuwe) VoegInrichtingToe({});
    return true;
  }
  const std::string kolom = lengte == 12 ? "DVVESTIGINGSNR" : "DVKVKNR";
  TClientDataSet& rijen = *FWerkDataset;
  bool gevonden = false;
  if (OpenQuery(rijen, "select dnkey, dnkeyperceeladressen from TbMilInrichtingen  where upper(" + kolom +
                           ") = " + Hoofdletters(Vestigingsnummer)) &&
      !IsLeeg(rijen)) {
    gevonden = true;
    InrichtingKey = rijen.FieldByName("dnkey").AsInteger();
    // The establishment's own parcel replaces the one the address search
    // found; an establishment without one keeps that.
    const TField& perceel = rijen.FieldByName("dnkeyperceeladressen");
    if (!perceel.IsNull() && perceel.AsInteger() > 0) PerceelKey = perceel.AsInteger();
  }
  rijen.Close();
  if (gevonden) {
    WijzigHandelsnaam();
  } else if (maakNieuwe) {
    VoegInrichtingToe(kolom);
  }
  return true;
}

void TObjBetrekking::WijzigHandelsnaam() {
  std::string fout;
  FDataModule->VoerSqlUit("UPDATE TbMilInrichtingen SET DvHandelsnaam = " + QuoteSqlText(Handelsnaam) +
                              " where dnkey = " + std::to_string(InrichtingKey),
                          &fout);
  // The case goes on with the establishment as it was, but not without a word.
  const TLogSink& log = FDataModule->LogSink();
  if (!fout.empty() && log) {
    log(1, "TObjBetrekking",
        "Handelsnaam van inrichting " + std::to_string(InrichtingKey) + " niet bijgewerkt: " + fout);
  }
}

// Column list and value list grow under the same condition, so they stay equally long: "DVKVKNR"
// with number 12345678 adds that column and its value, an empty nummerKolom adds neither. The
// trade name fills both name columns.
void TObjBetrekking::VoegInrichtingToe(const std::string& nummerKolom) {
  const std::string nummer = FDataModule->NieuwInrichtingNummer();
  std::string sql =
      "Insert into TBMILINRICHTINGEN (DNKEYPERCEELADRESSEN, DVINRICHTINGNAAM, DVHANDELSNAAM, DVINRICHTINGNR ";
  if (!nummerKolom.empty()) sql += ", " + nummerKolom;
  sql += ")  Values (" + std::to_string(PerceelKey) + ", " + QuoteSqlText(Handelsnaam) + ", " +
         QuoteSqlText(Handelsnaam) + ", " + QuoteSqlText(nummer);
  if (!nummerKolom.empty()) sql += ", " + QuoteSqlText(Vestigingsnummer);
  sql += ")";
  // Reset before the insert, so that a refused insert, or one that yields no positive key, leaves
  // -1.
  InrichtingKey = -1;
  if (FDataModule->VoerSqlUit(sql, &DatabaseFout)) {
    // The key the database gave this very insert.
    const int key = FDataModule->GeefMaxKey("TBMILINRICHTINGEN");
    if (key > 0) InrichtingKey = key;
  }
}

// Posting the row is left to the caller. The location searches have to run before the row is
// opened, because they reuse and close this same dataset. A text missing from the message makes
// its column NULL.
void TObjBetrekking::SchrijfWaarnemingsadres() {
  TClientDataSet& klacht = *FWerkDataset;
  ZetVeldWaarde(klacht.FieldByName("DVWAARNEMINGPC"), Postcode);
  ZetVeldWaarde(klacht.FieldByName("DVWAARNEMINGSTRAAT"), Straat);
  ZetVeldWaarde(klacht.FieldByName("DVWAARNEMINGPLAATS"), Woonplaats);
}
