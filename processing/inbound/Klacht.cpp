/*
 * Adds one complaint row to TbKlachten. MaakKlacht checks the configured nuisance kind, takes a
 * complaint number and then inserts the row, stopping at the first step that fails with the reason
 * in Foutmelding. Initialiseer resets the establishment, handler, complainant and observation
 * address, so these are to be filled in after it and before MaakKlacht, whose insert reads them.
 */
#include "inbound/Klacht.h"

#include "DataFuncties.h"
#include "DataModule.h"
#include "RequestContext.h"
#include "inbound/Betrekking.h"
#include "inbound/Contact.h"

namespace {

// The longest complaint number (DVCODEEXTERNEBRON).
constexpr int kMaxKlachtnummer = 15;

}  // namespace

void TObjKlacht::Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) {
  TObjAanvraagTag::Initialiseer(dataModule, context);
  InrichtingKey = -1;
  Foutmelding.clear();
  BehandelaarCode.clear();
  Klachtnummer.clear();
  Klager = nullptr;
  Waarnemingsadres = nullptr;
}

bool TObjKlacht::MaakKlacht(const std::string& omschrijving, const std::string& intCode,
                            const std::string& dmsCode) {
  // The setting is checked before a number is asked for, so a wrong configuration ends here
  // without one being generated.
  const int overlastKey = GeefOverlastKey();
  if (overlastKey == -1) {
    Foutmelding = "Key DummyKlachtOverlastKey is niet correct";
    return false;
  }
  GeefKlachtnummer(Klachtnummer);
  if (Klachtnummer.empty()) {
    Foutmelding = "Fout bij het genereren van een klachtennummer";
    return false;
  }
  return VoegKlachtToe(overlastKey, omschrijving, intCode, dmsCode);
}

int TObjKlacht::GeefOverlastKey() {
  const auto key = FDataModule->LeesInitialisatie("Koppeling Zaak", "DummyKlachtOverlastKey", "N2").AlsGeheel();
  return FDataModule->RecordBestaat("select dnKey from TbKlachtOverlast where DnKey = " + std::to_string(key))
             ? static_cast<int>(key)
             : -1;
}

void TObjKlacht::GeefKlachtnummer(std::string& nummer) {
  int cijfers = static_cast<int>(FDataModule->LeesInitialisatie("NieuweVergunningen", "Klachten", "N2").AlsGeheel());
  // Zero digits in the setting stands for as many as fit. With a prefix of 6 characters the count
  // starts at 15 and the loop below brings it down to 9, since 6 + 9 = 15.
  if (cijfers == 0) cijfers = kMaxKlachtnummer;
  const std::string prefix = FDataModule->LeesInitialisatie("NieuweVergunningen", "Klachten", "S").AlsTekst();
  while (static_cast<int>(prefix.size()) + cijfers > kMaxKlachtnummer) --cijfers;
  nummer = FDataModule->NieuwNummer(prefix, cijfers, "TBKLACHTEN", "DVCODEEXTERNEBRON");
}

bool TObjKlacht::VoegKlachtToe(int overlastKey, const std::string& omschrijving, const std::string& intCode,
                               const std::string& dmsCode) {
  TClientDataSet& rij = *FWerkDataset;
  TSluitAltijd sluit(rij);
  rij.Close();
  // Key -1 means "no row" in this code; the query is there to open the dataset with the table's
  // columns, so that Append has a row to fill.
  rij.SetCommandText("select * from TbKlachten where DnKey = -1");
  rij.Open();
  rij.Append();
  rij.FieldByName("DNKEYMILINRICHTINGEN").SetAsInteger(InrichtingKey);
  rij.FieldByName("DNKEYKLACHTOVERLAST").SetAsInteger(overlastKey);
  ZetVeldWaarde(rij.FieldByName("DVCODEMEDEWERKERS"), BehandelaarCode);
  // Both writers run between Append and Post, while the new row is still being edited. Each is
  // optional: a null pointer skips its part.
  if (Klager != nullptr) Klager->SchrijfKlager();
  if (Waarnemingsadres != nullptr) Waarnemingsadres->SchrijfWaarnemingsadres();
  ZetVeldWaarde(rij.FieldByName("DVCODEEXTERNEBRON"), Klachtnummer);
  // The internal case code exists from database version 3.1.4 on.
  if (FDataModule->DbVanaf314) ZetVeldWaarde(rij.FieldByName("DVINTZAAKCODE"), intCode);
  ZetVeldWaarde(rij.FieldByName("DVDMSZAAKCODE"), dmsCode);
  ZetVeldWaarde(rij.FieldByName("DVKLACHTOMS"), omschrijving);
  // Read once, so that both dates of the row are the same day.
  const TDateTime vandaag = FContext->Clock->Today();
  rij.FieldByName("DDDATUMKLACHT").SetAsDateTime(vandaag);
  rij.FieldByName("DDDATUMOVERLAST").SetAsDateTime(vandaag);
  // The data module writes the posted row at once; a failed write leaves its
  // reason with the dataset and the complaint is not made.
  rij.Post();
  if (!rij.ApplyErrors().empty()) {
    Foutmelding = rij.ApplyErrors().front();
    return false;
  }
  return true;
}
