// A new case of the case system: the permit (case kinds 3, 4 and 6) or the
// complaint (case kind 5) that the application does not hold yet.
#include "DataFuncties.h"
#include "DataModule.h"
#include "RequestContext.h"
#include "SqlText.h"
#include "inbound/AanvraagdDoor.h"
#include "inbound/Betrekking.h"
#include "inbound/Klacht.h"
#include "inbound/ZaakSysteemNaarLumo.h"

// Turns a case that has been read but matched no known row into new rows: a permit with its
// handler, contacts and procedures, or a complaint. Both creators first resolve a location through
// GeefBetrekking, and the keys it yields decide whether the module can take the case. They run
// inside the transaction of InTransactie, so returning vrFout at any step undoes the earlier
// writes, with the reason left in FResultaatTekst. LeesBericht must have filled FVergunning,
// FAanvrager and FBetrekkingen beforehand.
TVerwerkingsResultaat TObjZaakSysteemNaarLumo::MaakVergunning() {
  TObjVergunning& zaak = *FVergunning;
  const std::string zaakTekst = "Zaak in Lumo met identificatie " + QuoteSqlText(FIdentificatie);
  const int module = FContext->ToepOp.Module;

  // An address wins over an establishment even when the message has both. The default object that
  // Initialiseer puts in the list keeps the pointer from being null.
  TObjBetrekking& betrekking = *GeefBetrekking(bsAdres, bsVestiging);
  betrekking.ZoekVergunningLocatie();
  zaak.PerceelKey = betrekking.PerceelKey;
  zaak.InrichtingKey = betrekking.InrichtingKey;
  // An establishment that the database refused is not one that was not found.
  if (!betrekking.DatabaseFout.empty()) {
    FResultaatTekst = zaakTekst + ", aanmaken inrichting is mislukt: " + EenRegel(betrekking.DatabaseFout);
    return vrFout;
  }
  if (zaak.PerceelKey == -1) {
    FResultaatTekst = zaakTekst + ", perceeladres niet gevonden ";
    return vrFout;
  }
  // Module 14 needs an establishment only when the location came from a bsVestiging; with an
  // address it goes on with key -1. Module 7 refuses -1 in both cases.
  if (zaak.InrichtingKey == -1 && ((betrekking.Soort == bsVestiging && module == 14) || module == 7)) {
    FResultaatTekst = zaakTekst + ", inrichting niet gevonden ";
    return vrFout;
  }
  if (!zaak.MaakVergunning()) {
    FResultaatTekst = zaakTekst + ", aanmaken vergunning is mislukt: " + EenRegel(zaak.Foutmelding);
    return vrFout;
  }
  // A case without its handler or applicant is not accepted: the fault rolls
  // the notification back, so the case system's retry can make it whole.
  if (!zaak.VoegBehandelaarToe()) {
    FResultaatTekst = zaakTekst + ", toevoegen behandelaar is mislukt: " + EenRegel(zaak.DatabaseFout);
    return vrFout;
  }

  // From here the text gathers remarks that do not stop the case; a later fault overwrites them
  // with its own reason.
  FResultaatTekst.clear();
  std::string avr;
  GeefAdressoort("isAangevraagdDoor>", "AVR", avr);
  if (avr.empty()) FResultaatTekst = "Adressoort aanvrager niet goed gedefinieerd";
  std::string gem;
  GeefAdressoort("heeftGemachtigde>", "GEM", gem);
  if (gem.empty()) FResultaatTekst += " Adressoort gemachtigde niet goed gedefinieerd";

  if (!FAanvrager->BewaarContacten()) {
    FResultaatTekst = zaakTekst + ", opslaan contact is mislukt: " + EenRegel(FAanvrager->Foutmelding());
    return vrFout;
  }
  // Key -1 means there is no such contact and counts as success, so a case without a gemachtigde
  // passes.
  const auto koppel = [&](int key, const std::string& adressoort) {
    if (key == -1 || zaak.KoppelContact(key, adressoort)) return true;
    FResultaatTekst = zaakTekst + ", koppelen contact is mislukt: " + EenRegel(zaak.DatabaseFout);
    return false;
  };
  if (!koppel(FAanvrager->GeefInitiatorKey(), avr) || !koppel(FAanvrager->GeefGemachtigdeKey(), gem)) return vrFout;

  // The procedure is part of the permit: its deadlines are the legal ones.
  if (!zaak.VoegProceduresToe()) {
    FResultaatTekst = zaakTekst + ", toevoegen procedures is mislukt: " + EenRegel(zaak.DatabaseFout);
    return vrFout;
  }
  // Free fields cannot fail the case: what Foutmelding holds afterwards only joins the remarks.
  zaak.VoegVrijeVeldenToe();
  FResultaatTekst += " " + zaak.Foutmelding;
  return vrGeaccepteerd;
}

void TObjZaakSysteemNaarLumo::GeefAdressoort(const std::string& tag, const std::string& standaard,
                                             std::string& code) {
  const std::string letter = FContext->ToepOp.GeefModuleLetter();
  TSluitAltijd sluit(*FWerkDataset);
  code.clear();
  // Both sides are upper-cased, and the closing ">" in the tag keeps a longer element name from
  // matching. Two matching rows are ambiguous and fall through to the default, as does a failed
  // query.
  if (OpenQuery(*FWerkDataset, "select dvcode from TbAdresSoort where upper(DvLvoTag) like " +
                                   QuoteSqlText("%" + UpperAscii(tag) + "%") + " and DVVANTOEPOP like " +
                                   QuoteSqlText("%" + letter + "%")) &&
      FWerkDataset->RecordCount() == 1) {
    code = FWerkDataset->FieldByName("dvcode").AsString();
    return;
  }
  if (FDataModule->RecordBestaat("select dvcode from TbAdresSoort where DvCode = " + QuoteSqlText(standaard) +
                                 " and DVVANTOEPOP like " + QuoteSqlText("%" + letter + "%"))) {
    code = standaard;
  }
}

TVerwerkingsResultaat TObjZaakSysteemNaarLumo::MaakKlacht() {
  const std::string klachtTekst = "Klacht in Lumo met identificatie " + QuoteSqlText(FIdentificatie);
  TObjKlacht klacht;
  klacht.Initialiseer(*FDataModule, *FContext);

  // Passing bsStandaard as second choice skips a bsAdres object: a complaint hangs on an
  // establishment, whatever the module.
  TObjBetrekking& betrekking = *GeefBetrekking(bsVestiging, bsStandaard);
  betrekking.ZoekKlachtLocatie();
  klacht.InrichtingKey = betrekking.InrichtingKey;
  if (!betrekking.DatabaseFout.empty()) {
    FResultaatTekst = klachtTekst + ", aanmaken inrichting is mislukt: " + EenRegel(betrekking.DatabaseFout);
    return vrFout;
  }
  if (klacht.InrichtingKey == -1) {
    FResultaatTekst = klachtTekst + ", inrichting niet gevonden ";
    return vrFout;
  }
  // FVergunning holds the case as read, for complaints too, so handler, description and codes come
  // from it.
  FVergunning->GeefBehandelaar(klacht.BehandelaarCode);
  if (klacht.BehandelaarCode.empty()) {
    FResultaatTekst = "Key DossierBehandelaar is niet correct";
    return vrFout;
  }
  // Borrowed from FBetrekkingen, which outlives the local klacht; without an address or public
  // space this is the default object.
  klacht.Waarnemingsadres = GeefBetrekking(bsAdres, bsOpenbareRuimte);
  klacht.Klager = FAanvrager->GeefInitiator();
  if (!klacht.MaakKlacht(FVergunning->Omschrijving, FVergunning->GeefIntCode(), FVergunning->GeefDmsCode())) {
    FResultaatTekst = klachtTekst + ", aanmaken klacht is mislukt: " + EenRegel(klacht.Foutmelding);
    return vrFout;
  }
  return vrGeaccepteerd;
}
