#include "inbound/ZaakSysteemNaarLumo.h"

#include "BerichtBestanden.h"
#include "Configuratie.h"
#include "DataFuncties.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "RequestContext.h"
#include "Rtl.h"
#include "SqlText.h"
#include "Tekenset.h"
#include "ToepOp.h"
#include "inbound/AanvraagdDoor.h"
#include "inbound/Betrekking.h"

namespace {

constexpr std::size_t kLangeIdentificatie = 40;
constexpr std::size_t kMaxOloNummer = 20;

// The table in which a case of the kind is looked up by its codes: the
// kind's own table (inspections, complaints), else the view of the cases of
// every module.
std::string ZoekTabel(std::uint8_t zaakSoort) {
  const std::string eigen = TObjAanvraagTag::GeefTabel(zaakSoort, 0);
  return eigen.empty() ? "VwFrmAlleAanvragen" : eigen;
}

}  // namespace

TObjZaakSysteemNaarLumo::TObjZaakSysteemNaarLumo(TRequestContext& context,
                                                 std::shared_ptr<const TtpvConfiguratie> configuratie)
    : FConfiguratie(std::move(configuratie)) {
  FContext = &context;
}

TObjZaakSysteemNaarLumo::~TObjZaakSysteemNaarLumo() = default;

void TObjZaakSysteemNaarLumo::Initialiseer(TFrmDataModule& dataModule, TXMLItem* element,
                                           std::string_view requestText) {
  TObjAanvraagTag::Initialiseer(dataModule, *FContext);
  FElement = element;
  FKenmerken.clear();
  FBetrekkingen.clear();
  auto standaard = std::make_unique<TObjBetrekking>();
  standaard->Initialiseer(dataModule, *FContext);
  FBetrekkingen.push_back(std::move(standaard));
  FIdentificatie.clear();
  FZaaktypeCode.clear();
  FResultaatTekst.clear();
  FOntvangerApplicatie.clear();

  FContext->BewaarBerichten =
      BewaarZaakVerzoek(dataModule, BerichtRichting::VanZaakNaarTava, requestText, *FContext->Clock);
}

// ---------------------------------------------------------------------------
// Reading

bool TObjZaakSysteemNaarLumo::LeesBericht() {
  LeesStuurgegevens();
  if (FOntvangerApplicatie.empty()) {
    FResultaatTekst = "Foute invoer: de zakLk02 heeft geen ontvanger (stuurgegevens/ontvanger/applicatie)";
    return false;
  }
  LeesParameters();
  TXMLItem* object = FElement == nullptr ? nullptr : FElement->ItemOfName("object");
  if (object == nullptr) {
    FResultaatTekst = "Foute invoer: de zakLk02 heeft geen object";
    return false;
  }
  if (AnsiSameText(FMutatiesoort, "W")) object = GeefTweedeObject(object);
  LeesKenmerken(object);
  LeesIdentificatie(object);
  LeesZaaktypeCode(object);
  LeesBetrekkingen(object);
  LeesZaak(object);
  LeesAanvrager(object);
  return true;
}

void TObjZaakSysteemNaarLumo::LeesStuurgegevens() {
  FOntvangerApplicatie.clear();
  FZenderApplicatie.clear();
  const TXMLItem* stuurgegevens = FElement == nullptr ? nullptr : FElement->ItemOfName("stuurgegevens");
  if (stuurgegevens == nullptr) return;
  FReferentienummer = ItemTekst(stuurgegevens, "referentienummer");
  const TXMLItem* ontvanger = stuurgegevens->ItemOfName("ontvanger");
  if (ontvanger == nullptr) return;
  FOntvangerApplicatie = ItemTekst(ontvanger, "applicatie");
  if (const TXMLItem* zender = stuurgegevens->ItemOfName("zender")) FZenderApplicatie = ItemTekst(zender, "applicatie");
}

void TObjZaakSysteemNaarLumo::LeesParameters() {
  FMutatiesoort.clear();
  if (FElement == nullptr) return;
  if (const TXMLItem* parameters = FElement->ItemOfName("parameters")) {
    FMutatiesoort = ItemTekst(parameters, "mutatiesoort");
  }
}

TXMLItem* TObjZaakSysteemNaarLumo::GeefTweedeObject(TXMLItem* eerste) const {
  int gevonden = 0;
  for (int i = 0; FElement != nullptr && i < FElement->SubItemCount(); ++i) {
    TXMLItem* kind = FElement->SubItems(i);
    if (AnsiSameText(kind->Name(), "object") && ++gevonden == 2) return kind;
  }
  return eerste;
}

void TObjZaakSysteemNaarLumo::LeesKenmerken(const TXMLItem* object) {
  for (int i = 0; i < object->SubItemCount(); ++i) {
    const TXMLItem* kind = object->SubItems(i);
    if (!AnsiSameText(kind->Name(), "kenmerk")) continue;
    auto kenmerk = std::make_unique<TObjKenmerk>();
    kenmerk->Initialiseer(ItemTekst(kind, "bron"), ItemTekst(kind, "kenmerk"), FOntvangerApplicatie,
                          FZenderApplicatie);
    FKenmerken.push_back(std::move(kenmerk));
  }
}

void TObjZaakSysteemNaarLumo::LeesIdentificatie(const TXMLItem* object) {
  FIdentificatieItem = object == nullptr ? nullptr : object->ItemOfName("identificatie");
  FIdentificatie = ItemTekst(object, "identificatie");
}

void TObjZaakSysteemNaarLumo::LeesZaaktypeCode(const TXMLItem* object) {
  const TXMLItem* isVan = object->ItemOfName("isVan");
  const TXMLItem* gerelateerde = isVan == nullptr ? nullptr : isVan->ItemOfName("gerelateerde");
  if (gerelateerde != nullptr) FZaaktypeCode = ItemTekst(gerelateerde, "code");
}

void TObjZaakSysteemNaarLumo::LeesBetrekkingen(const TXMLItem* object) {
  for (int i = 0; i < object->SubItemCount(); ++i) {
    const TXMLItem* kind = object->SubItems(i);
    if (!AnsiSameText(kind->Name(), "heeftBetrekkingOp")) continue;
    if (auto betrekking = LeesBetrekking(kind)) FBetrekkingen.push_back(std::move(betrekking));
  }
}

std::unique_ptr<TObjBetrekking> TObjZaakSysteemNaarLumo::LeesBetrekking(const TXMLItem* heeftBetrekkingOp) {
  const TXMLItem* gerelateerde = heeftBetrekkingOp->ItemOfName("gerelateerde");
  if (gerelateerde == nullptr) return nullptr;
  // The entity type is StUF's attribute, among all the element's
  // attributes, with the whole value.
  static constexpr struct {
    const char* Naam;
    const char* Entiteittype;
    std::uint8_t Soort;
  } kKandidaten[] = {{"adres", "AOA", bsAdres}, {"vestiging", "VES", bsVestiging},
                     {"openbareRuimte", "OPR", bsOpenbareRuimte}};
  for (const auto& kandidaat : kKandidaten) {
    const TXMLItem* element = gerelateerde->ItemOfName(kandidaat.Naam);
    if (element == nullptr || !HeeftAttribuut(*element, "StUF:entiteittype", kandidaat.Entiteittype)) continue;
    auto betrekking = std::make_unique<TObjBetrekking>();
    betrekking->Initialiseer(*FDataModule, *FContext);
    betrekking->LeesAdres(element, kandidaat.Soort);
    return betrekking;
  }
  return nullptr;
}

void TObjZaakSysteemNaarLumo::LeesZaak(const TXMLItem* object) {
  if (FVergunning == nullptr) FVergunning = std::make_unique<TObjVergunning>();
  FVergunning->Initialiseer(*FDataModule, *FContext);
  FVergunning->LeesZaak(object);
  FVergunning->OloNummer = GeefKenmerk(bkOlo);
}

void TObjZaakSysteemNaarLumo::LeesAanvrager(const TXMLItem* object) {
  if (FAanvrager == nullptr) FAanvrager = std::make_unique<TObjAanvraagdDoor>();
  FAanvrager->Initialiseer(*FDataModule, *FContext);
  FAanvrager->Lees(object);
}

std::string TObjZaakSysteemNaarLumo::GeefKenmerk(std::uint8_t bronSoort) const {
  for (const auto& kenmerk : FKenmerken) {
    if (kenmerk->BronSoort == bronSoort) return kenmerk->Kenmerk;
  }
  return {};
}

TObjBetrekking* TObjZaakSysteemNaarLumo::GeefBetrekking(std::uint8_t a, std::uint8_t b) const {
  for (const std::uint8_t soort : {a, b, std::uint8_t{bsStandaard}}) {
    for (const auto& betrekking : FBetrekkingen) {
      if (betrekking->Soort == soort) return betrekking.get();
    }
  }
  return FBetrekkingen.empty() ? nullptr : FBetrekkingen.front().get();
}

// ---------------------------------------------------------------------------
// Handling of a zakLk02

std::string TObjZaakSysteemNaarLumo::BezigMap() const {
  const std::shared_ptr<const TtpvConfiguratie> configuratie =
      FConfiguratie != nullptr ? FConfiguratie : Configuratie().Snapshot();
  return configuratie == nullptr ? std::string() : configuratie->MapOloZaakBenBezig;
}

TVerwerkingsResultaat TObjZaakSysteemNaarLumo::InTransactie(const std::function<TVerwerkingsResultaat()>& verwerk) {
  TVerwerkingsResultaat resultaat = vrFout;
  const std::string fout = FDataModule->Session().InEenTransactie([&] {
    resultaat = verwerk();
    return resultaat == vrGeaccepteerd;
  });
  if (fout.empty()) return resultaat;
  FResultaatTekst = "Opslaan in de database mislukt: " + fout;
  return vrFout;
}

TVerwerkingsResultaat TObjZaakSysteemNaarLumo::VerwerkZakLk02() {
  if (!LeesBericht()) return vrFout;
  // A case without an identificatie, or with one longer than a case row
  // keeps, could never be recognised again: every retry would store another.
  if (!IdentificatieBruikbaar("de zaak")) return vrFout;
  TProcesVerwerkingSlot bezig(*FContext, std::string(BezigMetOloBestand), std::string(BezigMetZaakBestand), BezigMap(),
                              Wachten);
  return InTransactie([this] { return VerwerkGelezenZaak(); });
}

bool TObjZaakSysteemNaarLumo::IdentificatieBruikbaar(const std::string& wat) {
  if (FIdentificatie.empty()) {
    FResultaatTekst = "Foute invoer: " + wat + " heeft geen identificatie";
    return false;
  }
  if (FIdentificatie.size() > kLangeIdentificatie) {
    FResultaatTekst = "Foute invoer: de identificatie van " + wat + " is langer dan " +
                      std::to_string(kLangeIdentificatie) + " tekens (" + std::to_string(FIdentificatie.size()) + ")";
    return false;
  }
  // A character that Windows-1252 lacks reads as "?": two different
  // identifications would be stored as one.
  if (FIdentificatieItem != nullptr && FGeschrevenTekst &&
      (FIdentificatie.find('?') != std::string::npos || BevatOnbezetteByte(FIdentificatie)) &&
      BevatOnbezetteByte(FGeschrevenTekst(*FIdentificatieItem))) {
    FResultaatTekst = "Foute invoer: de identificatie van " + wat + " " + QuoteSqlText(FIdentificatie) +
                      " bevat een teken dat Windows-1252 niet kent";
    return false;
  }
  return true;
}

TVerwerkingsResultaat TObjZaakSysteemNaarLumo::VerwerkGelezenZaak() {
  // The same case sent twice at once (a retry after a time-out, a change
  // right behind the new case) is stored once: the second waits here and
  // then finds it known.
  FDataModule->Session().VergrendelTotEindeTransactie("zaak:" + FIdentificatie);

  FZaakSoort = FVergunning->BepaalZaakSoort(FZaaktypeCode);
  FLangeIdentificatie = FIdentificatie.size() == kLangeIdentificatie;
  if (!FLangeIdentificatie && (FZaakSoort == zsInspectietraject || FZaakSoort == zsHandhaving)) {
    return vrGeaccepteerd;
  }
  if (FLangeIdentificatie && !FDataModule->DbVanaf314) {
    FResultaatTekst = "Zaak met identificatie " + QuoteSqlText(FIdentificatie) +
                      " van 40 tekens: de database is ouder dan versie 3.1.4 en heeft geen interne zaakcode";
    return vrFout;
  }

  FVergunning->IdentificatieCode = FIdentificatie;
  FVergunning->DmsZaakCode = FIdentificatie;
  FVergunning->LangeIdentificatie = FLangeIdentificatie;
  if (FLangeIdentificatie) FVergunning->DmsZaakCode = GeefKenmerk(bkZaakSysteem);

  // A code write that the database refuses makes the notification a fault:
  // it is rolled back and the case system offers it again, instead of
  // taking for stored codes that the application does not hold.
  const auto codesGeweigerd = [this](const std::string& fout) {
    FResultaatTekst = "Zaak in Lumo met identificatie " + QuoteSqlText(FIdentificatie) +
                      ", bijwerken zaakcodes is mislukt: " + EenRegel(fout);
    return vrFout;
  };
  FDatabaseFout.clear();
  if (IsBekendeZaak()) return FDatabaseFout.empty() ? vrGeaccepteerd : codesGeweigerd(FDatabaseFout);
  if (FVergunning->ZoekBestaandeZaak(FKenmerken, FIdentificatie)) {
    if (!FVergunning->DatabaseFout.empty()) return codesGeweigerd(FVergunning->DatabaseFout);
    FResultaatTekst = "Zaak in Lumo gevuld met dmscode " + FIdentificatie;
    return vrGeaccepteerd;
  }
  if (FZaakSoort == zsInspectietraject || FZaakSoort == zsHandhaving) return vrGeaccepteerd;
  if (FZaakSoort == zsKlacht) return MaakKlacht();
  return MaakVergunning();
}

bool TObjZaakSysteemNaarLumo::IsBekendeZaak() {
  if (!FLangeIdentificatie) {
    // An empty identification is no DMS code of any case (an empty text
    // equals nothing where it is kept as NULL).
    if (FIdentificatie.empty()) return false;
    return FDataModule->RecordBestaat("select DvDmsZaakCode from " + ZoekTabel(FZaakSoort) +
                                      " where DvDmsZaakCode = " + QuoteSqlText(FIdentificatie));
  }
  const std::string dmsCode = FVergunning->DmsZaakCode;
  const std::string id = FVergunning->IdentificatieCode;
  return ZoekOpIntZaakcode(dmsCode, id) || ZoekOpDmsZaakcode(dmsCode, id);
}

namespace {

// The case rows whose code column holds the code: their key, module letter
// and both codes. False when the table or view is not there (taken as no
// row); any other failure of the read passes.
struct TGevondenZaak {
  int Aantal = 0;
  int Key = -1;
  std::string Module;
  std::string IntZaakcode;
  std::string DmsZaakcode;
};

bool ZoekZaakOpCode(TClientDataSet& dataSet, std::uint8_t zaakSoort, const char* kolom, const std::string& code,
                    TGevondenZaak& zaak) {
  TSluitAltijd sluit(dataSet);
  const bool eigenTabel = zaakSoort == zsInspectietraject || zaakSoort == zsKlacht;
  const std::string sql =
      eigenTabel
          ? "select dnkey, DvIntZaakCode, DvDmsZaakcode from " + ZoekTabel(zaakSoort) + " where " + kolom + " = " +
                QuoteSqlText(code)
          : "select dnkeyModule as DnKey, DvModule, DvIntZaakCode, DvDmsZaakcode from VwFrmAlleAanvragen  where " +
                std::string(kolom) + " = " + QuoteSqlText(code);
  if (!OpenQuery(dataSet, sql)) return false;
  zaak.Aantal = dataSet.RecordCount();
  if (zaak.Aantal != 1) return zaak.Aantal > 0;
  zaak.Key = dataSet.FieldByName("DnKey").AsInteger();
  zaak.Module = eigenTabel ? std::string() : dataSet.FieldByName("DvModule").AsString();
  zaak.IntZaakcode = dataSet.FieldByName("DvIntZaakCode").AsString();
  zaak.DmsZaakcode = dataSet.FieldByName("DvDmsZaakcode").AsString();
  return true;
}

}  // namespace

bool TObjZaakSysteemNaarLumo::ZoekOpIntZaakcode(const std::string& dmsCode, const std::string& id) {
  if (id.empty()) return false;
  TGevondenZaak zaak;
  if (!ZoekZaakOpCode(*FWerkDataset, FZaakSoort, "DvIntZaakcode", id, zaak)) return false;
  if (zaak.Aantal > 1) return true;
  // A DMS code that differs only in case, or none in the message while the
  // row has one, leaves the row as it is.
  if ((!dmsCode.empty() && AnsiSameText(dmsCode, zaak.DmsZaakcode)) || (dmsCode.empty() && !zaak.DmsZaakcode.empty())) {
    return true;
  }
  const int module = zaak.Module.empty() ? 0 : TToepOp::LetterNaarModule(zaak.Module);
  if (ZetDmsZaakcode(module, zaak.Key, dmsCode, id)) ZetOloNummer(module, zaak.Key);
  return true;
}

bool TObjZaakSysteemNaarLumo::ZoekOpDmsZaakcode(const std::string& dmsCode, const std::string& id) {
  if (dmsCode.empty()) return false;
  TGevondenZaak zaak;
  if (!ZoekZaakOpCode(*FWerkDataset, FZaakSoort, "DvDmsZaakcode", dmsCode, zaak)) return false;
  if (zaak.Aantal > 1) return true;
  const int module = zaak.Module.empty() ? 0 : TToepOp::LetterNaarModule(zaak.Module);
  if (zaak.IntZaakcode.empty()) ZetIntZaakcode(module, zaak.Key, id);
  return true;
}

// The codes are cut to the width of their columns, as the insert of a new
// case cuts them, so that a long code is stored rather than lost. Each write
// binds its code; a write that the database refuses gives false with the
// database's message in FDatabaseFout.
bool TObjZaakSysteemNaarLumo::ZetDmsZaakcode(int module, int key, const std::string& dmsCode, const std::string& id) {
  const std::string code = (dmsCode.empty() ? id : dmsCode).substr(0, MaxZaakcodeLengte);
  const std::string tabel = GeefTabel(FZaakSoort, module);
  if (tabel.empty()) return true;
  return SchrijfCode("UPDATE " + tabel + " SET " + GeefDmsKolom(FZaakSoort, module) +
                         " = :dmscode where dnkey = " + std::to_string(key),
                     code);
}

bool TObjZaakSysteemNaarLumo::ZetIntZaakcode(int module, int key, const std::string& id) {
  const std::string tabel = GeefTabel(FZaakSoort, module);
  if (tabel.empty()) return true;
  return SchrijfCode("UPDATE " + tabel + " SET dvintzaakcode = :intcode where dnkey = " + std::to_string(key),
                     id.substr(0, MaxZaakcodeLengte));
}

bool TObjZaakSysteemNaarLumo::ZetOloNummer(int module, int key) {
  const std::string& olo = FVergunning->OloNummer;
  if (module != 14 || olo.empty()) return true;
  // A permit stored with an empty OLO number ('' where the first database
  // kept NULL) counts as one without.
  return SchrijfCode("UPDATE TbOmgVergunning SET dvlvoaanvraagnr = :olonummer where dnkey = " + std::to_string(key) +
                         " and (dvlvoaanvraagnr is null or dvlvoaanvraagnr = '')",
                     olo.substr(0, kMaxOloNummer));
}

bool TObjZaakSysteemNaarLumo::SchrijfCode(const std::string& sql, const std::string& code) {
  const std::string fout = VoerCodeUpdateUit(sql, code);
  if (fout.empty()) return true;
  FDatabaseFout = fout;
  return false;
}

// A reason of the database on one line, as the log takes it: each line end,
// with the blanks around it, becomes one blank.
std::string TObjZaakSysteemNaarLumo::EenRegel(const std::string& tekst) {
  std::string regel;
  bool einde = false;
  for (const char c : tekst) {
    if (c == '\r' || c == '\n') {
      einde = true;
      continue;
    }
    if (einde) {
      while (!regel.empty() && regel.back() == ' ') regel.pop_back();
      if (c == ' ' || c == '\t') continue;
      if (!regel.empty()) regel += ' ';
      einde = false;
    }
    regel += c;
  }
  while (!regel.empty() && regel.back() == ' ') regel.pop_back();
  return regel;
}
